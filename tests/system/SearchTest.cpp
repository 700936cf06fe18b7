/*
 * Drives the search screen against a fake server and a fake web view: the page inside the screen
 * sends the typed text, the row decodes it and asks for items, and the answers become rows stacked
 * below. SearchApp prepares the preset, the parameters and the page. A test registers its answers,
 * opens the screen, posts text as the page would and lets the clock run before it looks at
 * requests or rows. Further tests follow the page as it is shown, put away, reloaded and disposed
 * of. The last ones put an older row in the screen, where a text field takes the keys directly.
 */
#include "support/SystemApp.h"

#include "Startup/Geo.h"
#include "Startup/Helper.h"
#include "views/itemlists/ItemlistViews.h"
#include "Startup/Ui.h"
#include "display/TextField.h"
#include "views/user/search_row.h"
#include "views/user/search_row_Android2.h"
#include "views/user/search_row_iOS.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Two items whose order can be told from their titles. The first one's id, 1001, is also the item
// that a test opens from the results.
const char* kTwoItems = R"({"items": [
    {"id": "1001", "title": "Pasta di semola", "subtitle": "Pastificio", "image": "", "created": "1 maggio"},
    {"id": "1002", "title": "Pasta fresca", "subtitle": "Banco frigo", "image": "", "created": "2 maggio"}]})";

// The search screen of the header's search button, with the fake page loading at once.
struct SearchApp : SystemApp {
    // The item list views must be registered with the factory, since the results are built as rows
    // of those views, here of the "news" kind. Pass false to hold the page's load open and finish
    // it by hand with completeLoad.
    explicit SearchApp(bool pageLoadsAtOnce = true) : SystemApp(FakePlatformOptions{})
    {
        registerItemlistViews(*factory, *app);
        // Starts from the common list preset and replaces what the search depends on. The id, the
        // key it is stored under and search_preset must agree, or the screen would use another
        // preset.
        QJsonObject p = json(kListPreset);
        p.insert("id", "80");
        p.insert("itemlist_view", "news");
        p.insert("itemlist_items_filter", "f1");
        // Left empty so that no position is sent unless a test turns the ordering on.
        p.insert("geoOrderOn", "");
        p.insert("element_background_color", "#FFFFFF");
        p.insert("element_background_opacity", "1");
        conf->Presets.set(QStringLiteral("80"), p);
        params(R"({"search_preset": "80", "search_screen_title": "Cerca||Selvor",
                   "restart_search_text": "Nuova ricerca"})");
        if (pageLoadsAtOnce)
            fakes.webView->autoComplete(QStringLiteral("Cerca"));
    }

    ScreenPtr openSearch() { return openSystem(QStringLiteral("search")); }

    // The search row is the first child of the current screen's content. Null comes back if
    // another kind of screen is on top or the content is empty. The pointer is borrowed from the
    // screen, so fetch it again after the screen changes.
    search_row* row() const
    {
        const ScreenPtr s = screens->current();
        if (!s || !s->contentContainer || s->contentContainer->numChildren() == 0)
            return nullptr;
        return dynamic_cast<search_row*>(s->contentContainer->childAt(0).get());
    }
    // The search page is the newest of the extra web views, apart from the app's own. It is null
    // when there are none, and the pointer must not be used once the screen has disposed of its
    // page.
    FakeWebView* page() const
    {
        const std::vector<WebView*> others = fakes.webView->others();
        return others.empty() ? nullptr : dynamic_cast<FakeWebView*>(others.back());
    }
    // The search answer for one text.
    void answerSearch(const QString& text, const QByteArray& body, qint64 delayMs = 20)
    {
        // Matches the text after decoding, so a test that posts "a%20b" registers its answer under
        // "a b". The delay lets a test decide which of two answers arrives first.
        http().on(
            [text](const HttpRequest& r) {
                return r.var(QStringLiteral("view")) == QLatin1String("itemlist") && r.var(QStringLiteral("search")) == text;
            },
            FakeAnswer::json(body).late(delayMs));
    }
    std::vector<HttpRequest> searches() const { return fakes.http->requestsWith(QStringLiteral("view"), QStringLiteral("itemlist")); }
    // Takes the text in the escaped form the page sends. The wait of 500 ms is longer than the
    // usual answer's 20 ms, so results are in place on return. Tests that need an answer still
    // under way post to the page themselves.
    void type(const QString& escaped)
    {
        page()->post(escaped);
        settle(500);
    }
    // Titles in the order the results are stacked, taken from each row's data and not from its
    // drawn text.
    QStringList resultTitles() const
    {
        QStringList out;
        if (search_row* r = row())
            for (const NodePtr& n : r->results())
                if (auto* e = ElementView::of(*n))
                    out << e->datas.str(QStringLiteral("title"));
        return out;
    }
};

