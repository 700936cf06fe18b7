/*
 * Builds, chains and applies per-channel multiply-and-offset colour changes, for single colours
 * and for 32-bit pixels. There are two pixel routes: applyTo sends pixels through the multipliers
 * and offsets in transformLines, while overlayPixels first has overlay() restate the transform as
 * one translucent colour and leaves the target alone when that fails. Both work on premultiplied
 * values, where an offset has to be scaled by the pixel's alpha before it is added.
 */
#include "display/ColorTransform.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Rounds first, halves away from zero (127.5 gives 128), then clamps, since a multiplied and
// offset channel may leave 0..255.
int clampByte(double v)
{
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}
} // namespace

ColorTransform ColorTransform::tint(const QColor& colour, double amount)
{
    // NaN and infinity count as 0, which gives the identity. The test comes before the clamp
    // because a NaN would pass through the clamp.
    const double a = std::clamp(std::isfinite(amount) ? amount : 0.0, 0.0, 1.0);
    ColorTransform t;
    // For example, 0.25 towards a red of 200 gives multiplier 0.75 and offset 50, so a red of 100
    // becomes 125.
    t.rm = t.gm = t.bm = 1 - a;
    t.ro = colour.red() * a;
    t.go = colour.green() * a;
    t.bo = colour.blue() * a;
    return t;
}

ColorTransform ColorTransform::brightness(double value)
{
    const double b = std::clamp(std::isfinite(value) ? value : 0.0, -1.0, 1.0);
    ColorTransform t;
    // Darkening only scales, while brightening also adds what the scaling took from white: 0.5
    // gives multiplier 0.5 and offset 127.5, so 0 becomes 128 and 255 stays 255.
    if (b < 0) {
        t.rm = t.gm = t.bm = 1 + b;
    } else if (b > 0) {
        t.rm = t.gm = t.bm = 1 - b;
        t.ro = t.go = t.bo = 255 * b;
    }
    return t;
}

ColorTransform ColorTransform::then(const ColorTransform& o) const
{
    ColorTransform t;
    // Expands (c * m1 + o1) * m2 + o2, so the first offset is scaled by the second multiplier and
    // the order matters. Brightness 0.5 then -0.5 gives multiplier 0.25 and offset 63.75. Nothing
    // is clamped between the two steps, only when the result is applied.
    t.rm = rm * o.rm;
    t.gm = gm * o.gm;
    t.bm = bm * o.bm;
    t.ro = ro * o.rm + o.ro;
    t.go = go * o.gm + o.go;
    t.bo = bo * o.bm + o.bo;
    return t;
}

QColor ColorTransform::apply(const QColor& c) const
{
    if (isIdentity())
        return c;
    return QColor(clampByte(c.red() * rm + ro), clampByte(c.green() * gm + go), clampByte(c.blue() * bm + bo),
                  c.alpha());
}

std::optional<QColor> ColorTransform::overlay() const
{
    // One translucent colour scales all three channels alike, so the multipliers must agree and
    // lie in 0 up to but not including 1. A multiplier of 1 would mean alpha 0 and a division by
    // zero below.
    constexpr double eps = 1e-9;
    if (std::abs(rm - gm) > eps || std::abs(rm - bm) > eps || rm < -eps || rm >= 1 - eps)
        return std::nullopt;
    const double a = 1 - std::max(0.0, rm);
    // Recovers the colour from offset = colour * a: multiplier 0.75 with offset 50 gives a = 0.25
    // and colour 200. A result outside 0..255 is no real colour; the small tolerance admits
    // rounding errors, which the clamps below remove.
    const auto channel = [a](double offset, double* out) {
        *out = offset / a;
        return *out >= -1e-6 && *out <= 255 + 1e-6;
    };
    double r = 0, g = 0, b = 0;
    if (!channel(ro, &r) || !channel(go, &g) || !channel(bo, &b))
        return std::nullopt;
    QColor c;
    c.setRgbF(float(std::clamp(r / 255, 0.0, 1.0)), float(std::clamp(g / 255, 0.0, 1.0)),
              float(std::clamp(b / 255, 0.0, 1.0)), float(std::clamp(a, 0.0, 1.0)));
    return c;
}

