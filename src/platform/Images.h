#pragma once

#include "display/ImageFit.h"
#include "runtime/Scheduler.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// An image load. The url is a full http(s) address or a packaged "app:/..." path.
struct ImageRequest {
    QUrl url;
    QUrl fallbackUrl;     // loaded instead when `url` fails
    QSize area;           // pixels; an empty size keeps the image's own size
    ScaleMode scale = ScaleMode::ProportionalInside;
    VAlign vAlign = VAlign::Center;
    HAlign hAlign = HAlign::Center;
    bool crop = true;     // only the part inside the area shows
    bool noCache = false; // a fresh copy, not a cached one
};

struct ImageResult {
    bool ok = false;
    FittedImage fitted;
    QSize sourceSize;      // the decoded image's own size
    QUrl url;              // the address that answered
    bool fromFallback = false;
    bool fromCache = false;
    QString error;         // why it failed
};

// Loads images off the UI thread; `done` runs once, on the main thread, never from
// inside load(). Callers hold only weak references to the view they fill.
class ImageSource {
public:
    using Done = std::function<void(const ImageResult&)>;
    virtual ~ImageSource() = default;
    virtual void load(const ImageRequest& request, Done done) = 0;
};

// Test fake: images by address from a table (an address not in it fails), fitted
// the same way as the real source, answered through the scheduler after `delayMs`.
class FakeImageSource final : public ImageSource {
public:
    explicit FakeImageSource(Scheduler& scheduler) : scheduler_(scheduler) {}
    void load(const ImageRequest& request, Done done) override;

    void add(const QUrl& url, const QImage& image) { images_.insert(url, image); }
    // Every address answers with a solid image of this size (tests that don't care).
    void setAnyImage(QSize size, QColor colour);
    void setDelay(qint64 ms) { delayMs_ = ms; }
    const QList<ImageRequest>& requests() const { return requests_; }

private:
    Scheduler& scheduler_;
    QHash<QUrl, QImage> images_;
    QImage any_;
    qint64 delayMs_ = 0;
    QList<ImageRequest> requests_;
};
