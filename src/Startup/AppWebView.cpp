/*
 * Drives one platform web view on behalf of the screens. A load records its owner screen, sets the
 * viewport and arms two one-shot flags; the page events that follow use them to hide the view,
 * bring up the preloader and finally show the page with its title. A reload keeps the flags
 * disarmed and leaves the showing to a stored callback. Page events change a screen through
 * ownerOnTop(), so a late event finds none once another screen is on top. The bridge's calls act
 * on the current screen instead, whether or not it owns the page.
 */
#include "Startup/AppWebView.h"

#include "Initialize.h"
#include "Startup/AppStage.h"
#include "Startup/Conf.h"
#include "Startup/Defaults.h"
#include "Startup/Dev.h"
#include "Startup/HeaderBarView.h"
#include "Startup/Messages.h"
#include "Startup/Screens.h"
#include "Startup/Stg.h"
#include "driver/Trace.h"
#include "display/TextField.h"
#include "platform/WebView.h"

#include <QJsonDocument>

#include <algorithm>

namespace {
const QString kChannel = QStringLiteral("webview");

void setBackLinkOf(const ScreenContainer& screen, const QString& address)
{
    // A missing header bar, or one that is no WebBackLink, fails the cast and the address is
    // dropped.
    if (auto* bar = dynamic_cast<WebBackLink*>(screen.headerBar.get()))
        bar->backLink = address;
}
} // namespace

// The bridge receives this object as its BridgeScreens while the members declared after bridge_ do
// not exist yet, so its constructor must not call anything here that needs them.
AppWebView::AppWebView(Initialize& app, WebView& view) : app_(app), view_(view), bridge_(app, view, *this)
{
    // One handler of each kind for the whole run.
    const std::weak_ptr<int> alive = alive_;
    listeners_.push_back(view_.addListener(WebView::LocationChanging, [this](Event&) { onLocationChanging(); }, alive));
    listeners_.push_back(view_.addListener(WebView::LocationChanged, [this](Event&) { onLocationChanged(); }, alive));
    listeners_.push_back(view_.addListener(
        WebView::LoadComplete,
        [this](Event& e) {
            // An event without the ok field counts as a successful load; only an explicit false
            // value leads to pageFailed().
            const QVariant ok = e.field(WebView::OkField);
            onLoadComplete(e.field(WebView::TitleField).toString(), !ok.isValid() || ok.toBool());
        },
        alive));
    listeners_.push_back(view_.addListener(
        WebView::ScriptMessage, [this](Event& e) { bridge_.receive(WebView::message(e)); }, alive));
}

// The handlers capture this, so they are taken off the view here; view_ is a reference and must
// still exist at this point.
AppWebView::~AppWebView()
{
    for (ListenerId id : listeners_)
        view_.removeListener(id);
}

void AppWebView::trace(const QString& change, const QJsonObject& details) const
{
    if (Trace* t = app_.get<Trace>())
        t->webView(change, details);
}

ScreenPtr AppWebView::current() const
{
    const Screens* screens = app_.get<Screens>();
    return screens ? screens->current() : nullptr;
}

// The weak owner is locked into a shared pointer, which keeps the screen alive while the calling
// event handler works on it. A destroyed owner gives nullptr, just as a covered one does.
ScreenPtr AppWebView::ownerOnTop() const
{
    const ScreenPtr owner = owner_.lock();
    return owner && owner == current() ? owner : nullptr;
}

// Built anew for each load, so a login or scale change reaches the next page loaded. A service
// that does not exist yet leaves its fields at the AppParams defaults.
WebPages::AppParams AppWebView::appParams() const
{
    WebPages::AppParams p;
    p.appKey = app_.config().APP_KEY;
    p.version = AppConfig::appVersion();
    if (const Defaults* d = app_.get<Defaults>()) {
        p.userLogged = d->userLogged;
        p.userid = d->userid;
        p.password = d->password;
    }
    if (const Stg* stg = app_.get<Stg>())
        p.stageScale = stg->stageScale;
    if (const Dev* dev = app_.get<Dev>()) {
        p.floatDp = dev->floatDp;
        p.devSuffix = dev->devSuffix;
    }
    return p;
}

QRectF AppWebView::viewportFor(const ScreenContainer& screen) const
{
    const Stg* stg = app_.get<Stg>();
    const double w = stg ? stg->stageW : 0, h = stg ? stg->stageH : 0;
    // Clamping keeps the height from going negative: on a 640 x 960 stage, headers of 100 give a
    // viewport at y 100 with height 860, and headers of 1200 give y 960 with height 0.
    const double top = std::clamp(screen.fixedHeadersH, 0.0, h);
    return QRectF(0, top, w, h - top);
}

// ------------------------------------------------------------------ loads