TEST(SearchDecodeTest, UndoesTheTwoEscapesAndKeepsEverythingElse)
{
    // %XX is one character code, not a UTF-8 byte: %E8 is 232, the letter è. %uXXXX is one UTF-16
    // unit, so an emoji needs two of them, and half a pair becomes U+FFFD. An incomplete or
    // invalid escape, such as "%u00" or "%zz1", is left as typed.
    const struct {
        const char16_t* page;
        const char16_t* text;
    } cases[] = {
        {u"ab", u"ab"},
        {u"a%20b", u"a b"},
        {u"a+b", u"a+b"},            // a plus is a plus, not a space
        {u"caf%E8", u"caf\u00e8"},   // %XX is the character of that code
        {u"caf%u00E8", u"caf\u00e8"},
        {u"%uD83D%uDE00", u"\U0001F600"},
        {u"%zz1", u"%zz1"},
        {u"%", u"%"},
        {u"50%", u"50%"},
        {u"%u00", u"%u00"},
        {u"%uD800x", u"\uFFFDx"},    // a lone surrogate
        {u"x%uDE00", u"x\uFFFD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(search_row::decode(QString::fromUtf16(c.page)), QString::fromUtf16(c.text))
            << QString::fromUtf16(c.page).toStdString();
}

// The load is held open here, so that the time before and after its end can be checked separately.
TEST(SearchTest, OpensThePageInAViewOfItsOwnHiddenUntilLoaded)
{
    SearchApp t(false);
    t.openSearch();
    ASSERT_NE(t.row(), nullptr);
    FakeWebView* page = t.page();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(t.fakes.webView->loads().isEmpty()); // the app's view is not touched
    EXPECT_EQ(page->userAgent(), QStringLiteral("vennot"));
    EXPECT_FALSE(page->settings().scrolling);
    EXPECT_FALSE(page->settings().zoom);
    EXPECT_TRUE(page->settings().keyboardWithoutGesture);
    ASSERT_EQ(page->loads().size(), 1);
    const QUrl url = page->loads().first().url;
    // The whole address is compared as text, so the order of its variables counts too.
    EXPECT_EQ(url.toString(), t.app->config().DOMAIN_ROOT +
                                  "index.php?option=com_vennot&view=services&task=search&template=vennot&appwv=1&appkey=" +
                                  t.app->config().APP_KEY);
    EXPECT_FALSE(page->visible());
    const QRectF viewport = page->viewport();
    // The viewport is in stage pixels. The row's height is in template units and is multiplied by
    // the scale, and the top lies just below the fixed headers.
    EXPECT_EQ(viewport.y(), t.screens->current()->fixedHeadersH);
    EXPECT_EQ(viewport.width(), t.stg->stageW);
    EXPECT_DOUBLE_EQ(viewport.height(), t.row()->height() * t.stg->stageScale);

    // The load ends in two steps, first the address and then the completion. The page must not be
    // shown before the second.
    page->changeLocation(url);
    page->completeLoad(QStringLiteral("Cerca"));
    EXPECT_TRUE(page->visible());
    // 0 is the place in view; a page that has been put away sits at stageW + 1 instead.
    EXPECT_EQ(page->x(), 0);
}

// Goes from two characters to three and back to one, checking that requests and rows follow.
TEST(SearchTest, SearchesFromThreeCharactersAndStacksTheResults)
{
    SearchApp t;
    t.answerSearch(QStringLiteral("a b"), kTwoItems);
    const ScreenPtr screen = t.openSearch();
    const auto scrollers = t.countScrollerRequests();

    t.type(QStringLiteral("ab"));
    EXPECT_TRUE(t.searches().empty());
    // Decoded this is "a b", three characters with the space, and so it reaches the limit that
    // "ab" missed.
    t.type(QStringLiteral("a%20b")); // an escaped space counts
    ASSERT_EQ(t.searches().size(), 1u);
    EXPECT_EQ(t.searches().front().var(QStringLiteral("search")), QStringLiteral("a b"));

    const std::vector<NodePtr> rows = t.row()->results();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->kind(), QStringLiteral("news_ItemListRow"));
    // The first result starts where the page's row ends and the second follows directly, so a
    // wrong row height would shift the whole stack.
    EXPECT_DOUBLE_EQ(rows[0]->y(), t.row()->height());
    EXPECT_DOUBLE_EQ(rows[1]->y(), rows[0]->y() + rows[0]->height());
    EXPECT_EQ(t.resultTitles(), (QStringList{"Pasta di semola", "Pasta fresca"}));
    // One request for the scroller per answer, not one per row.
    EXPECT_EQ(*scrollers, 1);

    // Shorter again: the results go, nothing is asked.
    t.type(QStringLiteral("a"));
    EXPECT_TRUE(t.row()->results().empty());
    EXPECT_EQ(t.searches().size(), 1u);
}

// Checks which variables are sent, in what order and with what values, as the user, the position
// and the category change.
TEST(SearchTest, RequestCarriesTheFormVariablesEncoded)
{
    // The first fields set up the case; the last three, id, user and geo, say which optional
    // variables must appear.
    struct Case {
        const char* name;
        bool targetId;
        bool logged;
        const char* userid;
        bool position;
        bool id, user, geo;
    } cases[] = {
        {"logged out", false, false, "55", false, false, false, false},
        {"logged in", false, true, "55", false, false, true, false},
        {"logged in without an id", false, true, "", false, false, false, false},
        {"in a category", true, false, "", false, true, false, false},
        {"with a position", false, false, "", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchApp t;
        // Adds to preset 80 and leaves the rest alone: the filter "f1" set by SearchApp is still
        // expected below.
        t.preset(QStringLiteral("80"), R"({"geoOrderOn": "distance", "itemlist_items_image_quality": "M", "splitTitle": "1"})");
        t.defaults->userLogged = c.logged;
        t.defaults->userid = QString::fromLatin1(c.userid);
        Geo* geo = t.app->get<Geo>();
        // Access to the position is granted in all the cases, so that positionKnown alone decides
        // whether geoOn is sent.
        t.fakes.locationAuthorisation->change(LocationAuthorisation::Status::Granted);
        geo->positionKnown = c.position;
        geo->currentLat = 44.5;
        geo->currentLon = 11.25;
        // openSearch can't pass a target id, so the arguments are built here. The target is a
        // system screen with id 751, and systemCall is what makes it the search.
        if (c.targetId) {
            ScreenArguments args = ScreenApp::target(QStringLiteral("Cerca"), QStringLiteral("system"), QStringLiteral("751"));
            args.screen.set(QStringLiteral("systemCall"), QStringLiteral("search"));
            args.screen.set(QStringLiteral("preset"), QStringLiteral("80"));
            t.open(args);
            t.settle();
        } else {
            t.openSearch();
        }
        // Decoded this is "x&u=5". If the request didn't encode it again, the "&" would end the
        // search text and add a "u" variable, which the list of names below would reveal.
        t.type(QStringLiteral("x%26u%3D5"));
        ASSERT_EQ(t.searches().size(), 1u);
        const HttpRequest r = t.searches().front();
        const QUrl wire = r.wireUrl();
        EXPECT_EQ(wire.path(), QStringLiteral("/index.php"));
        const QUrlQuery q(wire);
        QStringList names;
        for (const auto& [name, value] : q.queryItems())
            names << name;
        // The names are compared as a list, so the optional ones are added exactly where they
        // belong in the order.
        QStringList expected{"appkey", "option", "view", "search"};
        if (c.geo)
            expected << "geoOn";
        expected << "filter" << "imageQuality" << "split";
        if (c.id)
            expected << "id";
        // The user groups are sent even when logged out, whereas appinfo and "u" need both a login
        // and a user id.
        expected << "l";
        if (c.user)
            expected << "appinfo" << "u";
        EXPECT_EQ(names, expected);
        // "&" and "=" stay in the text searched for.
        EXPECT_EQ(q.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded), QStringLiteral("x&u=5"));
        EXPECT_EQ(r.var(QStringLiteral("option")), QStringLiteral("com_vennot"));
        EXPECT_EQ(r.var(QStringLiteral("filter")), QStringLiteral("f1"));
        EXPECT_EQ(r.var(QStringLiteral("imageQuality")), QStringLiteral("M"));
        EXPECT_EQ(r.var(QStringLiteral("split")), QStringLiteral("1"));
        EXPECT_EQ(r.var(QStringLiteral("l")), t.defaults->usergroups);
        if (c.id) {
            EXPECT_EQ(r.var(QStringLiteral("id")), QStringLiteral("751"));
        }
        if (c.user) {
            EXPECT_EQ(r.var(QStringLiteral("u")), QStringLiteral("55"));
            // The same user id twice: plain in "u" and encrypted by the app's helper in "appinfo".
            EXPECT_EQ(r.var(QStringLiteral("appinfo")), t.app->helper().encrypt(QStringLiteral("55")));
        }
        if (c.geo) {
            // The preset's ordering comes first, then latitude and longitude.
            EXPECT_EQ(r.var(QStringLiteral("geoOn")), QStringLiteral("distance,44.5,11.25"));
        }
    }
}

// A late answer to an earlier text must not replace or join the rows of the text typed last.
TEST(SearchTest, OnlyTheLatestSearchIsShown)
{
    SearchApp t;
    // The first search is sent at 0 ms and answered at about 400. The second is sent at 50 and
    // answered at about 70, so the older answer arrives when the newer rows are already shown.
    t.answerSearch(QStringLiteral("pas"), kTwoItems, 400);
    t.answerSearch(QStringLiteral("pasta f"), R"({"items": [{"id": "1002", "title": "Pasta fresca"}]})", 20);
    t.openSearch();
    // Posted directly, because type would wait 500 ms and let the slow answer in before the second
    // text.
    t.page()->post(QStringLiteral("pas"));
    t.settle(50);
    t.type(QStringLiteral("pasta%20f"));
    t.settle(600); // the first answer comes last
    EXPECT_EQ(t.resultTitles(), QStringList{"Pasta fresca"});

    // A text cut short while an answer is under way: that answer is not shown either.
    t.page()->post(QStringLiteral("pas"));
    t.settle(50);
    // Two characters send no request, so no newer search replaces the one under way. Its answer
    // has to be dropped because the text itself became too short.
    t.type(QStringLiteral("pa"));
    t.settle(600);
    EXPECT_TRUE(t.row()->results().empty());
}

// Answers without usable items must leave the screen as it was, with no rows and no request for a
// scroller.
TEST(SearchTest, BadAnswersStopWithoutRows)
{
    // In the last body the entry 7 is not an object. Reading stops there, so "Uno" stays and the
    // valid entry after it is not shown.
    const char* bodies[] = {"not json", R"({"categories": []})", R"({"items": []})", R"({"items": "none"})",
                            R"({"items": [{"id": "1", "title": "Uno"}, 7, {"id": "2"}]})"};
    // Runs parallel to the bodies above: a new body needs its count here and a higher limit in the
    // loop.
    const int rowsLeft[] = {0, 0, 0, 0, 1};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(bodies[i]);
        SearchApp t;
        t.http().on([](const HttpRequest& r) { return r.var(QStringLiteral("view")) == QLatin1String("itemlist"); },
                    FakeAnswer::text(QByteArray(bodies[i])).late(20));
        t.openSearch();
        const auto scrollers = t.countScrollerRequests();
        t.type(QStringLiteral("pasta"));
        EXPECT_EQ(int(t.row()->results().size()), rowsLeft[i]);
        if (rowsLeft[i] == 0) {
            EXPECT_EQ(*scrollers, 0);
        }
    }
}

