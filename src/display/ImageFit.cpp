#include "display/ImageFit.h"

#include "display/LargeImage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

template <typename Pixel>
bool rowsAreUniformIn(const QImage& image)
{
    const int w = image.width();
    for (int y = 0, h = image.height(); y < h; ++y) {
        const auto* row = reinterpret_cast<const Pixel*>(image.constScanLine(y));
        if (std::find_if(row + 1, row + w, [first = row[0]](Pixel p) { return p != first; }) != row + w)
            return false;
    }
    return true;
}

// True when every row of `image` is one colour (a vertical gradient, a flat fill); in a
// palette picture, one colour index.
bool rowsAreUniform(const QImage& image)
{
    if (image.width() < 2)
        return false;
    if (image.format() == QImage::Format_Indexed8)
        return rowsAreUniformIn<uchar>(image);
    return image.depth() == 32 && rowsAreUniformIn<quint32>(image);
}

// A palette picture in 32 bits, without alpha when its colours are opaque.
QImage inColour(const QImage& palette)
{
    return palette.convertToFormat(palette.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
}

// Wider pictures of one-colour rows are kept as a strip this wide.
constexpr int kRowsStripWidth = 128;

void fillRows(QImage& out, const QImage& column, int firstRow)
{
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(out.scanLine(y));
        std::fill(row, row + out.width(), reinterpret_cast<const quint32*>(column.constScanLine(firstRow + y))[0]);
    }
}

// The part `shown` of `source` smoothly scaled up in width to `size`, when every row of
// it is one colour: only a narrow strip is scaled, and each of its rows fills the row it
// becomes. Widening a one-colour row interpolates between equal pixels, so the pixels are
// those of the whole image scaled; a background gradient filling a screen costs a fill,
// not a scale, and no more than what shows of it is ever made. A wide part is kept as a
// strip of its rows: a screen-sized picture is then neither allocated nor touched.
FittedImage scaledUniformRows(const QImage& source, QSize size, const QRect& shown, QPoint offset)
{
    QImage strip = source.copy(0, 0, 2, source.height());
    if (strip.format() == QImage::Format_Indexed8)
        strip = inColour(strip);
    const QImage column = strip.scaled(QSize(4, size.height()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const bool asStrip = shown.width() > 2 * kRowsStripWidth;
    QImage out = asStrip ? QImage(QSize(kRowsStripWidth, shown.height()), column.format())
                         : LargeImage::make(shown.size(), column.format());
    out.setDevicePixelRatio(source.devicePixelRatio());
    if (out.isNull() || column.height() != size.height())
        return {ImageFit::part((source.format() == QImage::Format_Indexed8 ? inColour(source) : source)
                                   .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                               shown),
                offset};
    fillRows(out, column, shown.y());
    return {out, offset, asStrip ? shown.width() : 0};
}

bool widensUniformRows(const QImage& source, QSize size)
{
    return size.width() > source.width() && rowsAreUniform(source);
}

} // namespace

namespace ImageFit {

ScaleMode scaleMode(const QString& name)
{
    // "cover" (the promotion page's divider strip) fills the box as proportionalOutside does.
    if (name == QLatin1String("proportionalOutside") || name == QLatin1String("cover"))
        return ScaleMode::ProportionalOutside;
    if (name == QLatin1String("stretch"))
        return ScaleMode::Stretch;
    if (name == QLatin1String("none"))
        return ScaleMode::None;
    return ScaleMode::ProportionalInside;
}

VAlign vAlign(const QString& name)
{
    if (name == QLatin1String("top"))
        return VAlign::Top;
    if (name == QLatin1String("bottom"))
        return VAlign::Bottom;
    return VAlign::Center;
}

HAlign hAlign(const QString& name)
{
    if (name == QLatin1String("left"))
        return HAlign::Left;
    if (name == QLatin1String("right"))
        return HAlign::Right;
    return HAlign::Center;
}

FittedImage fit(const QImage& source, QSize area, ScaleMode mode, VAlign v, HAlign h, bool crop)
{
    if (source.isNull())
        return {};
    if (area.width() <= 0 || area.height() <= 0)
        return {source.format() == QImage::Format_Indexed8 ? inColour(source) : source, {0, 0}};

    const double sx = double(area.width()) / source.width();
    const double sy = double(area.height()) / source.height();
    QSize scaled;
    switch (mode) {
    case ScaleMode::ProportionalInside: {
        const double s = std::min(sx, sy);
        scaled = QSize(std::max(1, int(std::lround(source.width() * s))), std::max(1, int(std::lround(source.height() * s))));
        break;
    }
    case ScaleMode::ProportionalOutside: {
        const double s = std::max(sx, sy);
        scaled = QSize(std::max(1, int(std::lround(source.width() * s))), std::max(1, int(std::lround(source.height() * s))));
        break;
    }
    case ScaleMode::Stretch:
        scaled = area;
        break;
    case ScaleMode::None:
        scaled = source.size();
        break;
    }

    // A palette picture is fitted in colour; one of one-colour rows widened from a strip
    // of it, never converted whole.
    const bool uniformRows = scaled != source.size() && widensUniformRows(source, scaled);
    if (source.format() == QImage::Format_Indexed8 && !uniformRows)
        return fit(inColour(source), area, mode, v, h, crop);

    const int freeX = area.width() - scaled.width();
    const int freeY = area.height() - scaled.height();
    const int x = h == HAlign::Left ? 0 : h == HAlign::Right ? freeX : freeX / 2;
    const int y = v == VAlign::Top ? 0 : v == VAlign::Bottom ? freeY : freeY / 2;

    if (!crop || (x >= 0 && y >= 0 && freeX >= x && freeY >= y)) {
        if (scaled == source.size())
            return {source, {x, y}};
        if (uniformRows)
            return scaledUniformRows(source, scaled, QRect(QPoint(0, 0), scaled), {x, y});
        return {source.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), {x, y}};
    }

    // Keep only what lies inside the area.
    const QRect visible = QRect(QPoint(x, y), scaled).intersected(QRect(QPoint(0, 0), area));
    if (visible.isEmpty())
        return {};
    const QRect shown = visible.translated(-x, -y);
    if (scaled == source.size())
        return {part(source, shown), visible.topLeft()};
    if (uniformRows)
        return scaledUniformRows(source, scaled, shown, visible.topLeft());
    return {part(source.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), shown), visible.topLeft()};
}

