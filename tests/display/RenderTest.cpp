/*
 * Draws small scenes through the renderer into images and compares chosen pixels, or whole frames,
 * with expected colours. Most scenes are built on the fixture's 200 x 200 stage, and the sampled
 * points lie inside a shape or just past its edge, so that both a wrong colour and a wrong extent
 * show. Where the renderer has a quick way of drawing (masks in place, strips of rows, kept
 * pictures), the same scene is also produced the slow way and the two frames must agree. Renderer
 * statistics and counters in small helper types then show which way was taken, since equal pixels
 * alone can't tell.
 */
#include "display/ImageFit.h"
#include "display/RenderCache.h"
#include "support/StageFixture.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

::testing::AssertionResult near(QRgb got, QColor want, int tol = 3)
{
    // Alpha is left out of the comparison, so a test that cares about it has to check it
    // separately. The default tolerance of 3 absorbs blending roundoff: half-alpha red over white
    // may give 127 or 128 in green and blue.
    const QColor g = QColor::fromRgba(got);
    if (std::abs(g.red() - want.red()) <= tol && std::abs(g.green() - want.green()) <= tol &&
        std::abs(g.blue() - want.blue()) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << g.name().toStdString() << " want " << want.name().toStdString();
}

// GoogleTest makes a new fixture object for each test, so stage contents and renderer statistics
// don't carry over from one test to another. Within a test they do, which matters to loops over
// cases.
struct RenderTest : ::testing::Test {
    StageFixture f{QSize(200, 200)};
    // The node goes on top of those already on the stage. It is returned so that the caller can
    // still set masks, filters or alpha on the node the stage holds.
    NodePtr add(const QString& name, double x, double y, double w, double h, QColor c, double a = 1)
    {
        auto n = StageFixture::box(name, w, h, c, a);
        n->setPosition(x, y);
        f.stage->addChild(n);
        return n;
    }
};

TEST_F(RenderTest, AlphaAndColourTransformsReachThePixels)
{
    struct Case {
        const char* what;
        std::function<void(Node& parent, Node& child)> set;
        QColor want;
    };
    // Expected colours are over the white stage. Two alphas of 0.5 multiply to 0.25, so green and
    // blue become 255 * 0.75 = 191. In the tint-then-dim case the child's transform has to come
    // first: red becomes white, then the parent halves it to 128. The other order would end in
    // plain white.
    const std::vector<Case> cases = {
        {"plain", [](Node&, Node&) {}, QColor(255, 0, 0)},
        {"alpha half", [](Node&, Node& c) { c.setAlpha(0.5); }, QColor(255, 128, 128)},
        {"alpha multiplies down", [](Node& p, Node& c) { p.setAlpha(0.5); c.setAlpha(0.5); }, QColor(255, 191, 191)},
        {"full tint", [](Node&, Node& c) { c.setTint(Qt::blue, 1); }, QColor(0, 0, 255)},
        {"half tint", [](Node&, Node& c) { c.setTint(Qt::blue, 0.5); }, QColor(128, 0, 128)},
        {"parent tint", [](Node& p, Node&) { p.setTint(Qt::green, 1); }, QColor(0, 255, 0)},
        {"brightness -0.5", [](Node&, Node& c) { c.setBrightness(-0.5); }, QColor(128, 0, 0)},
        {"brightness 1", [](Node&, Node& c) { c.setBrightness(1); }, QColor(255, 255, 255)},
        {"tint then parent dim", [](Node& p, Node& c) { c.setTint(Qt::white, 1); p.setBrightness(-0.5); },
         QColor(128, 128, 128)},
        {"tweened brightness", [](Node&, Node& c) { c.tweenSet("brightness", -1); }, QColor(0, 0, 0)},
    };
    for (const auto& c : cases) {
        // The stage is shared by all the cases, so the last case's nodes must go before the next
        // ones are drawn at the same place.
        f.stage->removeChildren();
        auto parent = f.stage->addChild(Node::create("parent"));
        auto child = parent->addChild(StageFixture::box("child", 50, 50, Qt::red));
        c.set(*parent, *child);
        const QImage img = f.render();
        EXPECT_TRUE(near(img.pixel(25, 25), c.want)) << c.what;
        // A point outside the 50 x 50 child: a transform changes the node's own pixels and must
        // not spill onto the background.
        EXPECT_TRUE(near(img.pixel(75, 75), Qt::white)) << c.what;
    }
}

TEST_F(RenderTest, PixelColourTransformsMatchTheShapeColours)
{
    // Every level of each channel, opaque, in both pixel formats the renderer keeps.
    QImage ramp(256, 3, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x) {
        ramp.setPixel(x, 0, qRgb(x, 0, 0));
        ramp.setPixel(x, 1, qRgb(0, x, 0));
        // The third row moves the channels in different directions, so mixed-up channels would
        // show here even if the single-channel rows happened to agree.
        ramp.setPixel(x, 2, qRgb(x, 255 - x, x / 2));
    }
    // The last transform is a chain: then() applies the tint first and the brightness to its
    // result. The fractional amounts make most products fall between whole levels, which puts the
    // rounding to the test.
    const ColorTransform transforms[] = {
        ColorTransform::brightness(-0.5), ColorTransform::brightness(0.37), ColorTransform::tint(QColor(10, 200, 90), 0.3),
        ColorTransform::tint(QColor(227, 6, 19), 0.8).then(ColorTransform::brightness(-0.13)),
    };
    for (const ColorTransform& t : transforms) {
        for (const QImage& source : {ramp, ramp.convertToFormat(QImage::Format_ARGB32_Premultiplied)}) {
            QImage out;
            t.applyTo(source, out);
            // QImage copies share their pixels until one is written, so the in-place transform has
            // to detach first. Otherwise it would alter source, which the loop below still reads.
            QImage inPlace = source;
            t.applyTo(inPlace);
            EXPECT_EQ(out.format(), source.format());
            EXPECT_EQ(out, inPlace);
            // No tolerance here: a picture and a shape of the same colour under the same transform
            // must come out identical. ASSERT stops at the first differing pixel instead of
            // reporting up to 768 of them.
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 256; ++x)
                    ASSERT_EQ(QColor(out.pixel(x, y)), t.apply(QColor(source.pixel(x, y)))) << x << "," << y;
        }
    }
    // Partly transparent pixels stay valid premultiplied ones; the source is left as it was.
    QImage soft(1, 1, QImage::Format_ARGB32_Premultiplied);
    // The value is stored as given, so it has to be premultiplied already: no channel exceeds the
    // alpha of 100.
    soft.setPixel(0, 0, qRgba(100, 20, 60, 100));
    QImage out;
    ColorTransform::brightness(1).applyTo(soft, out);
    // Full brightness turns the pixel white, and white at alpha 100 is 100 in each premultiplied
    // channel. Writing 255 would make an invalid pixel.
    EXPECT_EQ(out.pixel(0, 0), qRgba(100, 100, 100, 100));
    EXPECT_EQ(soft.pixel(0, 0), qRgba(100, 20, 60, 100));
}

