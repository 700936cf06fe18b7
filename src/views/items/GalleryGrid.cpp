/*
 * Places a gallery's images in square cells and opens the zoom screen of the one that is tapped.
 * GalleryGrid::setUp works out the columns, asks places() for each image's position and span,
 * creates the matching cell and hands it its picture and navigation values as records. The cell
 * reads those records when it is first shown, so they are filled in before it joins the grid. The
 * grid's height is known as soon as setUp returns, while the image loads wait until the cells are
 * shown.
 */
#include "views/items/GalleryGrid.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Loaders.h"
#include "Startup/Ui.h"
#include "display/ViewFactory.h"
#include "views/TapFilter.h"
#include "views/items/ItemPart.h"
#include "views/items/ItemTextStyles.h"

#include <QJsonArray>

// ------------------------------------------------------------------ the cells

GalleryBox::GalleryBox(Initialize& app, QString className)
    : Node(className), app_(app), className_(std::move(className))
{
}

GalleryBox::~GalleryBox() = default;

void GalleryBox::onFirstShown()
{
    // Marked before the layout starts, so that the divider removal, the image load and the tap
    // filter happen once per cell.
    if (!laidOut_) {
        laidOut_ = true;
        layOut();
    }
    Node::onFirstShown();
}

void GalleryBox::layOut()
{
    TapFilter::useTouchPoints(app_);
    const ScreenPtr screen = screenContainer();
    // A cell without a screen works with an empty preset, so it has no fill colour of its own and
    // its dividers use colour 0.
    const Record preset = screen ? screen->presets : Record();

    // The fill behind the image; the grid gives no opacity, so it is opaque.
    if (const NodePtr fill = child(QStringLiteral("fullColorContainer")))
        if (const auto c = ItemKeys::colour(preset, QStringLiteral("element_background_color")))
            Ui::setColor(*fill, *c, ItemLayout::opacity(AspectParams, QStringLiteral("element_background_opacity")));

    // The lines come with the template, so a cell that shows none has to remove them.
    if (AspectParams.flag(QStringLiteral("element_show_divider"))) {
        const quint32 ui = preset.colour(QStringLiteral("contents_ui_color"), 0);
        for (const char* name : {"rowDiv", "sideDiv"})
            if (const NodePtr div = child(QLatin1String(name)))
                Ui::setColor(*div, ui, 0.5);
    } else {
        ItemLayout::removeChild(*this, QStringLiteral("rowDiv"));
        ItemLayout::removeChild(*this, QStringLiteral("sideDiv"));
    }

    const QString image = AspectParams.str(QStringLiteral("element_background_image"));
    if (const NodePtr box = child(QStringLiteral("bkgImageContainer"))) {
        if (image.isEmpty()) {
            removeChild(box);
        } else if (Loaders* loaders = app_.get<Loaders>()) {
            // An empty scale or alignment falls back to filling the box and centring the picture,
            // so a cell can be given just an image path.
            const auto pick = [this](const char* key, const char* fallback) {
                const QString v = AspectParams.str(QLatin1String(key));
                return v.isEmpty() ? QLatin1String(fallback) : v;
            };
            loaders->loadImage(ItemLayout::domainRoot(app_) + image, 1, box, box->width(), box->height(),
                               QStringLiteral("background") + id, pick("element_background_scale", "proportionalOutside"),
                               pick("element_background_vAlign", "center"), pick("element_background_hAlign", "center"));
        }
    }

    // The action is fixed here: navigation values set after the layout have no effect on the tap.
    // An inert action arms no filter.
    action_ = LinkAction(NavigationParams, PresetOverride);
    if (action_.inert())
        return;
    const std::weak_ptr<Node> self = weak_from_this();
    tap_ = TapFilter::arm(app_, child(QStringLiteral("CTA_button")), [this, self] {
        // Locking keeps the cell alive while the action runs, even if opening the screen removes
        // it from its parent. The screen is looked up at the tap, not at the layout.
        const NodePtr me = self.lock();
        if (!me)
            return;
        const ScreenPtr s = screenContainer();
        action_.run(app_, me, s ? s->name() : QString());
    });
}

// ------------------------------------------------------------------ the grid

