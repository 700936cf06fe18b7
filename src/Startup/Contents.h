#pragma once

#include "Startup/ScreenContainer.h"
#include "platform/Http.h"
#include "runtime/Json.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class AppWebView;
class Initialize;
class Timeline;

// The app's web view as the screen engine moves it: it lies above all screens, is
// hidden past the right edge while screens move and shown over a web screen once
// its page has loaded. Contents::wv is null until the web view is built.
class ScreenWebView {
public:
    virtual ~ScreenWebView() = default;
    virtual bool visible() const = 0;
    // Hidden, and moved just past the right edge (x = Stg.stageW + Stg.stagePixel).
    virtual void hide() = 0;
    // Visible at x (the x of the screen it shows over).
    virtual void showAt(double x) = 0;
    // Loads the screen's page (its wvUrl) again; `loaded` runs once, when that load
    // completes while the screen is on top.
    virtual void reload(const ScreenPtr& screen, std::function<void()> loaded) = 0;
    // The blank page, "<!DOCTYPE html><title></title>", that clears it.
    virtual void loadBlank() = 0;
};

// The bodies of screens: the content requests and what is built from their answers,
// by the screen's target view. Screens::screenEnter calls requestBody() when a new
// screen's enter tween has ended.
//
// Each body has its own entry point, in a file of its own, which the issue that builds
// that body fills:
//   "screen"                 getScreenContents (here) -> renderElements (ContentsElements.cpp)
//   "item", "notification"   getSingleItem, renderItem (ContentsItems.cpp)
//   "alert"                  getStaticItem (ContentsAlert.cpp)
//   "itemlist"               getItemlist (ContentsItemlist.cpp)
//   "webview"                getWebView (ContentsWebView.cpp)
//   "zoom", "system"         getZoomImage, getSystemContents (ContentsSystem.cpp)
//   the registration form    getRegisterScreen (ContentsSystem.cpp), by the screen's body
// A body that is not built yet calls showWithoutBody(): the screen stays empty and
// the page preloader goes. A body removes the preloader itself once its data has come
// and raises "createScroller" on its screen when it is laid out.
class Contents {
public:
    explicit Contents(Initialize& app);
    ~Contents();
    Contents(const Contents&) = delete;
    Contents& operator=(const Contents&) = delete;

    // The body of a new screen, by its target view.
    void requestBody(const ScreenPtr& screen);

    // --- requests
    // The server base URL + "index.php".
    QString componentPath() const;
    // The variables every content request starts with: appkey, option, cache (0 when the
    // screen was asked for fresh), os, vs, l, u (only for a logged-in user) and view.
    FormVars contentVars(const ScreenContainer& screen, const QString& view) const;
    // Sends a content request by GET. The answer goes to `done` as a record when it is a
    // JSON object and the screen still exists; otherwise a debug message and bodyFailed(),
    // or `failed` instead when given (while the screen exists).
    using AnswerFn = std::function<void(const ScreenPtr& screen, const Record& answer)>;
    using FailFn = std::function<void(const ScreenPtr& screen)>;
    void load(const ScreenPtr& screen, const FormVars& vars, const QString& what, AnswerFn done, FailFn failed = {});

