#pragma once

#include "Startup/PageScroller.h"
#include "Startup/ScreenArguments.h"
#include "Startup/ScreenContainer.h"
#include "runtime/Events.h"
#include "runtime/Scheduler.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Initialize;

// The transition of a screen, worked out from its preset and the stage: where the
// entering screen starts and ends, where the covered screen goes, where a leaving
// screen goes and how the screen below it comes back.
struct ScreenTransition {
    TweenProps inFrom, inTo, out, outBelowTo, inBelowTo;

    // `transitionIn`/`transitionOut`: "rl" (and any value not listed), "lr", "tb", "bt",
    // "fade". E = stagePixel x the integer part of edge_shadow_width.
    static ScreenTransition make(const QString& transitionIn, const QString& transitionOut, double stageW,
                                 double stageH, double edge);
};

// Opening, caching, entering and leaving screens. Every screen comes from getScreen;
// the navigation stack (Router) records it when its enter tween ends.
//
// Views that open screens call getScreen with their ScreenArguments (the ScreenGroup
// record becomes the screen's `datas`, shared with the caller), the stage, and
// themselves as caller. Screens a body is built on are ScreenContainers; a view finds
// its screen with ScreenContainer::of or takes it as ScreenBound.
//
// Slots filled by later views, each made by the view factory by class name when it
// knows the name, else a stand-in:
// - the header bar "HeaderBar_" + headerbar_type (HeaderBarView::create; an unknown
//   type gets the default bar); its height, measured right after it is scaled (its
//   template: 56 base units), plus the cut-out inset pushes the scrolling area down;
// - the fixed slideshow "fixed_slideShow" when slideshow_use is "1" (stand-in: an
//   empty area of the preset's slideshow height);
// - the page scroller: a ScrollController from kineticScrollerFactory (PageScroller.h);
//   tests may set a factory of their own with setScrollerFactory.
//
// For the app's own tools (screenshots, scripts) Screens raises "screenEntered" and
// "screenLeft" on itself, with the screen's "name" and "title" (and, entered, its
// "targetView" and "isMain"), when a transition ends.
class Screens : public EventDispatcher {
public:
    static inline const QString CreateScroller = QStringLiteral("createScroller");
    static inline const QString ScrollerCreated = QStringLiteral("scrollerCreated");
    static inline const QString ScreenEntered = QStringLiteral("screenEntered");
    static inline const QString ScreenLeft = QStringLiteral("screenLeft");
    // A screen starts to enter over the one on top, or the one on top starts to leave:
    // native views over a screen (web views) go out of sight until it is on top again.
    static inline const QString ScreensMoving = QStringLiteral("screensMoving");

    // The fixed slideshow's height in base units for a preset: slideshow_height_t on
    // tablets, else slideshow_height; an empty one is 0 (no fallback between the two).
    // The screen keeps that place and the slideshow lays itself out in it.
    static double fixedSlideshowHeight(const Record& preset, bool tablet);

    explicit Screens(Initialize& app);
    ~Screens() override;
    Screens(const Screens&) = delete;
    Screens& operator=(const Screens&) = delete;

    // Name of the screen on top, "" at start (the stack writes it).
    QString currentScreen;
    // True once the first enter tween has ended.
    bool mainLoaded = false;

    // The only way a screen comes into being. `container` is the stage every caller
    // passes; screens always go to the stage.
    void getScreen(ScreenArguments screenArguments, Node* container = nullptr, bool isMain = false,
                   bool recreate = false, const NodePtr& caller = {}, const QString& actionVar = {},
                   bool canGoBack = true, const QString& screenParams = {});

    // Tweens the screen in over the current one; at the end requests its body and
    // records it on the stack. Called by getScreen only.
    void screenEnter(const ScreenPtr& screen);
    // Tweens the screen (the current one when null) out and brings the screen below
    // back; with removeScreen it is taken off the stage, else it stays as a cache entry.
    // The main screen and a screen still moving are never left.
    void screenExit(ScreenPtr screen = {}, bool removeScreen = false);

    // System screens of the main header bars ("favorites", "notifications", "barcode", ...).
    void getSystemScreen(const NodePtr& caller, const QString& systemCall);
    // A tutorial of that category (a text that isn't a number counts as 0).
    void createLockableTutorial(const QString& catid);
    // A target with the current screen's preset.
    void getScreenSimple(const QString& targetView, const QString& targetViewId, bool canGoBack = true,
                         const QString& screenParams = {});

