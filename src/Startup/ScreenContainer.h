#pragma once

#include "Startup/ScreenArguments.h"
#include "display/Node.h"
#include "runtime/Easing.h"
#include "runtime/Json.h"
#include "runtime/Tween.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <deque>
#include <memory>

class FavoriteControl;
class ScrollController;
class ScreenContainer;

// A screen's body area: its coordinates are base units (the screen scales it by
// Stg.stageScale), and bodies lay rows out with the cursor nextX, nextY.
class ContentContainer : public Node {
public:
    explicit ContentContainer(QString name = QStringLiteral("contentContainer")) : Node(std::move(name)) {}
    QString kind() const override { return QStringLiteral("ContentContainer"); }

    double nextX = 0;
    double nextY = 0;
    int itemCount = 0; // item lists
};

// One screen on the stage, built only by Screens::getScreen. Its own coordinates are
// device pixels. Children, bottom to top: the background (drawn by the screen
// itself), "backgroundImage", the fixed slideshow ("slideshow"), "gestureContainer"
// holding "contentContainer", the shadows under the fixed headers, "headerBar".
class ScreenContainer : public Node {
public:
    explicit ScreenContainer(QString name = {}) : Node(std::move(name)) {}
    ~ScreenContainer() override;
    QString kind() const override { return QStringLiteral("ScreenContainer"); }

    // The screen a view stands on: the view itself or its nearest ancestor that is one.
    static std::shared_ptr<ScreenContainer> of(const Node* view);

    // --- what it shows
    Record datas;                       // the target (ScreenGroup), the caller's own record
    Record presets;                     // the merged preset, a record of its own
    QJsonValue elements = QJsonValue(false); // the element list of the body (false until there is one)
    bool isMain = false;
    qint64 createdOn = 0;               // app clock, ms
    bool recreate = false;              // asked for fresh data: body requests send cache 0
    std::weak_ptr<Node> caller;         // the view that opened it
    QString actionVar;                  // "isAlert", "isPush" or ""
    bool canGoBack = true;
    QString screenParams;
    bool usePreloader = true;
    bool isCached = false;              // reused from the cache on its last entry
    ScreenArguments::Body body = ScreenArguments::Body::Target;
    bool bodyFailed = false;            // a request of its body got no usable answer: never reused from the cache
    bool isFavorite = false;
    // The favourite toggle its content wired (FavoriteControl::wire), if any.
    std::shared_ptr<FavoriteControl> favorite;
    bool screenScrollToTop = false;
    QString stat_name, stat_view, stat_id, stat_build;
    bool geoOrdering = false;
    bool geoRequest = false;
    QString wvUrl;                      // a web screen's page
    bool inTransition = false;          // entering or leaving now (Screens sets it)

    // --- its parts
    std::shared_ptr<ScrollController> scroller;
    NodePtr headerBar;
    NodePtr fixedSS;
    double fixedHeadersH = 0; // pixels from the top to the scrolling area
    double headerBarH = 0;    // the header bar's share of it
    NodePtr gestureContainer;
    std::shared_ptr<ContentContainer> contentContainer;

    // --- its transition: property values for the tweens (x, y, alpha, brightness),
    // with the brightness of the display tree (0 unchanged, -0.5 half way to black)
    TweenProps tweenParamsInFrom, tweenParamsInTo, tweenParamsOut, tweenParamsOutBelowTo, tweenParamsInBelowTo;
    double transitionTimeIn = 0, transitionTimeOut = 0; // seconds
    Easing::Fn easeIn = Easing::quadOut;
    Easing::Fn easeOut = Easing::quadOut;

    // --- body records
    Record itemContents;
    QJsonArray categories, children, inrowads, items;
    int nextInrow = 0;
    // Item-list rows placed (their slots taken) but kept out of the content area until
    // the list scrolls near them, so each joins it and lays itself out only then (top to
    // bottom).
    std::deque<NodePtr> rowsOutOfSight;
    bool rowsWatchScroller = false;
    QJsonArray notifications;

    QString targetView() const { return datas.str(QStringLiteral("targetView")); }
    QString targetViewId() const { return datas.str(QStringLiteral("targetViewId")); }
    QString systemCall() const { return datas.str(QStringLiteral("systemCall")); }

    QStringList dumpFields() const override;
};

using ScreenPtr = std::shared_ptr<ScreenContainer>;

class Initialize;
// A "screen" line in the app's trace (when it keeps one): the change, the screen's
// name, target view and id, and `extra`.
void traceScreen(const Initialize& app, const QString& change, const ScreenContainer& screen,
                 const QJsonObject& extra = {});

// A header bar that keeps the back link a web page announced ("" for none): its back
// button loads that link in the screen's web view instead of leaving the screen.
class WebBackLink {
public:
    virtual ~WebBackLink() = default;
    QString backLink;
};

// Views that belong to one screen (header bars, the fixed slideshow, body rows and
// pages) take their screen through this before they are added; their creator calls
// setScreenContainer. The screen is held weakly: a view never keeps its screen alive.
class ScreenBound {
public:
    virtual ~ScreenBound() = default;
    ScreenPtr screenContainer() const { return screen_.lock(); }
    void setScreenContainer(const ScreenPtr& screen) { screen_ = screen; }

    // Sets the screen on a view that takes one; false for any other view.
    static bool bind(Node& view, const ScreenPtr& screen);

private:
    std::weak_ptr<ScreenContainer> screen_;
};
