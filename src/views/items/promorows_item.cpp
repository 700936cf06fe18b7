#include "views/items/promorows_item.h"

#include "Initialize.h"
#include "Startup/Conf.h"
#include "Startup/Loaders.h"
#include "Startup/Ui.h"
#include "display/InputEvents.h"
#include "display/TextField.h"
#include "views/items/GalleryGrid.h"
#include "views/items/ItemGallery.h"
#include "views/items/ItemPart.h"
#include "views/items/item_header_row.h"

#include <QColor>

namespace {

const QString kApplication = QStringLiteral("application");

QString orDefault(const Record& preset, const QString& key, const QString& fallback)
{
    const QString v = preset.str(key);
    return v.isEmpty() ? fallback : v;
}

} // namespace

promorows_item::promorows_item(Initialize& app) : news_item(app, QStringLiteral("promorows_item")) {}

void promorows_item::prepare()
{
    news_item::prepare();
    readPromotionValues();
}

void promorows_item::readPromotionValues()
{
    const Conf* conf = app().get<Conf>();
    const QJsonValue map = record_.value(QStringLiteral("extraFields"));
    if (!map.isUndefined() && !map.isNull() && !map.isObject())
        app().debug(kApplication, QStringLiteral("promotion rows page: extraFields is not a map, no image rows"));
    const Record fields = map.isObject() ? Record(map.toObject()) : Record();
    // An absent key, id or entry reads as the empty text.
    const auto value = [&](const QString& key) {
        const QString id = conf ? conf->Params.str(key) : QString();
        return id.isEmpty() ? QString() : ItemLayout::text(fields.value(id));
    };
    for (int n = 1; n <= Rows; ++n) {
        imgRow_[n - 1] = value(QStringLiteral("promorows_imgRow%1").arg(n));
        imgLrg_[n - 1] = value(QStringLiteral("promorows_imgLrg%1").arg(n));
    }
    mp4Vid_ = value(QStringLiteral("promorows_mp4Vid"));
}

news_item::BlockHeader promorows_item::videoHeader() const
{
    BlockHeader heading = news_item::videoHeader();
    // The block opens the promotion's own file; without one it leads nowhere (not to
    // the bare server address).
    heading.externalUrl = mp4Vid_.isEmpty() ? QString() : ItemLayout::domainRoot(app()) + mp4Vid_;
    heading.chevron = !heading.externalUrl.isEmpty();
    if (mp4Vid_.isEmpty())
        app().debug(kApplication, QStringLiteral("promotion rows page: a video without an MP4 file, its header leads nowhere"));
    return heading;
}

void promorows_item::layOutPicture()
{
    // Always the edge shadow at its own look; this page has no divider image.
    const double H = Loose::real(preset_.device(QStringLiteral("item_image_height"), ItemLayout::tablet(app())), 0);
    if (!placePicture(H))
        return;
    addEdgeShadow(H, std::nullopt);
    nextY_ += H;
}

void promorows_item::layOutTitle()
{
    // Grown about its centre; a title that wraps is centred line by line too.
    if (const auto tf = ItemLayout::field(*this, QStringLiteral("TitleTF"))) {
        tf->setAutoSize(TextAutoSize::Center);
        TextFormat format = tf->defaultTextFormat();
        format.align = TextAlign::Center;
        tf->setTextFormat(format);
    }
    news_item::layOutTitle();
}

void promorows_item::layOutIntrotext()
{
    news_item::layOutIntrotext();
    // All of it in the subtitle colour, over the sheet's colours.
    if (const auto tf = ItemLayout::field(*this, QStringLiteral("IntrotextTF")))
        tf->setTextColor(subColor);
}

void promorows_item::layOutFulltext()
{
    news_item::layOutFulltext();
    // Rows keep their numbers when some are missing; they follow each other without gaps.
    for (int n = 1; n <= Rows; ++n)
        if (!imgRow_[n - 1].isEmpty())
            createRowClip(n);
}

