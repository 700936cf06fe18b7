// The promotion page: pages flipped by the page buttons and by a fling, the counter,
// the fixed controls, a double tap opening the page's image, help, share, favourite.
#include "support/ItemApp.h"

#include "com/scrollController/ScrollController.h"
#include "views/items/promo_item.h"

#include <gtest/gtest.h>

namespace {

// Opens promotion pages in the fake app, works them with taps and swipes, and checks the page
// boxes, the fixed controls and the counter. The constructor sets the preset and the parameters
// before a page is opened; openPromo then registers an answer with the wanted number of images and
// opens it. The actions and pageIndex work on whatever screen is current, so a test has to open
// its page first. Each press or fling lets the clock run on until the movement is over, so the
// checks after it see the pages at rest.
struct PromoApp : ItemApp {
    PromoApp()
    {
        preset("3", R"({"item_view": "promo", "page_scroller": "horizontal", "item_show_icons": "1",
                        "item_primary_font_color": "#FFFFFF", "item_secondary_font_color": "#DDDDDD"})");
        params(R"({"zoom_preset": "5", "double_tap_time": "400",
                   "promo_pager_instructions": "<p>Scorri le pagine</p>"})");
    }
    // A promotion of `pages` images, opened and run past the scroller's creation.
    std::shared_ptr<promo_item> openPromo(int pages, const char* keys = "{}", const QString& id = "77")
    {
        // Zero pages give an empty list, not a missing key. Paths count from 0, so the second page
        // of item 77 is images/promo/77/p1.jpg.
        QJsonArray gallery;
        for (int i = 0; i < pages; ++i)
            gallery.append(QStringLiteral("images/promo/%1/p%2.jpg").arg(id).arg(i));
        answerItem(id, itemWith({{"title", "Volantino"}, {"subtitle", "Dal 1 al 7"}, {"featured", "1"},
                                 {"link", "index.php/item/" + id}, {"gallery", gallery}},
                                id));
        openItem(id, {}, keys);
        return promo();
    }
    std::shared_ptr<promo_item> promo() const { return body<promo_item>(); }
    // Keeps the order of the children, so the index in the result is the page index. Other kinds
    // of children are skipped, and a page without a gallery container gives an empty list.
    std::vector<std::shared_ptr<PromoPageBox>> boxes(const promo_item& page) const
    {
        std::vector<std::shared_ptr<PromoPageBox>> out;
        if (const NodePtr c = page.child("galleryContainer"))
            for (const NodePtr& n : c->children())
                if (auto b = std::dynamic_pointer_cast<PromoPageBox>(n))
                    out.push_back(b);
        return out;
    }
    void press(const promo_item& page, const char* button)
    {
        const NodePtr b = page.control(QLatin1String(button));
        // Leaves this helper only; the calling test goes on, though it is marked as failed.
        ASSERT_TRUE(b);
        // Some controls hold their clickable part in a child named Btn, others are tapped
        // themselves.
        tap(b->child("Btn") ? b->child("Btn") : b);
        settle(1000);
    }
    // A quick horizontal swipe over the middle of the content area.
    void fling(double dx)
    {
        const ScreenPtr s = screens->current();
        const QRectF area = s->gestureContainer->boundsIn(nullptr);
        // Starts 200 pixels off the centre, on the side the finger moves away from: with dx = -300
        // it goes from centre + 200 to centre - 100 and so stays around the middle.
        const QPointF from(area.center().x() + (dx < 0 ? 200 : -200), area.center().y());
        stage->touchBegin(3, from, clock.nowMs());
        // Six steps of 16 ms make 96 ms, so 300 pixels pass at about 3 pixels per ms. A longer
        // advance would turn the fling into a slow drag. The touch id must be the same from begin
        // to end.
        for (int i = 1; i <= 6; ++i) {
            clock.advance(16);
            stage->touchMove(3, from + QPointF(dx * i / 6, 0), clock.nowMs());
            stage->prepareFrame();
        }
        stage->touchEnd(3, from + QPointF(dx, 0), clock.nowMs());
        settle(1500);
    }
    int pageIndex() const
    {
        const ScreenPtr s = screens->current();
        // -1 means that there is no scroller, which keeps it apart from page 0.
        return s && s->scroller ? s->scroller->currentPage().x() : -1;
    }
};

