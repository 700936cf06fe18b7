/*
 * Checks how pictures get into display containers. A load is started against a fake image source,
 * the manual clock is advanced so that the answer arrives, and the test then reads the container's
 * children, the rendered pixels, the events or the recorded requests. Because loads finish on a
 * clock step, expectations placed before the step see the state before the answer. Further tests
 * take containers off the stage while a load is pending, resolve icon folders, and check which
 * server addresses become requests at all.
 */
#include "support/MessagingApp.h"
#include "Startup/Conf.h"
#include "Startup/FrameStates.h"
#include "Startup/Helper.h"
#include "Startup/Loaders.h"
#include "display/Renderer.h"
#include "display/Stage.h"

#include <gtest/gtest.h>

namespace {

// The three colours and the white stage background differ from one another by 255 in at least one
// channel, so the loose comparison in near() cannot mix them up.
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kHolder(0, 255, 0);

// Left half blue, right half red, 2:1.
QImage twoHalves(int w = 40, int h = 20)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // Everything starts red, then the columns below w / 2 are overwritten: with w = 40, columns 0
    // to 19 turn blue and 20 to 39 stay red.
    img.fill(kRed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            img.setPixelColor(x, y, kBlue);
    return img;
}

// The loaders member is initialized before the constructor body sets DOMAIN_ROOT, so the tests
// rely on the root being read when a load starts, not when Loaders is built. The known picture
// lies under that root, since an address outside it is refused before it reaches the fake.
struct LoadersApp : MessagingApp {
    LoadersApp()
    {
        app->config().DOMAIN_ROOT = QStringLiteral("https://img.test/");
        stage->setSize(QSize(400, 300));
        stage->setBackground(Qt::white);
        fakes.images->setAnyImage(QSize(), Qt::black); // only listed addresses answer
        fakes.images->add(QUrl(QStringLiteral("https://img.test/halves.png")), twoHalves());
    }

    // A 120 x 80 holder placed at (60, 30) on the stage, drawn in a light green so
    // the area shows where no image covers it.
    NodePtr holder(double w = 120, double h = 80, bool onStage = true)
    {
        auto parent = Node::create(QStringLiteral("row"));
        parent->setPosition(60, 30);
        auto c = Node::create(QStringLiteral("imgCont"));
        c->graphics().beginFill(kHolder, 1);
        c->graphics().drawRect(0, 0, w, h);
        parent->addChild(c);
        if (onStage)
            stage->addChild(parent);
        // The caller receives only the child, so this list keeps the row alive when it is created
        // off the stage or taken off it later.
        keep.push_back(parent);
        return c;
    }

    // The colour at a point of the container (rendered stage).
    QColor at(const QImage& img, double x, double y) const { return img.pixelColor(int(60 + x), int(30 + y)); }
    // The frame is prepared before drawing, so the picture reflects the tree as it stands at the
    // call. The result is in stage pixels; at() adds the row's offset, which makes container point
    // (1, 11) stage pixel (61, 41).
    QImage render()
    {
        stage->prepareFrame();
        return renderer.renderStage(*stage);
    }

    Renderer renderer;
    Loaders loaders{*app};
    std::vector<NodePtr> keep;
};

// Smooth scaling blends a few pixels at colour edges: compare with a tolerance.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

int countTrue(const QList<bool>& l)
{
    return int(std::count(l.begin(), l.end(), true));
}

} // namespace

