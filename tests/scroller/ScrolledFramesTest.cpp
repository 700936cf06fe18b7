#include "ScrollerFixture.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// The frames of a real scroll (drag, glide, the bounce at the end, the bars fading),
// each mended from the one before, look as the stage drawn whole.
TEST(ScrolledFramesTest, EveryFrameOfADragGlideAndBounceLooksAsDrawnWhole)
{
    for (double scale : {1.0, 2.7}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        ScrollerFixture s;
        s.build(QSizeF(150, 1200), QRectF(0, 100, 400, 600), scale);
        for (int i = 0; i < 30; ++i) {
            auto stripe = s.content->addChild(StageFixture::box(QStringLiteral("row%1").arg(i), 150, 40,
                                                                QColor::fromHsl(i * 23 % 360, 160, 140)));
            stripe->setY(i * 40);
        }
        Renderer kept, whole;
        QImage frame(400, 800, QImage::Format_ARGB32_Premultiplied);
        int frames = 0, moved = 0;
        const auto check = [&] {
            s.f.stage->prepareFrame();
            kept.renderStageInto(*s.f.stage, frame, QTransform());
            moved += kept.stats().movedRows > 0;
            QImage all(400, 800, QImage::Format_ARGB32_Premultiplied);
            QPainter p(&all);
            whole.drawStage(*s.f.stage, p, QTransform(), QRectF(all.rect()));
            p.end();
            ++frames;
            return sameImage(frame, all);
        };
        ASSERT_TRUE(check());
        // Up the list by whole pixels, let go to glide, then to the end and past it.
        s.f.stage->touchBegin(0, QPointF(100, 600), s.now());
        for (int i = 1; i <= 20; ++i) {
            s.f.clock.advance(16);
            s.f.stage->touchMove(0, QPointF(100, 600 - 10 * i), s.now());
            ASSERT_TRUE(check()) << "drag frame " << i;
        }
        s.f.stage->touchEnd(0, QPointF(100, 400), s.now());
        for (int i = 0; i < 400 && (s.sc->running() || s.f.stage->needsRedraw()); ++i) {
            s.f.clock.advance(16);
            ASSERT_TRUE(check()) << "glide frame " << i;
        }
        s.drag(QPointF(100, 650), QPointF(0, -900), 160, 0, false);
        ASSERT_TRUE(check());
        s.f.stage->touchEnd(0, QPointF(100, -250), s.now());
        for (int i = 0; i < 400 && (s.sc->running() || s.f.stage->needsRedraw()); ++i) {
            s.f.clock.advance(16);
            ASSERT_TRUE(check()) << "bounce frame " << i;
        }
        EXPECT_GE(moved, 15) << "of " << frames << " frames";
    }
}

} // namespace
