#pragma once

#include "Startup/ScreenContainer.h"
#include "display/Node.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Initialize;
class TwoStateView;

// The favourite toggle of a screen, the one place that keeps it: the header bar's
// subMenu.iconFav (state 1 not a favourite, 2 a favourite) and subMenu.favBtn, the
// favourite mark of the content that wired it (a page's or the category header's
// "favoriteMC") and the mark of the view that opened the screen (its "favoriteMC", a
// list row's) always show one state, which is also the screen's isFavorite.
//
// Content that can be a favourite (element screens, category headers, item pages of
// every kind) wires it when the preset's can_be_favorite is "1":
//
//   FavoriteControl::Wiring w;
//   w.entry = [weakPage] { return FavoriteControl::Entry{title, subtitle, subtext, image}; };
//   w.pageMark = myMark;
//   w.owner = alive_;
//   FavoriteControl::wire(app, screen, std::move(w));
//
// A screen has one control (ScreenContainer::favorite): wiring again replaces the
// earlier wiring, so a click never acts twice. A click on favBtn in state 1 stores the
// entry with Datas::addToFavorite under the target (the screen's targetView and
// targetViewId unless the wiring names another), with the screen's systemCall and
// preset; in state 2 it removes the target with Datas::removeFromFavorite.
class FavoriteControl {
public:
    // What an addition stores beside the target, the system call and the preset.
    struct Entry {
        QString title, subtitle, subtext, image;
        // The title the favourites list opens the screen under; nullopt: the bar's title
        // pair as shown (TitleTF + "||" + SubtitleTF).
        std::optional<QString> headerTitle;
    };
    struct Wiring {
        // The entry of an addition; without one, the bar's shown title and subtitle.
        std::function<Entry()> entry;
        // The first state; nullopt: whether the target is a stored favourite.
        std::optional<bool> isFavorite;
        // The content's own mark, switched with the bar's icon.
        std::weak_ptr<TwoStateView> pageMark;
        // Hears each new state.
        std::function<void(bool)> changed;
        // Clicks act while it exists (the wiring content); an empty one: the screen's life.
        std::weak_ptr<const void> owner;
        // A "Tap" feedback on each click (the element screens' bar gives one).
        bool feedback = false;
        // The stored target when it is not the screen's (the category header's
        // "itemlist" and category id).
        QString targetView, targetId;
    };

    FavoriteControl(Initialize& app, const ScreenPtr& screen, Wiring wiring);
    ~FavoriteControl();
    FavoriteControl(const FavoriteControl&) = delete;
    FavoriteControl& operator=(const FavoriteControl&) = delete;

    // Shows iconFav and favBtn of the screen's bar in the first state, sets the marks to
    // it and makes favBtn the toggle. A bar without them only keeps the marks in step.
    // nullptr without a screen.
    static std::shared_ptr<FavoriteControl> wire(Initialize& app, const ScreenPtr& screen, Wiring wiring);
    // Hides iconFav and favBtn and drops the screen's control (a system screen cannot be
    // a favourite).
    static void disable(const ScreenPtr& screen);
    // Whether the screen has a wired control.
    static bool shownOn(const ScreenContainer* screen) { return screen && screen->favorite; }

    bool isFavorite() const { return on_; }
    // Adds (true) or removes (false) the favourite, as a click would; nothing when the
    // state is that already.
    void set(bool favorite);
    void toggle() { set(!on_); }

    // Whether the screen's target (targetView, targetViewId, systemCall) is stored.
    static bool stored(const Initialize& app, const ScreenContainer& screen);
    // The favourite mark of a view ("favoriteMC"), when it has one.
    static std::shared_ptr<TwoStateView> markOf(const NodePtr& view);
    // A text field of the screen's header bar as shown ("" when it has none).
    static QString barText(const ScreenContainer& screen, const QString& field);
    // What the bar shows, joined: TitleTF + "||" + SubtitleTF.
    static QString titlePair(const ScreenContainer& screen);

private:
    NodePtr part(const QString& name) const;
    void show(int state) const;
    void click();

    Initialize& app_;
    std::weak_ptr<ScreenContainer> screen_;
    Wiring wiring_;
    bool on_ = false;
    std::weak_ptr<Node> button_;
    ListenerId listener_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