QImage widenedRows(const QImage& strip, int width)
{
    QImage out = LargeImage::make(QSize(width, strip.height()), strip.format());
    if (out.isNull())
        return out;
    out.setDevicePixelRatio(strip.devicePixelRatio());
    fillRows(out, strip, 0);
    return out;
}

QImage part(const QImage& image, const QRect& rect)
{
    const QRect r = rect.intersected(image.rect());
    if (r.isEmpty())
        return {};
    // When little is cut off (a row's picture cropped at its sides), the part is a view
    // into the image's own pixels, which it keeps: copying costs more than the pixels cut
    // off take. Cut off from a picture the size of a screen, they are worth a copy.
    const int depth = image.depth();
    const qint64 kept = qint64(r.width()) * r.height();
    const qint64 whole = qint64(image.width()) * image.height();
    constexpr qint64 kMostCutOffBytes = 512 * 1024;
    if (depth < 8 || (depth % 8) != 0 || kept * 4 < whole * 3 || (whole - kept) * (depth / 8) > kMostCutOffBytes)
        return image.copy(r);
    auto* owner = new QImage(image);
    const uchar* first = owner->constBits() + qsizetype(r.y()) * owner->bytesPerLine() + qsizetype(r.x()) * (depth / 8);
    QImage view(first, r.width(), r.height(), owner->bytesPerLine(), owner->format(),
                [](void* held) { delete static_cast<QImage*>(held); }, owner);
    view.setDevicePixelRatio(image.devicePixelRatio());
    return view;
}

} // namespace ImageFit

QSize FittedImage::size() const
{
    return rowsWidth > 0 ? QSize(rowsWidth, image.height()) : image.size();
}

QImage FittedImage::picture() const
{
    return rowsWidth > 0 ? ImageFit::widenedRows(image, rowsWidth) : image;
}