TEST_F(RenderTest, TintsAndBrightnessesAreLaidOverPicturesInOneStep)
{
    // Widths that end inside a group of four pixels, opaque and see-through pixels.
    QImage ramp(257, 3, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 257; ++x) {
        // Column 256 wraps to level 0, which keeps the channel values within a byte. The width of
        // 257 leaves one pixel over after 64 groups of four.
        const int v = x % 256;
        ramp.setPixel(x, 0, qRgb(v, 255 - v, v / 2));
        // Alpha climbs along this row and falls along the next, so fully clear, partly clear and
        // opaque pixels all occur, at different positions within a group.
        ramp.setPixel(x, 1, qPremultiply(qRgba(200, 40, v, v)));
        ramp.setPixel(x, 2, qPremultiply(qRgba(v, v, 255, 255 - v)));
    }
    const ColorTransform transforms[] = {
        ColorTransform::brightness(-0.5), ColorTransform::brightness(0.37), ColorTransform::tint(QColor(10, 200, 90), 0.3),
        ColorTransform::tint(QColor(227, 6, 19), 0.8).then(ColorTransform::brightness(-0.13)),
        ColorTransform::tint(Qt::blue, 1),
    };
    for (const ColorTransform& t : transforms) {
        // overlayPixels() is for transforms that can be expressed as one colour laid over the
        // picture, so overlay() is asked first. A tint followed by a brightness still qualifies.
        ASSERT_TRUE(t.overlay());
        QImage out;
        t.overlayPixels(ramp, out);
        QImage inPlace = ramp;
        // Source and destination are the same image, so each pixel must be read before it is
        // overwritten.
        t.overlayPixels(inPlace, inPlace);
        EXPECT_EQ(out, inPlace);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 257; ++x) {
                const QRgb was = ramp.pixel(x, y), got = out.pixel(x, y);
                ASSERT_EQ(qAlpha(got), qAlpha(was)) << x << "," << y;
                // Opaque pixels may differ by one level from apply(), as blending a single colour
                // rounds differently from computing each channel. For see-through pixels the
                // stored values are premultiplied and can't be compared with apply() directly, so
                // they get the alpha and validity checks instead.
                if (qAlpha(was) == 255) {
                    ASSERT_TRUE(near(got, t.apply(QColor(was)), 1)) << x << "," << y;
                }
                // Still a valid premultiplied pixel: no channel above its alpha.
                ASSERT_LE(std::max({qRed(got), qGreen(got), qBlue(got)}), qAlpha(got)) << x << "," << y;
            }
        // A part of the picture into a place of another.
        QImage frame(300, 10, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::white);
        t.overlayPixels(ramp, frame, QRect(10, 0, 200, 1), QPoint(50, 4));
        EXPECT_EQ(frame.pixel(49, 4), qRgb(255, 255, 255));
        EXPECT_EQ(frame.pixel(50, 4), out.pixel(10, 0));
        EXPECT_EQ(frame.pixel(249, 4), out.pixel(209, 0));
        EXPECT_EQ(frame.pixel(250, 4), qRgb(255, 255, 255));
    }
    // Channels changed apart are no overlay: they keep their pixel by pixel transform.
    ColorTransform apart;
    apart.rm = 0.5;
    EXPECT_FALSE(apart.overlay());
    // A transform that changes nothing isn't an overlay either, so a false answer doesn't by
    // itself mean that pixel by pixel work is needed.
    EXPECT_FALSE(ColorTransform().overlay());
}

