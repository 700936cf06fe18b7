// One page of an item list: the request, the header record, the sub-category rows,
// the in-row ads between the items.
#include "support/ListApp.h"

#include "Startup/ItemlistPage.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// An ad row as the ad views will be: an element view whose record gives its place.
struct TestAdRow : Node, ElementView {
    // Draws 30 units high while the records made by ad() below say 40, so a test on positions can
    // tell which of the two heights the list uses.
    TestAdRow()
    {
        graphics().beginFill(Qt::red);
        graphics().drawRect(0, 0, 400, 30);
        graphics().endFill();
    }
};

TEST(ItemlistPage, RequestCarriesThePresetsListVariables)
{
    ListApp t;
    // The filter and the list's id hold characters with a meaning in a query ("+", "&", a space),
    // so an unencoded value would show up as a broken variable.
    t.preset("41", R"({"itemlist_fetch_children_items": "1", "itemlist_items_order": "rdate",
                       "itemlist_items_filter": "a+b", "splitTitle": "1"})");
    t.serveList("12&a b", ListApp::answer(ListApp::category("12", "Offerte", 3), ListApp::items(3)));
    t.openList("12&a b");
    ASSERT_EQ(t.listRequests().size(), 1u);
    const HttpRequest r = t.listRequests().front();
    EXPECT_EQ(r.method, HttpRequest::Method::Get);
    // Values are percent-encoded one by one: "a+b" becomes a%2Bb and "12&a b" becomes 12%26a%20b.
    // A bare "+" could be read as a space by the server.
    const QStringList expected = {"view=itemlist", "fetch=1", "order=rdate", "filter=a%2Bb", "imageQuality=M",
                                  "split=1", "id=12%26a%20b", "start=0", "limit=10", "option=com_vennot", "l=1%2C3%2C4", "u=55"};
    // The query is read fully encoded, as it goes over the wire; a decoded form would hide the
    // very difference the test looks for.
    const QString query = r.wireUrl().query(QUrl::FullyEncoded);
    // Splitting at "&" compares whole variables in any order, so "start=0" cannot be satisfied by
    // a longer value that merely contains it.
    for (const QString& part : expected)
        EXPECT_TRUE(query.split('&').contains(part)) << part.toStdString() << " in " << query.toStdString();
    EXPECT_EQ(t.itemRows(), 3);
}

TEST(ItemlistPage, HeaderRecordFromTheCategories)
{
    const Record preset(ListApp::json(R"({"itemlist_use_override": "1"})"));
    // The counts are given as a string and a number on purpose, because the single-category record
    // has to pass both through with their types unchanged.
    QJsonObject a = ListApp::category("12", "Offerte", "5", 2);
    a.insert("image_override", "images/cat/12b.png");
    // The line break inside the paragraph is dropped without a space, giving "Rigauno", and a
    // newline is put in before the list.
    a.insert("description", "<p>Riga\r\nuno</p><ul><li>x</li></ul>");
    const QJsonObject b = ListApp::category("14", "Freschi", 3, "7");
    const QJsonObject c = ListApp::category("15", "Casa", -4, "x");

    const auto one = ItemlistPage::header(QJsonArray{a}, preset, Record());
    EXPECT_EQ(one.record.str("id"), "12");
    EXPECT_EQ(one.record.str("name"), "Offerte");
    EXPECT_EQ(one.record.str("image"), "images/cat/12b.png") << "the override, as the preset asks";
    EXPECT_EQ(one.record.str("description"), "<p>Rigauno</p>\n<ul><li>x</li></ul>");
    EXPECT_EQ(one.record.value("itemcount"), QJsonValue("5")) << "one category keeps its counts as sent";
    EXPECT_EQ(one.record.value("childrencount"), QJsonValue(2));
    EXPECT_EQ(one.total, 5);

    // Each category adds the larger of its two counts, never less than zero: 5 from (5, 2), 7 from
    // (3, "7") and 0 from (-4, "x"), 12 in all. The merged record carries that sum as both counts,
    // with the names joined and the id and image of the first category.
    const auto three = ItemlistPage::header(QJsonArray{a, b, c}, Record(), Record());
    EXPECT_EQ(three.record.str("id"), "12");
    EXPECT_EQ(three.record.str("name"), "Offerte, Freschi, Casa");
    EXPECT_EQ(three.record.str("image"), "images/cat/12.png");
    EXPECT_EQ(three.total, 5 + 7 + 0);
    EXPECT_EQ(three.record.value("itemcount"), QJsonValue(12));
    EXPECT_EQ(three.record.value("childrencount"), QJsonValue(12));

    // An override replaces the category's value only when it has text, so the empty image override
    // changes nothing while the title and description do.
    const Record overrides(ListApp::json(R"({"target_cat_title_override": "Promo", "target_cat_image_override": "",
                                             "target_cat_description_override": "<p>Altro</p>"})"));
    const auto over = ItemlistPage::header(QJsonArray{a}, Record(), overrides);
    EXPECT_EQ(over.record.str("name"), "Promo");
    EXPECT_EQ(over.record.str("image"), "images/cat/12.png") << "an empty override keeps the category's";
    EXPECT_EQ(over.record.str("description"), "<p>Altro</p>");
}

