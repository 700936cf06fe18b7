/*
 * Checks the path from a JSON template to a live view: TemplateRegistry reads and validates the
 * templates, ViewFactory builds a node tree from them, and the tree is then measured, tweened or
 * rendered on a test stage. A fixture loads the packaged templates and registers the core views
 * before each test, and tests that need special layouts fill a registry of their own. Problems are
 * expected as messages, with a missing view or a left-out child, not as a crash. The last tests
 * cover two views that change over time, driven by a test clock that moves only when told.
 */
#include "display/TextField.h"
#include "display/TwoStateView.h"
#include "runtime/Tween.h"
#include "display/ViewFactory.h"
#include "support/StageFixture.h"
#include "views/CoreViews.h"
#include "views/SplashPreloader.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// The members are built in declaration order, so fonts and templates exist before the factory that
// is given them and are destroyed after it. The constructor body then fills them, so every test
// starts with the packaged templates loaded and the core views registered.
struct TemplatesTest : ::testing::Test {
    TemplatesTest()
    {
        fonts.registerFrom();
        loadErrors = templates.loadFolder();
        registerCoreViews(factory);
    }
    // Parses JSON that a test expects to be valid. GoogleTest's ASSERT macros can't be used in a
    // function that returns a value, so a failure is recorded with EXPECT and an empty Template is
    // returned to let the test go on.
    Template parsed(const char* json)
    {
        QStringList errors;
        auto t = TemplateRegistry::parse(QByteArray(json), "test.json", &errors);
        EXPECT_TRUE(t.has_value()) << errors.join('\n').toStdString();
        return t.value_or(Template());
    }

    Fonts fonts;
    TemplateRegistry templates;
    QStringList loadErrors;
    // Messages from the shared factory gather here. Several tests reuse the list for factories of
    // their own, so a count covers everything reported since the test began.
    QStringList debug;
    ViewFactory factory{fonts, templates, [this](const QString& m) { debug << m; }};
    StageFixture f{QSize(400, 800)};
};

TEST_F(TemplatesTest, ThePackagedTemplatesAreValid)
{
    EXPECT_TRUE(loadErrors.isEmpty()) << loadErrors.join('\n').toStdString();
    for (const char* name : {"SplashPreloader", "rowDivider", "sideDivider", "NoConnBox", "NoConnectionBox",
                             "pagePreloaderForeground", "preloader_problem_row", "PagePreloader", "Toast"})
        EXPECT_TRUE(templates.contains(name)) << name;
    // Every one of them instantiates.
    for (const QString& name : templates.names())
        EXPECT_NE(factory.create(name), nullptr) << name.toStdString();
    // An instance that can't be resolved is left out with a message while its parent is still
    // built, so the non-null results above are not enough by themselves.
    EXPECT_TRUE(debug.isEmpty()) << debug.join('\n').toStdString();
}

