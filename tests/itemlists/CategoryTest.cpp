// The category header and the sub-category rows: counters, layouts, the favourite
// toggle, the walk down the category tree.
#include "support/ListApp.h"

#include "Startup/ItemlistPage.h"

#include <gtest/gtest.h>

namespace {

// The spacing unit of both row kinds: the expected positions below are sums of its multiples and
// of measured text heights.
constexpr double p = 10;
constexpr double kChildH = 72;
constexpr double kChevronW = 28;
constexpr double kCatPicture = 84; // the header's picture box

void clickNode(const NodePtr& n)
{
    // Dispatches straight to the node, without a position or a hit test, so it works wherever the
    // node lies. The sub-category tests use the app's tap for the row buttons instead.
    Event click(PointerEvents::Click);
    n->dispatch(click);
}

TEST(Counter, WordsAndWhenItShows)
{
    struct Case {
        // The JSON type matters: the number 0 gives no text at all, while the string "0" gives "0
        // articoli".
        QJsonValue count;
        const char* suffixes;
        std::optional<QString> text;
    };
    // The first suffix is the singular and the second the plural. A count that is no number, such
    // as "molti", takes the first, and a lone suffix like "negozio" serves for every count.
    const std::vector<Case> cases = {
        {1, "articolo,articoli", "1 articolo"},     {"1", "articolo,articoli", "1 articolo"},
        {5, "articolo,articoli", "5 articoli"},     {"0", "articolo,articoli", "0 articoli"},
        {0, "articolo,articoli", std::nullopt},     {"", "articolo,articoli", std::nullopt},
        {QJsonValue(), "articolo,articoli", std::nullopt}, {"molti", "articolo,articoli", "molti articolo"},
        {3, "negozio", "3 negozio"},                {1, "negozio", "1 negozio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Loose::text(c.count).toStdString() + " / " + c.suffixes);
        EXPECT_EQ(ListStyle::counterText(c.count, c.suffixes), c.text);
    }
    // The two counts are compared as numbers even when one is a string, and the winner comes back
    // with its own type: "5" against 2 returns the string "5", not the number.
    EXPECT_EQ(ListStyle::greaterCount(Record(ListApp::category("1", "a", "5", 2))), QJsonValue("5"));
    EXPECT_EQ(ListStyle::greaterCount(Record(ListApp::category("1", "a", 1, "7"))), QJsonValue("7"));
}

TEST(CategoryHeader, VerticalLayoutsAndTheHeightTheyReport)
{
    struct Case {
        const char* name;
        const char* keys;
        bool title, counter, description, picture;
        bool descriptionUnderPicture; // starts p/2 below the picture
    };
    // Title, counter, description and picture all show by default, so each case names only what it
    // switches off; "{}" is the full header.
    const std::vector<Case> cases = {
        {"title only", R"({"itemlist_show_cat_counter": "0", "itemlist_show_cat_description": "0",
                           "itemlist_show_cat_image": "0"})", true, false, false, false, false},
        {"counter without title", R"({"itemlist_show_cat_title": "0", "itemlist_show_cat_description": "0"})", false,
         true, false, true, false},
        {"description under a taller picture", "{}", true, true, true, true, true},
        {"no description: the picture does not count", R"({"itemlist_show_cat_description": "0"})", true, true, false,
         true, false},
    };
    for (const char* profile : {"android-phone", "android-tablet"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(profile) + ": " + c.name);
            ListApp t(ListApp::on(profile));
            // The preset keys and the served list must be set before openList, which builds the
            // header from them.
            t.preset("41", c.keys);
            t.serveList("12", ListApp::answer(ListApp::category("12", "Offerte", "3"), ListApp::items(3)));
            t.openList("12");
            const auto header = t.rowAs<CategoryRow>("cat-12");
            ASSERT_TRUE(header);
            const double W = t.stg->baseW;
            const auto title = ListStyle::text(*header, "TitleTF");
            const auto counter = ListStyle::text(*header, "counterTF");
            const auto description = ListStyle::text(*header, "DescriptionTF");
            const NodePtr picture = header->child("imageContainer");
            EXPECT_EQ(bool(title), c.title);
            EXPECT_EQ(bool(counter), c.counter);
            EXPECT_EQ(bool(description), c.description);
            EXPECT_EQ(bool(picture), c.picture);
            if (counter) {
                EXPECT_EQ(counter->text(), "3 articoli");
                // The counter takes the title's place at 20 when there is no title, and otherwise
                // follows directly below it with no gap.
                EXPECT_DOUBLE_EQ(counter->y(), c.title ? 2 * p + title->height() : 2 * p);
            }
            // The title wraps within its width; the counter sizes to its text from the left.
            if (picture) {
                EXPECT_DOUBLE_EQ(picture->x(), W - kCatPicture - 2 * p);
            }
            if (title) {
                // With a width of 400, the picture starts at 400 - 84 - 20 = 296 and the title
                // runs from 20 for 400 - 84 - 50 = 266, ending at 286 and leaving one unit between
                // them. Without a picture the title is 360 wide, with a margin of 20 on either
                // side.
                EXPECT_DOUBLE_EQ(title->width(), picture ? W - kCatPicture - 5 * p : W - 4 * p);
            }
            for (const auto& f : {title, counter}) {
                if (f) {
                    EXPECT_DOUBLE_EQ(f->x(), 2 * p);
                }
            }
            const double texts = (title ? title->height() : 0) + (counter ? counter->height() : 0);
            // Without a description the height is the texts plus 60, even if the picture reaches
            // lower. One text 20 high gives 80, while the picture ends at 20 + 84 = 104.
            double H = texts + 6 * p;
            if (description) {
                // Under the picture the description starts at 20 + 84 + 5 = 109, whatever the
                // height of the texts beside it; the header then ends 20 below the description.
                const double top = c.descriptionUnderPicture ? 2 * p + kCatPicture + p / 2 : 2 * p + texts;
                EXPECT_DOUBLE_EQ(description->y(), top);
                H = top + description->height() + 2 * p;
            }
            EXPECT_DOUBLE_EQ(header->reportedHeight(), H);
            EXPECT_DOUBLE_EQ(header->child("fullColorContainer")->height(), H);
            EXPECT_DOUBLE_EQ(header->child("fullColorContainer")->width(), W);
            EXPECT_DOUBLE_EQ(header->child("rowDiv")->y(), H);
            // The first item's position shows that the list lays out its rows from the reported
            // height, so a wrong report would open a gap or cover the items.
            EXPECT_DOUBLE_EQ(t.row("item-0")->y(), H) << "the list goes on where the header ends";
        }
    }
}

