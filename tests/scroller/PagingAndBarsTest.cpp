/*
 * Drives a scroller with simulated fingers on a manual clock to pin down its paging and its scroll
 * bars. The paging tests drag or call scrollToPage, let settle run the frames out, then compare
 * page, position and the logged events. The bar tests read the bar node's drawing, alpha and place
 * after a scroll, and the last two cover the style behind them. Time moves only when a test
 * advances the clock, so event times can be compared exactly.
 */
#include "ScrollerFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A horizontal pager of `pages` pages of 200 units.
struct Pager : ScrollerFixture {
    explicit Pager(int pages)
    {
        // With attach false the fixture makes the scroller and its event log but ignores the
        // viewport given here, so the flags below are in place before the scroller first meets its
        // content.
        build(QSizeF(200.0 * pages, 200), QRectF(), 1, false);
        sc->verticalScrollingEnabled = false;
        sc->displayHorizontalScrollbar = false;
        sc->pagingEnabled = true;
        sc->addScrollControll(content, container, QRectF(0, 0, 200, 200));
    }
};

TEST(PagingTest, OnePagePerFlingAndTheNearestPageAfterALongDrag)
{
    struct Case {
        const char* what;
        int pages, from;
        double finger; // stage pixels, - towards the next page
        qint64 ms, holdMs;
        int expect;
    };
    // At 200 units a page, a held drag of 66 ends at 0.33 pages and rounds back to 0, while 120
    // ends at 0.6 and rounds to 1. The fast drag of 360 ends near 1.8, so page 2 is right and page
    // 3 would mean the fling had added a page.
    const Case cases[] = {
        {"a short fling moves one page", 3, 0, -30, 48, 0, 1},
        {"a short fling back", 3, 1, 30, 48, 0, 0},
        {"held still a third in: back to the current page", 3, 0, -66, 96, 200, 0},
        {"held still past the middle: the nearest page", 3, 0, -120, 160, 200, 1},
        {"on the last page towards a next one: stays", 3, 2, -30, 48, 0, 2},
        {"a fast drag over two pages: the nearest, not one more", 5, 0, -360, 160, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pager p(c.pages);
        p.sc->scrollToPage(c.from, false);
        ASSERT_EQ(p.sc->currentPage().x(), c.from);
        // Drops whatever the jump to the starting page logged, so the count below covers the drag
        // and its snap alone.
        p.events.clear();
        // Starting near the edge the finger moves away from keeps the longest drag on the
        // 400-pixel stage: 390 - 360 = 30.
        p.drag({c.finger < 0 ? 390.0 : 10.0, 100}, {c.finger, 0}, c.ms, c.holdMs);
        p.settle();
        EXPECT_EQ(p.sc->currentPage(), QPoint(c.expect, 0));
        EXPECT_EQ(p.x(), 200.0 * c.expect);
        EXPECT_EQ(p.count(ScrollController::PAGE_CHANGE), c.expect != c.from ? 1 : 0);
    }
}

TEST(PagingTest, PageChangeComesBeforeTheMoveAndTouchesWaitForTheSnap)
{
    Pager p(3);
    QPoint pageSeen;
    // No real position here is -1, so a listener that was never called fails the check below.
    double xSeen = -1;
    p.sc->addListener(ScrollController::PAGE_CHANGE, [&](Event&) {
        pageSeen = p.sc->currentPage();
        xSeen = p.x();
    });
    // The finger stays down so that the position can be read just before the release. No clock
    // step follows touchEnd, so the event has to be sent from within it.
    p.drag({100, 100}, {-30, 0}, 48, 0, false);
    const double before = p.x();
    p.f.stage->touchEnd(0, {70, 100}, p.now());
    EXPECT_EQ(pageSeen, QPoint(1, 0));
    EXPECT_EQ(xSeen, before) << "the listener reads the new page before the content moves to it";

    // A touch while the page snaps is ignored.
    p.f.clock.advance(17);
    // Had this drag to the right been taken, a second start event would be logged; the count stays
    // at the first drag's one and the snap still ends on page 1.
    p.drag({100, 100}, {100, 0}, 48);
    EXPECT_EQ(p.count(ScrollController::START_SCROLLING), 1);
    p.settle();
    EXPECT_EQ(p.x(), 200);

    // Paging by program: "PageChange", then "stopDrag" 250 ms after the move ends.
    p.events.clear();
    p.sc->scrollToPage(2);
    // settle returns the time at which the frame loop stopped, which is the moment the 250 ms are
    // counted from.
    const qint64 ended = p.settle();
    p.f.clock.advance(300);
    EXPECT_EQ(p.count(ScrollController::PAGE_CHANGE), 1);
    EXPECT_EQ(p.x(), 400);
    EXPECT_EQ(p.lastTime(ScrollController::STOP_SCROLLING), ended + 250);
    p.sc->scrollToPage(7);
    p.settle();
    EXPECT_EQ(p.sc->currentPage(), QPoint(2, 0)) << "a page that doesn't exist is clamped";
}

TEST(PagingTest, ReleasedPastTheLastPageTheCurrentPageFollowsTheSpring)
{
    Pager p(2);
    // Two pages leave 400 - 200 = 200 as the last valid position, so 380 pixels of finger travel
    // pull the content well past it.
    p.drag({390, 100}, {-380, 0}, 192); // page 0 dragged past the end
    ASSERT_GT(p.x(), 200);
    p.settle();
    EXPECT_EQ(p.x(), 200);
    EXPECT_EQ(p.sc->currentPage(), QPoint(1, 0));
    EXPECT_EQ(p.count(ScrollController::PAGE_CHANGE), 1);
}

TEST(PagingTest, ZeroPageSizeAndOtherUnusableNumbersFallBack)
{
    ScrollerFixture s;
    s.build(QSizeF(600, 200), QRectF(), 1, false);
    s.sc->verticalScrollingEnabled = false;
    s.sc->pagingEnabled = true;
    // A window of no width makes the page size zero, and dividing a position by it would give
    // infinity or NaN. The last argument is the scale ratio, also zero.
    s.sc->addScrollControll(s.content, s.container, QRectF(0, 0, 0, 200), std::nullopt, 0);
    EXPECT_EQ(s.content->scrollRect()->size(), QSizeF(0, 200)) << "ratio 0 refused: 1 kept";
    s.drag({100, 100}, {-30, 0}, 48);
    s.settle();
    EXPECT_TRUE(std::isfinite(s.x()));
    EXPECT_EQ(s.sc->currentPage(), QPoint(0, 0));
    s.sc->scrollToPage(1);
    s.settle();
    // Page 1 of zero width starts at 0, so the content stays put.
    EXPECT_EQ(s.x(), 0);
    s.sc->setForcedAnimatedScrollingMaxSpeed(0);
    EXPECT_EQ(s.sc->forcedAnimatedScrollingMaxSpeed(), 8);
    EXPECT_GE(s.debugs.size(), 3) << s.debugs.join("\n").toStdString();
}

// A 200-unit window: the bar is window^2 / content long, at least 100, less the
// overshoot past an end, at least 40.
TEST(ScrollBarTest, LengthFollowsContentAndOvershoot)
{
    struct Case {
        double contentH, y, length;
    };
    // Content of 300 gives 133.3 and content of 500 gives 80, raised to 100. The overshoot counts
    // twice: at -30 the bar loses 60, and at 130, which is 30 past the end at 100, it loses the
    // same. At -60 only 13.3 would remain, so 40 holds.
    for (const Case c : {Case{300, 0, 200.0 * 200 / 300}, Case{500, 0, 100}, Case{300, -30, 200.0 * 200 / 300 - 60},
                         Case{300, -60, 40}, Case{300, 130, 200.0 * 200 / 300 - 60}}) {
        SCOPED_TRACE(testing::Message() << c.contentH << " at " << c.y);
        ScrollerFixture s;
        s.build(QSizeF(200, c.contentH));
        s.sc->scrollTo({0, c.y});
        const auto& items = s.sc->verticalScrollbar()->graphics().items();
        // The bar has been redrawn by now, so a single item also shows that drawings don't pile
        // up; it guards the index below too.
        ASSERT_EQ(items.size(), 1u);
        EXPECT_NEAR(items[0].rect.height(), c.length, 1e-9);
        EXPECT_TRUE(s.sc->verticalScrollbar()->visible());
        EXPECT_FALSE(s.sc->horizontalScrollbar()->visible()) << "the content is no wider than the window";
    }
}

TEST(ScrollBarTest, BarsShowWhileTheFingerMovesAndFadeAfterTheStop)
{
    ScrollerFixture s;
    s.build(QSizeF(200, 3000));
    const NodePtr bar = s.sc->verticalScrollbar();
    EXPECT_EQ(bar->alpha(), 0);
    EXPECT_EQ(bar->parent(), s.container.get());
    s.drag({100, 180}, {0, -160}, 160, 0, false);
    EXPECT_EQ(bar->alpha(), 1);
    const double y1 = bar->y();
    s.f.stage->touchEnd(0, {100, 20}, s.now());
    s.f.clock.advance(200);
    EXPECT_GT(bar->y(), y1) << "the bar follows the glide";

    double alphaAtStop = -1;
    // Alpha is captured inside the listener because the fade may already have begun by the time
    // the test regains control.
    s.sc->addListener(ScrollController::STOP_SCROLLING, [&](Event&) { alphaAtStop = bar->alpha(); });
    const qint64 stopped = s.settle();
    s.f.clock.advance(250);
    EXPECT_EQ(s.count(ScrollController::STOP_SCROLLING), 1);
    EXPECT_EQ(s.lastTime(ScrollController::STOP_SCROLLING), stopped + 250);
    EXPECT_EQ(alphaAtStop, 1) << "the bars begin to fade when stopDrag comes";
    // 0.2 less every frame until gone.
    double last = bar->alpha();
    // A 17 ms step spans one frame at 60 per second. Five steps at most bring alpha from 1 to 0,
    // and the rest check that it stays there.
    for (int i = 0; i < 6; ++i) {
        s.f.clock.advance(17);
        EXPECT_NEAR(last - bar->alpha(), last > 0 ? 0.2 : 0, 1e-9);
        last = bar->alpha();
    }
    EXPECT_EQ(bar->alpha(), 0);

    // A finger that moves the content within the 250 ms shows the bars again: no
    // "stopDrag" for the first stop, one for the second.
    s.events.clear();
    s.drag({100, 180}, {0, -40}, 80, 200);
    s.settle();
    // 100 ms is short of the 250, so the first stop is still waiting to be announced when the
    // finger returns.
    s.f.clock.advance(100);
    s.drag({100, 180}, {0, -40}, 80, 200);
    s.settle();
    s.f.clock.advance(300);
    EXPECT_EQ(s.count(ScrollController::STOP_SCROLLING), 1);
}

TEST(ScrollBarTest, LookAndPlaceComeFromTheSharedStyle)
{
    ScrollerFixture s;
    QStringList notes;
    auto style = std::make_shared<ScrollBarStyle>(ScrollBarStyle::fromConfig(
        QJsonValue("6"), QJsonValue("4"), QJsonValue("3"), QJsonValue("#ff0000"), QJsonValue("0.8"),
        [&](const QString& m) { notes << m; }));
    EXPECT_TRUE(notes.isEmpty());
    s.build(QSizeF(400, 3000), QRectF(), 2, false);
    // Replaces the fixture's scroller with one that holds the style; the event log stays with the
    // old one and is not used here.
    s.sc = ScrollController::create(s.f.scheduler, style);
    s.sc->addScrollControll(s.content, s.container, QRectF(0, 100, 400, 400), std::nullopt, 2);
    // The range is 3000 - 200 = 2800 units, and 1400 is half of it.
    s.sc->scrollTo({0, 1400}); // the window is 200 units high: r = 0.5
    const NodePtr bar = s.sc->verticalScrollbar();
    const auto& item = bar->graphics().items().at(0);
    EXPECT_EQ(item.fill->color, QColor(255, 0, 0));
    EXPECT_EQ(item.fill->alpha, 0.8);
    EXPECT_EQ(item.rect.width(), 6);
    EXPECT_EQ(bar->scaleX(), 2) << "scaled like the content";
    // Thickness grows with the scale but the margin does not: 400 - 12 - 3 = 385.
    EXPECT_EQ(bar->x(), 400 - 6 * 2 - 3);
    EXPECT_EQ(bar->y(), 100 + (400 - 100 * 2) * 0.5);
    EXPECT_TRUE(bar->cacheAsBitmap());

    // The style is shared: a change shows at every scroller's next redraw.
    style->color = 0x00ff00;
    s.sc->scrollTo({0, 1500});
    EXPECT_EQ(bar->graphics().items().at(0).fill->color, QColor(0, 255, 0));
}

TEST(ScrollBarTest, StyleFromConfigurationFallsBackOnUnusableValues)
{
    struct Case {
        const char* what;
        QJsonValue thickness, radius, margin, colour, opacity;
        ScrollBarStyle expect;
        int notes;
    };
    // A default QJsonValue is null and stands for a setting that is absent.
    const QJsonValue none;
    // Zero is accepted for radius and margin but not for thickness or opacity, which fall back
    // with one note each.
    const Case cases[] = {
        {"all set", "6", "0", "0", "#336699", "1", {6, 0, 0, 0x336699, 1}, 0},
        {"numbers as numbers", 4, 2.5, 1, "#000000", 0.25, {4, 2.5, 1, 0, 0.25}, 0},
        {"all missing", none, none, none, none, none, {}, 5},
        {"zero thickness and opacity", "0", "10", "2", "#000000", "0", {}, 2},
        {"unreadable", "thin", "-1", "x", "red", "2", {10, 10, 2, 0, 1}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int notes = 0;
        const ScrollBarStyle s = ScrollBarStyle::fromConfig(c.thickness, c.radius, c.margin, c.colour, c.opacity,
                                                            [&](const QString&) { ++notes; });
        EXPECT_EQ(s, c.expect);
        EXPECT_EQ(notes, c.notes);
    }
}

} // namespace
