// Each bar as the demo configures it, at phone and tablet size, drawn and checked by
// pixels at the places its layout gives. SELVOR_SHOTS=<dir> keeps the pictures.
#include "support/HeaderBarApp.h"

#include "display/TextField.h"
#include "views/headerbars/HeaderBar_default.h"
#include "views/headerbars/HeaderBar_main.h"
#include "views/headerbars/HeaderBar_tutorial.h"

#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The slash at the end matters: the length of this string is cut off file paths to get the part
// that follows the domain root.
const QString kDemo = QStringLiteral(SELVOR_SOURCE_DIR "/demo/content/");

// A file that can't be opened marks the test as failed but doesn't stop it. The result is then an
// empty object, and the look tests go on with no parameters or presets.
QJsonObject demoConfig()
{
    QFile f(kDemo + "views/config.json");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The app as the demo content configures it, its images from the demo folder.
struct Look {
    HeaderBarApp t;
    QJsonObject config = demoConfig();
    NodePtr content;

    // Parameters and images must be in place before a bar is shown. Each picture is registered
    // under the address the app would ask for: demo/content/images/a.png becomes the domain root
    // followed by images/a.png.
    explicit Look(const QString& profile) : t(profile)
    {
        const QJsonObject params = config.value("params").toObject();
        for (auto it = params.begin(); it != params.end(); ++it)
            t.m.conf->Params.set(it.key(), it.value());
        QDirIterator files(kDemo + "images", {"*.png"}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            t.m.fakes.images->add(QUrl(t.app().config().DOMAIN_ROOT + path.mid(kDemo.size())), QImage(path));
        }
    }
    // An id that the config doesn't have gives an empty JSON object, not an error.
    QByteArray preset(const char* id) const
    {
        return QJsonDocument(config.value("presets").toObject().value(id).toObject()).toJson();
    }
    // Shows the bar first and then slips a page-coloured sheet in at index 0, beneath everything
    // on the screen. Where a bar is transparent the picture therefore has a known colour.
    template <class Bar>
    std::shared_ptr<Bar> show(const char* id, const char* datas = "{}")
    {
        auto bar = t.show<Bar>(preset(id).constData(), datas);
        // The screen's content under the bar, as a page would fill it.
        content = Node::create("content");
        content->graphics().beginFill(QColor(0xF4, 0xF5, 0xF7));
        content->graphics().drawRect(0, 0, t.m.stage->stageWidth(), t.m.stage->stageHeight());
        t.screen->addChildAt(content, 0);
        t.run(700); // images in, fades done
        return bar;
    }
    double u() { return t.scale(); }
    double T() { return t.inset(); }
    double W() { return t.stg().baseW; }
    // The device id goes into the name so that phone and tablet pictures don't overwrite each
    // other.
    QImage shot(const QString& name)
    {
        t.shoot(name + "_" + t.profile.id);
        return t.render();
    }
    QColor at(const QImage& img, double x, double y) { return HeaderBarApp::at(img, u(), x, y); }
    // How many pixels of a box (base units) are near a colour.
    int count(const QImage& img, QRectF box, QColor c, int tolerance = 40)
    {
        // Nearness is the sum of the three channel differences and must stay below the tolerance.
        // Against white with 40, a grey of 245 differs by 30 and counts, one of 240 differs by 45
        // and doesn't. The box is scaled to pixels and cut to whole numbers, with its right and
        // bottom edges left out.
        int n = 0;
        for (int y = int(box.top() * u()); y < int(box.bottom() * u()); ++y)
            for (int x = int(box.left() * u()); x < int(box.right() * u()); ++x) {
                const QColor p = img.pixelColor(x, y);
                if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) < tolerance)
                    ++n;
            }
        return n;
    }
};

// kPage is the colour that Look::show fills the content with, so a pixel equal to it means the bar
// leaves that spot clear.
const QColor kNavy(0x09, 0x31, 0x67), kRed(0xE3, 0x06, 0x13), kPage(0xF4, 0xF5, 0xF7);
const QColor kWhite(Qt::white);

// The parameter is the device profile handed to Look.
class BarLook : public ::testing::TestWithParam<const char*> {};

TEST_P(BarLook, SubScreenBarTitleBackAndMenu)
{
    Look l(GetParam());
    auto bar = l.show<HeaderBar_default>("12", R"({"screenTitle":"Mele Golden||Offerta della settimana",
        "targetView":"item","targetViewId":"42"})");
    bar->enableFavorite();
    bar->enableShare("Mele Golden");
    QImage img = l.shot("bar_default");
    const double T = l.T(), W = l.W();
    EXPECT_EQ(l.at(img, W / 2, T + 2), kNavy);
    EXPECT_EQ(l.at(img, W - 2, 1), kNavy) << "the background reaches the top of the display";
    EXPECT_EQ(l.at(img, W / 2, 56 + T + 12), kPage) << "the closed menu hides under the bar";
    EXPECT_GT(l.count(img, {5, 14 + T, 28, 28}, kWhite), 20) << "the chevron";
    auto title = std::dynamic_pointer_cast<TextField>(bar->child("TitleTF"));
    const QRectF titleBox(title->x(), title->y(), title->width(), title->height());
    EXPECT_GT(l.count(img, titleBox, kWhite), 40) << "the title";
    EXPECT_LT(title->y(), 28 + T);
    EXPECT_DOUBLE_EQ(title->x(), 5 + 28 + 5) << "no screen icon: right after the chevron";
    // Runs from 4 units right of the title to 40 from the right edge, short of the toggle at 33.
    // The wider tolerance makes this check stricter, since even fainter traces of white would
    // count.
    EXPECT_EQ(l.count(img, {titleBox.right() + 4, T + 4, W - 40 - titleBox.right() - 4, 48}, kWhite, 60), 0)
        << "nothing between the title and the menu toggle";
    EXPECT_GT(l.count(img, {W - 33, 14 + T, 28, 28}, kWhite), 20) << "the menu toggle";

    HeaderBarApp::tap(bar, "menuBtn");
    l.t.run(700);
    img = l.shot("bar_default_menu");
    EXPECT_EQ(l.at(img, W / 2, 56 + T + 4), QColor(0xFF, 0xFF, 0xFF)) << "the open menu below the bar";
    for (const char* icon : {"subMenu.iconFav", "subMenu.iconShare", "subMenu.iconHome"}) {
        // Bounds are taken relative to the bar because count expects base units, and only after
        // the menu has opened, since the icons move with it.
        const QRectF r = bar->find(icon)->boundsIn(bar.get());
        EXPECT_GT(l.count(img, {r.x(), r.y(), r.width(), r.height()}, kNavy, 60), 20) << icon;
    }
    // The open menu starts at 56 + T and is 56 high, so one unit further down lies just below its
    // edge.
    EXPECT_LT(l.at(img, W / 2, 56 + T + 56 + 1).lightness(), kPage.lightness()) << "its shadow";
}

