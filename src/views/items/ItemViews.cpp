#include "views/items/ItemViews.h"

#include "display/ViewFactory.h"
#include "views/items/GalleryGrid.h"
#include "views/items/attachment_row.h"
#include "views/items/extrafield_row.h"
#include "views/items/item_block_header.h"
#include "views/items/item_header_row.h"
#include "views/items/newsVideo_item.h"
#include "views/items/news_item.h"
#include "views/items/news_related_row.h"
#include "views/items/promo_item.h"
#include "views/items/promorows_item.h"
#include "views/items/video_row_P.h"
#include "views/items/zoom_item.h"

namespace {

template <class View>
void add(ViewFactory& factory, Initialize& app, const char* name)
{
    Initialize* a = &app;
    factory.registerView(QLatin1String(name), [a] { return std::make_shared<View>(*a); });
}

} // namespace

void registerItemViews(ViewFactory& factory, Initialize& app)
{
    add<news_item>(factory, app, "news_item");
    add<item_block_header>(factory, app, "item_block_header");
    add<item_header_row>(factory, app, "item_header_row");
    add<extrafield_row>(factory, app, "extrafield_row");
    add<attachment_row>(factory, app, "attachment_row");
    // The video page is the news page with other steps: it takes the news page's template.
    {
        Initialize* a = &app;
        ViewFactory* f = &factory;
        factory.registerView(QStringLiteral("newsVideo_item"), [a, f] {
            auto page = std::make_shared<newsVideo_item>(*a);
            f->applyTemplate(*page, QStringLiteral("news_item"));
            return page;
        });
    }
    add<zoom_item>(factory, app, "zoom_item");
    Initialize* a = &app;
    add<GalleryGrid>(factory, app, "GalleryGrid");
    // One cell class per span; each takes its own template.
    for (const char* cell : {"GalleryBox", "GalleryBoxDouble", "GalleryBoxTriple"})
        factory.registerView(QLatin1String(cell), [a, name = QString::fromLatin1(cell)] {
            return std::make_shared<GalleryBox>(*a, name);
        });
    add<news_related_row>(factory, app, "news_related_row");
    add<news_related_row_P>(factory, app, "news_related_row_P");
    add<video_row_P>(factory, app, "video_row_P");
    add<promo_item>(factory, app, "promo_item");
    add<PromoPageBox>(factory, app, "PromoPageBox");
    // The promotion rows page stands on the item page's template.
    ViewFactory* f = &factory;
    factory.registerView(QStringLiteral("promorows_item"), [a, f] {
        auto page = std::make_shared<promorows_item>(*a);
        f->applyTemplate(*page, QStringLiteral("news_item"));
        return page;
    });
}
