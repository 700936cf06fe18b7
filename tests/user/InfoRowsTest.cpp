// The info element and the analytics diagnostics element: their texts, the diagnostics
// alert, the back end's three states with the key masked, the plate and divider rules
// and the tablet heights.
#include "elements/ElementScreen.h"

#include "platform/Analytics.h"
#include "views/user/firebaseRow.h"
#include "views/user/infoRow.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double P = 10; // default_indent of the fixture

QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QJsonObject info(const char* id, const char* type = "{}", const char* aspect = "{}")
{
    QJsonObject params = object(type);
    params.insert("settingType", "info");
    if (!params.contains("element_height"))
        params.insert("element_height", "100");
    return {{"id", id},         {"type", "3"}, {"setting_params", params}, {"aspect_params", object(aspect)},
            {"navigation_params", QJsonObject()}, {"preset_override", QJsonObject()}};
}

QJsonObject diagnostics(const char* id, const char* type = "{}", const char* aspect = "{}")
{
    QJsonObject params = object(type);
    params.insert("layout", "firebaseRow");
    if (!params.contains("element_height"))
        params.insert("element_height", "120");
    return {{"id", id},         {"type", "1"}, {"link_params", params}, {"aspect_params", object(aspect)},
            {"navigation_params", QJsonObject()}, {"preset_override", QJsonObject()}};
}

template <class View>
std::shared_ptr<View> open(ElementScreen& e, std::initializer_list<QJsonObject> elements)
{
    e.home(ElementScreen::list(elements).constData());
    return std::dynamic_pointer_cast<View>(e.element(elements.begin()->value("id").toString()));
}

QString alertUp(const ElementScreen& e)
{
    const ScreenPtr top = e.t.screens->current();
    return top && top->datas.str("targetView") == "alert" ? top->datas.record("staticContents").str("title") : QString();
}

} // namespace

TEST(InfoRowTest, ShowsTheSystemTheBuildAndTheModelOneUnderAnother)
{
    ElementScreen e;
    const auto row = open<infoRow>(e, {info("1", R"({"show_suggested_height": "1"})")});
    ASSERT_TRUE(row);
    EXPECT_EQ(e.text(row, "AppVersion_TF")->text(), "Android-4.0");
    EXPECT_EQ(e.text(row, "Build_TF")->text(), "105");
    EXPECT_EQ(e.text(row, "PhoneModel_TF")->text(), "SV-P1");

    double y = 2 * P;
    const struct {
        const char* caption;
        const char* value;
        double gap;
    } lines[] = {{"AppVersion_LBL", "AppVersion_TF", 0.5}, {"Build_LBL", "Build_TF", 0.5}, {"PhoneModel_LBL", "PhoneModel_TF", 2}};
    const auto authoredX = [&e](const char* name) {
        for (const TemplateNode& n : e.t.factory->templates().find("infoRow")->children)
            if (n.name == QLatin1String(name))
                return n.x;
        return -1.0;
    };
    for (const auto& l : lines) {
        const auto caption = e.text(row, l.caption), value = e.text(row, l.value);
        EXPECT_EQ(caption->x(), 2 * P) << l.caption;
        EXPECT_EQ(caption->y(), y) << l.caption;
        EXPECT_EQ(value->y(), y) << l.value;
        EXPECT_EQ(value->x(), authoredX(l.value)) << l.value << ": the values keep their authored place";
        EXPECT_EQ(value->width(), 400 - authoredX("AppVersion_TF") - 2 * P) << l.value;
        y += caption->height() + l.gap * P;
    }
    EXPECT_EQ(row->laidOutHeight, y);
    EXPECT_EQ(row->child("fullColorContainer")->height(), y);
    EXPECT_EQ(row->child("CTA_button")->height(), y);
    EXPECT_EQ(row->child("rowDiv")->boundsIn(row.get()).bottom(), y);
    EXPECT_EQ(e.text(row, "suggestedHeightTF")->text(), QString::number(qint64(std::floor(y))));
}

TEST(InfoRowTest, ATapOpensTheDiagnosticsAlertEvenWithMessagesOff)
{
    ElementScreen e;
    // The app's own device service, which shows its alert through the app.
    e.t.dev = &e.t.app->create<Dev>();
    e.t.dev->setUp(DeviceFacts::from(*e.t.app->platform().device));
    e.t.defaults->messageEnabled = false;
    const auto row = open<infoRow>(e, {info("1")});
    e.touch(row, 300); // longer than tap_time
    e.t.settle();
    EXPECT_EQ(alertUp(e), "");
    e.touch(row, 40);
    e.t.settle();
    EXPECT_EQ(alertUp(e), "Info");
    EXPECT_EQ(e.t.fakes.haptics->played().size(), 1);
}