struct PromoPageTest : ::testing::Test {
    PromoApp t;
};

TEST_F(PromoPageTest, PagesSideBySideWithTheControlsFixedOverThem)
{
    const auto page = t.openPromo(5);
    ASSERT_TRUE(page);
    // W and p are in base units and s is pixels per base unit. Positions in the scrolled content
    // are checked in base units, those in the gesture layer in pixels, hence the factor s further
    // down.
    const double W = t.stg->baseW, s = t.stg->stageScale, p = 10;
    const ScreenPtr screen = t.screens->current();
    // The height left under the fixed headers, which are measured in pixels, turned into base
    // units.
    const double H = (t.stg->stageH - screen->fixedHeadersH) / s;

    const auto boxes = t.boxes(*page);
    ASSERT_EQ(boxes.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // A box is placed by its centre: page 0 at W / 2, page 1 at 1.5 W, page 2 at 2.5 W.
        EXPECT_DOUBLE_EQ(boxes[i]->x(), i * W + W / 2);
        EXPECT_DOUBLE_EQ(boxes[i]->y(), H / 2);
        EXPECT_LE(boxes[i]->height(), H + 0.01) << "a page fits the visible height";
        EXPECT_EQ(boxes[i]->NavigationParams.str("target_headerbar_title"), QString("zoom_77_%1").arg(i));
        EXPECT_EQ(boxes[i]->NavigationParams.str("targetViewId"), QString("images/promo/77/p%1.jpg").arg(i));
    }
    EXPECT_DOUBLE_EQ(page->child("rowBkg")->width(), 5 * W);
    EXPECT_EQ(page->currentText(), "1");
    EXPECT_EQ(page->totalText(), "5");

    // The controls stand in the gesture layer (pixels), not in the scrolled content.
    const auto start = page->control("StartBtn"), prev = page->control("PrevBtn"), next = page->control("NextBtn"),
               end = page->control("EndBtn"), help = page->control("HelpBtn"), counter = page->control("PageCounter");
    for (const NodePtr& c : {start, prev, next, end, help, counter}) {
        ASSERT_TRUE(c);
        EXPECT_EQ(c->parent(), screen->gestureContainer.get()) << c->name().toStdString();
    }
    // The layer itself is in pixels, so each control has to carry the stage scale.
    EXPECT_DOUBLE_EQ(start->scaleX(), s);
    EXPECT_NEAR(start->y() + start->height(), H * s, 1e-6) << "the buttons stand on the bottom edge";
    EXPECT_DOUBLE_EQ(start->x(), 0);
    EXPECT_DOUBLE_EQ(prev->x(), prev->width() + p * s);
    EXPECT_DOUBLE_EQ(end->x() + end->width(), W * s);
    EXPECT_DOUBLE_EQ(next->x(), W * s - next->width() - end->width() - p * s);
    // The counter's x is the middle of the stage, unlike the buttons, whose x is their left edge.
    EXPECT_DOUBLE_EQ(counter->x(), W * s / 2);
    EXPECT_DOUBLE_EQ(help->x(), 0);
    EXPECT_DOUBLE_EQ(help->y(), 0);
    // Featured and favourite at the right edge, the favourite left of the featured icon.
    const auto featured = page->control("featuredIcon"), mark = page->control("favoriteMC");
    ASSERT_TRUE(featured && mark);
    EXPECT_DOUBLE_EQ(featured->x(), W * s - featured->width());
    EXPECT_DOUBLE_EQ(mark->x(), featured->x() - mark->width());

    // The controls stay put while the pages move.
    ASSERT_TRUE(screen->scroller);
    // Measured on the whole stage: the control's own x would stay the same even if a parent moved.
    const double startX = start->boundsIn(nullptr).x();
    t.press(*page, "NextBtn");
    EXPECT_EQ(t.pageIndex(), 1);
    EXPECT_DOUBLE_EQ(start->boundsIn(nullptr).x(), startX);
    EXPECT_NEAR(boxes[1]->boundsIn(nullptr).center().x(), t.stg->stageW / 2, 1) << "page 2 in view";
}

