// The gallery grid of item pages and the zoom screen its cells open.
#include "support/ItemApp.h"

#include "views/items/GalleryGrid.h"
#include "views/items/zoom_item.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Columns count from 1 and rows from 0. For five images in three columns the last has index 4: row
// 4 / 3 = 1, column 4 % 3 + 1 = 2, and it spans the remaining 3 - 2 + 1 = 2 columns. Spans of up
// to three are used; where four would be needed the image keeps one.
TEST(GalleryPlacesTest, TheLastImageFillsItsRowWithinTheTemplates)
{
    struct Case {
        int count, columns;
        std::vector<GalleryGrid::Place> want; // column, row, span
    };
    for (const Case& c : std::vector<Case>{
             {0, 3, {}},
             {1, 1, {{1, 0, 1}}},
             {1, 2, {{1, 0, 2}}},
             {3, 3, {{1, 0, 1}, {2, 0, 1}, {3, 0, 1}}},
             {4, 3, {{1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {1, 1, 3}}},
             {5, 3, {{1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {1, 1, 1}, {2, 1, 2}}},
             {7, 3, {{1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {1, 2, 3}}},
             // No cell template spans four columns: the last one keeps one.
             {1, 4, {{1, 0, 1}}},
             {5, 4, {{1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1}, {1, 1, 1}}},
             {2, 4, {{1, 0, 1}, {2, 0, 3}}},
             // Fewer than one column counts as one.
             {2, 0, {{1, 0, 1}, {1, 1, 1}}},
             {2, -3, {{1, 0, 1}, {1, 1, 1}}},
         }) {
        SCOPED_TRACE(::testing::Message() << c.count << " images, " << c.columns << " columns");
        const auto got = GalleryGrid::places(c.count, c.columns);
        // The sizes must match before the loop indexes both lists by the same i.
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].column, c.want[i].column) << i;
            EXPECT_EQ(got[i].row, c.want[i].row) << i;
            EXPECT_EQ(got[i].span, c.want[i].span) << i;
        }
    }
}

// A close bar whose back button leaves the screen, as the app's own does.
class CloseBar : public Node, public ScreenBound {
public:
    // The listener keeps a reference to the screens, which must therefore outlive the bar. Here
    // the app owns the one and shows the other.
    explicit CloseBar(Screens& screens) : Node(QStringLiteral("HeaderBar_close"))
    {
        auto back = addChild(SubMenuBar::box(QStringLiteral("backBtn"), 56, 56, 0));
        back->addListener(PointerEvents::Click, [&screens](Event&) { screens.screenExit(); });
    }
};

// The set-up supplies what opening a zoom needs: the close bar, the preset that zoom_preset points
// to, and an image for any address asked. Tests give positions in base units through at(), while
// pinch() and drag() feed the stage in pixels.
struct ZoomTest : ::testing::Test {
    ItemApp t;
    QString root = QStringLiteral("http://127.0.0.1:8123/");
    void SetUp() override
    {
        Screens* screens = t.screens;
        t.factory->registerView(QStringLiteral("HeaderBar_close"), [screens] { return std::make_shared<CloseBar>(*screens); });
        // The id must equal the zoom_preset parameter below. Its transitions last 0.2 seconds
        // each, so the waits of 600 in the tests are long enough to see a screen fully in or out.
        t.conf->Presets.set(QStringLiteral("6"), ScreenApp::json(R"({"id": "6", "name": "zoom", "headerbar_type": "close",
            "transition_in": "fade", "transition_time_in": "0.2", "transition_out": "fade", "transition_time_out": "0.2",
            "recreate_screen": "1", "background_color": "#000000", "background_opacity": "1"})"));
        // The double tap time is in milliseconds of the test clock; the double tap test stays
        // below it with 100 and goes past it with 600.
        t.params(R"({"zoom_preset": "6", "double_tap_time": "300", "gallery_grid_col_p": "3", "gallery_show_divider": "1"})");
        // 800 x 1600: it covers the stage's width and reaches below it.
        t.fakes.images->setAnyImage(QSize(800, 1600), Qt::darkGreen);
    }
    double px() const { return t.stg->stageScale; }
    std::shared_ptr<zoom_item> zoom() const { return t.body<zoom_item>(); }
    std::shared_ptr<zoom_item> openZoom(const QString& image)
    {
        // The wait covers the transition as well as the image, which comes without a set delay
        // unless a test asks for one.
        zoom_item::open(*t.app, nullptr, QStringLiteral("zoom_7_0"), image);
        t.settle(600);
        return zoom();
    }
    // Base units of the page to stage pixels.
    QPointF at(double x, double y) const { return QPointF(x, y) * px(); }
    // Two fingers from `from` apart to `to` apart about c (stage pixels), in steps.
    void pinch(QPointF c, double from, double to, bool vertical = false)
    {
        // Turns half the finger distance into an offset from the centre, along x or along y. The
        // fingers mirror each other about c, so the centre of the pinch is the same at the end of
        // every step.
        const auto off = [vertical](double d) { return vertical ? QPointF(0, d) : QPointF(d, 0); };
        qint64 now = t.clock.nowMs();
        t.stage->touchBegin(1, c - off(from / 2), now);
        t.stage->touchBegin(2, c + off(from / 2), now);
        // From 100 to 250 the distances are 137.5, 175, 212.5 and 250. The scale to expect is the
        // last distance over the first, here 2.5. The clock moves before each step, so the moves
        // carry rising times.
        for (int i = 1; i <= 4; ++i) {
            const double d = from + (to - from) * i / 4;
            t.clock.advance(16);
            now = t.clock.nowMs();
            t.stage->touchMove(1, c - off(d / 2), now);
            t.stage->touchMove(2, c + off(d / 2), now);
        }
        t.stage->touchEnd(1, c - off(to / 2), now);
        t.stage->touchEnd(2, c + off(to / 2), now);
    }
    // One finger goes from a to b in four equal steps of 16 ms, and lifts exactly where the last
    // move left it.
    void drag(QPointF a, QPointF b)
    {
        t.stage->touchBegin(1, a, t.clock.nowMs());
        for (int i = 1; i <= 4; ++i) {
            t.clock.advance(16);
            t.stage->touchMove(1, a + (b - a) * i / 4, t.clock.nowMs());
        }
        t.stage->touchEnd(1, b, t.clock.nowMs());
    }
};