// The app lists the templates at start and reads each when a view first needs it: the
// same templates, and a bad file's problems are told when it is asked for, once.
TEST_F(TemplatesTest, ListedTemplatesAreReadWhenFirstAskedFor)
{
    TemplateRegistry listed;
    QStringList told;
    // The path with ":/" points into the Qt resources. Only the names are gathered here, and the
    // callback is kept because problems turn up later, when a template is read.
    listed.indexFolder(QStringLiteral(":/assets/templates"), [&](const QString& m) { told << m; });
    EXPECT_EQ(listed.names(), templates.names());
    ViewFactory made(fonts, listed, [&](const QString& m) { told << m; });
    for (const QString& name : listed.names())
        EXPECT_NE(made.create(name), nullptr) << name.toStdString();
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The assertion leaves only this lambda if the file can't be opened, not the whole test. The
    // QFile closes at the end of each call, so the text is on disk before the folder is indexed.
    const auto write = [&](const char* file, const QByteArray& text) {
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // The three files cover a good template that refers to a bad one, a file that is valid JSON
    // but not an object, and a template whose name differs from its file's name.
    write("good.json", R"({"name": "good", "children": [{"kind": "instance", "template": "broken"}]})");
    write("broken.json", "[1, 2]");
    write("other.json", R"({"name": "good"})");
    TemplateRegistry own;
    own.indexFolder(dir.path(), [&](const QString& m) { told << m; });
    EXPECT_TRUE(told.isEmpty()) << "nothing is read before it is asked for";
    // The list is made from the file names alone, so "other" appears although its content says
    // "good", and "broken" appears although it can't be used.
    EXPECT_EQ(own.names(), (QStringList{"broken", "good", "other"}));
    EXPECT_NE(own.find("good"), nullptr);
    // Being listed is not enough: contains() gives false for a name whose file turns out to be
    // bad.
    EXPECT_FALSE(own.contains("broken"));
    EXPECT_EQ(own.find("other"), nullptr);
    EXPECT_EQ(own.find("broken"), nullptr);
    // "broken" is asked for through both contains() and find(), yet it is reported once. The
    // second message belongs to other.json.
    EXPECT_EQ(told.size(), 2) << told.join('\n').toStdString();
    EXPECT_TRUE(told.join('\n').contains("broken.json: not a JSON object")) << told.join('\n').toStdString();
    EXPECT_TRUE(told.join('\n').contains("other.json: holds template \"good\"")) << told.join('\n').toStdString();
    ViewFactory ownViews(fonts, own, [&](const QString& m) { told << m; });
    EXPECT_NE(ownViews.create("good"), nullptr) << "its broken instance is left out with a message";
}

TEST_F(TemplatesTest, BadTemplatesAreRefusedWithTheReason)
{
    struct Case {
        const char* json;
        // Part of the expected message, so the rest of its wording may change freely.
        const char* reason;
    };
    // Each row is meant to break one rule, so the reason found shows that the right check refused
    // it. The mask rows, for example, cover a missing sibling, a mask on itself, one mask used
    // twice and a mask that is masked.
    const Case cases[] = {
        {"[1, 2]", "not a JSON object"},
        {R"({"name": "x", "children": [{"kind": "blob"}]})", "unknown kind \"blob\""},
        {R"({"name": "x", "children": [{"name": "a", "kind": "rect", "width": 1, "height": 1, "colour": "#000000"}]})",
         "unknown key \"colour\""},
        {R"({"name": "x", "children": [{"kind": "rect", "width": 0, "height": 5}]})", "needs a width and a height"},
        {R"({"name": "x", "children": [{"kind": "rect", "width": 1, "height": 1, "fill": "red"}]})", "colour"},
        {R"({"name": "x", "children": [{"kind": "rect", "width": 1, "height": 1, "alpha": 2}]})", "out of range"},
        {R"({"name": "x", "children": [{"name": "a", "kind": "container"}, {"name": "a", "kind": "container"}]})",
         "two children named \"a\""},
        {R"({"name": "x", "children": [{"kind": "text", "width": 9, "height": 9, "autoSize": "middle"}]})", "autoSize"},
        {R"({"name": "x", "children": [{"kind": "text", "width": 9, "height": 9, "format": {"size": "big"}}]})",
         "must be a number"},
        {R"({"name": "x", "children": [{"kind": "twoState", "states": [{"kind": "container"}]}]})", "exactly two"},
        {R"({"name": "x", "children": [{"kind": "instance"}]})", "needs a \"template\""},
        {R"({"name": "x", "children": [{"kind": "gradient", "width": 1, "height": 1, "stops": []}]})", "two stops"},
        {R"({"name": "x", "registration": "middle"})", "registration"},
        {R"({"name": "../evil"})", "identifier"},
        {R"({"name": "x", "children": [{"kind": "ellipse", "width": 4}]})", "needs a width and a height"},
        {R"({"name": "x", "children": [{"name": "a", "kind": "container", "mask": "nothing"}]})",
         "no sibling named \"nothing\""},
        {R"({"name": "x", "children": [{"name": "a", "kind": "container", "mask": "a"}]})", "can't mask itself"},
        {R"({"name": "x", "children": [{"name": "m", "kind": "container"}, {"name": "a", "kind": "container",
             "mask": "m"}, {"name": "b", "kind": "container", "mask": "m"}]})",
         "masks more than one"},
        {R"({"name": "x", "children": [{"name": "m", "kind": "container", "mask": "n"},
             {"name": "n", "kind": "container"}, {"name": "a", "kind": "container", "mask": "m"}]})",
         "a mask can't have a mask"},
        {R"({"name": "x", "children": [{"name": "a", "kind": "container", "mask": 3}]})", "must be a text"},
    };
    for (const auto& c : cases) {
        QStringList errors;
        EXPECT_FALSE(TemplateRegistry::parse(QByteArray(c.json), "bad.json", &errors).has_value()) << c.json;
        // A refusal alone would not prove much, since a typing error in the row would also be
        // refused. The reason must match as well.
        EXPECT_TRUE(errors.join('\n').contains(c.reason)) << c.json << "\n" << errors.join('\n').toStdString();
    }

    TemplateRegistry reg;
    // Each of these is valid by itself, as parsing one template can't tell which others will
    // exist. References can be checked only once all of them have been added, which is what
    // checkReferences() is for.
    reg.add(parsed(R"({"name": "A", "children": [{"kind": "instance", "template": "B"}]})"));
    reg.add(parsed(R"({"name": "B", "children": [{"kind": "instance", "template": "A"}]})"));
    reg.add(parsed(R"({"name": "C", "children": [{"kind": "instance", "template": "Missing"}]})"));
    const QString errors = reg.checkReferences().join('\n');
    EXPECT_TRUE(errors.contains("A > B > A")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("unknown template \"Missing\"")) << errors.toStdString();
    // Even so, building a cycle ends with a message, not a crash.
    ViewFactory cyclic(fonts, reg, [this](const QString& m) { debug << m; });
    // The outer view is still returned. Only the nesting is cut off, with the message checked
    // below.
    EXPECT_NE(cyclic.create("A"), nullptr);
    EXPECT_TRUE(debug.join('\n').contains("nest too deep"));
}

