// Paging of item lists: pages asked for by start and limit, a distance-ordered list
// fetched whole and shown a page at a time, the load-more button, and its ends.
#include "support/ListApp.h"

#include <gtest/gtest.h>

namespace {

struct PagingCase {
    const char* name;
    int total;       // the category's itemcount (the header's total)
    int served;      // items the server holds
    bool header;     // the preset shows the category header
    bool geoPreset;  // the preset orders by distance
    bool permission; // ... and the user lets it
    int failOnce;    // the page of this start fails once (-1: none)
    std::vector<int> rows;        // item rows after the first page, then after each load-more
    QStringList requests;         // start of each list request, "geo" for a distance request
};

void allowLocation(ListApp& t, bool allowed)
{
    t.fakes.locationAuthorisation->change(allowed ? LocationAuthorisation::Status::Granted
                                                  : LocationAuthorisation::Status::Denied);
    t.app->need<Permissions>().GeolocationAuthorized = allowed;
    t.defaults->geoEnabled = true;
    Geo& geo = t.app->need<Geo>();
    geo.currentLat = 44.4949;
    geo.currentLon = 11.3426;
    geo.positionKnown = true;
}

TEST(ItemlistPaging, PagesUntilTheListEnds)
{
    const std::vector<PagingCase> cases = {
        {"exact pages", 25, 25, true, false, false, -1, {10, 20, 25}, {"0", "10", "20"}},
        {"short last page", 40, 25, true, false, false, -1, {10, 20, 25}, {"0", "10", "20"}},
        {"empty page with a larger total", 30, 20, true, false, false, -1, {10, 20, 20}, {"0", "10", "20"}},
        {"failed page, then a retry", 25, 25, true, false, false, 10, {10, 10, 20, 25}, {"0", "10", "10", "20"}},
        {"distance order", 25, 25, true, true, true, -1, {10, 20, 25}, {"geo"}},
        {"distance preset without permission", 25, 25, true, true, false, -1, {10, 20, 25}, {"0", "10", "20"}},
        {"no header: the first answer is the total", 25, 25, false, false, false, -1, {10}, {"0"}},
        {"no header, distance order: the whole answer", 25, 25, false, true, true, -1, {10, 20, 25}, {"geo"}},
    };
    for (const PagingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ListApp t;
        if (!c.header)
            t.preset("41", R"({"itemlist_show_cat_mainblock": "0"})");
        if (c.geoPreset)
            t.preset("41", R"({"geoOrderOn": "distance"})");
        allowLocation(t, c.permission);
        t.preset("41", R"({"screen_scrollToTopOnLoadMore": "1"})");
        t.serveList("12", ListApp::answer(ListApp::category("12", "Offerte", QString::number(c.total)),
                                          ListApp::items(c.served)));
        if (c.failOnce >= 0)
            t.servePage("12", c.failOnce, FakeAnswer::httpStatus(500).once());

        t.openList("12");
        std::vector<int> rows{t.itemRows()};
        for (int guard = 0; t.loadMore() && guard < 10; ++guard) {
            const NodePtr button = t.loadMore();
            t.bringIntoView(button);
            t.click(button);
            EXPECT_NE(button->parent(), t.content().get()) << "the button goes at once";
            EXPECT_TRUE(t.screens->current()->screenScrollToTop);
            t.settle(1000);
            rows.push_back(t.itemRows());
            EXPECT_FALSE(t.messages->preloaderShown());
        }
        EXPECT_EQ(rows, c.rows);

        QStringList requests;
        for (const HttpRequest& r : t.listRequests())
            requests << (r.hasVar("geoOn") ? QStringLiteral("geo") : r.var("start"));
        EXPECT_EQ(requests, c.requests);
        for (const HttpRequest& r : t.listRequests()) {
            if (r.hasVar("geoOn")) {
                EXPECT_EQ(r.var("geoOn"), "distance,44.4949,11.3426");
                EXPECT_FALSE(r.hasVar("start") || r.hasVar("limit"));
            } else {
                EXPECT_EQ(r.var("limit"), "10");
            }
        }
        // Rows stand one under the other, the first under the header, across pages.
        std::vector<double> ys;
        for (const NodePtr& n : t.listViews())
            if (n->name().startsWith("item-"))
                ys.push_back(n->y());
        const auto header = t.rowAs<CategoryRow>("cat-12");
        ASSERT_EQ(bool(header), c.header);
        EXPECT_DOUBLE_EQ(ys.front(), c.header ? header->reportedHeight() : 0);
        for (std::size_t i = 1; i < ys.size(); ++i)
            EXPECT_DOUBLE_EQ(ys[i] - ys[i - 1], ys[1] - ys[0]);
    }
}

} // namespace