TEST(LoadersTest, ScaleModesAndAlignmentByPixels)
{
    // The image is 40 x 20 (left half blue); the area is 120 x 80 unless given.
    struct Case {
        // The scale and alignment names are passed to loadImage as they are, so a row can hold an
        // empty or unknown name to check the defaults.
        const char* scale;
        const char* v;
        const char* h;
        bool crop;
        QRectF image;  // where the image shows, container units
        double split;  // x where blue turns red
        // An area of 0 x 0 makes loadImage use the container's own size, here 120 x 80.
        QSizeF area = {0, 0};
    };
    // For 40 x 20 in 120 x 80 the factors are 3 and 4. Inside takes 3, giving 120 x 60 with 20
    // units to spare: top is 0, center 10, bottom 20. Outside takes 4, giving 160 x 80 with 40
    // units too many: the split is at 80 for left, 60 for center and 40 for right. In the 100 x 20
    // area the inside factor is 1, so a right-aligned image starts at 60.
    const Case cases[] = {
        {"proportionalInside", "top", "center", true, {0, 0, 120, 60}, 60},
        {"proportionalInside", "center", "left", true, {0, 10, 120, 60}, 60},
        {"proportionalInside", "bottom", "right", true, {0, 20, 120, 60}, 60},
        {"", "", "", true, {0, 10, 120, 60}, 60},                     // the defaults
        {"fill", "middle", "centre", true, {0, 10, 120, 60}, 60},     // unknown names: the defaults
        {"proportionalInside", "top", "right", true, {60, 0, 40, 20}, 80, {100, 20}},
        {"proportionalInside", "top", "left", true, {0, 0, 40, 20}, 20, {100, 20}},
        {"proportionalInside", "top", "center", true, {30, 0, 40, 20}, 50, {100, 20}},
        {"proportionalOutside", "center", "left", true, {0, 0, 120, 80}, 80},
        {"proportionalOutside", "center", "center", true, {0, 0, 120, 80}, 60},
        {"proportionalOutside", "center", "right", true, {0, 0, 120, 80}, 40},
        {"proportionalOutside", "center", "right", false, {-40, 0, 160, 80}, 40},
        {"stretch", "bottom", "right", true, {0, 0, 120, 80}, 60},
    };
    for (const Case& c : cases) {
        // Each case gets its own app, so the child count and the pixels cannot carry over from the
        // case before.
        LoadersApp t;
        auto cont = t.holder();
        t.loaders.loadImage(QStringLiteral("https://img.test/halves.png"), 0, cont, c.area.width(), c.area.height(),
                            {}, QString::fromLatin1(c.scale), QString::fromLatin1(c.v), QString::fromLatin1(c.h),
                            false, {}, false, c.crop);
        t.clock.advance(1);
        const QString what = QStringLiteral("%1 %2 %3 crop=%4").arg(c.scale, c.v, c.h).arg(c.crop);
        ASSERT_EQ(cont->numChildren(), 1) << what.toStdString();
        EXPECT_EQ(cont->childAt(0)->name(), QStringLiteral("imgLoader"));
        const QImage img = t.render();
        const QRectF r = c.image;
        const auto expect = [&](double x, double y, const QColor& want, const char* where) {
            EXPECT_TRUE(near(t.at(img, x, y), want))
                << what.toStdString() << " " << where << " (" << x << ", " << y << ")";
        };
        // The sample points sit slightly inside the image, and 4 units to either side of the
        // split, to keep clear of the pixels that smooth scaling blends.
        expect(r.left() + 1, r.top() + 1, kBlue, "top left");
        expect(c.split - 4, r.bottom() - 2, kBlue, "left of split");
        expect(c.split + 4, r.top() + 1, kRed, "right of split");
        expect(r.right() - 2, r.bottom() - 2, kRed, "bottom right");
        // The holder's green can be seen next to the image only where the image leaves room inside
        // the container, so these probes are skipped when it reaches the edge. At top = 0, for
        // example, the point above would already lie on the white stage.
        if (r.top() >= 2)
            expect(r.center().x(), r.top() - 2, kHolder, "above");
        if (r.bottom() <= 78)
            expect(r.center().x(), r.bottom() + 1, kHolder, "below");
        if (r.left() >= 2)
            expect(r.left() - 2, r.center().y(), kHolder, "left");
        // Never outside the area when cropped; beyond it when not.
        expect(-3, 40, c.crop ? QColor(Qt::white) : kBlue, "left of the area");
    }
}

