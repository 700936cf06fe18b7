#include "driver/AppRunner.h"

#include "Initialize.h"
#include "Startup/Defaults.h"
#include "Startup/Geo.h"
#include "Startup/Messages.h"
#include "Startup/Scan.h"
#include "Startup/Screens.h"
#include "driver/Steps.h"
#include "driver/Trace.h"
#include "display/LargeImage.h"
#include "display/RenderCache.h"
#include "display/Renderer.h"
#include "display/Screenshots.h"
#include "display/Stage.h"
#include "platform/ImageLoader.h"


#include <QDebug>
#include <QFile>
#include <QPainter>

std::optional<AppConfig> AppRunner::configFor(const RunOptions& options, QString* why)
{
    AppConfig config;
    if (!options.server.isEmpty()) {
        QString reason;
        const QString root = AppConfig::normaliseDomainRoot(options.server, &reason);
        if (root.isEmpty()) {
            if (why)
                *why = QStringLiteral("--server: ") + reason;
            return std::nullopt;
        }
        config.DOMAIN_ROOT = root;
    }
    const QStringList problems = config.problems();
    if (!problems.isEmpty()) {
        if (why)
            *why = problems.join(QStringLiteral("; "));
        return std::nullopt;
    }
    return config;
}

AppRunner::AppRunner(Scheduler& scheduler, std::shared_ptr<Stage> stage, Platform platform, AppConfig config,
                     RunOptions options)
    : scheduler_(scheduler), stage_(std::move(stage)), options_(std::move(options)), freed_(scheduler_)
{
    app_ = std::make_unique<Initialize>(std::move(platform), scheduler_, std::move(config));
    app_->adopt<Stage>(stage_);
}

AppRunner::~AppRunner()
{
    alive_.reset();
    if (options_.headless)
        stage_->setRedrawHook({});
    steps_.reset();
    app_.reset();
}

void AppRunner::processEndsAfter()
{
    if (auto* loader = dynamic_cast<ImageLoader*>(app_->platform().images.get()))
        loader->leaveRunningWorkToTheProcessEnd();
}

bool AppRunner::readPayload(const QString& path, QByteArray* payload, QString* why) const
{
    QFile f(path);
    // A payload is a small JSON text; a large file is not one.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 256 * 1024) {
        if (why)
            *why = path + QStringLiteral(": ") + (f.isOpen() ? QStringLiteral("too large") : f.errorString());
        return false;
    }
    *payload = f.readAll();
    return true;
}

