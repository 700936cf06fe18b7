/*
 * Fills the view factory with a creator for each item page and page part, keyed by the name the
 * view is asked for. Most classes are registered with the application object alone. Pages that
 * reuse the news page's template pass its name as a third argument, and classes whose constructors
 * take something else get a hand-written creator. The names are plain strings, so a change here
 * must be matched wherever a view is requested by name.
 */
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

void registerItemViews(ViewFactory& factory, Initialize& app)
{
    // The gallery creators run after this function has returned, so they hold a copy of this
    // pointer; the application object must outlive their last call.
    Initialize* a = &app;
    factory.registerView<news_item>(QStringLiteral("news_item"), app);
    // Pages that are the news page with other steps take the news page's template.
    const QString news = QStringLiteral("news_item");
    factory.registerView<newsVideo_item>(QStringLiteral("newsVideo_item"), app, news);
    factory.registerView<alert_item>(QStringLiteral("alert_item"), app);
    // Extends the news_item class but passes no `news`, so it is not put on the news page's
    // template.
    factory.registerView<cta_item>(QStringLiteral("cta_item"), app);
    // Its constructor takes no application object, hence the creator of its own.
    factory.registerView(QStringLiteral("alert_option"), [] { return std::make_shared<alert_option>(); });
    factory.registerView<item_block_header>(QStringLiteral("item_block_header"), app);
    factory.registerView<item_header_row>(QStringLiteral("item_header_row"), app);
    factory.registerView<extrafield_row>(QStringLiteral("extrafield_row"), app);
    factory.registerView<attachment_row>(QStringLiteral("attachment_row"), app);
    factory.registerView<zoom_item>(QStringLiteral("zoom_item"), app);
    factory.registerView<GalleryGrid>(QStringLiteral("GalleryGrid"), app);
    // One cell class per span; each takes its own template.
    for (const char* cell : {"GalleryBox", "GalleryBoxDouble", "GalleryBoxTriple"})
        factory.registerView(QLatin1String(cell), [a, name = QString::fromLatin1(cell)] {
            // The name is captured by value, so each creator keeps its own: asking for
            // "GalleryBoxDouble" builds a GalleryBox told that name.
            return std::make_shared<GalleryBox>(*a, name);
        });
    factory.registerView<news_related_row>(QStringLiteral("news_related_row"), app);
    factory.registerView<news_related_row_P>(QStringLiteral("news_related_row_P"), app);
    factory.registerView<video_row_P>(QStringLiteral("video_row_P"), app);
    factory.registerView<fixH_extrafield_row>(QStringLiteral("fixH_extrafield_row"), app);
    factory.registerView<varH_extrafield_row>(QStringLiteral("varH_extrafield_row"), app);
    factory.registerView<gridExtraField>(QStringLiteral("gridExtraField"), app);
    factory.registerView<infobox_item>(QStringLiteral("infobox_item"), app, news);
    factory.registerView<promo_item>(QStringLiteral("promo_item"), app);
    factory.registerView<PromoPageBox>(QStringLiteral("PromoPageBox"), app);
    factory.registerView<promorows_item>(QStringLiteral("promorows_item"), app, news);
}