void ColorTransform::overlayPixels(const QImage& source, QImage& target, const QRect& part, QPoint at, bool over) const
{
    const std::optional<QColor> colour = overlay();
    // An empty part means the whole source, but a part lying fully outside it leaves nothing to
    // do. After clipping, the first remaining pixel lands on `at`, not the corner that was asked
    // for.
    const QRect r = part.isEmpty() ? source.rect() : part.intersected(source.rect());
    if (!colour || r.isEmpty())
        return;
    // A target that can't hold the result is made anew (an opaque one takes only opaque pixels).
    const bool holds = target.format() == QImage::Format_ARGB32_Premultiplied
        || (target.format() == QImage::Format_RGB32 && source.format() == QImage::Format_RGB32);
    if (&source != &target && (!holds || target.width() < at.x() + r.width() || target.height() < at.y() + r.height()))
        target = QImage(QSize(at.x() + r.width(), at.y() + r.height()), source.format());
    // Each channel c' = (c * (255 - A) + k * a) / 255, rounded, with k the overlay's
    // premultiplied channel (A for alpha) and a the pixel's alpha, so alpha comes out as
    // it was. No sum passes 255 * 255, so 16-bit lanes hold it.
    const quint32 A = quint32(qRound(colour->alphaF() * 255));
    // The two weights add up to 255. With alpha 0.25, A is 64 and ia 191; a colour channel of 200
    // premultiplies to 50, and an opaque 100 gives (19100 + 12750 + 128), which divides down to
    // 125.
    const quint32 ia = 255 - A;
    const auto pre = [A](int c) { return quint16((c * A + 127) / 255); };
    // In memory a pixel is blue, green, red, alpha.
    const quint16 k[4] = {pre(colour->blue()), pre(colour->green()), pre(colour->red()), quint16(A)};
    const int w = r.width();
    uchar* const outBase = target.bits(); // first: in place, the source then reads the detached copy
    const uchar* const inBase = source.constBits();
    const qsizetype outStride = target.bytesPerLine(), inStride = source.bytesPerLine();
    for (int y = 0; y < r.height(); ++y) {
        const auto* in = reinterpret_cast<const quint32*>(inBase + (r.y() + y) * inStride) + r.x();
        auto* out = reinterpret_cast<quint32*>(outBase + (at.y() + y) * outStride) + at.x();
        int x = 0;
#ifdef __SSE2__
        const __m128i zero = _mm_setzero_si128();
        const __m128i inv = _mm_set1_epi16(short(ia));
        const __m128i kk = _mm_setr_epi16(short(k[0]), short(k[1]), short(k[2]), short(k[3]), short(k[0]),
                                          short(k[1]), short(k[2]), short(k[3]));
        const __m128i half = _mm_set1_epi16(128);
        const __m128i full = _mm_set1_epi16(255);
        // Two pixels, one channel a lane; `under` the target's two pixels when laid over them.
        const auto two = [&](__m128i px, const __m128i* under) {
            // Copies lane 3 of each pixel, its alpha, into all four of that pixel's lanes.
            const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, 0xFF), 0xFF);
            __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(px, inv), _mm_mullo_epi16(kk, alpha)), half);
            // With the 128 already added, (t + t / 256) / 256 is a rounded division by 255. The
            // sum stays at or below 65407, so it doesn't overflow the lane.
            t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
            if (!under)
                return t;
            // d * (255 - a) / 255 as the painter's source-over has it: (u + u / 256 + 128) / 256.
            __m128i u = _mm_mullo_epi16(*under, _mm_sub_epi16(full, alpha));
            u = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(u, _mm_srli_epi16(u, 8)), half), 8);
            return _mm_add_epi16(t, u);
        };
        // Takes four pixels a step and leaves up to three for the loop below. Loads and stores are
        // the unaligned kind because a row may start at any pixel.
        for (; x + 4 <= w; x += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            __m128i lo, hi;
            if (over) {
                const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
                const __m128i dlo = _mm_unpacklo_epi8(d, zero), dhi = _mm_unpackhi_epi8(d, zero);
                lo = two(_mm_unpacklo_epi8(v, zero), &dlo);
                hi = two(_mm_unpackhi_epi8(v, zero), &dhi);
            } else {
                lo = two(_mm_unpacklo_epi8(v, zero), nullptr);
                hi = two(_mm_unpackhi_epi8(v, zero), nullptr);
            }
            // Packing saturates at 255, as std::min does in the scalar loop.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
        }