void promorows_item::createRowClip(int n)
{
    const double H = Loose::real(preset_.device(QStringLiteral("item_image_height"), ItemLayout::tablet(app())), 0);
    const QString id = text(QStringLiteral("id"));
    auto row = Node::create(QStringLiteral("imageRow%1").arg(n));
    // Its size before the picture arrives, and where a click lands.
    row->graphics().beginFill(QColor(Qt::white), 0);
    row->graphics().drawRect(0, 0, W_, H);
    row->graphics().endFill();
    row->setPosition(0, nextY_);
    if (Loaders* loaders = app().get<Loaders>())
        loaders->loadImage(ItemLayout::domainRoot(app()) + imgRow_[n - 1], 0.5, row, W_, H,
                           QStringLiteral("imagerow%1").arg(n) + id,
                           orDefault(preset_, QStringLiteral("item_image_scale"), QStringLiteral("proportionalInside")),
                           orDefault(preset_, QStringLiteral("item_image_vAlign"), QStringLiteral("center")),
                           orDefault(preset_, QStringLiteral("item_image_hAlign"), QStringLiteral("center")));
    const QString zoom = imgLrg_[n - 1];
    if (!zoom.isEmpty()) {
        Record nav;
        // The item id is in the name: a cached zoom screen of another promotion's row
        // is never taken for this one.
        nav.set(QStringLiteral("target_headerbar_title"), QStringLiteral("promoRowZoom_%1_%2").arg(id).arg(n));
        nav.set(QStringLiteral("targetView"), QStringLiteral("zoom"));
        nav.set(QStringLiteral("targetViewId"), zoom);
        if (const Conf* conf = app().get<Conf>())
            nav.set(QStringLiteral("preset"), conf->Params.str(QStringLiteral("zoom_preset")));
        rowActions_[n - 1] = LinkAction(nav, PresetOverride);
        // A plain click: no tap test, no feedback, no analytics.
        const std::weak_ptr<Node> self = weak_from_this();
        Initialize* a = &app();
        row->addListener(
            PointerEvents::Click,
            [this, a, self, n](Event&) {
                if (const NodePtr page = self.lock()) {
                    const ScreenPtr screen = parentScreen();
                    rowActions_[n - 1].run(*a, page, screen ? screen->name() : QString());
                }
            },
            rowsAlive_);
    } else {
        row->setMouseEnabled(false);
    }
    addChild(row);
    nextY_ += H;
}

void promorows_item::layOutExtraFields()
{
    const QJsonArray fields = list(QStringLiteral("extra_fields"));
    if (!preset_.flag(QStringLiteral("item_show_extrafields")) || fields.isEmpty())
        return;
    stackExtraFieldRows(fields);
    nextY_ += 2 * p_;
}

void promorows_item::stackHeaderRow(const QString& block, double opacity)
{
    const BlockHeader heading = blockHeader(block);
    if (heading.title.isEmpty())
        return;
    auto row = std::dynamic_pointer_cast<item_header_row>(makePart(QStringLiteral("item_header_row")));
    if (!row)
        return;
    row->parentContainer = weak_from_this();
    row->opacity = opacity;
    row->icon = heading.icon;
    row->title = heading.title;
    row->introtext = heading.introtext;
    stack(row);
}

void promorows_item::layOutRelated()
{
    const QString className = relatedRowClass();
    if (className.isEmpty())
        return;
    stackHeaderRow(QStringLiteral("related"),
                   ItemLayout::opacity(preset_, QStringLiteral("itemlist_items_background_opacity")));
    stackRelatedRows(className);
}

void promorows_item::layOutAttachments()
{
    const QJsonArray attachments = list(QStringLiteral("attachments"));
    if (!preset_.flag(QStringLiteral("item_show_attachments")) || attachments.isEmpty())
        return;
    stackHeaderRow(QStringLiteral("attachments"), 0);
    stackAttachmentRows(attachments);
    needClosing_ = true;
}

double promorows_item::fillGallery(const NodePtr& container, const QJsonArray& images)
{
    // A lone last image gets a double cell (one full-width cell in a one-column grid).
    const auto grid = std::dynamic_pointer_cast<GalleryGrid>(makePart(ItemGallery::ClassName));
    if (!grid)
        return 0;
    grid->setLastCell(GalleryGrid::LastCell::AloneDouble);
    grid->setUp(parentScreen(), id, text(QStringLiteral("id")), images);
    container->addChild(grid);
    return grid->gridHeight();
}
