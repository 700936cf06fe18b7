/*
 * Shows a Stage in a widget and feeds it the desktop's input. A redraw request marks the cached
 * image stale and asks for a paint; paintEvent() redraws that image when needed and copies it to
 * the window. layout() keeps scale_ and offset_, which drawing and input share, so a click lands
 * on what is seen under the pointer. Mouse, touch, wheel and key events are passed on with the
 * scheduler's time.
 */
#include "platform/desktop/StageWindow.h"

#include "display/RenderCache.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScreen>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// Touch points from a touch screen get ids apart from the mouse's point 0.
constexpr int kTouchIdBase = 1000;
} // namespace

// freed_ is built from the member stage_, which is declared earlier and therefore already set.
StageWindow::StageWindow(std::shared_ptr<Stage> stage, QWidget* parent) : QWidget(parent), stage_(std::move(stage)), freed_(stage_->scheduler())
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    // paintEvent() covers the whole widget, so Qt needn't clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("Selvor"));
    renderer_.setCacheFactory(BitmapRenderCache::factory());
    renderer_.setNewPicturesPerFrame(Renderer::AppNewPicturesPerFrame);

    layer_ = new QWidget(this);
    layer_->setObjectName(QStringLiteral("nativeLayer"));
    layer_->setAttribute(Qt::WA_NoSystemBackground);
    layer_->setAttribute(Qt::WA_TranslucentBackground);

    const QSize px = stage_->size();
    scale_ = fitScale(px);
    resize(std::max(1, static_cast<int>(std::lround(px.width() * scale_))),
           std::max(1, static_cast<int>(std::lround(px.height() * scale_))));

    // Qt merges repeated update() calls, so many requests before the next paint cost one redraw.
    stage_->setRedrawHook([this] {
        stale_ = true;
        update();
    });
}

StageWindow::~StageWindow()
{
    // The stage is shared and may outlive this window; the hook holds this window's pointer and
    // must go.
    stage_->setRedrawHook({});
}

double StageWindow::fitScale(QSize stagePx)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || stagePx.isEmpty())
        return 1;
    // Leave room for the title bar and panels.
    const QRect avail = screen->availableGeometry();
    // The tighter side decides: a 1000x2000 stage on a 1920x1000 work area gives min(1.824, 0.45)
    // = 0.45, a window of 450x900.
    const double s = std::min(avail.width() * 0.95 / stagePx.width(), avail.height() * 0.9 / stagePx.height());
    return std::clamp(s, 0.05, 1.0);
}

void StageWindow::layout()
{
    const QSize px = stage_->size();
    // The smaller ratio shows the whole stage, and the spare room is split evenly. A 1000x2000
    // stage in an 800x1000 window gets scale 0.5, is 500 wide and starts at x 150.
    scale_ = std::min(width() / static_cast<double>(px.width()), height() / static_cast<double>(px.height()));
    offset_ = QPointF((width() - px.width() * scale_) / 2, (height() - px.height() * scale_) / 2);
    layer_->setGeometry(stageToWindow(QRectF(QPointF(0, 0), QSizeF(px))).toRect());
    stale_ = true;
    emit layoutChanged();
}

void StageWindow::resizeEvent(QResizeEvent*)
{
    layout();
}

QRectF StageWindow::stageToWindow(const QRectF& r) const
{
    return QRectF(offset_ + r.topLeft() * scale_, r.size() * scale_);
}

// Undoes stageToWindow() for a point. Points on the letterbox give positions outside the stage,
// such as a negative x; a zero scale gives the origin instead of a division by zero.
QPointF StageWindow::windowToStage(const QPointF& p) const
{
    return scale_ > 0 ? (p - offset_) / scale_ : QPointF();
}