TEST(FirebaseRowTest, ShowsTheBackEndsOptionsWithTheKeyMaskedOrWhyThereAreNone)
{
    struct Case {
        const char* what;
        std::function<void(ElementScreen&)> platform;
        QString shown; // "" for the options
    };
    const Case cases[] = {
        {"no analytics client", [](ElementScreen& e) { e.t.app->platform().analytics.reset(); }, firebaseRow::NotSupported},
        {"the back end fails", [](ElementScreen& e) { e.t.fakes.analytics->setBackEnd(std::nullopt); },
         firebaseRow::CheckConfiguration},
        {"the back end starts", [](ElementScreen&) {}, {}},
        {"already started at start-up", [](ElementScreen& e) { e.t.fakes.analytics->initialiseBackEnd(); }, {}},
    };
    const QString key = RecordingAnalytics::standInOptions().apiKey;
    for (const Case& c : cases) {
        ElementScreen e;
        c.platform(e);
        const auto row = open<firebaseRow>(e, {diagnostics("1", "{}", R"({"element_show_divider": "1"})")});
        ASSERT_TRUE(row) << c.what;
        const QString text = e.text(row, "Firebase_TF")->text();
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(text, c.shown) << c.what;
        } else {
            EXPECT_TRUE(text.contains("Project ID: selvor-stand-in")) << c.what << ": " << text.toStdString();
            EXPECT_TRUE(text.contains("API key: " + QString(8, QChar(0x2022)) + key.right(4))) << c.what;
        }
        EXPECT_FALSE(text.contains(key.left(12))) << c.what;
        EXPECT_FALSE(e.debugs.join('\n').contains(key.right(8))) << c.what << ": nothing of the key is logged";
        EXPECT_TRUE(row->child("fullColorContainer") && row->child("rowDiv")) << c.what << ": plate and divider around it";
        EXPECT_EQ(row->laidOutHeight, 2 * P + e.text(row, "Firebase_TF")->height() + 2 * P) << c.what;
    }
}

TEST(FirebaseRowTest, AKeyShowsAtMostItsLastFourCharacters)
{
    const QString mask(8, QChar(0x2022));
    EXPECT_EQ(firebaseRow::maskedKey("AIzaSyD-0123456789abcdefghijklmnopqrstu"), mask + "rstu");
    EXPECT_EQ(firebaseRow::maskedKey("abcdefgh"), mask + "gh");
    EXPECT_EQ(firebaseRow::maskedKey("abc"), mask);
    EXPECT_EQ(firebaseRow::maskedKey(""), "");
}

TEST(InfoElementsTest, ThePlateTakesTheElementsOwnOpacityAndTheDividerGoesOnlyWhenAskedTo)
{
    struct Case {
        const char* what;
        const char* aspect;
        quint32 colour;
        double alpha;
        bool divider;
    };
    // The fixture's preset has no element colours: the plate's test value is the element's.
    const Case cases[] = {
        {"custom colours off: the preset's colour at the element's opacity",
         R"({"element_custom_color_use": "0", "element_background_color": "#112233", "element_background_opacity": "0.5"})",
         0xABCDEF, 0.5, true},
        {"custom colours on", R"({"element_custom_color_use": "1", "element_background_color": "#112233",
                                  "element_background_opacity": "0.8", "element_show_divider": "1"})",
         0x112233, 0.8, true},
        {"an empty own opacity leaves the plate transparent",
         R"({"element_custom_color_use": "1", "element_background_color": "#112233", "element_background_opacity": "",
             "element_show_divider": "0"})",
         0x112233, 0, false},
    };
    for (const Case& c : cases) {
        ElementScreen e;
        e.t.preset("10", R"({"element_background_color": "#ABCDEF", "element_background_opacity": "1",
                             "contents_ui_color": "#445566"})");
        const auto row = open<infoRow>(e, {info("1", "{}", c.aspect)});
        const NodePtr plate = row->child("fullColorContainer");
        EXPECT_EQ(plate->tintColor().rgb() & 0xFFFFFF, c.colour) << c.what;
        EXPECT_DOUBLE_EQ(plate->alpha(), c.alpha) << c.what;
        const NodePtr div = row->child("rowDiv");
        EXPECT_EQ(bool(div), c.divider) << c.what;
        if (div) {
            EXPECT_EQ(div->tintColor().rgb() & 0xFFFFFF, 0x445566u) << c.what;
        }
    }
}

TEST(InfoElementsTest, OnTabletsTheSlotIsTheTabletHeightOrElseThePhoneOne)
{
    for (const char* tabletHeight : {"140", ""}) {
        ElementScreen e(ElementScreen::device("ios-tablet"));
        const QByteArray type = QByteArray(R"({"element_height": "100", "element_height_t": ")") + tabletHeight + "\"}";
        const auto row = open<infoRow>(e, {info("1", type.constData(), R"({"element_background_image": "images/b.png"})"),
                                           diagnostics("2", type.constData())});
        const double slot = *tabletHeight ? 140 : 100;
        EXPECT_EQ(row->row_height, slot) << tabletHeight;
        EXPECT_EQ(e.element("2")->y(), slot) << tabletHeight;
        EXPECT_EQ(e.screen()->contentContainer->nextY, 2 * slot) << tabletHeight;
        const NodePtr box = row->child("bkgImageContainer")->child("bkgImageClip");
        ASSERT_TRUE(box) << tabletHeight;
        EXPECT_EQ(box->width(), 700) << tabletHeight;
        EXPECT_EQ(box->height(), slot) << tabletHeight;
    }
}