TEST(CategoryHeader, CentredLayoutAndTheDividerSwitch)
{
    for (const char* layout : {"", "_centered"}) {
        SCOPED_TRACE(std::string("CategoryRow") + layout);
        ListApp t;
        const QByteArray keys =
            QStringLiteral(R"({"itemlist_cat_layout": "%1", "itemlist_show_cat_divider": "0"})").arg(layout).toUtf8();
        t.preset("41", keys.constData());
        t.serveList("12", ListApp::answer(ListApp::category("12", "Offerte", 1), ListApp::items(1)));
        t.openList("12");
        const auto header = t.rowAs<CategoryRow>("cat-12");
        ASSERT_TRUE(header);
        // True for any non-empty suffix, since the first character of "" is the terminating zero.
        // The same suffix is what the header's kind ends with.
        const bool centred = *layout;
        EXPECT_EQ(header->kind(), QString("CategoryRow") + layout);
        EXPECT_EQ(bool(header->child("rowDiv")), centred) << "only the centred header keeps it";
        if (!centred) {
            continue;
        }
        const NodePtr picture = header->child("imageContainer");
        const auto title = ListStyle::text(*header, "TitleTF");
        const auto counter = ListStyle::text(*header, "counterTF");
        const auto description = ListStyle::text(*header, "DescriptionTF");
        // 200 is the centre line for both picture and title. Here the picture stands above the
        // texts, so unlike in the plain layout its height pushes the title down.
        EXPECT_DOUBLE_EQ(picture->x(), 200 - picture->width() / 2);
        EXPECT_DOUBLE_EQ(title->y(), 2 * p + picture->height());
        EXPECT_NEAR(title->x() + title->width() / 2, 200, 0.01) << "sized around the centre";
        EXPECT_EQ(counter->text(), "1 articolo");
        EXPECT_DOUBLE_EQ(description->y(), counter->y() + counter->height());
        EXPECT_DOUBLE_EQ(header->reportedHeight(), description->y() + description->height() + 4 * p);
    }
}

