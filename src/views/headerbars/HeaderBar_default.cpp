/*
 * Lays out a bar with back, icon, titles and menu toggle, then runs its sub menu as a small state
 * machine. layout() places everything and calls wireSubMenu() when the menu is enabled; from then
 * on taps drive toggleMenu(), back() and tapShare(). The menu's moves share one tween handle, one
 * timer and state_, and its ways of closing all end in menuClosed(). Title, favourite and share
 * can be set by the content through public methods, and a title or share set before the layout is
 * remembered and used by it.
 */
#include "views/headerbars/HeaderBar_default.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Sharing.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "display/TwoStateView.h"
#include "display/ViewFactory.h"
#include "Startup/HeaderBarActions.h"
#include "views/headerbars/TitlePair.h"

#include <cmath>

namespace {
const QString kMenuOpenIcon = QStringLiteral("headerbar_default_icon_menu_open");
const QString kMenuCloseIcon = QStringLiteral("headerbar_default_icon_menu_close");
const QString kFavIcon = QStringLiteral("headerbar_default_icon_fav");
const QString kFavSelectedIcon = QStringLiteral("headerbar_default_icon_fav_selected");
const QString kShareIcon = QStringLiteral("headerbar_default_icon_share");
const QString kHomeIcon = QStringLiteral("headerbar_default_icon_home");
const QString kChevronIcon = QStringLiteral("headerbar_chevron_left");
// wireSubMenu() gives the strip this name; openMenu() and menuClosed() find it again by it.
const QString kShadow = QStringLiteral("menuShadow");

void show(const NodePtr& n, bool on)
{
    if (n)
        n->setVisible(on);
}
} // namespace

HeaderBar_default::HeaderBar_default(Initialize& app) : HeaderBar(app, QStringLiteral("HeaderBar_default")) {}

bool HeaderBar_default::menuEnabled() const
{
    return !Loose::equals(presets().value(QStringLiteral("headerbar_menu")), QStringLiteral("0"));
}

int HeaderBar_default::limit(const QString& key) const
{
    const Conf* conf = app().get<Conf>();
    const double n = conf ? conf->Params.num(key, NAN) : NAN;
    return std::isfinite(n) && n >= 1 ? int(std::trunc(std::min(n, 1e6))) : DefaultMaxLength;
}

