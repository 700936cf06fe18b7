/*
 * Reads the command line, builds the clock, scheduler, stage, platform and runner from it, and
 * stays in the event loop until the run ends. Bad option values mostly end with exit code 2 before
 * the runner exists. While the runner lives, the process's Qt messages pass through its redaction.
 * The end follows a strict order: the window goes first, then the message hook lets go of the
 * runner, then the runner itself is destroyed. After that the process either replaces itself to go
 * on from a later step or leaves at once with the run's exit code.
 */
#include "driver/AppRunner.h"
#include "driver/Steps.h"
#include "platform/AppState.h"
#include "platform/DeviceProfile.h"
#include "platform/Location.h"
#include "runtime/EventLoopDriver.h"
#include "display/Renderer.h"
#include "runtime/Scheduler.h"
#include "display/Screenshots.h"
#include "display/Stage.h"
#include "platform/desktop/DesktopPlatform.h"
#include "platform/desktop/DesktopModules.h"
#include "platform/desktop/StageWindow.h"
#include "Initialize.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTextStream>
#include <QThread>

#include <mutex>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The app started again in this process's place, with its command line and a
// --steps-from that goes on with the given step. Returns only when that failed.
void restartProcess(int nextStep)
{
    // An earlier --steps-from is taken out in both its spellings, so repeated restarts do not pile
    // them up: "--steps a --steps-from 3" with next step 7 becomes "--steps a --steps-from 7".
    QStringList args = QCoreApplication::arguments();
    // The index moves on only when nothing was removed, since a removal brings the next argument
    // to the same place. It starts at 1 to keep the program name.
    for (qsizetype i = 1; i < args.size();) {
        if (args.at(i) == QLatin1String("--steps-from") && i + 1 < args.size())
            args.remove(i, 2);
        else if (args.at(i).startsWith(QLatin1String("--steps-from=")))
            args.removeAt(i);
        else
            ++i;
    }
    args << QStringLiteral("--steps-from") << QString::number(nextStep);
    std::vector<QByteArray> bytes;
    for (const QString& a : args)
        bytes.push_back(a.toLocal8Bit());
    // These pointers reach into the byte arrays, so they are taken once that list is complete, and
    // it must stay untouched until execv. The null pointer added at the end is how execv finds the
    // end of the arguments.
    std::vector<char*> argvAgain;
    for (QByteArray& b : bytes)
        argvAgain.push_back(b.data());
    argvAgain.push_back(nullptr);
    // The full path of the binary is used because execv does not search PATH, and the first
    // argument may be a bare name.
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    ::execv(program.constData(), argvAgain.data());
}

} // namespace

namespace {

// Every message of the process (the app's debug lines, the platform's, Qt's own) goes
// out through the run's redaction. Messages from other threads use the values the main
// thread saw last: the services are read on their own thread only.
class RedactedMessages {
public:
    explicit RedactedMessages(AppRunner& runner)
    {
        // The lock is held across the installation: a message that another thread sends at that
        // moment waits in handle() until previous_ is set, and so does not call a null handler.
        std::lock_guard lock(mutex_);
        runner_ = &runner;
        previous_ = qInstallMessageHandler(&RedactedMessages::handle);
    }
    // The handler stays: what the teardown prints goes through the values the run held last.
    ~RedactedMessages()
    {
        std::lock_guard lock(mutex_);
        // The runner must still be alive here, so this object has to be destroyed before it. From
        // then on handle() finds no runner and keeps using last_. Reading the redaction must not
        // log, because handle() would wait for the mutex that this thread already holds.
        last_ = runner_->app().redaction();
        runner_ = nullptr;
    }
    RedactedMessages(const RedactedMessages&) = delete;
    RedactedMessages& operator=(const RedactedMessages&) = delete;

private:
    // On the main thread the values are refreshed from the runner before they are applied; another
    // thread, or a message without an application object, gets the stored copy. The earlier
    // handler is called after the lock is released, so slow output does not hold up other threads.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QString safe;
        QtMessageHandler previous;
        {
            std::lock_guard lock(mutex_);
            if (runner_ && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
                last_ = runner_->app().redaction();
            safe = last_.apply(message);
            previous = previous_;
        }
        previous(type, context, safe);
    }

