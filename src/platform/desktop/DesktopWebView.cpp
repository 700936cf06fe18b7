#include "platform/desktop/DesktopWebView.h"

#include "platform/desktop/StageWindow.h"
#include "runtime/Log.h"

#include <QCoreApplication>
#include <QFile>
#include <QNativeGestureEvent>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Runs in every frame's page world: the one call pages make. It only raises a DOM
// event on the frame's own document; nothing here is trusted.
const char* kPageShim = R"JS(
(function () {
  if (window.vennot) return;
  var post = function (m) {
    var text = typeof m === 'string' ? m : JSON.stringify(m);
    document.dispatchEvent(new CustomEvent('vennot:message', { detail: String(text) }));
  };
  Object.defineProperty(window, 'vennot', { value: Object.freeze({ postMessage: post }) });
})();
)JS";

// Runs in the isolated world after qwebchannel.js: hands the texts to the app with
// what this world knows of the frame, and the user's taps on mail and phone links
// (which the view itself never opens) to the URL opener. Frames without the
// transport stay silent.
const char* kBridgeScript = R"JS(
(function () {
  if (typeof qt === 'undefined' || !qt.webChannelTransport) return;
  var endpoint = null, queue = [];
  var send = function (text) { endpoint.post(text, location.origin, window === window.top); };
  new QWebChannel(qt.webChannelTransport, function (channel) {
    endpoint = channel.objects.vennotBridge;
    queue.forEach(send);
    queue = [];
  });
  document.addEventListener('vennot:message', function (e) {
    var text = String(e.detail);
    if (endpoint) send(text); else queue.push(text);
  }, true);
  document.addEventListener('click', function (e) {
    if (!e.isTrusted || !endpoint || !e.target || !e.target.closest) return;
    var a = e.target.closest('a[href]');
    if (a && /^(mailto|tel):/i.test(a.href)) {
      e.preventDefault();
      endpoint.openOutside(a.href);
    }
  }, true);
})();
)JS";

bool loadsInView(const QUrl& url)
{
    const QString s = url.scheme().toLower();
    return s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("about") ||
           s == QLatin1String("data") || s == QLatin1String("blob");
}

} // namespace

// The object the isolated world posts to.
class DesktopBridgeEndpoint final : public QObject {
    Q_OBJECT
public:
    explicit DesktopBridgeEndpoint(DesktopWebView* owner) : QObject(nullptr), owner_(owner) {}

public slots:
    void post(const QString& text, const QString& origin, bool topFrame) { owner_->received(text, origin, topFrame); }
    void openOutside(const QString& address) { owner_->linkOutside(QUrl(address)); }

private:
    DesktopWebView* owner_;
};

class DesktopWebPage final : public QWebEnginePage {
public:
    explicit DesktopWebPage(QWebEngineProfile* profile) : QWebEnginePage(profile) {}

protected:
    // Only web pages load here (no file: pages, no app schemes).
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override { return loadsInView(url); }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                  const QString& source) override
    {
        qCDebug(lcPlatform).noquote() << "web page:" << message << "(" + QUrl(source).path() << line << ")";
    }
};

DesktopWebView::DesktopWebView(UrlOpener* opener, DesktopWebViewOptions options)
    : WebView(opener), options_(std::move(options))
{
}

DesktopWebView::~DesktopWebView()
{
    // The page before its profile, the channel's object after the page.
    delete view_.data();
    delete page_.data();
    ownHost_.reset();
    delete profile_;
    delete endpoint_;
}

void DesktopWebView::attach(StageWindow* window)
{
    window_ = window;
    if (!window)
        return;
    connect(window, &StageWindow::layoutChanged, this, [this] { place(); });
    if (view_ && view_->parentWidget() != window->nativeLayer()) {
        view_->setParent(window->nativeLayer());
        ownHost_.reset();
        place();
    }
}

void DesktopWebView::initialize(const QString& userAgent)
{
    if (initialized_ || initPending_)
        return;
    initPending_ = true;
    userAgent_ = userAgent;
    if (options_.storageDir.isEmpty()) {
        profile_ = new QWebEngineProfile(); // off the record
    } else {
        profile_ = new QWebEngineProfile(QStringLiteral("selvor"));
        profile_->setPersistentStoragePath(options_.storageDir);
        profile_->setCachePath(options_.storageDir + QStringLiteral("/cache"));
    }
    profile_->setHttpUserAgent(userAgent);
    // Reported on a later pass, as a platform service would.
    QTimer::singleShot(0, this, [this] {
        initPending_ = false;
        initialized_ = true;
        dispatch(Initialized);
    });
}

QWidget* DesktopWebView::host()
{
    if (window_)
        return window_->nativeLayer();
    if (!ownHost_) {
        ownHost_ = std::make_unique<QWidget>();
        ownHost_->setObjectName(QStringLiteral("webViewHost"));
        ownHost_->resize(options_.stageSize.isEmpty() ? QSize(1080, 1920) : options_.stageSize);
        ownHost_->setAttribute(Qt::WA_DontShowOnScreen);
        // A view that goes (a screen's own) must not end the app with its host.
        ownHost_->setAttribute(Qt::WA_QuitOnClose, false);
        ownHost_->show();
    }
    return ownHost_.get();
}

double DesktopWebView::hostScale() const
{
    return window_ ? window_->displayScale() : 1.0;
}

