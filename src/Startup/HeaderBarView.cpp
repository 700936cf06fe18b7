/*
 * Creates the header bar that a screen's presets ask for, falling back to the default bar when the
 * type is empty or has no registered class. The result is null when there is no factory or the
 * factory returns none.
 */
#include "Startup/HeaderBarView.h"

#include "Initialize.h"
#include "display/ViewFactory.h"

NodePtr HeaderBarView::create(Initialize& app, const Record& presets)
{
    ViewFactory* factory = app.get<ViewFactory>();
    if (!factory)
        return nullptr;
    static const QString kDefault = QStringLiteral("HeaderBar_default");
    const QString type = presets.str(QStringLiteral("headerbar_type"));
    QString name = QStringLiteral("HeaderBar_") + type;
    // Only registered bar classes: a template of that name alone is no bar.
    if (type.isEmpty() || !factory->hasClass(name)) {
        app.debug(QStringLiteral("application"),
                  QStringLiteral("no header bar of type \"%1\": the default bar stands in").arg(type));
        name = kDefault;
    }
    NodePtr bar = factory->create(name);
    // Every bar gets the same node name, whichever class was chosen.
    if (bar)
        bar->setName(QStringLiteral("headerBar"));
    return bar;
}
