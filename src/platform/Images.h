#pragma once

#include "platform/Scheduler.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// How a loaded image is fitted into its area.
enum class ScaleMode { ProportionalInside, ProportionalOutside, Stretch, None };
enum class VAlign { Top, Center, Bottom };
enum class HAlign { Left, Center, Right };

namespace ImageFit {
// Names as callers and presets give them; unknown names give the defaults
// ("proportionalInside", "center", "center").
ScaleMode scaleMode(const QString& name);
VAlign vAlign(const QString& name);
HAlign hAlign(const QString& name);
} // namespace ImageFit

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

// A fitted image: `image` is what shows, drawn at `offset` from the area's origin
// (negative when an uncropped image is larger than its area).
struct FittedImage {
    QImage image;
    QPoint offset;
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

namespace ImageFit {
// Fits `source` into `area` (an empty area keeps the source size).
FittedImage fit(const QImage& source, QSize area, ScaleMode mode, VAlign v, HAlign h, bool crop);
} // namespace ImageFit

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
