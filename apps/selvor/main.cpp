#include "Startup/AppRunner.h"
#include "platform/AppState.h"
#include "platform/DeviceProfile.h"
#include "runtime/EventLoopDriver.h"
#include "display/Renderer.h"
#include "runtime/Scheduler.h"
#include "display/Screenshots.h"
#include "display/Stage.h"
#include "platform/desktop/DesktopPlatform.h"
#include "platform/desktop/StageWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv)
{
    // --headless must take effect before the application object exists.
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--headless" && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("selvor"));
    QApplication::setApplicationVersion(QStringLiteral("4.0.105"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Selvor, the app of the Selvor stores"));
    cli.addHelpOption();
    cli.addVersionOption();
    cli.addOption({QStringLiteral("server"), QStringLiteral("Content server base URL."), QStringLiteral("URL")});
    cli.addOption({QStringLiteral("device"),
                   QStringLiteral("Device profile to simulate: %1.").arg(DeviceProfiles::names().join(QStringLiteral(", "))),
                   QStringLiteral("PROFILE"), QStringLiteral("android-phone")});
    cli.addOption({QStringLiteral("data-dir"), QStringLiteral("Folder for stored settings."), QStringLiteral("DIR")});
    cli.addOption({QStringLiteral("headless"), QStringLiteral("Run offscreen, without a window.")});
    cli.addOption({QStringLiteral("screenshot-dir"), QStringLiteral("Write stage screenshots here."), QStringLiteral("DIR")});
    cli.addOption({QStringLiteral("trace"), QStringLiteral("Write a JSON-lines trace here."), QStringLiteral("FILE")});
    cli.addOption({QStringLiteral("exit-on"), QStringLiteral("Quit after this named event."), QStringLiteral("EVENT")});
    cli.process(app);

    QTextStream err(stderr);
    const QString deviceName = cli.value(QStringLiteral("device"));
    DeviceProfile profile = DeviceProfiles::defaultProfile();
    if (auto p = DeviceProfiles::byName(deviceName))
        profile = *p;
    else
        err << "selvor: unknown device profile \"" << deviceName << "\", using " << profile.id << " (known: "
            << DeviceProfiles::names().join(QStringLiteral(", ")) << ")\n";

    RunOptions run;
    run.server = cli.value(QStringLiteral("server"));
    run.tracePath = cli.value(QStringLiteral("trace"));
    run.exitOn = cli.value(QStringLiteral("exit-on"));
    run.screenshotDir = cli.value(QStringLiteral("screenshot-dir"));
    run.headless = cli.isSet(QStringLiteral("headless"));
    QString why;
    const auto config = AppRunner::configFor(run, &why);
    if (!config) {
        err << "selvor: " << why << "\n";
        return 2;
    }

    RealClock clock;
    Scheduler scheduler(clock);
    EventLoopDriver driver(scheduler);
    auto stage = Stage::create(scheduler, profile.sizePx());

    const bool headless = cli.isSet(QStringLiteral("headless"));
    QTextStream(stdout) << "selvor " << QApplication::applicationVersion() << ": " << profile.id << " "
                        << stage->stageWidth() << "x" << stage->stageHeight() << (headless ? " headless" : "") << "\n";

    DesktopPlatformOptions po;
    po.dataDir = cli.isSet(QStringLiteral("data-dir"))
                     ? cli.value(QStringLiteral("data-dir"))
                     : QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    po.profile = profile;
    po.server = QUrl(config->DOMAIN_ROOT);
    DesktopPlatform desktop = makeDesktopPlatform(scheduler, po);
    QtAppState* appState = desktop.appState;
    std::unique_ptr<StageWindow> window;
    if (!headless) {
        window = std::make_unique<StageWindow>(stage);
        window->show();
        // Keys of the window (Escape) come through the application state; the shell adds the Back mouse button.
        desktop.attachWindow(window.get());
        window->setBackKeyHandler([appState] { appState->dispatch(AppState::BackKey); });
    }

    auto runner = std::make_unique<AppRunner>(scheduler, stage, std::move(desktop.platform), *config, run);
    runner->onExit = [] { QCoreApplication::quit(); };
    if (!runner->start(&why)) {
        err << "selvor: " << why << "\n";
        return 2;
    }
    const int rc = app.exec();
    // The app's own state goes in order: the services, the stores (settings are
    // written as they change; the keyring's last writes are waited for), the trace.
    window.reset();
    runner.reset();
    // What is left is Qt's process-wide teardown (fonts, plugins, threads; image
    // decoding still on its way): it keeps nothing (the image cache on disk is written
    // file by file, atomically) and takes longer than all of the above, so the
    // process leaves without it.
    std::fflush(nullptr);
    std::_Exit(rc);
}