TEST_F(RenderTest, BitmapsGradientsAndShapesDraw)
{
    QImage bmp(4, 4, QImage::Format_ARGB32);
    bmp.fill(QColor(255, 0, 0));
    auto pic = Node::create("pic");
    // Four pixels are stretched over 40, with smoothing turned off by the last argument. The
    // tinted copy below leaves the argument at its default.
    pic->graphics().drawBitmap(bmp, QRectF(0, 0, 40, 40), false);
    f.stage->addChild(pic);
    auto tinted = Node::create("tinted");
    tinted->graphics().drawBitmap(bmp, QRectF(50, 0, 40, 40));
    tinted->setTint(Qt::blue, 1);
    f.stage->addChild(tinted);

    auto grad = Node::create("grad");
    // At angle 0 the gradient runs from left to right over the rectangle's width of 200. Pixel 2
    // is therefore already slightly grey (about 3 of 255) and pixel 197 slightly below white,
    // hence the wider tolerance of 10 in the checks.
    grad->graphics().beginGradientFill({{0, Qt::black, 1}, {1, Qt::white, 1}}, 0);
    grad->graphics().drawRect(0, 100, 200, 20);
    f.stage->addChild(grad);

    auto shapes = Node::create("shapes");
    shapes->graphics().beginFill(Qt::blue);
    shapes->graphics().drawEllipse(100, 0, 40, 40);
    shapes->graphics().drawRoundRect(150, 0, 40, 40, 20);
    // The line style is set after the ellipse and the rounded rectangle, so those stay without a
    // stroke. The line of thickness 4 covers y 148 to 152, which leaves y 155 white.
    shapes->graphics().lineStyle(4, Qt::black);
    shapes->graphics().drawLine(0, 150, 200, 150);
    f.stage->addChild(shapes);

    const QImage img = f.render();
    EXPECT_TRUE(near(img.pixel(20, 20), Qt::red));
    EXPECT_TRUE(near(img.pixel(70, 20), Qt::blue));
    EXPECT_TRUE(near(img.pixel(2, 110), Qt::black, 10));
    EXPECT_TRUE(near(img.pixel(197, 110), Qt::white, 10));
    EXPECT_TRUE(near(img.pixel(100, 110), QColor(128, 128, 128), 10));
    EXPECT_TRUE(near(img.pixel(120, 20), Qt::blue));
    EXPECT_TRUE(near(img.pixel(101, 1), Qt::white)); // outside the ellipse
    EXPECT_TRUE(near(img.pixel(151, 1), Qt::white)); // the rounded corner
    EXPECT_TRUE(near(img.pixel(170, 20), Qt::blue));
    EXPECT_TRUE(near(img.pixel(100, 150), Qt::black));
    EXPECT_TRUE(near(img.pixel(100, 155), Qt::white));
}

