#pragma once

#include "platform/CodeScanner.h"

#include <QCameraDevice>
#include <QObject>

#include <memory>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;

// The desktop's camera through QtMultimedia: the rear camera when the machine
// names one, else its default camera. Frames come at most every 100 ms.
class CameraFrames final : public QObject, public FrameSource {
public:
    CameraFrames();
    ~CameraFrames() override;

    bool available() const override { return !device_.isNull(); }
    void start(FrameFn onFrame) override;
    void stop() override;
    void release() override;

private:
    QCameraDevice device_;
    std::unique_ptr<QCamera> camera_;
    std::unique_ptr<QMediaCaptureSession> session_;
    std::unique_ptr<QVideoSink> sink_;
    FrameFn onFrame_;
    qint64 lastFrameMs_ = 0;
};
