/*
 * Checks blurring and drop shadows on plain squares, whose edges are known to the pixel. The
 * images are changed in place, then single pixels are read inside, at and beyond the reach of the
 * blur. The shadow test reuses one settings object, so its later steps build on the earlier ones.
 */
#include "display/Blur.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// The square covers inset to size - inset - 1: for 40 and 15 that is pixels 15 to 24 on both axes.
QImage squareImage(int size, int inset, QColor colour = Qt::white)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(inset, inset, size - 2 * inset, size - 2 * inset, colour);
    return img;
}

qint64 alphaSum(const QImage& img)
{
    qint64 s = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            s += qAlpha(img.pixel(x, y));
    return s;
}

TEST(BlurTest, BoxBlurSpreadsAndKeepsTheTotal)
{
    QImage img = squareImage(40, 15);
    const qint64 before = alphaSum(img);
    Blur::box(img, 3, 3, 2);
    // Spread: a pixel 4 outside the square now carries alpha; 7 outside (beyond 2 x 3) none.
    EXPECT_GT(qAlpha(img.pixel(11, 20)), 0);
    // Two passes of radius 3 reach 6 pixels, so from the edge at 15 nothing can get past column 9.
    EXPECT_EQ(qAlpha(img.pixel(7, 20)), 0);
    EXPECT_LT(qAlpha(img.pixel(15, 20)), 255);
    EXPECT_NEAR(double(alphaSum(img)), double(before), before * 0.02);
    // Symmetric about the centre.
    EXPECT_EQ(qAlpha(img.pixel(12, 20)), qAlpha(img.pixel(27, 20)));
    // The centre lies at 19.5, so mirrored pixels add up to 39, as 12 and 27 do.
    EXPECT_EQ(qAlpha(img.pixel(20, 12)), qAlpha(img.pixel(20, 27)));
}

TEST(BlurTest, ZeroRadiusAndTinyAmountsChangeNothing)
{
    QImage img = squareImage(20, 5);
    const QImage copy = img;
    Blur::box(img, 0, 0, 3);
    EXPECT_EQ(img, copy);
    EXPECT_EQ(Blur::radiusFor(1.5), 0);
    EXPECT_EQ(Blur::radiusFor(2), 1);
    EXPECT_EQ(Blur::radiusFor(std::nan("")), 0);
}

TEST(BlurTest, ShadowDrawsBelowAndBesideTheObject)
{
    Blur::Shadow s;
    s.color = QColor(255, 0, 0);
    s.blurX = s.blurY = 4;
    s.passes = 2;
    s.offset = QPoint(5, 5);
    QImage img = squareImage(50, 15, Qt::blue);
    Blur::shadow(img, s);
    // The object stays on top.
    EXPECT_EQ(img.pixel(25, 25), QColor(Qt::blue).rgba());
    // Down-right of the object: red shadow; up-left: nothing.
    const QColor below = img.pixelColor(37, 37);
    EXPECT_GT(below.alpha(), 100);
    EXPECT_GT(below.red(), 200);
    EXPECT_EQ(below.blue(), 0);
    EXPECT_EQ(qAlpha(img.pixel(10, 10)), 0);

    // Hidden object: only the shadow remains, and strength darkens its edge.
    QImage hidden = squareImage(50, 15, Qt::blue);
    s.hideObject = true;
    // Without an offset the shadow lies exactly where the object was, so column 13 is 2 pixels
    // outside its edge.
    s.offset = {};
    Blur::shadow(hidden, s);
    EXPECT_EQ(hidden.pixelColor(25, 25).blue(), 0);
    EXPECT_GT(hidden.pixelColor(25, 25).red(), 200);
    const int edge = qAlpha(hidden.pixel(13, 25));
    QImage strong = squareImage(50, 15, Qt::blue);
    s.strength = 3;
    Blur::shadow(strong, s);
    EXPECT_GT(qAlpha(strong.pixel(13, 25)), edge);
    EXPECT_LE(qAlpha(strong.pixel(13, 25)), 255);
}

TEST(BlurTest, MarginsHoldSpreadAndOffset)
{
    Blur::Shadow s;
    s.blurX = 4;
    s.blurY = 8;
    s.passes = 2;
    s.offset = QPoint(3, -2);
    // The offset only widens the side it points to: right is 4 + 3 and top 8 + 2, while left and
    // bottom keep the full spread.
    EXPECT_EQ(Blur::shadowMargins(s), QMargins(4, 8 + 2, 4 + 3, 8));
}

} // namespace
