#pragma once

#include "Startup/AppConfig.h"

#include <QString>

#include <functional>

class Initialize;
class Stage;

// The stage metrics every view lays out with: the stage in device pixels, the design
// width in base units (400 phone, 700 tablet) and the scale between them, and the
// stage quality with its frame rate. One per application instance.
class Stg {
public:
    static inline const QString LOADED = QStringLiteral("StgLoad");

    // The app's service: its stage is the app's stage, its quality drives the stage's
    // frame rate.
    explicit Stg(Initialize& app);
    // The metrics alone, for code and tests without an app.
    explicit Stg(AppConfig& config) : config_(config) {}

    Stage* appStage = nullptr; // the top of the display tree
    double stageW = 0;     // device pixels
    double stageH = 0;
    double baseW = 0;      // base units
    double stageScale = 1; // device pixels per base unit
    double stagePixel = 1; // one base unit in pixels (= stageScale)
    double stageWs = 0;    // stage size in base units
    double stageHs = 0;
    bool highQuality = true;

    // The stage set-up of the start-up chain: the stage's size from the screen
    // resolution (or, without a device service, the stage's own size), "StgLoad" on
    // the root (the device step runs inside it), then high quality.
    void init();

    // The stage set-up: its size from the screen resolution (or, without a device
    // service, the full-screen size).
    void setUp(double width, double height);

    // "HIGH": high quality at 60 frames per second; any other text: low at 40. The
    // app's FRAME_RATE follows. Returns the new frame rate.
    unsigned setStageQuality(const QString& quality = QStringLiteral("HIGH"));
    unsigned frameRate() const { return highQuality ? 60u : 40u; }
    QString quality() const { return highQuality ? QStringLiteral("high") : QStringLiteral("low"); }

    // Applies the frame rate to the stage's clock (the app instance connects it).
    std::function<void(unsigned fps)> frameRateChanged;

private:
    AppConfig& config_;
    Initialize* app_ = nullptr;
};