TEST_F(PromoPageTest, ButtonsPageAndTheCounterFollowsAtBothEnds)
{
    const auto page = t.openPromo(5);
    ASSERT_TRUE(page && t.screens->current()->scroller);
    // Never reset between the steps, so the last column of the table is a running total.
    int changes = 0;
    t.screens->current()->scroller->addListener(ScrollController::PAGE_CHANGE, [&changes](Event&) { ++changes; });
    struct Step {
        const char* button;
        int page;
        const char* counter;
        bool feedback;
        int changes;
    };
    // The steps build on each other, each starting on the page the last one left, so adding or
    // moving one shifts the pages and totals after it. Start and End give feedback even when
    // already there, while Prev and Next at their end do not. The page changes are 0 to 1, 1 to 4,
    // 4 to 3 and 3 to 0, four in all.
    const Step steps[] = {
        {"PrevBtn", 0, "1", false, 0},  // nothing before the first page, not even feedback
        {"StartBtn", 0, "1", true, 0},  // feedback, but no page change
        {"NextBtn", 1, "2", true, 1},
        {"EndBtn", 4, "5", true, 2},
        {"NextBtn", 4, "5", false, 2},  // nothing after the last
        {"EndBtn", 4, "5", true, 2},
        {"PrevBtn", 3, "4", true, 3},
        {"StartBtn", 0, "1", true, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.button) + " to " + s.counter);
        // Cleared for each step, unlike the page changes, so that the size checked below is 0 or
        // 1.
        t.fakes.haptics->clear();
        t.press(*page, s.button);
        EXPECT_EQ(t.pageIndex(), s.page);
        EXPECT_EQ(page->currentText(), s.counter);
        EXPECT_EQ(t.fakes.haptics->played().size(), s.feedback ? 1 : 0);
        EXPECT_EQ(changes, s.changes);
    }
}

TEST_F(PromoPageTest, AFlingFlipsOnePageAndTheCounterFollows)
{
    const auto page = t.openPromo(3);
    ASSERT_TRUE(page && t.screens->current()->scroller);
    // A negative dx pulls the content to the left and brings the next page. The index goes 0, 1,
    // 2, stays at 2, then back to 1; the counter shows the index plus one.
    t.fling(-300);
    EXPECT_EQ(t.pageIndex(), 1);
    EXPECT_EQ(page->currentText(), "2");
    t.fling(-300);
    t.fling(-300); // past the last page: stays there
    EXPECT_EQ(t.pageIndex(), 2);
    EXPECT_EQ(page->currentText(), "3");
    t.fling(300);
    EXPECT_EQ(page->currentText(), "2");
    // The buttons go on from where the fling left the pages.
    t.press(*page, "PrevBtn");
    EXPECT_EQ(page->currentText(), "1");
}

TEST_F(PromoPageTest, OnePageOrNoneGetsNoScroller)
{
    {
        const auto page = t.openPromo(1);
        ASSERT_TRUE(page);
        EXPECT_FALSE(t.screens->current()->scroller) << "one page is not wider than the stage";
        EXPECT_EQ(page->currentText(), "1");
        EXPECT_EQ(page->totalText(), "1");
        t.fakes.haptics->clear();
        t.press(*page, "NextBtn");
        t.press(*page, "EndBtn");
        EXPECT_TRUE(t.fakes.haptics->played().isEmpty()) << "the buttons show but do nothing";
        ASSERT_TRUE(page->control("StartBtn"));
        EXPECT_TRUE(page->control("StartBtn")->onStage());
    }
    for (const char* keys : {R"({"item_show_gallery": "0"})", "{}"}) {
        SCOPED_TRACE(keys);
        // Two ways to have no pages: four images hidden by the preset, or an empty gallery. The
        // std::string makes the comparison one of text and not of pointers.
        const auto page = t.openPromo(keys == std::string("{}") ? 0 : 4, keys, "78");
        ASSERT_TRUE(page);
        EXPECT_TRUE(t.boxes(*page).empty());
        EXPECT_EQ(page->pageCount(), 0);
        EXPECT_TRUE(page->control("PageCounter")->onStage()) << "the controls still show";
        // The background keeps the width of one page and does not shrink to 0 * W.
        EXPECT_DOUBLE_EQ(page->child("rowBkg")->width(), t.stg->baseW);
    }
}

