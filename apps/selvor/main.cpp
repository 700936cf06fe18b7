#include "platform/EventLoopDriver.h"
#include "platform/Scheduler.h"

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
    cli.addOption({QStringLiteral("device"), QStringLiteral("Device profile to simulate."), QStringLiteral("PROFILE"),
                   QStringLiteral("android-phone")});
    cli.addOption({QStringLiteral("data-dir"), QStringLiteral("Folder for stored settings."), QStringLiteral("DIR")});
    cli.addOption({QStringLiteral("headless"), QStringLiteral("Run offscreen, without a window.")});
    cli.addOption({QStringLiteral("screenshot-dir"), QStringLiteral("Write stage screenshots here."), QStringLiteral("DIR")});
    cli.addOption({QStringLiteral("trace"), QStringLiteral("Write a JSON-lines trace here."), QStringLiteral("FILE")});
    cli.addOption({QStringLiteral("exit-on"), QStringLiteral("Quit after this named event."), QStringLiteral("EVENT")});
    cli.process(app);

    RealClock clock;
    Scheduler scheduler(clock);
    EventLoopDriver driver(scheduler);

    QTextStream(stdout) << "selvor " << QApplication::applicationVersion() << ": runtime started\n";
    if (cli.isSet(QStringLiteral("headless")))
        scheduler.callLater(0, [] { QCoreApplication::quit(); });
    return app.exec();
}
