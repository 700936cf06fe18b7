#pragma once

#include "Startup/ListRow.h"
#include "views/elements/LinkAction.h"
#include "views/itemlists/ListStyle.h"

#include <QString>

#include <memory>
#include <optional>

class Initialize;
class TapFilter;

// An advertising banner between the rows of an item list: the ad's picture for the
// device class, an optional title and subtitle (with outlines and a shadow band behind
// them), an optional divider, and a tap that opens the ad's screen or, for an
// "external" ad, its address in the browser. The list page places it and reserves its
// slot from the record (element_height, or element_height_t on tablets: no fallback
// between the two, an empty one takes no room); the row's height is that same H.
//
// Set by the list page (ListRow): screenContainer, parentContainer, datas (the InrowAd), y.
class inrowad_ItemListRow : public ListRowView, public ListRow {
public:
    explicit inrowad_ItemListRow(Initialize& app);
    ~inrowad_ItemListRow() override;
    QString kind() const override { return QStringLiteral("inrowad_ItemListRow"); }

    // --- state after the layout
    std::weak_ptr<ScreenContainer> parentScreen;
    double H = 0;
    double titlesHeight = 0;      // T, 0 without titles
    std::optional<LinkAction> action; // set when the ad has a tap area
    // The tap area "ButtonInrowAd" + id, when the ad has one.
    NodePtr tapArea() const;
    const std::shared_ptr<TapFilter>& tapFilter() const { return tap_; }

protected:
    void layout() override;

private:
    void layoutTitles(const Record& aspect, const Record& preset, double W, double p);
    void outline(const NodePtr& field, const Record& aspect, const QString& prefix) const;
    void armTap(const Record& navigation, double W);

    Initialize& app_;
    std::shared_ptr<TapFilter> tap_;
};