void AppWebView::load(const ScreenPtr& screen, const QString& address)
{
    if (!screen)
        return;
    // The link belonged to the page being replaced; the new page has to announce its own through
    // setBackLink().
    setBackLinkOf(*screen, QString());
    const QString root = app_.config().DOMAIN_ROOT;
    QString text = address.trimmed();
    const QUrl given(text);
    // An empty address is left empty, because resolving it would give the root itself and load the
    // server's start page.
    if (given.isRelative() && !text.isEmpty())
        text = QUrl(root).resolved(given).toString(QUrl::FullyEncoded);
    if (!WebPages::loadable(QUrl(text))) {
        app_.debug(kChannel, QStringLiteral("%1: no web page at \"%2\"").arg(screen->name(), WebPages::forReport(QUrl(text))));
        // No page event will follow a refused address, so the preloader has to be taken down here.
        if (Messages* messages = app_.get<Messages>())
            messages->removePreloader();
        return;
    }
    const QString url = WebPages::pageAddress(text, root, appParams());
    // Kept with the app's parameters already added; reload() sends this address as it stands.
    screen->wvUrl = url;
    // Armed before the load starts, so that events raised from within loadUrl() are handled too.
    // Clearing loaded_ keeps the callback of an unfinished reload from being run for this page.
    changingArmed_ = true;
    completeArmed_ = true;
    loaded_ = nullptr;
    startLoad(screen, url);
}

void AppWebView::startLoad(const ScreenPtr& screen, const QString& url)
{
    // Owner and viewport are set before loadUrl(), since the page events look up the owner and the
    // page should be laid out at its final size.
    owner_ = screen;
    view_.setViewport(viewportFor(*screen));
    trace(QStringLiteral("load"), {{QStringLiteral("url"), WebPages::forReport(QUrl(url))},
                                   {QStringLiteral("screen"), screen->name()}});
    view_.loadUrl(QUrl(url));
}

// Without a stored wvUrl nothing is loaded and the callback is never called, so a caller can't
// count on it.
void AppWebView::reload(const ScreenPtr& screen, std::function<void()> loaded)
{
    if (!screen || screen->wvUrl.isEmpty())
        return;
    // Shown by the caller when it completes: the loader's own steps stay disarmed.
    changingArmed_ = false;
    completeArmed_ = false;
    loaded_ = std::move(loaded);
    startLoad(screen, screen->wvUrl);
}

void AppWebView::loadBlank()
{
    // With no owner, disarmed flags and no callback, the blank page's own events change no screen
    // and do not show the view.
    owner_.reset();
    changingArmed_ = completeArmed_ = false;
    loaded_ = nullptr;
    view_.loadDocument(WebPages::BLANK_PAGE);
}

bool AppWebView::visible() const
{
    return view_.visible();
}

void AppWebView::hide()
{
    const bool was = view_.visible();
    view_.setVisible(false);
    // Parked one stagePixel beyond the right edge: with stageW 640 and stagePixel 2, x becomes
    // 642. The view is hidden and parked even if it was hidden before, but the trace records only
    // a real change.
    if (const Stg* stg = app_.get<Stg>())
        view_.setX(stg->stageW + stg->stagePixel);
    if (was)
        trace(QStringLiteral("hidden"));
}

void AppWebView::showAt(double x)
{
    // Moved before it is made visible, so the view does not appear at its parked position first.
    view_.setX(x);
    view_.setVisible(true);
    trace(QStringLiteral("shown"), {{QStringLiteral("x"), x}});
}

// ------------------------------------------------------------------ page events

void AppWebView::setTitle(const ScreenContainer& screen, const QString* text, bool visible) const
{
    // A null text changes the visibility alone and keeps the title that is there. Bars without a
    // TitleTF child are left as they are.
    const NodePtr field = screen.headerBar ? screen.headerBar->child(QStringLiteral("TitleTF")) : nullptr;
    if (!field)
        return;
    if (text) {
        // The sub-screen bar cuts a page's title as it cuts the screen's.
        if (HeaderBarView* bar = HeaderBarView::of(screen.headerBar.get()))
            bar->setTitle(*text);
        else if (auto* tf = dynamic_cast<TextField*>(field.get()))
            tf->setText(*text);
    }
    field->setVisible(visible);
}

void AppWebView::onLocationChanging()
{
    if (!changingArmed_)
        return;
    // One-shot: a redirect raises the event again, and the flag keeps that from hiding the view a
    // second time. The view is hidden even when the owner is no longer on top; the title and
    // preloader are touched only when it is.
    changingArmed_ = false;
    hide();
    if (const ScreenPtr owner = ownerOnTop()) {
        setTitle(*owner, nullptr, false);
        if (owner->usePreloader)
            if (Messages* messages = app_.get<Messages>())
                messages->showPreloader();
    }
}

void AppWebView::onLocationChanged()
{
    // A page announces its back link again after each navigation.
    if (const ScreenPtr owner = ownerOnTop()) {
        // Runs for links followed inside a page as well, as no flag guards it; otherwise the
        // previous page's back link would stay in the header.
        setBackLinkOf(*owner, QString());
        setTitle(*owner, nullptr, false);
    }
}

