#pragma once

#include "display/Node.h"
#include "runtime/Scheduler.h"

#include <QColor>
#include <QSize>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TextField;

enum class StageQuality { High, Low };

// The root of the display tree, sized in device pixels. It owns the frame rhythm on
// the scheduler (60 fps at high quality, 40 at low), the first-shown pass, the
// redraw flag and input: touch points injected by the shell or by tests.
//
// Input: each touch point hits the top-most node under it (the stage when nothing).
// While the touch switch is on, every point raises "touchBegin"/"touchMove"/"touchEnd"
// bubbling from its hit node. Whatever the switch, the primary point (the first one
// down while no other is) also raises the pointer events "mouseDown", "mouseMove",
// "mouseUp", then "click" when it is lifted over the node that took the down, and
// "mouseOver"/"mouseOut" as the node under it changes; lifting it ends with "mouseOut".
// Touch events come before the pointer events of the same point.
//
// Focus: one text field at a time has the stage's focus (setFocus). A press (the
// primary point going down) on an input field gives it the focus, with the caret where
// the press is, and asks for the system keyboard when the field needs one; a press on
// anything else takes the focus away. Both happen before the press's own events, so a
// view that hands the focus back on its press keeps it. A field leaving the stage
// loses the focus without events. Keys of the device's keyboard (keyPress) go to the
// focused field.
//
// The system keyboard is simulated: nothing is drawn and no part of the stage is
// covered; a request is granted at once ("softKeyboardActivate" on the field) and the
// keyboard goes down ("softKeyboardDeactivate") when the focus leaves that field for
// none or for one that needs no keyboard. On the desktop the window's own keyboard types.
class Stage : public Node {
public:
    Stage(Scheduler& scheduler, QSize sizePx);
    ~Stage() override;

    static std::shared_ptr<Stage> create(Scheduler& scheduler, QSize sizePx);

    QString kind() const override { return QStringLiteral("Stage"); }
    Scheduler& scheduler() const { return scheduler_; }

    QSize size() const { return size_; }
    int stageWidth() const { return size_.width(); }
    int stageHeight() const { return size_.height(); }
    void setSize(QSize sizePx);
    // The stage's size is its own; width/height setters do nothing.
    void setWidth(double) override {}
    void setHeight(double) override {}

    QColor background() const { return background_; }
    void setBackground(const QColor& c);

    StageQuality quality() const { return quality_; }
    // Sets the frame rate too: 60 at high quality, 40 at low.
    void setQuality(StageQuality q);
    double frameRate() const { return scheduler_.frameRate(); }
    void setFrameRate(double fps) { scheduler_.setFrameRate(fps); }
    static double frameRateFor(StageQuality q) { return q == StageQuality::High ? 60 : 40; }

    // The app-wide touch switch.
    bool touchEnabled() const { return touchEnabled_; }
    void setTouchEnabled(bool on) { touchEnabled_ = on; }

    // Input, in stage pixels, with the app clock's milliseconds.
    void touchBegin(int pointId, QPointF pos, qint64 timestampMs);
    void touchMove(int pointId, QPointF pos, qint64 timestampMs);
    void touchEnd(int pointId, QPointF pos, qint64 timestampMs);
    // Ends every point where it is, without a click (window lost focus, touch cancelled).
    void cancelTouches(qint64 timestampMs);
    int activeTouchCount() const { return static_cast<int>(points_.size()); }
    // A pinch step that the input device gives whole (the desktop's Ctrl+wheel): scale
    // relative to the step before, about `pos`. While the touch switch is on it raises
    // "inputPinch" bubbling from the node under `pos` when the pinch starts: phase Begin
    // on the first step, Update on each, End once InputPinchPauseMs pass without one.
    void pinchBy(QPointF pos, double scale, qint64 timestampMs);
    static constexpr qint64 InputPinchPauseMs = 250;
    // The node a stage point hits (the stage itself when nothing else).
    Node* hitNode(QPointF pos);