TEST_F(RenderTest, ScrollRectangleClipsAndTranslates)
{
    auto window = Node::create("window");
    window->setPosition(20, 50);
    auto content = window->addChild(Node::create("content"));
    for (int i = 0; i < 10; ++i) { // bands of 30 px, alternating red and blue
        auto band = content->addChild(StageFixture::box("band", 100, 30, i % 2 ? Qt::blue : Qt::red));
        band->setY(i * 30);
    }
    // The rectangle's top left corner is brought to the node's own position, so stage y = 50 +
    // content y - 45. The window therefore covers stage x 20 to 80 and y 50 to 110.
    window->setScrollRect(QRectF(0, 45, 60, 60)); // shows content y 45..105
    f.stage->addChild(window);
    const QImage img = f.render();
    EXPECT_TRUE(near(img.pixel(30, 49), Qt::white));  // above the window
    EXPECT_TRUE(near(img.pixel(30, 52), Qt::blue));   // content y 47: band 1
    EXPECT_TRUE(near(img.pixel(30, 70), Qt::red));    // content y 65: band 2
    EXPECT_TRUE(near(img.pixel(30, 109), Qt::blue));  // content y 104: band 3
    EXPECT_TRUE(near(img.pixel(30, 111), Qt::white)); // below the window
    EXPECT_TRUE(near(img.pixel(81, 70), Qt::white));  // right of the window

    // Hits outside the window miss the content.
    EXPECT_EQ(f.stage->hitNode(QPointF(30, 120)), f.stage.get());
    // Hit testing has to undo the same shift as drawing: stage y 70 is content y 65, which falls
    // on band 2, a direct child of content.
    EXPECT_EQ(f.stage->hitNode(QPointF(30, 70))->parent(), content.get());
}

TEST_F(RenderTest, OffscreenRowsAreCulled)
{
    auto window = Node::create("window");
    auto list = window->addChild(Node::create("list"));
    for (int i = 0; i < 1000; ++i) {
        auto row = list->addChild(StageFixture::box("row", 200, 20, i % 2 ? Qt::gray : Qt::yellow));
        row->addChild(StageFixture::box("icon", 10, 10, Qt::black));
        row->setY(i * 20);
    }
    window->setScrollRect(QRectF(0, 0, 200, 200));
    f.stage->addChild(window);
    // Moves rows 0 to 249 above the window. Rows 250 to 259 fill its 200 px, and row 260 just
    // touches the lower edge.
    list->setY(-5000);
    f.render();
    // About 11 rows of two drawn nodes each; the other rows are skipped whole.
    EXPECT_LE(f.renderer.stats().drawn, 30);
    // The rows are each looked at once, but the icons of rows out of view are not. Going down into
    // every row would visit over 2000 nodes.
    EXPECT_LE(f.renderer.stats().visited, 1100);
}

TEST_F(RenderTest, MaskClipsByShapeWhateverItsAlpha)
{
    auto img = add("img", 0, 0, 100, 100, Qt::red);
    auto mask = StageFixture::box("mask", 50, 50, Qt::black, 0); // an invisible fill still masks
    // The mask covers 25 to 75 both ways, so the checks can sample the picture inside the mask and
    // on two sides of it.
    mask->setPosition(25, 25);
    f.stage->addChild(mask);
    ASSERT_TRUE(img->setMask(mask));
    const QImage out = f.render();
    EXPECT_TRUE(near(out.pixel(50, 50), Qt::red));
    EXPECT_TRUE(near(out.pixel(10, 10), Qt::white));
    EXPECT_TRUE(near(out.pixel(80, 50), Qt::white));
    EXPECT_EQ(f.stage->hitNode(QPointF(10, 10)), f.stage.get()); // the mask isn't a target either
    // The mask was added later and lies above the picture, yet the hit goes through it to the node
    // it masks.
    EXPECT_EQ(f.stage->hitNode(QPointF(50, 50)), img.get());
    // A node can't mask itself; the refusal is reported by the return value.
    EXPECT_FALSE(img->setMask(img));
}

// A list row's thumbnail: a box (an invisible rectangle for its size) holding a picture,
// under a rounded mask that the row places on it.
struct Thumb {
    // The picture is a child of the box, while the mask is the box's sibling in the row. Mask and
    // box therefore share one coordinate space.
    NodePtr row, box, picture, mask;
};