TEST_F(PromoPageTest, UnusableGalleriesSaySoAndShowWhatTheyCan)
{
    // A single path as text where a list is expected: no pages are made from it, but the page
    // itself still opens.
    t.answerItem("79", ItemApp::itemWith({{"title", "T"}, {"gallery", "images/promo/a.jpg"}}, "79"));
    t.openItem("79");
    ASSERT_TRUE(t.promo());
    EXPECT_EQ(t.promo()->pageCount(), 0);
    EXPECT_TRUE(t.debugText().contains("the gallery is not a list"));

    // The null entry must still count as a page, so the others keep their numbers. The message
    // counts from 1, hence "page 2" for boxes[1].
    t.answerItem("80", ItemApp::itemWith({{"title", "T"}, {"gallery", QJsonArray{"images/promo/a.jpg", QJsonValue::Null}}}, "80"));
    t.openItem("80");
    const auto page = t.promo();
    ASSERT_TRUE(page);
    const auto boxes = t.boxes(*page);
    ASSERT_EQ(boxes.size(), 2u) << "the page keeps its place";
    EXPECT_FALSE(boxes[1]->child("bkgImageContainer")) << "no image area";
    EXPECT_TRUE(boxes[1]->child("preloader")) << "its preloader stays";
    EXPECT_TRUE(t.debugText().contains("page 2 has no image path"));
}

TEST_F(PromoPageTest, TheDividerStripLiesOnTheBottomEdgeUnderTheControls)
{
    const auto page = t.openPromo(2, R"({"item_image_divider": "images/ui/strip.png", "item_image_divider_height": "30"})");
    ASSERT_TRUE(page);
    const ScreenPtr screen = t.screens->current();
    const NodePtr strip = screen->gestureContainer->child("dividerStrip");
    ASSERT_TRUE(strip);
    const double s = t.stg->stageScale;
    const double H = (t.stg->stageH - screen->fixedHeadersH) / s;
    // The strip is 30 base units high, so its top lies 30 * s pixels above the bottom edge.
    EXPECT_NEAR(strip->y(), H * s - 30 * s, 1e-6);
    EXPECT_NEAR(strip->width(), t.stg->baseW * s, 1e-6);
    // Children with a higher index are drawn later and so lie on top.
    EXPECT_LT(screen->gestureContainer->childIndex(strip.get()),
              screen->gestureContainer->childIndex(page->control("StartBtn").get()))
        << "the controls stand above it";
    bool asked = false;
    // Matches address and scale mode together, as the page asks for other images as well.
    for (const ImageRequest& r : t.fakes.images->requests())
        asked = asked || (r.url == QUrl(t.app->config().DOMAIN_ROOT + "images/ui/strip.png") &&
                          r.scale == ScaleMode::ProportionalOutside);
    EXPECT_TRUE(asked) << "loaded to cover the strip";
}

TEST_F(PromoPageTest, ADoubleTapOpensThatPagesImageOnTheZoomPage)
{
    const auto page = t.openPromo(3);
    ASSERT_TRUE(page);
    // Brings page 1 into view first, so that the taps land on its area.
    t.press(*page, "NextBtn");
    const auto box = t.boxes(*page).at(1);
    const NodePtr area = box->child("CTA_button");
    ASSERT_TRUE(area);

    // Two taps further apart than double_tap_time open nothing.
    t.tap(area);
    // 500 ms is longer than the 400 of double_tap_time, so the first tap has lapsed before the
    // second.
    t.settle(500);
    t.tap(area);
    // Also lets the second tap lapse; otherwise it could pair with the first tap of the real
    // double tap below.
    t.settle(1000);
    EXPECT_EQ(t.screens->current()->targetView(), "item");

    t.fakes.haptics->clear();
    t.tap(area);
    t.clock.advance(100);
    // 100 ms after the first tap, well within the 400.
    t.tap(area);
    t.settle(1000);
    const ScreenPtr zoom = t.screens->current();
    EXPECT_EQ(zoom->targetView(), "zoom");
    EXPECT_EQ(zoom->targetViewId(), "images/promo/77/p1.jpg");
    // Made of the item id and the page index, the same title the box carries in its
    // NavigationParams.
    EXPECT_EQ(zoom->datas.str("name"), "zoom_77_1");
    EXPECT_EQ(zoom->caller.lock(), box);
    EXPECT_EQ(t.fakes.haptics->played().size(), 1);
}