void DesktopWebView::create(const QRectF& viewport, const WebViewSettings& settings)
{
    if (!initialized_ || view_)
        return;
    settings_ = settings;
    viewport_ = viewport;
    x_ = viewport.x();
    visible_ = false;

    // No cache at all for the "no cache" mode (2); otherwise the profile's.
    if (settings.cacheMode == 2)
        profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    else
        profile_->setHttpCacheType(options_.storageDir.isEmpty() ? QWebEngineProfile::MemoryHttpCache
                                                                 : QWebEngineProfile::DiskHttpCache);

    view_ = new QWebEngineView(host());
    view_->setObjectName(QStringLiteral("webView"));
    page_ = new DesktopWebPage(profile_);
    page_->setParent(view_);
    view_->setPage(page_);

    QWebEngineSettings* s = page_->settings();
    // Pages scroll (settings.scrolling) without bars, as on a phone.
    s->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    if (settings.transparent)
        page_->setBackgroundColor(Qt::transparent);

    endpoint_ = new DesktopBridgeEndpoint(this);
    auto* channel = new QWebChannel(page_);
    channel->registerObject(QStringLiteral("vennotBridge"), endpoint_);
    page_->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    installScripts();

    connect(page_, &QWebEnginePage::loadStarted, this, [this] { raiseLocationChanging(); });
    connect(page_, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) { raiseLocationChanged(url); });
    // A load that ends: it failed (an HTTP error, no connection, a refused address), or it
    // succeeded or was stopped (by the next navigation, which then completes on its own).
    connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            return;
        place(); // zoom is kept per site: set it again for the new one
        if (page_)
            raiseLoadComplete(title(), page_->url(), info.status() != QWebEngineLoadingInfo::LoadFailedStatus);
    });
    connect(page_, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { linkOutside(request.requestedUrl()); });
    if (!settings.zoom)
        view_->installEventFilter(this);

    view_->hide();
    place();
}

void DesktopWebView::installScripts()
{
    QFile channelJs(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!channelJs.open(QIODevice::ReadOnly)) {
        qCWarning(lcPlatform) << "web view: qwebchannel.js is missing; pages can't post messages";
        return;
    }
    QWebEngineScript shim;
    shim.setName(QStringLiteral("vennot-shim"));
    shim.setSourceCode(QString::fromUtf8(kPageShim));
    shim.setInjectionPoint(QWebEngineScript::DocumentCreation);
    shim.setWorldId(QWebEngineScript::MainWorld);
    shim.setRunsOnSubFrames(true);
    page_->scripts().insert(shim);

    QWebEngineScript bridge;
    bridge.setName(QStringLiteral("vennot-bridge"));
    bridge.setSourceCode(QString::fromUtf8(channelJs.readAll()) + QString::fromUtf8(kBridgeScript));
    bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
    bridge.setWorldId(QWebEngineScript::ApplicationWorld);
    bridge.setRunsOnSubFrames(true);
    page_->scripts().insert(bridge);
}

bool DesktopWebView::eventFilter(QObject* watched, QEvent* event)
{
    // Zoom is off: no Ctrl+wheel, no pinch.
    if (event->type() == QEvent::Wheel && static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier)
        return true;
    if (event->type() == QEvent::NativeGesture &&
        static_cast<QNativeGestureEvent*>(event)->gestureType() == Qt::ZoomNativeGesture)
        return true;
    if (event->type() == QEvent::ChildAdded && view_ && watched == view_.data())
        if (QWidget* proxy = view_->focusProxy())
            proxy->installEventFilter(this);
    return QObject::eventFilter(watched, event);
}

void DesktopWebView::place()
{
    if (!view_)
        return;
    const double s = hostScale();
    const QRectF r = placement();
    view_->setGeometry(QRectF(r.topLeft() * s, r.size() * s).toAlignedRect());
    // CSS pixels as on the device: its density, times what the window shrinks.
    view_->setZoomFactor(std::clamp(options_.density * s, 0.25, 5.0));
}

void DesktopWebView::setViewport(const QRectF& viewport)
{
    viewport_ = viewport;
    place();
}

void DesktopWebView::setX(double x)
{
    x_ = x;
    place();
}

void DesktopWebView::setVisible(bool visible)
{
    visible_ = visible;
    if (view_)
        view_->setVisible(visible);
}

void DesktopWebView::loadUrl(const QUrl& url)
{
    if (page_)
        page_->load(url);
}

void DesktopWebView::loadDocument(const QString& html)
{
    if (page_)
        page_->setHtml(html, QUrl(QStringLiteral("about:blank")));
}

void DesktopWebView::evaluate(const QString& script)
{
    if (page_)
        page_->runJavaScript(script, QWebEngineScript::MainWorld);
}

QString DesktopWebView::title() const
{
    if (!page_)
        return {};
    // Without a title of its own the page reports its address.
    const QString t = page_->title();
    return t == page_->url().toString() || t == page_->url().toDisplayString() ? QString() : t;
}

QUrl DesktopWebView::url() const
{
    return page_ ? page_->url() : QUrl();
}

QImage DesktopWebView::snapshot() const
{
    if (!view_ || !visible_)
        return {};
    QImage image = view_->grab().toImage();
    const QSize size = viewport_.size().toSize();
    if (!image.isNull() && image.size() != size && !size.isEmpty())
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

void DesktopWebView::received(const QString& text, const QString& origin, bool topFrame)
{
    // A message of a document the top frame has already left is not the top frame's.
    const bool top = topFrame && page_ && origin == originOf(page_->url());
    raiseScriptMessage({text, origin, top});
}

void DesktopWebView::linkOutside(const QUrl& url)
{
    openInBrowser(url);
}

#include "DesktopWebView.moc"
