/*
 * Picks a camera once, at construction, and on the first start builds a capture chain whose sink
 * passes frames to the caller's callback as images. stop drops the callback but keeps the chain
 * for the next start, while release takes the chain down so that a later start builds it anew.
 */
#include "platform/desktop/CameraFrames.h"

#include <QCamera>
#include <QDateTime>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

CameraFrames::CameraFrames()
{
    const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
    for (const QCameraDevice& c : cameras)
        if (c.position() == QCameraDevice::BackFace) {
            device_ = c;
            break;
        }
    if (device_.isNull())
        device_ = QMediaDevices::defaultVideoInput();
}

CameraFrames::~CameraFrames()
{
    release();
}

void CameraFrames::start(FrameFn onFrame)
{
    onFrame_ = std::move(onFrame);
    if (device_.isNull())
        return;
    if (!camera_) {
        camera_ = std::make_unique<QCamera>(device_);
        session_ = std::make_unique<QMediaCaptureSession>();
        sink_ = std::make_unique<QVideoSink>();
        session_->setCamera(camera_.get());
        session_->setVideoSink(sink_.get());
        if (camera_->isTorchModeSupported(QCamera::TorchAuto))
            camera_->setTorchMode(QCamera::TorchAuto);
        if (camera_->isFocusModeSupported(QCamera::FocusModeAuto))
            camera_->setFocusMode(QCamera::FocusModeAuto);
        // Queued to this object's (the main) thread.
        connect(sink_.get(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            // The time is tested before toImage, so a dropped frame costs no conversion: after one
            // at 1000 ms, a frame at 1099 is dropped and one at 1100 passes.
            if (!onFrame_ || now - lastFrameMs_ < 100)
                return;
            lastFrameMs_ = now;
            const QImage image = frame.toImage();
            if (!image.isNull() && onFrame_)
                onFrame_(image);
        });
    }
    camera_->start();
}

void CameraFrames::stop()
{
    onFrame_ = nullptr;
    if (camera_)
        camera_->stop();
}

void CameraFrames::release()
{
    stop();
    // The session goes first because it holds plain pointers to the sink and the camera.
    session_.reset();
    sink_.reset();
    camera_.reset();
}