#endif
        // Finishes the row, or does all of it without SSE2. The integer steps match the vector
        // ones, so a pixel's result doesn't depend on which loop reached it; keep the two in step.
        for (; x < w; ++x) {
            const quint32 p = in[x];
            const quint32 a = p >> 24;
            const quint32 d = over ? out[x] : 0;
            quint32 o = 0;
            for (int c = 0; c < 4; ++c) {
                // Goes from the lowest byte up, the order of k: blue, green, red, alpha.
                const quint32 t = ((p >> (8 * c)) & 0xFF) * ia + k[c] * a + 128;
                quint32 v = (t + (t >> 8)) >> 8;
                if (over) {
                    const quint32 u = ((d >> (8 * c)) & 0xFF) * (255 - a);
                    v += (u + (u >> 8) + 128) >> 8;
                }
                o |= std::min<quint32>(v, 255) << (8 * c);
            }
            out[x] = o;
        }
    }
}

namespace {

// Per-channel tables for opaque pixels, each value already in its place in the pixel;
// the rare partly transparent pixel (soft edges, glyphs) is worked out on its own.
struct Tables {
    quint32 r[256], g[256], b[256];
};

// Transforms the rect `part` of `source` into `out` from its top-left (the same image
// and rect for in place).
void transformLines(const ColorTransform& t, const QImage& source, const QRect& part, QImage& out)
{
    Tables lut;
    // Uses the same rounding and clamping as apply(), so opaque pixels match it exactly. The
    // shifts let the loop join three lookups with a plain OR.
    for (int c = 0; c < 256; ++c) {
        lut.r[c] = quint32(clampByte(c * t.rm + t.ro)) << 16;
        lut.g[c] = quint32(clampByte(c * t.gm + t.go)) << 8;
        lut.b[c] = quint32(clampByte(c * t.bm + t.bo));
    }
    // In place, a line is written at the part's own position; otherwise the part's corner goes to
    // the output's corner.
    const bool inPlace = &source == &out;
    const int w = part.width();
    for (int y = 0; y < part.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(inPlace ? part.y() + y : y)) + (inPlace ? part.x() : 0);
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(part.y() + y)) + part.x();
        for (int x = 0; x < w; ++x) {
            const QRgb p = in[x];
            const quint32 a = p >> 24;
            if (a == 255) {
                line[x] = 0xFF000000u | lut.r[(p >> 16) & 0xFF] | lut.g[(p >> 8) & 0xFF] | lut.b[p & 0xFF];
            } else if (a == 0) {
                // A fully transparent pixel stays zero, or an offset would put colour where there
                // is no coverage.
                line[x] = 0;
            } else {
                // Premultiplied: c_p' = m * c_p + o * a, so no division is needed.
                const double af = a / 255.0;
                // Capping at the alpha keeps the premultiplied rule that no channel exceeds it.
                // With alpha 128, multiplier 0.5 and offset 127.5, a channel of 100 becomes 50 +
                // 64 = 114.
                const int r = std::min(int(a), clampByte(qRed(p) * t.rm + t.ro * af));
                const int g = std::min(int(a), clampByte(qGreen(p) * t.gm + t.go * af));
                const int b = std::min(int(a), clampByte(qBlue(p) * t.bm + t.bo * af));
                line[x] = qRgba(r, g, b, int(a));
            }
        }
    }
}

// Both formats hold four bytes a pixel with alpha in the top byte, which transformLines relies on;
// RGB32 has 255 there and so takes the opaque path.
bool workable(QImage::Format f)
{
    return f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_RGB32;
}

} // namespace

void ColorTransform::applyTo(QImage& image) const
{
    if (isIdentity() || image.isNull())
        return;
    if (!workable(image.format()))
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.detach(); // lines are read where they are written
    transformLines(*this, image, image.rect(), image);
}

void ColorTransform::applyTo(const QImage& source, QImage& out, const QRect& part) const
{
    const QRect r = part.isEmpty() ? source.rect() : part.intersected(source.rect());
    if (r.isEmpty()) {
        out = QImage();
        return;
    }
    // Without a conversion this shares the source's pixels; either way the source itself isn't
    // written.
    const QImage in = workable(source.format()) ? source : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A shared `out` is replaced too: writing to it would first copy pixels that are about to be
    // overwritten.
    if (out.size() != r.size() || out.format() != in.format() || !out.isDetached())
        out = QImage(r.size(), in.format());
    // The identity must still fill `out`, so the part's rows are copied as they are.
    if (isIdentity()) {
        for (int y = 0; y < r.height(); ++y)
            std::memcpy(out.scanLine(y), in.constScanLine(r.y() + y) + size_t(r.x()) * 4, size_t(r.width()) * 4);
        return;
    }
    transformLines(*this, in, r, out);
}
