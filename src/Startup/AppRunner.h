#pragma once

#include "Startup/AppConfig.h"
#include "platform/Platform.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

class Initialize;
class Renderer;
class Scheduler;
class ScreenshotWriter;
class Stage;

// What the command line asks of a run of the app.
struct RunOptions {
    QString server;        // --server: the content server's base URL (empty: the built-in one)
    QString tracePath;     // --trace: JSON lines of the run
    QString exitOn;        // --exit-on: quit after this named event
    QString screenshotDir; // --screenshot-dir: PNGs of the splash and of each main screen
    // --headless: no window draws the stage, so the run draws each due frame into an
    // offscreen image of the stage's size, as the window would.
    bool headless = false;
    qint64 exitAfterMs = 0; // --exit-after: quit this long after the start (0: never)
    // --check-location: once the main screen is in, check the location permission
    // with this context ("" as a screen does, "settings" as the settings row does).
    std::optional<QString> checkLocation;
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

    // Opens the trace and starts the chain; false with the reason when the trace
    // can't be written.
    bool start(QString* why = nullptr);

    // Called once, on the pass after the exit event (the shell ends its event loop).
    std::function<void()> onExit;

    Initialize& app() { return *app_; }
    const std::shared_ptr<Stage>& stage() const { return stage_; }

private:
    void watchExitEvent();
    void watchLocationCheck();
    void screenshot(const QString& label);
    void drawFrame();

    Scheduler& scheduler_;
    std::shared_ptr<Stage> stage_;
    RunOptions options_;
    std::unique_ptr<Initialize> app_;
    std::unique_ptr<ScreenshotWriter> shots_;
    std::unique_ptr<Renderer> renderer_;
    QImage frame_;
    std::thread framePages_;
    int framesDrawn_ = 0;
    bool exiting_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
