/*
 * Answers image requests from a table of pictures keyed by address. The lookup and the fit happen
 * inside load(), but the result reaches the callback through the scheduler, delayMs_ later.
 */
#include "platform/Images.h"

void FakeImageSource::setAnyImage(QSize size, QColor colour)
{
    any_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    any_.fill(colour);
}

void FakeImageSource::load(const ImageRequest& request, Done done)
{
    requests_.append(request);
    ImageResult r;
    QImage src = images_.value(request.url);
    if (src.isNull() && !request.fallbackUrl.isEmpty() && images_.contains(request.fallbackUrl)) {
        src = images_.value(request.fallbackUrl);
        r.fromFallback = true;
    }
    // Tried only after both addresses, so once any_ holds a picture no address fails as "not
    // found".
    if (src.isNull())
        src = any_;
    if (src.isNull()) {
        r.error = QStringLiteral("not found");
    } else {
        r.ok = true;
        r.url = r.fromFallback ? request.fallbackUrl : request.url;
        r.sourceSize = src.size();
        r.fitted = ImageFit::fit(src, request.area, request.scale, request.vAlign, request.hAlign, request.crop);
    }
    scheduler_.callLater(delayMs_, [r, done = std::move(done)] {
        if (done)
            done(r);
    });
}