TEST_F(ZoomTest, GalleryCellsOpenTheZoomScreenOfTheirImage)
{
    QJsonArray images;
    for (int i = 1; i <= 5; ++i)
        images.append(QStringLiteral("images/g/%1.jpg").arg(i));
    t.answerItem("42", ItemApp::itemWith({{"title", "T"}, {"gallery", images}}, "42"));
    const auto page = t.openItem("42");
    ASSERT_TRUE(page);
    const NodePtr container = page->child("galleryContainer");
    ASSERT_TRUE(container);
    std::shared_ptr<GalleryGrid> grid;
    for (const NodePtr& c : container->children())
        if (auto g = std::dynamic_pointer_cast<GalleryGrid>(c))
            grid = g;
    ASSERT_TRUE(grid);
    // Three columns share the page width of 400, so a cell is about 133.3 wide. Five images need
    // two rows, which makes the grid about 266.7 high.
    const double c = 400.0 / 3;
    EXPECT_DOUBLE_EQ(grid->cellSize(), c);
    EXPECT_DOUBLE_EQ(grid->gridHeight(), 2 * c);
    ASSERT_EQ(grid->cells().size(), 5u);
    // The fifth image stands in the second column of the second row. It starts one cell from the
    // left and takes the two columns that are left, hence the double kind.
    const auto& last = grid->cells().back();
    EXPECT_EQ(last->kind(), "GalleryBoxDouble");
    EXPECT_NEAR(last->boundsIn(grid.get()).width(), 2 * c, 1e-6);
    EXPECT_NEAR(last->x(), c, 1e-9);
    EXPECT_TRUE(last->child("rowDiv")) << "gallery_show_divider \"1\"";

    // The index counts from 0 while the file names count from 1: cell 2 shows 3.jpg and opens the
    // screen named after item 42 and index 2.
    t.tap(grid->cells()[2]->child("CTA_button"));
    t.settle(800);
    ASSERT_EQ(t.screens->current()->datas.str("name"), "zoom_42_2");
    const auto z = zoom();
    ASSERT_TRUE(z);
    EXPECT_EQ(z->image, "images/g/3.jpg");
    EXPECT_TRUE(z->title.isEmpty());
}

