/*
 * Builds a bar from the configuration: a logo and up to four buttons, whose functions are named by
 * four parameters. layout() sizes the row, picks one of two logo boxes and calls placeButton() for
 * each filled slot, which creates the button by name, loads its images and connects its tap to
 * openScreen(). The variant decides where logo and buttons go, through slotX() and logoX(), and
 * also a few differences in behaviour. Screens that need their own arguments get them from the two
 * argument methods at the end.
 */
#include "views/headerbars/HeaderBar_main.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Loaders.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "display/TwoStateView.h"
#include "display/ViewFactory.h"
#include "Startup/HeaderBarActions.h"

#include <cmath>

namespace {
// In slot order: the entry at index 0 belongs to slot 1, so loops over slots subtract one.
const char* const kSlotKeys[] = {"mainpage_btn_one_function", "mainpage_btn_two_function",
                                 "mainpage_btn_three_function", "mainpage_btn_four_function"};

// The icon parameter of each functionality.
QString iconParam(const QString& f) { return QStringLiteral("icon_main_") + f; }
} // namespace

HeaderBar_main::HeaderBar_main(Initialize& app) : HeaderBar_main(app, QStringLiteral("HeaderBar_main"), Variant::Main)
{
}

HeaderBar_main::HeaderBar_main(Initialize& app, const QString& className, Variant variant)
    : HeaderBar(app, className), variant_(variant)
{
}

// The x of a button of width w in slots 1 to 4. In a row of 320 with buttons of 50, Main and
// Shifted give 0, 50, 220 and 270, two at each end; Left gives 270, 220, 170 and 120, counted from
// the right edge; Right gives 0, 50, 100 and 150.
double HeaderBar_main::slotX(int slot, double w) const
{
    const double W = rowWidth();
    switch (variant_) {
    case Variant::Left:
        return W - slot * w;
    case Variant::Right:
        return (slot - 1) * w;
    case Variant::Main:
    case Variant::Shifted:
        break;
    }
    switch (slot) {
    case 1:
        return 0;
    case 2:
        return w;
    case 3:
        return W - 2 * w;
    default:
        return W - w;
    }
}

// The side opposite the buttons for Left and Right, the middle otherwise. A box of 120 in a row of
// 320 with an indent of 10 goes to 10, 190 or 100.
double HeaderBar_main::logoX(double boxWidth) const
{
    switch (variant_) {
    case Variant::Left:
        return indent();
    case Variant::Right:
        return rowWidth() - boxWidth - indent();
    case Variant::Main:
    case Variant::Shifted:
        break;
    }
    return (rowWidth() - boxWidth) / 2;
}

void HeaderBar_main::layout()
{
    const Conf* conf = app().get<Conf>();
    // Without a configuration this is an empty record, so the slot names below are empty and no
    // buttons are made.
    const Record params = conf ? conf->Params : Record();
    const double T = topInset();
    const Tints t = tints(QStringLiteral("headerbar_icons_color"));
    const auto slotEmpty = [&](int i) { return Loose::equals(params.value(QLatin1String(kSlotKeys[i])), QStringLiteral("0")); };
    // The indexes start at zero, so these are slots two and three, the inner ones beside a centred
    // logo. Only when both are set to "0" is there room for the larger box.
    const bool large = slotEmpty(1) && slotEmpty(2);
    const NodePtr logo = child(large ? QStringLiteral("iconContainerXL") : QStringLiteral("iconContainerL"));
    const NodePtr otherLogo = child(large ? QStringLiteral("iconContainerL") : QStringLiteral("iconContainerXL"));
    const NodePtr icons = mainIcons();
    const NodePtr fill = child(QStringLiteral("fullColorContainer"));

    if (fill)
        fill->setHeight(fill->height() + T);
    // The y for the buttons in the icon row's own coordinates: a row 50 high gives 25. The inset
    // isn't added here because the row itself is moved down by it.
    const double iconsHalf = icons ? icons->height() / 2 : AuthoredHeight / 2;
    if (icons) {
        icons->setY(icons->y() + T);
        // Its authored strip only gives the height; the row is the row's width.
        if (const NodePtr strip = icons->child(QStringLiteral("buttonsArea")))
            strip->setWidth(rowWidth());
    }
    if (fill) {
        fill->setWidth(rowWidth());
        if (const auto c = Loose::colour(presets().value(QStringLiteral("headerbar_background_color"))))
            Ui::setColor(*fill, *c, 1);
    }
    placeBackgroundImage();

    // Only one logo box may stay; the chosen one goes too when the preset names no icon.
    if (otherLogo)
        otherLogo->removeFromParent();
    if (logo) {
        if (presets().isEmpty(QStringLiteral("headerbar_icon")))
            logo->removeFromParent();
        else
            placeLogo(logo);
    }

    // An empty name and "0" both leave the slot free, and the other buttons keep their places,
    // since x depends on the slot number and not on how many are filled.
    for (int slot = 1; slot <= 4; ++slot) {
        const QString f = params.str(QLatin1String(kSlotKeys[slot - 1]));
        if (!f.isEmpty() && f != QLatin1String("0"))
            placeButton(slot, f, iconsHalf, t);
    }
}