void StageWindow::paintEvent(QPaintEvent*)
{
    const double dpr = devicePixelRatioF();
    const QSize physical(std::max(1, static_cast<int>(std::ceil(width() * dpr))),
                         std::max(1, static_cast<int>(std::ceil(height() * dpr))));
    // The image is kept in physical pixels, rounded up: 450 logical pixels at a ratio of 1.25 need
    // 563. A new image has undefined contents, so it must be drawn before it is shown.
    if (backing_.size() != physical) {
        backing_ = QImage(physical, QImage::Format_ARGB32_Premultiplied);
        stale_ = true;
    }
    // When nothing changed, for instance after the window was merely uncovered, the previous image
    // is shown again.
    if (stale_ || stage_->needsRedraw()) {
        stage_->prepareFrame();
        backing_.fill(QColor(24, 24, 24)); // letterbox
        // Drawn straight at the screen's pixels rather than scaled from a device-size image.
        const QTransform t = QTransform::fromScale(scale_ * dpr, scale_ * dpr) *
                             QTransform::fromTranslate(offset_.x() * dpr, offset_.y() * dpr);
        {
            // t scales first and shifts afterwards, so the stage's corner lands at offset_ times
            // the pixel ratio. The block ends this painter before the image is used as a source
            // below.
            QPainter bp(&backing_);
            renderer_.drawStage(*stage_, bp, t, t.mapRect(QRectF(QPointF(0, 0), QSizeF(stage_->size()))));
        }
        stage_->markDrawn();
        stale_ = false;
        freed_.frameDrawn();
    }
    QPainter p(this);
    // With the ratio set, the image is drawn at its logical size, one image pixel per screen
    // pixel.
    backing_.setDevicePixelRatio(dpr);
    p.drawImage(QPointF(0, 0), backing_);
}

void StageWindow::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::BackButton) {
        backKey();
        return;
    }
    // The mouse is a single finger: a second press without a release is dropped, so each
    // touchBegin for point 0 is followed by one end or a cancel.
    if (e->button() != Qt::LeftButton || mouseDown_)
        return;
    mouseDown_ = true;
    stage_->touchBegin(0, windowToStage(e->position()), now());
}

void StageWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (mouseDown_)
        stage_->touchMove(0, windowToStage(e->position()), now());
}

void StageWindow::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !mouseDown_)
        return;
    mouseDown_ = false;
    stage_->touchEnd(0, windowToStage(e->position()), now());
}

void StageWindow::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Back) {
        backKey();
        return;
    }
    // The rest is the device's keyboard: it types into the focused text field.
    stage_->keyPress(e->key(), e->text(), int(e->modifiers()), now());
    e->accept();
}

double StageWindow::wheelPinch(int angleDelta)
{
    // A power makes turns up and down cancel out. One notch is 120, so up gives 2^0.2, about
    // 1.149, and down about 0.871; five notches up double the size.
    return std::pow(2.0, angleDelta / 600.0);
}

void StageWindow::wheelEvent(QWheelEvent* e)
{
    // Ctrl+wheel is the desktop's pinch; a plain wheel does nothing on a phone.
    if (!(e->modifiers() & Qt::ControlModifier) || e->angleDelta().y() == 0) {
        QWidget::wheelEvent(e);
        return;
    }
    stage_->pinchBy(windowToStage(e->position()), wheelPinch(e->angleDelta().y()), now());
    e->accept();
}

void StageWindow::backKey()
{
    if (onBack_)
        onBack_();
}

// Touches are handled before QWidget sees them, and accepting them keeps Qt from also sending them
// as mouse events. Points that haven't moved fall to the inner default and send nothing.
bool StageWindow::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* te = static_cast<QTouchEvent*>(e);
        for (const QEventPoint& p : te->points()) {
            const int id = kTouchIdBase + p.id();
            const QPointF at = windowToStage(p.position());
            switch (p.state()) {
            case QEventPoint::Pressed:
                stage_->touchBegin(id, at, now());
                break;
            case QEventPoint::Updated:
                stage_->touchMove(id, at, now());
                break;
            case QEventPoint::Released:
                stage_->touchEnd(id, at, now());
                break;
            default:
                break;
            }
        }
        e->accept();
        return true;
    }
    case QEvent::NativeGesture: {
        auto* g = static_cast<QNativeGestureEvent*>(e);
        if (g->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture's value is a change in scale, so 0.05 becomes the factor 1.05.
            stage_->pinchBy(windowToStage(g->position()), 1 + g->value(), now());
            e->accept();
            return true;
        }
        break;
    }
    case QEvent::TouchCancel:
    case QEvent::WindowDeactivate:
        // Clearing the flag makes a late move or release of the mouse do nothing, as its touch is
        // already cancelled.
        mouseDown_ = false;
        stage_->cancelTouches(now());
        break;
    default:
        break;
    }
    return QWidget::event(e);
}