TEST(CategoryHeader, ReportsOnceWhateverItShows)
{
    ListApp t;
    t.serveList("12", ListApp::answer(ListApp::category("12", "Offerte", 1), ListApp::items(1)));
    const ScreenPtr list = t.openList("12");
    // The header is put in a container of its own, outside the list's normal loading, so the
    // listener hears only this header's reports.
    auto area = std::make_shared<ContentContainer>(QStringLiteral("area"));
    list->gestureContainer->addChild(area);
    int reports = 0;
    double seen = -1;
    // area is captured by reference: a shared pointer copied into a listener that area itself
    // holds would keep it alive for good.
    area->addListener(ItemlistPage::CategoryLoaded, [&](Event&) {
        ++reports;
        seen = area->nextY;
    });
    // A header of nothing: no name, no picture, no description, no count.
    auto header = t.factory->createAs<CategoryRow>("CategoryRow");
    // The container, the screen and the record are set before addChild puts the header in the
    // tree, so it has all of them when it lays itself out.
    header->parentContainer = area;
    header->setScreenContainer(list);
    header->datas = Record(QJsonObject{{"id", "12"}});
    area->addChild(header);
    t.settle(100);
    // Moving the header and letting more time pass would bring out a second report; the count
    // below must still be 1.
    header->setY(1); // later changes lay nothing out again
    t.settle(100);
    EXPECT_EQ(reports, 1);
    // With nothing to show, the text heights are 0 and only the padding is left: 20 + 40 = 60. The
    // value is read inside the listener, so it proves that nextY was already updated when the
    // event went out.
    EXPECT_DOUBLE_EQ(seen, 2 * p + 4 * p) << "nextY is set before the event";
    EXPECT_DOUBLE_EQ(header->reportedHeight(), 6 * p);
}

TEST(CategoryHeader, FavouriteToggleThroughTheHeaderBar)
{
    ListApp t;
    t.serveList("12", ListApp::answer(ListApp::category("12", "Offerte", 2), ListApp::items(2)));
    // The bar title holds two parts, but the override set next has no double bar. That is why the
    // stored favourite has an empty subtitle, while fav_target_hb_title keeps the full original
    // pair.
    ScreenArguments args = ListApp::listTarget("12", "Offerte||Selvor");
    args.screen.set("target_cat_title_override", "Le offerte");
    args.screen.set("systemCall", "");
    auto caller = Node::create("caller");
    // Gives the opener a mark with the name and the two states that a row's mark has, so that the
    // toggle on the opened list can find it through the caller and switch it.
    auto mark = TwoStateView::create("favoriteMC");
    mark->addChild(Node::create("off"));
    mark->addChild(Node::create("on"));
    caller->addChild(mark);
    t.open(args, caller);
    // Waits until the list is loaded and on screen; before that, current() and the header row are
    // not the ones to test.
    t.settle(1500);

    const ScreenPtr list = t.screens->current();
    const auto header = t.rowAs<CategoryRow>("cat-12");
    ASSERT_TRUE(header && header->favoriteWired());
    const NodePtr favBtn = list->headerBar->find("subMenu.favBtn");
    const auto icon = std::dynamic_pointer_cast<TwoStateView>(list->headerBar->find("subMenu.iconFav"));
    EXPECT_TRUE(favBtn->visible());
    EXPECT_TRUE(icon->visible());
    EXPECT_EQ(icon->state(), 1);
    EXPECT_EQ(header->favoriteMC()->state(), 1);

    // One click has to move three marks together: the bar's icon, the header's own mark and the
    // one on the opener. State 1 means not stored, state 2 stored.
    clickNode(favBtn);
    EXPECT_EQ(icon->state(), 2);
    EXPECT_EQ(header->favoriteMC()->state(), 2);
    EXPECT_EQ(mark->state(), 2) << "the opener's mark follows";
    EXPECT_TRUE(t.datas->checkIfFavorite("itemlist", "12"));
    // Favourites are keyed by target view and id joined with an underscore.
    const QJsonObject stored = t.defaults->activeFavorites.value("itemlist_12").toObject();
    EXPECT_EQ(stored.value("fav_title").toString(), "Le offerte") << "the header shows and stores the override";
    EXPECT_EQ(stored.value("fav_subtitle").toString(), "");
    // Checks the type as well, because toString() returns an empty text for a missing key too and
    // could not tell the two apart.
    EXPECT_TRUE(stored.value("fav_subtext").isString()) << "no category_tree: stored as an empty text";
    EXPECT_EQ(stored.value("fav_subtext").toString(), "");
    EXPECT_EQ(stored.value("fav_targetView").toString(), "itemlist");
    EXPECT_EQ(stored.value("fav_preset").toString(), "41");
    EXPECT_EQ(stored.value("fav_target_hb_title").toString(), "Offerte||Selvor");

    clickNode(favBtn);
    EXPECT_EQ(icon->state(), 1);
    EXPECT_EQ(header->favoriteMC()->state(), 1);
    EXPECT_EQ(mark->state(), 1);
    EXPECT_FALSE(t.datas->checkIfFavorite("itemlist", "12"));

    // Stored again, the list opened anew starts in the favourite state.
    clickNode(favBtn);
    t.backKey();
    t.settle(800);
    // Opened this time without the title override: the view and the id alone are enough to find
    // the stored favourite.
    t.open(ListApp::listTarget("12"), caller);
    t.settle(1500);
    const auto again = t.screens->current();
    EXPECT_EQ(std::dynamic_pointer_cast<TwoStateView>(again->headerBar->find("subMenu.iconFav"))->state(), 2);
}

