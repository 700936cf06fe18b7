/*
 * Stacks the information boxes of an item page and fills grids of extra fields. With InfoBoxStack,
 * boxes are added first, in the order they should appear, and finish() is called once at the end.
 * Stacking then happens at once if the heights are already settled, or waits for the page's
 * BoxCompleted event if there are boxes of variable height, and the callback receives the bottom
 * edge. ExtraFieldGrid keeps no link to the page: it parses its settings and fills a holder
 * directly, returning the height it used.
 */
#include "views/items/InfoBoxes.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "display/ViewFactory.h"
#include "views/items/ItemPart.h"
#include "views/items/fixH_extrafield_row.h"
#include "views/items/gridExtraField.h"
#include "views/items/varH_extrafield_row.h"

#include <QJsonArray>
#include <QUrl>

#include <algorithm>
#include <cmath>

InfoBoxStack::InfoBoxStack(Initialize& app, Node& page, ScreenPtr screen) : app_(app), page_(page), screen_(screen) {}

InfoBoxStack::~InfoBoxStack()
{
    // The page can outlive this object, so a listener that is still waiting is taken off it here.
    if (listener_)
        page_.removeListener(listener_);
}

NodePtr InfoBoxStack::make(const QString& className)
{
    ViewFactory* factory = app_.get<ViewFactory>();
    const NodePtr box = factory ? factory->create(className) : nullptr;
    if (!box)
        return nullptr;
    // The box is bound to its screen before it joins the page, so it already has the screen if
    // being added causes it to be shown. Its y of 0 is provisional until stack() runs.
    ScreenBound::bind(*box, screen_.lock());
    box->setPosition(0, 0);
    page_.addChild(box);
    boxes_.push_back(box);
    return box;
}

std::shared_ptr<fixH_extrafield_row> InfoBoxStack::addFixed()
{
    auto box = std::dynamic_pointer_cast<fixH_extrafield_row>(make(QStringLiteral("fixH_extrafield_row")));
    if (box)
        box->parentContainer = page_.weak_from_this();
    return box;
}

std::shared_ptr<varH_extrafield_row> InfoBoxStack::addVariable()
{
    auto box = std::dynamic_pointer_cast<varH_extrafield_row>(make(QStringLiteral("varH_extrafield_row")));
    if (box)
        box->parentContainer = page_.weak_from_this();
    return box;
}

void InfoBoxStack::addFromRecords(const QJsonArray& boxes)
{
    for (const QJsonValue& v : boxes) {
        // An entry that is not a JSON object becomes an empty record. Its kind is then "", and it
        // ends in the log message below.
        const Record r(v.toObject());
        const auto t = [&r](const char* key) { return ItemLayout::text(r.value(QLatin1String(key))); };
        const QString kind = t("box");
        if (kind == QLatin1String("fixed")) {
            if (const auto box = addFixed()) {
                box->icon = t("icon");
                box->icon2 = t("icon2");
                box->introtext = t("introtext");
                box->detailsText = t("detailsText");
                box->introtext2 = t("introtext2");
                box->detailsText2 = t("detailsText2");
                box->externalUrl = t("externalUrl");
            }
        } else if (kind == QLatin1String("variable")) {
            if (const auto box = addVariable()) {
                box->icon = t("icon");
                box->title = t("title");
                box->introtext = t("introtext");
            }
        } else {
            app_.debug(QStringLiteral("application"),
                       QStringLiteral("info box of unknown kind \"%1\" skipped").arg(kind));
        }
    }
}

void InfoBoxStack::finish(double top, Done done)
{
    top_ = top;
    done_ = std::move(done);
    // The search runs from the end, because the last variable box need not be the last box: in
    // fixed, variable, fixed it is the second.
    const auto last = std::find_if(boxes_.rbegin(), boxes_.rend(), [](const NodePtr& b) {
        return std::dynamic_pointer_cast<varH_extrafield_row>(b) != nullptr;
    });
    // Without variable boxes there is no event to wait for, so stacking and the callback both
    // happen before finish() returns.
    if (last == boxes_.rend()) {
        stack();
        return;
    }
    // The mark fits the boxes present at this moment, which is why adding comes before finish().
    std::dynamic_pointer_cast<varH_extrafield_row>(*last)->isLast = true;
    const std::weak_ptr<int> alive = alive_;
    listener_ = page_.addListener(
        varH_extrafield_row::BoxCompleted,
        [this, alive](Event&) {
            if (!alive.expired())
                stack();
        },
        alive_);
}

