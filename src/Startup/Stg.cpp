/*
 * Sets the stage's size and quality at start-up and passes later quality changes on to the stage
 * through frameRateChanged.
 */
#include "Startup/Stg.h"

#include "Initialize.h"
#include "display/Stage.h"

Stg::Stg(Initialize& app) : config_(app.config()), app_(&app)
{
    appStage = app.get<Stage>();
    // The stage is looked up at call time, so the one init fetches later is used.
    frameRateChanged = [this](unsigned fps) {
        if (appStage)
            appStage->setQuality(fps >= 60 ? StageQuality::High : StageQuality::Low);
    };
}

void Stg::init()
{
    // An instance built from an AppConfig alone has no app, and init does nothing.
    if (!app_)
        return;
    appStage = app_->get<Stage>();
    if (const DeviceInfo* device = app_->platform().device.get()) {
        const DisplayMetrics m = device->displayMetrics();
        setUp(m.widthPx, m.heightPx);
    } else if (appStage) {
        setUp(appStage->stageWidth(), appStage->stageHeight());
    }
    app_->dispatch(LOADED);
    // After the device step: every start is at high quality, whatever the device.
    setStageQuality(QStringLiteral("HIGH"));
}

void Stg::setUp(double width, double height)
{
    stageW = width;
    stageH = height;
}

unsigned Stg::setStageQuality(const QString& quality)
{
    // The match is case-sensitive: "high", as quality() returns it, selects 40 frames. frameRate()
    // reads this flag, so it is set first.
    highQuality = quality == QLatin1String("HIGH");
    config_.FRAME_RATE = frameRate();
    if (frameRateChanged)
        frameRateChanged(config_.FRAME_RATE);
    return config_.FRAME_RATE;
}