// The text is taken only if it comes from the page's top frame and from the server's own address.
// Three characters or more are posted each time, so the length can't be the reason nothing is
// asked.
TEST(SearchTest, MessagesOnlyFromTheServersTopFrame)
{
    SearchApp t;
    t.openSearch();
    t.page()->post(QStringLiteral("pasta"), false); // a frame inside the page
    t.page()->post(QStringLiteral("pasta"), true, QStringLiteral("https://elsewhere.example"));
    t.settle(200);
    EXPECT_TRUE(t.searches().empty());
    // The page went elsewhere: its messages are not the server's either.
    t.page()->changeLocation(QUrl(QStringLiteral("https://elsewhere.example/p.html")));
    // The same call starts a search in the other tests; here the page's changed address is what
    // stops it.
    t.page()->post(QStringLiteral("pasta"));
    t.settle(200);
    EXPECT_TRUE(t.searches().empty());
}

// Follows one page through its life: in view, put off the edge, brought back by the button, and
// disposed of with the screen.
TEST(SearchTest, ResultPutsThePageAwayRestartBringsItBackBackDisposes)
{
    SearchApp t;
    t.answerSearch(QStringLiteral("pasta"), kTwoItems);
    // The opened item needs an answer of its own, because the tap on a result sends a second kind
    // of request.
    t.http().onView(QStringLiteral("item"), FakeAnswer::json(t.demo("views/item.1001.json")).late(20));
    t.openSearch();
    t.type(QStringLiteral("pasta"));
    FakeWebView* page = t.page();
    ASSERT_TRUE(page->visible());
    const NodePtr restart = t.row()->child(QStringLiteral("restartSearchBTN"));
    ASSERT_NE(restart, nullptr);
    EXPECT_FALSE(restart->visible());

    // A result opens its item and puts the page off the right edge.
    const NodePtr cta = t.row()->results().front()->child(QStringLiteral("CTA_button"));
    t.tap(cta);
    t.settle(1500);
    EXPECT_NE(t.screens->current()->targetView(), QStringLiteral("system"));
    EXPECT_FALSE(page->visible());
    // One pixel beyond the right edge, so no part of the page covers the item's screen.
    EXPECT_EQ(page->x(), t.stg->stageW + 1);

    // Back on the search: still away, the restart button shows.
    t.screens->screenExit();
    t.settle(1500);
    ASSERT_EQ(t.screens->current()->targetView(), QStringLiteral("system"));
    EXPECT_FALSE(page->visible());
    // Returning doesn't bring the page back by itself. The button appears in its place, and the
    // results can still be seen.
    EXPECT_TRUE(restart->visible());
    t.tap(restart);
    t.settle(100);
    EXPECT_TRUE(page->visible());
    EXPECT_EQ(page->x(), 0);
    EXPECT_FALSE(restart->visible());
    EXPECT_EQ(page->loads().size(), 1); // not loaded again

    // Back leaves the screen and disposes of the page.
    t.tap(t.screens->current()->headerBar->child(QStringLiteral("backBtn")));
    t.settle(1500);
    // The page is gone from the list of views, so the pointer held above must not be used after
    // this.
    EXPECT_TRUE(t.fakes.webView->others().empty());
}

