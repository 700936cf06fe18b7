// The pages of "webview" screens, flyers included, and the header's back link.
#include "Startup/AppWebView.h"
#include "Startup/Contents.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Messages.h"
#include "Startup/Stg.h"
#include "platform/WebView.h"

namespace {
const QString kWVready = QStringLiteral("WVready");
} // namespace

// The page load is parked as a one-time listener on the screen, and an event on that same screen
// sets it off. A screen that comes before the web view is initialized waits in waitingForWebView_,
// a later one is dispatched at once, and both end in the same load.
void Contents::getWebView(const ScreenPtr& screen, const QString& backUrl)
{
    if (!screen)
        return;
    WebView* platformView = app_.platform().webView.get();
    if (!platformView) {
        showWithoutBody(screen, QStringLiteral("this platform has no web view"));
        return;
    }
    // The listener is stored on the screen, so a strong pointer inside it would make the screen
    // keep itself alive.
    const std::weak_ptr<ScreenContainer> weak = screen;
    screen->once(
        kWVready,
        [this, weak, backUrl](Event&) {
            const ScreenPtr s = weak.lock();
            if (s && webView_)
                webView_->load(s, backUrl.isEmpty() ? s->targetViewId() : backUrl);
        },
        alive_);
    if (NativeWebviewInitialized) {
        screen->dispatch(kWVready);
        return;
    }
    // The first web page of the run: the service first, once; every screen that asks
    // meanwhile gets its page when it reports back.
    waitingForWebView_.push_back(weak);
    if (webViewRequested_)
        return;
    // Flag and listener are in place before initialize() is called, so the event is caught even if
    // it is raised during that call.
    webViewRequested_ = true;
    platformView->once(
        WebView::Initialized,
        [this](Event&) {
            NativeWebviewInitialized = true;
            // Has to come before the dispatches: the listener runs once, and with webView_ still
            // null it would be used up without loading a page.
            createWebView();
            const auto waiting = std::move(waitingForWebView_);
            waitingForWebView_.clear();
            for (const auto& w : waiting)
                if (const ScreenPtr s = w.lock(); s && s->onStage())
                    s->dispatch(kWVready);
        },
        alive_);
    platformView->initialize(QString(AppConstants::USER_AGENT));
}

void Contents::createWebView()
{
    WebView& view = *app_.platform().webView;
    webView_ = std::make_shared<AppWebView>(app_, view);
    webView_->bridge().runAppLink = [this](const QString& link) { app_.helper().parseAppLink(link); };
    wv = webView_;
    WebViewSettings settings;
    if (const Conf* conf = app_.get<Conf>(); conf && !conf->Params.isEmpty(QStringLiteral("webview_cache")))
        settings.cacheMode = conf->Params.integer(QStringLiteral("webview_cache"), -1);
    const Stg* stg = app_.get<Stg>();
    const QRectF viewport = stg ? QRectF(0, 0, stg->stageW, stg->stageH) : QRectF();
    view.create(viewport, settings);
    webView_->hide();
}

// Returns false, with nothing touched, when there is no screen, no header bar of the right type or
// an empty link.
bool Contents::followBackLink(const ScreenPtr& screen)
{
    auto* bar = screen ? dynamic_cast<WebBackLink*>(screen->headerBar.get()) : nullptr;
    if (!bar || bar->backLink.isEmpty())
        return false;
    const QString link = bar->backLink;
    if (screen->usePreloader) {
        if (wv)
            wv->hide();
        if (Messages* messages = app_.get<Messages>())
            messages->showPreloader();
    }
    getWebView(screen, link);
    return true;
}
