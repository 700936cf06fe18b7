#pragma once

#include "Startup/FavoriteControl.h"
#include "runtime/Scheduler.h"
#include "runtime/Tween.h"
#include "views/headerbars/HeaderBar.h"

#include <functional>
#include <optional>

class TextField;
class TwoStateView;

// The bar of the screens below the home screen: back chevron, optional screen icon,
// title and subtitle of the screen's TitlePair, and a menu toggle that slides a sub
// menu down from under the bar with the favourite, share and home controls.
//
// The sub menu: Closed (under the bar, input off), Opening (0.3 s slide down, taps on
// the toggle ignored), Open (below the bar, input on; after hb_submenu_stop_time
// seconds it slides back by itself) and Closing (0.3 s slide up). Each tap on the
// toggle gives one "Tap" feedback and one action; the back action closes the sub menu
// from any state before the screen is left.
//
// Content that supports favourites or sharing shows and wires those two controls
// through enableFavorite() and enableShare(); the bar wires back and home itself.
class HeaderBar_default : public HeaderBar, public WebBackLink {
public:
    enum class MenuState { Closed, Opening, Open, Closing };

    // Seconds of the sub menu's slides, and its open time when the configuration has
    // no readable hb_submenu_stop_time.
    static constexpr double SlideSeconds = 0.3;
    static constexpr double DefaultStopSeconds = 4;
    // Characters of a title or subtitle when the configuration gives no readable limit.
    static constexpr int DefaultMaxLength = 1000;

    explicit HeaderBar_default(Initialize& app);

    MenuState menuState() const { return state_; }
    // False when the preset's headerbar_menu is "0": no toggle, no sub menu.
    bool menuEnabled() const;

    // backLink (WebBackLink): the back link a web page announced ("" when none); the back
    // action loads it instead of leaving the screen. The web view empties it on every load.

    // A new title in TitleTF (a web page's), cut and placed as the screen's title is;
    // the subtitle stays.
    void setTitle(const QString& title) override;

    // Shows the screen's favourite control (FavoriteControl, with a "Tap" feedback on
    // each click) when the screen's preset has can_be_favorite "1" and returns whether
    // it did. Its first state is `isFavorite` when the content knows it, else whether the
    // screen's target is a stored favourite; an addition stores `entry()` (without one,
    // the bar's title and subtitle).
    bool enableFavorite(std::function<FavoriteControl::Entry()> entry = {},
                        std::optional<bool> isFavorite = std::nullopt);
    // Hides the favourite control again (system screens can't be favourites).
    void disableFavorite();
    // Shows the share control: a tap gives "Tap" feedback and opens the share sheet
    // with the message and the address, pointing at the control.
    void enableShare(const QString& message, const QString& address = {});

    // The sub menu's two y positions (closed under the bar, open below it).
    double menuClosedY() const { return topInset(); }
    double menuOpenY() const { return AuthoredHeight + topInset(); }

protected:
    void layout() override;

private:
    void layoutTitles(const QString& title, const QString& subtitle);
    void wireSubMenu();
    void toggleMenu();
    void openMenu();
    void slideMenu(double toY, std::function<void()> done);
    void startClosing();
    void closeMenuNow();
    void menuClosed();
    void setMenuInput(bool on);
    void back();
    void tapShare();
    int limit(const QString& key) const;

    MenuState state_ = MenuState::Closed;
    TweenHandle slide_;
    TimerHandle stopTimer_;
    double titleMaxWidth_ = 0;
    QString subtitleSource_;
    std::optional<QString> pageTitle_;

    bool shareShown_ = false;
    QString shareMessage_, shareAddress_;
};