void HeaderBar_main::placeLogo(const NodePtr& box)
{
    // Read before the box is redrawn, as the width is still needed afterwards.
    const QRectF area = box->bounds();
    double h = area.height();
    if (variant_ == Variant::Shifted) {
        // A taller box, not a stretched one: the logo keeps its proportions.
        h = ShiftedLogoHeight;
        // A fill with alpha 0 can't be seen but gives the box its new height.
        box->graphics().clear();
        box->graphics().beginFill(Qt::black, 0);
        box->graphics().drawRect(0, 0, area.width(), h);
    }
    box->setPosition(logoX(area.width()), topInset());
    // The image is fitted inside the box in proportion, so it can be narrower than the box;
    // aligning it to the variant's side keeps it at the indent.
    const QString hAlign = variant_ == Variant::Left    ? QStringLiteral("left")
                           : variant_ == Variant::Right ? QStringLiteral("right")
                                                        : QStringLiteral("center");
    if (Loaders* loaders = app().get<Loaders>())
        loaders->loadImage(serverUrl(presets().str(QStringLiteral("headerbar_icon"))), 0.5, box, area.width(), h, {},
                           QStringLiteral("proportionalInside"), QStringLiteral("center"), hAlign);
}

// Creates one button and then sets it up in stages. A missing factory, icon row or button view
// ends it early without affecting the other slots.
void HeaderBar_main::placeButton(int slot, const QString& f, double centreY, const Tints& t)
{
    ViewFactory* factory = app().get<ViewFactory>();
    const NodePtr icons = mainIcons();
    if (!factory || !icons)
        return;
    const NodePtr button = factory->create(f + QStringLiteral("_HeaderBarButton"));
    if (!button)
        return; // no such functionality: the slot stays empty
    button->setName(f + QStringLiteral("Btn"));
    // The width is the created view's own, taken before any icon is loaded into it.
    button->setPosition(slotX(slot, button->width()), centreY);
    icons->addChild(button);

    const Conf* conf = app().get<Conf>();
    const Record params = conf ? conf->Params : Record();
    const bool isUser = f == QLatin1String("user");
    // An inert button keeps its slot and stays in the row, but gets no configured icon, tint or
    // tap. That holds for the user button while users_enabled is off and for the barcode button in
    // every variant but Main.
    const bool inert = (isUser && !params.flag(QStringLiteral("users_enabled")))
        || (f == QLatin1String("barcode") && variant_ != Variant::Main);
    if (inert)
        return;

    const NodePtr icon = button->child(QStringLiteral("iconCont1"));
    Loaders* loaders = app().get<Loaders>();
    const QString iconPath = params.str(iconParam(f));
    if (icon && loaders && !iconPath.isEmpty()) {
        // The size of the empty holder is what the image is loaded to fit, so it is measured
        // first.
        const QRectF box = icon->bounds();
        loaders->loadImage(serverUrl(iconPath), 0.5, icon, box.width(), box.height());
    }
    if (icon)
        tint(*icon, t.controls());

    if (isUser) {
        if (auto flag = childAs<TwoStateView>(*button, QStringLiteral("loggedMC"))) {
            // Mode 1 takes the dark tint and mode 2 the light one; in other modes no colour is
            // passed. The notification badge below follows the same rule.
            tint(*flag, t.mode == 1 ? std::optional(t.dark) : t.mode == 2 ? std::optional(t.light) : std::nullopt);
            const std::weak_ptr<Node> self = weak_from_this();
            const QString flagPath = params.str(QStringLiteral("icon_main_user_logged_flag"));
            flag->setLoader([this, self, flagPath](int state, const NodePtr& holder) {
                Loaders* l = app().get<Loaders>();
                // Only state 2 has an image, and only if a path is configured; other states load
                // nothing.
                if (self.expired() || state != 2 || flagPath.isEmpty() || !l)
                    return;
                const QRectF box = holder->bounds();
                l->loadImage(serverUrl(flagPath), 0, holder, box.width(), box.height());
            });
        }
    }

    if (f == QLatin1String("notifications")) {
        if (const NodePtr counter = button->child(QStringLiteral("notificationCounter"))) {
            const NodePtr badge = counter->child(QStringLiteral("bkgMc"));
            const QString badgePath = params.str(QStringLiteral("icon_main_notifications_badge"));
            if (badge && loaders && !badgePath.isEmpty()) {
                const QRectF box = badge->bounds();
                loaders->loadImage(serverUrl(badgePath), 0.5, badge, box.width(), box.height());
            }
            auto total = childAs<TextField>(*counter, QStringLiteral("totalNotifications"));
            if (total) {
                TextFormat format = textFormat(QStringLiteral("headerbar_notification_counter_font_type"),
                                               QStringLiteral("headerbar_notification_counter_font_size"), {},
                                               total->defaultTextFormat());
                // The counter's own colour comes first. Mode 1 then prefers headerbar_main_color,
                // with that colour as the fallback, and mode 2 replaces it with the dark tint.
                format.color = presets().colour(QStringLiteral("headerbar_notification_counter_color"), format.color);
                if (t.mode == 1)
                    format.color = presets().colour(QStringLiteral("headerbar_main_color"), format.color);
                else if (t.mode == 2)
                    format.color = t.dark;
                total->setTextFormat(format);
                total->setAutoSize(TextAutoSize::Center);
                // A placeholder, so that the field has a line to measure in the format just set.
                // Its y is then raised by half its height to centre it on the old y: 20 with a
                // height of 16 becomes 12.
                total->setText(QStringLiteral("."));
                total->setY(total->y() - total->height() / 2);
            }
            if (badge)
                tint(*badge, t.mode == 1 ? std::optional(t.dark) : t.mode == 2 ? std::optional(t.light) : std::nullopt);
            // Hidden from the start, so the placeholder dot isn't seen.
            counter->setVisible(false);
        }
    }

    // The user and settings buttons react over their whole surface, the others only on their Btn
    // child.
    const bool wholeButton = isUser || f == QLatin1String("settings");
    const NodePtr area = wholeButton ? button : button->child(QStringLiteral("Btn"));
    onTap(area, [this, f] { openScreen(f); });
}

