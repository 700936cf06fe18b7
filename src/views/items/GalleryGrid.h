#pragma once

#include "Startup/ElementView.h"
#include "display/Node.h"
#include "views/elements/LinkAction.h"
#include "views/items/ItemGallery.h"

#include <QString>

#include <memory>
#include <vector>

class Initialize;
class TapFilter;

// One image of a gallery, cropped to its cell (GalleryBox one column, GalleryBoxDouble
// two, GalleryBoxTriple three: their templates are 1:1, 2:1 and 3:1). It takes the
// element-view properties from its grid (the image in AspectParams, the zoom screen in
// NavigationParams) and lays itself out when first shown: the background fill, the
// divider lines, the image, and the tap that opens its screen (the zoom screen of its
// image; an "external" target opens its address in the browser instead).
class GalleryBox : public Node, public ElementView {
public:
    GalleryBox(Initialize& app, QString className);
    ~GalleryBox() override;
    QString kind() const override { return className_; }

    bool laidOut() const { return laidOut_; }
    // What a tap does (set at the layout).
    const LinkAction& action() const { return action_; }

protected:
    void onFirstShown() override;

private:
    void layOut();

    Initialize& app_;
    QString className_;
    bool laidOut_ = false;
    LinkAction action_;
    std::shared_ptr<TapFilter> tap_;
};

// The gallery block of item pages: the images in a grid of square cells, N columns
// (Conf.Params.gallery_grid_col_p on phones, gallery_grid_col_t on tablets; fewer than
// one counts as one), each cell W / N wide. Every image has a one-column cell but the
// last, which fills the columns left in its row (up to the three the cell templates
// hold; with more left it keeps one column). The cells are made at setUp, so the grid's
// height (its rows times the cell size) is known before it is shown.
class GalleryGrid : public Node, public ItemGallery {
public:
    // Which cell the last image gets: FillRow, the rule above; AloneDouble (the
    // promotion rows page), a double cell when it starts a row of its own (a single one
    // in a one-column grid), otherwise a single cell.
    enum class LastCell { FillRow, AloneDouble };

    struct Place {
        int column = 1; // from 1
        int row = 0;    // from 0
        int span = 1;
    };
    // Where each of `count` images goes in `columns` columns (at least 1).
    static std::vector<Place> places(int count, int columns, LastCell rule = LastCell::FillRow);
    static QString cellClass(int span);
    // The app's column count for this device, at least 1.
    static int columnsFor(const Initialize& app);

    explicit GalleryGrid(Initialize& app);
    ~GalleryGrid() override;
    QString kind() const override { return ClassName; }

    // Before setUp.
    void setLastCell(LastCell rule) { lastCell_ = rule; }

    void setUp(const ScreenPtr& screen, const QString& pageId, const QString& recordId,
               const QJsonArray& images) override;
    double gridHeight() const override { return height_; }
    double cellSize() const { return cell_; }
    int columns() const { return columns_; }
    const std::vector<std::shared_ptr<GalleryBox>>& cells() const { return cells_; }

private:
    Initialize& app_;
    LastCell lastCell_ = LastCell::FillRow;
    int columns_ = 1;
    double cell_ = 0;
    double height_ = 0;
    std::vector<std::shared_ptr<GalleryBox>> cells_;
};
