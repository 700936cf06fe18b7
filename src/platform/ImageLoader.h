#pragma once

#include "platform/Http.h"
#include "platform/Images.h"

#include <QCache>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// The real image source: fetches over the app's transport (or reads packaged
// "app:/" files), decodes and fits on the thread pool, and answers on the main
// thread. Decoded images stay in a memory cache (least recently used out first)
// and fetched files in a disk cache, so a second load of an image makes no request;
// loads of one address in flight together share one request. Images larger than
// the decode limits fail as "image too large" without being decoded.
class ImageLoader final : public ImageSource {
public:
    struct Options {
        QString diskCacheDir;                      // empty: no disk cache
        qint64 diskCacheBytes = 50LL * 1024 * 1024;
        qint64 memoryCacheBytes = 48LL * 1024 * 1024;
        int maxDimension = 8192;                   // pixels, either side
        qint64 maxPixels = 24LL * 1000 * 1000;     // width x height
        QString packageRoot;                       // folder of "app:/" files besides the resources (":/")
        int timeoutMs = 15000;
    };

    ImageLoader(HttpTransport& transport, Options options);
    ~ImageLoader() override;

    void load(const ImageRequest& request, Done done) override;

    // Where a packaged "app:/..." path is read from; empty when it can't be.
    QString packagedFile(const QUrl& url) const;

    int requestsSent() const { return requestsSent_; }
    qint64 diskCacheSize() const;
    void clearMemoryCache();

    struct State;

private:
    std::shared_ptr<State> state_;
    int requestsSent_ = 0;
};