TEST(LoadersTest, ScaledContainerGetsDevicePixels)
{
    LoadersApp t;
    auto cont = t.holder();
    // The scale sits on the row, not on the container, so the loader has to take the scale of the
    // ancestors into account.
    cont->parent()->setScale(2.5);
    t.loaders.loadImage(QStringLiteral("https://img.test/halves.png"), 0, cont, 0, 0, QStringLiteral("photo"));
    t.clock.advance(1);
    ASSERT_EQ(t.fakes.images->requests().size(), 1);
    // The 120 x 80 container at scale 2.5 covers 300 x 200 device pixels, and that is the size
    // asked of the image source.
    EXPECT_EQ(t.fakes.images->requests()[0].area, QSize(300, 200));
    auto img = cont->child(QStringLiteral("photo"));
    ASSERT_TRUE(img);
    ASSERT_EQ(img->graphics().items().size(), 1u);
    // Placement stays in container units, 120 x 60 centred at y = 10, while the bitmap keeps the
    // finer 300 x 150 pixels: a 2:1 picture fitted into 300 x 200.
    EXPECT_EQ(img->graphics().items()[0].rect, QRectF(0, 10, 120, 60));
    EXPECT_EQ(img->graphics().items()[0].image.size(), QSize(300, 150));
}

TEST(LoadersTest, EventBeforeFadeAndErrorEvents)
{
    LoadersApp t;
    auto cont = t.holder();
    QStringList events;
    // -1 cannot be a real alpha, so it shows if no event ever found a child to read.
    double alphaAtEvent = -1;
    // The last two names are what would be dispatched if an empty event name were used as it
    // stands, on success and on failure. Listening for them lets the end of the test prove that a
    // load without an event name stays silent.
    for (const char* name : {"imgLoaded", "imgLoaded_error", "", "_error"})
        cont->addListener(QString::fromLatin1(name), [&, name](Event&) {
            events << QString::fromLatin1(name);
            if (cont->numChildren() > 0)
                alphaAtEvent = cont->childAt(cont->numChildren() - 1)->alpha();
        });

    t.loaders.loadImage(QStringLiteral("https://img.test/halves.png"), 0.5, cont, 0, 0, {}, {}, {}, {}, false,
                        QStringLiteral("imgLoaded"));
    EXPECT_TRUE(events.isEmpty()) << "loads never complete inside the call";
    t.clock.advance(1);
    EXPECT_EQ(events, QStringList{QStringLiteral("imgLoaded")});
    EXPECT_EQ(alphaAtEvent, 0.0) << "the event comes before the fade starts";
    auto img = cont->childAt(0);
    // The fade lasts 0.5 s. At 250 ms it must be under way, with wide bounds because the shape of
    // the curve is not pinned down; 300 ms later it is past its end and alpha must be exactly 1.
    t.clock.advance(250);
    EXPECT_GT(img->alpha(), 0.1);
    EXPECT_LT(img->alpha(), 0.99);
    t.clock.advance(300);
    EXPECT_EQ(img->alpha(), 1.0);

    // No fade: shown at once.
    events.clear();
    t.loaders.loadImage(QStringLiteral("https://img.test/halves.png"), 0, cont, 0, 0, {}, {}, {}, {}, false,
                        QStringLiteral("imgLoaded"));
    t.clock.advance(1);
    EXPECT_EQ(alphaAtEvent, 1.0);

    // A failure: "_error" after the event name, nothing added.
    events.clear();
    // Earlier loads have already left children here, so the failed load is judged by an unchanged
    // count, not by an empty container.
    const int before = cont->numChildren();
    t.loaders.loadImage(QStringLiteral("https://img.test/missing.png"), 0.5, cont, 0, 0, {}, {}, {}, {}, false,
                        QStringLiteral("imgLoaded"));
    t.clock.advance(1);
    EXPECT_EQ(events, QStringList{QStringLiteral("imgLoaded_error")});
    EXPECT_EQ(cont->numChildren(), before);

    // Without an event name nothing is dispatched, on success or failure.
    events.clear();
    t.loaders.loadImage(QStringLiteral("https://img.test/halves.png"), 0, cont);
    t.loaders.loadImage(QStringLiteral("https://img.test/missing.png"), 0, cont);
    t.clock.advance(1);
    EXPECT_TRUE(events.isEmpty()) << events.join(',').toStdString();
}