// A native view lies above what the app draws, so it has to be hidden when another screen comes
// up. Here the search is covered from outside, not left through a result, and the page returns
// without the button.
TEST(SearchTest, HiddenWhileAnotherScreenIsOverIt)
{
    SearchApp t;
    t.openSearch();
    FakeWebView* page = t.page();
    ASSERT_TRUE(page->visible());
    // An alert (or a push's screen) comes over the search: the page goes out of sight at once.
    t.open(ScreenApp::target(QStringLiteral("Offerte"), QStringLiteral("screen"), QStringLiteral("20")));
    // About one frame: the page must be hidden when the move starts, not when it ends.
    t.settle(16);
    EXPECT_FALSE(page->visible());
    t.settle(1500);
    EXPECT_FALSE(page->visible());
    t.screens->screenExit();
    t.settle(16);
    // On the way back it's the other way round: the page waits until the screens have stopped,
    // since it doesn't move along with them.
    EXPECT_FALSE(page->visible()); // still moving
    t.settle(1500);
    EXPECT_TRUE(page->visible());
    EXPECT_EQ(page->x(), 0);
}

// Two ways out that don't use the header's button must dispose of the page too, or it would stay
// above the screens that follow.
TEST(SearchTest, GoneWithItsScreen)
{
    SearchApp t;
    t.openSearch();
    ASSERT_EQ(t.fakes.webView->others().size(), 1u);
    // The back key does what the header's back button does.
    t.backKey();
    t.settle();
    EXPECT_TRUE(t.fakes.webView->others().empty());

    t.openSearch();
    ASSERT_EQ(t.fakes.webView->others().size(), 1u);
    // The home reload takes every screen away, the search's with its page.
    t.router->backToMain(false, true);
    t.settle();
    EXPECT_TRUE(t.fakes.webView->others().empty());
}

