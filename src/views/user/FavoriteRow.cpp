/*
 * Turns the stored fav_ values of one favourite into a laid-out row and handles its two actions.
 * layout() styles and tints the template's children from the screen's preset, lets placePicture
 * settle the picture and the texts' column, then has stackTexts fill and centre the lines. It also
 * fills ctaArguments, which open() hands to Screens when the row is tapped, while a click on the
 * trash bin goes to remove(). The column must be settled before the texts are stacked, since
 * stackTexts measures the fields as it fills them.
 */
#include "views/user/FavoriteRow.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Datas.h"
#include "Startup/Effects.h"
#include "Startup/Loaders.h"
#include "Startup/Screens.h"
#include "Startup/Ui.h"
#include "display/InputEvents.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "views/TapFilter.h"
#include "views/itemlists/ItemRowKit.h"
#include "views/itemlists/ListIcons.h"

namespace {

const QStringList kTextFields = {QStringLiteral("TitleTF"), QStringLiteral("SubtitleTF"), QStringLiteral("DetailsTF")};

// A stored text that shows: present, not empty and not the text "null" (a value missing
// when it was stored comes back as null).
bool shows(const QJsonValue& v)
{
    // A number shows whatever its value, 0 included; null, booleans, arrays and objects don't.
    if (!v.isString())
        return v.isDouble();
    const QString text = v.toString();
    return !text.isEmpty() && text != QLatin1String("null");
}

} // namespace

FavoriteRow::FavoriteRow(Initialize& app) : app_(app) {}

FavoriteRow::~FavoriteRow() = default;

// An item with the mask "circle" gives proportionalOutside and "circle_mask"; an item with
// "squared", or a favourite of another view, gives proportionalInside and "rounded_mask".
FavoriteRow::Picture FavoriteRow::pictureFor(const QString& targetView, const std::optional<QString>& mask)
{
    // Only an item favourite whose own preset masks its pictures is cropped to its box;
    // every other one (a preset that can't be found included) fits inside it, rounded.
    if (targetView == QLatin1String("item") && mask && *mask != QLatin1String("squared"))
        return {QStringLiteral("proportionalOutside"), *mask + QStringLiteral("_mask")};
    return {QStringLiteral("proportionalInside"), QStringLiteral("rounded_mask")};
}

void FavoriteRow::layout()
{
    TapFilter::useTouchPoints(app_);
    const ScreenPtr screen = screenContainer();
    // Without a screen the row is still laid out, with an empty preset.
    const Record preset = screen ? screen->presets : Record();
    const double i = ListStyle::indent(app_);
    const double W = ListStyle::rowWidth(app_);

    for (const auto& [name, prefix] : {std::pair{"TitleTF", &ItemRowKit::TitleFont},
                                       std::pair{"SubtitleTF", &ItemRowKit::SubtitleFont},
                                       std::pair{"DetailsTF", &ItemRowKit::PrimaryFont}})
        ItemRowKit::styleText(*this, QLatin1String(name), preset, *prefix);
    const NodePtr trash = child(QStringLiteral("trashBinCont"));
    if (auto* clip = dynamic_cast<ListIconClip*>(trash.get())) {
        clip->setIconName(QStringLiteral("favorite_itemlist_icon_trashbin"));
        clip->setIconsFolder(preset.str(QStringLiteral("icons_folder")));
    }

    ItemRowKit::tint(*this, ItemRowKit::look(preset, ItemRowKit::FillRule::ItemsWithCategoryColour),
                     {QStringLiteral("trashBinCont")});
    const NodePtr background = child(QStringLiteral("fullColorContainer"));
    const NodePtr divider = child(QStringLiteral("rowDiv"));

    const double H = height();
    const NodePtr dim = child(QStringLiteral("imageDim"));
    const double Wd = dim ? dim->width() : 0;
    const double T = trash ? trash->width() : 0;
    if (trash)
        trash->setX(W - T - i);
    if (background)
        background->setWidth(W);
    // With a trash bin this width equals the bin's x, so an area that starts at the row's left
    // edge ends where the bin begins and the two presses stay apart.
    if (const NodePtr tapArea = child(QStringLiteral("CTA_button")))
        tapArea->setWidth(W - T - i);
    if (divider) {
        divider->setWidth(W);
        divider->setPosition(W / 2, H);
    }
    // With i 10, W 400, Wd 80 and T 40 the texts start at 110 and are 220 wide: they end at 330,
    // two indents before the trash bin at 350.
    placePicture(H, 3 * i + Wd, W - 6 * i - Wd - T);

    if (trash) {
        // The row owns the trash bin and through it this listener; a strong pointer to the row in
        // there would be a cycle that keeps the row alive.
        const std::weak_ptr<Node> weak = weak_from_this();
        trash->addListener(
            PointerEvents::Click,
            [weak](Event&) {
                if (const auto self = std::dynamic_pointer_cast<FavoriteRow>(weak.lock()))
                    self->remove();
            },
            weak);
    }
    stackTexts(H);

    ScreenArguments args;
    args.screen.set(QStringLiteral("name"), datas.str(QStringLiteral("fav_target_hb_title")));
    args.screen.set(QStringLiteral("targetView"), datas.str(QStringLiteral("fav_targetView")));
    args.screen.set(QStringLiteral("targetViewId"), datas.str(QStringLiteral("fav_targetViewId")));
    args.screen.set(QStringLiteral("preset"), datas.str(QStringLiteral("fav_preset")));
    args.elements = QJsonObject();
    ctaArguments = args;
    const std::weak_ptr<Node> weak = weak_from_this();
    tap_ = TapFilter::arm(app_, child(QStringLiteral("CTA_button")), [weak] {
        if (const auto self = std::dynamic_pointer_cast<FavoriteRow>(weak.lock()))
            self->open();
    });
}

