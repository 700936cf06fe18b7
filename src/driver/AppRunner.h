#pragma once

#include "Startup/AppConfig.h"
#include "platform/FreedMemory.h"
#include "platform/Platform.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Event;
class Initialize;
class Renderer;
class Scheduler;
class ScreenshotWriter;
class Stage;
class StepsRunner;

// What the command line asks of a run of the app.
struct RunOptions {
    QString server;        // --server: the content server's base URL (empty: the built-in one)
    QString tracePath;     // --trace: JSON lines of the run
    QString exitOn;        // --exit-on: quit after this named event
    QString screenshotDir; // --screenshot-dir: PNGs of the splash and of each main screen
    // --headless: no window draws the stage, so the run draws each due frame into an
    // offscreen image of the stage's size, as the window would.
    bool headless = false;
    QString stepsPath;     // --steps: a script of taps, keys, waits and screenshots (StepsRunner)
    // --steps-from: the step the script starts with (from 1). Above 1 the run goes on
    // from an earlier one (a restart): the trace and the screenshots continue its own.
    int stepsFrom = 1;
    qint64 exitAfterMs = 0; // --exit-after: quit this long after the start (0: never)
    // --check-location: once the main screen is in, check the location permission
    // with this context ("" as a screen does, "settings" as the settings row does).
    std::optional<QString> checkLocation;
    QString scanImage;     // --scan-image: a scan of this image starts once the main screen is in
    QString pushFile;      // --push: this payload arrives once the main screen is in
    QString pushTapFile;   // --push-tap: this payload was tapped (the app starts from it)
};

// One run of the app on a stage: its settings from the options, the trace, the exit
// event, screenshots, and the start-up chain.
class AppRunner {
public:
    // The settings of the run; nullopt with the reason when the server address can't
    // be used (https only, plain http on loopback).
    static std::optional<AppConfig> configFor(const RunOptions& options, QString* why = nullptr);

    AppRunner(Scheduler& scheduler, std::shared_ptr<Stage> stage, Platform platform, AppConfig config,
              RunOptions options);
    ~AppRunner();
    AppRunner(const AppRunner&) = delete;
    AppRunner& operator=(const AppRunner&) = delete;

    // Opens the trace, reads the steps and starts the chain (and the steps); false with
    // the reason when the trace can't be written or the steps can't be read.
    bool start(QString* why = nullptr);

    // Called once, on the pass after the exit event or the last step (the shell ends
    // its event loop and returns exitCode()).
    std::function<void()> onExit;
    // 0, or 1 when a step failed.
    int exitCode() const { return exitCode_; }
    // The step a "restart" step asks the next run to start with; 0 when none asked.
    int restartFrom() const { return restartFrom_; }

    // The process ends once this runner is gone, without the rest of its teardown: work
    // whose result no one will see (decodes and fits under way) is not waited for.
    void processEndsAfter();

    Initialize& app() { return *app_; }
    const std::shared_ptr<Stage>& stage() const { return stage_; }

private:
    void watchExitEvent();
    void startRequested();
    bool readPayload(const QString& path, QByteArray* payload, QString* why) const;
    void watchLocationCheck();
    void traceSettings();
    bool screenshot(const QString& label);
    void onScreenEntered(const Event& e);
    // `then` once the screens have stopped moving and their bodies have come (or after
    // three seconds of waiting).
    void whenSettled(std::function<void()> then, int tries = 0);
    void exitSoon(int code);
    void drawFrame();
    static QImage frameBuffer(QSize size);

    Scheduler& scheduler_;
    std::shared_ptr<Stage> stage_;
    RunOptions options_;
    std::unique_ptr<Initialize> app_;
    std::unique_ptr<ScreenshotWriter> shots_;
    std::unique_ptr<Renderer> renderer_;
    QImage frame_;
    FreedMemory freed_;
    int framesDrawn_ = 0;
    std::unique_ptr<StepsRunner> steps_;
    bool exiting_ = false;
    bool mainEntered_ = false; // the first main screen has entered
    bool requestedStarted_ = false;
    bool waitingForAlert_ = false;
    QByteArray pushPayload_;
    int exitCode_ = 0;
    int restartFrom_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
