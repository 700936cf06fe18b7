#pragma once

#include "platform/CodeScanner.h"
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
// libselvor_media (QtMultimedia: sounds and the camera) and libselvor_webview (Qt
// WebEngine). They are looked for beside the executable ("modules/"), then in the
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

// Process-wide needs of Qt WebEngine, before the QApplication exists (the module
// comes later): shared GL contexts, and as root (where Chromium's sandbox can't
// run) no sandbox.
void prepareDesktopProcess();