void InfoBoxStack::stack()
{
    // A second BoxCompleted event changes nothing: positions are set and the callback is run once.
    if (stacked_)
        return;
    stacked_ = true;
    if (listener_) {
        page_.removeListener(listener_);
        listener_ = 0;
    }
    // With a top of 100 and boxes 40 and 60 high, the boxes go to 100 and 140 and the callback
    // receives 200.
    double y = top_;
    for (const NodePtr& box : boxes_) {
        box->setY(y);
        y += box->height();
    }
    // The callback is moved into a local and called last, so no member is used after it returns.
    if (Done done = std::move(done_))
        done(y);
}

// ------------------------------------------------------------------ grids

QStringList ExtraFieldGrid::codesOf(const QString& value)
{
    // Splitting an empty string would give a list with one empty code, and so one blank cell; the
    // test gives an empty list instead.
    return value.isEmpty() ? QStringList() : value.split(QLatin1Char(','));
}

QHash<QString, QString> ExtraFieldGrid::pairNames(const QString& pairs)
{
    QHash<QString, QString> names;
    for (const QString& pair : pairs.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype bar = pair.indexOf(QLatin1Char('|'));
        // "02|Sea view" maps "02" to "Sea view". Pairs without a bar or with nothing before it are
        // dropped, further bars stay in the name, and a repeated code keeps its last name.
        if (bar > 0)
            names.insert(pair.left(bar), pair.mid(bar + 1));
    }
    return names;
}

int ExtraFieldGrid::deviceColumns(Initialize& app)
{
    const Conf* conf = app.get<Conf>();
    const QString key = ItemLayout::tablet(app) ? QStringLiteral("pos_grid_col_t") : QStringLiteral("pos_grid_col_p");
    const QJsonValue columns = conf ? conf->Params.value(key) : QJsonValue();
    // Fractions are cut off, so 2.9 gives 2 columns. Unreadable values count as 0, and anything
    // below 1 is logged and becomes one column.
    const int n = int(Loose::real(columns, 0));
    if (n >= 1)
        return n;
    app.debug(QStringLiteral("application"),
              QStringLiteral("%1 \"%2\" is not a column count: one column").arg(key, ItemLayout::text(columns)));
    return 1;
}

double ExtraFieldGrid::cellWidth(double width) const
{
    // Rounding down keeps a row from exceeding the width: 400 in 3 columns gives cells of 133,
    // leaving 1 unused at the right.
    return std::floor(width / std::max(1, columns));
}

double ExtraFieldGrid::fill(Initialize& app, const ScreenPtr& screen, Node& holder, double width) const
{
    const int n = std::max(1, columns);
    const double cell = cellWidth(width);
    ViewFactory* factory = app.get<ViewFactory>();
    if (!factory || codes.isEmpty())
        return 0;
    for (int i = 0; i < codes.size(); ++i) {
        auto c = std::dynamic_pointer_cast<gridExtraField>(factory->create(QStringLiteral("gridExtraField")));
        if (!c)
            return 0;
        ScreenBound::bind(*c, screen);
        c->ref = ref;
        // The code is the server's: it stays inside its segment (" 02", "../x").
        c->icon = QStringLiteral("images/") + imageFolder + QLatin1Char('/') +
                  QString::fromLatin1(QUrl::toPercentEncoding(codes.at(i))) + QStringLiteral(".png");
        c->default_icon = defaultIcon;
        // A code without a name in the table gives an empty title; the cell is still made.
        c->title = names.value(codes.at(i));
        // Scaled as a whole to the cell: the template is square.
        const double authored = c->width() > 0 ? c->width() : cell;
        c->setScale(cell / authored);
        // Cells fill row by row: with 3 columns of 133, index 4 goes to (133, 133).
        c->setPosition((i % n) * cell, (i / n) * cell);
        holder.addChild(c);
    }
    // The division rounds up, so a part-filled row counts in full: 7 codes in 3 columns make 3
    // rows, 399 high with cells of 133.
    const int rows = int((codes.size() + n - 1) / n);
    return rows * cell;
}
