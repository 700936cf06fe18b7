/*
 * Blurs images in place with repeated box averages along rows and then columns, and builds tinted
 * shadows from an image's alpha. A shadow shifts the alpha into a one-channel plane, blurs that
 * plane, colours it and, unless the object is hidden, draws the source on top. Image sizes never
 * change, so whatever spreads past an edge is lost; callers need to add the shadow margins around
 * the content first.
 */
#include "display/Blur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Blur {

namespace {

// One pass of a box of 2r+1 over `count` samples of `channels` interleaved bytes,
// `stride` bytes apart; zeros beyond both ends.
template <int channels>
void boxLine(uchar* data, int count, int stride, int r, std::vector<int>& sums, std::vector<uchar>& line)
{
    const int window = 2 * r + 1;
    // The results overwrite data while later sums still need the old samples, so the line is
    // copied first.
    line.resize(std::size_t(count) * channels);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c)
            line[std::size_t(i) * channels + c] = data[std::size_t(i) * stride + c];
    sums.assign(channels, 0);
    // Window for sample 0 covers [-r, r].
    for (int i = 0; i <= r && i < count; ++i)
        for (int c = 0; c < channels; ++c)
            sums[c] += line[std::size_t(i) * channels + c];
    for (int i = 0; i < count; ++i) {
        // Half the window is added to round to nearest. The divisor stays the full window at the
        // ends, so edges fade: with r = 1, a line of 255s starts with (510 + 1) / 3 = 170.
        for (int c = 0; c < channels; ++c)
            data[std::size_t(i) * stride + c] = uchar((sums[c] + window / 2) / window);
        // Indexes past either end stand for zeros that were never summed, so they are skipped;
        // this also holds when r exceeds count.
        const int add = i + r + 1;
        const int drop = i - r;
        for (int c = 0; c < channels; ++c) {
            if (add < count)
                sums[c] += line[std::size_t(add) * channels + c];
            if (drop >= 0)
                sums[c] -= line[std::size_t(drop) * channels + c];
        }
    }
}

template <int channels>
void boxImage(QImage& img, int rx, int ry, int passes)
{
    const int w = img.width();
    const int h = img.height();
    const int bpl = int(img.bytesPerLine());
    uchar* bits = img.bits();
    std::vector<int> sums;
    std::vector<uchar> line;
    for (int p = 0; p < passes; ++p) {
        if (rx > 0)
            for (int y = 0; y < h; ++y)
                boxLine<channels>(bits + std::size_t(y) * bpl, w, channels, rx, sums, line);
        // Columns step by bytesPerLine, since rows may be padded beyond their pixels.
        if (ry > 0)
            for (int x = 0; x < w; ++x)
                boxLine<channels>(bits + std::size_t(x) * channels, h, bpl, ry, sums, line);
    }
}

} // namespace

// The amount is a full width, halved and truncated: 5 gives 2, and anything above 255 gives 127.
int radiusFor(double amount)
{
    if (!std::isfinite(amount) || amount < 2)
        return 0;
    return int(std::min(amount, 255.0) / 2);
}

// Each pass reaches one radius further: amount 10 over 3 passes spreads 15 pixels.
int spread(double amount, int passes) { return radiusFor(amount) * std::max(1, passes); }

void box(QImage& image, int radiusX, int radiusY, int passes)
{
    if (image.isNull() || passes < 1 || (radiusX <= 0 && radiusY <= 0))
        return;
    radiusX = std::max(0, radiusX);
    radiusY = std::max(0, radiusY);
    if (image.format() == QImage::Format_Alpha8) {
        boxImage<1>(image, radiusX, radiusY, passes);
        return;
    }
    // Premultiplied colours let the channels be averaged independently without transparent pixels
    // tinting their neighbours.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    boxImage<4>(image, radiusX, radiusY, passes);
}

// The offset widens only the side it points to: spread 6 with x offset 4 gives left 6, right 10.
QMargins shadowMargins(const Shadow& s)
{
    const int sx = spread(s.blurX, s.passes);
    const int sy = spread(s.blurY, s.passes);
    return QMargins(sx + std::max(0, -s.offset.x()), sy + std::max(0, -s.offset.y()), sx + std::max(0, s.offset.x()),
                    sy + std::max(0, s.offset.y()));
}

void shadow(QImage& image, const Shadow& s)
{
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();

    // The alpha plane, moved by the offset.
    QImage plane(w, h, QImage::Format_Alpha8);
    // New image memory is uninitialised, and pixels the offset leaves uncovered are not written
    // below.
    plane.fill(0);
    const int dx = s.offset.x();
    const int dy = s.offset.y();
    for (int y = 0; y < h; ++y) {
        const int sy = y - dy;
        if (sy < 0 || sy >= h)
            continue;
        const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(sy));
        uchar* dst = plane.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int sx = x - dx;
            if (sx >= 0 && sx < w)
                dst[x] = uchar(qAlpha(src[sx]));
        }
    }
    box(plane, radiusFor(s.blurX), radiusFor(s.blurY), std::max(1, s.passes));

    const double gain = std::max(0.0, s.strength) * std::clamp(s.alpha, 0.0, 1.0) * s.color.alphaF();
    const int r = s.color.red(), g = s.color.green(), b = s.color.blue();
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const uchar* a = plane.constScanLine(y);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Strength can push the gain above 1, hence the cap: at gain 2, 100 becomes 200 and
            // 200 becomes 255.
            const int alpha = std::min(255, int(std::lround(a[x] * gain)));
            // Colour is scaled by alpha because the output format is premultiplied.
            dst[x] = qRgba(r * alpha / 255, g * alpha / 255, b * alpha / 255, alpha);
        }
    }
    if (!s.hideObject) {
        QPainter p(&out);
        p.drawImage(0, 0, image);
    }
    image = out;
}

} // namespace Blur
