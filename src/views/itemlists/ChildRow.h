#pragma once

#include "Startup/ListRow.h"
#include "Startup/ScreenArguments.h"
#include "Startup/ScreenContainer.h"
#include "display/Node.h"
#include "views/itemlists/ListStyle.h"
#include "runtime/Json.h"

#include <QJsonValue>
#include <QString>

#include <memory>

class Initialize;
class ListFavoriteMark;
class TapFilter;

// A sub-category row: one child category of the list's category, with its picture,
// name, counter, favourite mark and a chevron. A tap opens the child as an item list
// with the same preset, its record carrying the breadcrumb of the walk (parentCategory).
//
// Its creator sets name ("child-" + index) and the row properties (ListRow):
// screenContainer, parentContainer, opacity (itemlist_children_background_opacity, the
// background's alpha) and datas (the child's CategoryRecord), places it at nextY, adds
// it and advances by its height at once: the template's height, within which it lays
// itself out when first shown.
class ChildRow : public ListRowView, public ListRow {
public:
    explicit ChildRow(Initialize& app);
    ~ChildRow() override;
    QString kind() const override { return QStringLiteral("ChildRow"); }

    // --- state after the layout
    bool isFavorite = false;
    ScreenArguments ctaArguments;

    std::shared_ptr<ListFavoriteMark> favoriteMC() const;
    NodePtr ctaButton() const { return child(QStringLiteral("CTA_button")); }

    // The breadcrumb of a child's screen: the screen's parentCategory + " - " + the
    // child's parent_name, or the parent_name alone when the screen has none.
    static QString breadcrumb(const Record& screenDatas, const Record& child);

protected:
    void layout() override;

private:
    void open();

    Initialize& app_;
    std::shared_ptr<TapFilter> tap_;
};
