#include "display/ColorTransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
int clampByte(double v)
{
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}
} // namespace

ColorTransform ColorTransform::tint(const QColor& colour, double amount)
{
    const double a = std::clamp(std::isfinite(amount) ? amount : 0.0, 0.0, 1.0);
    ColorTransform t;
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
    for (int c = 0; c < 256; ++c) {
        lut.r[c] = quint32(clampByte(c * t.rm + t.ro)) << 16;
        lut.g[c] = quint32(clampByte(c * t.gm + t.go)) << 8;
        lut.b[c] = quint32(clampByte(c * t.bm + t.bo));
    }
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
                line[x] = 0;
            } else {
                // Premultiplied: c_p' = m * c_p + o * a, so no division is needed.
                const double af = a / 255.0;
                const int r = std::min(int(a), clampByte(qRed(p) * t.rm + t.ro * af));
                const int g = std::min(int(a), clampByte(qGreen(p) * t.gm + t.go * af));
                const int b = std::min(int(a), clampByte(qBlue(p) * t.bm + t.bo * af));
                line[x] = qRgba(r, g, b, int(a));
            }
        }
    }
}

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
    const QImage in = workable(source.format()) ? source : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (out.size() != r.size() || out.format() != in.format() || !out.isDetached())
        out = QImage(r.size(), in.format());
    if (isIdentity()) {
        for (int y = 0; y < r.height(); ++y)
            std::memcpy(out.scanLine(y), in.constScanLine(r.y() + y) + size_t(r.x()) * 4, size_t(r.width()) * 4);
        return;
    }
    transformLines(*this, in, r, out);
}
