/*
 * Ties class names to the code that builds each view, so that the factory can create list rows,
 * headers and icon clips by name. Most are registered by type alone; the flyer and promotion rows
 * go through addFlyerRow(), which also gives them their layout's template. Its makers hold
 * references to the factory and the application, so both must live as long as views can be
 * created.
 */
#include "views/itemlists/ItemlistViews.h"

#include "display/ViewFactory.h"
#include "views/itemlists/CategoryRow.h"
#include "views/itemlists/ChildRow.h"
#include "views/itemlists/FlyerRows.h"
#include "views/itemlists/InrowAdRow.h"
#include "views/itemlists/ItemListRow.h"
#include "views/itemlists/ListIcons.h"

namespace {
// A flyer or promotion row with its layout's template (both words of a layout share one).
template <class View>
void addFlyerRow(ViewFactory& factory, Initialize& app, const char* className)
{
    // className is captured as a bare pointer, so it has to be a string literal or live equally
    // long. The view is built first because the template follows from its layoutNumber(); a class
    // that is itself named like the template skips the extra step.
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
    factory.registerView<news_ItemListRow>(QStringLiteral("news_ItemListRow"), app);
    factory.registerView<promorow_ItemListRow>(QStringLiteral("promorow_ItemListRow"), app);
    addFlyerRow<flyer_ItemListRow>(factory, app, "flyer_ItemListRow");
    addFlyerRow<flyer2_ItemListRow>(factory, app, "flyer2_ItemListRow");
    addFlyerRow<flyer3_ItemListRow>(factory, app, "flyer3_ItemListRow");
    addFlyerRow<promo_ItemListRow>(factory, app, "promo_ItemListRow");
    addFlyerRow<promo2_ItemListRow>(factory, app, "promo2_ItemListRow");
    addFlyerRow<promo3_ItemListRow>(factory, app, "promo3_ItemListRow");
    factory.registerView<inrowad_ItemListRow>(QStringLiteral("inrowad_ItemListRow"), app);
    factory.registerView<CategoryRow>(QStringLiteral("CategoryRow"), app);
    factory.registerView<CategoryRow_centered>(QStringLiteral("CategoryRow_centered"), app);
    factory.registerView<ChildRow>(QStringLiteral("ChildRow"), app);
    factory.registerView<ListIconClip>(QStringLiteral("ListIconClip"), app);
    factory.registerView<ListFavoriteMark>(QStringLiteral("ListFavoriteMark"), app);
}
