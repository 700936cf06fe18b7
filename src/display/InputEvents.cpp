/*
 * Builds pointer and gesture events and turns their stage positions into a node's own coordinates.
 * Each constructor fills the typed members and the string-keyed fields from the same arguments, so
 * both kinds of reader see the same values. Local positions are worked out on each call from the
 * node's transforms at that moment.
 */
#include "display/InputEvents.h"

#include "display/Node.h"

PointerEvent::PointerEvent(const QString& type, QPointF stagePos, qint64 timestampMs, int pointId, bool primary)
    : Event(type, {{QStringLiteral("stageX"), stagePos.x()},
                   {QStringLiteral("stageY"), stagePos.y()},
                   {QStringLiteral("timestamp"), timestampMs},
                   {QStringLiteral("pointId"), pointId}}),
      stagePos_(stagePos), timestamp_(timestampMs), pointId_(pointId), primary_(primary)
{
}

// Null when there is no target or it is not a Node, so callers must check.
Node* PointerEvent::targetNode() const
{
    return dynamic_cast<Node*>(target());
}

Node* PointerEvent::currentNode() const
{
    return dynamic_cast<Node*>(currentTarget());
}

QPointF PointerEvent::localPos() const
{
    const Node* n = currentNode();
    if (!n)
        n = targetNode();
    // With neither node known, the stage position comes back unchanged.
    return n ? n->globalToLocal(stagePos_) : stagePos_;
}

QPointF PointerEvent::localIn(const Node& node) const
{
    return node.globalToLocal(stagePos_);
}

GestureEvent::GestureEvent(const QString& type, Phase phase, QPointF stageCenter, qint64 timestampMs, double scale,
                           double totalScale)
    : Event(type, {{QStringLiteral("stageX"), stageCenter.x()},
                   {QStringLiteral("stageY"), stageCenter.y()},
                   {QStringLiteral("timestamp"), timestampMs},
                   {QStringLiteral("scale"), scale},
                   {QStringLiteral("totalScale"), totalScale}}),
      phase_(phase), center_(stageCenter), timestamp_(timestampMs), scale_(scale), totalScale_(totalScale)
{
}

QPointF GestureEvent::localCenter(const Node& node) const
{
    return node.globalToLocal(center_);
}
