#pragma once

#include "views/items/news_item.h"

#include <memory>

class InfoBoxStack;

// An item page of facts (item_view "infobox"): the item page's picture and head, then
// the info boxes of the record's "info_boxes" list, then the departments and services
// grids of its "departments" and "services" records, the full text and the closing
// divider. The boxes are stacked once the last variable one has laid itself out, so
// everything under them comes in that second pass.
class infobox_item : public news_item {
public:
    explicit infobox_item(Initialize& app);
    ~infobox_item() override;
    QString kind() const override { return QStringLiteral("infobox_item"); }

    bool completed() const { return completed_; }

protected:
    void layOutPage() override;
    void layOutBlocks() override;

private:
    void keepRendering(double boxesBottom);
    void layOutGrid(const QString& key, const QString& ref, const QString& holderName, double gapAfter);

    std::unique_ptr<InfoBoxStack> boxes_;
    bool completed_ = false;
};