TEST_F(TemplatesTest, TheNoConnectionOverlayHasItsNamedChildrenAndSizes)
{
    auto box = factory.create("NoConnBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->name(), "NoConnBox");
    EXPECT_EQ(box->numChildren(), 1) << "the dark layer; its content comes when it shows";
    auto content = factory.create("NoConnectionBox");
    ASSERT_NE(content, nullptr);
    auto img = content->child("imgCont");
    auto title = std::dynamic_pointer_cast<TextField>(content->child("titleTF"));
    auto subtitle = std::dynamic_pointer_cast<TextField>(content->child("subtitleTF"));
    // The casts give null if a child is missing or is not a text field, so the test stops here
    // before the pointers are used.
    ASSERT_TRUE(img && title && subtitle);
    EXPECT_DOUBLE_EQ(img->width(), 100);
    EXPECT_DOUBLE_EQ(img->height(), 100);
    // Drawn centred on its reference point: the 300-wide content spans -150 ... 150.
    EXPECT_DOUBLE_EQ(content->bounds().left(), -150);
    // At 100 wide, a left edge at -50 puts the image's middle on the reference point.
    EXPECT_DOUBLE_EQ(img->x(), -50);
    EXPECT_EQ(title->defaultTextFormat().font, "standard-bold");
    EXPECT_EQ(title->defaultTextFormat().size, 30);
    EXPECT_EQ(title->autoSize(), TextAutoSize::Center);
    EXPECT_TRUE(subtitle->wordWrap());
    // The centred title keeps its centre as its text grows.
    title->setText("Problemi di Connettività");
    // The reference point is at 0, so x plus half the width must stay 0 however wide the new text
    // is. The tolerance allows for rounding in the text's measured width.
    EXPECT_NEAR(title->x() + title->width() / 2, 0, 1e-9);
    EXPECT_DOUBLE_EQ(box->child("background")->width(), 400);
}

TEST_F(TemplatesTest, RegistrationPointsAndInstanceSizes)
{
    auto row = factory.create("rowDivider");
    ASSERT_NE(row, nullptr);
    // With the reference point at the bottom centre, a 400 by 1 view starts at x = -400 / 2 = -200
    // and y = -1.
    EXPECT_EQ(row->bounds(), QRectF(-200, -1, 400, 1));
    auto side = factory.create("sideDivider");
    // Here the reference point is the middle of the left edge: x starts at 0 and the height of 100
    // runs from -50 to 50.
    EXPECT_EQ(side->bounds(), QRectF(0, -50, 1, 100));
    auto spinner = factory.create("SplashPreloader");
    // The reference point is the bottom right corner, so the whole view lies at negative
    // coordinates.
    EXPECT_EQ(spinner->bounds(), QRectF(-100, -100, 100, 100));

    TemplateRegistry reg;
    reg.add(parsed(R"({"name": "rowDivider", "width": 400, "height": 1, "registration": "bottomCenter",
        "children": [{"kind": "rect", "width": 400, "height": 1}]})"));
    // The divider is 400 wide in its own template and is placed at x = 100 with a width of 200, so
    // it is scaled by 200 / 400 = 0.5 and spans 0 to 200. This matches the row's width and adds
    // nothing to it.
    reg.add(parsed(R"({"name": "Row", "children": [
        {"name": "bg", "kind": "gradient", "width": 200, "height": 50,
         "stops": [{"position": 0, "color": "#000000", "alpha": 0.5}, {"position": 1, "color": "#000000", "alpha": 0}]},
        {"name": "rowDiv", "kind": "instance", "template": "rowDivider", "x": 100, "y": 50, "width": 200, "alpha": 0.5},
        {"name": "menuToggle", "kind": "twoState", "x": 160, "y": 10, "states": [
            {"name": "iconCont1", "kind": "bitmapHolder", "width": 30, "height": 30},
            {"name": "iconCont2", "kind": "bitmapHolder", "width": 30, "height": 30}]},
        {"name": "CTA_button", "kind": "roundRect", "width": 200, "height": 50, "corner": 10, "fillAlpha": 0}]})"));
    ViewFactory rf(fonts, reg);
    auto r = rf.create("Row");
    ASSERT_NE(r, nullptr);
    auto div = r->child("rowDiv");
    EXPECT_DOUBLE_EQ(div->width(), 200);
    EXPECT_DOUBLE_EQ(div->scaleX(), 0.5);
    EXPECT_DOUBLE_EQ(div->alpha(), 0.5);
    // The row's height is its template's: the divider sits inside the bottom edge.
    EXPECT_DOUBLE_EQ(r->height(), 50);
    EXPECT_DOUBLE_EQ(r->width(), 200);
    auto toggle = std::dynamic_pointer_cast<TwoStateView>(r->child("menuToggle"));
    ASSERT_NE(toggle, nullptr);
    // A new two-state view shows its first child and hides the second, with no call to setState().
    EXPECT_TRUE(toggle->child("iconCont1")->visible());
    EXPECT_FALSE(toggle->child("iconCont2")->visible());
}