bool AppRunner::start(QString* why)
{
    StandInPush* push = dynamic_cast<StandInPush*>(app_->platform().push.get());
    if (!options_.pushFile.isEmpty() && !readPayload(options_.pushFile, &pushPayload_, why))
        return false;
    if (!options_.pushTapFile.isEmpty()) {
        QByteArray tapped;
        if (!readPayload(options_.pushTapFile, &tapped, why))
            return false;
        // The tap brings the app to the front; the push arrives once the device is
        // registered, before or after the home screen is in.
        if (push)
            push->inject(tapped, QStringLiteral("foreground"), true);
    }
    if (!options_.tracePath.isEmpty()) {
        Trace& trace = app_->create<Trace>();
        if (!trace.open(options_.tracePath, why, options_.stepsFrom > 1)) {
            if (why)
                *why = QStringLiteral("--trace %1: %2").arg(options_.tracePath, *why);
            return false;
        }
        trace.attach();
    }
    if (!options_.screenshotDir.isEmpty() || options_.headless) {
        renderer_ = std::make_unique<Renderer>();
        renderer_->setCacheFactory(BitmapRenderCache::factory());
        renderer_->setNewPicturesPerFrame(Renderer::AppNewPicturesPerFrame);
    }
    if (options_.headless) {
        stage_->setRedrawHook([this] { drawFrame(); });
    }
    if (!options_.screenshotDir.isEmpty()) {
        shots_ = std::make_unique<ScreenshotWriter>(options_.screenshotDir);
        if (options_.stepsFrom > 1)
            shots_->continueNumbering();
        // The web view lies above the stage: the pictures show it where it stands.
        shots_->setOverlay([this](QPainter& painter) {
            WebView* web = app_->platform().webView.get();
            if (!web)
                return;
            std::vector<WebView*> views{web};
            for (WebView* other : web->others())
                views.push_back(other);
            for (const WebView* view : views) {
                if (!view->visible())
                    continue;
                const QImage page = view->snapshot();
                if (!page.isNull())
                    painter.drawImage(view->placement().topLeft(), page);
            }
        });
        // The splash just before it fades out (this listener comes before the chain's).
        app_->once(Initialize::FIREBASE_INIT_COMPLETED, [this](Event&) { screenshot(QStringLiteral("splash")); });
    }
    if (!options_.stepsPath.isEmpty()) {
        StepsRunner::Host host{*app_, *stage_, [this](const QString& name) { return screenshot(name); },
                               [this](int nextStep) {
                                   restartFrom_ = nextStep;
                                   exitSoon(0);
                               }};
        steps_ = std::make_unique<StepsRunner>(host);
        QString problem;
        if (!steps_->load(options_.stepsPath, &problem)) {
            if (why)
                *why = QStringLiteral("--steps ") + problem;
            steps_.reset();
            return false;
        }
        steps_->onFinished = [this](int code, const QString& failure) {
            if (code != 0)
                qWarning().noquote() << "selvor: --steps" << failure;
            exitSoon(code);
        };
    }
    watchLocationCheck();
    watchExitEvent();
    traceSettings();
    // The first step listens before the chain raises anything.
    if (steps_)
        steps_->start(options_.stepsFrom);
    app_->start();
    if (Screens* screens = app_->get<Screens>())
        screens->addListener(Screens::ScreenEntered, [this](Event& e) { onScreenEntered(e); }, alive_);
    if (options_.headless) {
        // A window paints as soon as it is shown; so does the headless run: the first
        // frame does not wait for the frame grid behind the start's first answers.
        const std::weak_ptr<int> alive = alive_;
        scheduler_.callLater(0, [this, alive] {
            if (alive.expired() || framesDrawn_ > 0)
                return;
            stage_->prepareFrame();
            drawFrame();
        });
    }
    return true;
}

// Without a script, each screen once it has entered and its body has come: "main",
// or the screen's target view ("screen", "notification", "alert", ...).
void AppRunner::onScreenEntered(const Event& e)
{
    const bool isMain = e.field(QStringLiteral("isMain")).toBool();
    if (isMain && !mainEntered_) {
        mainEntered_ = true;
        whenSettled([this] { startRequested(); });
    }
    if (!shots_ || steps_)
        return;
    const QString view = e.field(QStringLiteral("targetView")).toString();
    const QString label = isMain ? QStringLiteral("main") : view.isEmpty() ? QStringLiteral("screen") : view;
    whenSettled([this, label] { screenshot(label); });
}

// What the command line asked for, once the main screen is in and no alert is up (an
// alert up drops the alerts of a scan): the push that arrives, the scan of an image.
// With an alert up, this waits for the next screen that leaves. An alert screen back
// on top counts as up: leaving a screen that covered it clears `alertActive`.
void AppRunner::startRequested()
{
    if (requestedStarted_ || (pushPayload_.isEmpty() && options_.scanImage.isEmpty()))
        return;
    const Messages* messages = app_->get<Messages>();
    Screens* screens = app_->get<Screens>();
    const ScreenPtr top = screens ? screens->current() : nullptr;
    if ((messages && messages->alertActive) || (top && top->actionVar == QLatin1String("isAlert"))) {
        if (screens && !waitingForAlert_) {
            waitingForAlert_ = true;
            screens->once(
                Screens::ScreenLeft,
                [this](Event&) {
                    waitingForAlert_ = false;
                    whenSettled([this] { startRequested(); });
                },
                alive_);
        }
        return;
    }
    requestedStarted_ = true;
    if (!pushPayload_.isEmpty())
        if (auto* push = dynamic_cast<StandInPush*>(app_->platform().push.get()))
            push->inject(pushPayload_, QStringLiteral("foreground"), false);
    if (options_.scanImage.isEmpty())
        return;
    if (Scan* scan = app_->get<Scan>())
        scan->startScan();
    // The scanner's view with its first picture (it is no screen of the engine).
    const std::weak_ptr<int> alive = alive_;
    scheduler_.callLater(100, [this, alive] {
        if (!alive.expired() && app_->platform().scanner && app_->platform().scanner->scanning())
            screenshot(QStringLiteral("scanner"));
    });
}