// Neighbouring pixels differ strongly, so a picture drawn one pixel off or resampled can't pass
// for the right one.
QImage detailedPicture(int side, bool translucent)
{
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Applies to the top third only. The remainder is taken before the 40 is added, so
            // alpha lies between 40 and 238: row 50 gives 300 % 200 + 40 = 140.
            const int a = translucent && y < side / 3 ? 40 + 6 * y % 200 : 255;
            // The blue term goes negative from row 52 on. qRgba() keeps the low eight bits, so -5
            // becomes 251 and the pattern carries on.
            img.setPixel(x, y, qPremultiply(qRgba((x * 7 + y * 3) % 256, (x * y) % 256, (255 - y * 5) % 256, a)));
        }
    return img;
}

struct ThumbCase {
    const char* name;
    double scale;
    double y;        // the row's place: fractions of a device pixel at the scale
    double corner;   // the mask's corner (ellipse width); 0: a plain rectangle
    double alpha;    // the picture's, as in its fade
    bool translucent;
    double overhang; // the picture reaching past the mask on each side
    bool clipped;    // a scroll window cutting the thumbnail
    bool inPlace;    // drawn mostly without a layer (a picture scaled by a fraction isn't)
};

// Builds the row inside parent and returns its nodes, so that the test can hide the box or switch
// on the row's cache later.
Thumb addThumb(Node& parent, const ThumbCase& c)
{
    Thumb t;
    t.row = parent.addChild(StageFixture::box("row", 200, 110, QColor(250, 250, 252)));
    t.row->setY(c.y);
    // Alpha 0 makes the fill invisible, but it still gives the box its 90 x 90 bounds, which
    // throughLayer() measures.
    t.box = t.row->addChild(StageFixture::box("box", 90, 90, Qt::black, 0));
    t.box->setPosition(12, 10.3);
    // The picture is made at its size in device pixels, so it normally maps one to one: 90 * 2.7 =
    // 243. With an overhang of 6 the exact size is 275.4 and the image gets 275, so drawing it
    // scales by a fraction.
    const int side = int(std::lround((90 + 2 * c.overhang) * c.scale));
    t.picture = Node::create("picture");
    t.picture->graphics().drawBitmap(detailedPicture(side, c.translucent),
                                     QRectF(-c.overhang, -c.overhang, 90 + 2 * c.overhang, 90 + 2 * c.overhang));
    t.picture->setAlpha(c.alpha);
    t.box->addChild(t.picture);
    t.mask = Node::create("rounded_mask");
    t.mask->graphics().beginFill(Qt::black);
    if (c.corner > 0)
        t.mask->graphics().drawRoundRect(0, 0, 90, 90, c.corner);
    else
        t.mask->graphics().drawRect(0, 0, 90, 90);
    t.row->addChild(t.mask);
    // Copies the box's place, including its fractional y, so mask and box edges coincide at any
    // scale.
    t.mask->setPosition(t.box->x(), t.box->y());
    t.box->setMask(t.mask);
    return t;
}

// What the masked box gave through a layer of its own (its picture drawn, the mask laid
// on it, the layer composited), over the frame drawn without it.
QImage throughLayer(Stage& stage, const Thumb& t, double scale, const QRectF& clip)
{
    // The box is hidden just for the background render and shown again before its layer is made.
    // Both use fresh Renderers with no cache factory, so no kept picture can influence the
    // reference.
    t.box->setVisible(false);
    QImage frame = Renderer().renderStage(stage, scale);
    t.box->setVisible(true);
    // Qt applies the left factor first: box to stage, then stage to device pixels.
    const QTransform device = t.box->localToGlobalTransform() * QTransform::fromScale(scale, scale);
    const QRectF dev = device.mapRect(*t.box->localBounds()).intersected(clip);
    // Rounds outwards so that partly covered edge pixels are included. The QRect constructor
    // taking two points counts the second as inside, hence the minus one: a right edge at 275.4
    // rounds up to 276, and the last column is 275.
    const QRect area = QRect(QPoint(int(std::floor(dev.left())), int(std::floor(dev.top()))),
                             QPoint(int(std::ceil(dev.right())) - 1, int(std::ceil(dev.bottom())) - 1));
    const Layer layer = Renderer().renderLayer(*t.box, device, area);
    QPainter p(&frame);
    p.drawImage(layer.origin, layer.image);
    return frame;
}

