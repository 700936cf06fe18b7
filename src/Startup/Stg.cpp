#include "Startup/Stg.h"

void Stg::setUp(double width, double height)
{
    stageW = width;
    stageH = height;
}

unsigned Stg::setStageQuality(const QString& quality)
{
    highQuality = quality == QLatin1String("HIGH");
    config_.FRAME_RATE = frameRate();
    if (frameRateChanged)
        frameRateChanged(config_.FRAME_RATE);
    return config_.FRAME_RATE;
}
