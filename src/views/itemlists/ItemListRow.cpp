/*
 * Lays out one list item as a row and opens that item at a tap. layout() runs its steps in a fixed
 * order because later ones read what earlier ones leave: the chosen preset styles everything, the
 * item's id decides the favourite mark and the tap's target, and the picture step sets the width
 * the text fields have when they are stacked. The tap arguments are built last and kept until a
 * tap passes them to Screens. ItemRowKit and ListStyle do the drawing; the row keeps the state and
 * works out the positions.
 */
#include "views/itemlists/ItemListRow.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Screens.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "views/TapFilter.h"
#include "views/itemlists/ItemRowKit.h"
#include "views/itemlists/ListIcons.h"
#include "views/itemlists/ListStyle.h"

#include <QUrl>

namespace {

const QString kApplication = QStringLiteral("application");

} // namespace

ItemListRow::ItemListRow(Initialize& app, QString className) : app_(app), className_(std::move(className)) {}

ItemListRow::~ItemListRow() = default;

std::shared_ptr<ListFavoriteMark> ItemListRow::favoriteMC() const
{
    return std::dynamic_pointer_cast<ListFavoriteMark>(child(QStringLiteral("favoriteMC")));
}

// Encoding keeps an id from breaking the query: "a&b" goes in as "a%26b" instead of starting a new
// parameter. domainRoot is joined as it stands, so it has to end with its slash.
QString ItemListRow::k2ItemPage(const QString& domainRoot, const QString& id)
{
    return domainRoot + QStringLiteral("index.php?option=com_k2&view=item&id=") +
           QString::fromLatin1(QUrl::toPercentEncoding(id)) + QStringLiteral("&template=vennot");
}

double ItemListRow::p() const { return ListStyle::indent(app_); }
double ItemListRow::W() const { return ListStyle::rowWidth(app_); }

// A forced preset counts as found only when its entry in Conf is a JSON object; a missing Conf
// ends in the same fallback. forcedMissing_ is cleared first and records the outcome, so that the
// tap hands on the same preset the row is styled with. A row without a screen ends up with an
// empty record.
void ItemListRow::takeStylingPreset()
{
    const ScreenPtr screen = screenContainer();
    forcedMissing_ = false;
    if (!forced_preset.isEmpty()) {
        const Conf* conf = app_.get<Conf>();
        if (conf && conf->Presets.value(forced_preset).isObject()) {
            Presets = conf->preset(forced_preset);
            return;
        }
        // A row without a style can't be shown sensibly: the screen's preset stands in.
        forcedMissing_ = true;
        app_.debug(kApplication, QStringLiteral("%1: no preset \"%2\", the row takes its screen's preset")
                                     .arg(className_, forced_preset));
    }
    Presets = screen ? screen->presets : Record();
}

// Needs takeStylingPreset() to have run: forcedMissing_ starts as false, so before that an unknown
// forced id would be handed on as if it existed.
QString ItemListRow::tapPreset() const
{
    if (!forced_preset.isEmpty() && !forcedMissing_)
        return forced_preset;
    const ScreenPtr screen = screenContainer();
    return screen ? screen->datas.str(QStringLiteral("preset")) : QString();
}

// The forced record is read from Conf again, so changes made to Presets after styling don't travel
// with it. In the other cases Presets goes along as it stands at the time of the call.
Record ItemListRow::tapPresetOverride() const
{
    if (!forced_preset.isEmpty() && !forcedMissing_)
        if (const Conf* conf = app_.get<Conf>())
            return conf->preset(forced_preset);
    return Presets;
}

void ItemListRow::layout()
{
    if (cachesAsBitmap())
        setCacheAsBitmap(true);
    TapFilter::useTouchPoints(app_);
    takeStylingPreset();

    // Measured before placePicture() stretches fullColorContainer to the row's width, so the
    // background picture gets the template's size. A template without that child gives the row's
    // own width and height.
    const NodePtr background = child(QStringLiteral("fullColorContainer"));
    layoutBackground(background ? background->width() : W(), background ? background->height() : height());

    const Record& preset = Presets;
    for (const auto& [name, prefix] : {std::pair{"DateTF", &ItemRowKit::DateFont},
                                       std::pair{"TitleTF", &ItemRowKit::TitleFont},
                                       std::pair{"SubtitleTF", &ItemRowKit::SubtitleFont}})
        ItemRowKit::styleText(*this, QLatin1String(name), preset, *prefix);
    ItemRowKit::nameMarks(*this, preset);
    ItemRowKit::tint(*this, ItemRowKit::look(preset, ItemRowKit::FillRule::ItemsColour), ItemRowKit::markNames());

    id = datas.str(QStringLiteral("id"));
    // Read once, so that the picture and the text block are centred on the same height.
    const double H = height();
    placePicture(H);
    isFavorite = ItemRowKit::markFavourite(app_, favoriteMC().get(), id);
    layoutIcons();
    layoutTexts(H);

    // open() passes these on unchanged, so they are built once id and Presets are final and before
    // the tap is armed.
    ctaArguments = tapArguments();
    armTap();
}

void ItemListRow::layoutBackground(double authoredW, double authoredH)
{
    ListStyle::loadBackground(app_, child(QStringLiteral("bkgImageContainer")), authoredW, authoredH, Presets,
                              QStringLiteral("itemlist_items_background"), QStringLiteral("_"),
                              QStringLiteral("childrenRow_background"));
}