TEST(ItemlistPage, SubCategoryRowsOnlyForOneCategoryOnTheFirstPage)
{
    // Verdura has no items but two children of its own, and still gets its row.
    const QJsonArray children = {ListApp::category("31", "Frutta", 4), ListApp::category("32", "Verdura", 0, 2),
                                 ListApp::category("33", "Pane", 1)};
    for (const bool twoCategories : {false, true}) {
        SCOPED_TRACE(twoCategories ? "two categories" : "one category");
        ListApp t;
        // Fifteen items at ten a page leave a second page, which the load-more step at the end
        // needs.
        QJsonArray cats{ListApp::category("12", "Offerte", 15)};
        if (twoCategories)
            cats.append(ListApp::category("14", "Freschi", 0));
        t.serveList("12", ListApp::answer(cats, ListApp::items(15), children));
        t.openList("12");
        if (twoCategories) {
            EXPECT_TRUE(t.rows().filter(QRegularExpression("^child-")).isEmpty());
            // With two categories the absence of child rows is all there is to check; the order
            // and paging checks below hold only for one.
            continue;
        }
        const QStringList first = t.rows().mid(0, 5);
        EXPECT_EQ(first, (QStringList{"cat-12", "child-0", "child-1", "child-2", "item-0"}));
        const auto header = t.rowAs<CategoryRow>("cat-12");
        // Positions are summed from the height the header reports, so each row must start exactly
        // where the one before it ends. The last name, item-0, adds nothing because no row after
        // it is checked.
        double y = header->reportedHeight();
        for (const char* name : {"child-0", "child-1", "child-2", "item-0"}) {
            EXPECT_DOUBLE_EQ(t.row(name)->y(), y) << name;
            y += std::string(name) == "item-0" ? 0 : t.row(name)->height();
        }
        EXPECT_EQ(t.rowAs<ChildRow>("child-1")->datas.str("name"), "Verdura");
        // The button is scrolled into sight before it is clicked, and the new page is given time
        // to arrive before the rows are counted again.
        t.bringIntoView(t.loadMore());
        t.click(t.loadMore());
        t.settle();
        EXPECT_EQ(t.rows().filter(QRegularExpression("^child-")).size(), 3) << "later pages add none";
    }
}

QJsonObject ad(const char* id, const char* showIn, const QJsonValue& ids = QJsonValue())
{
    QJsonObject aspect{{"show_in", showIn}, {"element_height", "40"}, {"element_height_t", ""}};
    if (!ids.isUndefined())
        aspect.insert("k2categoriesId", ids);
    return {{"id", id}, {"aspect_params", aspect}, {"navigation_params", QJsonObject{{"targetView", "none"}}}};
}

