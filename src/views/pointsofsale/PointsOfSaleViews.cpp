/*
 * Ties view names to the classes the factory makes for them: the store rows, the open-state holder
 * and the store page. Nothing is built here; the factory keeps the names for later use.
 */
#include "views/pointsofsale/PointsOfSaleViews.h"

#include "display/ViewFactory.h"
#include "views/pointsofsale/PdvOpenState.h"
#include "views/pointsofsale/PdvRows.h"
#include "views/pointsofsale/pdv_item.h"

void registerPointsOfSaleViews(ViewFactory& factory, Initialize& app)
{
    // Each row is registered under the same string that SELVOR_PDV_ROW passes to PdvRow as
    // className, so the two names change together.
    factory.registerView<pdv_ItemListRow>(QStringLiteral("pdv_ItemListRow"), app);
    factory.registerView<pdv2_ItemListRow>(QStringLiteral("pdv2_ItemListRow"), app);
    factory.registerView<pdv3_ItemListRow>(QStringLiteral("pdv3_ItemListRow"), app);
    factory.registerView<pdv4_ItemListRow>(QStringLiteral("pdv4_ItemListRow"), app);
    factory.registerView<pdv5_ItemListRow>(QStringLiteral("pdv5_ItemListRow"), app);
    factory.registerView<pdv6_ItemListRow>(QStringLiteral("pdv6_ItemListRow"), app);
    factory.registerView<PdvOpenState>(QStringLiteral("PdvOpenState"), app);
    // The store page is the news page's template with the store's own parts over it.
    factory.registerView<pdv_item>(QStringLiteral("pdv_item"), app, QStringLiteral("news_item"));
}