void AppRunner::whenSettled(std::function<void()> then, int tries)
{
    const std::weak_ptr<int> alive = alive_;
    scheduler_.callLater(50, [this, alive, then = std::move(then), tries]() mutable {
        if (alive.expired())
            return;
        const Screens* screens = app_->get<Screens>();
        if (screens && !screens->settled() && tries < 60)
            whenSettled(std::move(then), tries + 1);
        else
            then();
    });
}

void AppRunner::exitSoon(int code)
{
    if (exiting_)
        return;
    exiting_ = true;
    exitCode_ = code;
    const std::weak_ptr<int> alive = alive_;
    // After the listeners of what ended the run.
    scheduler_.callLater(0, [this, alive] {
        if (!alive.expired() && onExit)
            onExit();
    });
}

void AppRunner::watchLocationCheck()
{
    if (!options_.checkLocation)
        return;
    const std::weak_ptr<int> alive = alive_;
    // After the main entry's own work, before an exit on that same event.
    stage_->once(
        Initialize::MAIN_SCREEN_ENTERED,
        [this, alive](Event&) {
            scheduler_.callLater(0, [this, alive] {
                if (alive.expired())
                    return;
                if (Geo* geo = app_->get<Geo>())
                    geo->checkPermissions(*options_.checkLocation);
                screenshot(QStringLiteral("location-check"));
            });
        },
        alive_);
}

// The user's stored switches as the start read them back: {"kind":"settings", ...}.
void AppRunner::traceSettings()
{
    if (!app_->get<Trace>())
        return;
    app_->once(
        Defaults::INIT_COMPLETED,
        [this](Event&) {
            Trace* trace = app_->get<Trace>();
            const Defaults* d = app_->get<Defaults>();
            if (!trace || !d)
                return;
            trace->line(QStringLiteral("settings"), {{QStringLiteral("keepMeLogged"), d->keepMeLogged},
                                                    {QStringLiteral("vibrationEnabled"), d->vibrationEnabled},
                                                    {QStringLiteral("audioEnabled"), d->audioEnabled},
                                                    {QStringLiteral("messageEnabled"), d->messageEnabled},
                                                    {QStringLiteral("geoEnabled"), d->geoEnabled}});
        },
        alive_);
}

void AppRunner::watchExitEvent()
{
    if (options_.exitAfterMs > 0) {
        const std::weak_ptr<int> alive = alive_;
        scheduler_.callLater(options_.exitAfterMs, [this, alive] {
            if (!alive.expired())
                exitSoon(0);
        });
    }
    if (options_.exitOn.isEmpty())
        return;
    const auto exit = [this](Event&) { exitSoon(0); };
    app_->addListener(options_.exitOn, exit, alive_);
    stage_->addListener(options_.exitOn, exit, alive_);
}

// The frame image's memory faulted in at once, in huge pages where it can (the first
// frame would otherwise fault it in page by page).
QImage AppRunner::frameBuffer(QSize size)
{
    return LargeImage::make(size, QImage::Format_ARGB32_Premultiplied, true);
}

void AppRunner::drawFrame()
{
    // Made with the first frame, once the start's first request is out.
    if (frame_.size() != stage_->size())
        frame_ = frameBuffer(stage_->size());
    renderer_->renderStageInto(*stage_, frame_, QTransform());
    freed_.frameDrawn();
    if (++framesDrawn_ == 1)
        if (Trace* trace = app_->get<Trace>())
            trace->frame(framesDrawn_);
}

bool AppRunner::screenshot(const QString& label)
{
    if (!shots_ || !renderer_)
        return false;
    return !shots_->write(*stage_, *renderer_, label).isEmpty();
}
