#include "display/Fonts.h"
#include "display/RenderCache.h"
#include "display/TextField.h"
#include "support/StageFixture.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <functional>

namespace {

// A screen as the app builds one: a header bar, below it a list in a content node
// scrolled through its scroll rectangle in base units scaled to the display, a scroll
// bar above the list, a badge elsewhere. The kept frame (mended frame to frame) must
// equal the stage drawn whole.
struct ListScreen {
    static constexpr int kW = 270, kH = 480;
    static constexpr double kRowH = 40;

    ListScreen(const Fonts& fonts, double scale, bool cacheRows, bool opaqueRows = true) : scale(scale)
    {
        f.renderer.setCacheFactory(BitmapRenderCache::factory());
        f.renderer.setNewPicturesPerFrame(Renderer::AppNewPicturesPerFrame);
        full.setCacheFactory(BitmapRenderCache::factory());
        f.stage->setBackground(QColor(0xf2, 0xf2, 0xf2));
        auto screen = f.stage->addChild(Node::create("screen"));
        // Something below the list that shows where rows are see-through.
        auto under = screen->addChild(Node::create("under"));
        under->graphics().beginGradientFill({{0, QColor(0, 0, 0), 1}, {1, QColor(255, 200, 0), 1}}, 90);
        under->graphics().drawRect(0, 0, kW, kH);
        auto holder = screen->addChild(Node::create("gestureContainer"));
        holder->setY(60);
        content = holder->addChild(Node::create("contentContainer"));
        content->setScale(scale);
        for (int i = 0; i < 40; ++i) {
            auto row = StageFixture::box(QStringLiteral("row%1").arg(i), kW / scale, kRowH,
                                         i % 2 ? QColor(255, 255, 255) : QColor(250, 250, 250), opaqueRows ? 1 : 0.6);
            auto square = row->addChild(Node::create("imgCont"));
            square->graphics().beginFill(QColor::fromHslF((i * 37 % 360) / 360.0, 0.6, 0.5));
            square->graphics().drawRoundRect(0, 0, 30, 30, 5);
            square->setPosition(5, 5);
            auto title = TextField::create(fonts, "TitleTF");
            TextFormat fmt;
            fmt.size = 12;
            title->setDefaultTextFormat(fmt);
            title->setWidth(kW / scale - 45);
            title->setHeight(18);
            title->setPosition(40, 10);
            title->setText(QStringLiteral("Offerta %1: pasta").arg(i));
            row->addChild(title);
            row->setY(i * kRowH);
            row->setCacheAsBitmap(cacheRows);
            content->addChild(row);
        }
        // Whole base units, as the scroller gives: the window may end within a pixel.
        content->setScrollRect(QRectF(0, 0, std::floor(kW / scale), std::floor((kH - 60) / scale)));
        bar = holder->addChild(StageFixture::box("verticalBar", 4, 60, QColor(0, 0, 0), 0.5));
        bar->setX(kW - 8);
        header = screen->addChild(StageFixture::box("header", kW, 60, QColor(9, 49, 103)));
        badge = header->addChild(StageFixture::box("badge", 20, 20, QColor(227, 6, 19)));
        badge->setPosition(240, 20);
    }

    // The window moves by `dy` display pixels, the bar with it; then one frame is drawn.
    void scrollBy(double dy)
    {
        QRectF w = *content->scrollRect();
        w.moveTop(w.top() + dy / scale);
        content->setScrollRect(w);
        bar->setY(std::round(w.top() * scale / 10));
        frame();
    }
    void frame()
    {
        f.stage->prepareFrame();
        f.renderer.renderStageInto(*f.stage, kept, QTransform());
    }
    // Drawn whole by another renderer, without taking the stage's changes from the kept frame.
    QImage whole()
    {
        QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        full.drawStage(*f.stage, p, QTransform(), QRectF(image.rect()));
        return image;
    }