TEST_F(ZoomTest, OnlyPicturesOnTheServerGetCells)
{
    const QString root = t.app->config().DOMAIN_ROOT;
    // A relative path and a full address under the server's root are the two forms that give a
    // cell. Empty and blank strings, null, an object, a nested array, a local file and other
    // hosts, with or without a scheme, are passed over.
    const QJsonArray images{"", QJsonValue::Null, "file:///etc/passwd", "https://other.example/x.jpg",
                            "//other.example/y.jpg", QJsonObject{{"src", "images/g/9.jpg"}}, QJsonArray{"images/g/8.jpg"},
                            "images/g/1.jpg", root + "images/g/2.jpg", "  "};
    t.answerItem("42", ItemApp::itemWith({{"title", "T"}, {"gallery", images}}, "42"));
    const auto page = t.openItem("42");
    ASSERT_TRUE(page);
    const NodePtr container = page->child("galleryContainer");
    ASSERT_TRUE(container);
    ASSERT_FALSE(container->children().empty());
    const auto grid = std::dynamic_pointer_cast<GalleryGrid>(container->children().front());
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->cells().size(), 2u);
    EXPECT_EQ(grid->cells()[0]->NavigationParams.str("targetViewId"), "images/g/1.jpg");
    // The root has been cut off, so an image given by its full address has the same kind of target
    // as one given by its path.
    EXPECT_EQ(grid->cells()[1]->NavigationParams.str("targetViewId"), "images/g/2.jpg");
    QStringList asked;
    // The filter keeps gallery paths and whatever goes to another host, so a request for one of
    // the refused addresses would appear in the list even though it got no cell. The app's own
    // resources are left out.
    for (const ImageRequest& r : t.fakes.images->requests())
        if (r.url.scheme() != "app" && (r.url.path().contains("/g/") || r.url.host() != QUrl(root).host()))
            asked << r.url.toString();
    EXPECT_EQ(asked, (QStringList{root + "images/g/1.jpg", root + "images/g/2.jpg"}));

    // Nothing usable: no gallery block at all.
    t.backKey();
    t.settle();
    // Both entries are refused here, so this list, though not empty, must be treated like a
    // missing gallery.
    t.answerItem("43", ItemApp::itemWith({{"title", "T"}, {"gallery", QJsonArray{"", "file:///x.jpg"}}}, "43"));
    const auto bare = t.openItem("43");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->child("galleryContainer"));
}

TEST_F(ZoomTest, ThePageTakesGesturesOnceItsImageHasCome)
{
    t.fakes.images->setDelay(500);
    // openZoom() would wait 600, past the image's delay of 500. Opening directly and waiting 200
    // catches the page while it is still loading; the 600 after that bring the image in.
    zoom_item::open(*t.app, nullptr, QStringLiteral("zoom_7_0"), QStringLiteral("images/g/big.jpg"));
    t.settle(200);
    auto z = zoom();
    ASSERT_TRUE(z);
    ASSERT_TRUE(z->imgContainer());
    EXPECT_FALSE(z->takesGestures());
    EXPECT_TRUE(t.messages->preloaderShown());
    // The container has the stage's width before the image is there, so the page's layout does not
    // wait for it.
    EXPECT_EQ(z->imgContainer()->width(), z->stageSize().width());
    t.settle(600);
    EXPECT_TRUE(z->takesGestures());
    EXPECT_FALSE(t.messages->preloaderShown());
    const ScreenPtr s = t.screens->current();
    // The last child is drawn on top. Below the image the bar, and with it the back button, would
    // be covered.
    EXPECT_EQ(static_cast<Node&>(*s).children().back(), s->headerBar) << "the bar lies above the image";
    EXPECT_FALSE(z->child("TitleTF")) << "zoom screens show no caption";

    // No image: nothing to show and nothing waits for one.
    t.backKey();
    t.settle(600);
    z = openZoom(QString());
    ASSERT_TRUE(z);
    EXPECT_FALSE(z->imgContainer());
    EXPECT_FALSE(t.messages->preloaderShown());
    EXPECT_TRUE(t.debugText().contains("zoom page without an image"));
}

