#include "display/ColorTransform.h"

#include <algorithm>
#include <cmath>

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

void ColorTransform::applyTo(QImage& image) const
{
    if (isIdentity() || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Premultiplied: c_p' = m * c_p + o * a, so no division is needed.
    const int h = image.height();
    const int w = image.width();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            if (a == 0)
                continue;
            const double af = a / 255.0;
            const int r = std::min(a, clampByte(qRed(p) * rm + ro * af));
            const int g = std::min(a, clampByte(qGreen(p) * gm + go * af));
            const int b = std::min(a, clampByte(qBlue(p) * bm + bo * af));
            line[x] = qRgba(r, g, b, a);
        }
    }
}
