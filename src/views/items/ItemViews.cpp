#include "views/items/ItemViews.h"

#include "display/ViewFactory.h"
#include "views/items/GalleryGrid.h"
#include "views/items/alert_item.h"
#include "views/items/attachment_row.h"
#include "views/items/cta_item.h"
#include "views/items/extrafield_row.h"
#include "views/items/fixH_extrafield_row.h"
#include "views/items/gridExtraField.h"
#include "views/items/infobox_item.h"
#include "views/items/item_block_header.h"
#include "views/items/item_header_row.h"
#include "views/items/newsVideo_item.h"
#include "views/items/news_item.h"
#include "views/items/news_related_row.h"
#include "views/items/varH_extrafield_row.h"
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

// Pages that are the news page with other steps take the news page's template.
template <class Page>
void addOnNewsTemplate(ViewFactory& factory, Initialize& app, const char* name)
{
    Initialize* a = &app;
    ViewFactory* f = &factory;
    factory.registerView(QLatin1String(name), [a, f] {
        auto page = std::make_shared<Page>(*a);
        f->applyTemplate(*page, QStringLiteral("news_item"));
        return page;
    });
}

} // namespace

void registerItemViews(ViewFactory& factory, Initialize& app)
{
    Initialize* a = &app;
    add<news_item>(factory, app, "news_item");
    addOnNewsTemplate<newsVideo_item>(factory, app, "newsVideo_item");
    add<alert_item>(factory, app, "alert_item");
    add<cta_item>(factory, app, "cta_item");
    factory.registerView(QStringLiteral("alert_option"), [] { return std::make_shared<alert_option>(); });
    add<item_block_header>(factory, app, "item_block_header");
    add<item_header_row>(factory, app, "item_header_row");
    add<extrafield_row>(factory, app, "extrafield_row");
    add<attachment_row>(factory, app, "attachment_row");
    add<zoom_item>(factory, app, "zoom_item");
    add<GalleryGrid>(factory, app, "GalleryGrid");
    // One cell class per span; each takes its own template.
    for (const char* cell : {"GalleryBox", "GalleryBoxDouble", "GalleryBoxTriple"})
        factory.registerView(QLatin1String(cell), [a, name = QString::fromLatin1(cell)] {
            return std::make_shared<GalleryBox>(*a, name);
        });
    add<news_related_row>(factory, app, "news_related_row");
    add<news_related_row_P>(factory, app, "news_related_row_P");
    add<video_row_P>(factory, app, "video_row_P");
    add<fixH_extrafield_row>(factory, app, "fixH_extrafield_row");
    add<varH_extrafield_row>(factory, app, "varH_extrafield_row");
    add<gridExtraField>(factory, app, "gridExtraField");
    addOnNewsTemplate<infobox_item>(factory, app, "infobox_item");
    add<promo_item>(factory, app, "promo_item");
    add<PromoPageBox>(factory, app, "PromoPageBox");
    addOnNewsTemplate<promorows_item>(factory, app, "promorows_item");
}