// With p = 10, W = 400, H = 100 and a box of 80 by 60, the box stands at (20, 20) and ends at x =
// 100; the texts start at 3 * 10 + 80 = 110 and are 400 - 110 - 20 = 270 wide. Without a picture
// the box is taken out and the texts start at 20, 360 wide.
void ItemListRow::placePicture(double H)
{
    const double pp = p();
    const double w = W();
    const NodePtr box = child(QStringLiteral("imageContainer"));
    const double boxW = box ? box->width() : 0;
    const double boxH = box ? box->height() : 0;
    if (box)
        box->setPosition(2 * pp, (H - boxH) / 2);
    // Both shapes follow the box, whichever of them maskPicture() picks below; one left at its
    // template position would cut the picture in the wrong place.
    for (const char* mask : {"circle_mask", "rounded_mask"})
        if (const NodePtr m = child(QLatin1String(mask)); m && box)
            m->setPosition(box->x(), box->y());
    ItemRowKit::stretch(*this, w);

    double textX = 3 * pp + boxW;
    const QString path = ItemRowKit::picturePath(datas, Presets);
    if (box && ItemRowKit::showsPicture(path, Presets)) {
        ItemRowKit::loadPicture(app_, box, path, pictureScaleMode());
        ItemRowKit::maskPicture(*this, box, Presets);
    } else {
        textX = 2 * pp;
        if (box)
            box->removeFromParent();
    }
    for (const char* name : {"DateTF", "TitleTF", "SubtitleTF"})
        if (auto field = ListStyle::text(*this, QLatin1String(name))) {
            field->setX(textX);
            field->setWidth(w - textX - 2 * pp);
        }
}

void ItemListRow::layoutIcons(double inset)
{
    const double w = W() - inset;
    const ItemRowKit::Flags shown = ItemRowKit::flags(datas, Presets);
    ItemRowKit::placeRun(*this, w, {{"featuredIcon", shown.featured}}, true);
    // One run from the right edge, the attachments icon's width in from it.
    const NodePtr attachments = child(QStringLiteral("attachmentsIcon"));
    // The start depends on the attachments icon's width even when that icon is not shown. In a 400
    // wide row with icons 20 wide, attachments, video and gallery stand at 380, 360 and 340;
    // without attachments the video icon moves up to 380.
    ItemRowKit::placeRun(*this, w - (attachments ? attachments->width() : 0),
                         {{"attachmentsIcon", shown.attachments}, {"videoIcon", shown.video},
                          {"galleryIcon", shown.gallery}},
                         false);
    if (auto mark = favoriteMC()) {
        // Looked up again because placeRun() has removed the icon if the item isn't featured; the
        // mark then moves to the edge.
        const NodePtr stillFeatured = child(QStringLiteral("featuredIcon"));
        mark->setX(w - mark->width() - (stillFeatured ? stillFeatured->width() : 0));
    }
}

std::vector<std::shared_ptr<TextField>> ItemListRow::stackTexts(double& y)
{
    const QString created = datas.str(QStringLiteral("created"));
    const std::pair<const char*, QString> lines[] = {
        {"DateTF", Presets.flag(QStringLiteral("itemlist_items_show_date")) ? created : QString()},
        {"TitleTF", datas.str(QStringLiteral("title"))},
        {"SubtitleTF", datas.str(QStringLiteral("subtitle"))},
    };
    std::vector<std::shared_ptr<TextField>> shown;
    for (const auto& [name, text] : lines) {
        auto field = ListStyle::text(*this, QLatin1String(name));
        if (!field)
            continue;
        if (text.isEmpty()) {
            field->removeFromParent();
            continue;
        }
        // The text goes in before the height is read, as the field sizes itself to its text. With
        // heights 20 and 30 and no subtitle, the date stands at y, the title at y + 20, and y ends
        // 50 further down.
        field->setY(y);
        field->setText(text);
        y += field->height();
        shown.push_back(field);
    }
    return shown;
}

void ItemListRow::layoutTexts(double H)
{
    // Stacking from 0 makes the cursor end as the block's height. A block of 50 in a row of 100
    // moves down by 25; in a row of 40 it moves up by 5.
    double cursor = 0;
    const auto shown = stackTexts(cursor);
    // One block, centred on the row (a block taller than the row overflows both edges).
    const double shift = (H - cursor) / 2;
    for (const auto& field : shown)
        field->setY(field->y() + shift);
}

ScreenArguments ItemListRow::tapArguments() const
{
    ScreenArguments args;
    args.screen.set(QStringLiteral("name"), datas.str(QStringLiteral("category_name")));
    // targetViewId changes its meaning with the view: a full address for the web view, the bare
    // item id for the item screen.
    if (Loose::equals(Presets.value(QStringLiteral("itemlist_call_webview")), QJsonValue(1))) {
        args.screen.set(QStringLiteral("targetView"), QStringLiteral("webview"));
        args.screen.set(QStringLiteral("targetViewId"), k2ItemPage(app_.config().DOMAIN_ROOT, id));
    } else {
        args.screen.set(QStringLiteral("targetView"), QStringLiteral("item"));
        args.screen.set(QStringLiteral("targetViewId"), id);
    }
    args.screen.set(QStringLiteral("preset"), tapPreset());
    args.preset_override = tapPresetOverride();
    return args;
}

void ItemListRow::armTap()
{
    // The row owns the filter through tap_, so a strong pointer in the callback could keep the row
    // alive through its own member. With the weak one, a tap that arrives after the row is gone
    // does nothing.
    const std::weak_ptr<Node> weak = weak_from_this();
    tap_ = TapFilter::arm(app_, ctaButton(), [weak] {
        if (const auto self = std::dynamic_pointer_cast<ItemListRow>(weak.lock()))
            self->open();
    });
}

void ItemListRow::open()
{
    Screens* screens = app_.get<Screens>();
    if (!screens)
        return;
    screens->getScreen(ctaArguments, stage(), false, false, shared_from_this());
}
