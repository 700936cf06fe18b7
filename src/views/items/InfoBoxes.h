#pragma once

#include "Startup/ScreenContainer.h"
#include "display/Node.h"
#include "runtime/Json.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Initialize;
class fixH_extrafield_row;
class varH_extrafield_row;

// What a page does with its info boxes: it makes them in its first pass, in order, and
// stacks them once every variable one knows its height. finish() marks the last
// variable box made as the last one, so "boxCompleted" comes whichever boxes the
// item has; with fixed boxes alone (their heights are their templates') the boxes
// are stacked at once. `done` gets the y under the last box, once.
class InfoBoxStack {
public:
    using Done = std::function<void(double bottom)>;

    InfoBoxStack(Initialize& app, Node& page, ScreenPtr screen);
    ~InfoBoxStack();
    InfoBoxStack(const InfoBoxStack&) = delete;
    InfoBoxStack& operator=(const InfoBoxStack&) = delete;

    // Made by class name, bound to the screen, added to the page at x 0 (placed later).
    std::shared_ptr<fixH_extrafield_row> addFixed();
    std::shared_ptr<varH_extrafield_row> addVariable();
    // Boxes from records: "box" "fixed" (icon, icon2, introtext, detailsText,
    // introtext2, detailsText2, externalUrl) or "variable" (icon, title, introtext);
    // a record of another kind is skipped with a debug message.
    void addFromRecords(const QJsonArray& boxes);

    void finish(double top, Done done);

    const std::vector<NodePtr>& boxes() const { return boxes_; }
    bool stacked() const { return stacked_; }

private:
    NodePtr make(const QString& className);
    void stack();

    Initialize& app_;
    Node& page_;
    std::weak_ptr<ScreenContainer> screen_;
    std::vector<NodePtr> boxes_;
    double top_ = 0;
    Done done_;
    bool stacked_ = false;
    ListenerId listener_ = 0;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// A store's departments or services grid: one gridExtraField per code, in order,
// `columns` to a row (a count below 1 counts as 1), each cell floor(width / columns)
// square. Codes are the value split at "," as they stand; names come from pairs
// "code|name" split at "," (a later pair for a code wins). A code goes into its icon's
// address as one encoded path segment.
struct ExtraFieldGrid {
    QString ref;          // "dep" or "serv"
    QString imageFolder;  // icons are "images/" + folder + "/" + code + ".png"
    QString defaultIcon;  // the grid's title icon, the fallback of every cell
    QStringList codes;
    QHash<QString, QString> names;
    int columns = 1;

    static QStringList codesOf(const QString& value);
    static QHash<QString, QString> pairNames(const QString& pairs);
    // The configuration's column count of this device (pos_grid_col_p on phones,
    // pos_grid_col_t on tablets); empty, 0 or unreadable counts as 1, with a debug message.
    static int deviceColumns(Initialize& app);

    double cellWidth(double width) const;
    // Fills `holder` with the cells (from its y 0); returns the grid's height, one cell
    // width a row, the last row counting when not full.
    double fill(Initialize& app, const ScreenPtr& screen, Node& holder, double width) const;
};
