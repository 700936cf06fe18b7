#pragma once

#include "runtime/Events.h"
#include "runtime/Scheduler.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class UrlOpener;

// How the web view is set up when it is made.
struct WebViewSettings {
    bool keyboardWithoutGesture = true; // a page may raise the keyboard by itself
    bool scrolling = true;
    bool zoom = false;
    int cacheMode = -1;                 // the platform's cache-mode number; -1 its default
    bool transparent = true;            // no background of its own
};

// A text a page posted to the app, with what the platform knows of its sender: the
// origin of the frame's document (scheme://host[:port], "null" for opaque ones) and
// whether that frame is the page's top frame. The page's own script can't change
// either: they are read outside its reach.
struct WebScriptMessage {
    QString text;
    QString origin;
    bool topFrame = false;
};

// The app's one native web view, drawn above the stage. It is placed in stage
// pixels: a viewport (y, width, height) and an x that moves it off the stage and
// back. The service is initialised once per run with a user agent; "initialized"
// follows on a later pass. Page events come as named events:
//   "locationChanging"                 a navigation of the top frame starts
//   "locationChanged"  (url)           the top frame's address changed
//   "loadComplete"     (title, url, ok) the page has loaded (ok), or failed to (an
//                                       HTTP error, no connection, a refused address)
//   "scriptMessage"    (text, origin, topFrame)
// Links that ask for a new window go to the URL opener (its allow-list decides).
// The app neither reads nor sets the pages' cookies.
class WebView : public EventDispatcher {
public:
    static inline const QString Initialized = QStringLiteral("initialized");
    static inline const QString LocationChanging = QStringLiteral("locationChanging");
    static inline const QString LocationChanged = QStringLiteral("locationChanged");
    static inline const QString LoadComplete = QStringLiteral("loadComplete");
    static inline const QString ScriptMessage = QStringLiteral("scriptMessage");

    // The field names of the events above.
    static inline const QString UrlField = QStringLiteral("url");
    static inline const QString TitleField = QStringLiteral("title");
    static inline const QString TextField = QStringLiteral("text");
    static inline const QString OriginField = QStringLiteral("origin");
    static inline const QString TopFrameField = QStringLiteral("topFrame");
    static inline const QString OkField = QStringLiteral("ok");

    explicit WebView(UrlOpener* opener = nullptr) : opener_(opener) {}
    ~WebView() override;

    // A further native view of the same kind, for a view that shows a page of its own
    // beside the app's one: it is initialised, made and loaded on its own and raises
    // its own events. nullptr where the platform has only the one view.
    std::unique_ptr<WebView> another();
    // The views another() made that are still alive, oldest first (pictures of the
    // stage draw them, the steps find them).
    std::vector<WebView*> others() const;

    // The message a "scriptMessage" event carries.
    static WebScriptMessage message(const Event& e);
    // scheme://host[:port] of an address, the way pages report their origin
    // ("null" for one without a host).
    static QString originOf(const QUrl& url);

    // The service, once per run; a second call does nothing.
    virtual void initialize(const QString& userAgent) = 0;
    virtual bool initialized() const = 0;
    // Makes the view (not visible) once the service is initialised; again: nothing.
    virtual void create(const QRectF& viewport, const WebViewSettings& settings) = 0;
    virtual bool created() const = 0;

    // The viewport's y, width and height in stage pixels (its x is the view's x).
    virtual void setViewport(const QRectF& viewport) = 0;
    virtual QRectF viewport() const = 0;
    virtual void setX(double x) = 0;
    virtual double x() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool visible() const = 0;
    // Where it stands on the stage now: the viewport moved to x.
    QRectF placement() const
    {
        QRectF r = viewport();
        r.moveLeft(x());
        return r;
    }

    virtual void loadUrl(const QUrl& url) = 0;
    // A document text as the page (the blank page, say).
    virtual void loadDocument(const QString& html) = 0;
    // Runs a script in the top frame's page.
    virtual void evaluate(const QString& script) = 0;
    virtual QString title() const = 0;
    // The top frame's address ("about:blank" for a document text).
    virtual QUrl url() const = 0;