// The order matters: formats are set before text is measured, positions are worked out before the
// top inset is added, and the titles come last because the result of loading the screen icon still
// changes their x and width. Heights and y values are raised from what the children already have,
// so this counts on running once for a set of children.
void HeaderBar_default::layout()
{
    const double I = indent();
    const double T = topInset();
    const double W = rowWidth();
    const Tints controls = tints(QStringLiteral("headerbar_icons_color"));

    // Texts.
    auto title = childAs<TextField>(*this, QStringLiteral("TitleTF"));
    auto subtitle = childAs<TextField>(*this, QStringLiteral("SubtitleTF"));
    if (title) {
        TextFormat f = textFormat(QStringLiteral("headerbar_title_font_type"), QStringLiteral("headerbar_title_font_size"),
                                  QStringLiteral("headerbar_title_font_spacing"), title->defaultTextFormat());
        f.leading = 1;
        f.color = presets().colour(QStringLiteral("headerbar_main_color"), f.color);
        title->setTextFormat(f);
        title->setAutoSize(TextAutoSize::Left);
    }
    if (subtitle) {
        TextFormat f = textFormat(QStringLiteral("headerbar_subtitle_font_type"),
                                  QStringLiteral("headerbar_subtitle_font_size"),
                                  QStringLiteral("headerbar_subtitle_font_spacing"), subtitle->defaultTextFormat());
        f.leading = 0;
        f.color = presets().colour(QStringLiteral("headerbar_sub_color"), f.color);
        subtitle->setTextFormat(f);
        subtitle->setAutoSize(TextAutoSize::Left);
    }

    // Background.
    const NodePtr fill = child(QStringLiteral("fullColorContainer"));
    if (fill) {
        fill->setWidth(W);
        if (const auto c = Loose::colour(presets().value(QStringLiteral("headerbar_background_color"))))
            Ui::setColor(*fill, *c, 1);
    }

    const NodePtr subMenu = child(QStringLiteral("subMenu"));
    const NodePtr chevron = child(QStringLiteral("chevronContainer"));
    const NodePtr icon = child(QStringLiteral("iconContainer"));
    auto toggle = childAs<TwoStateView>(*this, QStringLiteral("menuToggle"));
    const NodePtr menuBtn = child(QStringLiteral("menuBtn"));
    const NodePtr backBtn = child(QStringLiteral("backBtn"));

    // Sub-menu colours, control tints and the icons of the two-state views.
    if (subMenu && menuEnabled()) {
        if (const NodePtr bg = subMenu->child(QStringLiteral("fullColorContainer"))) {
            if (const auto c = Loose::colour(presets().value(QStringLiteral("headerbar_menu_background_color")))) {
                const double a = presets().num(QStringLiteral("headerbar_menu_background_opacity"), 1);
                // std::clamp would let a NaN through, so a non-finite opacity becomes 1 first; 1.5
                // also ends as 1 and -0.2 as 0.
                Ui::setColor(*bg, *c, std::isfinite(a) ? std::clamp(a, 0.0, 1.0) : 1.0);
            }
        }
        const auto menuIcons = Loose::colour(presets().value(QStringLiteral("headerbar_menu_icon_color")));
        for (const char* name : {"iconFav", "iconShare", "iconHome"})
            if (const NodePtr n = subMenu->child(QString::fromLatin1(name)))
                tint(*n, menuIcons);
    }
    if (chevron)
        tint(*chevron, controls.controls());
    if (toggle) {
        tint(*toggle, controls.controls());
        // The loader is stored in the toggle and uses this bar, so it checks that the bar still
        // exists. State 1 shows the open icon, any other state the close icon.
        const std::weak_ptr<Node> self = weak_from_this();
        toggle->setLoader([this, self](int state, const NodePtr& holder) {
            if (!self.expired())
                loadIcon(state == 1 ? kMenuOpenIcon : kMenuCloseIcon, holder);
        });
    }

    // Positions.
    const double chevronW = chevron ? chevron->width() : 0;
    const double iconW = icon ? icon->width() : 0;
    const double toggleW = toggle ? toggle->width() : 0;
    if (chevron)
        chevron->setX(I / 2);
    const double chevronX = chevron ? chevron->x() : I / 2;
    if (icon)
        icon->setX(chevronX + chevronW);
    if (toggle)
        toggle->setX(W - toggleW - I / 2);
    // The tap area is the toggle plus half an indent on each side. With a row of 320, a toggle of
    // 40 and an indent of 16 the toggle spans 272 to 312 and the area 264 to 320, so it reaches
    // the row's edge.
    if (menuBtn) {
        menuBtn->setWidth(toggleW + I);
        menuBtn->setX((toggle ? toggle->x() : W - toggleW - I / 2) - I / 2);
    }
    // With those numbers, a chevron of 20 and an icon of 30, the title starts at 8 + 20 + 30 + 8 =
    // 66 and may be 320 - 20 - 30 - 40 - 24 = 206 wide, which ends it exactly at the toggle's left
    // edge, 272.
    double titleX = chevronX + chevronW + iconW + I / 2;
    titleMaxWidth_ = W - chevronW - iconW - toggleW - 1.5 * I;
    if (backBtn)
        backBtn->setWidth(W / 3);

    // Top inset.
    for (const NodePtr& n : {fill, menuBtn, backBtn})
        if (n)
            n->setHeight(n->height() + T);
    // The controls move down by the inset, while the fill and the tap areas above grow by it
    // instead, so colour and taps also cover the strip at the top.
    for (const NodePtr& n : {chevron, icon, NodePtr(toggle)})
        if (n)
            n->setY(n->y() + T);
    // The same y as menuClosedY(), matching the initial Closed state.
    if (subMenu)
        subMenu->setY(T);

    // Sub menu.
    if (subMenu) {
        if (!menuEnabled()) {
            // Kept under its name for content that reaches for its controls, never shown.
            subMenu->setVisible(false);
            subMenu->setMouseEnabled(false);
            subMenu->setMouseChildren(false);
            show(toggle, false);
        } else {
            wireSubMenu();
        }
    }

    // Images.
    placeBackgroundImage();
    loadIcon(kChevronIcon, chevron);
    // Without a screen icon its room goes to the titles: in the example the start moves from 66 to
    // 36 and the width grows from 206 to 236, so the right end stays at 272.
    if (!loadScreenIcon(icon)) {
        titleX -= iconW;
        titleMaxWidth_ += iconW;
    }
    if (title)
        title->setX(titleX);
    if (subtitle)
        subtitle->setX(titleX);
    QString text = datas().str(QStringLiteral("screenTitle"));
    if (text.isEmpty())
        text = datas().str(QStringLiteral("name"));
    // A title set through setTitle() before the layout replaces only the first part; the subtitle
    // still comes from the screen's own text.
    const TitlePair::Parts parts = TitlePair::split(text);
    layoutTitles(pageTitle_ ? *pageTitle_ : parts.title, parts.subtitle);

    // Taps.
    onTap(backBtn, [this] { back(); });
    onTap(menuBtn, [this] { toggleMenu(); });
}