TEST_F(RenderTest, AMaskedPictureDrawnInPlaceHasTheLayersPixels)
{
    // In the first case the row's y times 2.7 is 40.6 + 54 = 94.6, so its edges fall between
    // device pixels. The second has a scale of 1 and a whole row position, though the box inside
    // the row still sits at a fraction.
    const ThumbCase cases[] = {
        {"phone scale, row on a fraction", 2.7, 40.6 / 2.7 + 20, 18, 1, false, 0, false, true},
        {"whole pixels", 1, 30, 18, 1, false, 0, false, true},
        {"tablet scale", 3.5, 30.37, 24, 1, false, 0, false, true},
        {"translucent picture", 2.7, 31.1, 18, 1, true, 0, false, true},
        {"fading picture", 2.7, 31.1, 18, 0.45, false, 0, false, true},
        {"nearly faded in", 2.7, 31.1, 18, 0.9992, false, 0, false, true},
        {"picture past the mask", 2.7, 31.1, 18, 1, false, 6, false, false},
        {"past the mask, tablet", 3.5, 30.37, 24, 1, true, 3.3, false, false},
        {"plain rectangle mask", 2.7, 31.1, 0, 1, false, 0, false, true},
        {"round as a circle", 2.7, 31.1, 90, 1, false, 0, false, false},
        {"cut by a scroll window", 2.7, 31.1, 18, 1, false, 0, true, true},
    };
    for (const ThumbCase& c : cases) {
        SCOPED_TRACE(c.name);
        StageFixture s{QSize(200, 200)};
        auto window = s.stage->addChild(StageFixture::box("window", 200, 200, QColor(244, 245, 247)));
        QRectF clip(0, 0, 200 * c.scale, 200 * c.scale);
        if (c.clipped) {
            // The window's edge on whole device pixels, through the picture.
            window->setScrollRect(QRectF(0, 0, 200, 60));
            clip = QRectF(0, 0, 200 * c.scale, 60 * c.scale);
        }
        const Thumb t = addThumb(*window, c);
        // The scene is drawn with Renderers made here, not through the fixture's render(), so the
        // stage is prepared by hand before its first drawing.
        s.stage->prepareFrame();
        const QImage want = throughLayer(*s.stage, t, c.scale, clip);
        Renderer plain;
        EXPECT_TRUE(sameImage(plain.renderStage(*s.stage, c.scale), want));
        // Equal pixels don't tell how they were made; the counter does. The expected value is 1 or
        // 0 because the scene holds a single masked node.
        EXPECT_EQ(plain.stats().maskedInPlace, c.inPlace ? 1 : 0);

        // Inside a row's kept picture, and in a dimmed screen's.
        Renderer cached;
        cached.setCacheFactory(BitmapRenderCache::factory());
        t.row->setCacheAsBitmap(true);
        // Drawn twice so that a frame using an already kept picture is compared too, not just the
        // one that makes it.
        for (int frame = 0; frame < 2; ++frame)
            EXPECT_TRUE(sameImage(cached.renderStage(*s.stage, c.scale), want)) << "row frame " << frame;
        // Shows that the row really received a cache; without one the loop above would merely
        // repeat the plain rendering.
        EXPECT_TRUE(t.row->renderCache());
        window->setCacheAsBitmap(true);
        window->setBrightness(-0.5);
        QImage dimmed = want;
        // The expected frame is dimmed afterwards, within the window's visible part alone: what
        // lies outside a scroll window doesn't belong to the window node and keeps its colour.
        // toRect() also removes floating point residue from products such as 60 * 2.7.
        window->colorTransform().overlayPixels(dimmed, dimmed, clip.toRect(), clip.toRect().topLeft());
        for (int frame = 0; frame < 2; ++frame)
            EXPECT_TRUE(sameImage(cached.renderStage(*s.stage, c.scale), dimmed)) << "dimmed frame " << frame;
    }
}

// A filter that needs room beyond its node and counts its runs. The counter is mutable because
// apply() is const.
struct Spread : NodeFilter {
    mutable int applied = 0;
    // Must match the ring painted in apply(): the layer gets its extra room from this margin, and
    // paint outside the layer image would be lost.
    QMarginsF outset(const FilterContext&) const override { return QMarginsF(10, 10, 10, 10); }
    void apply(Layer& layer, const FilterContext& ctx) const override
    {
        ++applied;
        // Paints the outset ring green behind what is there.
        QPainter p(&layer.image);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        // subtreeRect is in device coordinates and the painter in the image's, so the layer's
        // origin is subtracted. The ring is 10 pixels wide like the outset, which agrees at scale
        // 1.
        p.fillRect(QRect(ctx.subtreeRect.adjusted(-10, -10, 10, 10).translated(-layer.origin)), Qt::green);
    }
};