// Views are sized by setting width and height and then read back (and truncated to whole
// units): over every packaged view and part, each size the templates hold, a tween's end
// value and a screen width must read back as set.
TEST_F(TemplatesTest, WidthAndHeightReadBackAsSetOverTheTemplateSizes)
{
    // A set keeps each size once, however many templates share it. The value 0.5 is there as a
    // size below one unit, which truncates to 0.
    std::set<double> sizes = {123, 1080, 2340, 0.5};
    // The function calls itself for nested children, so it needs a named std::function type. A
    // lambda declared with auto could not refer to itself here.
    std::function<void(const std::vector<TemplateNode>&)> collect = [&](const std::vector<TemplateNode>& nodes) {
        for (const TemplateNode& n : nodes) {
            if (n.width > 0)
                sizes.insert(n.width);
            if (n.height > 0)
                sizes.insert(n.height);
            collect(n.children);
        }
    };
    for (const QString& name : templates.names()) {
        const Template* t = templates.find(name);
        sizes.insert(t->width);
        sizes.insert(t->height);
        collect(t->children);
    }
    // Node sizes are filtered above, but a template's own width and height go in unfiltered and
    // may be zero. Zero is taken out so that only real sizes are tested.
    sizes.erase(0);

    int checked = 0;
    // Walks a view from the top down. Each node goes through all the sizes before its children do,
    // so the children are tested inside a parent that has already been resized.
    std::function<void(const NodePtr&)> check = [&](const NodePtr& n) {
        // An auto-sized text field takes its height (and unwrapped, its width) from its text.
        const auto* tf = dynamic_cast<const TextField*>(n.get());
        const bool fixedHeight = !tf || tf->autoSize() == TextAutoSize::None;
        // A wrapped field keeps the width it is given and breaks its lines to fit, so only its
        // height follows the text. Without wrapping, an auto-sized field's width follows the text
        // too.
        const bool fixedWidth = fixedHeight || tf->wordWrap();
        // Nodes without bounds are not resized, but their children are still visited below.
        if (n->hasBounds()) {
            for (double v : sizes) {
                n->setWidth(v);
                n->setHeight(v);
                if (fixedWidth) {
                    // The comparison is exact on purpose. A result such as 122.9999999 would pass
                    // a tolerance and still truncate to 122 instead of 123.
                    ASSERT_EQ(n->width(), v) << n->name().toStdString() << " width " << v;
                    ASSERT_EQ(int(n->width()), int(v)) << n->name().toStdString();
                }
                if (fixedHeight) {
                    ASSERT_EQ(n->height(), v) << n->name().toStdString() << " height " << v;
                }
                ++checked;
            }
        }
        for (const auto& c : n->children())
            check(c);
    };
    for (const QString& name : templates.names())
        check(factory.create(name));
    // Guards against a pass that tested nothing, for example if no template had been loaded.
    EXPECT_GT(checked, 100);

    // A tween ends on its value, whatever the steps before it.
    Tweens tweens(f.scheduler);
    for (const QString& name : templates.names()) {
        auto view = factory.create(name);
        // The targets are given as absolute end values. Width and height are tweened together on
        // one view, while a second view turned by 90 degrees gets only a width, so that the
        // rotated case is covered as well.
        tweens.to(view, 0.25, {.to = {{"width", 123}, {"height", 77}}});
        auto turned = factory.create(name);
        turned->setRotation(90);
        tweens.to(turned, 0.25, {.to = {{"width", 123}}});
        // Advancing by 400 ms goes well past the 0.25 second duration, so both tweens have ended
        // when the values are read.
        f.clock.advance(400);
        EXPECT_EQ(view->width(), 123) << name.toStdString();
        EXPECT_EQ(view->height(), 77) << name.toStdString();
        EXPECT_EQ(turned->width(), 123) << name.toStdString();
    }
}