// Places and wires the controls inside the sub menu. It uses subMenu without a check, so it may be
// called only when that child exists, as layout() makes sure.
void HeaderBar_default::wireSubMenu()
{
    const NodePtr subMenu = child(QStringLiteral("subMenu"));
    const double I = indent();
    const double W = rowWidth();
    const NodePtr bg = subMenu->child(QStringLiteral("fullColorContainer"));
    if (bg)
        bg->setWidth(W);
    auto fav = childAs<TwoStateView>(*subMenu, QStringLiteral("iconFav"));
    const NodePtr favBtn = subMenu->child(QStringLiteral("favBtn"));
    const NodePtr share = subMenu->child(QStringLiteral("iconShare"));
    const NodePtr shareBtn = subMenu->child(QStringLiteral("shareBtn"));
    const NodePtr home = subMenu->child(QStringLiteral("iconHome"));
    const NodePtr homeBtn = subMenu->child(QStringLiteral("homeBtn"));
    if (fav) {
        fav->setX(I);
        const std::weak_ptr<Node> self = weak_from_this();
        // State 1 is the plain icon, any other state the selected one; the bar's lifetime is
        // checked as in the toggle's loader.
        fav->setLoader([this, self](int state, const NodePtr& holder) {
            if (!self.expired())
                loadIcon(state == 1 ? kFavIcon : kFavSelectedIcon, holder);
        });
        if (favBtn)
            favBtn->setWidth(fav->width() + 2 * I);
    }
    // Placed from the right edge inwards, share relative to home, so without a home icon share
    // keeps its place. With a row of 320, an indent of 16 and icons of 30, home sits at 274 with
    // its area from 258 to 320, and share at 212 with its area from 196 to 258: the two areas
    // touch but don't overlap.
    if (home) {
        home->setX(W - I - home->width());
        if (homeBtn) {
            homeBtn->setX(home->x() - I);
            homeBtn->setWidth(home->width() + 2 * I);
        }
        if (share) {
            share->setX(home->x() - 2 * I - share->width());
            if (shareBtn) {
                shareBtn->setX(share->x() - I);
                shareBtn->setWidth(share->width() + 2 * I);
            }
        }
    }
    // Both states are read here because the content may have enabled the controls before this
    // layout; enableShare() leaves its mark in shareShown_.
    const bool favoriteShown = FavoriteControl::shownOn(screenContainer().get());
    show(fav, favoriteShown);
    show(favBtn, favoriteShown);
    show(share, shareShown_);
    show(shareBtn, shareShown_);
    if (share)
        loadIcon(kShareIcon, share->child(QStringLiteral("iconCont")));
    if (home)
        loadIcon(kHomeIcon, home->child(QStringLiteral("iconCont")));

    const double shadowH = presets().num(QStringLiteral("headerbar_edge_shadow_width"), 0);
    ViewFactory* factory = app().get<ViewFactory>();
    // No strip is made for a missing, zero, negative or non-finite width.
    if (factory && std::isfinite(shadowH) && shadowH > 0) {
        if (NodePtr strip = factory->create(QStringLiteral("EdgeShadow_b"))) {
            strip->setName(kShadow);
            strip->setWidth(W);
            strip->setHeight(shadowH);
            const double a = presets().num(QStringLiteral("headerbar_edge_shadow_alpha"), 1);
            strip->setAlpha(std::isfinite(a) ? std::clamp(a, 0.0, 1.0) : 1.0);
            // Directly below the menu's background, and as a child of the sub menu, so that it
            // slides along with it.
            strip->setPosition(0, bg ? bg->height() : AuthoredHeight);
            strip->setMouseEnabled(false);
            // Under the closed menu the screen's own strip shows; this one goes with the menu.
            strip->setVisible(false);
            subMenu->addChild(strip);
        }
    }
    // Input starts off, in step with state_ being Closed, until openMenu() has finished its slide.
    setMenuInput(false);

    onTap(shareBtn, [this] { tapShare(); });
    onTap(homeBtn, [this] {
        feedback();
        if (HeaderBarActions* a = actions())
            a->backToMain();
    });
}

// After the layout the titles are placed again with the stored subtitle; before it the text can
// only be kept, since the available width isn't known yet.
void HeaderBar_default::setTitle(const QString& text)
{
    if (laidOut())
        layoutTitles(text, subtitleSource_);
    else
        pageTitle_ = text; // the layout takes it in place of the screen's title
}