    // --- bodies
    // "screen": the screen contents request (view, task, id); its elements go to
    // screen.elements, then renderElements.
    void getScreenContents(const ScreenPtr& screen, const QString& view = QStringLiteral("screen"));
    HttpRequest screenContentsRequest(const ScreenContainer& screen, const QString& view) const;
    void renderElements(const ScreenPtr& screen);
    // "item", "notification": the item request (view, geoOn, id, relcatef, imageQuality,
    // split); its contents go to screen.itemContents, then renderItem.
    void getSingleItem(const ScreenPtr& screen);
    HttpRequest itemRequest(const ScreenContainer& screen) const;
    // The page item_view + "_item" of the screen's preset, given the item's records,
    // at the top of the content area; "createScroller" one second later.
    void renderItem(const ScreenPtr& screen);
    void getStaticItem(const ScreenPtr& screen);
    // "itemlist": the list request for the items from `start` (paged lists), or for the
    // whole list in distance order once; with the distance-ordered list already here, the
    // next `itemlist_limit` of it are laid out without a request. `geoLoadedCount` is the
    // number of distance-ordered items shown so far.
    void getItemlist(const ScreenPtr& screen, int start = 0, const QString& view = QStringLiteral("itemlist"),
                     int geoLoadedCount = 0);
    FormVars itemlistVars(const ScreenContainer& screen, int start, const QString& view) const;
    // Lays out one page of the list below what is there: the category header (first page;
    // the rest waits for its "categoryLoaded"), the sub-category rows (first page), the
    // item rows with in-row ads between them, and the load-more button while more exist.
    void renderItemlistPage(const ScreenPtr& screen, int start = 0, int geoLoadedCount = 0);
    // "webview" (and flyer item) screens: their page, or `backUrl` when given, in the
    // web view (see AppWebView). Without a native web view the screen stays empty.
    void getWebView(const ScreenPtr& screen, const QString& backUrl = {});
    // The header bar's back button: when the page announced a back link, it loads in
    // this screen (behind the page preloader when the screen uses it) and true comes
    // back; false when there is none and the screen is to be left.
    bool followBackLink(const ScreenPtr& screen);
    void getZoomImage(const ScreenPtr& screen);
    // "system": the body of the call ("favorites", "notifications", "search", "tutorial"); a
    // system screen is never a favourite.
    void getSystemContents(const ScreenPtr& screen, const QString& systemCall);
    // The registration form as the screen's only view (ScreenArguments::Body::Register):
    // no request; the form raises "createScroller" itself.
    void getRegisterScreen(const ScreenPtr& screen);
    // "favorites": with favourites stored, the check request (their item ids as i,
    // their category ids as c); outdated ones are dropped (Datas::refreshFavorites)
    // before the list shows. With none stored, no request.
    void getFavorites(const ScreenPtr& screen);
    FormVars favoritesVars(const ScreenContainer& screen) const;
    // One FavoriteRow per stored favourite, in the order they were added; with none,
    // the instructions alert a second later, while the screen is still on top.
    void renderFavorites(const ScreenPtr& screen);
    // "search": the search row as the screen's only view; it loads its page and asks
    // for the results itself.
    void getSearchItemlist(const ScreenPtr& screen);
    // "notifications": the notifications request; its entries go to screen.notifications.
    void getNotifications(const ScreenPtr& screen);
    FormVars notificationsVars(const ScreenContainer& screen) const;
    // One NotificationRow per entry; with none, the instructions alert and no scroller.
    void renderNotifications(const ScreenPtr& screen);
    // "tutorial": the tutorial request (id: the tutorial's category); its pages go to
    // screen.elements and stand side by side, one TutorialItem each, with the pager's
    // dots above them; the header bar's close and lock controls follow the page shown.
    // A tutorial without pages shows its close control.
    void getTutorial(const ScreenPtr& screen);
    FormVars tutorialVars(const ScreenContainer& screen) const;

    // A body that got no usable answer: the screen is not reused from the cache, and
    // the page preloader stays with its problem row at once (closing it leaves the
    // empty screen, whose header's back and the back key leave it).
    void bodyFailed(const ScreenPtr& screen);
    // A screen that has no body (yet): the page preloader goes, the screen shows empty.
    void showWithoutBody(const ScreenPtr& screen, const QString& why);
    // Raises "createScroller" on the screen after `seconds` (0: now), while it exists.
    void createScrollerLater(const ScreenPtr& screen, double seconds);

    // The web view above all screens (null until it is built).
    std::shared_ptr<ScreenWebView> wv;
    // The platform's web-view service has been initialised (once per run).
    bool NativeWebviewInitialized = false;

    // The last answer parsed, whatever screen it belongs to.
    Record contentResponse;

    // A view faded in from alpha 0 and from 2 x default_indent above its place (a view at
    // y 0 from its place: nothing comes from under the header) over
    // content_animation_time seconds, after the views already on the timeline.
    void animateIn(Timeline& timeline, const NodePtr& view) const;

private:
    void removePreloader();
    // The one view of a screen's body (the registration form, the search row) at the
    // cursor, given its screen, content area and opacity; the cursor moves by its
    // template's height and the preloader goes.
    void placeSingleView(const ScreenPtr& screen, const QString& className, const QString& missing);
    // A row of a system list at the cursor, given its record and opacity; the cursor
    // moves by its template's height. With a timeline the row fades in after the rows
    // before it.
    void stackSystemRow(const ScreenPtr& screen, const NodePtr& row, const Record& record, const QJsonValue& opacity,
                        Timeline* fadeIns);
    void renderTutorial(const ScreenPtr& screen);
    // The header controls and the dots of page `page` (held to the pages there are).
    void showTutorialPage(ScreenContainer& screen, int page);
    // The item-list page after its header (or without one).
    void itemlistPageBody(const ScreenPtr& screen, int start, int geoLoadedCount, const NodePtr& marker);
    void addLoadMore(const ScreenPtr& screen, int start, int geoLoadedCount, const NodePtr& marker,
                     const std::shared_ptr<Timeline>& timeline);
    void createWebView();

    Initialize& app_;
    std::shared_ptr<AppWebView> webView_;                // the same object as wv
    std::vector<std::weak_ptr<ScreenContainer>> waitingForWebView_; // until the service is initialised
    bool webViewRequested_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // answers after this is gone do nothing
};