TEST_F(TemplatesTest, EllipsesAndMasksDeclaredInATemplateDrawClipped)
{
    TemplateRegistry reg;
    // The red square covers 10 to 90 both ways, and its mask is the circle inside it with centre
    // (50, 50) and radius 40. The green bar runs from x = 100 to 200, but its mask ends at 160.
    // Both masks come after the nodes they clip, so a mask name may refer to a later sibling.
    reg.add(parsed(R"({"name": "MaskedRow", "width": 200, "height": 100, "children": [
        {"name": "imageContainer", "kind": "rect", "x": 10, "y": 10, "width": 80, "height": 80, "fill": "#FF0000",
         "mask": "circle_mask"},
        {"name": "circle_mask", "kind": "ellipse", "x": 10, "y": 10, "width": 80, "height": 80, "fill": "#0000FF"},
        {"name": "bar", "kind": "rect", "x": 100, "y": 40, "width": 100, "height": 20, "fill": "#00FF00",
         "mask": "barMask"},
        {"name": "barMask", "kind": "roundRect", "x": 100, "y": 40, "width": 60, "height": 20, "corner": 4,
         "fillAlpha": 0}]})"));
    ViewFactory rf(fonts, reg, [this](const QString& m) { debug << m; });
    auto row = rf.create("MaskedRow");
    ASSERT_NE(row, nullptr);
    // No message means that both mask names were found when the view was built.
    EXPECT_TRUE(debug.isEmpty()) << debug.join('\n').toStdString();
    EXPECT_EQ(row->child("imageContainer")->mask(), row->child("circle_mask"));
    EXPECT_EQ(row->child("bar")->mask(), row->child("barMask"));
    EXPECT_EQ(row->child("circle_mask")->graphics().items().at(0).kind, Graphics::Kind::Ellipse);

    f.stage->addChild(row);
    const QImage img = f.render();
    // The row sits at the stage's origin without scaling, so pixel positions equal the template's
    // coordinates.
    const auto at = [&](int x, int y) { return QColor(img.pixel(x, y)); };
    // Red also shows that the blue mask is not painted over the square.
    EXPECT_EQ(at(50, 50), QColor(Qt::red));   // inside the circle
    // From (50, 50) this point is 36 away in both directions, about 51 in all, which is more than
    // the radius of 40.
    EXPECT_EQ(at(14, 14), QColor(Qt::white)); // the square's corner, outside the circle
    // The bar's mask has a fill alpha of 0, yet the bar shows through it: the shape does the
    // clipping, not the visible paint.
    EXPECT_EQ(at(130, 50), QColor(Qt::green));
    EXPECT_EQ(at(180, 50), QColor(Qt::white)); // beyond the bar's mask
    // The masks themselves are not drawn, and a mask that is moved moves the clip.
    row->child("barMask")->setX(140);
    // The mask now covers x = 140 to 200, so 120, which it used to cover, turns white and 180
    // turns green. The second render must pick up the new position and not reuse the earlier clip.
    const QImage moved = f.render();
    EXPECT_EQ(QColor(moved.pixel(120, 50)), QColor(Qt::white));
    EXPECT_EQ(QColor(moved.pixel(180, 50)), QColor(Qt::green));
}

