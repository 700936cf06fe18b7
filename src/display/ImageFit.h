#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// How a loaded image is fitted into its area.
enum class ScaleMode { ProportionalInside, ProportionalOutside, Stretch, None };
enum class VAlign { Top, Center, Bottom };
enum class HAlign { Left, Center, Right };

// A fitted image: `image` is what shows, drawn at `offset` from the area's origin
// (negative when an uncropped image is larger than its area). A wide picture whose
// rows are each one colour (a background gradient) is kept as a narrow strip of its
// rows: `rowsWidth` is then the picture's width, and each row of `image` stands for
// the whole row of the picture (Graphics::drawRows draws it so).
struct FittedImage {
    QImage image;
    QPoint offset;
    int rowsWidth = 0;
    QSize size() const;
    // The picture whole, made from the strip when it is one.
    QImage picture() const;
};

namespace ImageFit {
// Names as callers and presets give them; unknown names give the defaults
// ("proportionalInside", "center", "center").
ScaleMode scaleMode(const QString& name);
VAlign vAlign(const QString& name);
HAlign hAlign(const QString& name);

// Fits `source` into `area` (an empty area keeps the source size).
FittedImage fit(const QImage& source, QSize area, ScaleMode mode, VAlign v, HAlign h, bool crop);

// A picture `width` wide whose every row is the colour of the row of `strip` (its first
// pixel).
QImage widenedRows(const QImage& strip, int width);

// The pixels of `rect` in `image` (a copy, or a view that keeps the image when the rest
// is small); the same pixels either way.
QImage part(const QImage& image, const QRect& rect);
} // namespace ImageFit
