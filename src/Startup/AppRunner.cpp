#include "Startup/AppRunner.h"

#include "Initialize.h"
#include "Startup/Geo.h"
#include "Startup/Scan.h"
#include "Startup/Trace.h"
#include "display/RenderCache.h"
#include "display/Renderer.h"
#include "display/Screenshots.h"
#include "display/Stage.h"

#include <QFile>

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
    : scheduler_(scheduler), stage_(std::move(stage)), options_(std::move(options))
{
    app_ = std::make_unique<Initialize>(std::move(platform), scheduler_, std::move(config));
    app_->adopt<Stage>(stage_);
}

AppRunner::~AppRunner()
{
    alive_.reset();
    app_.reset();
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
        if (!trace.open(options_.tracePath, why)) {
            if (why)
                *why = QStringLiteral("--trace %1: %2").arg(options_.tracePath, *why);
            return false;
        }
        trace.attach();
    }
    if (!options_.screenshotDir.isEmpty()) {
        shots_ = std::make_unique<ScreenshotWriter>(options_.screenshotDir);
        renderer_ = std::make_unique<Renderer>();
        renderer_->setCacheFactory(BitmapRenderCache::factory());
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
        // Other screens (alerts, notifications, ...) once entered.
        if (Trace* trace = app_->get<Trace>())
            trace->setScreenHook([this, alive](const QString& change, const QString& name, const QString& view) {
                if (change != QLatin1String("entered") || view == QLatin1String("screen"))
                    return;
                scheduler_.callLater(0, [this, alive, label = view + QLatin1Char('-') + name] {
                    if (!alive.expired())
                        screenshot(label);
                });
            });
    }
    stage_->addListener(Initialize::MAIN_SCREEN_ENTERED, [this](Event&) { onMainScreenEntered(); }, alive_);
    watchLocationCheck();
    watchExitEvent();
    app_->start();
    return true;
}

// The first main screen starts what the command line asked for: the push that
// arrives, the scan of an image.
void AppRunner::onMainScreenEntered()
{
    if (mainEntered_)
        return;
    mainEntered_ = true;
    const std::weak_ptr<int> alive = alive_;
    if (!pushPayload_.isEmpty())
        if (auto* push = dynamic_cast<StandInPush*>(app_->platform().push.get()))
            push->inject(pushPayload_, QStringLiteral("foreground"), false);
    if (!options_.scanImage.isEmpty())
        scheduler_.callLater(0, [this, alive] {
            if (alive.expired())
                return;
            if (Scan* scan = app_->get<Scan>())
                scan->startScan();
            // The scanner's view with its first picture.
            scheduler_.callLater(100, [this, alive] {
                if (!alive.expired() && app_->platform().scanner && app_->platform().scanner->scanning())
                    screenshot(QStringLiteral("scanner"));
            });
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

void AppRunner::watchExitEvent()
{
    const std::weak_ptr<int> alive = alive_;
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
    app_->addListener(options_.exitOn, exit, alive_);
    stage_->addListener(options_.exitOn, exit, alive_);
}

void AppRunner::screenshot(const QString& label)
{
    if (shots_ && renderer_)
        shots_->write(*stage_, *renderer_, label);
}