// A pending reload callback takes precedence, then an armed load; a completion with neither is
// ignored.
void AppWebView::onLoadComplete(const QString& title, bool ok)
{
    if (loaded_) {
        // A page that comes back with its screen: shown by the caller, with the title
        // the screen's entry hid; not over another screen, nor over an alert.
        auto loaded = std::move(loaded_);
        // A moved-from function has an unspecified state, so it is emptied explicitly. That
        // happens before the call, which lets the callback start another reload without losing the
        // callback it sets.
        loaded_ = nullptr;
        const Messages* messages = app_.get<Messages>();
        if (!ok) {
            if (const ScreenPtr owner = ownerOnTop())
                pageFailed(*owner);
            return;
        }
        if (const ScreenPtr owner = ownerOnTop(); owner && !(messages && messages->alertActive)) {
            setTitle(*owner, nullptr, true);
            loaded();
        }
        return;
    }
    if (!completeArmed_)
        return;
    // Disarmed before the outcome is examined, so a page that failed or lost its screen uses up
    // the load too, and later completions are ignored until the next load().
    completeArmed_ = false;
    const ScreenPtr owner = ownerOnTop();
    if (!owner) {
        trace(QStringLiteral("complete"), {{QStringLiteral("shown"), false}, {QStringLiteral("why"), "its screen is not on top"}});
        return;
    }
    if (!ok) {
        pageFailed(*owner);
        return;
    }
    const Conf* conf = app_.get<Conf>();
    const QString text =
        WebPages::headerTitle(title, conf ? conf->Params.str(QStringLiteral("hb_title_maxlength")) : QString());
    setTitle(*owner, &text, true);
    Messages* messages = app_.get<Messages>();
    if (messages)
        messages->removePreloader();
    // Read at completion, not when the load began, so the page lands where its screen is now.
    view_.setX(owner->x());
    // An alert must be seen: the page waits hidden until it is gone.
    const bool alert = messages && messages->alertActive;
    view_.setVisible(!alert);
    trace(QStringLiteral("complete"), {{QStringLiteral("shown"), !alert}, {QStringLiteral("title"), text}});
}

void AppWebView::pageFailed(ScreenContainer& owner)
{
    // The view stays hidden (it shows the engine's error page); the screen keeps its
    // title, and the preloader its problem row at once.
    owner.bodyFailed = true;
    setTitle(owner, nullptr, true);
    app_.debug(kChannel, QStringLiteral("%1: the page did not load").arg(owner.name()));
    trace(QStringLiteral("complete"), {{QStringLiteral("shown"), false}, {QStringLiteral("why"), "the page did not load"}});
    if (Messages* messages = app_.get<Messages>()) {
        // The preloader may not be up yet: a reload does not show it, nor does a screen with
        // usePreloader off. It is therefore shown before its problem row.
        messages->showPreloader();
        messages->showProblemRow();
    }
}

// ------------------------------------------------------------------ the bridge's screens

bool AppWebView::hasCurrent() const
{
    return current() != nullptr;
}

bool AppWebView::currentIsMain() const
{
    const ScreenPtr s = current();
    return s && s->isMain;
}

bool AppWebView::currentRecreate() const
{
    const ScreenPtr s = current();
    return s && s->recreate;
}

void AppWebView::setUsePreloader(bool on)
{
    // Like the other setters for the bridge, this acts on whichever screen is current and does
    // nothing when there is none.
    if (const ScreenPtr s = current())
        s->usePreloader = on;
}

void AppWebView::setCanGoBack(bool on)
{
    if (const ScreenPtr s = current())
        s->canGoBack = on;
}

void AppWebView::setBackLink(const QString& address)
{
    if (const ScreenPtr s = current())
        setBackLinkOf(*s, address);
}

void AppWebView::clearWebView()
{
    // Hidden first, so the switch to the blank page is not seen.
    hide();
    loadBlank();
}

void AppWebView::closeCurrent()
{
    const ScreenPtr s = current();
    Screens* screens = app_.get<Screens>();
    // A main screen is not closed this way; a page asking for it has no effect.
    if (s && screens && !s->isMain)
        screens->screenExit(s, true);
}

void AppWebView::openScreen(const ScreenArguments& args, bool recreate, bool canGoBack, const QJsonValue& screenParams)
{
    Screens* screens = app_.get<Screens>();
    if (!screens)
        return;
    // Plain values pass as their text, while objects and arrays are replaced by compact JSON: {
    // "id": 3 } arrives as {"id":3}.
    QString params = Loose::text(screenParams);
    if (screenParams.isObject() || screenParams.isArray())
        params = QString::fromUtf8(screenParams.isObject() ? QJsonDocument(screenParams.toObject()).toJson(QJsonDocument::Compact)
                                                           : QJsonDocument(screenParams.toArray()).toJson(QJsonDocument::Compact));
    screens->getScreen(args, appStage(app_), false, recreate, {}, {}, canGoBack, params);
}
