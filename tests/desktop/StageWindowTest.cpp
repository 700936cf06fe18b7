/*
 * Feeds Qt mouse, key and wheel events to a StageWindow and checks what reaches the stage behind
 * it. The window shows the stage scaled down, so a position in the window is divided by the
 * display scale to give the stage position; at 216 x 468 for a 1080 x 2340 stage that means times
 * 5. Presses, moves and releases become touches, which listeners and the scroller then handle as
 * on a phone. Times come from the fixture's clock, so gliding, springing back and the end of a
 * pinch happen only when a test advances it.
 */
#include "com/scrollController/ScrollController.h"
#include "display/InputEvents.h"
#include "platform/desktop/StageWindow.h"
#include "support/StageFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

// Sends the event straight to the widget, and it has been handled when the call returns. A release
// reports no buttons held, since Qt gives the state after the event.
void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST(StageWindowTest, ShowsTheStageScaledAndTurnsClicksIntoTimedTouches)
{
    StageFixture f(QSize(1080, 2340));
    // Covers only the upper left quarter of the stage, which leaves white background to compare
    // with in the grabbed picture.
    auto box = f.stage->addChild(StageFixture::box("box", 540, 1170, Qt::red));
    f.stage->setTouchEnabled(true);
    StageWindow window(f.stage);
    window.resize(216, 468); // a fifth of the stage
    window.show();
    EXPECT_NEAR(window.displayScale(), 0.2, 1e-9);
    EXPECT_EQ(window.nativeLayer()->geometry(), QRect(0, 0, 216, 468));

    QStringList log;
    std::vector<QPointF> clicks;
    qint64 stamp = -1;
    box->addListener(TouchEvents::Begin, [&](Event& e) {
        log << "begin";
        stamp = TouchEvent::from(e)->timestamp();
    });
    box->addListener(PointerEvents::Click, [&](Event& e) {
        log << "click";
        clicks.push_back(PointerEvent::from(e)->stagePos());
    });
    f.clock.advance(1000);
    mouse(&window, QEvent::MouseButtonPress, QPointF(100, 200));
    mouse(&window, QEvent::MouseButtonRelease, QPointF(100, 200));
    EXPECT_EQ(log, QStringList({"begin", "click"}));
    // (100, 200) / 0.2 = (500, 1000), inside the 540 x 1170 box.
    EXPECT_EQ(clicks, std::vector<QPointF>({QPointF(500, 1000)}));
    // The touch carries the stage clock's time, not the Qt event's own.
    EXPECT_EQ(stamp, 1000);

    // Input on the native layer where it has no child goes to the stage.
    log.clear();
    mouse(window.nativeLayer(), QEvent::MouseButtonPress, QPointF(50, 50));
    mouse(window.nativeLayer(), QEvent::MouseButtonRelease, QPointF(50, 50));
    EXPECT_EQ(log, QStringList({"begin", "click"}));
    EXPECT_EQ(clicks.back(), QPointF(250, 250));

    const QImage shot = window.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(50, 50)), QColor(Qt::red));
    // (150, 300) is (750, 1500) on the stage, outside the box.
    EXPECT_EQ(QColor(shot.pixel(150, 300)), QColor(Qt::white));
}

TEST(StageWindowTest, AMouseDragScrollsAPageThatGlidesOnAndSpringsBack)
{
    StageFixture f(QSize(1080, 2340));
    auto surface = f.stage->addChild(StageFixture::box("gestureContainer", 1080, 2340, Qt::white, 0));
    auto page = surface->addChild(StageFixture::box("contentContainer", 400, 3000, Qt::blue));
    // Must be the same factor as the one given to addScrollControll: 400 x 2.7 fills the 1080
    // width, and the page is 8100 high in a 2340 view.
    page->setScale(2.7);
    auto scroller = ScrollController::create(f.scheduler);
    scroller->horizontalScrollingEnabled = false;
    scroller->addScrollControll(page, surface, QRectF(0, 0, 1080, 2340), std::nullopt, 2.7);
    StageWindow window(f.stage);
    window.resize(216, 468);
    window.show();

    // Dragged up by half the window in a quarter of a second, then let go.
    mouse(&window, QEvent::MouseButtonPress, QPointF(100, 400));
    // 16 steps of 15 pixels, 16 ms apart: 240 window pixels in 256 ms. The moves need time between
    // them for the scroller to have a speed to glide on with.
    for (int i = 1; i <= 16; ++i) {
        f.clock.advance(16);
        mouse(&window, QEvent::MouseMove, QPointF(100, 400 - 15 * i));
    }
    mouse(&window, QEvent::MouseButtonRelease, QPointF(100, 160));
    f.clock.advance(16);
    const double released = scroller->scrollPosition().y();
    // 240 window pixels are 1200 on the stage, and 1200 / 2.7 is about 444 in the page's units, in
    // which the scroll position is counted.
    EXPECT_NEAR(released, 240 * 5 / 2.7, 40);
    f.clock.advance(3000);
    EXPECT_GT(scroller->scrollPosition().y(), released + 100) << "it glides on";

    // Pulled down well past the top: back at the top once it has sprung back.
    for (int pass = 0; pass < 3; ++pass) {
        mouse(&window, QEvent::MouseButtonPress, QPointF(100, 50));
        for (int i = 1; i <= 16; ++i) {
            f.clock.advance(16);
            mouse(&window, QEvent::MouseMove, QPointF(100, 50 + 25 * i));
        }
        mouse(&window, QEvent::MouseButtonRelease, QPointF(100, 450));
    }
    f.clock.advance(3000);
    EXPECT_EQ(scroller->scrollPosition().y(), 0);
}