// Keeps one layer and counts how often it had to be rendered. It looks at the node's revision but
// not at device or area, so it suits nodes that stay at one place and scale.
struct CountingCache : NodeRenderCache {
    int renders = 0;
    std::optional<Layer> kept;
    quint64 revision = 0;
    std::optional<Layer> layerFor(const Node& node, const QTransform& device, const QRect& area,
                                  const RenderFn& render) override
    {
        // Renders the first time and whenever something in the subtree has changed since;
        // otherwise the kept layer is handed out again.
        if (!kept || revision != node.subtreeRevision()) {
            ++renders;
            kept = render(device, area);
            revision = node.subtreeRevision();
        }
        return kept;
    }
};

TEST_F(RenderTest, FiltersAndRenderCacheRunThroughLayers)
{
    auto b = add("b", 50, 50, 20, 20, Qt::red);
    auto spread = std::make_shared<Spread>();
    b->addFilter(spread);
    b->setAlpha(0.5);
    QImage img = f.render();
    EXPECT_EQ(spread->applied, 1);
    // The filter must see the node at full strength, with alpha applied to the finished layer.
    // Were alpha applied first, the green painted behind would show through the red.
    EXPECT_TRUE(near(img.pixel(60, 60), QColor(255, 128, 128)));
    // The outset spans 40 to 50 on this side, so 45 lies in the ring and 35 lies beyond it.
    EXPECT_TRUE(near(img.pixel(45, 45), QColor(128, 255, 128))); // drawn in the outset, at the node's alpha
    EXPECT_TRUE(near(img.pixel(35, 35), Qt::white));

    auto cache = std::make_shared<CountingCache>();
    // The factory hands out the one shared cache, which lets the test read its counter from
    // outside.
    f.renderer.setCacheFactory([&](const Node&) { return cache; });
    auto cached = add("cached", 100, 100, 20, 20, Qt::blue);
    cached->setCacheAsBitmap(true);
    f.render();
    f.render();
    EXPECT_EQ(cache->renders, 1);
    // The larger rectangle changes the subtree revision and reaches stage position 130. The pixel
    // at 125 lies beyond the old 20 x 20 box, so a stale layer, or one with the old area, would
    // leave it white.
    cached->graphics().drawRect(0, 0, 30, 30);
    img = f.render();
    EXPECT_EQ(cache->renders, 2);
    EXPECT_TRUE(near(img.pixel(125, 125), Qt::blue));
    cached->setAlpha(0.5); // alpha applies when compositing: no new render
    f.render();
    // For this to hold, setAlpha() must leave the node's own subtreeRevision() as it was, since
    // the cache renders again on a new revision.
    EXPECT_EQ(cache->renders, 2);
}

// Content drawn by a subclass, as text fields do; it leaves colour transforms to the renderer.
struct Patch : Node {
    // Content painted by code can't be measured from graphics, so the node's width and hit area
    // rest on this rectangle. It has to agree with what paintContent() fills.
    std::optional<QRectF> contentBounds() const override { return QRectF(0, 0, 30, 30); }
    void paintContent(QPainter& p, const PaintContext&) const override { p.fillRect(QRectF(0, 0, 30, 30), Qt::red); }
};

TEST_F(RenderTest, SubclassContentTakesBoundsHitsAndColourTransform)
{
    auto patch = std::make_shared<Patch>();
    patch->setPosition(10, 10);
    patch->setTint(Qt::blue, 1);
    f.stage->addChild(patch);
    EXPECT_DOUBLE_EQ(patch->width(), 30);
    EXPECT_EQ(f.stage->hitNode(QPointF(20, 20)), patch.get());
    const QImage img = f.render();
    // paintContent() fills plain red and ignores its context, so blue here means that the renderer
    // applied the tint to the result.
    EXPECT_TRUE(near(img.pixel(20, 20), Qt::blue));
    EXPECT_TRUE(near(img.pixel(45, 20), Qt::white));
}

struct RowsCase {
    const char* name;
    double scale;
    QPointF at;        // the picture's place on the stage
    double alpha;      // as in a fade
    double brightness; // the picture's own colour transform
    bool clipped;      // a scroll window cutting it at odd places
    bool cached;       // drawn in its screen's kept picture, dimmed
    bool smoothing;
    bool strips;       // drawn as strips, without making the whole picture
};

