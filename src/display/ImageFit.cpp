#include "display/ImageFit.h"

#include "display/LargeImage.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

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

// The smallest rectangle holding every pixel of `image` that is not wholly transparent
// (empty when there is none); `clear` tells a row's pixel at x apart.
template <typename Pixel, typename Clear>
QRect paintedRectOf(const QImage& image, Clear clear)
{
    const int w = image.width();
    const int h = image.height();
    const auto row = [&](int y) { return reinterpret_cast<const Pixel*>(image.constScanLine(y)); };
    const auto blank = [&](int y) { return std::all_of(row(y), row(y) + w, clear); };
    int top = 0;
    while (top < h && blank(top))
        ++top;
    if (top == h)
        return {};
    int bottom = h - 1;
    while (blank(bottom))
        --bottom;
    int left = w;
    int right = -1;
    for (int y = top; y <= bottom && (left > 0 || right < w - 1); ++y) {
        const Pixel* r = row(y);
        left = int(std::find_if_not(r, r + left, clear) - r);
        for (int x = w - 1; x > right; --x)
            if (!clear(r[x])) {
                right = x;
                break;
            }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// What of `image` is painted: the whole image when it has no transparent pixels to find.
QRect paintedRect(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Indexed8: {
        bool clear[256] = {};
        bool any = false;
        const QList<QRgb> table = image.colorTable();
        for (int i = 0; i < std::min<int>(256, int(table.size())); ++i)
            any |= clear[i] = qAlpha(table[i]) == 0;
        return any ? paintedRectOf<uchar>(image, [&clear](uchar p) { return clear[p]; }) : image.rect();
    }
    case QImage::Format_ARGB32:
        return paintedRectOf<QRgb>(image, [](QRgb p) { return qAlpha(p) == 0; });
    case QImage::Format_ARGB32_Premultiplied:
        return paintedRectOf<QRgb>(image, [](QRgb p) { return p == 0; });
    default:
        return image.rect();
    }
}

// The span of a scaled axis `sw` -> `dw` that covers [from, to) of the source with
// `margin` source pixels to spare, cut where a source pixel and a made pixel begin at
// the same place: there, scaling the span alone makes the pixels of the whole.
struct Span {
    int from = 0, to = 0;     // source
    int dFrom = 0, dTo = 0;   // made
};
Span alignedSpan(int from, int to, int sw, int dw, int margin)
{
    const int g = std::gcd(sw, dw);
    const int unit = sw / g;
    const int dUnit = dw / g;
    const int a = std::max(0, from - margin) / unit;
    const int b = (std::min(sw, to + margin) + unit - 1) / unit;
    return {a * unit, std::min(sw, b * unit), a * dUnit, std::min(dw, b * dUnit)};
}

// `source` smoothly scaled to `size`, in colour. A picture on a larger transparent canvas
// (a logo in the middle of its frame) is scaled only around what is painted: a scale
// costs per pixel it makes, and around the picture the canvas stays clear either way.
QImage scaledSmooth(const QImage& source, QSize size)
{
    const auto whole = [&] {
        return (source.format() == QImage::Format_Indexed8 ? inColour(source) : source)
            .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    constexpr qint64 kFewestPixels = 64 * 1024; // below, the search costs what it saves
    if (!source.hasAlphaChannel() || qint64(size.width()) * size.height() < kFewestPixels)
        return whole();
    const QRect painted = paintedRect(source);
    if (painted.isEmpty() || painted == source.rect())
        return whole();
    const int sw = source.width();
    const int sh = source.height();
    // Room for what a made pixel reads of its neighbours, scaling up or down.
    const int mx = (sw + size.width() - 1) / size.width() + 2;
    const int my = (sh + size.height() - 1) / size.height() + 2;
    const Span x = alignedSpan(painted.left(), painted.right() + 1, sw, size.width(), mx);
    const Span y = alignedSpan(painted.top(), painted.bottom() + 1, sh, size.height(), my);
    constexpr int kMostKeptPercent = 60;
    if (qint64(x.to - x.from) * (y.to - y.from) * 100 > qint64(sw) * sh * kMostKeptPercent)
        return whole();
    QImage piece = source.copy(x.from, y.from, x.to - x.from, y.to - y.from);
    if (piece.format() == QImage::Format_Indexed8)
        piece = inColour(piece);
    piece = piece.scaled(x.dTo - x.dFrom, y.dTo - y.dFrom, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out = LargeImage::make(size, piece.format());
    if (out.isNull() || piece.depth() != 32)
        return whole();
    out.setDevicePixelRatio(piece.devicePixelRatio());
    out.fill(0);
    const size_t rowBytes = size_t(piece.width()) * 4;
    for (int r = 0; r < piece.height(); ++r)
        std::memcpy(out.scanLine(y.dFrom + r) + qsizetype(x.dFrom) * 4, piece.constScanLine(r), rowBytes);
    return out;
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
    if (source.format() == QImage::Format_Indexed8 && scaled == source.size())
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
        return {scaledSmooth(source, scaled), {x, y}};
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
    return {part(scaledSmooth(source, scaled), shown), visible.topLeft()};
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