    // Qt takes a plain function as its message handler, with no room for an object pointer, so the
    // state is static. That allows one instance at a time: a second one would record handle()
    // itself as previous_ and call it without end.
    static inline std::mutex mutex_;
    static inline AppRunner* runner_ = nullptr;
    static inline Redaction last_;
    static inline QtMessageHandler previous_ = nullptr;
};

void setNames()
{
    // The name is part of the default data folder that main asks QStandardPaths for, so changing
    // it moves the place where stored settings are looked for.
    QCoreApplication::setApplicationName(QStringLiteral("selvor"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.0.105"));
}

// Fills both of main's parsers, so the early help text and the real run know the same options.
// Only --device and --location-permission carry a default; the other values read as empty strings
// when the option is absent, and main uses isSet() where that difference matters.
void describe(QCommandLineParser& cli)
{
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
    cli.addOption({QStringLiteral("steps"),
                   QStringLiteral("Run a script of steps, one JSON record a line, then quit (exit code 1 when a step "
                                  "fails). The steps:\n") +
                       StepsRunner::help(),
                   QStringLiteral("FILE")});
    cli.addOption({QStringLiteral("steps-from"),
                   QStringLiteral("Start the steps with this one (from 1), going on from an earlier run: the trace "
                                  "and the screenshots are continued, not replaced (a restart step starts the app "
                                  "again so)."),
                   QStringLiteral("N")});
    cli.addOption({QStringLiteral("exit-after"), QStringLiteral("Quit after this many seconds of the run."),
                   QStringLiteral("SECONDS")});
    cli.addOption({QStringLiteral("location"),
                   QStringLiteral("Replay this NMEA recording as the device's position, at its recorded pace "
                                  "(without it: the system's position source, where there is one)."),
                   QStringLiteral("FILE.nmea")});
    cli.addOption({QStringLiteral("location-permission"),
                   QStringLiteral("The location permission the device starts with: %1 (default ask; a question "
                                  "is answered granted).")
                       .arg(LocationAuthorisation::statusNames().join(QStringLiteral(", "))),
                   QStringLiteral("STATE"), QStringLiteral("ask")});
    cli.addOption({QStringLiteral("check-location"),
                   QStringLiteral("Once the main screen is in, check the location permission as a screen that "
                                  "needs the position does (screen) or as the settings row's location switch "
                                  "does (settings: a refusal shows the location alert)."),
                   QStringLiteral("screen|settings")});
    cli.addOption({QStringLiteral("scan-image"),
                   QStringLiteral("The scanner reads this image instead of the camera; a scan starts once the main "
                                  "screen is in and no alert is up."),
                   QStringLiteral("FILE")});
    cli.addOption({QStringLiteral("push"),
                   QStringLiteral("A push notification with this JSON payload arrives once the main screen is in and "
                                  "no alert is up."),
                   QStringLiteral("FILE.json")});
    cli.addOption({QStringLiteral("push-tap"),
                   QStringLiteral("The app starts from a tapped push notification with this JSON payload."),
                   QStringLiteral("FILE.json")});
}

} // namespace

int main(int argc, char** argv)
{
    // --help and --version print anywhere: read before anything needs a display or
    // a platform plugin.
    {
        QCommandLineParser early;
        describe(early);
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        // parse() only records what it finds, and its result is ignored here, so a mistake on the
        // command line is left for process() further down to report. The list has to begin with
        // the program name, which the parser skips.
        early.parse(arguments);
        if (early.isSet(QStringLiteral("help")) || early.isSet(QStringLiteral("help-all")) ||
            early.isSet(QStringLiteral("version"))) {
            // A core application is enough for printing, and it needs no display.
            QCoreApplication core(argc, argv);
            setNames();
            early.process(core); // prints and exits
            return 0;
        }
    }

    // --headless must take effect before the application object exists.
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--headless" && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareDesktopProcess();

    // Qt chooses its platform plugin while this object is built, so the environment has to be
    // settled before this line. A QT_QPA_PLATFORM that was already set wins over --headless.
    QApplication app(argc, argv);
    setNames();

    QCommandLineParser cli;
    describe(cli);
    cli.process(app);

    QTextStream err(stderr);
    const QString deviceName = cli.value(QStringLiteral("device"));
    // An unknown device name is not fatal: the default profile stands in and a message names it.
    DeviceProfile profile = DeviceProfiles::defaultProfile();
    if (auto p = DeviceProfiles::byName(deviceName))
        profile = *p;
    else
        err << "selvor: unknown device profile \"" << deviceName << "\", using " << profile.id << " (known: "
            << DeviceProfiles::names().join(QStringLiteral(", ")) << ")\n";

    const auto permission = LocationAuthorisation::statusFromName(cli.value(QStringLiteral("location-permission")));
    if (!permission) {
        err << "selvor: --location-permission: one of " << LocationAuthorisation::statusNames().join(QStringLiteral(", "))
            << "\n";
        return 2;
    }

    RunOptions run;
    run.server = cli.value(QStringLiteral("server"));
    if (cli.isSet(QStringLiteral("check-location"))) {
        const QString context = cli.value(QStringLiteral("check-location"));
        if (context != QLatin1String("screen") && context != QLatin1String("settings")) {
            err << "selvor: --check-location: screen or settings\n";
            return 2;
        }
        run.checkLocation = context == QLatin1String("settings") ? context : QString();
    }
    if (cli.isSet(QStringLiteral("exit-after"))) {
        bool ok = false;
        const double seconds = cli.value(QStringLiteral("exit-after")).toDouble(&ok);
        if (!ok || seconds <= 0) {
            err << "selvor: --exit-after: a number of seconds above 0\n";
            return 2;
        }
        // Converted to whole milliseconds, so 2.5 seconds becomes 2500.
        run.exitAfterMs = qRound64(seconds * 1000);
    }
    run.tracePath = cli.value(QStringLiteral("trace"));
    run.exitOn = cli.value(QStringLiteral("exit-on"));
    run.screenshotDir = cli.value(QStringLiteral("screenshot-dir"));
    run.headless = cli.isSet(QStringLiteral("headless"));
    run.scanImage = cli.value(QStringLiteral("scan-image"));
    run.pushFile = cli.value(QStringLiteral("push"));
    run.pushTapFile = cli.value(QStringLiteral("push-tap"));
    run.stepsPath = cli.value(QStringLiteral("steps"));
    if (cli.isSet(QStringLiteral("steps-from"))) {
        bool ok = false;
        run.stepsFrom = cli.value(QStringLiteral("steps-from")).toInt(&ok);
        // Steps count from 1. Without the option this block is skipped and stepsFrom keeps the
        // value RunOptions gives it.
        if (!ok || run.stepsFrom < 1) {
            err << "selvor: --steps-from: a step number from 1\n";
            return 2;
        }
    }
    QString why;
    // Called once the run options are filled in, and before the platform is built, because the
    // platform's server address comes from this configuration and not from the raw --server text.
    const auto config = AppRunner::configFor(run, &why);
    if (!config) {
        err << "selvor: " << why << "\n";
        return 2;
    }

    // The scheduler is built on the clock, and the driver and the stage on the scheduler. The
    // early returns below destroy them in reverse, so each goes before what it was built on.
    RealClock clock;
    Scheduler scheduler(clock);
    EventLoopDriver driver(scheduler);
    auto stage = Stage::create(scheduler, profile.sizePx());

    const bool headless = cli.isSet(QStringLiteral("headless"));
    // The temporary stream writes its text out when the statement ends, so this line appears
    // before the platform and window are set up.
    QTextStream(stdout) << "selvor " << QApplication::applicationVersion() << ": " << profile.id << " "
                        << stage->stageWidth() << "x" << stage->stageHeight() << (headless ? " headless" : "") << "\n";

    DesktopPlatformOptions po;
    po.dataDir = cli.isSet(QStringLiteral("data-dir"))
                     ? cli.value(QStringLiteral("data-dir"))
                     : QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    po.profile = profile;
    po.server = QUrl(config->DOMAIN_ROOT);
    po.stageSize = stage->size();
    po.locationFile = cli.value(QStringLiteral("location"));
    po.locationPermission = *permission;
    po.scanImage = run.scanImage;
    po.systemBrowser = !headless;
    QString platformProblem;
    DesktopPlatform desktop = makeDesktopPlatform(scheduler, po, &platformProblem);
    // A problem with the position source is only reported and the run goes on without a position,
    // while an unusable scan image ends it.
    if (!platformProblem.isEmpty())
        err << "selvor: --location " << platformProblem << " (no position)\n";
    if (!desktop.scanImageProblem.isEmpty()) {
        err << "selvor: --scan-image " << desktop.scanImageProblem << "\n";
        return 2;
    }
    // Taken out now because the window's key handler keeps this pointer, while the platform itself
    // is moved into the runner below. The window is destroyed before the runner at the end, so no
    // key press arrives after the runner is gone.
    QtAppState* appState = desktop.appState;
    std::unique_ptr<StageWindow> window;
    if (!headless) {
        window = std::make_unique<StageWindow>(stage);
        window->show();
        // Keys of the window (Escape) come through the application state; the shell adds the Back mouse button.
        desktop.attachWindow(window.get());
        window->setBackKeyHandler([appState] { appState->dispatch(AppState::BackKey); });
    }

    // The platform is moved out of desktop here, so desktop.platform must not be used after this
    // line.
    auto runner = std::make_unique<AppRunner>(scheduler, stage, std::move(desktop.platform), *config, run);
    // Made after the runner it reads from and before start(), so that messages from the start are
    // redacted too. Declared in this order, the two are also destroyed correctly if start() fails
    // and main returns.
    auto redacted = std::make_unique<RedactedMessages>(*runner);
    // quit() ends the event loop with code 0, so a failed step does not show in rc; it is read
    // from exitCode() afterwards.
    runner->onExit = [] { QCoreApplication::quit(); };
    if (!runner->start(&why)) {
        err << "selvor: " << why << "\n";
        return 2;
    }
    const int rc = app.exec();
    // The app's own state goes in order: the services, the stores (settings are
    // written as they change; the keyring's last writes are waited for), the trace.
    window.reset();
    // Both results are copied out while the runner still exists. A restart is considered only when
    // the event loop ended with 0, so an error code is not lost by starting again.
    const int exitCode = runner->exitCode();
    const int restartFrom = rc == 0 ? runner->restartFrom() : 0;
    // Before the runner goes: the destructor reads the redaction values from it one last time, and
    // messages from the runner's teardown are then covered by that copy.
    redacted.reset();
    // Both ways on, the process leaves without Qt's teardown (below, or by exec).
    runner->processEndsAfter();
    runner.reset();
    if (restartFrom > 0) {
        // A successful exec throws away this process's memory, including C output still in its
        // buffers, so that is written first. The runner is already gone, so the new process does
        // not share its stores or trace with it.
        std::fflush(nullptr);
        restartProcess(restartFrom);
        err << "selvor: the restart failed\n";
        // _Exit runs no destructors, so the stream has to be flushed by hand for the message to
        // appear.
        err.flush();
        std::_Exit(1);
    }
    // What is left is Qt's process-wide teardown (fonts, plugins, threads; image
    // decoding still on its way): it keeps nothing (the image cache on disk is written
    // file by file, atomically) and takes longer than all of the above, so the
    // process leaves without it.
    std::fflush(nullptr);
    // An event loop error takes precedence over the run's own result: rc 0 with exit code 1 from a
    // failed step gives 1, while rc 3 gives 3 whatever the runner said.
    std::_Exit(rc != 0 ? rc : exitCode);
}