std::vector<GalleryGrid::Place> GalleryGrid::places(int count, int columns, LastCell rule)
{
    const int N = std::max(1, columns);
    std::vector<Place> out;
    int column = 1, row = 0;
    for (int i = 0; i < count; ++i) {
        Place p{column, row, 1};
        if (i == count - 1) {
            // With 3 columns, 7 images leave the last one alone in its row, so FillRow gives it
            // span 3. With 5 images it stands in column 2 and gets span 2, and with 6 it gets span
            // 1. One image in 5 columns has 5 left, more than a template holds, and stays single.
            // AloneDouble gives 2, 1 and 1 for the same 7, 5 and 6 images.
            const int left = N - (column - 1);
            if (rule == LastCell::FillRow)
                p.span = left <= 3 ? left : 1; // no template spans more than three
            else
                p.span = column == 1 && N >= 2 ? 2 : 1;
        }
        out.push_back(p);
        // Earlier images each take one column, so the position moves on by one. Only the last can
        // be wider, and nothing is placed after it.
        if (++column > N) {
            column = 1;
            ++row;
        }
    }
    return out;
}

QString GalleryGrid::cellClass(int span)
{
    switch (span) {
    case 2:
        return QStringLiteral("GalleryBoxDouble");
    case 3:
        return QStringLiteral("GalleryBoxTriple");
    default:
        return QStringLiteral("GalleryBox");
    }
}

int GalleryGrid::columnsFor(const Initialize& app)
{
    const Conf* conf = app.get<Conf>();
    if (!conf)
        return 1;
    return Loose::atLeastOne(conf->Params.value(ItemLayout::tablet(app) ? QStringLiteral("gallery_grid_col_t")
                                                                         : QStringLiteral("gallery_grid_col_p")));
}

GalleryGrid::GalleryGrid(Initialize& app) : Node(ClassName), app_(app) {}

GalleryGrid::~GalleryGrid() = default;

void GalleryGrid::setUp(const ScreenPtr& screen, const QString& pageId, const QString& recordId,
                        const QJsonArray& images)
{
    // Starting from nothing lets setUp be called again with other images. The height is reset as
    // well, so an empty image list or a missing factory leaves a grid of height 0.
    removeChildren();
    cells_.clear();
    columns_ = columnsFor(app_);
    cell_ = ItemLayout::rowWidth(app_) / columns_;
    height_ = 0;
    ViewFactory* factory = app_.get<ViewFactory>();
    const Conf* conf = app_.get<Conf>();
    if (!factory)
        return;
    const QString divider = conf ? conf->Params.str(QStringLiteral("gallery_show_divider")) : QString();
    const QString zoomPreset = conf ? conf->Params.str(QStringLiteral("zoom_preset")) : QString();
    const std::vector<Place> where = places(int(images.size()), columns_, lastCell_);
    for (std::size_t i = 0; i < where.size(); ++i) {
        const Place& p = where[i];
        const QString path = ItemLayout::text(images.at(qsizetype(i)));
        auto cell = std::dynamic_pointer_cast<GalleryBox>(factory->create(cellClass(p.span)));
        // A cell that cannot be created leaves its place empty; the others keep the positions and
        // indexes they were given.
        if (!cell)
            continue;
        // The width is set first and its scale then copied to the height, which keeps the
        // template's proportions: a 2:1 double cell made 200 wide becomes 100 high, as tall as its
        // single neighbours.
        cell->setWidth(p.span * cell_);
        cell->setScaleY(cell->scaleX());
        // Columns count from 1 and rows from 0. With cells of 100, column 2 in row 1 lands at
        // (100, 100).
        cell->setPosition((p.column - 1) * cell_, p.row * cell_);
        cell->setScreenContainer(screen);
        cell->id = recordId;
        cell->TypeParams = Record();
        Record aspect;
        aspect.set(QStringLiteral("element_background_image"), path);
        aspect.set(QStringLiteral("element_background_scale"), QStringLiteral("proportionalOutside"));
        aspect.set(QStringLiteral("element_background_vAlign"), QStringLiteral("center"));
        aspect.set(QStringLiteral("element_background_hAlign"), QStringLiteral("center"));
        aspect.set(QStringLiteral("element_show_divider"), divider);
        cell->AspectParams = aspect;
        Record nav;
        // The image index makes the title differ between the images of one page.
        nav.set(QStringLiteral("target_headerbar_title"), QStringLiteral("zoom_%1_%2").arg(pageId, QString::number(i)));
        nav.set(QStringLiteral("targetView"), QStringLiteral("zoom"));
        nav.set(QStringLiteral("targetViewId"), path);
        nav.set(QStringLiteral("preset"), zoomPreset);
        cell->NavigationParams = nav;
        cell->setName(QStringLiteral("cell-%1").arg(i));
        addChild(cell);
        cells_.push_back(cell);
        // Rows never decrease along the list, so the last cell made decides the height: row 2 with
        // cells of 100 gives 300.
        height_ = (p.row + 1) * cell_;
    }
}