TEST(ItemlistPage, InrowAdsStandBeforeTheirPlacesAcrossPages)
{
    ListApp t;
    t.preset("41", R"({"load_adv": "1"})");
    t.factory->registerView("inrowad_ItemListRow", [] { return std::make_shared<TestAdRow>(); });
    // For category 12 the first and third ads drop out: "only" names other categories, and "but"
    // excludes this one. The ids may come as an array of strings or numbers, or as comma-separated
    // text with stray spaces, and A3 and A4 must still match.
    const QJsonArray ads = {
        ad("other-only", "only", QJsonArray{"14", "15"}), ad("A1", "all"), ad("this-but", "but", "11,12"),
        ad("A2", "all"), ad("A3", "only", QJsonArray{14, 12}), ad("A4", "only", " 9, 12 "), ad("A5", "all")};
    t.serveList("12", ListApp::answer(ListApp::category("12", "Offerte", 23), ListApp::items(23), {}, ads));
    t.openList("12");
    // Three pages are needed for 23 items. The guard ends the loop if the load-more button never
    // goes away.
    for (int guard = 0; t.loadMore() && guard < 5; ++guard) {
        t.bringIntoView(t.loadMore());
        t.click(t.loadMore());
        t.settle();
    }
    // Each content view as "item-k" (its position in the whole list) or the ad's id.
    QStringList order;
    int item = 0;
    // A negative cursor means that no item has been met yet, so the first one is taken where it
    // stands and the header's height need not be known here.
    double y = -1;
    for (const NodePtr& n : t.listViews()) {
        if (auto* e = dynamic_cast<TestAdRow*>(n.get())) {
            order << e->datas.str("id");
            EXPECT_DOUBLE_EQ(n->y(), y) << "an ad takes the cursor";
            y += 40; // its record's height, not its drawing's
            EXPECT_EQ(ElementView::of(*n)->parentContainer.lock(), t.content());
            EXPECT_EQ(e->screenContainer(), t.screens->current());
        } else if (n->name().startsWith("item-")) {
            if (y >= 0) {
                EXPECT_DOUBLE_EQ(n->y(), y);
            }
            order << QStringLiteral("item-%1").arg(item++);
            // Items move the cursor by the row height of 110, so an ad that took no space, or took
            // the wrong amount, would show at the next row.
            y = n->y() + 110;
        }
    }
    // The first ad stands before item-3 and the others follow every five items, before 8, 13 and
    // 18. Ads do not count towards the places, and the numbering runs on over page ends at 10 and
    // 20.
    const QStringList expected = {"item-0",  "item-1",  "item-2",  "A1",      "item-3",  "item-4",  "item-5",
                                  "item-6",  "item-7",  "A2",      "item-8",  "item-9",  "item-10", "item-11",
                                  "item-12", "A3",      "item-13", "item-14", "item-15", "item-16", "item-17",
                                  "A4",      "item-18", "item-19", "item-20", "item-21", "item-22"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(t.screens->current()->inrowads.size(), 1) << "A5 waits: no item follows place 23";
}

TEST(ItemlistPage, AdEligibility)
{
    struct Case {
        const char* showIn;
        QJsonValue ids;
        // No value stands for a list without a category to compare with; it is not the same as an
        // empty id.
        std::optional<QString> category;
        bool shown;
    };
    // Without a category "only" can never match and hides the ad, while "but" has nothing to
    // exclude and shows it. An unknown word in show_in hides the ad.
    const std::vector<Case> cases = {
        {"all", QJsonValue(), QString("12"), true},
        {"only", QJsonArray{"12"}, QString("12"), true},
        {"only", QJsonArray{12}, QString("12"), true},
        {"only", "3,12", QString("12"), true},
        {"only", QJsonArray{"13"}, QString("12"), false},
        {"but", QJsonArray{"13"}, QString("12"), true},
        {"but", "12", QString("12"), false},
        {"only", QJsonArray{"12"}, std::nullopt, false},
        {"but", QJsonArray{"12"}, std::nullopt, true},
        {"all", QJsonValue(), std::nullopt, true},
        {"sometimes", QJsonValue(), QString("12"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.showIn) + " " + Loose::text(c.ids).toStdString());
        EXPECT_EQ(ItemlistPage::adShown(Record(ad("x", c.showIn, c.ids)), c.category), c.shown);
    }
    const Record heights(QJsonObject{{"aspect_params", QJsonObject{{"element_height", "120"}, {"element_height_t", ""}}}});
    // The flag selects which of the two heights is read. An empty one counts as 0 even when the
    // other is filled in.
    EXPECT_EQ(ItemlistPage::adHeight(heights, false), 120);
    EXPECT_EQ(ItemlistPage::adHeight(heights, true), 0) << "no fallback between the two heights";
}

TEST(ItemlistPage, RowsBelowTheSightWaitAndLayOutWhenScrolledNear)
{
    ListApp t;
    // The limit is raised above 40 so that all rows come in one page, and waiting rows are not
    // confused with rows not yet fetched.
    t.params(R"({"itemlist_limit": "50"})");
    t.serveList("12", ListApp::answer(ListApp::category("12", "Offerte", 40), ListApp::items(40)));
    t.openList("12");
    ASSERT_EQ(t.itemRows(), 40);
    // A waiting row is not an ItemListRow yet, so the cast gives null and it is not counted; only
    // rows both made and laid out are.
    const auto laidOut = [&t] {
        int n = 0;
        for (int i = 0; i < 40; ++i)
            if (const auto row = t.rowAs<ItemListRow>(QStringLiteral("item-%1").arg(i)))
                n += row->laidOut();
        return n;
    };
    // Two screens' worth (2340 px of 2.7 px units, twice) of 110-unit rows after the header.
    const int first = laidOut();
    // Two screens are about 2 * 2340 / 2.7 = 1733 units, room for some 15 rows of 110 less the
    // header's share. The bounds are kept loose so that the header's height does not matter.
    EXPECT_GT(first, 10);
    EXPECT_LT(first, 20);
    const NodePtr last = t.row("item-39");
    ASSERT_TRUE(last);
    EXPECT_FALSE(last->parent()) << "it waits out of the content area";
    EXPECT_FALSE(std::dynamic_pointer_cast<ItemListRow>(last)) << "not even made yet";
    const double lastY = last->y();
    // The row's place is fixed before the row is made: 39 * 110 = 4290 units below the first.
    // Scrolling therefore has its full range from the start, and nothing jumps when rows are made.
    EXPECT_DOUBLE_EQ(lastY, t.row("item-0")->y() + 39 * 110);
    EXPECT_GE(t.content()->fullExtent().height(), lastY + 110) << "its slot is kept";

    t.bringIntoView(t.row("item-25"));
    t.settle(100);
    EXPECT_GT(laidOut(), first);
    // item-30 is 550 units below the row scrolled to, so it is made because it is near, not
    // because it was asked for.
    EXPECT_TRUE(t.row("item-30")->onStage());
    EXPECT_TRUE(t.rowAs<ItemListRow>("item-30")->laidOut());
    t.bringIntoView(last);
    t.settle(100);
    // Scrolling to the end also lays out the rows that were passed on the way, so none stays in
    // the waiting list.
    EXPECT_EQ(laidOut(), 40);
    EXPECT_TRUE(t.screens->current()->rowsOutOfSight.empty());
    // Made late, as it would have been made at once.
    const auto made = t.rowAs<ItemListRow>("item-39");
    // The row is looked up again, since `last` still points at the node that held its place and
    // not at the row made in its stead.
    ASSERT_TRUE(made);
    EXPECT_DOUBLE_EQ(made->y(), lastY);
    EXPECT_EQ(made->id, "139");
    EXPECT_EQ(made->datas.str("title"), "Titolo 39");
    EXPECT_EQ(made->screenContainer(), t.screens->current());
    EXPECT_EQ(made->parentContainer.lock(), t.content());
    EXPECT_EQ(made->opacity, QJsonValue("1"));
}

// Animated rows fade in one after another from two indents above their place; a row at
// the top of the list fades in where it stands, not from under the header bar.
TEST(ItemlistPage, AnimatedRowsComeFromAboveTheirPlaceButNeverFromUnderTheHeader)
{
    ListApp t;
    t.params(R"({"content_animation_time": "0.3"})");
    // The header block is switched off so that item-0 stands at y = 0, where a start above its
    // place would lie outside the list.
    t.preset("41", R"({"itemlist_items_use_animation": "1", "itemlist_show_cat_mainblock": "0"})");
    t.serveList("12", ListApp::answer(ListApp::category("12", "Offerte", 3), ListApp::items(3)));
    t.open(ListApp::listTarget("12"));
    std::map<QString, double> highest; // the row's least y while it comes in
    // Time moves in steps of 16 ms so that positions during the animation are seen, not just the
    // final ones; 2.5 seconds leave room for three fades of 0.3 s one after another.
    for (int ms = 0; ms < 2500; ms += 16) {
        t.settle(16);
        for (const char* name : {"item-0", "item-1", "item-2"})
            if (const NodePtr row = t.row(name); row && row->parent())
                highest[name] = std::min(highest.count(name) ? highest[name] : row->y(), row->y());
    }
    // Asserted before the lookups below, because operator[] on a map would quietly add a missing
    // row with the value 0, the very number expected of item-0.
    ASSERT_EQ(highest.size(), 3u);
    // Two indents above its place would be -20, so the start is held at 0; the next rows start at
    // 110 - 20 = 90 and 220 - 20 = 200.
    EXPECT_EQ(highest["item-0"], 0);
    EXPECT_EQ(highest["item-1"], 110 - 2 * 10);
    EXPECT_EQ(highest["item-2"], 220 - 2 * 10);
    EXPECT_EQ(t.row("item-0")->alpha(), 1);
    EXPECT_EQ(t.row("item-2")->y(), 220);
}

TEST(ItemlistPage, UnknownClassNamesFallBackOrAreSkipped)
{
    ListApp t;
    t.params(R"({"app_debug": "all"})");
    // The two unknown names are treated differently: a header layout has a default class to take,
    // while an item view has none and its rows are left out.
    t.preset("41", R"({"itemlist_cat_layout": "_grande", "itemlist_view": "pdv9"})");
    t.serveList("12", ListApp::answer(ListApp::category("12", "Offerte", 3), ListApp::items(3)));
    t.openList("12");
    const auto header = t.rowAs<CategoryRow>("cat-12");
    ASSERT_TRUE(header) << "an unknown header layout takes CategoryRow";
    EXPECT_EQ(header->kind(), "CategoryRow");
    EXPECT_EQ(t.itemRows(), 0) << "items of a row class nobody knows are left out";
    const QString toasts = t.fakes.toasts->texts().join("\n");
    EXPECT_TRUE(toasts.contains("No category header \"CategoryRow_grande\"")) << toasts.toStdString();
    EXPECT_TRUE(toasts.contains("no row class \"pdv9_ItemListRow\"")) << toasts.toStdString();
    // A page that ends up without any item row must still finish loading and take the preloader
    // away.
    EXPECT_FALSE(t.messages->preloaderShown());
}

} // namespace
