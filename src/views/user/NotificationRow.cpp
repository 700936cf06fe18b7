/*
 * Builds one notification's row and colours it by whether it has been read. layout() takes the
 * colours from the screen's preset, has placeFields settle the picture, chevron and text column,
 * and has applyLook pick the read or unread look; then it fills and stacks the lines and prepares
 * ctaArguments. open() later uses the id, colours and arguments that layout() stored: it reports
 * the notification to Datas, repaints the row as just tapped and asks Screens for the
 * notification's screen.
 */
#include "views/user/NotificationRow.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Datas.h"
#include "Startup/Defaults.h"
#include "Startup/Loaders.h"
#include "Startup/Screens.h"
#include "Startup/SystemResponses.h"
#include "Startup/Ui.h"
#include "display/Stage.h"
#include "display/TextField.h"
#include "views/TapFilter.h"
#include "views/itemlists/ItemRowKit.h"
#include "views/itemlists/ListIcons.h"

namespace {

const QStringList kTextFields = {QStringLiteral("DateTF"), QStringLiteral("MessageTF"), QStringLiteral("SubtitleTF")};
const QStringList kMasks = {QStringLiteral("rounded_mask"), QStringLiteral("circle_mask")};

} // namespace

NotificationRow::NotificationRow(Initialize& app) : app_(app) {}

NotificationRow::~NotificationRow() = default;

NotificationRow::Colours NotificationRow::coloursOf(const Record& preset)
{
    // A read row's texts take the unread colours brightened by 35, and its plate the fill darkened
    // by 5. Without a fill, background stays empty while backgroundRead starts from white, so a
    // row tapped now still has a colour to be tinted with.
    Colours c;
    c.base = preset.colour(QStringLiteral("itemlist_items_title_font_color"), 0x1B1B1B);
    c.sub = preset.colour(QStringLiteral("itemlist_items_subtitle_font_color"), 0x555A64);
    c.baseRead = Ui::brightenColor(c.base, 35);
    c.subRead = Ui::brightenColor(c.sub, 35);
    const ItemRowKit::Look look = ItemRowKit::look(preset, ItemRowKit::FillRule::ItemsWithCategoryColour);
    c.background = look.fill;
    c.backgroundAlpha = look.fillAlpha;
    c.backgroundRead = Ui::darkenColor(look.fill.value_or(0xFFFFFF), 5);
    c.ui = Loose::colour(preset.value(QStringLiteral("contents_ui_color")));
    return c;
}

