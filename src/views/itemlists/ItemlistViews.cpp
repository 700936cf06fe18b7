#include "views/itemlists/ItemlistViews.h"

#include "display/ViewFactory.h"
#include "views/itemlists/CategoryRow.h"
#include "views/itemlists/ChildRow.h"
#include "views/itemlists/FlyerRows.h"
#include "views/itemlists/InrowAdRow.h"
#include "views/itemlists/ItemListRow.h"
#include "views/itemlists/ListIcons.h"

namespace {
template <class View>
void add(ViewFactory& factory, Initialize& app, const char* className)
{
    factory.registerView(QLatin1String(className), [&app] { return std::make_shared<View>(app); });
}

// A flyer or promotion row with its layout's template (both words of a layout share one).
template <class View>
void addFlyerRow(ViewFactory& factory, Initialize& app, const char* className)
{
    factory.registerView(QLatin1String(className), [&factory, &app, className] {
        auto view = std::make_shared<View>(app);
        const QString layoutTemplate = FlyerPromoRow::templateOf(view->layoutNumber());
        if (layoutTemplate != QLatin1String(className))
            factory.applyTemplate(*view, layoutTemplate);
        return view;
    });
}
} // namespace

void registerItemlistViews(ViewFactory& factory, Initialize& app)
{
    add<news_ItemListRow>(factory, app, "news_ItemListRow");
    add<promorow_ItemListRow>(factory, app, "promorow_ItemListRow");
    addFlyerRow<flyer_ItemListRow>(factory, app, "flyer_ItemListRow");
    addFlyerRow<flyer2_ItemListRow>(factory, app, "flyer2_ItemListRow");
    addFlyerRow<flyer3_ItemListRow>(factory, app, "flyer3_ItemListRow");
    addFlyerRow<promo_ItemListRow>(factory, app, "promo_ItemListRow");
    addFlyerRow<promo2_ItemListRow>(factory, app, "promo2_ItemListRow");
    addFlyerRow<promo3_ItemListRow>(factory, app, "promo3_ItemListRow");
    add<inrowad_ItemListRow>(factory, app, "inrowad_ItemListRow");
    add<CategoryRow>(factory, app, "CategoryRow");
    add<CategoryRow_centered>(factory, app, "CategoryRow_centered");
    add<ChildRow>(factory, app, "ChildRow");
    add<ListIconClip>(factory, app, "ListIconClip");
    add<ListFavoriteMark>(factory, app, "ListFavoriteMark");
}