// Sends a tap to the matching action. Feedback is given even when no actions object is there; a
// name without a case of its own is passed on as a system screen.
void HeaderBar_main::openScreen(const QString& f)
{
    feedback();
    HeaderBarActions* a = actions();
    if (!a)
        return;
    if (f == QLatin1String("scanner"))
        a->startScan();
    else if (f == QLatin1String("user"))
        a->getScreen(userScreenArguments(), {});
    else if (f == QLatin1String("settings"))
        a->getScreen(settingsScreenArguments(), {});
    else
        a->getSystemScreen(screenView(), f);
}

namespace {
// Gathers what the user and settings screens have in common. The overrides apply to the opened
// screen: on a HeaderBar_default, headerbar_menu "0" makes menuEnabled() false and can_be_favorite
// "0" makes enableFavorite() refuse.
ScreenArguments elementScreen(const QString& name, const QString& preset, const QString& id, const QString& icon)
{
    ScreenArguments args;
    args.screen.set(QStringLiteral("name"), name);
    args.screen.set(QStringLiteral("preset"), preset);
    args.screen.set(QStringLiteral("targetView"), QStringLiteral("screen"));
    args.screen.set(QStringLiteral("targetViewId"), id);
    args.preset_override.set(QStringLiteral("can_be_favorite"), QStringLiteral("0"));
    args.preset_override.set(QStringLiteral("headerbar_menu"), QStringLiteral("0"));
    args.preset_override.set(QStringLiteral("headerbar_icon"), icon);
    args.preset_override.set(QStringLiteral("recreate_screen"), QStringLiteral("1"));
    return args;
}
} // namespace

// Read from the configuration at each call; without one the values are empty strings.
ScreenArguments HeaderBar_main::userScreenArguments() const
{
    const Conf* conf = app().get<Conf>();
    const Record p = conf ? conf->Params : Record();
    return elementScreen(p.str(QStringLiteral("user_screen_title")), p.str(QStringLiteral("user_preset")),
                         p.str(QStringLiteral("user_screen")), p.str(QStringLiteral("user_system_icon")));
}

ScreenArguments HeaderBar_main::settingsScreenArguments() const
{
    const Conf* conf = app().get<Conf>();
    const Record p = conf ? conf->Params : Record();
    // The Main variant takes the title from the configuration, the others from the user texts.
    const QString title = variant_ == Variant::Main ? p.str(QStringLiteral("settings_screen_title"))
                                                    : Conf::userText(app(), QStringLiteral("SETTINGS_HB_TITLE"));
    return elementScreen(title, p.str(QStringLiteral("settings_preset")), p.str(QStringLiteral("mainpage_settings_screen")),
                         p.str(QStringLiteral("settings_system_icon")));
}