    // The text field that has the focus, or nullptr. Giving the focus raises "focusOut" on
    // the field that had it, then "focusIn" on the new one; giving it to the field that
    // has it, to one that is no input field or to one off this stage, does nothing.
    TextField* focus() const;
    void setFocus(const std::shared_ptr<TextField>& field);
    // A key of the device's keyboard (Qt::Key, the text it types, Qt modifiers): "keyDown"
    // on the focused field, bubbling, or on the stage without one; then, unless a listener
    // prevented it, the focused input field edits with it.
    void keyPress(int key, const QString& text, int modifiers, qint64 timestampMs);
    // The system keyboard for the focused field; false when the field hasn't the focus.
    bool requestSoftKeyboard(TextField& field);
    void lowerSoftKeyboard();
    bool softKeyboardRaised() const { return !keyboardFor_.expired(); }

    // Something visible changed since the last redraw.
    bool needsRedraw() const { return dirty_; }
    void markDrawn();
    // Everything must be drawn again (size, background, or a change nobody located).
    void invalidate();

    // What changed since the last markDrawn(), so a frame kept from the one before can
    // be mended instead of drawn whole: the areas (stage pixels) of the changed nodes as
    // they stood before the change (the renderer adds where they stand now), and one
    // node whose scroll rectangle only moved. `all` when that can't be told.
    struct Damage {
        bool all = true;
        std::vector<std::pair<std::weak_ptr<const Node>, QRectF>> nodes;
        std::weak_ptr<const Node> scrolled;
        QRectF scrolledFrom; // its scroll rectangle at the last frame
    };
    const Damage& damage() const { return damage_; }
    // Where a change of `node` shows: its drawing, or the whole picture of a cached
    // ancestor (drawn again, it may land a pixel apart). Null when that can't be
    // bounded: a filter in or above it reaches beyond the bounds.
    static const Node* damagedArea(const Node& node);
    // Grows with every markDrawn(): a renderer tells whether the damage is all since its frame.
    quint64 drawCount() const { return drawCount_; }
    // How many nodes that keep a picture (cacheAsBitmap) were first shown since the last
    // markDrawn(): a list's or a screen's rows, shown together.
    int cachedShown() const { return cachedShown_; }
    // Called at a frame tick when a redraw is due (the window schedules its paint).
    void setRedrawHook(std::function<void()> hook);

    // The work of a frame before drawing: raises "firstShown" on the nodes shown for
    // the first time. The frame tick calls it; tests and screenshots may call it directly.
    void prepareFrame();

private:
    friend class Node;
    friend class TextField;
    // A field leaving the stage: it loses the focus (and the keyboard) without events.
    void dropFocus(TextField& field);
    void focusOnPress(const NodePtr& target, QPointF pos);
    void queueFirstShown(Node* node);
    // Change notes from the nodes (see Damage).
    void noteChanged(const Node& node);
    void noteScrolled(const Node& node, const QRectF& from);
    void redrawDue();
    void visibilityChanged();
    void ensureTicking();
    void tick();
    void runFirstShown();

    struct Point {
        QPointF pos;
        qint64 beganAt = 0;
        NodeWeak downTarget;
        bool primary = false;
    };
    NodePtr targetAt(QPointF pos);
    void endPoint(int id, QPointF pos, qint64 t, bool mayClick);
    void dispatchPointer(const QString& type, const NodePtr& target, QPointF pos, qint64 t, int id, bool primary,
                         bool touch);
    void hover(const NodePtr& target, QPointF pos, qint64 t, int id);

    Scheduler& scheduler_;
    QSize size_;
    QColor background_ = Qt::white;
    StageQuality quality_ = StageQuality::High;
    bool touchEnabled_ = false;
    bool dirty_ = true;
    Damage damage_;
    quint64 drawCount_ = 0;
    int cachedShown_ = 0;
    std::function<void()> redrawHook_;
    TimerHandle frame_;

    std::vector<NodeWeak> pending_;
    bool pendingChanged_ = false;
    bool inFirstShown_ = false;

    std::weak_ptr<TextField> focus_;
    std::weak_ptr<TextField> keyboardFor_;

    std::map<int, Point> points_;
    NodeWeak hovered_;
    struct InputPinch {
        NodeWeak target;
        QPointF pos;
        double total = 1;
        TimerHandle end;
    } pinch_;
    void endInputPinch();
};
