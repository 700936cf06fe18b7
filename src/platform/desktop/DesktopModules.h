#pragma once

#include "platform/CodeReader.h"
#include "platform/CodeScanner.h"
#include "platform/Location.h"
#include "platform/VideoPlayer.h"
#include "platform/WebView.h"
#include "platform/desktop/DesktopWebViewOptions.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class StageWindow;

// The desktop's modules: shared libraries of the build that the app loads when it
// first needs what they hold, so that their libraries cost the start nothing:
// libselvor_media (QtMultimedia: sounds, the camera and videos), libselvor_webview (Qt
// WebEngine), libselvor_codes (zxing-cpp: the scanner's reader) and libselvor_location
// (QtPositioning: positions). They are looked for beside the executable ("modules/"), then in the
// build's module folder; they use the executable's own code (it exports it).
namespace DesktopModules {
QStringList folders();
// A function of a module, loading the module the first time; nullptr, with a log
// line once per module, when it can't be had.
QFunctionPointer resolve(const char* module, const char* symbol);
} // namespace DesktopModules

// The web view, made from the web view module when the first page asks for the
// service (initialize); until then it answers as a view not yet made. Its events
// are the made view's, raised again on this object.
class LazyWebView final : public WebView {
public:
    LazyWebView(UrlOpener* opener, DesktopWebViewOptions options);
    ~LazyWebView() override;

    // The desktop window whose native-view layer shows the view (now or once made).
    void attach(StageWindow* window);
    // The view the module made; nullptr before the first initialize().
    WebView* made() const { return view_.get(); }

    void initialize(const QString& userAgent) override;
    bool initialized() const override { return view_ && view_->initialized(); }
    void create(const QRectF& viewport, const WebViewSettings& settings) override;
    bool created() const override { return view_ && view_->created(); }
    void setViewport(const QRectF& viewport) override;
    QRectF viewport() const override { return view_ ? view_->viewport() : QRectF(); }
    void setX(double x) override;
    double x() const override { return view_ ? view_->x() : 0; }
    void setVisible(bool visible) override;
    bool visible() const override { return view_ && view_->visible(); }
    void loadUrl(const QUrl& url) override;
    void loadDocument(const QString& html) override;
    void evaluate(const QString& script) override;
    QString title() const override { return view_ ? view_->title() : QString(); }
    QUrl url() const override { return view_ ? view_->url() : QUrl(); }
    QImage snapshot() const override { return view_ ? view_->snapshot() : QImage(); }

protected:
    // Another lazy view: off the record (the app's view keeps the stored profile).
    std::unique_ptr<WebView> makeAnother() override;

private:
    bool ensure();

    UrlOpener* opener_;
    DesktopWebViewOptions options_;
    QPointer<StageWindow> window_;
    std::unique_ptr<WebView> view_;
    bool tried_ = false;
};

// The camera, made from the media module when the scanner first asks about it.
class LazyCameraFrames final : public FrameSource {
public:
    LazyCameraFrames();
    ~LazyCameraFrames() override;

    bool available() const override;
    void start(FrameFn onFrame) override;
    void stop() override;
    void release() override;

private:
    FrameSource* camera() const;

    mutable std::unique_ptr<FrameSource> camera_;
    mutable bool tried_ = false;
};

// Video players (QtVideoPlayer) made by the media module, loaded with the first
// video; none (nullptr) when the module can't be had.
class LazyVideoService final : public VideoService {
public:
    std::unique_ptr<VideoPlayer> createPlayer() override;
};

// Code readers made by the codes module, loaded with the first scan; none (nullptr)
// when the module can't be had.
CodeReaderFactory lazyCodeReaders();

// The device's position from the location module, loaded (and the source made) when
// the app first asks for positions. Until then the system source counts as there when
// Qt has a position plugin installed (looked for, not loaded); a replay as soon as its
// recording was read. Its positions are the made source's, raised again on this object.
class LazyPositionSource final : public PositionSource {
public:
    // The system's default source.
    static std::unique_ptr<LazyPositionSource> system(Scheduler& scheduler);
    // A replay of a recording (NmeaRecording::read checked it).
    static std::unique_ptr<LazyPositionSource> replay(Scheduler& scheduler, QByteArray nmea);
    ~LazyPositionSource() override;

    bool available() const override;
    void start(const LocationRequest& request) override;
    void stop() override;
    bool active() const override { return made_ && made_->active(); }
    // The source the module made; nullptr before the first start.
    PositionSource* made() const { return made_.get(); }

private:
    LazyPositionSource(Scheduler& scheduler, QByteArray nmea, bool replay);
    bool ensure();

    Scheduler& scheduler_;
    QByteArray nmea_;
    bool replay_;
    std::unique_ptr<PositionSource> made_;
    ListenerId listener_ = 0;
    bool tried_ = false;
};

// Whether Qt has a position plugin for the system's source (one that needs no device,
// unlike the NMEA one), without loading it.
bool systemPositionPluginInstalled();

// Process-wide needs, before the QApplication exists: large pictures kept off the
// allocator's pools (their memory goes back when they go); for Qt WebEngine (the
// module comes later) shared GL contexts, and as root (where Chromium's sandbox can't
// run) no sandbox.
void prepareDesktopProcess();