TEST_F(ZoomTest, PinchZoomsAboutTheFingersAndEndsInBounds)
{
    const auto z = openZoom("images/g/big.jpg");
    ASSERT_TRUE(z && z->takesGestures());
    const NodePtr box = z->imgContainer();
    const double Sw = z->stageSize().width(), Sh = z->stageSize().height();
    const QPointF c = at(150, 200);
    // This is the spot of the image, in its own coordinates, that lies under the fingers before
    // the pinch. Mapped back through the new transform it must land on c again.
    const QPointF under = box->globalToLocal(c);
    pinch(c, 100, 250);
    EXPECT_NEAR(box->scaleX(), 2.5, 1e-9);
    EXPECT_NEAR((box->localToGlobal(under) - c).manhattanLength(), 0, 1e-6) << "the point under the fingers stays";
    t.settle(600);
    // At scale 2.5 an image of width W may move between Sw - 2.5 * W and 0. With both widths at
    // 400 that is -600 to 0: further left a gap would open at the right edge, above 0 one at the
    // left.
    EXPECT_GE(box->x(), Sw - 2.5 * box->bounds().right() - 1e-6);
    EXPECT_LE(box->x(), 0);

    // A y of NaN means that the case fixes no exact value, and the position is then checked
    // against its permitted range.
    struct Case {
        const char* name;
        std::function<void()> gesture;
        double scale, x, y;
    };
    // The image at scale 1: 800 x 1600 covering the stage.
    box->setTransform(QTransform());
    // The size is read after the transform has been reset. It covers the stage both ways, which
    // the ranges below depend on: on a smaller image the lower limit would lie above 0.
    const double imageW = box->bounds().right(), imageH = box->bounds().bottom();
    ASSERT_GE(imageW, Sw - 1e-6);
    ASSERT_GE(imageH, Sh - 1e-6);
    // The -3.5 comes from halving about x 5 with the image at -12: 5 + (-12 - 5) * 0.5 = -3.5.
    // Going back to scale 1 keeps that x. In the same case y would be 400 - 400 * 0.5 = 200, which
    // lies outside the range and returns to 0.
    const std::vector<Case> cases = {
        // Smaller than the stage: back to scale 1 at the origin, no gap left or top.
        {"pinch in", [&] { pinch(at(200, 300), 200, 100); }, 1, 0, 0},
        {"pinch in off centre", [&] { pinch(at(350, 600), 200, 80); }, 1, 0, 0},
        // Measured at the small size the range would be 0..S - W/2 and push the image
        // right, leaving a gap; at the size it settles at, -3.5 is inside it.
        {"pinch in with the image moved left",
         [&] { box->setTransform(QTransform(1, 0, 0, 1, -12, 0)); pinch(at(5, 400), 200, 100, true); }, 1, -3.5, 0},
        {"drag right and down", [&] { drag(at(100, 100), at(180, 160)); }, 1, 0, 0},
        {"drag up past the bottom", [&] { drag(at(200, 600), at(200, 100)); }, 1, 0, Sh - imageH},
        {"zoom then drag past the right edge", [&] { pinch(at(200, 300), 100, 200); drag(at(300, 300), at(20, 300)); },
         2, Sw - 2 * imageW, std::nan("")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The cases share one image, so each starts from scale 1 at the origin, whatever the one
        // before left behind.
        box->setTransform(QTransform());
        k.gesture();
        t.settle(700);
        EXPECT_NEAR(box->scaleX(), k.scale, 1e-6);
        EXPECT_NEAR(box->scaleY(), k.scale, 1e-6);
        EXPECT_NEAR(box->x(), k.x, 1e-6);
        if (!std::isnan(k.y)) {
            EXPECT_NEAR(box->y(), k.y, 1e-6);
        } else {
            // The image may rest anywhere as long as its top is not below the stage's top and its
            // bottom not above the stage's bottom.
            EXPECT_LE(box->y(), 0);
            EXPECT_GE(box->y(), Sh - imageH * k.scale - 1e-6);
        }
    }

    // The desktop's Ctrl+wheel pinches about the pointer.
    box->setTransform(QTransform());
    const QPointF p = at(100, 100);
    const QPointF pointed = box->globalToLocal(p);
    // The factors multiply, 1.5 * 1.5 = 2.25. The result is read without settling, so each step
    // must act at once and keep the point under the pointer in place.
    t.stage->pinchBy(p, 1.5, t.clock.nowMs());
    t.stage->pinchBy(p, 1.5, t.clock.nowMs());
    EXPECT_NEAR(box->scaleX(), 2.25, 1e-9);
    EXPECT_NEAR((box->localToGlobal(pointed) - p).manhattanLength(), 0, 1e-6);
}

TEST_F(ZoomTest, DoubleTapClosesAndTheImageSettlesHome)
{
    const auto z = openZoom("images/g/big.jpg");
    ASSERT_TRUE(z && z->takesGestures());
    const NodePtr box = z->imgContainer();
    // The pinch brings the image to about three times its size, so the return to scale 1 on
    // closing can be told from an image that never moved.
    pinch(at(200, 300), 100, 300);
    t.settle(600);
    ASSERT_GT(box->scaleX(), 2.5);
    const ScreenPtr zoomScreen = t.screens->current();

    // One tap does not close.
    t.tap(box);
    // The wait of 600 is longer than the double tap time of 300, which also keeps this tap from
    // pairing with the next one.
    t.settle(600);
    EXPECT_EQ(t.screens->current(), zoomScreen);

    // Two taps 100 ms apart fall within the 300 and count as a double tap.
    t.tap(box);
    t.clock.advance(100);
    t.tap(box);
    // Read right after the second tap, the scale is still close to 3. A jump straight to 1 would
    // fail here, even though the end state would be the same.
    EXPECT_NEAR(box->scaleX(), 3, 0.05) << "the settle tween has only begun";
    t.settle(1200);
    EXPECT_NE(t.screens->current(), zoomScreen);
    // The box is still held by the test, so its final transform can be read after its screen has
    // gone. The tween has to run to its end although the screen is closing.
    EXPECT_DOUBLE_EQ(box->scaleX(), 1);
    EXPECT_DOUBLE_EQ(box->x(), 0);
    EXPECT_DOUBLE_EQ(box->y(), 0);
}

} // namespace