TEST(LoadersTest, AlternateAddressAndNoFade)
{
    LoadersApp t;
    auto cont = t.holder();
    int loaded = 0;
    cont->addListener(QStringLiteral("done"), [&](Event&) { ++loaded; });
    // The first address is not registered with the fake and fails, which makes the second one
    // supply the picture. The name "ignored" and the 0.5 s fade are passed on purpose: the child
    // must still be called imgLoader and be opaque at once. The final true must show up as noCache
    // in the request.
    t.loaders.loadImageAlternate(QStringLiteral("https://img.test/missing.png"),
                                 QStringLiteral("https://img.test/halves.png"), 0.5, cont, 0, 0,
                                 QStringLiteral("ignored"), {}, {}, {}, false, QStringLiteral("done"), true);
    t.clock.advance(1);
    EXPECT_EQ(loaded, 1);
    ASSERT_EQ(cont->numChildren(), 1);
    EXPECT_EQ(cont->childAt(0)->name(), QStringLiteral("imgLoader"));
    EXPECT_EQ(cont->childAt(0)->alpha(), 1.0);
    EXPECT_TRUE(t.fakes.images->requests()[0].noCache);
    // The picture is fitted to 120 x 60 at y = 10, so (1, 11) lies just inside its blue top left
    // corner.
    EXPECT_TRUE(near(t.at(t.render(), 1, 11), kBlue));
}

TEST(LoadersTest, LateLoadsIntoGoneContainersDoNothing)
{
    LoadersApp t;
    // The delay leaves a gap between request and answer in which the containers can be moved,
    // hidden or destroyed. What decides is whether the container is on the stage when the answer
    // comes, not when the load was started.
    t.fakes.images->setDelay(500);
    const QString url = QStringLiteral("https://img.test/halves.png");

    auto removed = t.holder();
    auto hidden = t.holder();
    auto offStage = t.holder();
    auto notYetAdded = t.holder(120, 80, false);
    // Taken out of its row, this container has no parent at all when its load starts; the local
    // pointer keeps it alive.
    notYetAdded->removeFromParent();
    QList<bool> fired(4, false);
    const NodePtr all[] = {removed, hidden, offStage, notYetAdded};
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the listener runs after the loop has ended, while
        // fired outlives the clock step that triggers it.
        all[i]->addListener(QStringLiteral("imgLoaded"), [&fired, i](Event&) { fired[i] = true; });
        t.loaders.loadImage(url, 0.3, all[i], 0, 0, {}, {}, {}, {}, false, QStringLiteral("imgLoaded"));
    }

    // One destroyed outright: only a weak reference was left to it.
    std::weak_ptr<Node> destroyedWeak;
    {
        auto destroyed = Node::create(QStringLiteral("gone"));
        destroyed->graphics().drawRect(0, 0, 10, 10);
        t.stage->addChild(destroyed);
        destroyedWeak = destroyed;
        t.loaders.loadImage(url, 0.3, destroyed, 0, 0, {}, {}, {}, {}, false, QStringLiteral("imgLoaded"));
        t.loaders.iconpack(QStringLiteral("icon"), destroyed, QStringLiteral("pack"));
        // The stage and the local pointer are the owners known here. Once both have let go, the
        // node must be gone although two requests for it are pending, which shows that neither
        // loadImage nor iconpack keeps a container alive.
        destroyed->removeFromParent();
    }
    EXPECT_TRUE(destroyedWeak.expired());

    removed->removeFromParent();
    hidden->setVisible(false);
    // The container itself still has a parent here, so checking only for a direct parent would not
    // be enough: the whole chain up to the stage counts.
    offStage->parent()->removeFromParent(); // its row left the stage with it
    t.stage->addChild(notYetAdded);         // added after the load started: fine

    // The answers are due at 500 ms, so this step covers them and the 0.3 s fade that follows.
    t.clock.advance(1000);
    EXPECT_EQ(removed->numChildren(), 0);
    EXPECT_FALSE(fired[0]);
    EXPECT_EQ(hidden->numChildren(), 1) << "a hidden container still gets its image";
    EXPECT_TRUE(fired[1]);
    EXPECT_EQ(offStage->numChildren(), 0);
    EXPECT_FALSE(fired[2]);
    EXPECT_EQ(notYetAdded->numChildren(), 1);
    EXPECT_TRUE(fired[3]);
    EXPECT_EQ(countTrue(fired), 2);
}