    // What it shows now, at stage-pixel size, for screenshots; a null image when
    // the platform can't say.
    virtual QImage snapshot() const { return {}; }

protected:
    // What another() makes; the default: none.
    virtual std::unique_ptr<WebView> makeAnother() { return nullptr; }
    UrlOpener* opener() const { return opener_; }
    // A link asked for a new window: it goes to the system browser, if allowed.
    void openInBrowser(const QUrl& url);

    void raiseLocationChanging();
    void raiseLocationChanged(const QUrl& url);
    void raiseLoadComplete(const QString& title, const QUrl& url, bool ok = true);
    void raiseScriptMessage(const WebScriptMessage& message);

private:
    UrlOpener* opener_ = nullptr;
    // The made views, shared by the maker and them; each takes itself out as it goes.
    std::shared_ptr<std::vector<WebView*>> family_;
    bool made_ = false;
};

// Test fake. Loads are recorded; the test plays the page's events (or lets each
// load play them by itself on the next pass with autoComplete). Initialising
// completes on the next pass unless holdInitialization is set.
class FakeWebView final : public WebView {
public:
    struct Load {
        QUrl url;      // empty for a document
        QString html;  // the document text
        QRectF viewport;
        bool visibleAtLoad = false;
    };

    FakeWebView(Scheduler& scheduler, UrlOpener* opener = nullptr);
    ~FakeWebView() override;

    void initialize(const QString& userAgent) override;
    bool initialized() const override { return initialized_; }
    void create(const QRectF& viewport, const WebViewSettings& settings) override;
    bool created() const override { return created_; }
    void setViewport(const QRectF& viewport) override { viewport_ = viewport; }
    QRectF viewport() const override { return viewport_; }
    void setX(double x) override { x_ = x; }
    double x() const override { return x_; }
    void setVisible(bool visible) override { visible_ = visible; }
    bool visible() const override { return visible_; }
    void loadUrl(const QUrl& url) override;
    void loadDocument(const QString& html) override;
    void evaluate(const QString& script) override { scripts_.append(script); }
    QString title() const override { return title_; }
    QUrl url() const override { return url_; }

    // --- what the test reads
    int initializeCalls() const { return initializeCalls_; }
    const QString& userAgent() const { return userAgent_; }
    int createCalls() const { return createCalls_; }
    const WebViewSettings& settings() const { return settings_; }
    const QList<Load>& loads() const { return loads_; }
    const QStringList& scripts() const { return scripts_; }
    void clearRecords()
    {
        loads_.clear();
        scripts_.clear();
    }

    // --- what the test drives
    bool holdInitialization = false;
    // Completes a held initialisation now.
    void finishInitialization();
    // Each load plays "locationChanging", "locationChanged" and "loadComplete" with
    // this title on the next pass.
    void autoComplete(const QString& title)
    {
        auto_ = true;
        autoTitle_ = title;
    }
    // Page events as the platform would raise them.
    void startNavigation() { raiseLocationChanging(); }
    void changeLocation(const QUrl& url);
    void completeLoad(const QString& title, bool ok = true);
    // A message posted by a frame of the page; origin defaults to the page's.
    void post(const QString& text, bool topFrame = true, const QString& origin = QStringLiteral("page"));
    // A page link that asks for a new window.
    void requestNewWindow(const QUrl& url) { openInBrowser(url); }
    // Without it another() makes no view, as on a platform with a single one.
    bool offersMore = true;

protected:
    std::unique_ptr<WebView> makeAnother() override;

private:
    void played(const QUrl& url);

    Scheduler& scheduler_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    bool initialized_ = false;
    bool initPending_ = false;
    bool created_ = false;
    int initializeCalls_ = 0;
    int createCalls_ = 0;
    QString userAgent_;
    WebViewSettings settings_;
    QRectF viewport_;
    double x_ = 0;
    bool visible_ = false;
    QUrl url_;
    QString title_;
    QList<Load> loads_;
    QStringList scripts_;
    bool auto_ = false;
    QString autoTitle_;
    TimerHandle autoPlay_;
};