TEST_F(RenderTest, AStripOfOneColourRowsDrawsThePixelsOfItsWholePicture)
{
    // See-through rows of many colours, over a frame of two colours.
    QImage strip(128, 150, QImage::Format_ARGB32_Premultiplied);
    // The width is uniform in each row, which is what lets 128 columns stand for 300. Every fifth
    // row is opaque and the others have an alpha of 60 + y, at most 209, so the background shows
    // through by differing amounts.
    for (int y = 0; y < strip.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
        std::fill_n(row, strip.width(), qPremultiply(qRgba(y * 7 % 256, 255 - y, y * 31 % 256, y % 5 ? 60 + y : 255)));
    }
    const QImage whole = ImageFit::widenedRows(strip, 300);
    ASSERT_EQ(whole.size(), QSize(300, 150));
    // Column 299 is past the strip's own width and must still carry its row's colour.
    ASSERT_EQ(whole.pixel(299, 149), strip.pixel(0, 149));

    // Strips are expected where the scale is 1 and the picture sits on whole pixels. At a
    // fractional place or another scale the whole picture is made first, and the pixels must still
    // agree.
    const RowsCase cases[] = {
        {"at the corner", 1, {0, 0}, 1, 0, false, false, true, true},
        {"on whole pixels", 1, {7, 13}, 1, 0, false, false, true, true},
        {"fading", 1, {7, 13}, 0.37, 0, false, false, true, true},
        {"tinted", 1, {7, 13}, 1, -0.45, false, false, true, true},
        {"cut by a scroll window", 1, {-5, 3}, 0.8, 0, true, false, true, true},
        {"in a dimmed kept picture", 1, {7, 13}, 0.6, 0, false, true, true, true},
        {"without smoothing", 1, {7, 13}, 1, 0, false, false, false, true},
        {"off whole pixels", 1, {3.5, 2.25}, 1, 0, false, false, true, false},
        {"scaled for the device", 2.625, {2, 3}, 0.5, 0, false, false, true, false},
        {"scaled, dimmed, unsmoothed", 1.5, {0, 0}, 1, 0, true, true, false, false},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Builds the same scene twice over, differing in the drawRows() or drawBitmap() call
        // alone, so any difference between the frames comes from there. Each run has its own stage
        // and renderer and shares no cache with the other.
        const auto frames = [&](bool asStrip, bool& madeWhole) {
            StageFixture s{QSize(320, 200)};
            auto window = s.stage->addChild(StageFixture::box("window", 320, 200, QColor(30, 200, 90)));
            window->addChild(StageFixture::box("stripe", 100, 200, QColor(240, 20, 60)))->setX(150);
            if (c.clipped)
                window->setScrollRect(QRectF(0, 0, 251, 97));
            auto picture = window->addChild(Node::create("background"));
            // Dividing by the scale makes the picture cover 300 x 150 device pixels whatever the
            // scale is.
            const QRectF dest(0, 0, 300 / c.scale, 150 / c.scale);
            if (asStrip)
                picture->graphics().drawRows(strip, 300, dest, c.smoothing);
            else
                picture->graphics().drawBitmap(whole, dest, c.smoothing);
            picture->setPosition(c.at.x(), c.at.y());
            picture->setAlpha(c.alpha);
            if (c.brightness != 0)
                picture->setBrightness(c.brightness);
            Renderer r;
            if (c.cached) {
                r.setCacheFactory(BitmapRenderCache::factory());
                window->setCacheAsBitmap(true);
                window->setBrightness(-0.5);
            }
            std::vector<QImage> out;
            for (int frame = 0; frame < 2; ++frame) {
                s.stage->prepareFrame();
                out.push_back(r.renderStage(*s.stage, c.scale));
            }
            // Read after rendering, because the widened picture is made on demand during drawing.
            // For the bitmap run the answer has no meaning and the caller drops it.
            madeWhole = !picture->graphics().items()[0].whole.isNull();
            return out;
        };
        bool madeWhole = false, unused = false;
        const std::vector<QImage> got = frames(true, madeWhole), want = frames(false, unused);
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(sameImage(got[i], want[i])) << "frame " << i;
        EXPECT_EQ(madeWhole, !c.strips);
    }
}

TEST_F(RenderTest, StageRendersScaledForTheWindow)
{
    add("b", 0, 0, 100, 100, Qt::red);
    // At half scale the 200 px stage gives a 100 px image and the box ends at 50, so 45 lies
    // inside it and 55 outside.
    const QImage half = f.render(0.5);
    EXPECT_EQ(half.size(), QSize(100, 100));
    EXPECT_TRUE(near(half.pixel(45, 45), Qt::red));
    EXPECT_TRUE(near(half.pixel(55, 55), Qt::white));
    // Drawing at another scale counts as drawing the stage: nothing is left pending afterwards.
    EXPECT_FALSE(f.stage->needsRedraw());
}

} // namespace