TEST(LoadersTest, AnswersAfterTheServiceIsGoneDoNothing)
{
    LoadersApp t;
    t.fakes.images->setDelay(100);
    auto cont = t.holder();
    {
        // This second service ends with the block, before its answer at 100 ms, while the
        // container stays on the stage. The answer therefore has a valid place to go and must
        // still be dropped, without touching the destroyed object.
        Loaders shortLived(*t.app);
        shortLived.loadImage(QStringLiteral("https://img.test/halves.png"), 0, cont);
    }
    t.clock.advance(200);
    EXPECT_EQ(cont->numChildren(), 0);
}

namespace {

// Stands in for a target with frames: being a Node it can go on the stage, and its FrameStates
// overrides count how often the load action reaches it.
class CountingStates : public Node, public FrameStates {
public:
    void nextFrame() override { ++next; }
    void play() override { ++plays; }
    int next = 0;
    int plays = 0;
};

} // namespace

TEST(LoadersTest, IconPackRules)
{
    LoadersApp t;
    t.app->config().DOMAIN_ROOT = QStringLiteral("http://127.0.0.1:8080/");
    // The folder argument has three forms: std::nullopt means no icon at all, an empty string
    // means the folder set here, and other text names the folder itself.
    t.conf->Params.set(QStringLiteral("default_icons_folder"), QStringLiteral("icons_default"));
    const QString base = QStringLiteral("http://127.0.0.1:8080/images/");
    t.fakes.images->add(QUrl(base + QStringLiteral("icons_default/page_preloader.png")), twoHalves());
    t.fakes.images->add(QUrl(base + QStringLiteral("icons_dark/item_icon_favorite.png")), twoHalves(20, 20));

    // No folder: nothing is loaded and the container is left alone.
    auto untouched = t.holder(40, 40);
    t.loaders.iconpack(QStringLiteral("item_icon_favorite"), untouched, std::nullopt);
    t.clock.advance(1);
    EXPECT_TRUE(t.fakes.images->requests().isEmpty());
    EXPECT_TRUE(untouched->parent());
    EXPECT_EQ(untouched->numChildren(), 0);

    // The empty folder is the default one; the load action moves the target on.
    auto states = std::make_shared<CountingStates>();
    t.stage->addChild(states);
    auto spinner = t.holder(40, 20);
    // The action is chosen by name: "nextFrame" and "play" each have to reach their own method
    // once, after the picture has loaded. Both loads share one target, so the two counters show
    // that the names are not mixed up.
    t.loaders.iconpack(QStringLiteral("page_preloader"), spinner, QString(), {}, {}, {}, QStringLiteral("nextFrame"),
                       states);
    auto player = t.holder(40, 20);
    t.loaders.iconpack(QStringLiteral("page_preloader"), player, QString(), {}, {}, {}, QStringLiteral("play"), states);
    t.clock.advance(1);
    ASSERT_EQ(t.fakes.images->requests().size(), 2);
    EXPECT_EQ(t.fakes.images->requests()[0].url.toString(), base + QStringLiteral("icons_default/page_preloader.png"));
    // Icons are requested uncropped, and for the size of their own container.
    EXPECT_FALSE(t.fakes.images->requests()[0].crop);
    EXPECT_EQ(t.fakes.images->requests()[0].area, QSize(40, 20));
    EXPECT_EQ(spinner->numChildren(), 1);
    EXPECT_EQ(states->next, 1);
    EXPECT_EQ(states->plays, 1);

    // A named folder, fitted as asked, not faded.
    auto fav = t.holder(40, 20);
    t.loaders.iconpack(QStringLiteral("item_icon_favorite"), fav, QStringLiteral("icons_dark"), {}, {},
                       QStringLiteral("right"));
    t.clock.advance(1);
    ASSERT_EQ(fav->numChildren(), 1);
    EXPECT_EQ(fav->childAt(0)->alpha(), 1.0);
    // A 20 x 20 icon fits the 40 x 20 holder at its own size, so aligning it right puts it at x =
    // 40 - 20 = 20.
    EXPECT_EQ(fav->childAt(0)->graphics().items()[0].rect, QRectF(20, 0, 20, 20));

    // A failing icon takes its container out, so no empty box remains.
    auto missing = t.holder(40, 20);
    // The row is fetched before the load, because after the failure the container no longer has a
    // parent to ask.
    auto row = missing->parentPtr();
    t.loaders.iconpack(QStringLiteral("no_such_icon"), missing, QStringLiteral("icons_dark"), {}, {}, {},
                       QStringLiteral("nextFrame"), states);
    t.clock.advance(1);
    EXPECT_FALSE(missing->parent());
    EXPECT_EQ(row->numChildren(), 0);
    EXPECT_EQ(states->next, 1) << "no action after a failure";
}

