#include "display/RenderCache.h"
#include "display/TextField.h"
#include "support/StageFixture.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <functional>

namespace {

// The same stage drawn through the bitmap caches (f.renderer) and as it stands (plain).
struct RenderCacheTest : ::testing::Test {
    RenderCacheTest() { f.renderer.setCacheFactory(BitmapRenderCache::factory()); }
    QImage plainRender()
    {
        f.stage->prepareFrame();
        return plain.renderStage(*f.stage);
    }
    static int renders(const NodePtr& n) { return static_cast<BitmapRenderCache*>(n->renderCache().get())->renders(); }

    StageFixture f{QSize(200, 200)};
    Renderer plain;
};

TEST_F(RenderCacheTest, AMaskOutsideTheCachedSubtreeKeepsItsPlace)
{
    struct Case {
        const char* what;
        // Builds the cached node and its mask on the stage; returns the change to make.
        std::function<std::function<void()>(Stage&, const NodePtr& cached)> build;
    };
    const auto maskBox = [](double x, double y) {
        auto m = StageFixture::box("mask", 50, 50, Qt::black, 0);
        m->setPosition(x, y);
        return m;
    };
    const Case cases[] = {
        {"the masked node moves under its mask",
         [&](Stage& s, const NodePtr& cached) {
             auto m = s.addChild(maskBox(25, 25));
             cached->setMask(m);
             return [cached] { cached->setX(cached->x() + 20); };
         }},
        {"the mask moves",
         [&](Stage& s, const NodePtr& cached) {
             auto m = s.addChild(maskBox(25, 25));
             cached->setMask(m);
             return [m] { m->setX(60); };
         }},
        {"an ancestor of the mask moves",
         [&](Stage& s, const NodePtr& cached) {
             auto holder = s.addChild(Node::create("holder"));
             auto m = holder->addChild(maskBox(25, 25));
             cached->setMask(m);
             return [holder] { holder->setPosition(30, 15); };
         }},
        {"a mask off the stage, in the parent's space, as the node moves",
         [&](Stage&, const NodePtr& cached) {
             auto m = maskBox(25, 25);
             cached->setMask(m);
             return [cached, m] { cached->setY(cached->y() + 30); };
         }},
        {"a part's outside mask changes its shape",
         [&](Stage& s, const NodePtr& cached) {
             auto m = s.addChild(maskBox(40, 40));
             cached->child("part")->setMask(m);
             return [m] { m->graphics().drawRect(-10, -10, 10, 10); };
         }},
        {"a part's outside mask moves",
         [&](Stage& s, const NodePtr& cached) {
             auto m = s.addChild(maskBox(40, 40));
             cached->child("part")->setMask(m);
             return [m] { m->setY(70); };
         }},
    };
    for (const auto& c : cases) {
        f.stage->removeChildren();
        auto cached = f.stage->addChild(StageFixture::box("row", 120, 120, Qt::blue));
        auto part = cached->addChild(StageFixture::box("part", 60, 60, Qt::red));
        part->setPosition(30, 30);
        cached->setCacheAsBitmap(true);
        const auto change = c.build(*f.stage, cached);
        EXPECT_TRUE(sameImage(f.render(), plainRender())) << c.what << " (before)";
        change();
        EXPECT_TRUE(sameImage(f.render(), plainRender())) << c.what;
    }

    // A mask inside the subtree moves with it: the kept image still serves.
    f.stage->removeChildren();
    auto row = f.stage->addChild(StageFixture::box("row", 120, 120, Qt::blue));
    auto pic = row->addChild(StageFixture::box("pic", 60, 60, Qt::red));
    auto circle = row->addChild(Node::create("circle"));
    circle->graphics().beginFill(Qt::black);
    circle->graphics().drawEllipse(0, 0, 60, 60);
    pic->setMask(circle);
    row->setCacheAsBitmap(true);
    f.render();
    row->setPosition(40, 30);
    EXPECT_TRUE(sameImage(f.render(), plainRender()));
    EXPECT_EQ(renders(row), 1);
}

// What a screen holds: opaque and see-through fills, rounded and round shapes with soft
// edges, a gradient, a scaled picture, text and a part with a tint of its own.
NodePtr screenContent(const Fonts& fonts)
{
    auto screen = Node::create("screen");
    screen->addChild(StageFixture::box("bg", 200, 200, QColor(246, 247, 250)));
    auto band = screen->addChild(StageFixture::box("band", 180, 40, QColor(9, 49, 103), 0.35));
    band->setPosition(10, 10);
    auto shapes = screen->addChild(Node::create("shapes"));
    shapes->graphics().beginFill(QColor(227, 6, 19));
    shapes->graphics().drawRoundRect(10, 60, 80, 40, 16);
    shapes->graphics().beginFill(QColor(40, 160, 90), 0.6);
    shapes->graphics().drawEllipse(100, 60, 60, 60);
    shapes->graphics().beginGradientFill({{0, QColor(0, 0, 0), 0.5}, {1, QColor(255, 200, 0), 1}}, 90);
    shapes->graphics().drawRect(10, 110, 80, 30);
    QImage pic(16, 16, QImage::Format_ARGB32);
    pic.fill(QColor(30, 60, 140));
    {
        QPainter p(&pic);
        p.setBrush(QColor(250, 200, 40, 200));
        p.drawEllipse(3, 3, 10, 10);
    }
    auto image = screen->addChild(Node::create("image"));
    image->graphics().drawBitmap(pic, QRectF(120, 130, 50, 50));
    auto title = TextField::create(fonts, "title");
    screen->addChild(title);
    TextFormat fmt;
    fmt.size = 14;
    fmt.color = 0x1B1B1B;
    title->setDefaultTextFormat(fmt);
    title->setAutoSize(TextAutoSize::Left);
    title->setText("Offerte Selvor");
    title->setPosition(10, 150);
    auto icon = screen->addChild(StageFixture::box("icon", 20, 20, Qt::white));
    icon->setPosition(170, 20);
    icon->setTint(QColor(227, 6, 19), 0.8);
    return screen;
}

TEST_F(RenderCacheTest, AColourTransformedCachedNodeLooksAsDrawnUncached)
{
    Fonts fonts;
    fonts.registerFrom();
    struct Case {
        const char* what;
        std::function<void(Node& screen)> set;
    };
    const Case cases[] = {
        {"dimmed half way", [](Node& s) { s.setBrightness(-0.5); }},
        {"dimmed a little", [](Node& s) { s.setBrightness(-0.13); }},
        {"brightened", [](Node& s) { s.setBrightness(0.3); }},
        {"tinted", [](Node& s) { s.setTint(QColor(10, 120, 240), 0.45); }},
        {"tinted and dimmed", [](Node& s) { s.setTint(QColor(200, 16, 46), 0.3); s.setBrightness(-0.4); }},
        {"its parent dims", [](Node& s) { s.parent()->setBrightness(-0.5); }},
    };
    for (const auto& c : cases) {
        f.stage->removeChildren();
        auto holder = f.stage->addChild(Node::create("holder"));
        auto screen = holder->addChild(screenContent(fonts));
        screen->setCacheAsBitmap(true);
        c.set(*screen);
        EXPECT_TRUE(sameImage(f.render(), plainRender())) << c.what;
        // Slid by whole pixels, as a screen transition does, the kept image still matches.
        screen->setX(-37);
        EXPECT_TRUE(sameImage(f.render(), plainRender())) << c.what << " (slid)";
        EXPECT_EQ(renders(screen), 1) << c.what;
    }
}

TEST_F(RenderCacheTest, RowsScrolledByFractionalUnitsAreMovedNotDrawnAgain)
{
    // Rows of a scaled content scrolled 10 display pixels a frame: 10 / 2.7 units,
    // whose sums land a hair off whole pixels on either side.
    auto content = f.stage->addChild(Node::create("content"));
    content->setScale(2.7);
    std::vector<NodePtr> rows;
    for (int i = 0; i < 40; ++i) {
        auto row = content->addChild(StageFixture::box("row", 40, 216 / 2.7, i % 2 ? Qt::blue : Qt::green));
        row->setY(i * (216 / 2.7));
        row->setCacheAsBitmap(true);
        rows.push_back(row);
    }
    double y = 0;
    for (int i = 0; i < 300; ++i) {
        content->setScrollRect(QRectF(0, y, 74, 74));
        f.render();
        y += 10 / 2.7;
    }
    int drawn = 0;
    for (const auto& r : rows)
        if (r->renderCache())
            drawn += renders(r);
    EXPECT_EQ(drawn, 15) << "each of the 15 rows that came into view drawn once";
}

} // namespace