// The button has two uses: after a failed load it loads the page again, while after a good one it
// just brings the page back.
TEST(SearchTest, FailedPageOffersTheRestartButtonToLoadAgain)
{
    SearchApp t(false);
    t.openSearch();
    FakeWebView* page = t.page();
    page->changeLocation(page->loads().first().url);
    // The false makes the load end as failed.
    page->completeLoad(QString(), false);
    const NodePtr restart = t.row()->child(QStringLiteral("restartSearchBTN"));
    EXPECT_FALSE(page->visible());
    ASSERT_TRUE(restart->visible());
    t.tap(restart);
    t.settle(100);
    // Two loads now, the failed one and the new one. The page that had merely been put away kept
    // its count at one.
    EXPECT_EQ(page->loads().size(), 2);
    page->completeLoad(QStringLiteral("Cerca"));
    EXPECT_TRUE(page->visible());
    EXPECT_FALSE(restart->visible());
}

TEST(SearchTest, WithoutANativeWebViewOnlyTheRowShows)
{
    SearchApp t;
    // Set before the screen opens, because the row asks for its web view while it is being built.
    t.fakes.webView->offersMore = false;
    t.openSearch();
    ASSERT_NE(t.row(), nullptr);
    EXPECT_EQ(t.row()->webView(), nullptr);
    EXPECT_TRUE(t.row()->visible());
}

} // namespace