TEST_F(TemplatesTest, UnknownClassesGiveNoViewAndAMessage)
{
    EXPECT_EQ(factory.create("LinkRow_doesNotExist"), nullptr);
    EXPECT_EQ(factory.create("../../etc/passwd"), nullptr);
    // One message for each of the two names. The assertion protects debug[0] below.
    ASSERT_EQ(debug.size(), 2);
    EXPECT_TRUE(debug[0].contains("LinkRow_doesNotExist"));
    // A registered class without a template is made by its creator alone.
    factory.registerView("CodeOnly", [] { return Node::create(); });
    auto v = factory.create("CodeOnly");
    ASSERT_NE(v, nullptr);
    // The creator gives no name, so the factory must have set it.
    EXPECT_EQ(v->name(), "CodeOnly");
    EXPECT_EQ(v->numChildren(), 0);
    // A class with a template gets the class and the children.
    auto sp = factory.createAs<SplashPreloader>("SplashPreloader");
    ASSERT_NE(sp, nullptr);
    EXPECT_NE(sp->child("dot12"), nullptr);
}

TEST_F(TemplatesTest, TwoStateViewsLoadEachStateOnceWhenFirstShown)
{
    auto toggle = TwoStateView::create("menuToggle");
    toggle->addChild(StageFixture::box("iconCont1", 20, 20));
    toggle->addChild(StageFixture::box("iconCont2", 20, 20));
    // The two children are added by hand after create(), so the view is refreshed before its
    // states are used.
    toggle->refresh();
    // Records every loader call as the state's number and its holder's name, so both the order and
    // the number of loads can be checked.
    std::vector<std::pair<int, QString>> loads;
    toggle->setLoader([&](int s, const NodePtr& h) { loads.emplace_back(s, h->name()); });
    // Chosen before the view is on the stage, so state 2 is the first to be shown and loaded, and
    // state 1 must not be loaded on the way.
    toggle->setState(2);
    EXPECT_TRUE(loads.empty()); // not shown yet
    f.stage->addChild(toggle);
    // The load is expected once the view is on the stage and a frame has run.
    f.frame();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0], std::make_pair(2, QString("iconCont2")));
    EXPECT_TRUE(toggle->child("iconCont2")->visible());
    EXPECT_FALSE(toggle->child("iconCont1")->visible());
    toggle->setState(1);
    toggle->setState(2);
    toggle->setState(1);
    // Three changes add only one load: state 1 is shown for the first time, and the later returns
    // to states 2 and 1 reuse what was loaded.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1].first, 1);
    // Only states 1 and 2 exist, so the view stays in state 1.
    toggle->setState(3); // ignored
    EXPECT_EQ(toggle->state(), 1);
    // Hidden states still count for the size.
    EXPECT_DOUBLE_EQ(toggle->width(), 20);
}