// Sets both texts and centres them vertically in the bar. Without a title field nothing is done,
// not even for the subtitle.
void HeaderBar_default::layoutTitles(const QString& titleText, const QString& subtitleText)
{
    auto title = childAs<TextField>(*this, QStringLiteral("TitleTF"));
    auto subtitle = childAs<TextField>(*this, QStringLiteral("SubtitleTF"));
    if (!title)
        return;
    // The uncut text is kept, so that a later setTitle() cuts from the full subtitle and not from
    // an already shortened one.
    subtitleSource_ = subtitleText;
    // The character limit applies first, then the line is fitted to the width in pixels.
    title->setText(TitlePair::cut(titleText, limit(QStringLiteral("hb_title_maxlength"))));
    fitLine(*title, titleMaxWidth_);
    const bool hasSubtitle = subtitle && !subtitleText.isEmpty();
    if (subtitle) {
        subtitle->setText(hasSubtitle ? TitlePair::cut(subtitleText, limit(QStringLiteral("hb_subtitle_maxlength")))
                                      : QString());
        if (hasSubtitle)
            fitLine(*subtitle, titleMaxWidth_);
        // Without a subtitle the field stays, empty and hidden, for content that reads it.
        subtitle->setVisible(hasSubtitle);
    }
    const double T = topInset();
    // The fields' heights are centred first, then the spare space around the texts is used to pull
    // the two lines together. Say the bar is 50 high without an inset, the title field 24 with
    // text of 20 and the subtitle field 18 with text of 14: S is 42, the title starts at y 4 and G
    // is 4. The subtitle goes to 4 + 24 - 4 = 24 and the title to 8, leaving 8 free above and
    // below.
    const double S = title->height() + (hasSubtitle ? subtitle->height() : 0);
    title->setY((AuthoredHeight - S) / 2 + T);
    if (hasSubtitle) {
        const double G = (S - title->textHeight() - subtitle->textHeight()) / 2;
        // Must come before the title's own shift, because it is computed from the title's
        // unshifted y.
        subtitle->setY(title->y() + title->height() - G);
        title->setY(title->y() + G);
    }
}

// --- the sub menu

void HeaderBar_default::setMenuInput(bool on)
{
    if (const NodePtr subMenu = child(QStringLiteral("subMenu"))) {
        subMenu->setMouseEnabled(on);
        subMenu->setMouseChildren(on);
    }
}

// Moves the sub menu from wherever it is now to toY and then runs done. The previous slide is
// killed first, so two tweens never compete for the same y.
void HeaderBar_default::slideMenu(double toY, std::function<void()> done)
{
    const NodePtr subMenu = child(QStringLiteral("subMenu"));
    if (!subMenu)
        return;
    slide_.kill();
    const std::weak_ptr<Node> self = weak_from_this();
    TweenVars vars;
    vars.to = {{QStringLiteral("y"), toY}};
    // The done callbacks use this bar directly, so they run only while it still exists.
    vars.onComplete = [self, done = std::move(done)] {
        if (!self.expired())
            done();
    };
    slide_ = app().tweens().to(subMenu, SlideSeconds, std::move(vars));
}

void HeaderBar_default::toggleMenu()
{
    if (!menuEnabled() || !child(QStringLiteral("subMenu")))
        return;
    switch (state_) {
    case MenuState::Closed:
        feedback();
        openMenu();
        break;
    case MenuState::Open:
        feedback();
        startClosing();
        break;
    // Taps during these two slides are dropped, without feedback.
    case MenuState::Opening:
    case MenuState::Closing:
        break;
    }
}

// Starts the slide down; the Open state, the input and the timer for closing by itself begin only
// when it has ended. The sub menu must exist, which toggleMenu() has checked.
void HeaderBar_default::openMenu()
{
    const NodePtr subMenu = child(QStringLiteral("subMenu"));
    state_ = MenuState::Opening;
    setMenuInput(false);
    if (auto toggle = childAs<TwoStateView>(*this, QStringLiteral("menuToggle")))
        toggle->setState(2);
    show(subMenu->child(kShadow), true);
    slideMenu(menuOpenY(), [this] {
        state_ = MenuState::Open;
        setMenuInput(true);
        const Conf* conf = app().get<Conf>();
        // 2.5 closes after two and a half seconds and 0 is accepted too; a missing, negative or
        // non-finite value gives DefaultStopSeconds. During the slide back that follows, input
        // stays on until menuClosed() turns it off.
        const double s = conf ? conf->Params.num(QStringLiteral("hb_submenu_stop_time"), NAN) : NAN;
        const std::weak_ptr<Node> self = weak_from_this();
        stopTimer_ = app().tweens().delayedCall(std::isfinite(s) && s >= 0 ? s : DefaultStopSeconds, [this, self] {
            if (self.expired() || state_ != MenuState::Open)
                return;
            // Slides back by itself; it stays Open, so a tap meanwhile still closes it.
            if (auto toggle = childAs<TwoStateView>(*this, QStringLiteral("menuToggle")))
                toggle->setState(1);
            slideMenu(menuClosedY(), [this] { menuClosed(); });
        });
    });
}

