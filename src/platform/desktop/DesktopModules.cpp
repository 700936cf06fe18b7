#include "platform/desktop/DesktopModules.h"

#include "platform/desktop/StageWindow.h"
#include "platform/desktop/modules/MediaModule.h"
#include "platform/desktop/modules/WebViewModule.h"
#include "runtime/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibrary>

#include <malloc.h>
#include <unistd.h>

#include <vector>

QStringList DesktopModules::folders()
{
    QStringList out;
    if (QCoreApplication::instance())
        out << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("modules"));
    out << QStringLiteral(SELVOR_MODULE_DIR);
    return out;
}

QFunctionPointer DesktopModules::resolve(const char* module, const char* symbol)
{
    // Loaded once for the process, as the system loads libraries; never unloaded (the
    // objects they made may outlive whoever asked).
    static auto* loaded = new QHash<QByteArray, QLibrary*>;
    const QByteArray name(module);
    auto it = loaded->find(name);
    if (it == loaded->end()) {
        QLibrary* lib = nullptr;
        for (const QString& folder : folders()) {
            auto candidate = std::make_unique<QLibrary>(QDir(folder).filePath(QString::fromLatin1(module)));
            if (candidate->load()) {
                lib = candidate.release();
                break;
            }
        }
        if (!lib)
            qCWarning(lcPlatform).noquote() << "desktop module" << name << "not found in"
                                            << folders().join(QStringLiteral(", "));
        it = loaded->insert(name, lib);
    }
    return *it ? (*it)->resolve(symbol) : nullptr;
}

