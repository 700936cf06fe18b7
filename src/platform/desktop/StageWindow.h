#pragma once

#include "display/Renderer.h"
#include "display/Stage.h"
#include "platform/FreedMemory.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

// The desktop window that plays the phone: it shows the stage at the device's pixel
// size scaled down to fit the monitor (drawn at the screen's real pixel density, so
// it stays sharp), turns the mouse and touch screens into the stage's touch points
// with the app clock's timestamps, makes Ctrl+wheel (and a trackpad's pinch) a pinch
// about the pointer, maps Escape and the Back mouse button to the Android back key and
// hands every other key to the stage (Stage::keyPress), where the focused text field
// types it: the desktop's keyboard plays the system keyboard. nativeLayer() is a transparent widget above the stage, in stage
// proportions, for native views (the web view); where it has no child, input falls
// through to the stage.
class StageWindow : public QWidget {
    Q_OBJECT
public:
    explicit StageWindow(std::shared_ptr<Stage> stage, QWidget* parent = nullptr);
    ~StageWindow() override;

    Stage& stage() const { return *stage_; }
    Renderer& renderer() { return renderer_; }

    // Called on Escape and the Back mouse button.
    void setBackKeyHandler(std::function<void()> handler) { onBack_ = std::move(handler); }

    QWidget* nativeLayer() const { return layer_; }
    // Stage pixels to this window's coordinates, and back.
    QRectF stageToWindow(const QRectF& stageRect) const;
    QPointF windowToStage(const QPointF& p) const;
    // Logical window pixels per stage pixel.
    double displayScale() const { return scale_; }

    // Scale that fits a stage of this size on the primary screen (at most 1).
    static double fitScale(QSize stagePx);
    // The pinch of a wheel turn (angle delta in eighths of a degree): one notch up
    // enlarges by about 15 %, one down shrinks by as much.
    static double wheelPinch(int angleDelta);

signals:
    // The stage's place or scale in the window changed (native views follow).
    void layoutChanged();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool event(QEvent* e) override;

private:
    void layout();
    void backKey();
    qint64 now() const { return stage_->scheduler().now(); }

    std::shared_ptr<Stage> stage_;
    Renderer renderer_;
    FreedMemory freed_;
    QWidget* layer_ = nullptr;
    QImage backing_;
    bool stale_ = true;
    double scale_ = 1;
    QPointF offset_;
    bool mouseDown_ = false;
    std::function<void()> onBack_;
};