    StageFixture f{QSize(kW, kH)};
    Renderer full; // draws every frame whole, into a new image
    QImage kept{kW, kH, QImage::Format_ARGB32_Premultiplied};
    double scale;
    NodePtr content, bar, header, badge;
};

struct FrameMendTest : ::testing::Test {
    FrameMendTest() { fonts.registerFrom(); }
    Fonts fonts;
};

TEST_F(FrameMendTest, AScrolledListMendedFrameByFrameLooksAsDrawnWhole)
{
    struct Case {
        const char* what;
        double scale;
        bool opaqueRows;
        // Called before each frame's scroll (frame index); may change the screen.
        std::function<void(ListScreen&, int)> during;
        bool moves; // the kept pixels are moved on most frames
        // A see-through picture blended once rounds apart from its shapes blended one by
        // one, and the two renderers make their rows' pictures in different frames.
        int tolerance = 0;
    };
    const Case cases[] = {
        {"plain rows", 1, true, nullptr, true},
        {"rows in base units scaled to the display", 2.5, true, nullptr, true},
        {"a window ending within a pixel", 2.7, true, nullptr, true},
        {"a row's text changes mid-scroll", 2.5, true,
         [](ListScreen& s, int i) {
             if (i == 6)
                 std::static_pointer_cast<TextField>(s.content->childAt(3)->child("TitleTF"))->setText("Esaurito");
         },
         true},
        {"a row's square moves mid-scroll", 1, true,
         [](ListScreen& s, int i) { s.content->childAt(4)->child("imgCont")->setX(5 + i); }, true},
        {"a tween fades the header's badge", 1, true,
         [](ListScreen& s, int i) { s.badge->setAlpha(1 - i / 20.0); }, true},
        {"a row is added and one taken away", 1, true,
         [](ListScreen& s, int i) {
             if (i == 5)
                 s.content->addChild(StageFixture::box("extra", 100, 10, Qt::green))->setY(150);
             if (i == 9)
                 s.content->removeChildAt(2);
         },
         true},
        {"see-through rows", 1, false, nullptr, false, 2},
        {"the header slides over the list", 1, true, [](ListScreen& s, int i) { s.header->setY(i * 3); }, true},
    };
    for (const Case& c : cases)
        for (bool cached : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (cached ? ", rows cached" : ""));
            ListScreen s(fonts, c.scale, cached, c.opaqueRows);
            s.frame();
            int moved = 0;
            for (int i = 0; i < 14; ++i) {
                if (c.during)
                    c.during(s, i);
                s.scrollBy(i < 9 ? 10 : -7); // down the list, then back
                moved += s.f.renderer.stats().movedRows > 0;
                ASSERT_TRUE(sameImage(s.kept, s.whole(), std::max(kTextRounding, cached ? c.tolerance : 0))) << "frame " << i;
            }
            if (c.moves)
                EXPECT_GE(moved, 10);
            else
                EXPECT_EQ(moved, 0);
        }
}

TEST_F(FrameMendTest, WhatCantBeMovedIsDrawnWhole)
{
    struct Case {
        const char* what;
        std::function<void(ListScreen&)> change;
    };
    const Case cases[] = {
        // A third of a pixel: moving whole pixels would put the rows off their place.
        {"a move by a fraction of a pixel", [](ListScreen& s) { s.scrollBy(10.0 / 3); }},
        {"the list fades", [](ListScreen& s) { s.content->setAlpha(0.5); s.scrollBy(10); }},
        {"the list is dimmed", [](ListScreen& s) { s.content->parent()->setBrightness(-0.3); s.scrollBy(10); }},
        {"the background changes", [](ListScreen& s) { s.f.stage->setBackground(Qt::white); s.scrollBy(10); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListScreen s(fonts, 2.5, true);
        s.frame();
        s.scrollBy(10);
        c.change(s);
        EXPECT_EQ(s.f.renderer.stats().movedRows, 0);
        EXPECT_TRUE(sameImage(s.kept, s.whole()));
        s.scrollBy(10); // and the frame after mends from there
        EXPECT_TRUE(sameImage(s.kept, s.whole()));
    }
}

TEST_F(FrameMendTest, AFrameOfAnotherImageOrDrawIsDrawnWhole)
{
    ListScreen s(fonts, 1, false);
    s.frame();
    s.scrollBy(10);
    EXPECT_GT(s.f.renderer.stats().movedRows, 0);
    // Someone else drew the stage in between (a screenshot): the kept frame misses that change.
    s.content->childAt(2)->setAlpha(0.5);
    s.f.renderer.renderStage(*s.f.stage);
    s.scrollBy(10);
    EXPECT_EQ(s.f.renderer.stats().movedRows, 0);
    EXPECT_TRUE(sameImage(s.kept, s.whole()));
    // The image was written to from outside.
    s.kept.fill(Qt::black);
    s.scrollBy(10);
    EXPECT_EQ(s.f.renderer.stats().movedRows, 0);
    EXPECT_TRUE(sameImage(s.kept, s.whole()));
    // Nothing changed: nothing is drawn.
    s.frame();
    EXPECT_EQ(s.f.renderer.stats().areas, 0);
    EXPECT_TRUE(sameImage(s.kept, s.whole()));
}

} // namespace
