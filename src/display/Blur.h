#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPoint>

// The one blur of the app: a separable box blur run `passes` times along each axis
// (two or three passes come close to a Gaussian), with transparent pixels assumed
// beyond the edges. Shadows and glows are built on it.
namespace Blur {

// The box radius for a blur amount in pixels: a box of about `amount` pixels.
int radiusFor(double amount);
// How far a blur of that amount and passes spreads beyond what it blurs.
int spread(double amount, int passes);

// In place, on Format_ARGB32_Premultiplied or Format_Alpha8 images (others are
// converted to premultiplied ARGB32 first).
void box(QImage& image, int radiusX, int radiusY, int passes);

// A shadow or glow of the image's alpha: blurred, its alpha multiplied by
// `strength` (clamped) and by `alpha`, coloured, moved by `offset` pixels, drawn
// below the image, or alone when `hideObject` is set. The image keeps its size, so it
// must hold room for the spread and the offset.
struct Shadow {
    QColor color = Qt::black;
    double alpha = 1;
    double blurX = 4;
    double blurY = 4;
    double strength = 1;
    int passes = 1;
    QPoint offset;
    bool hideObject = false;
};
void shadow(QImage& image, const Shadow& params);

// The margins that a shadow's spread and offset need around the image.
QMargins shadowMargins(const Shadow& params);

} // namespace Blur