// The timer is cancelled first, so that it can't start a slide of its own during this one. After
// the menu's own slide back has begun, this call replaces that slide and goes on from the current
// y.
void HeaderBar_default::startClosing()
{
    stopTimer_.cancel();
    state_ = MenuState::Closing;
    setMenuInput(false);
    if (auto toggle = childAs<TwoStateView>(*this, QStringLiteral("menuToggle")))
        toggle->setState(1);
    slideMenu(menuClosedY(), [this] { menuClosed(); });
}

// The common end of each way of closing. It sets the state, input, toggle and shadow again
// whatever they were, because closeMenuNow() arrives here from any state without having changed
// them.
void HeaderBar_default::menuClosed()
{
    state_ = MenuState::Closed;
    setMenuInput(false);
    if (auto toggle = childAs<TwoStateView>(*this, QStringLiteral("menuToggle")))
        toggle->setState(1);
    if (const NodePtr subMenu = child(QStringLiteral("subMenu")))
        show(subMenu->child(kShadow), false);
}

// Closes without a slide. Timer and tween are stopped first, so neither moves the menu afterwards;
// with the menu disabled its y is left alone.
void HeaderBar_default::closeMenuNow()
{
    stopTimer_.cancel();
    slide_.kill();
    if (const NodePtr subMenu = child(QStringLiteral("subMenu")); subMenu && menuEnabled())
        subMenu->setY(menuClosedY());
    menuClosed();
}

// --- back

void HeaderBar_default::back()
{
    // A hidden back control blocks both outcomes below, the link as well as leaving.
    if (backHidden())
        return;
    // An announced link takes precedence over leaving, and the sub menu isn't closed on this path.
    if (!backLink.isEmpty()) {
        // The screen stays; the web view hides, the preloader shows (when the screen uses
        // it) and the link loads. No feedback.
        if (HeaderBarActions* a = actions())
            a->followBackLink(screenView());
        return;
    }
    const NodePtr screen = screenView();
    if (screen && !screen->mouseChildren())
        return; // on its way out already
    closeMenuNow();
    leaveScreen(true);
}

// --- favourite and share

bool HeaderBar_default::enableFavorite(std::function<FavoriteControl::Entry()> entry, std::optional<bool> isFavorite)
{
    // Checked before any wiring, so a preset without the flag leaves the control as it is.
    if (!presets().flag(QStringLiteral("can_be_favorite")))
        return false;
    FavoriteControl::Wiring wiring;
    wiring.entry = std::move(entry);
    wiring.isFavorite = isFavorite;
    wiring.feedback = true;
    return FavoriteControl::wire(app(), screenContainer(), std::move(wiring)) != nullptr;
}

void HeaderBar_default::disableFavorite()
{
    FavoriteControl::disable(screenContainer());
}

// Works before and after the layout: the flag is for wireSubMenu() to read, the two show() calls
// are for controls that are already placed. Calling it again replaces the message and the address.
void HeaderBar_default::enableShare(const QString& message, const QString& address)
{
    shareShown_ = true;
    shareMessage_ = message;
    shareAddress_ = address;
    show(find(QStringLiteral("subMenu.iconShare")), true);
    show(find(QStringLiteral("subMenu.shareBtn")), true);
}

void HeaderBar_default::tapShare()
{
    if (!shareShown_)
        return;
    feedback();
    const NodePtr btn = find(QStringLiteral("subMenu.shareBtn"));
    const NodePtr subMenu = child(QStringLiteral("subMenu"));
    // The anchor takes its horizontal extent from the share area and its vertical extent from the
    // whole sub menu: an area at x 196, 62 wide, in a menu at y 50, 50 high, gives 196, 50, 62,
    // 50. If either is missing the anchor stays empty and sharing goes on without it.
    std::optional<QRectF> anchor;
    if (btn && subMenu) {
        const QRectF b = btn->boundsIn(nullptr);
        const QRectF m = subMenu->boundsIn(nullptr);
        anchor = QRectF(b.left(), m.top(), b.width(), m.height());
    }
    if (Sharing* sharing = app().get<Sharing>())
        sharing->shareContent(shareMessage_, {}, shareAddress_, anchor);
}
