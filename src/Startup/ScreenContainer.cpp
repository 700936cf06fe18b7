/*
 * Finds the screen a view stands on, hands a screen to views that take one, and writes screen
 * changes to the app's trace.
 */
#include "Startup/ScreenContainer.h"

#include "Initialize.h"
#include "Startup/FavoriteControl.h"
#include "Startup/PageScroller.h"
#include "driver/Trace.h"

ScreenContainer::~ScreenContainer() = default;

ScreenPtr ScreenContainer::of(const Node* view)
{
    // Starts with the view itself and climbs the parents; a null view gives nullptr. The const is
    // cast away because callers need a screen they can change.
    for (const Node* n = view; n; n = n->parent())
        if (const auto* screen = dynamic_cast<const ScreenContainer*>(n))
            return std::const_pointer_cast<ScreenContainer>(
                std::static_pointer_cast<const ScreenContainer>(screen->shared_from_this()));
    return nullptr;
}

QStringList ScreenContainer::dumpFields() const
{
    return {QStringLiteral("targetView=") + targetView(), QStringLiteral("cached=") + (isCached ? "1" : "0")};
}

bool ScreenBound::bind(Node& view, const ScreenPtr& screen)
{
    auto* bound = dynamic_cast<ScreenBound*>(&view);
    if (!bound)
        return false;
    bound->setScreenContainer(screen);
    return true;
}

void traceScreen(const Initialize& app, const QString& change, const ScreenContainer& screen, const QJsonObject& extra)
{
    Trace* trace = app.get<Trace>();
    if (!trace)
        return;
    // Works on a copy of extra; a target id or system call of the screen replaces a field of the
    // same key.
    QJsonObject fields = extra;
    if (!screen.targetViewId().isEmpty())
        fields.insert(QStringLiteral("targetViewId"), screen.targetViewId());
    if (!screen.systemCall().isEmpty())
        fields.insert(QStringLiteral("systemCall"), screen.systemCall());
    trace->screen(change, screen.name(), screen.targetView(), fields);
}
