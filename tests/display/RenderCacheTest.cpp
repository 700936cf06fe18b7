/*
 * Draws the same stage through bitmap caches and without them, and requires the two images to
 * match, while counting how often each cached picture was made. Both halves matter: a cache that
 * is redrawn every frame would pass on looks alone, and one that is never refreshed would pass on
 * the count alone. The changes tried are moves, masks, colour transforms, scrolling, hiding and
 * frames with a limit on new pictures. Later tests also check when a kept picture is let go, and
 * that areas covered by opaque drawing are neither cleared nor drawn in vain.
 */
#include "display/RenderCache.h"
#include "display/TextField.h"
#include "support/StageFixture.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <functional>

namespace {

// The same stage drawn through the bitmap caches (f.renderer) and as it stands (plain).
struct RenderCacheTest : ::testing::Test {
    // Just f.renderer gets the factory; plain stays without one and so serves as the reference.
    RenderCacheTest() { f.renderer.setCacheFactory(BitmapRenderCache::factory()); }
    QImage plainRender()
    {
        // renderStage() is called directly here, so the frame has to be prepared by hand first.
        f.stage->prepareFrame();
        return plain.renderStage(*f.stage);
    }
    // Only for a node that already has a cache made by this factory: the cast is unchecked and the
    // pointer is used at once. Call it after a frame that cached the node, or test renderCache()
    // first as the scrolling test does.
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
    // Each build sets up the mask and hands back the change, so that a frame can be drawn in
    // between and the change meets a picture already kept. The returned functions capture node
    // pointers by value because the locals of build are gone when they run.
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
             // The mask is captured although it isn't used: it has no parent on the stage, and
             // this keeps it alive until the change has run.
             return [cached, m] { cached->setY(cached->y() + 30); };
         }},
        {"a part's outside mask changes its shape",
         [&](Stage& s, const NodePtr& cached) {
             auto m = s.addChild(maskBox(40, 40));
             cached->child("part")->setMask(m);
             // Adds a corner that reaches up and left from the mask's origin, to stage position
             // (30, 30). That is just where the part begins, so the new shape uncovers pixels that
             // were hidden before.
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
        // Each case starts from an empty stage, with a new node and therefore no kept picture.
        f.stage->removeChildren();
        auto cached = f.stage->addChild(StageFixture::box("row", 120, 120, Qt::blue));
        auto part = cached->addChild(StageFixture::box("part", 60, 60, Qt::red));
        part->setPosition(30, 30);
        cached->setCacheAsBitmap(true);
        const auto change = c.build(*f.stage, cached);
        // This first frame also fills the cache. Without it the second comparison would draw
        // everything fresh and prove nothing about a stale picture.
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
    // The node moved by whole pixels and nothing within it changed, so the picture from the first
    // frame is still right.
    EXPECT_EQ(renders(row), 1);
}

// What a screen holds: opaque and see-through fills, rounded and round shapes with soft
// edges, a gradient, a scaled picture, text and a part with a tint of its own.
NodePtr screenContent(const Fonts& fonts)
{
    // Each part stresses something different when a colour change is applied to the finished
    // picture instead of to each fill: partial alpha, soft edges, colour ramps, scaled pixels and
    // an inner tint that must combine with the outer one.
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
        // The inner block ends the painter before the image is handed on, since QPainter must be
        // finished with an image before others use it.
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
    // The change sits on the cached node or, in one case, on its parent, outside the picture. The
    // last case makes the background see-through, so the kept picture itself holds translucent
    // pixels that the dimming must treat correctly.
    const Case cases[] = {
        {"dimmed half way", [](Node& s) { s.setBrightness(-0.5); }},
        {"dimmed a little", [](Node& s) { s.setBrightness(-0.13); }},
        {"brightened", [](Node& s) { s.setBrightness(0.3); }},
        {"tinted", [](Node& s) { s.setTint(QColor(10, 120, 240), 0.45); }},
        {"tinted and dimmed", [](Node& s) { s.setTint(QColor(200, 16, 46), 0.3); s.setBrightness(-0.4); }},
        {"its parent dims", [](Node& s) { s.parent()->setBrightness(-0.5); }},
        {"see-through and dimmed", [](Node& s) { s.child("bg")->setAlpha(0.4); s.setBrightness(-0.5); }},
    };
    for (const auto& c : cases) {
        f.stage->removeChildren();
        auto holder = f.stage->addChild(Node::create("holder"));
        auto screen = holder->addChild(screenContent(fonts));
        screen->setCacheAsBitmap(true);
        c.set(*screen);
        // Colouring a finished picture and colouring each fill round differently, so this
        // comparison allows kTextRounding where the mask tests ask for a plain match.
        EXPECT_TRUE(sameImage(f.render(), plainRender(), kTextRounding)) << c.what;
        // Slid by whole pixels, as a screen transition does, the kept image still matches.
        screen->setX(-37);
        EXPECT_TRUE(sameImage(f.render(), plainRender(), kTextRounding)) << c.what << " (slid)";
        // Two frames, one picture: the slide reuses what the first frame made.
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
        // A row is 80 units tall, which is 216 display pixels at scale 2.7, so its edges start out
        // on whole pixels.
        auto row = content->addChild(StageFixture::box("row", 40, 216 / 2.7, i % 2 ? Qt::blue : Qt::green));
        row->setY(i * (216 / 2.7));
        row->setCacheAsBitmap(true);
        rows.push_back(row);
    }
    double y = 0;
    for (int i = 0; i < 300; ++i) {
        // The window is 74 units, or 199.8 pixels, tall. The last of the 300 frames starts at 299
        // * 10 = 2990 pixels and ends at 3189.8, and 3189.8 / 216 is about 14.8, so rows 0 to 14
        // come into view.
        content->setScrollRect(QRectF(0, y, 74, 74));
        f.render();
        y += 10 / 2.7;
    }
    // Rows that were not reached have no cache and are skipped. Rows that scrolled out must still
    // have theirs, or the sum would fall short.
    int drawn = 0;
    for (const auto& r : rows)
        if (r->renderCache())
            drawn += renders(r);
    EXPECT_EQ(drawn, 15) << "each of the 15 rows that came into view drawn once";
}

// A screen of rows, each its own render cache, as the app's lists are.
NodePtr cachedRows(const Fonts& fonts, int count)
{
    auto screen = Node::create("screen");
    screen->addChild(StageFixture::box("bg", 200, 200, QColor(246, 247, 250)));
    for (int i = 0; i < count; ++i) {
        auto row = screen->addChild(StageFixture::box("row", 200, 30, i % 2 ? Qt::white : QColor(250, 250, 252)));
        // The half unit puts every second row between pixels, at 37.5 for row 1. Six rows end at
        // 197.5, so they all fit on the 200 pixel stage.
        row->setY(5 + i * 32.5);
        auto title = TextField::create(fonts, "title");
        title->setAutoSize(TextAutoSize::Left);
        title->setText("Riga " + QString::number(i));
        title->setPosition(8, 4);
        row->addChild(title);
        auto icon = row->addChild(Node::create("icon"));
        icon->graphics().beginFill(QColor(30, 60, 140));
        icon->graphics().drawRoundRect(160, 5, 20, 20, 8);
        icon->setTint(QColor(227, 6, 19), 0.5);
        row->setCacheAsBitmap(true);
    }
    return screen;
}

int rendered(const Node& screen)
{
    // Children without a cache, such as the background or a row still waiting for its picture,
    // give a null cast and add nothing. That makes the count usable while the caches are still
    // filling up.
    int n = 0;
    for (const NodePtr& c : screen.children())
        if (auto* cache = dynamic_cast<BitmapRenderCache*>(c->renderCache().get()))
            n += cache->renders();
    return n;
}

TEST_F(RenderCacheTest, AFrameMakesOnlyAsManyNewPicturesAsAllowedAndLooksTheSame)
{
    Fonts fonts;
    fonts.registerFrom();
    f.renderer.setNewPicturesPerFrame(2);
    auto screen = f.stage->addChild(cachedRows(fonts, 6));
    // Taken once, as the tree does not change during the loop.
    const QImage plain = plainRender();
    for (int frame = 1; frame <= 4; ++frame) {
        EXPECT_TRUE(sameImage(f.render(), plain)) << "frame " << frame;
        // The count goes 2, 4, 6 and then stays at 6. Rows still without a picture must be drawn
        // directly meanwhile, or the image above would not match from the first frame on.
        EXPECT_EQ(rendered(*screen), std::min(6, 2 * frame)) << "frame " << frame;
    }
}

TEST_F(RenderCacheTest, ARowThatChangesFrameAfterFrameIsDrawnAsItIsUntilItRests)
{
    auto row = f.stage->addChild(StageFixture::box("row", 200, 60, QColor(250, 250, 252)));
    auto picture = row->addChild(StageFixture::box("picture", 40, 40, Qt::red));
    row->setCacheAsBitmap(true);
    f.render();
    ASSERT_EQ(renders(row), 1);
    // A picture flying in: a new place each frame.
    for (int i = 1; i <= 5; ++i) {
        picture->setPosition(10 * i, 5 + i);
        EXPECT_TRUE(sameImage(f.render(), plainRender())) << "frame " << i;
    }
    EXPECT_EQ(renders(row), 2) << "the first change is drawn anew, the ones after it are not";
    f.render(); // at rest
    // The first quiet frame makes the third picture, and the next one reuses it.
    EXPECT_EQ(renders(row), 3);
    f.render();
    EXPECT_EQ(renders(row), 3);
}

TEST_F(RenderCacheTest, AStalePictureIsLetGoBeforeAnotherIsDrawnAndWhenNoneMayBe)
{
    auto screen = f.stage->addChild(StageFixture::box("screen", 200, 200, Qt::white));
    auto badge = screen->addChild(StageFixture::box("badge", 20, 20, Qt::red));
    BitmapRenderCache cache;
    const QRect area(0, 0, 200, 200);
    // QImage shares its pixels between copies, and isDetached() is true once no other copy is
    // left. As long as the cache holds the same picture, this one reports false, which shows from
    // outside whether the cache has let go.
    QImage old; // a second reference to the picture the cache keeps
    bool oldKeptWhileDrawing = true;
    const auto draw = [&](const QTransform&, const QRect& a) {
        // Sampled while the new picture is being made, the moment at which old and new could exist
        // together.
        oldKeptWhileDrawing = !old.isNull() && !old.isDetached();
        QImage image(a.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        return Layer{image, a.topLeft(), {}};
    };
    // The returned layer is a temporary and is gone after this statement, leaving the cache and
    // old as the two holders.
    old = cache.layerFor(*screen, {}, area, draw)->image;
    ASSERT_FALSE(old.isDetached());

    // Changed once: a new picture, drawn once the old one is gone.
    badge->setX(30);
    std::optional<Layer> fresh = cache.layerFor(*screen, {}, area, draw);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(oldKeptWhileDrawing) << "two screen-sized pictures at once";
    EXPECT_TRUE(old.isDetached());

    // Changed again in a frame that makes no pictures: the stale one goes all the same.
    old = std::move(fresh->image);
    // Drops whatever fresh still holds, so that again the cache is the one other holder of the
    // picture now in old. A leftover copy here would make the check below fail for the wrong
    // reason.
    fresh.reset();
    badge->setX(60);
    // The empty function stands for a frame that may not make pictures: the cache has to return
    // nothing and leave the drawing to the caller.
    EXPECT_FALSE(cache.layerFor(*screen, {}, area, {}));
    EXPECT_TRUE(old.isDetached()) << "a picture of an older subtree is kept";
    // Asked with the identity transform and no picture kept.
    EXPECT_TRUE(cache.landsExactly(*screen, {}));

    // At rest it is made again.
    old = {};
    EXPECT_TRUE(cache.layerFor(*screen, {}, area, draw));
    // The three are the first picture, the one after the first change and this one; the refused
    // call does not count.
    EXPECT_EQ(cache.renders(), 3);
}

TEST_F(RenderCacheTest, AHiddenScreenLetsGoOfItsPicturesAndMakesThemAgainWhenShown)
{
    Fonts fonts;
    fonts.registerFrom();
    auto screen = f.stage->addChild(cachedRows(fonts, 4));
    // Caches are nested here: the screen has one and so does each row inside it.
    screen->setCacheAsBitmap(true);
    screen->setBrightness(-0.5); // dimmed, as a covered screen is
    const QImage before = f.render();
    // Child 0 is the background, so child 1 is the first row.
    auto title = std::static_pointer_cast<TextField>(screen->childAt(1)->child("title"));
    ASSERT_TRUE(screen->renderCache());

    screen->setVisible(false);
    // The pictures go when a frame is drawn after hiding, not at the setVisible() call being
    // tested here.
    f.render();
    EXPECT_FALSE(screen->renderCache());
    for (const NodePtr& row : screen->children())
        EXPECT_FALSE(row->renderCache()) << "row caches go with it";

    screen->setVisible(true);
    EXPECT_TRUE(sameImage(f.render(), before));
    EXPECT_TRUE(screen->renderCache());
    EXPECT_EQ(title->bitmapRenders(), 0) << "drawn into the pictures, the text needs no bitmap of its own";

    // Taken off the stage, the same.
    screen->removeFromParent();
    // No frame is drawn in between, so leaving the stage has to drop the cache by itself.
    EXPECT_FALSE(screen->renderCache());
}

TEST_F(RenderCacheTest, AFrameClearedOnlyWhereOpaqueDrawingLeavesItBareMatchesACleanOne)
{
    Fonts fonts;
    fonts.registerFrom();
    struct Case {
        const char* what;
        std::function<void(Stage&)> build;
    };
    const Case cases[] = {
        {"opaque rows at fractional places, cached and moved by fractions",
         [&](Stage& s) {
             auto content = s.addChild(cachedRows(fonts, 6));
             // Scale and offset put the row edges between pixels. An edge pixel is covered only in
             // part, so it must be cleared although an opaque row touches it.
             content->setScale(1.37);
             content->setY(-3.3);
         }},
        {"see-through, masked, rotated and clipped rectangles",
         [&](Stage& s) {
             // None of these may be taken as full cover for its bounding box: two let the
             // background through, the mask and the rotation leave corners bare, and the scroll
             // rect cuts the opaque box inside it at fractions of a pixel.
             s.addChild(StageFixture::box("glass", 200, 80, Qt::blue, 0.5));
             auto faded = s.addChild(StageFixture::box("faded", 200, 40, Qt::red));
             faded->setAlpha(0.6);
             faded->setY(80);
             auto masked = s.addChild(StageFixture::box("masked", 100, 60, Qt::green));
             auto circle = Node::create("circle");
             circle->graphics().beginFill(Qt::black);
             circle->graphics().drawEllipse(0, 0, 60, 60);
             masked->setMask(circle);
             masked->setY(120);
             auto turned = s.addChild(StageFixture::box("turned", 60, 60, Qt::black));
             turned->setPosition(130, 120);
             turned->setRotation(20);
             auto window = s.addChild(Node::create("window"));
             window->addChild(StageFixture::box("inside", 200, 200, Qt::yellow));
             window->setScrollRect(QRectF(10.5, 10.5, 40.2, 30.7));
             window->setPosition(120.3, 5.6);
         }},
        {"a screen slid part way over another",
         [&](Stage& s) {
             s.addChild(cachedRows(fonts, 5));
             auto top = s.addChild(StageFixture::box("top", 200, 200, QColor(9, 49, 103)));
             // Half of pixel column 120 is covered, so the rows below must still show through
             // there.
             top->setX(120.5);
         }},
    };
    for (const auto& c : cases) {
        f.stage->removeChildren();
        c.build(*f.stage);
        f.stage->prepareFrame();
        const QImage clean = plain.renderStage(*f.stage);
        QImage dirty(clean.size(), QImage::Format_ARGB32_Premultiplied);
        // Magenta stands for the remains of an earlier frame. A pixel that is neither cleared nor
        // covered by opaque drawing keeps some of it and fails the comparison.
        dirty.fill(Qt::magenta);
        f.renderer.renderStageInto(*f.stage, dirty, QTransform());
        EXPECT_TRUE(sameImage(dirty, clean)) << c.what;
        // The desktop window's way: through a painter, at the window's scale.
        QImage window(300, 300, QImage::Format_ARGB32_Premultiplied);
        window.fill(Qt::magenta);
        // Scaled by 1.5, the 200 pixel stage fills the 300 pixel window exactly.
        const QTransform t = QTransform::fromScale(1.5, 1.5);
        {
            QPainter p(&window);
            f.renderer.drawStage(*f.stage, p, t, QRectF(0, 0, 300, 300));
        }
        QImage reference(300, 300, QImage::Format_ARGB32_Premultiplied);
        // The reference gets the stage's background up front, while the window above starts out
        // magenta, so drawStage() has to lay the background itself wherever it shows.
        reference.fill(f.stage->background());
        {
            QPainter p(&reference);
            plain.render(*f.stage, p, t, QRectF(0, 0, 300, 300));
        }
        EXPECT_TRUE(sameImage(window, reference)) << c.what << " (window)";
    }
}

// Counts how often it is drawn.
struct CountedNode : Node {
    // Mutable because painting is a const operation and still has to count.
    mutable int painted = 0;
    std::optional<QRectF> contentBounds() const override { return QRectF(0, 0, 10, 10); }
    void paintContent(QPainter&, const PaintContext&) const override { ++painted; }
};

TEST_F(RenderCacheTest, AScreenWhollyUnderAnOpaqueOneIsNotDrawn)
{
    auto below = f.stage->addChild(StageFixture::box("below", 200, 200, Qt::green));
    auto probe = std::make_shared<CountedNode>();
    below->addChild(probe);
    auto top = f.stage->addChild(StageFixture::box("top", 200, 200, Qt::white));
    // The top screen covers all 200 by 200 pixels with an opaque fill, so the one below, probe
    // included, can be skipped.
    f.render();
    EXPECT_EQ(probe->painted, 0);
    top->setX(1); // a column of the one below shows
    f.render();
    // One bare column is enough to bring the lower screen back. Nothing here is cached, so each
    // frame that draws it adds exactly one.
    EXPECT_EQ(probe->painted, 1);
    top->setX(0);
    top->setAlpha(0.99);
    f.render();
    EXPECT_EQ(probe->painted, 2) << "a see-through screen hides nothing";
}

} // namespace
