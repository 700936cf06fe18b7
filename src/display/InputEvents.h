#pragma once

#include "runtime/Events.h"

#include <QPointF>
#include <QString>
#include <QtGlobal>

class Node;

// Pointer events: made from the primary touch point (or the mouse), always delivered,
// bubbling from the hit node to the stage.
namespace PointerEvents {
inline const QString Down = QStringLiteral("mouseDown");
inline const QString Move = QStringLiteral("mouseMove");
inline const QString Up = QStringLiteral("mouseUp");
inline const QString Click = QStringLiteral("click"); // up on the node that took the down
inline const QString Over = QStringLiteral("mouseOver");
inline const QString Out = QStringLiteral("mouseOut"); // the pointer left the node, or was lifted
} // namespace PointerEvents

// Touch-point events: every touch point, bubbling, only while the stage's touch
// switch is on.
namespace TouchEvents {
inline const QString Begin = QStringLiteral("touchBegin");
inline const QString Move = QStringLiteral("touchMove");
inline const QString End = QStringLiteral("touchEnd");
} // namespace TouchEvents

// Raised by recognisers (Gestures.h) on the node they watch; not bubbling. InputPinch
// alone comes from the stage (Stage::pinchBy) and bubbles from the node under it.
namespace GestureEvents {
inline const QString Tap = QStringLiteral("tap");
inline const QString DoubleTap = QStringLiteral("doubleTap");
// A tap that no second tap followed in time (see DoubleTapRecognizer).
inline const QString SingleTap = QStringLiteral("singleTap");
inline const QString Pinch = QStringLiteral("pinch");
// Pan and pinch in one (TransformRecognizer).
inline const QString Transform = QStringLiteral("transform");
// A pinch the input device gives whole, such as the desktop's Ctrl+wheel.
inline const QString InputPinch = QStringLiteral("inputPinch");
} // namespace GestureEvents

// Focus of text fields (Stage::setFocus): raised on the field itself, not bubbling.
// "focusOut" on the field that had the focus comes before "focusIn" on the new one.
namespace FocusEvents {
inline const QString FocusIn = QStringLiteral("focusIn");
inline const QString FocusOut = QStringLiteral("focusOut");
} // namespace FocusEvents

// Keys of the device's keyboard (Stage::keyPress), KeyboardEvent: raised on the field
// that has the focus, bubbling to the stage; on the stage when no field has it.
namespace KeyEvents {
inline const QString KeyDown = QStringLiteral("keyDown");
} // namespace KeyEvents

// Raised by text fields, bubbling: "change" after the user edited the text (typing,
// deleting; not when code sets it); the system keyboard coming up for a field and going
// down again (on the field that asked for it).
namespace TextEvents {
inline const QString Change = QStringLiteral("change");
inline const QString SoftKeyboardActivate = QStringLiteral("softKeyboardActivate");
inline const QString SoftKeyboardDeactivate = QStringLiteral("softKeyboardDeactivate");
} // namespace TextEvents

// A pointer or touch event. Fields also carry "stageX", "stageY", "timestamp" and
// "pointId" for loose readers.
class PointerEvent : public Event {
public:
    PointerEvent(const QString& type, QPointF stagePos, qint64 timestampMs, int pointId, bool primary);

    QPointF stagePos() const { return stagePos_; }
    qint64 timestamp() const { return timestamp_; } // milliseconds on the app clock
    int pointId() const { return pointId_; }
    bool isPrimary() const { return primary_; }

    Node* targetNode() const;
    Node* currentNode() const;
    // The point in the coordinates of the node whose listeners run (the target before dispatch).
    QPointF localPos() const;
    QPointF localIn(const Node& node) const;

    static const PointerEvent* from(const Event& e) { return dynamic_cast<const PointerEvent*>(&e); }

private:
    QPointF stagePos_;
    qint64 timestamp_;
    int pointId_;
    bool primary_;
};

class TouchEvent : public PointerEvent {
public:
    using PointerEvent::PointerEvent;
    static const TouchEvent* from(const Event& e) { return dynamic_cast<const TouchEvent*>(&e); }
};

class GestureEvent : public Event {
public:
    enum class Phase { Begin, Update, End, All }; // All: a one-shot gesture (tap, double tap)

    GestureEvent(const QString& type, Phase phase, QPointF stageCenter, qint64 timestampMs, double scale = 1,
                 double totalScale = 1);

    Phase phase() const { return phase_; }
    QPointF stageCenter() const { return center_; }
    qint64 timestamp() const { return timestamp_; }
    double scale() const { return scale_; }           // since the previous event of this gesture
    double totalScale() const { return totalScale_; } // since the gesture began
    // Transform gestures: how far the centre moved since the previous event, stage pixels.
    QPointF pan() const { return pan_; }
    void setPan(QPointF pan) { pan_ = pan; }
    QPointF localCenter(const Node& node) const;

    static const GestureEvent* from(const Event& e) { return dynamic_cast<const GestureEvent*>(&e); }

private:
    Phase phase_;
    QPointF center_;
    qint64 timestamp_;
    double scale_, totalScale_;
    QPointF pan_;
};

// A key pressed on the device's keyboard: its Qt::Key code, the text it types (may be
// empty) and the modifiers (Qt::KeyboardModifiers). The text is what the user types, so
// it travels in the event only, never in its fields. A listener that handles the key
// itself calls preventDefault(): the focused field then leaves it alone.
class KeyboardEvent : public Event {
public:
    KeyboardEvent(int key, QString text, int modifiers, qint64 timestampMs)
        : Event(KeyEvents::KeyDown, {{QStringLiteral("keyCode"), key}, {QStringLiteral("timestamp"), timestampMs}}),
          key_(key), text_(std::move(text)), modifiers_(modifiers), timestamp_(timestampMs)
    {
    }

    int key() const { return key_; }
    const QString& text() const { return text_; }
    int modifiers() const { return modifiers_; }
    qint64 timestamp() const { return timestamp_; }
    void preventDefault() { prevented_ = true; }
    bool defaultPrevented() const { return prevented_; }

    static KeyboardEvent* from(Event& e) { return dynamic_cast<KeyboardEvent*>(&e); }

private:
    int key_;
    QString text_;
    int modifiers_;
    qint64 timestamp_;
    bool prevented_ = false;
};