TEST_F(PromoPageTest, EachPageShowsItsImageAndDropsItsOwnPreloader)
{
    const auto page = t.openPromo(2);
    ASSERT_TRUE(page);
    const auto boxes = t.boxes(*page);
    const QString root = t.app->config().DOMAIN_ROOT;
    int loads = 0;
    // Counts by the gallery's path, which leaves out icons and other pictures. Both pages must be
    // there, including the one not yet in view.
    for (const ImageRequest& r : t.fakes.images->requests())
        if (r.url.toString().startsWith(root + "images/promo/77/"))
            ++loads;
    EXPECT_EQ(loads, 2) << "every page asks for its image at once";
    for (const auto& b : boxes) {
        EXPECT_FALSE(b->child("preloader")) << "gone once its image came";
        EXPECT_TRUE(b->child("bkgImageContainer")->numChildren() > 0);
    }
}

TEST_F(PromoPageTest, HelpShowsTheInstructionsInAnAlert)
{
    const auto page = t.openPromo(2);
    ASSERT_TRUE(page);
    // Switched off after the page is open and before the tap, so the alert has to come up
    // regardless of the setting.
    t.params(R"({"messages": "0"})");
    t.fakes.haptics->clear();
    t.tap(page->control("HelpBtn"));
    t.settle(1000);
    EXPECT_EQ(t.fakes.haptics->played().size(), 1);
    EXPECT_TRUE(t.messages->alertActive) << "shown even with messages off";
    EXPECT_EQ(t.screens->current()->actionVar, "isAlert");
}

TEST_F(PromoPageTest, ShareAndFavouriteAsOnTheItemPage)
{
    const auto page = t.openPromo(2);
    ASSERT_TRUE(page);
    const NodePtr bar = t.screens->current()->headerBar;
    // The sub menu lies closed under the bar: its buttons are clicked as the bar would.
    const auto click = [&bar](const char* path) {
        // A new event for each click, sent from the button upwards so that listeners on its
        // parents get it too.
        Event e(PointerEvents::Click);
        bar->find(path)->dispatchBubbling(e);
    };
    click("subMenu.shareBtn");
    ASSERT_EQ(t.fakes.share->shared().size(), 1);
    EXPECT_EQ(t.fakes.share->shared().front().message, "Guarda 'Volantino' su Selvor");
    // The link in the answer is relative; the shared address must have the root in front.
    EXPECT_EQ(t.fakes.share->shared().front().address, t.app->config().DOMAIN_ROOT + "index.php/item/77");

    const auto mark = std::dynamic_pointer_cast<TwoStateView>(page->control("favoriteMC"));
    ASSERT_TRUE(mark);
    // State 1 is not a favourite, 2 is a favourite. The mark and the stored list must change
    // together, and a second click undoes both.
    EXPECT_EQ(mark->state(), 1);
    click("subMenu.favBtn");
    EXPECT_TRUE(page->isFavorite());
    EXPECT_EQ(mark->state(), 2);
    EXPECT_TRUE(t.datas->checkIfFavorite("item", "77", ""));
    click("subMenu.favBtn");
    EXPECT_FALSE(t.datas->checkIfFavorite("item", "77", ""));
    EXPECT_EQ(mark->state(), 1);

    // A promotion that can't be a favourite offers no favourite button.
    const auto other = t.openPromo(2, R"({"can_be_favorite": "0"})", "81");
    ASSERT_TRUE(other);
    // The button is still in the bar and can be found, but is hidden; sharing does not depend on
    // the favourite setting.
    EXPECT_FALSE(t.screens->current()->headerBar->find("subMenu.favBtn")->visible());
    EXPECT_TRUE(t.screens->current()->headerBar->find("subMenu.shareBtn")->visible());
    EXPECT_EQ(std::dynamic_pointer_cast<TwoStateView>(other->control("favoriteMC"))->state(), 1);
}

} // namespace
