/*
 * Runs the app from a set of run options: it builds the configuration, creates the Initialize
 * object around a shared stage, and adds tracing, screenshots, headless drawing and the exit
 * conditions. start() puts the hooks and listeners in place before it starts the app, so they are
 * there for its first events. Work put off with callLater holds a weak reference to alive_ and
 * does nothing once the runner is gone. In a headless run, frame_ is first filled by a helper
 * thread, which must be joined before anything else uses the image.
 */
#include "Startup/AppRunner.h"

#include "Initialize.h"
#include "Startup/Geo.h"
#include "Startup/Trace.h"
#include "display/RenderCache.h"
#include "display/Renderer.h"
#include "display/Screenshots.h"
#include "display/Stage.h"

#include <cstring>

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
    // Checked even when no server was given, so the built-in values have to pass as well. Several
    // problems come back as one text joined with "; ".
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
    : scheduler_(scheduler), stage_(std::move(stage)), options_(std::move(options))
{
    app_ = std::make_unique<Initialize>(std::move(platform), scheduler_, std::move(config));
    app_->adopt<Stage>(stage_);
}

AppRunner::~AppRunner()
{
    // Expires the weak references first, so callbacks still queued in the scheduler return without
    // using the runner.
    alive_.reset();
    if (options_.headless)
        stage_->setRedrawHook({});
    if (framePages_.joinable())
        framePages_.join();
    app_.reset();
}

bool AppRunner::start(QString* why)
{
    if (!options_.tracePath.isEmpty()) {
        Trace& trace = app_->create<Trace>();
        if (!trace.open(options_.tracePath, why)) {
            if (why)
                *why = QStringLiteral("--trace %1: %2").arg(options_.tracePath, *why);
            return false;
        }
        trace.attach();
    }
    if (!options_.screenshotDir.isEmpty() || options_.headless) {
        renderer_ = std::make_unique<Renderer>();
        renderer_->setCacheFactory(BitmapRenderCache::factory());
    }
    if (options_.headless) {
        frame_ = QImage(stage_->size(), QImage::Format_ARGB32_Premultiplied);
        // A new image's memory is only mapped when first written, page by page; a
        // thread does that while the start goes on, not the first frame.
        uchar* bits = frame_.bits();
        // Four bytes a pixel: a 1920 by 1080 stage gives 8,294,400 bytes.
        const size_t bytes = size_t(frame_.sizeInBytes());
        // The thread holds only the raw pointer, so frame_ must not be replaced or drawn on until
        // drawFrame() has joined it. Bytes of 0xFF make each pixel opaque white.
        framePages_ = std::thread([bits, bytes] { std::memset(bits, 0xFF, bytes); });
        stage_->setRedrawHook([this] { drawFrame(); });
    }
    if (!options_.screenshotDir.isEmpty()) {
        shots_ = std::make_unique<ScreenshotWriter>(options_.screenshotDir);
        const std::weak_ptr<int> alive = alive_;
        // The splash just before it fades out (this listener comes before the chain's);
        // every main screen once entered.
        app_->once(Initialize::FIREBASE_INIT_COMPLETED, [this](Event&) { screenshot(QStringLiteral("splash")); });
        stage_->addListener(
            Initialize::MAIN_SCREEN_ENTERED,
            [this, alive](Event&) {
                scheduler_.callLater(0, [this, alive] {
                    if (!alive.expired())
                        screenshot(QStringLiteral("main"));
                });
            },
            alive_);
    }
    // Added before the exit listeners, so that when both wait for the main screen the check is
    // queued ahead of the exit.
    watchLocationCheck();
    watchExitEvent();
    app_->start();
    if (options_.headless) {
        // A window paints as soon as it is shown; so does the headless run: the first
        // frame does not wait for the frame grid behind the start's first answers.
        const std::weak_ptr<int> alive = alive_;
        scheduler_.callLater(0, [this, alive] {
            // The redraw hook may have drawn already; then this extra first frame isn't needed.
            if (alive.expired() || framesDrawn_ > 0)
                return;
            stage_->prepareFrame();
            drawFrame();
        });
    }
    return true;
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

void AppRunner::watchExitEvent()
{
    const std::weak_ptr<int> alive = alive_;
    // Zero or a negative value means no time limit.
    if (options_.exitAfterMs > 0)
        scheduler_.callLater(options_.exitAfterMs, [this, alive] {
            if (alive.expired() || exiting_)
                return;
            exiting_ = true;
            if (onExit)
                onExit();
        });
    if (options_.exitOn.isEmpty())
        return;
    // The timer and both listeners share exiting_, so onExit runs at most once whichever comes
    // first.
    const auto exit = [this, alive](Event&) {
        if (exiting_)
            return;
        exiting_ = true;
        // After the event's own listeners have run.
        scheduler_.callLater(0, [this, alive] {
            if (!alive.expired() && onExit)
                onExit();
        });
    };
    // The event name is free text and may be raised on the app or on the stage, so both are
    // watched.
    app_->addListener(options_.exitOn, exit, alive_);
    stage_->addListener(options_.exitOn, exit, alive_);
}

void AppRunner::drawFrame()
{
    // Waits for the page-filling thread on the first frame; after that the thread is no longer
    // joinable and this costs nothing.
    if (framePages_.joinable())
        framePages_.join();
    renderer_->renderStageInto(*stage_, frame_, QTransform());
    // Each frame is counted, but only the first is written to the trace.
    if (++framesDrawn_ == 1)
        if (Trace* trace = app_->get<Trace>())
            trace->frame(framesDrawn_);
}

void AppRunner::screenshot(const QString& label)
{
    // Does nothing without a screenshot directory, so callers needn't check the options.
    if (shots_ && renderer_)
        shots_->write(*stage_, *renderer_, label);
}