TEST_F(TemplatesTest, TheSpinnerLoopsWhileOnTheStage)
{
    auto sp = factory.createAs<SplashPreloader>("SplashPreloader");
    ASSERT_NE(sp, nullptr);
    f.stage->addChild(sp);
    f.frame();
    // The first state is read instead of assumed, so the checks below hold wherever the spinner
    // starts.
    const int start = sp->state();
    f.clock.advance(SplashPreloader::StateMs * 3);
    // States run from 1 to 12, so the sum is done from 0 and shifted back. Starting at 11, three
    // steps give (10 + 3) % 12 + 1 = 2.
    EXPECT_EQ(sp->state(), (start - 1 + 3) % 12 + 1);
    EXPECT_DOUBLE_EQ(sp->child(QString("dot%1").arg(sp->state()))->alpha(), 1);
    f.clock.advance(SplashPreloader::StateMs * 12);
    // 15 is the total since the start, the 3 steps from before and 12 more. A full turn ends on
    // the same state as the check above.
    EXPECT_EQ(sp->state(), (start - 1 + 15) % 12 + 1); // wrapped round
    sp->stop();
    const int stopped = sp->state();
    f.clock.advance(1000);
    EXPECT_EQ(sp->state(), stopped);
    sp->play();
    // The spinner is playing again but leaves the stage before the clock moves, so its state must
    // still be the one it stopped at.
    f.stage->removeChild(sp);
    f.clock.advance(1000);
    EXPECT_EQ(sp->state(), stopped); // off the stage it rests
    // A spinner that goes away leaves no timer behind.
    f.stage->addChild(sp);
    // Leaving and returning starts the spinner more than once, so that a timer left over from an
    // earlier stay would be noticed below.
    sp->removeFromParent();
    f.stage->addChild(sp);
    std::weak_ptr<SplashPreloader> weak = sp;
    // This drops the stage's reference, and the reset drops the test's own. The weak pointer
    // expires only if nothing else, such as a timer's callback, still holds the spinner.
    f.stage->removeChildren();
    sp.reset();
    EXPECT_TRUE(weak.expired());
    // Lets time pass after the spinner is gone, so a timer that was still running would fire now.
    f.clock.advance(1000);
}

} // namespace
