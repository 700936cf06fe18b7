#include "TestStage.h"

#include "platform/AppState.h"
#include "platform/DeviceProfile.h"
#include "platform/EventLoopDriver.h"
#include "platform/Renderer.h"
#include "platform/Scheduler.h"
#include "platform/Screenshots.h"
#include "platform/Stage.h"
#include "platform/desktop/StageWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextStream>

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

    RealClock clock;
    Scheduler scheduler(clock);
    EventLoopDriver driver(scheduler);
    auto stage = Stage::create(scheduler, profile);
    buildTestStage(*stage);

    const bool headless = cli.isSet(QStringLiteral("headless"));
    QTextStream(stdout) << "selvor " << QApplication::applicationVersion() << ": " << profile.id << " "
                        << stage->stageWidth() << "x" << stage->stageHeight() << (headless ? " headless" : "") << "\n";

    if (cli.isSet(QStringLiteral("screenshot-dir"))) {
        ScreenshotWriter shots(cli.value(QStringLiteral("screenshot-dir")));
        Renderer renderer;
        const QString path = shots.write(*stage, renderer, QStringLiteral("stage"));
        if (path.isEmpty())
            return 1;
        QTextStream(stdout) << "selvor: screenshot " << path << "\n";
    }

    QtAppState appState;
    appState.addListener(AppState::BackKey, [](Event&) { QTextStream(stdout) << "selvor: back key\n"; });
    std::unique_ptr<StageWindow> window;
    if (headless) {
        scheduler.callLater(0, [] { QCoreApplication::quit(); });
    } else {
        window = std::make_unique<StageWindow>(stage);
        window->show();
        // Keys of the window (Escape) come through the application state; the shell adds the Back mouse button.
        appState.attach(window->windowHandle());
        window->setBackKeyHandler([&appState] { appState.dispatch(AppState::BackKey); });
    }
    const int rc = app.exec();
    window.reset();
    return rc;
}
