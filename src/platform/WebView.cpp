/*
 * Holds what web views share (the list of extra views, the origin text, the raising of page
 * events) and a fake that plays a page without a browser. The fake goes from initialize() through
 * finishInitialization() to create(), though loads are recorded regardless. Its page events come
 * from the test's calls or, after autoComplete(), from played() on a later pass, and both ways use
 * the same raise methods.
 */
#include "platform/WebView.h"

#include "platform/UrlOpener.h"

WebView::~WebView()
{
    // Only a made view is in the list. The maker just drops its share of it, so views that outlive
    // the maker can still take themselves out.
    if (made_ && family_)
        std::erase(*family_, this);
}

std::unique_ptr<WebView> WebView::another()
{
    std::unique_ptr<WebView> view = makeAnother();
    if (!view)
        return nullptr;
    // A made view already has a list, so a view it makes in turn joins the first maker's.
    if (!family_)
        family_ = std::make_shared<std::vector<WebView*>>();
    family_->push_back(view.get());
    view->family_ = family_;
    view->made_ = true;
    return view;
}

std::vector<WebView*> WebView::others() const
{
    if (!family_ || made_)
        return {};
    return *family_;
}

WebScriptMessage WebView::message(const Event& e)
{
    return {e.field(TextField).toString(), e.field(OriginField).toString(), e.field(TopFrameField).toBool()};
}

QString WebView::originOf(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("null");
    const QString scheme = url.scheme().toLower();
    QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // IPv6, as pages write it
    QString origin = scheme + QStringLiteral("://") + host;
    const int defaultPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    const int port = url.port(defaultPort);
    if (port != defaultPort)
        origin += QLatin1Char(':') + QString::number(port);
    return origin;
}

void WebView::openInBrowser(const QUrl& url)
{
    if (opener_)
        opener_->open(url);
}

void WebView::raiseLocationChanging()
{
    dispatch(LocationChanging);
}

void WebView::raiseLocationChanged(const QUrl& url)
{
    dispatch(LocationChanged, {{UrlField, url}});
}

void WebView::raiseLoadComplete(const QString& title, const QUrl& url, bool ok)
{
    dispatch(LoadComplete, {{TitleField, title}, {UrlField, url}, {OkField, ok}});
}

void WebView::raiseScriptMessage(const WebScriptMessage& m)
{
    dispatch(ScriptMessage, {{TextField, m.text}, {OriginField, m.origin}, {TopFrameField, m.topFrame}});
}

// ------------------------------------------------------------------ fake

FakeWebView::FakeWebView(Scheduler& scheduler, UrlOpener* opener) : WebView(opener), scheduler_(scheduler) {}

FakeWebView::~FakeWebView()
{
    autoPlay_.cancel();
}

std::unique_ptr<WebView> FakeWebView::makeAnother()
{
    if (!offersMore)
        return nullptr;
    auto view = std::make_unique<FakeWebView>(scheduler_, opener());
    if (auto_)
        view->autoComplete(autoTitle_);
    return view;
}

void FakeWebView::initialize(const QString& userAgent)
{
    ++initializeCalls_;
    if (initialized_ || initPending_)
        return;
    userAgent_ = userAgent;
    initPending_ = true;
    if (holdInitialization)
        return;
    const std::weak_ptr<int> alive = alive_;
    scheduler_.callLater(0, [this, alive] {
        if (!alive.expired())
            finishInitialization();
    });
}

void FakeWebView::finishInitialization()
{
    // Reached from the queued callback or from the test; whichever comes first completes it, and
    // the other finds nothing pending.
    if (!initPending_ || initialized_)
        return;
    initPending_ = false;
    initialized_ = true;
    dispatch(Initialized);
}

void FakeWebView::create(const QRectF& viewport, const WebViewSettings& settings)
{
    ++createCalls_;
    // A call before initialisation is counted but not remembered, so create() has to be called
    // again afterwards.
    if (!initialized_ || created_)
        return;
    created_ = true;
    settings_ = settings;
    viewport_ = viewport;
    x_ = viewport.x();
    visible_ = false;
}

void FakeWebView::loadUrl(const QUrl& url)
{
    loads_.append({url, {}, viewport_, visible_});
    played(url);
}

void FakeWebView::loadDocument(const QString& html)
{
    loads_.append({{}, html, viewport_, visible_});
    played(QUrl(QStringLiteral("about:blank")));
}

void FakeWebView::played(const QUrl& url)
{
    if (!auto_)
        return;
    // A second load before the pass replaces the first one's events: both are recorded, but only
    // the last completes.
    autoPlay_.cancel();
    const std::weak_ptr<int> alive = alive_;
    autoPlay_ = scheduler_.callLater(0, [this, alive, url] {
        if (alive.expired())
            return;
        startNavigation();
        // Must precede completeLoad(), which reports the stored address.
        changeLocation(url);
        completeLoad(autoTitle_);
    });
}

void FakeWebView::changeLocation(const QUrl& url)
{
    url_ = url;
    raiseLocationChanged(url);
}

void FakeWebView::completeLoad(const QString& title, bool ok)
{
    title_ = title;
    raiseLoadComplete(title, url_, ok);
}

void FakeWebView::post(const QString& text, bool topFrame, const QString& origin)
{
    // "page" is a marker for the current address's origin; after a document load has played, that
    // is "null", as "about:blank" has no host.
    const QString from = origin == QLatin1String("page") ? originOf(url_) : origin;
    raiseScriptMessage({text, from, topFrame});
}