void NotificationRow::layout()
{
    TapFilter::useTouchPoints(app_);
    const ScreenPtr screen = screenContainer();
    const Record preset = screen ? screen->presets : Record();
    notificationId_ = NotificationEntry::id(datas);
    opacity_ = ListStyle::alpha(opacity, 0);

    for (const auto& [name, prefix] : {std::pair{"MessageTF", &ItemRowKit::TitleFont},
                                       std::pair{"SubtitleTF", &ItemRowKit::SubtitleFont},
                                       std::pair{"DateTF", &ItemRowKit::DateFont}})
        ItemRowKit::styleText(*this, QLatin1String(name), preset, *prefix);
    const NodePtr chevron = child(QStringLiteral("chevronCont"));
    if (auto* clip = dynamic_cast<ListIconClip*>(chevron.get())) {
        clip->setIconName(QStringLiteral("notification_chevron_right"));
        clip->setIconsFolder(preset.str(QStringLiteral("icons_folder")));
    }

    colours_ = coloursOf(preset);
    // A row read before keeps this tint; for the other two looks applyLook tints the plate again,
    // with opacity_ as the alpha.
    if (const NodePtr background = child(QStringLiteral("fullColorContainer")))
        ListStyle::tintBackground(*background, colours_.background, colours_.backgroundAlpha);
    if (const NodePtr divider = child(QStringLiteral("rowDiv")); divider && colours_.ui)
        Ui::setColor(*divider, *colours_.ui, 0.5);

    const double H = height();
    // Gives the fields their width before the texts go in, since the heights summed below are read
    // after setText.
    placeFields(H);

    const Defaults* defaults = app_.get<Defaults>();
    // An empty id never counts as read, and without Defaults the row starts as unread.
    const bool read = defaults && !notificationId_.isEmpty() && defaults->readNotifications.contains(notificationId_);
    applyLook(read ? Look::ReadBefore : Look::Unread);

    // The handler holds the row weakly, since a strong pointer reachable from the row's own tap_
    // could keep the row alive.
    const std::weak_ptr<Node> weak = weak_from_this();
    tap_ = TapFilter::arm(app_, child(QStringLiteral("CTA_button")), [weak] {
        if (const auto self = std::dynamic_pointer_cast<NotificationRow>(weak.lock()))
            self->open();
    });

    // Texts: the message line always shows (the subtitle moves up into it when there
    // is no title).
    const Record content = datas.record(QStringLiteral("content_params"));
    const QString title = content.str(QStringLiteral("title"));
    const QString subtitle = content.str(QStringLiteral("subtitle"));
    const QString date = datas.str(QStringLiteral("scheduled_date"));
    const std::pair<QString, QString> lines[] = {
        {QStringLiteral("DateTF"), date},
        {QStringLiteral("MessageTF"), title.isEmpty() ? subtitle : title},
        {QStringLiteral("SubtitleTF"), title.isEmpty() ? QString() : subtitle},
    };
    std::vector<std::shared_ptr<TextField>> shown;
    double titlesHeight = 0;
    for (const auto& [name, text] : lines) {
        auto field = ListStyle::text(*this, name);
        if (!field)
            continue;
        // MessageTF stays even with neither title nor subtitle, and its height counts in the
        // centring.
        if (text.isEmpty() && name != QLatin1String("MessageTF")) {
            field->removeFromParent();
            continue;
        }
        field->setText(text);
        titlesHeight += field->height();
        shown.push_back(field);
    }
    // placeFields has taken the box out when there is no picture, so this runs only with one. It
    // counts a missing imageDim as 0 high, while here the box's own height stands in: H 100 and a
    // box 60 high give y 20. The masks then follow the box to its final place.
    if (const NodePtr box = child(QStringLiteral("imageContainer"))) {
        const NodePtr dim = child(QStringLiteral("imageDim"));
        box->setY((H - (dim ? dim->height() : box->height())) / 2);
        for (const QString& mask : kMasks)
            if (const NodePtr m = child(mask))
                m->setPosition(box->x(), box->y());
    }
    // Centred on the fields' full heights; each next line follows the text above.
    double offset = (H - titlesHeight) / 2;
    // With H 90 and fields 20, 26 and 20 high the block starts at 12; text heights of 14 and 20
    // put the next lines at 26 and 46.
    for (const auto& field : shown) {
        field->setY(offset);
        offset += field->textHeight();
    }

    ScreenArguments args;
    args.screen.set(QStringLiteral("name"), Conf::userText(app_, QStringLiteral("NOTIFICATION_HB_TITLE")));
    const Conf* conf = app_.get<Conf>();
    // notification_preset, for the screen a tap opens, is a different key from
    // notifications_preset, which placeFields reads for the mask of the row's picture.
    args.screen.set(QStringLiteral("preset"), conf ? conf->Params.str(QStringLiteral("notification_preset")) : QString());
    args.screen.set(QStringLiteral("targetView"), QStringLiteral("notification"));
    args.screen.set(QStringLiteral("targetViewId"), notificationId_);
    args.elements = QJsonObject();
    ctaArguments = args;
}

