#include "views/itemlists/ItemlistViews.h"

#include "display/ViewFactory.h"
#include "views/itemlists/CategoryRow.h"
#include "views/itemlists/ChildRow.h"
#include "views/itemlists/ItemListRow.h"
#include "views/itemlists/ListIcons.h"

namespace {
template <class View>
void add(ViewFactory& factory, Initialize& app, const char* className)
{
    factory.registerView(QLatin1String(className), [&app] { return std::make_shared<View>(app); });
}
} // namespace

void registerItemlistViews(ViewFactory& factory, Initialize& app)
{
    add<news_ItemListRow>(factory, app, "news_ItemListRow");
    add<promorow_ItemListRow>(factory, app, "promorow_ItemListRow");
    add<CategoryRow>(factory, app, "CategoryRow");
    add<CategoryRow_centered>(factory, app, "CategoryRow_centered");
    add<ChildRow>(factory, app, "ChildRow");
    add<ListIconClip>(factory, app, "ListIconClip");
    add<ListFavoriteMark>(factory, app, "ListFavoriteMark");
}