TEST(StageWindowTest, EscapeAndTheBackButtonAreTheBackKey)
{
    StageFixture f(QSize(100, 200));
    StageWindow window(f.stage);
    int backs = 0;
    // Escape and the mouse's back button share this one handler, hence the count of 2.
    window.setBackKeyHandler([&] { ++backs; });
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window, &esc);
    mouse(&window, QEvent::MouseButtonPress, QPointF(10, 10), Qt::BackButton);
    EXPECT_EQ(backs, 2);
    EXPECT_EQ(f.stage->activeTouchCount(), 0); // the back button is no touch
}

TEST(StageWindowTest, LargeStagesAreScaledDownToFitTheScreen)
{
    const double s = StageWindow::fitScale(QSize(1080, 2340));
    EXPECT_GT(s, 0);
    EXPECT_LE(s, 1);
    // A stage smaller than the screen is not enlarged: the factor stops at 1.
    EXPECT_DOUBLE_EQ(StageWindow::fitScale(QSize(10, 10)), 1);
}

TEST(StageWindowTest, CtrlWheelPinchesAboutThePointer)
{
    StageFixture f(QSize(1080, 2340));
    auto box = f.stage->addChild(StageFixture::box("box", 1080, 2340, Qt::red));
    f.stage->setTouchEnabled(true);
    StageWindow window(f.stage);
    window.resize(216, 468);
    window.show();
    QStringList log;
    double scale = 1;
    QPointF at;
    box->addListener(GestureEvents::InputPinch, [&](Event& e) {
        const auto* g = GestureEvent::from(e);
        log << QString::number(int(g->phase()));
        scale = g->totalScale();
        at = g->stageCenter();
    });
    const auto wheel = [&](int dy, Qt::KeyboardModifiers mods) {
        const QPointF p(100, 200);
        // The turn is given as an angle, 120 for one notch; the pixel delta stays empty, as with a
        // plain mouse wheel.
        QWheelEvent e(p, window.mapToGlobal(p), QPoint(), QPoint(0, dy), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&window, &e);
    };
    wheel(120, Qt::NoModifier); // a plain wheel is no pinch
    EXPECT_TRUE(log.isEmpty());
    wheel(120, Qt::ControlModifier);
    wheel(120, Qt::ControlModifier);
    // Two notches make one gesture: a single 0 at the start, then 1 for each. A gesture per notch
    // would show a second 0.
    EXPECT_EQ(log, QStringList({"0", "1", "1"}));
    // totalScale() is counted from the start of the gesture, so the notches multiply.
    EXPECT_NEAR(scale, StageWindow::wheelPinch(120) * StageWindow::wheelPinch(120), 1e-9);
    EXPECT_GT(StageWindow::wheelPinch(120), 1.1);
    EXPECT_NEAR(StageWindow::wheelPinch(120) * StageWindow::wheelPinch(-120), 1, 1e-12) << "a notch back undoes one";
    // The pinch is centred on the pointer: (100, 200) in the window, times 5.
    EXPECT_EQ(at, QPointF(500, 1000));
    // A wheel has no release to end the pinch, so a pause without notches does; 10 ms more puts
    // the clock past it.
    f.clock.advance(Stage::InputPinchPauseMs + 10);
    EXPECT_EQ(log.last(), "2");
}

} // namespace