void NotificationRow::placeFields(double H)
{
    const double i = ListStyle::indent(app_);
    const double W = ListStyle::rowWidth(app_);
    const NodePtr dim = child(QStringLiteral("imageDim"));
    const double Wd = dim ? dim->width() : 0;
    const double D = dim ? dim->height() : 0;
    const NodePtr box = child(QStringLiteral("imageContainer"));
    const double B = box ? box->width() : 0;
    const NodePtr chevron = child(QStringLiteral("chevronCont"));
    const double C = chevron ? chevron->width() : 0;

    if (const NodePtr background = child(QStringLiteral("fullColorContainer")))
        background->setWidth(W);
    if (const NodePtr tapArea = child(QStringLiteral("CTA_button")))
        tapArea->setWidth(W);
    if (const NodePtr divider = child(QStringLiteral("rowDiv"))) {
        divider->setWidth(W);
        divider->setPosition(W / 2, H);
    }

    double textX = 3 * i + Wd;
    const QString path = datas.record(QStringLiteral("content_params")).str(QStringLiteral("content_image"));
    if (box && !path.isEmpty()) {
        box->setPosition(2 * i, (H - D) / 2);
        for (const QString& mask : kMasks)
            if (const NodePtr m = child(mask))
                m->setPosition(box->x(), box->y());
        if (Loaders* loaders = app_.get<Loaders>())
            loaders->loadImage(ListStyle::serverUrl(app_, path), 0.5, box, box->width(), box->height(), {},
                               QStringLiteral("proportionalOutside"), QStringLiteral("center"), QStringLiteral("center"));
        // The mask of the notifications preset as configured; "squared", a name the
        // template lacks or a preset that isn't there leave the picture unmasked.
        const Conf* conf = app_.get<Conf>();
        const QString listPreset = conf ? conf->Params.str(QStringLiteral("notifications_preset")) : QString();
        if (conf && conf->Presets.value(listPreset).isObject()) {
            const QString mask = conf->preset(listPreset).str(QStringLiteral("itemlist_items_show_image_mask")) +
                                 QStringLiteral("_mask");
            if (kMasks.contains(mask))
                box->setMask(child(mask));
        }
    } else {
        // With i 10 and both Wd and B 60, textX goes from 90 back to 20, two indents from the left
        // edge. B was read before the box is removed here.
        textX -= B + i;
        if (box)
            box->removeFromParent();
        for (const QString& mask : kMasks)
            if (const NodePtr m = child(mask))
                m->removeFromParent();
    }
    // Every line ends an indent before the chevron, which stands an indent from the
    // right edge: long texts wrap there rather than run under it.
    if (chevron)
        chevron->setX(W - C - i);
    // With W 400, C 20, i 10 and textX 90 the width is 270: the lines end at 360 and the chevron
    // starts at 370. In a row too narrow for its parts the width stops at 0 instead of going
    // negative.
    const double textW = std::max(0.0, W - C - 2 * i - textX);
    for (const QString& name : kTextFields)
        if (auto field = ListStyle::text(*this, name)) {
            field->setX(textX);
            field->setWidth(textW);
        }
}

// Unread takes the base colours for texts and plate, and TappedNow the read colours for both.
// ReadBefore changes only the text colours and leaves the plate as layout() tinted it.
void NotificationRow::applyLook(Look look)
{
    look_ = look;
    const bool read = look != Look::Unread;
    if (look != Look::ReadBefore)
        if (const NodePtr background = child(QStringLiteral("fullColorContainer")))
            ListStyle::tintBackground(*background,
                                      look == Look::TappedNow ? std::optional(colours_.backgroundRead)
                                                              : colours_.background,
                                      opacity_);
    const quint32 base = read ? colours_.baseRead : colours_.base;
    const quint32 sub = read ? colours_.subRead : colours_.sub;
    // The date always takes the subtitle's colour (itemlist_items_date_font_color is not shown).
    for (const auto& [name, colour] : {std::pair{"DateTF", sub}, std::pair{"MessageTF", base}, std::pair{"SubtitleTF", sub}})
        if (auto field = ListStyle::text(*this, QLatin1String(name))) {
            // layout() calls this before the texts go in, open() when they are already there: the
            // default format colours text set later, setTextColor the text that is showing.
            TextFormat f = field->defaultTextFormat();
            f.color = colour;
            field->setDefaultTextFormat(f);
            field->setTextColor(colour);
        }
}

void NotificationRow::open()
{
    if (notificationId_.isEmpty()) {
        // No id: nothing to mark read and no notification to show.
        app_.debug(QStringLiteral("notifications"), QStringLiteral("a notification without an id opens nothing"));
        return;
    }
    if (Datas* d = app_.get<Datas>())
        d->updateNotifications(notificationId_);
    // The row repaints itself from the colours stored by layout(), so the read look doesn't wait
    // for another layout.
    applyLook(Look::TappedNow);
    if (Screens* screens = app_.get<Screens>())
        screens->getScreen(ctaArguments, stage(), false, false, shared_from_this());
}
