/*
 * Checks the drawing helpers by numbers and by pixels. Colour arithmetic is tested with plain
 * values, tinting by rendering a stage, and resizing by giving the app's Stg a known width and
 * scale before Ui uses them.
 */
#include "support/MessagingApp.h"
#include "Startup/Stg.h"
#include "Startup/Ui.h"
#include "display/Renderer.h"
#include "display/Stage.h"

#include <gtest/gtest.h>

#include <limits>

TEST(UiTest, LighterAndDarkerColours)
{
    struct Case {
        quint32 colour;
        double percent;
        quint32 brighter;
        quint32 darker;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Brightening moves each channel towards 255 by the given share of the remaining distance, and
    // darkening multiplies it by what is left. For 0x80 at 25 percent that is 128 + 127 * 0.25 =
    // 159.75, rounded to 0xA0, and 128 * 0.75 = 96, which is 0x60.
    const Case cases[] = {
        {0x333333, 50, 0x999999, 0x1A1A1A}, // 51 -> 153 and 25.5 -> 26 (halves go up)
        {0x336699, 150, 0xFFFFFF, 0x000000}, // held to 100
        {0x336699, -5, 0x336699, 0x336699},  // held to 0
        {0x336699, nan, 0x336699, 0x336699}, // not a number: 0
        {0x000000, 10, 0x1A1A1A, 0x000000},  // 25.5 -> 26
        {0xFF8000, 25, 0xFFA040, 0xBF6000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Ui::brightenColor(c.colour, c.percent), c.brighter) << std::hex << c.colour << " " << c.percent;
        EXPECT_EQ(Ui::darkenColor(c.colour, c.percent), c.darker) << std::hex << c.colour << " " << c.percent;
    }
    EXPECT_EQ(Ui::hexToRgb(0x12AB7F), (Ui::Rgb{0x12, 0xAB, 0x7F}));
    EXPECT_EQ(Ui::rgbToHex(18, 171, 127), 0x12AB7Fu);
    // Channels are held to 0..255 and halves round up: 300 gives FF, -4 gives 00 and 127.5 gives
    // 80.
    EXPECT_EQ(Ui::rgbToHex(300, -4, 127.5), 0xFF0080u);
}

TEST(UiTest, TintKeepsTransparencyAndSetsAlpha)
{
    MessagingApp t;
    auto stage = t.stage;
    stage->setSize(QSize(100, 50));
    stage->setBackground(Qt::white);
    // A ring: a black square with a transparent hole, and a half-transparent corner.
    QImage ring(40, 40, QImage::Format_ARGB32_Premultiplied);
    ring.fill(Qt::black);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            ring.setPixelColor(x, y, Qt::transparent);
    auto icon = Node::create(QStringLiteral("icon"));
    icon->graphics().drawBitmap(ring, QRectF(0, 0, 40, 40));
    stage->addChild(icon);
    auto half = Node::create(QStringLiteral("half"));
    half->setX(50);
    half->graphics().drawBitmap(ring, QRectF(0, 0, 40, 40));
    stage->addChild(half);

    // The tint replaces the colour of the pixels but not their transparency. The optional last
    // argument becomes the alpha of the node itself.
    Ui::setColor(*icon, 0x3366CC);
    Ui::setColor(*half, 0xFF0000, 0.5);
    EXPECT_EQ(half->alpha(), 0.5);
    Renderer renderer;
    stage->prepareFrame();
    const QImage img = renderer.renderStage(*stage);
    EXPECT_EQ(img.pixelColor(2, 2), QColor(0x33, 0x66, 0xCC));
    EXPECT_EQ(img.pixelColor(20, 20), QColor(Qt::white)) << "the hole stays transparent";
    // Stage point (52, 2) is point (2, 2) of the second icon, which starts at x = 50. Red at half
    // alpha over white keeps red at 255 and leaves green near 128.
    const QColor blended = img.pixelColor(52, 2);
    EXPECT_NEAR(blended.red(), 255, 2);
    EXPECT_NEAR(blended.green(), 128, 2);
    EXPECT_EQ(img.pixelColor(70, 20), QColor(Qt::white));
}

TEST(UiTest, ResizeAndScaleByTheStage)
{
    MessagingApp t;
    auto& stg = t.app->need<Stg>();
    // 1080 is 2.7 times the 400 units of the test shapes, so filling the stage width and applying
    // the stage scale agree: 100 units of height become 270.
    stg.stageW = 1080;
    stg.stageScale = 2.7;
    Ui ui(*t.app);

    auto bg = Node::create();
    bg->graphics().drawRect(0, 0, 400, 100);
    ui.resizeObj(*bg);
    EXPECT_DOUBLE_EQ(bg->width(), 1080);
    EXPECT_DOUBLE_EQ(bg->height(), 270);
    EXPECT_EQ(bg->x(), 0);

    auto bar = Node::create();
    bar->graphics().drawRect(0, 0, 400, 100);
    // With an explicit width and false as the last argument, the height stays at 100.
    ui.resizeObj(*bar, 5, 7, 200, false);
    EXPECT_DOUBLE_EQ(bar->width(), 200);
    EXPECT_DOUBLE_EQ(bar->height(), 100);
    EXPECT_EQ(bar->x(), 5);
    EXPECT_EQ(bar->y(), 7);

    auto box = Node::create();
    box->graphics().drawRect(0, 0, 40, 20);
    box->setScaleX(2); // 80 x 20
    // The stage scale multiplies the size the box already has, including its own scaleX: 80 * 2.7
    // = 216 and 20 * 2.7 = 54.
    ui.scaleObj(*box);
    EXPECT_DOUBLE_EQ(box->width(), 216);
    EXPECT_DOUBLE_EQ(box->height(), 54);
    Ui::addShadow(*box, 0, 6, 4);
    EXPECT_TRUE(box->filters().empty());
}
