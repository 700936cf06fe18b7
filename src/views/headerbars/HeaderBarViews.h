#pragma once

#include "display/Node.h"
#include "runtime/Json.h"

#include <QString>
#include <QStringList>

class Initialize;
class ViewFactory;

namespace HeaderBars {

// The seven bar classes: "HeaderBar_" + a preset's headerbar_type.
const QStringList& classNames();
// The bar of a type when it is one of the seven, else "" .
QString classFor(const QString& headerbarType);

// Registers the bars, the tutorial's block toggle and the views they are made of.
void registerViews(ViewFactory& factory, Initialize& app);

// The bar of a merged preset: "HeaderBar_" + its headerbar_type, or, for a type
// without a bar, a debug message and HeaderBar_default. Named "headerBar".
NodePtr create(Initialize& app, const Record& presets);

} // namespace HeaderBars
