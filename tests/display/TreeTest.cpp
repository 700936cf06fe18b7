#include "support/StageFixture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <functional>

namespace {

TEST(TreeTest, BoundsCountTransparentShapesScaledAndHiddenChildren)
{
    auto root = Node::create("root");
    auto holder = root->addChild(StageFixture::box("holder", 100, 50, Qt::black, 0)); // invisible fill
    EXPECT_DOUBLE_EQ(holder->width(), 100);
    EXPECT_DOUBLE_EQ(holder->height(), 50);

    auto big = StageFixture::box("big", 40, 40);
    big->setPosition(80, 30);
    big->setScale(2); // 80 x 80 in root's space, reaching (160, 110)
    root->addChild(big);
    EXPECT_EQ(root->bounds(), QRectF(0, 0, 160, 110));

    big->setVisible(false); // hidden children keep their place in the measure
    EXPECT_DOUBLE_EQ(root->width(), 160);

    auto negative = StageFixture::box("neg", 10, 10);
    negative->setPosition(-20, -5);
    root->addChild(negative);
    EXPECT_EQ(root->bounds(), QRectF(-20, -5, 180, 115));

    // Empty children add no point to the bounds.
    auto empty = Node::create("empty");
    empty->setPosition(500, 500);
    root->addChild(empty);
    EXPECT_DOUBLE_EQ(root->width(), 180);
    EXPECT_FALSE(empty->hasBounds());

    // A stroke counts half its thickness each side.
    auto framed = Node::create();
    framed->graphics().lineStyle(4, Qt::blue);
    framed->graphics().drawRect(0, 0, 10, 10);
    EXPECT_EQ(framed->bounds(), QRectF(-2, -2, 14, 14));

    // Changes below reach the cached bounds above.
    big->graphics().drawRect(0, 0, 100, 10);
    EXPECT_DOUBLE_EQ(root->width(), 80 + 200 + 20);
    root->removeChild(big);
    EXPECT_EQ(root->bounds(), QRectF(-20, -5, 120, 55));
}

TEST(TreeTest, SettingWidthOrHeightScalesToTheMeasuredSize)
{
    struct Case {
        double childScale, rotation, setW, setH;
    };
    for (const Case c : {Case{1, 0, 200, 25}, Case{3, 0, 60, 90}, Case{0.5, 90, 30, 120}}) {
        auto n = Node::create("n");
        auto inner = n->addChild(StageFixture::box("inner", 50, 20));
        inner->setScale(c.childScale);
        n->setRotation(c.rotation);
        n->setWidth(c.setW);
        n->setHeight(c.setH);
        EXPECT_NEAR(n->width(), c.setW, 1e-9) << c.childScale << " " << c.rotation;
        EXPECT_NEAR(n->height(), c.setH, 1e-9) << c.childScale << " " << c.rotation;
    }
    auto n = StageFixture::box("n", 50, 20);
    n->setWidth(100);
    EXPECT_DOUBLE_EQ(n->scaleX(), 2);
    EXPECT_DOUBLE_EQ(n->scaleY(), 1);

    // Nothing to scale: width stays 0 and the scale untouched.
    auto empty = Node::create();
    empty->setWidth(100);
    EXPECT_DOUBLE_EQ(empty->width(), 0);
    EXPECT_DOUBLE_EQ(empty->scaleX(), 1);

    // Width tweens through the same rule.
    n->tweenSet("width", 25);
    EXPECT_DOUBLE_EQ(*n->tweenGet("width"), 25);
    EXPECT_DOUBLE_EQ(n->scaleX(), 0.5);
}

TEST(TreeTest, LookupByNameAndPathAndChildOrder)
{
    auto bar = Node::create("headerBar");
    auto sub = bar->addChild(Node::create("subMenu"));
    auto fav = sub->addChild(Node::create("iconFav"));
    auto share = sub->addChild(Node::create("iconShare"));

    EXPECT_EQ(bar->child("subMenu"), sub);
    EXPECT_EQ(bar->find("subMenu.iconFav"), fav);
    EXPECT_EQ(bar->find("subMenu.iconShare"), share);
    EXPECT_EQ(bar->find("subMenu.nothing"), nullptr);
    EXPECT_EQ(bar->find("iconFav"), nullptr); // direct children only at each step
    EXPECT_EQ(bar->find(""), nullptr);
    EXPECT_TRUE(bar->contains(fav));
    EXPECT_FALSE(sub->contains(bar));

    auto first = sub->addChildAt(Node::create("first"), 0);
    EXPECT_EQ(sub->childIndex(first.get()), 0);
    EXPECT_EQ(sub->numChildren(), 3);
    sub->setChildIndex(first, sub->numChildren() - 1); // bring to front
    EXPECT_EQ(sub->childAt(2), first);
    sub->addChild(fav); // re-adding moves it to the front
    EXPECT_EQ(sub->childAt(2), fav);

    // Moving a node to another parent takes it from the first.
    bar->addChild(share);
    EXPECT_EQ(share->parent(), bar.get());
    EXPECT_EQ(sub->child("iconShare"), nullptr);

    // No cycles, no nulls.
    EXPECT_EQ(fav->addChild(bar), nullptr);
    EXPECT_EQ(sub->addChild(sub), nullptr);
    EXPECT_EQ(sub->addChild(nullptr), nullptr);
    EXPECT_EQ(bar->parent(), nullptr);

    // A child held elsewhere outlives its parent with no dangling parent.
    NodePtr kept = fav;
    bar.reset();
    sub.reset();
    EXPECT_EQ(kept->parent(), nullptr);
}

TEST(TreeTest, LocalGlobalConversionAndBoundsInAncestorSpace)
{
    StageFixture f;
    auto screen = f.stage->addChild(Node::create("screen"));
    screen->setPosition(100, 0);
    auto content = screen->addChild(Node::create("content"));
    content->setPosition(0, 50);
    content->setScale(2);
    auto row = content->addChild(StageFixture::box("row", 10, 10));
    row->setPosition(5, 5);

    EXPECT_EQ(row->localToGlobal(QPointF(0, 0)), QPointF(110, 60));
    EXPECT_EQ(row->globalToLocal(QPointF(120, 70)), QPointF(5, 5));
    EXPECT_EQ(row->boundsIn(screen.get()), QRectF(10, 60, 20, 20));
    EXPECT_EQ(row->boundsIn(f.stage.get()), QRectF(110, 60, 20, 20));
    EXPECT_EQ(row->boundsIn(row.get()), QRectF(0, 0, 10, 10));

    // Rotation turns about the registration point.
    auto arm = StageFixture::box("arm", 10, 2);
    arm->setRotation(90);
    EXPECT_NEAR(arm->localToGlobal(QPointF(10, 0)).x(), 0, 1e-9);
    EXPECT_NEAR(arm->localToGlobal(QPointF(10, 0)).y(), 10, 1e-9);

    // A scroll rectangle moves the content and sizes the node.
    auto window = Node::create("window");
    window->addChild(StageFixture::box("long", 100, 1000));
    window->setScrollRect(QRectF(0, 300, 100, 200));
    EXPECT_DOUBLE_EQ(window->height(), 200);
    EXPECT_EQ(window->child("long")->localToGlobal(QPointF(0, 300)), QPointF(0, 0));
}

TEST(TreeTest, FullExtentMeasuresWhatTheOwnScrollRectangleHides)
{
    // A scrolled content: its own scroll rectangle sizes it, its extent is all it holds.
    auto content = Node::create("content");
    content->addChild(StageFixture::box("rows", 100, 1000));
    auto marker = content->addChild(StageFixture::box("endMarker", 1, 1, Qt::black, 0)); // transparent
    marker->setPosition(0, 1200);
    auto hidden = content->addChild(StageFixture::box("hidden", 150, 10));
    hidden->setVisible(false);
    // A child's own scroll rectangle still clips that child.
    auto strip = content->addChild(Node::create("strip"));
    strip->addChild(StageFixture::box("wide", 2000, 10));
    strip->setScrollRect(QRectF(0, 0, 120, 10));
    content->setScrollRect(QRectF(0, 300, 100, 200));
    EXPECT_EQ(content->bounds(), QRectF(0, 300, 100, 200));
    EXPECT_EQ(content->fullExtent(), QRectF(0, 0, 150, 1201));
    // Scrolling moves the window, not the extent.
    content->setScrollRect(QRectF(0, 900, 100, 200));
    EXPECT_EQ(content->fullExtent(), QRectF(0, 0, 150, 1201));
    // It follows changes below.
    marker->setY(1500);
    EXPECT_EQ(content->fullExtent(), QRectF(0, 0, 150, 1501));

    // Without a scroll rectangle it is the bounds; nothing held, an empty rect.
    auto plain = StageFixture::box("plain", 30, 40);
    EXPECT_EQ(plain->fullExtent(), plain->bounds());
    auto empty = Node::create();
    empty->setScrollRect(QRectF(0, 0, 10, 10));
    EXPECT_TRUE(empty->fullExtent().isNull());
}

TEST(TreeTest, AWholeTransformSetsPositionScaleAndRotationInOneCall)
{
    const auto near = [](const QTransform& a, const QTransform& b) {
        return std::abs(a.m11() - b.m11()) < 1e-9 && std::abs(a.m12() - b.m12()) < 1e-9
            && std::abs(a.m21() - b.m21()) < 1e-9 && std::abs(a.m22() - b.m22()) < 1e-9
            && std::abs(a.dx() - b.dx()) < 1e-9 && std::abs(a.dy() - b.dy()) < 1e-9;
    };
    struct Case {
        const char* what;
        QTransform m;
        double x, y, sx, sy, rotation;
    };
    const Case cases[] = {
        {"translate and scale", QTransform(2, 0, 0, 3, 10, 20), 10, 20, 2, 3, 0},
        {"rotated", QTransform().translate(5, 6).rotate(30).scale(2, 0.5), 5, 6, 2, 0.5, 30},
        {"mirrored", QTransform(-1, 0, 0, 1, 7, 0), 7, 0, -1, 1, 0},
        {"turned and mirrored", QTransform().rotate(90).scale(1, -2), 0, 0, 1, -2, 90},
        {"flat on x", QTransform(0, 0, 0, 2, 0, 0), 0, 0, 0, 2, 0},
        {"pinch about a point", QTransform().translate(50, 50).scale(1.5, 1.5).translate(-50, -50), -25, -25, 1.5,
         1.5, 0},
    };
    for (const auto& c : cases) {
        StageFixture f;
        auto holder = f.stage->addChild(Node::create("holder"));
        auto n = holder->addChild(StageFixture::box("n", 10, 10));
        n->setScrollRect(QRectF(2, 3, 8, 7)); // applied after the node's own transform, as ever
        f.stage->markDrawn();
        const quint64 rev = holder->subtreeRevision();
        n->setTransform(c.m);
        EXPECT_NEAR(n->x(), c.x, 1e-9) << c.what;
        EXPECT_NEAR(n->y(), c.y, 1e-9) << c.what;
        EXPECT_NEAR(n->scaleX(), c.sx, 1e-9) << c.what;
        EXPECT_NEAR(n->scaleY(), c.sy, 1e-9) << c.what;
        EXPECT_NEAR(n->rotation(), c.rotation, 1e-9) << c.what;
        EXPECT_TRUE(near(n->transform(), c.m)) << c.what;
        EXPECT_TRUE(near(n->localToParent(), QTransform::fromTranslate(-2, -3) * c.m)) << c.what;
        EXPECT_EQ(holder->subtreeRevision(), rev + 1) << c.what; // one change, not one per part
        EXPECT_TRUE(f.stage->needsRedraw()) << c.what;
    }
    // Values that are no transform are ignored.
    auto n = StageFixture::box("n", 10, 10);
    n->setTransform(QTransform(std::nan(""), 0, 0, 1, 0, 0));
    EXPECT_TRUE(n->transform().isIdentity());
}

TEST(TreeTest, AChangeUnderAHiddenNodeAsksForNoFrame)
{
    // A screen kept hidden for the cache, a badge on it still wiggling; a mask left hidden.
    struct Case {
        const char* what;
        std::function<void(Node& screen, Node& badge, Node& masked, Node& mask)> change;
        bool frame;
    };
    const Case cases[] = {
        {"a hidden screen's part moves", [](Node&, Node& badge, Node&, Node&) { badge.setX(5); }, false},
        {"a hidden screen's part changes its look", [](Node&, Node& badge, Node&, Node&) { badge.setAlpha(0.5); }, false},
        {"the hidden screen shows again", [](Node& screen, Node&, Node&, Node&) { screen.setVisible(true); }, true},
        {"a shown node is hidden", [](Node&, Node&, Node& masked, Node&) { masked.setVisible(false); }, true},
        {"a hidden mask changes its shape", [](Node&, Node&, Node&, Node& mask) { mask.setScaleX(0.5); }, true},
    };
    for (const auto& c : cases) {
        StageFixture f;
        auto screen = f.stage->addChild(Node::create("screen"));
        auto badge = screen->addChild(StageFixture::box("badge", 10, 10));
        screen->setVisible(false);
        auto masked = f.stage->addChild(StageFixture::box("masked", 20, 20));
        auto mask = f.stage->addChild(StageFixture::box("mask", 20, 20));
        ASSERT_TRUE(masked->setMask(mask));
        mask->setVisible(false);
        f.stage->markDrawn();
        c.change(*screen, *badge, *masked, *mask);
        EXPECT_EQ(f.stage->needsRedraw(), c.frame) << c.what;
    }
}

TEST(TreeTest, StageEventsAndFirstShownOncePerNode)
{
    StageFixture f;
    QStringList log;
    auto view = Node::create("view");
    auto part = view->addChild(Node::create("part"));
    for (const auto& n : {view, part}) {
        const QString name = n->name();
        n->addListener(NodeEvents::AddedToStage, [&log, name](Event&) { log << "added:" + name; });
        n->addListener(NodeEvents::RemovedFromStage, [&log, name](Event&) { log << "removed:" + name; });
        n->addListener(NodeEvents::FirstShown, [&log, name](Event&) { log << "shown:" + name; });
    }
    auto holder = f.stage->addChild(Node::create("holder"));
    holder->setVisible(false);
    holder->addChild(view);
    EXPECT_EQ(log, QStringList({"added:view", "added:part"}));

    f.frame(); // on stage but hidden: not yet shown
    EXPECT_EQ(log.size(), 2);
    holder->setVisible(true);
    // Not at the change itself: views added now are measured at their template size first.
    EXPECT_EQ(log.size(), 2);
    f.frame();
    EXPECT_EQ(log, QStringList({"added:view", "added:part", "shown:view", "shown:part"}));

    // Off and on again: stage events again, first-shown never again.
    view->removeFromParent();
    f.stage->addChild(view);
    f.frame();
    EXPECT_EQ(log.mid(4), QStringList({"removed:view", "removed:part", "added:view", "added:part"}));

    // A node added during a first show is shown in the same frame.
    auto late = Node::create("late");
    late->addListener(NodeEvents::FirstShown, [&log](Event&) { log << "shown:late"; });
    auto host = Node::create("host");
    host->addListener(NodeEvents::FirstShown, [&](Event&) { host->addChild(late); });
    f.stage->addChild(host);
    f.frame();
    EXPECT_EQ(log.last(), "shown:late");

    // A node removed before its first frame is never shown, until it comes back.
    auto brief = Node::create("brief");
    int shown = 0;
    brief->addListener(NodeEvents::FirstShown, [&](Event&) { ++shown; });
    f.stage->addChild(brief);
    brief->removeFromParent();
    f.frame();
    EXPECT_EQ(shown, 0);
    f.stage->addChild(brief);
    f.frame();
    f.frame();
    EXPECT_EQ(shown, 1);
}

TEST(TreeTest, StageRedrawsOnlyAfterChangesAndKeepsItsFrameRate)
{
    StageFixture f;
    int redraws = 0;
    f.stage->setRedrawHook([&] { ++redraws; });
    f.frame();
    EXPECT_EQ(redraws, 1); // the first frame
    f.frame();
    f.frame();
    EXPECT_EQ(redraws, 1);
    auto b = f.stage->addChild(StageFixture::box("b", 10, 10));
    b->setX(5);
    b->setX(6);
    f.frame();
    EXPECT_EQ(redraws, 2);
    auto off = StageFixture::box("off", 10, 10); // changes off stage draw nothing
    off->setX(50);
    f.frame();
    EXPECT_EQ(redraws, 2);
    EXPECT_FALSE(f.stage->needsRedraw());

    f.stage->setQuality(StageQuality::Low);
    EXPECT_DOUBLE_EQ(f.scheduler.frameRate(), 40);
    f.stage->setQuality(StageQuality::High);
    EXPECT_DOUBLE_EQ(f.stage->frameRate(), 60);

    auto phone = Stage::create(f.scheduler, QSize(1080, 2340));
    EXPECT_EQ(phone->size(), QSize(1080, 2340));
}

TEST(TreeTest, DumpShowsNamesKindsGeometryAndState)
{
    auto root = Node::create("root");
    auto a = root->addChild(StageFixture::box("a", 10, 20));
    a->setPosition(1.5, 2);
    a->setAlpha(0.5);
    auto b = root->addChild(Node::create());
    b->setVisible(false);
    b->setTint(QColor("#336699"), 1);
    EXPECT_EQ(dumpTree(*root), "root [Node] x=0 y=0 w=10 h=20\n"
                               "  a [Node] x=1.5 y=2 w=10 h=20 alpha=0.5\n"
                               "  - [Node] x=0 y=0 w=0 h=0 hidden tint=#336699@1\n");
    EXPECT_EQ(dumpTree(*root, 0), "root [Node] x=0 y=0 w=10 h=20\n");
}

} // namespace