namespace {

// A row of the older kind in place of the search screen's own.
template <typename Row>
std::shared_ptr<Row> olderRow(SearchApp& t, const QString& className)
{
    t.conf->Language.set(QStringLiteral("SEARCH_TEXTFIELD_HINT"), QStringLiteral("Cerca un prodotto"));
    t.preset(QStringLiteral("80"), R"({"search_font_color": "#204080", "element_primary_font_size": "18"})");
    // No page is wanted here: the older rows have a text field of their own.
    t.fakes.webView->offersMore = false;
    const ScreenPtr screen = t.openSearch();
    const std::shared_ptr<ContentContainer> content = screen->contentContainer;
    // Takes out the search screen's own row, so that the older one becomes the first child.
    content->removeChildren();
    const NodePtr view = t.factory->create(className);
    auto row = std::dynamic_pointer_cast<Row>(view);
    // An unknown class name or a different type gives null, which the callers must check before
    // they go on.
    if (!row)
        return nullptr;
    // The row gets its screen and its container before it is added, and the next position is moved
    // below it so that results stack under the field.
    row->setScreenContainer(screen);
    row->parentContainer = content;
    content->nextY = row->height();
    content->addChild(row);
    t.settle(100);
    return row;
}

} // namespace

// Types key by key into the older row and follows the text, the caret and the number of searches,
// then looks at what was sent.
TEST(OlderSearchRowTest, Android2EditsTheTextAtItsEndAndPostsTheOlderRequest)
{
    SearchApp t;
    t.answerSearch(QStringLiteral("pas"), kTwoItems);
    const auto row = olderRow<search_row_Android2>(t, QStringLiteral("search_row_Android2"));
    ASSERT_NE(row, nullptr);
    const std::shared_ptr<TextField> tf = row->field();
    ASSERT_NE(tf, nullptr);
    // The hint is a placeholder in the darkened font colour; the field has the focus.
    EXPECT_EQ(tf->placeholder(), QStringLiteral("Cerca un prodotto"));
    EXPECT_TRUE(tf->text().isEmpty());
    EXPECT_EQ(row->fontColor(), 0x204080u);
    // The placeholder uses the font colour darkened by 15, while typed text uses the colour
    // itself.
    EXPECT_EQ(tf->placeholderColor(), Ui::darkenColor(0x204080, 15));
    EXPECT_EQ(tf->defaultTextFormat().size, 18);
    EXPECT_TRUE(tf->hasFocus());
    // Focus alone is not what this test relies on: the soft keyboard is raised before the row is
    // expected to be in use, and lowering it below ends that use.
    ASSERT_TRUE(tf->requestSoftKeyboard());
    EXPECT_TRUE(row->inUse());
    EXPECT_EQ(tf->textColor(), 0x204080u);

    // The searches are counted from the start, not per key. "pas" reaches three characters and
    // sends the first, and Enter sends the same text again. Deleting down to "pa" sends nothing,
    // so the count stays at 2.
    const struct {
        int key;
        const char* text;
        const char* field;
        int searches;
    } keys[] = {
        {Qt::Key_Backspace, "\b", "", 0}, // on an empty text: nothing
        {Qt::Key_P, "p", "p", 0},
        {Qt::Key_Shift, "", "p", 0},       // no character
        {Qt::Key_A, "a", "pa", 0},
        {Qt::Key_S, "s", "pas", 1},
        {Qt::Key_Return, "\r", "pas", 2}, // Enter types nothing, the text is tested again
        {Qt::Key_Backspace, "\b", "pa", 2},
    };
    for (const auto& k : keys) {
        t.stage->keyPress(k.key, QString::fromLatin1(k.text), 0, t.clock.nowMs());
        t.settle(100);
        EXPECT_EQ(tf->text(), QString::fromLatin1(k.field)) << k.text;
        // The caret must stay at the end after each key, since the editing is done there.
        EXPECT_EQ(tf->caretIndex(), int(tf->text().size()));
        EXPECT_EQ(int(t.searches().size()), k.searches) << k.text;
    }
    const HttpRequest r = t.searches().front();
    EXPECT_EQ(r.method, HttpRequest::Method::Post);
    EXPECT_EQ(r.var(QStringLiteral("option")), QStringLiteral("com_qel"));
    EXPECT_EQ(r.var(QStringLiteral("search")), QStringLiteral("pas"));
    // The older request carries neither the user groups nor the user, which the newer row's
    // request can.
    for (const char* absent : {"l", "appinfo", "u"})
        EXPECT_FALSE(r.hasVar(QLatin1String(absent))) << absent;
    EXPECT_TRUE(row->results().empty()); // "pa" took them away again

    t.stage->lowerSoftKeyboard();
    EXPECT_FALSE(row->inUse());
    EXPECT_EQ(tf->textColor(), row->hintColor());
}

// This row doesn't take the focus by itself. The test gives and removes it, and the row's use
// follows the focus, not the keyboard.
TEST(OlderSearchRowTest, IosSearchesOnEachChangeWhileTheFieldHasTheFocus)
{
    SearchApp t;
    t.answerSearch(QStringLiteral("pas"), kTwoItems);
    const auto row = olderRow<search_row_iOS>(t, QStringLiteral("search_row_iOS"));
    ASSERT_NE(row, nullptr);
    const std::shared_ptr<TextField> tf = row->field();
    EXPECT_FALSE(tf->hasFocus());
    t.stage->setFocus(tf);
    EXPECT_TRUE(row->inUse());
    for (const char* c : {"p", "a", "s"}) {
        // The key code is the same for the three letters; what enters the field is the text passed
        // with it.
        t.stage->keyPress(Qt::Key_A, QString::fromLatin1(c), 0, t.clock.nowMs());
        t.settle(100);
    }
    EXPECT_EQ(tf->text(), QStringLiteral("pas"));
    // Three changes but one search: "p" and "pa" are too short.
    ASSERT_EQ(t.searches().size(), 1u);
    EXPECT_EQ(t.searches().front().method, HttpRequest::Method::Post);
    EXPECT_EQ(row->results().size(), 2u);
    t.stage->setFocus(nullptr);
    EXPECT_FALSE(row->inUse());
}