void prepareDesktopProcess()
{
    // Screen-sized pictures (layers, backgrounds) come and go: kept off the allocator's
    // pools, the memory of one goes back to the system when it does, instead of staying
    // with the process at its peak. Smaller ones (rows, texts, masks) are reused there.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    // What a frame lets go of (the pictures of rows and texts that left, a list cleared)
    // stays with the process up to this much for the next frame to reuse: handing it back
    // and asking again costs a first touch of every page, more than drawing into them.
    // FreedMemory gives it back once drawing pauses and when a screen has been left.
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
    // Threads other than the main one (decoding, fitting, Qt's painting helpers) share one
    // arena: each arena of its own keeps freed memory of its own, and pictures made on a
    // thread are freed on the main one long after.
    mallopt(M_ARENA_MAX, 2);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// ------------------------------------------------------------------ the web view

LazyWebView::LazyWebView(UrlOpener* opener, DesktopWebViewOptions options)
    : WebView(opener), opener_(opener), options_(std::move(options))
{
}

LazyWebView::~LazyWebView()
{
    if (view_)
        view_->setDispatchObserver({});
}

void LazyWebView::attach(StageWindow* window)
{
    window_ = window;
    if (view_ && window_) {
        using Attach = void (*)(WebView*, StageWindow*);
        if (const auto attachFn = reinterpret_cast<Attach>(DesktopModules::resolve("selvor_webview", "selvor_webview_attach")))
            attachFn(view_.get(), window_);
    }
}

std::unique_ptr<WebView> LazyWebView::makeAnother()
{
    DesktopWebViewOptions options = options_;
    options.storageDir.clear();
    auto view = std::make_unique<LazyWebView>(opener_, options);
    view->attach(window_);
    return view;
}

bool LazyWebView::ensure()
{
    if (view_ || tried_)
        return bool(view_);
    tried_ = true;
    using Create = WebView* (*)(UrlOpener*, const DesktopWebViewOptions*);
    const auto createFn = reinterpret_cast<Create>(DesktopModules::resolve("selvor_webview", "selvor_webview_create"));
    if (!createFn)
        return false;
    view_.reset(createFn(opener_, &options_));
    // What the made view raises, its listeners here hear.
    view_->setDispatchObserver([this](const Event& e) {
        Event again(e.type(), e.fields());
        dispatch(again);
    });
    attach(window_);
    return true;
}

void LazyWebView::initialize(const QString& userAgent)
{
    if (ensure())
        view_->initialize(userAgent);
}

void LazyWebView::create(const QRectF& viewport, const WebViewSettings& settings)
{
    if (ensure())
        view_->create(viewport, settings);
}

void LazyWebView::setViewport(const QRectF& viewport)
{
    if (view_)
        view_->setViewport(viewport);
}

void LazyWebView::setX(double x)
{
    if (view_)
        view_->setX(x);
}

void LazyWebView::setVisible(bool visible)
{
    if (view_)
        view_->setVisible(visible);
}

void LazyWebView::loadUrl(const QUrl& url)
{
    if (ensure())
        view_->loadUrl(url);
}

void LazyWebView::loadDocument(const QString& html)
{
    if (ensure())
        view_->loadDocument(html);
}

void LazyWebView::evaluate(const QString& script)
{
    if (view_)
        view_->evaluate(script);
}

// ------------------------------------------------------------------ the camera

LazyCameraFrames::LazyCameraFrames() = default;

LazyCameraFrames::~LazyCameraFrames() = default;

FrameSource* LazyCameraFrames::camera() const
{
    if (!camera_ && !tried_) {
        tried_ = true;
        using Create = FrameSource* (*)();
        if (const auto createFn = reinterpret_cast<Create>(DesktopModules::resolve("selvor_media", "selvor_camera_create")))
            camera_.reset(createFn());
    }
    return camera_.get();
}

bool LazyCameraFrames::available() const
{
    const FrameSource* c = camera();
    return c && c->available();
}

void LazyCameraFrames::start(FrameFn onFrame)
{
    if (FrameSource* c = camera())
        c->start(std::move(onFrame));
}

void LazyCameraFrames::stop()
{
    if (camera_)
        camera_->stop();
}

void LazyCameraFrames::release()
{
    if (camera_)
        camera_->release();
}

std::unique_ptr<VideoPlayer> LazyVideoService::createPlayer()
{
    using Create = VideoPlayer* (*)();
    const auto createFn = reinterpret_cast<Create>(DesktopModules::resolve("selvor_media", "selvor_video_create"));
    return std::unique_ptr<VideoPlayer>(createFn ? createFn() : nullptr);
}

// ------------------------------------------------------------------ code readers

CodeReaderFactory lazyCodeReaders()
{
    return [](const QList<int>& symbologies) -> std::unique_ptr<CodeReader> {
        using Create = CodeReader* (*)(const int*, int);
        const auto createFn = reinterpret_cast<Create>(DesktopModules::resolve("selvor_codes", "selvor_codes_reader_create"));
        if (!createFn)
            return nullptr;
        const std::vector<int> list(symbologies.begin(), symbologies.end());
        return std::unique_ptr<CodeReader>(createFn(list.data(), int(list.size())));
    };
}

// ------------------------------------------------------------------ positions

bool systemPositionPluginInstalled()
{
    for (const QString& folder : QCoreApplication::libraryPaths()) {
        const QDir dir(QDir(folder).filePath(QStringLiteral("position")));
        for (const QString& name : dir.entryList({QStringLiteral("*.so")}, QDir::Files))
            if (!name.contains(QLatin1String("nmea")))
                return true;
    }
    return false;
}

std::unique_ptr<LazyPositionSource> LazyPositionSource::system(Scheduler& scheduler)
{
    return std::unique_ptr<LazyPositionSource>(new LazyPositionSource(scheduler, {}, false));
}

std::unique_ptr<LazyPositionSource> LazyPositionSource::replay(Scheduler& scheduler, QByteArray nmea)
{
    return std::unique_ptr<LazyPositionSource>(new LazyPositionSource(scheduler, std::move(nmea), true));
}

LazyPositionSource::LazyPositionSource(Scheduler& scheduler, QByteArray nmea, bool replay)
    : scheduler_(scheduler), nmea_(std::move(nmea)), replay_(replay)
{
}

LazyPositionSource::~LazyPositionSource()
{
    if (made_ && listener_)
        made_->removeListener(listener_);
}

bool LazyPositionSource::available() const
{
    if (tried_)
        return made_ && made_->available();
    return replay_ ? !nmea_.isEmpty() : systemPositionPluginInstalled();
}

bool LazyPositionSource::ensure()
{
    if (made_ || tried_)
        return bool(made_);
    tried_ = true;
    PositionSource* made = nullptr;
    if (replay_) {
        using Replay = PositionSource* (*)(Scheduler*, const char*, long long);
        if (const auto fn = reinterpret_cast<Replay>(DesktopModules::resolve("selvor_location", "selvor_location_replay")))
            made = fn(&scheduler_, nmea_.constData(), nmea_.size());
    } else {
        using System = PositionSource* (*)(Scheduler*);
        if (const auto fn = reinterpret_cast<System>(DesktopModules::resolve("selvor_location", "selvor_location_system")))
            made = fn(&scheduler_);
    }
    made_.reset(made);
    nmea_.clear();
    if (!made_) {
        qCInfo(lcPlatform) << "location: no position source";
        return false;
    }
    listener_ = made_->addListener(PositionEvent, [this](Event& e) {
        Event again(e.type(), e.fields());
        dispatch(again);
    });
    return true;
}

void LazyPositionSource::start(const LocationRequest& request)
{
    if (ensure())
        made_->start(request);
}

void LazyPositionSource::stop()
{
    if (made_)
        made_->stop();
}
