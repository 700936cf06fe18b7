/*
 * Lays out an item page in two passes. The first places the picture, head texts and info boxes;
 * the second runs from the box stack's callback, once the boxes' bottom edge is known, and adds
 * the grids, full text, closing divider and background. Both passes share nextY_, the running
 * height at which the next block goes.
 */
#include "views/items/infobox_item.h"

#include "Initialize.h"
#include "views/items/InfoBoxes.h"
#include "views/items/ItemPart.h"

infobox_item::infobox_item(Initialize& app) : news_item(app, QStringLiteral("infobox_item")) {}

// Defined here because the header only forward-declares InfoBoxStack, and the unique_ptr needs the
// complete type to delete it.
infobox_item::~infobox_item() = default;

void infobox_item::layOutPage()
{
    prepare();
    layOutBlocks();
    wireShare();
    wireFavorite();
}

void infobox_item::layOutBlocks()
{
    layOutPicture();
    layOutDate();
    layOutTitle();
    layOutSubtitle();
    layOutIntrotext();
    nextY_ += 2 * p_;
    // Stored in the member before finish is called, since the callback reads boxes_.
    boxes_ = std::make_unique<InfoBoxStack>(app(), *this, parentScreen());
    boxes_->addFromRecords(list(QStringLiteral("info_boxes")));
    boxes_->finish(nextY_, [this](double bottom) { keepRendering(bottom); });
}

void infobox_item::keepRendering(double boxesBottom)
{
    if (!boxes_->boxes().empty())
        needClosing_ = true;
    // Replaces the first pass's value, so everything below starts at the boxes' real bottom edge.
    nextY_ = boxesBottom;
    layOutGrid(QStringLiteral("departments"), QStringLiteral("dep"), QStringLiteral("departmentsContainer"), p_);
    layOutGrid(QStringLiteral("services"), QStringLiteral("serv"), QStringLiteral("servicesContainer"), 2 * p_);
    layOutFulltext();
    layOutClosingDivider();
    layOutBackground();
    completed_ = true;
}

void infobox_item::layOutGrid(const QString& key, const QString& ref, const QString& holderName, double gapAfter)
{
    const Record grid(record_.value(key).toObject());
    const auto t = [&grid](const char* k) { return ItemLayout::text(grid.value(QLatin1String(k))); };
    ExtraFieldGrid cells;
    cells.codes = ExtraFieldGrid::codesOf(t("codes"));
    // Leaves before touching nextY_ or needClosing_, so an absent or empty grid takes no space and
    // shows no header.
    if (cells.codes.isEmpty())
        return;
    cells.ref = ref;
    cells.imageFolder = t("img_folder");
    cells.defaultIcon = t("title_icon");
    cells.names = ExtraFieldGrid::pairNames(t("pair_names"));
    cells.columns = ExtraFieldGrid::deviceColumns(app());
    if (!t("title").isEmpty()) {
        BlockHeader header;
        header.icon = cells.defaultIcon;
        header.iconPlacement = t("icon_placement").isEmpty() ? QStringLiteral("right") : t("icon_placement");
        header.title = t("title");
        header.introtext = t("introtext");
        stackBlockHeader(header);
    }
    auto holder = Node::create(holderName);
    holder->setPosition(0, nextY_);
    addChild(holder);
    // Adds the height of the cells and the gap: from 300, cells 200 high and a gap of 20 put the
    // next block at 520.
    nextY_ += cells.fill(app(), parentScreen(), *holder, W_) + gapAfter;
    needClosing_ = true;
}