TEST_P(BarLook, HomeBarLogoButtonsAndCounter)
{
    Look l(GetParam());
    auto bar = l.show<HeaderBar_main>("10");
    // The answer is set up before the refresh that asks for it. Its three entries are empty
    // objects, so the 3 expected on the badge is a count of entries.
    l.t.m.fakes.http->onView("notifications", "active",
                             FakeAnswer::json(QByteArray(R"({"activeNotifications":{"1":{},"2":{},"3":{}}})")));
    l.t.datas->refreshNotificationCounter(bar->mainIcons());
    l.t.run(2500); // the answer and the counter's bounce
    const QImage img = l.shot("bar_main");
    const double T = l.T(), W = l.W();
    EXPECT_EQ(l.at(img, 2, 1), kRed);
    EXPECT_EQ(l.at(img, W / 2, T + 2), kRed);
    const NodePtr logo = bar->child("iconContainerL");
    ASSERT_TRUE(logo);
    EXPECT_NEAR(logo->x() + logo->width() / 2, W / 2, 1) << "centred";
    EXPECT_GT(l.count(img, {logo->x(), T, logo->width(), 56}, kWhite), 200) << "the logo";
    // Two buttons at each edge; the slot of each is 48 units.
    const double slotX[] = {0, 48, W - 96, W - 48};
    // A slot of 48 holds a 28-wide icon with 10 on either side. The second slot, for instance, is
    // searched from 58 to 86.
    for (double x : slotX)
        EXPECT_GT(l.count(img, {x + 10, T + 14, 28, 28}, kWhite), 20) << "a button at " << x;
    const NodePtr counter = bar->find("mainIcons.notificationsBtn.notificationCounter");
    ASSERT_TRUE(counter->visible());
    const QRectF c = counter->boundsIn(bar.get());
    EXPECT_GT(l.count(img, {c.x(), c.y(), c.width(), c.height()}, kWhite), 10) << "the badge";
    EXPECT_EQ(std::dynamic_pointer_cast<TextField>(counter->child("totalNotifications"))->text(), "3");
}

TEST_P(BarLook, CloseBarOverTheContent)
{
    Look l(GetParam());
    auto bar = l.show<HeaderBar>("9");
    const QImage img = l.shot("bar_close");
    const double T = l.T(), W = l.W();
    EXPECT_EQ(l.at(img, W / 2, T + 28), kPage) << "the content shows through";
    // The point is 4 units in from the disk's left edge and halfway down its 36 units, so it meets
    // the disk and not the cross in the middle.
    EXPECT_LT(l.at(img, 10 + 4, 10 + T + 18).lightness(), kPage.lightness() - 40) << "the close control's disk";
    EXPECT_GT(l.count(img, {10, 10 + T, 36, 36}, kWhite, 30), 10) << "its cross";
}

TEST_P(BarLook, TutorialBarControls)
{
    Look l(GetParam());
    const QByteArray datas = QStringLiteral(R"({"targetViewId":"2","lockable":true})").toUtf8();
    auto bar = l.show<HeaderBar_tutorial>("11", datas.constData());
    bar->revealControls();
    bar->followPage(true, true);
    // The controls are revealed only after show has run its own time, so their change needs a
    // further stretch of the clock before the picture is taken.
    l.t.run(700);
    const QImage img = l.shot("bar_tutorial");
    const double T = l.T(), W = l.W();
    EXPECT_EQ(l.at(img, W / 2, T + 2), kPage);
    // Tinted dark (navy) over the light pages.
    EXPECT_GT(l.count(img, {10, 10 + T, 32, 32}, kNavy, 30), 10) << "the close control";
    const NodePtr block = bar->child("blockContainer");
    const NodePtr label = block->child("blockTF");
    const QRectF r = label->boundsIn(bar.get());
    // The label gets a tolerance of 90 where the icons get 30, so the softened edges of thin
    // letters count as well.
    EXPECT_GT(l.count(img, {r.x(), r.y(), r.width(), r.height()}, kNavy, 90), 10) << "the label";
    EXPECT_GT(l.count(img, {W - 10 - 28, 10 + T, 28, 28}, kNavy, 30), 10) << "the toggle";
}

// Runs every BarLook test once per device. The names are spelled out because GoogleTest allows no
// hyphen in them, which rules out the profile ids.
INSTANTIATE_TEST_SUITE_P(Devices, BarLook, ::testing::Values("android-phone", "ios-tablet"),
                         [](const auto& device) { return std::string(device.param) == "android-phone" ? "Phone" : "Tablet"; });

} // namespace