    // "createScroller" on a screen: a vertical scroller when the content is taller than
    // the area below the fixed headers, a horizontal paging one when it is wider than
    // the stage (a page that is not wider but taller gets the vertical one instead). A
    // screen that has one already has it measure its content again.
    void createVScroller(const ScreenPtr& screen);
    void createHScroller(const ScreenPtr& screen);
    // A paging scroller on a slideshow's "contentContainer" inside its "gestureContainer"
    // when the content is wider than scW; "scrollerCreated" is raised on the view.
    // Returns it (the view keeps it), or nullptr when the content fits.
    std::shared_ptr<ScrollController> createHSlideScroller(const NodePtr& view, double scW, double scH);
    void setScrollerFactory(ScrollerFactory factory) { scrollerFactory_ = std::move(factory); }

    // The no-connection overlay's texts from the configuration.
    void updateNoConnContents();

    // The screen on the stage of that name (nullptr when none).
    ScreenPtr screenNamed(const QString& name) const;
    ScreenPtr current() const { return screenNamed(currentScreen); }
    // Screens entering or leaving now.
    int transitionsRunning() const { return moving_; }
    // The main screen is in, no screen moves, the page preloader is out of sight (or
    // shows the problem row of a body that failed) and the page on top has stopped
    // scrolling (scripts and screenshots wait for it).
    bool settled() const;

    // The home reload: screens that wait for the network or permission, and entries
    // under way, are dropped.
    void cancelPending();

    // The name a non-main screen at the next level would get: (navLevel + 1) + "-" + alias.
    QString nextScreenName(const QString& name, const QString& targetView, const QString& targetViewId) const;

private:
    ScreenPtr build(const ScreenArguments& args, const Record& preset, bool isMain, bool recreate,
                    const NodePtr& caller, const QString& actionVar, bool canGoBack, const QString& screenParams,
                    const QString& screenName, qint64 processDate, const QStringList& stats);
    void addHeaderBar(const ScreenPtr& screen);
    void addFixedSlideshow(const ScreenPtr& screen, double top);
    void addShadow(const ScreenPtr& screen, double y);
    void wireScroller(const ScreenPtr& screen);
    void waitThenEnter(const ScreenPtr& screen);
    void waitForNetwork(const ScreenPtr& screen);
    // Tweens the screen (from `from` when given) and, over the same time, `other`; `then`
    // runs at the end with the generation the transition started in.
    void transition(const ScreenPtr& screen, const TweenProps* from, const TweenProps& to, double seconds,
                    Easing::Fn ease, const ScreenPtr& other, const TweenProps& otherTo,
                    std::function<void(const ScreenPtr&, quint64)> then);
    void afterEnter(const ScreenPtr& screen, quint64 generation);
    void afterExit(const ScreenPtr& screen, bool removeScreen, quint64 generation);
    void mainEntryDuties(const ScreenContainer& screen);
    void placeOnStage(const ScreenPtr& screen);
    void hideWebView();
    void setWebTitleHidden(const ScreenContainer& screen, bool hidden);
    void halveFrameRateOnOldDevices();
    std::shared_ptr<ScrollController> makeScroller(const ScrollerSetup& setup);
    void attachPageScroller(const ScreenPtr& screen, ScrollerSetup::Kind kind, bool larger);
    Record basePreset(Record& group) const;
    // E of the transitions: stagePixel x the integer part of edge_shadow_width.
    double edge() const;
    Stage* stage() const;

    Initialize& app_;
    // The look of every scroller's bars, set from the configuration by each vertical one.
    std::shared_ptr<ScrollBarStyle> barStyle_ = std::make_shared<ScrollBarStyle>();
    ScrollerFactory scrollerFactory_;
    int moving_ = 0;
    quint64 generation_ = 0;
    std::vector<quint64> waits_;             // connectivity waits of new screens
    std::vector<ListenerId> permissionWaits_; // "permissionsCheched" listeners on the stage
    // Screens asked for and not yet in: waiting for the network or the location check,
    // or moving in. A second request for one of these names is the same screen again.
    std::vector<std::weak_ptr<ScreenContainer>> arriving_;
    bool arriving(const QString& name);
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
