#pragma once

#include "platform/CodeReader.h"
#include "platform/Scanner.h"
#include "display/Node.h"

#include <QImage>

#include <functional>
#include <memory>

class Fonts;

// Where a scanner's pictures come from: a camera, or an image in its place.
class FrameSource {
public:
    using FrameFn = std::function<void(const QImage&)>;
    virtual ~FrameSource() = default;
    virtual bool available() const = 0;
    // Delivers frames to `onFrame` on the main thread (never from inside start) until stop().
    virtual void start(FrameFn onFrame) = 0;
    virtual void stop() = 0;
    // Lets the device go (the camera); start takes it again.
    virtual void release() { stop(); }
};

// A still image in place of a camera: the same picture every `intervalMs` through
// the scheduler, the first on the next pass.
class StillFrames final : public FrameSource {
public:
    StillFrames(Scheduler& scheduler, QImage image, qint64 intervalMs = 250);
    ~StillFrames() override;
    // The image of a file (at most 64 MB decoded) as a camera would see it printed;
    // nullptr with the reason when unreadable.
    static std::unique_ptr<StillFrames> fromFile(Scheduler& scheduler, const QString& path, QString* why = nullptr);
    // A code image on a card in the middle of a camera picture of that size.
    static QImage cameraPicture(const QImage& code, QSize frame = QSize(1080, 1920));

    bool available() const override { return !image_.isNull(); }
    void start(FrameFn onFrame) override;
    void stop() override;

private:
    Scheduler& scheduler_;
    QImage image_;
    qint64 intervalMs_;
    TimerHandle timer_;
};

// The scanner's full-screen mode and its frame, drawn over everything on the stage.
// Full screen: the camera picture filling the stage, the overlay picture at its own
// size in the middle (without one, a viewfinder of our own), a top bar with the
// heading and the message, and a cancel button at the bottom; bars and button in
// the interface colour, texts in the text colour. Frame: the camera picture inside
// the given rectangle with a border, a scan line and a close mark.
class ScannerView final : public Node {
public:
    ScannerView(const ScanOptions& options, QSizeF stageSize, const Fonts* fonts);
    static std::shared_ptr<ScannerView> create(const ScanOptions& options, QSizeF stageSize, const Fonts* fonts);

    QString kind() const override { return QStringLiteral("ScannerView"); }
    // The camera's latest picture.
    void showFrame(const QImage& frame);
    // Called when the user cancels (the cancel button or the close mark).
    std::function<void()> onCancel;

private:
    void buildFullScreen(const ScanOptions& options, const Fonts* fonts);
    void buildFrame(const ScanOptions& options);
    NodePtr cancelControl(const QString& name, const NodePtr& control);

    QRectF area_; // where the camera picture goes, in this node's coordinates
    NodePtr camera_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // its controls' clicks check it
};

// The app's scanner: pictures from a frame source, codes read by the readers it is
// given (zxing-cpp on the desktop), its view on the stage. One scan reads one code:
// after it, no further codes are raised until the next start. Camera permission: desktops have no system prompt, so the
// state starts as given and a request is answered with `setAnswer` on the next pass.
class CodeScanner final : public Scanner {
public:
    // A frame is read at most every this many milliseconds, the first this long after
    // the start (the camera settles).
    static constexpr qint64 READ_INTERVAL_MS = 250;

    // `readers` makes the reader of each scan (a scan without one shows the camera
    // but reads nothing).
    CodeScanner(Scheduler& scheduler, std::unique_ptr<FrameSource> frames, CodeReaderFactory readers,
                Authorisation initial = Authorisation::Authorised);
    ~CodeScanner() override;

    bool available() const override { return frames_ && frames_->available(); }
    Authorisation authorisation() const override { return permission_.state(); }
    void requestAuthorisation() override;
    void start(const ScanOptions& options) override;
    void stop() override;
    bool scanning() const override { return static_cast<bool>(view_); }
    void release() override;
    void setSurface(const std::shared_ptr<Node>& stage, const Fonts* fonts) override;

    void setAnswer(Authorisation a) { permission_.setAnswer(a); }
    void setAuthorisation(Authorisation a) { permission_.set(a); }

    // The view while a scan runs (nullptr otherwise).
    std::shared_ptr<ScannerView> view() const { return view_; }

private:
    void onFrame(const QImage& frame);

    Scheduler& scheduler_;
    std::unique_ptr<FrameSource> frames_;
    KeptCameraPermission permission_;
    std::weak_ptr<Node> stage_;
    const Fonts* fonts_ = nullptr;
    std::shared_ptr<ScannerView> view_;
    CodeReaderFactory readers_;
    std::unique_ptr<CodeReader> reader_;
    bool reading_ = false;
    qint64 nextReadAt_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