TEST(LoadersTest, IconAddressKeepsNamesInTheirSegments)
{
    LoadersApp t;
    t.app->config().DOMAIN_ROOT = QStringLiteral("https://app.selvor.it/");
    // In the icon name, "?" and "#" are escaped, as they would otherwise start a query or a
    // fragment and cut the path short. The slash in the folder stays a separator, so a pack can
    // lie in a subfolder.
    EXPECT_EQ(t.loaders.iconAddress(QStringLiteral("a?b#c"), QStringLiteral("pack/dark")),
              QStringLiteral("https://app.selvor.it/images/pack/dark/a%3Fb%23c.png"));
    EXPECT_EQ(t.loaders.iconAddress(QStringLiteral("x"), std::nullopt), QString());
    // Without a configuration the default folder is empty.
    EXPECT_EQ(t.loaders.iconAddress(QStringLiteral("x"), QString()), QStringLiteral("https://app.selvor.it/images//x.png"));
}

// Addresses a server may send for its images, and where each leads: dot segments are
// resolved, and whatever would leave the server base URL's path is never asked for.
TEST(LoadersTest, ServerAddressesStayUnderTheBasePath)
{
    struct Case {
        const char* root;
        const char* address;
        const char* asked; // "" when refused
    };
    // Escaped dots count as dots, and an escaped slash or a backslash counts as a separator. From
    // /app/images/, one step up still lands in /app/ and is accepted, while two steps leave it and
    // are refused. Scheme, host and port have to match the root as well. The last row, an app:
    // address for a bundled file, comes back unchanged.
    const Case cases[] = {
        {"https://s.test/app/", "https://s.test/app/images/a.png", "https://s.test/app/images/a.png"},
        {"https://s.test/app/", "https://s.test/app/images/./x/../a.png", "https://s.test/app/images/a.png"},
        {"https://s.test/app/", "https://s.test/app/images/%2e%2E/a.png", "https://s.test/app/a.png"},
        {"https://s.test/app/", "https://s.test/app/images/x/..", "https://s.test/app/images/"},
        {"https://s.test/app/", "https://s.test/app/a.png?v=2", "https://s.test/app/a.png?v=2"},
        {"https://s.test/app/", "https://s.test/app/images/../../etc/passwd", ""},
        {"https://s.test/app/", "https://s.test/app/../etc/passwd", ""},
        {"https://s.test/app/", "https://s.test/app/%2e%2e/etc/passwd", ""},
        {"https://s.test/app/", "https://s.test/app/.%2E/etc/passwd", ""},
        {"https://s.test/app/", "https://s.test/app/images/..%2f..%2fetc/passwd", ""},
        {"https://s.test/app/", "https://s.test/app/images/..\\..\\etc/passwd", ""},
        {"https://s.test/app/", "https://s.test/app/images/..%5c..%5cetc/passwd", ""},
        {"https://s.test/app/", "https://s.test/app/images//../../etc/passwd", ""},
        {"https://s.test/app/", "https://s.test/other/a.png", ""},
        {"https://s.test/app/", "https://evil.test/app/a.png", ""},
        {"https://s.test/app/", "http://s.test/app/a.png", ""},
        {"https://s.test/app/", "https://s.test:8443/app/a.png", ""},
        {"https://s.test/", "https://s.test///evil.test/a.png", ""}, // "//evil.test/a.png" joined to the base
        {"https://s.test/", "https://s.test/https://evil.test/a.png", ""},
        {"https://s.test/", "https://s.test/images/../../etc/passwd", ""},
        {"https://s.test/", "app:/assets/preloader/preloader_background.png", "app:/assets/preloader/preloader_background.png"},
    };
    for (const Case& c : cases) {
        QString why;
        const QUrl asked = Helper::serverResource(QUrl(QString::fromUtf8(c.address)), QString::fromUtf8(c.root), &why);
        // The fully encoded form is compared so that escapes left in the result are visible and
        // not decoded for display.
        EXPECT_EQ(asked.toString(QUrl::FullyEncoded), QString::fromUtf8(c.asked)) << c.address;
        // *c.asked is the first character, which is zero for an empty string. A reason must
        // therefore be given exactly when the address is refused.
        EXPECT_EQ(why.isEmpty(), *c.asked != 0) << c.address;
    }

    // A view that loads one: no request, a debug message, the failure a view expects;
    // a refused address falls back to an alternative that is the server's.
    LoadersApp t;
    QStringList debugs;
    t.app->setDebugHook([&](const QString&, const QString& text) { debugs << text; });
    auto cont = t.holder();
    int errors = 0;
    cont->addListener(QStringLiteral("loaded_error"), [&](Event&) { ++errors; });
    // The root here is the bare host, so the second ".." would climb above it. The refusal is
    // reported like a failed load, through the "_error" event on a later clock step, so a view
    // needs no separate handling.
    t.loaders.loadImage(QStringLiteral("https://img.test/images/../../etc/passwd"), 0, cont, 0, 0, {}, {}, {}, {},
                        false, QStringLiteral("loaded"));
    EXPECT_EQ(errors, 0) << "a failure is never told inside the call";
    t.clock.advance(1);
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(t.fakes.images->requests().isEmpty());
    ASSERT_EQ(debugs.size(), 1);
    EXPECT_TRUE(debugs[0].startsWith("image refused (a path that climbs out of the server's)")) << debugs[0].toStdString();

    // With the first address refused, the alternative becomes the main address of the one request
    // and no fallback is left. Its "./" is resolved before the request is made.
    t.loaders.loadImageAlternate(QStringLiteral("https://evil.test/a.png"), QStringLiteral("https://img.test/./halves.png"),
                                 0, cont, 0, 0, {}, {}, {}, {}, false, QStringLiteral("loaded"));
    t.clock.advance(1);
    ASSERT_EQ(t.fakes.images->requests().size(), 1);
    EXPECT_EQ(t.fakes.images->requests()[0].url, QUrl("https://img.test/halves.png"));
    EXPECT_TRUE(t.fakes.images->requests()[0].fallbackUrl.isEmpty());
    EXPECT_EQ(cont->numChildren(), 1);
}
