#pragma once

#include "platform/Http.h"
#include "platform/Images.h"

#include <QCache>
#include <QHash>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

// The real image source: fetches over the app's transport (or reads packaged
// "app:/" files), decodes and fits on the thread pool, and answers on the main
// thread. Fitted images stay in a memory cache bounded by bytes (least recently
// used out first; a decoded source is dropped once fitted) and fetched files in a
// disk cache, so a second load of an image makes no request and, fitted alike, no
// decoding either; loads of one address in flight together share one request and
// one fit per size. Images larger than the decode limits fail as "image too large"
// without being decoded.
class ImageLoader final : public ImageSource {
public:
    struct Options {
        QString diskCacheDir;                      // empty: no disk cache
        qint64 diskCacheBytes = 50LL * 1024 * 1024;
        qint64 memoryCacheBytes = screensOfPixels(QSize(1080, 2340));
        int maxDimension = 8192;                   // pixels, either side
        qint64 maxPixels = 24LL * 1000 * 1000;     // width x height
        QString packageRoot;                       // folder of "app:/" files besides the resources (":/")
        int timeoutMs = 15000;
    };

    // Bytes of `screens` screens of this size in pixels: what the memory cache keeps.
    static constexpr qint64 screensOfPixels(QSize screen, int screens = 2)
    {
        return qint64(screens) * screen.width() * screen.height() * 4;
    }

    ImageLoader(HttpTransport& transport, Options options);
    ~ImageLoader() override;

    void load(const ImageRequest& request, Done done) override;

    // Where a packaged "app:/..." path is read from; empty when it can't be.
    QString packagedFile(const QUrl& url) const;

    int requestsSent() const { return requestsSent_; }
    qint64 diskCacheSize() const;
    void clearMemoryCache();
    // For a process that ends right after the loader (it leaves without its teardown):
    // going, the loader drops the work not started and does not wait for the decodes
    // and fits under way, whose threads then end with the process.
    void leaveRunningWorkToTheProcessEnd();

    struct State;

private:
    std::shared_ptr<State> state_;
    int requestsSent_ = 0;
};