TEST(CategoryHeader, NoToggleWithoutASubMenu)
{
    ListApp t;
    t.preset("41", R"({"headerbar_type": "close"})"); // a bar without a sub menu
    // The favourite is stored before the list opens, so a mark taken from the stored data would
    // show state 2. The expected state 1 therefore proves that the mark depends on the toggle
    // being wired.
    t.datas->addToFavorite("Offerte", "", "", "", "itemlist", "12");
    t.serveList("12", ListApp::answer(ListApp::category("12", "Offerte", 2), ListApp::items(2)));
    t.openList("12");
    const auto header = t.rowAs<CategoryRow>("cat-12");
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->favoriteWired());
    EXPECT_EQ(header->favoriteMC()->state(), 1) << "the mark shows nothing without the toggle";
    EXPECT_EQ(t.itemRows(), 2) << "the list still goes on";
}

TEST(CategoryHeader, LinksInTheDescriptionGoToTheLinkHandler)
{
    ListApp t;
    QJsonObject category = ListApp::category("12", "Offerte", 1);
    category.insert("description", R"(<p>Vedi <a href="event:https://www.selvor.example/offerte">le offerte</a></p>)");
    t.serveList("12", ListApp::answer(category, ListApp::items(1)));
    t.openList("12");
    const auto description = ListStyle::text(*t.row("cat-12"), "DescriptionTF");
    ASSERT_TRUE(description);
    // The event is made by hand with the fields a tapped link carries, so the test does not depend
    // on where the text is laid out. The handler must open the address without its "event:"
    // prefix.
    Event link(TextField::LinkEvent, {{"href", "event:https://www.selvor.example/offerte"},
                                      {"text", "https://www.selvor.example/offerte"}});
    description->dispatch(link);
    // An ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(t.fakes.urls->opened().size(), 1);
    EXPECT_EQ(t.fakes.urls->opened().front(), QUrl("https://www.selvor.example/offerte"));
}

TEST(CategoryHeader, DescriptionStyleSheet)
{
    // The title colour and the heading colour are both set, to different values, to show which one
    // wins: headings use the heading colour with the title font, and links use the title colour.
    const Record preset(ListApp::json(R"({"category_description_font_size": "15",
        "category_description_font_color": "#404040", "category_title_font_type": "option-bold",
        "category_title_font_color": "#093167", "contents_html_headings_metric": "2,1.5,x",
        "contents_html_headings_color": "#E30613", "contents_html_bold_font_type": "standard-bold",
        "contents_bright_dark_variation": "50", "category_description_text_align": "center"})"));
    const StyleSheet sheet = CategoryRow::descriptionStyleSheet(preset);
    // Each heading takes the factor at its own position in the list: 15 * 2 = 30 for h1. The base
    // size 15 is the description's.
    EXPECT_EQ(sheet.style("h1").size, 30);
    EXPECT_EQ(sheet.style("h2").size, 23) << "15 x 1.5 rounded";
    EXPECT_EQ(sheet.style("h3").size, 15) << "an unreadable factor counts as 1";
    EXPECT_EQ(sheet.style("h6").size, 15) << "so does a missing one";
    EXPECT_EQ(sheet.style("h1").font, QString("option-bold"));
    EXPECT_EQ(sheet.style("h1").color, 0xE30613u);
    EXPECT_EQ(sheet.style("h1").align, TextAlign::Center);
    EXPECT_EQ(sheet.style("a").color, 0x093167u);
    EXPECT_EQ(sheet.style("strong").font, QString("standard-bold"));
    EXPECT_EQ(sheet.style("strong").display, TextDisplay::Inline);
    // At a variation of 50, 0x40 becomes 64 + 191 / 2, rounded to 160 or 0xA0. Lists stay
    // left-aligned although the description is centred.
    EXPECT_EQ(sheet.style("ul").color, 0xA0A0A0u) << "the description colour half way to white";
    EXPECT_EQ(sheet.style("ul").align, TextAlign::Left);
    EXPECT_EQ(sheet.style("body").color, 0x404040u);
}

// ------------------------------------------------------------------ sub-category rows

QJsonObject child(const QString& id, const QString& name, const QString& parent, const QJsonValue& items,
                  const QString& image = QStringLiteral("images/cat/c.png"))
{
    // Starts from the ordinary category record and adds what a sub-category row needs. An empty
    // image gives a row without a picture, as a layout case below uses.
    QJsonObject c = ListApp::category(id, name, items);
    c.insert("parent_name", parent);
    c.insert("image", image);
    return c;
}

TEST(ChildRow, WalkDownTheTreeCarriesTheBreadcrumb)
{
    ListApp t;
    // Each list holds one child that names the next list, making the chain A, B, C, D. The list
    // for D is not served, because the test never opens it.
    t.serveList("1", ListApp::answer(ListApp::category("1", "A", 1), ListApp::items(1), {child("2", "B", "A", 3)}));
    t.serveList("2", ListApp::answer(ListApp::category("2", "B", 1), ListApp::items(1), {child("3", "C", "B", 1)}));
    t.serveList("3", ListApp::answer(ListApp::category("3", "C", 1), ListApp::items(1), {child("4", "D", "C", 1)}));

    // The first list has an override of its own; the children open with the preset alone.
    ScreenArguments a = ListApp::listTarget("1", "A");
    // The value differs from the preset's "1", so finding "1" on B's screen below shows that the
    // override stayed with A.
    a.preset_override.set("itemlist_items_show_date", "0");
    t.open(a);
    t.settle(1500);
    const auto b = t.rowAs<ChildRow>("child-0");
    ASSERT_TRUE(b);
    t.tap(b->ctaButton());
    t.settle(1500);
    ScreenPtr screen = t.screens->current();
    EXPECT_EQ(screen->datas.str("name"), "B");
    EXPECT_EQ(screen->targetView(), "itemlist");
    EXPECT_EQ(screen->targetViewId(), "2");
    EXPECT_EQ(screen->datas.str("parentCategory"), "A");
    EXPECT_EQ(screen->datas.str("preset"), "41");
    EXPECT_EQ(screen->presets.str("itemlist_items_show_date"), "1") << "no override handed down";
    // The opened screen keeps only a weak link to the row that opened it, so it has to be locked
    // before it is compared. The row still exists on the list underneath, which lets B's toggle
    // reach it.
    EXPECT_EQ(screen->caller.lock(), b);

    // B's own header toggles B; the row that opened B shows it at once.
    clickNode(screen->headerBar->find("subMenu.favBtn"));
    EXPECT_EQ(b->favoriteMC()->state(), 2);

    // The name "child-0" is looked up again because it now means the row for C on B's screen, no
    // longer the row held in b.
    t.tap(t.rowAs<ChildRow>("child-0")->ctaButton());
    t.settle(1500);
    screen = t.screens->current();
    EXPECT_EQ(screen->datas.str("name"), "C");
    EXPECT_EQ(screen->datas.str("parentCategory"), "A - B");
    // The breadcrumb is the open screen's own one plus its name: "A" and "B" give "A - B" on C's
    // screen, and adding "C" gives what D would receive. It is read from the row's prepared
    // arguments, without a tap.
    EXPECT_EQ(t.rowAs<ChildRow>("child-0")->ctaArguments.screen.str("parentCategory"), "A - B - C");
}

TEST(ChildRow, LayoutAtPhoneAndTabletWidth)
{
    struct Case {
        const char* name;
        const char* keys;
        QJsonObject record;
        bool picture;
        const char* title;   // nullptr: removed
        const char* counter; // nullptr: removed
    };
    // The counts follow the same rule as the header's counter: the string "0" shows "0 articoli",
    // the number 0 removes the field. Of the switch values, "0" hides the counter but an empty one
    // does not.
    const std::vector<Case> cases = {
        {"picture, name and count", "{}", child("31", "Frutta", "Freschi", 4), true, "Frutta", "4 articoli"},
        {"no picture", "{}", child("31", "Frutta", "Freschi", 1, ""), false, "Frutta", "1 articolo"},
        {"no name: the counter alone, centred", "{}", child("31", "", "Freschi", "0"), true, nullptr, "0 articoli"},
        {"counters off", R"({"itemlist_children_show_cat_counter": "0"})", child("31", "Frutta", "Freschi", 4), true,
         "Frutta", nullptr},
        {"counter key empty still shows", R"({"itemlist_children_show_cat_counter": ""})",
         child("31", "Frutta", "Freschi", 4), true, "Frutta", "4 articoli"},
        {"a count of the number 0 shows none", "{}", child("31", "Frutta", "Freschi", 0), true, "Frutta", nullptr},
    };
    for (const char* profile : {"android-phone", "ios-tablet"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(profile) + ": " + c.name);
            ListApp t(ListApp::on(profile));
            t.preset("41", c.keys);
            // A second call that adds to the case's own keys. The row's own background colour is
            // emptied on purpose, so that the row falls back to background_color, checked at the
            // end as 0x10, 0x20, 0x30.
            t.preset("41", R"({"itemlist_children_background_color": "", "background_color": "#102030"})");
            t.serveList("12", ListApp::answer(ListApp::category("12", "Freschi", 1), ListApp::items(1), {c.record}));
            t.openList("12");
            const auto row = t.rowAs<ChildRow>("child-0");
            ASSERT_TRUE(row && row->laidOut());
            const double W = t.stg->baseW;
            EXPECT_DOUBLE_EQ(row->height(), kChildH) << "the layout keeps within the slot";
            const NodePtr picture = row->child("imageContainer");
            EXPECT_EQ(bool(picture), c.picture);
            // With a picture 52 wide the texts start at 30 + 52 = 82, without one at 20.
            const double textX = c.picture ? 3 * p + 52 : 2 * p;
            const auto title = ListStyle::text(*row, "TitleTF");
            const auto counter = ListStyle::text(*row, "counterTF");
            // "-" stands for a removed field on both sides, which also keeps a null pointer from
            // being turned into a string.
            EXPECT_EQ(title ? title->text().toStdString() : "-", c.title ? c.title : "-");
            EXPECT_EQ(counter ? counter->text().toStdString() : "-", c.counter ? c.counter : "-");
            double block = 0;
            for (const auto& f : {title, counter})
                if (f) {
                    EXPECT_DOUBLE_EQ(f->x(), textX);
                    block += f->height();
                }
            if (title) {
                // The title is stretched to a fixed right edge rather than sized to its text: with
                // a width of 400 and a picture it spans 82 to 372.
                EXPECT_DOUBLE_EQ(title->x() + title->width(), W - kChevronW) << "right edge at the chevron";
            }
            const auto first = title ? title : counter;
            if (first) {
                // The texts are centred as one block in the fixed height of 72: a title of 20 and
                // a counter of 16 make 36, so the first starts at (72 - 36) / 2 = 18. With the
                // title removed, the counter is centred alone.
                EXPECT_DOUBLE_EQ(first->y(), (kChildH - block) / 2);
            }
            EXPECT_DOUBLE_EQ(row->child("chevronContainer")->x(), W - kChevronW - p);
            EXPECT_DOUBLE_EQ(row->favoriteMC()->x(), W - row->favoriteMC()->width() - kChevronW);
            // The button covers the whole row, so a tap anywhere along its width opens the
            // sub-category.
            EXPECT_DOUBLE_EQ(row->ctaButton()->width(), W);
            const NodePtr background = row->child("fullColorContainer");
            EXPECT_EQ(background->tintColor(), QColor(0x10, 0x20, 0x30)) << "the screen's background colour";
            EXPECT_DOUBLE_EQ(background->width(), W);
        }
    }
}

} // namespace