void FavoriteRow::placePicture(double H, double textX, double textW)
{
    const double i = ListStyle::indent(app_);
    const double W = ListStyle::rowWidth(app_);
    const NodePtr box = child(QStringLiteral("imageContainer"));
    const QString path = datas.str(QStringLiteral("fav_image"));
    const QStringList masks = {QStringLiteral("rounded_mask"), QStringLiteral("circle_mask")};
    if (path.isEmpty() || path == QLatin1String("null") || !box) {
        // Without a picture the texts take its place.
        const NodePtr trash = child(QStringLiteral("trashBinCont"));
        // With i 10, W 400 and a trash bin 40 wide the texts start at 20 and are 310 wide, ending
        // at 330 just as they do beside a picture.
        textX = 2 * i;
        textW = W - 5 * i - (trash ? trash->width() : 0);
        if (box)
            box->removeFromParent();
        for (const QString& mask : masks)
            if (const NodePtr m = child(mask))
                m->removeFromParent();
    } else {
        box->setPosition(2 * i, (H - box->height()) / 2);
        // Either shape may be chosen as the mask further down, so both are laid over the box.
        for (const QString& mask : masks)
            if (const NodePtr m = child(mask))
                m->setPosition(box->x(), box->y());
        // Stays nullopt when the favourite's preset isn't in the configuration, which pictureFor
        // tells apart from a preset whose mask is empty.
        std::optional<QString> ownMask;
        if (const Conf* conf = app_.get<Conf>(); conf && conf->Presets.value(datas.str(QStringLiteral("fav_preset"))).isObject())
            ownMask = conf->preset(datas.str(QStringLiteral("fav_preset"))).str(QStringLiteral("itemlist_items_show_image_mask"));
        const Picture picture = pictureFor(datas.str(QStringLiteral("fav_targetView")), ownMask);
        if (Loaders* loaders = app_.get<Loaders>())
            loaders->loadImage(ListStyle::serverUrl(app_, path), 0.5, box, box->width(), box->height(), {},
                               picture.scaleMode, QStringLiteral("center"), QStringLiteral("center"));
        // Only the template's own shapes can be named; another name leaves it unmasked.
        if (masks.contains(picture.mask))
            if (const NodePtr shape = child(picture.mask))
                box->setMask(shape);
    }
    for (const QString& name : kTextFields)
        if (auto field = ListStyle::text(*this, name)) {
            field->setX(textX);
            field->setWidth(textW);
        }
}

void FavoriteRow::stackTexts(double H)
{
    const std::pair<QString, QString> lines[] = {{QStringLiteral("TitleTF"), QStringLiteral("fav_title")},
                                                 {QStringLiteral("SubtitleTF"), QStringLiteral("fav_subtitle")},
                                                 {QStringLiteral("DetailsTF"), QStringLiteral("fav_subtext")}};
    std::vector<std::shared_ptr<TextField>> shown;
    double titlesHeight = 0;
    for (const auto& [name, key] : lines) {
        auto field = ListStyle::text(*this, name);
        if (!field)
            continue;
        const QJsonValue value = datas.value(key);
        if (!shows(value)) {
            // A line with nothing to show leaves the row and adds no height, so the remaining ones
            // are centred among themselves.
            field->removeFromParent();
            continue;
        }
        field->setText(Loose::text(value));
        titlesHeight += field->height();
        shown.push_back(field);
    }
    // Centred on the fields' full heights; each next line follows the text of the one
    // above, so their inner margins overlap.
    double offset = (H - titlesHeight) / 2;
    // With H 100 and three fields 24 high whose text is 18 high, the lines start at 14, 32 and 50.
    for (const auto& field : shown) {
        field->setY(offset);
        offset += field->textHeight();
    }
}

// The favourite is named by its target view and id together, read from the row's own record at the
// click. The vibration doesn't depend on Datas being there.
void FavoriteRow::remove()
{
    if (Effects* effects = app_.get<Effects>())
        effects->playVibration(QStringLiteral("Tap"));
    if (Datas* d = app_.get<Datas>())
        d->removeFromFavorite(datas.str(QStringLiteral("fav_targetView")), datas.str(QStringLiteral("fav_targetViewId")),
                              shared_from_this());
}

// Relies on the ctaArguments that layout() filled; the stage is looked up at the tap, not stored.
void FavoriteRow::open()
{
    if (Screens* screens = app_.get<Screens>())
        screens->getScreen(ctaArguments, stage(), false, false, shared_from_this());
}
