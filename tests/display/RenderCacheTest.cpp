#include "display/RenderCache.h"
#include "support/StageFixture.h"

#include <gtest/gtest.h>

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

} // namespace
