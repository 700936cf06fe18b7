#include "views/items/ItemViews.h"

#include "display/ViewFactory.h"
#include "views/items/alert_item.h"
#include "views/items/attachment_row.h"
#include "views/items/cta_item.h"
#include "views/items/extrafield_row.h"
#include "views/items/fixH_extrafield_row.h"
#include "views/items/gridExtraField.h"
#include "views/items/infobox_item.h"
#include "views/items/item_block_header.h"
#include "views/items/item_header_row.h"
#include "views/items/news_item.h"
#include "views/items/varH_extrafield_row.h"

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
    add<alert_item>(factory, app, "alert_item");
    add<cta_item>(factory, app, "cta_item");
    factory.registerView(QStringLiteral("alert_option"), [] { return std::make_shared<alert_option>(); });
    add<item_block_header>(factory, app, "item_block_header");
    add<item_header_row>(factory, app, "item_header_row");
    add<extrafield_row>(factory, app, "extrafield_row");
    add<attachment_row>(factory, app, "attachment_row");
    add<fixH_extrafield_row>(factory, app, "fixH_extrafield_row");
    add<varH_extrafield_row>(factory, app, "varH_extrafield_row");
    add<gridExtraField>(factory, app, "gridExtraField");
    // The item page's own template: the facts page adds only what it makes in code.
    Initialize* a = &app;
    ViewFactory* f = &factory;
    factory.registerView(QStringLiteral("infobox_item"), [a, f] {
        auto page = std::make_shared<infobox_item>(*a);
        f->applyTemplate(*page, QStringLiteral("news_item"));
        return page;
    });
}
