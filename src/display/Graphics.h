#pragma once

#include "display/ColorTransform.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

class Node;
class QPainter;
struct PaintContext;

// One stop of a linear gradient: position 0..1 along the gradient, colour and alpha.
struct GradientStop {
    double position = 0;
    QColor color;
    double alpha = 1;
};

// A node's own drawing, a list of shapes in the node's coordinates, painted in the
// order given and below the node's children. The fill and line style set by
// beginFill/lineStyle apply to every shape drawn after them, until changed.
// Transparent fills (alpha 0) still give size and take hits: they are the holders
// and tap areas that views are built from.
class Graphics {
public:
    explicit Graphics(Node* owner = nullptr) : owner_(owner) {}
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    void clear();

    void beginFill(const QColor& color, double alpha = 1);
    // A linear gradient spanning each shape's box; angle in degrees, 0 = left to right,
    // 90 = top to bottom.
    void beginGradientFill(std::vector<GradientStop> stops, double angleDegrees = 0);
    void endFill();
    // thickness 0 is a hairline (one device pixel); a negative thickness removes the line.
    void lineStyle(double thickness, const QColor& color = Qt::black, double alpha = 1);
    void noLine() { lineStyle(-1); }

    void drawRect(double x, double y, double w, double h);
    // Corners are ellipse quarters of ellipseW x ellipseH (ellipseH < 0: same as ellipseW).
    void drawRoundRect(double x, double y, double w, double h, double ellipseW, double ellipseH = -1);
    void drawEllipse(double x, double y, double w, double h);
    void drawCircle(double cx, double cy, double r) { drawEllipse(cx - r, cy - r, 2 * r, 2 * r); }
    // Uses the line style only.
    void drawLine(double x1, double y1, double x2, double y2);
    // The image scaled into dest (an empty dest means the image's own size at dest's corner).
    void drawBitmap(const QImage& image, const QRectF& dest = {}, bool smoothing = true);
    // A picture `width` pixels wide whose every row is one colour, given as a narrower
    // strip of its rows (ImageFit's FittedImage::rowsWidth), scaled into dest as the
    // whole picture would be.
    void drawRows(const QImage& strip, int width, const QRectF& dest = {}, bool smoothing = true);

    bool isEmpty() const { return items_.empty(); }
    int count() const { return static_cast<int>(items_.size()); }
    // Bounds of everything drawn, strokes included (half the line each side); nullopt when empty.
    std::optional<QRectF> bounds() const;
    // Whether a point in the node's coordinates lies on a drawn shape (any alpha).
    bool hitTest(const QPointF& p) const;
    // Whether any bitmap is drawn (they need the colour transform applied to pixels).
    bool hasBitmaps() const;

    void paint(QPainter& painter, const PaintContext& ctx) const;
    // Drops the tinted copies of bitmaps (made again when drawn tinted).
    void releaseCaches() const;

    // One shape of the list, for inspection (tests, the dump).
    enum class Kind { Rect, RoundRect, Ellipse, Line, Bitmap };
    struct Fill {
        QColor color;
        double alpha = 1;
        std::vector<GradientStop> gradient; // not empty: a gradient fill
        double angle = 0;
    };
    struct Stroke {
        double thickness = 0;
        QColor color;
        double alpha = 1;
    };
    struct Item {
        Kind kind = Kind::Rect;
        QRectF rect;  // shapes and bitmaps
        QLineF line;  // lines
        double rx = 0, ry = 0;
        std::optional<Fill> fill;
        std::optional<Stroke> stroke;
        QImage image;
        bool smoothing = true;
        // Not 0: `image` is a strip of the rows of a picture this wide (see drawRows).
        int rowsWidth = 0;
        // That picture whole, made when it is drawn other than one pixel to a pixel.
        mutable QImage whole;
        QSize pictureSize() const { return rowsWidth > 0 ? QSize(rowsWidth, image.height()) : image.size(); }
        // A tinted copy of the image, kept while the same transform is asked again.
        mutable QImage tinted;
        mutable ColorTransform tintedFor;
        // A round shape's outline at the device scale it was last drawn at, as straight
        // segments fine enough for the display: a scroll only moves it.
        mutable QPainterPath outline;
        mutable QTransform outlineFor;
    };
    const std::vector<Item>& items() const { return items_; }

private:
    // A shape in the current fill and line style.
    Item shape(Kind kind, double x, double y, double w, double h) const;
    void add(Item item);
    void changed();

    Node* owner_;
    std::vector<Item> items_;
    std::optional<Fill> fill_;
    std::optional<Stroke> stroke_;
};
