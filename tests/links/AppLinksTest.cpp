/*
 * Feeds link texts to the app's helper and reads from the fakes what came of them: screens asked
 * of the navigation, addresses opened, requests sent, analytics events and debug toasts. An app
 * link is a JSON record; if it names an API call, that call has to succeed before the link's
 * screen opens. Links tapped in a text are unpacked to such a record or opened as plain addresses,
 * and a flylink code is sent to the server, whose answer is run as an app link. Answers come by
 * the fake clock, so tests that wait for one move it with advance() before looking at the screens.
 * Most tests take a new Links for each case, as the fakes keep adding to their records.
 */
#include "Startup/AppLinks.h"
#include "Startup/Effects.h"
#include "Startup/Stats.h"
#include "app/AppFixture.h"
#include "display/Fonts.h"
#include "display/TextField.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The app with a logged-in user who gave consent, a configuration that names the
// system screens, and debug texts shown as toasts.
struct Links {
    // The settings are written before Stats and Effects are created, and the HTTP record is
    // cleared last, so a request made while the app is set up does not count in the tests.
    Links()
    {
        Record& p = fx->conf->Params;
        p.set("app_debug", "all");
        p.set("favorites_screen_title", "Preferiti");
        p.set("favorites_preset", "3");
        p.set("favorites_system_icon", "star");
        p.set("search_screen_title", "Cerca");
        p.set("search_system_icon", "lens");
        p.set("user_screen", "42");
        p.set("user_screen_title", "Il mio profilo");
        p.set("user_preset", "8");
        p.set("user_system_icon", "user");
        p.set("settings_screen_title", "Impostazioni");
        p.set("settings_preset", "7");
        // Only the header bars' settings key is given here, so the first table runs on the
        // fallback. The test of the configuration adds "settings_screen" itself.
        p.set("mainpage_settings_screen", "77");
        fx->defaults->userLogged = true;
        // The user id and groups come back in the request tests as the variables "u" (55) and "l"
        // (1,3).
        fx->defaults->userid = "55";
        fx->defaults->usergroups = "1,3";
        fx->defaults->gdprEnabled = true;
        fx->app.create<Stats>();
        fx->app.create<Effects>();
        fx->fake.http->clearRecord();
    }
    const Helper& helper() const { return fx->app.helper(); }
    FakeNavigation& nav() { return fx->navigation(); }
    QList<QUrl> opened() const { return fx->fake.urls->opened(); }
    // The "External URL" events: (action, label).
    QList<QPair<QString, QString>> externalEvents() const
    {
        QList<QPair<QString, QString>> out;
        for (const auto& e : fx->fake.analytics->eventsNamed(Stats::SelectContentEvent))
            if (e.param("item_category") == "External URL")
                out.append({e.param("character"), e.param("item_name")});
        return out;
    }
    // Looks for the part in the toasts shown so far, joined into one text, so it cannot tell which
    // call produced it. Use a new Links where that matters.
    bool debugSaid(const QString& part) const { return fx->toasts().join("|").contains(part); }

    // Made by the member initialiser, so it is there before the constructor's body uses it.
    std::unique_ptr<AppFixture> fx = std::make_unique<AppFixture>();
};

} // namespace

TEST(AppLinksTest, EachTargetKind)
{
    // Rows that stop early leave the remaining pointers null, so a row ending in one nullptr means
    // that no screen opens. For systemCall and icon, null and "" differ. A null systemCall marks
    // an ordinary link, while "" marks a system link that was turned into a plain screen. A null
    // icon means the key is missing from the override, while "" means it is there but empty.
    struct Case {
        const char* what;
        const char* link;
        const char* targetView; // nullptr: no screen opens
        const char* targetViewId;
        const char* name;
        const char* preset;
        const char* systemCall;
        const char* icon; // headerbar_icon of the override; nullptr: none
    };
    // Numbers are taken as texts, so id 7 and preset 12 arrive as "7" and "12". Zero is the odd
    // one: the text "0" is a valid id, the number 0 counts as none. The system rows get title,
    // preset and icon from the configuration in Links. Search has an icon configured and still
    // must not pass it on, and settings has none configured, so its icon is empty.
    const Case cases[] = {
        {"item", R"({"view":"item","id":"123","title":"Offerta||Settimana","preset":"12","screenParams":""})", "item",
         "123", "Offerta||Settimana", "12", nullptr, nullptr},
        {"numeric id", R"({"view":"itemlist","id":7,"title":"Frutta","preset":12})", "itemlist", "7", "Frutta", "12",
         nullptr, nullptr},
        {"the text 0 is an id", R"({"view":"item","id":"0","title":"T","preset":"1"})", "item", "0", "T", "1", nullptr,
         nullptr},
        {"system", R"({"view":"system","systemCall":"favorites"})", "system", "", "Preferiti", "3", "favorites", "star"},
        {"system search: no icon", R"({"view":"system","systemCall":"search"})", "system", "", "Cerca", "", "search",
         nullptr},
        {"user, users enabled", R"({"view":"system","systemCall":"user"})", "screen", "42", "Il mio profilo", "8", "",
         "user"},
        {"settings, the header bars' key", R"({"view":"system","systemCall":"settings"})", "screen", "77",
         "Impostazioni", "7", "", ""},
        {"number 0 is no id", R"({"view":"item","id":0,"title":"T","preset":"1"})", nullptr},
        {"missing preset", R"({"view":"item","id":"5","title":"T"})", nullptr},
        {"a list where a text is expected", R"({"view":"item","id":"5","title":["T"],"preset":"1"})", nullptr},
        {"no view", R"({"id":"5","title":"T","preset":"1"})", nullptr},
        {"a list, not a record", R"([{"view":"item","id":"5","title":"T","preset":"1"}])", nullptr},
        {"broken JSON", R"({"view":"item","id":"5",)", nullptr},
        {"empty", "", nullptr},
    };
    for (const auto& c : cases) {
        Links l;
        l.helper().parseAppLink(QString::fromUtf8(c.link));
        l.fx->advance();
        if (!c.targetView) {
            EXPECT_TRUE(l.nav().screens.empty()) << c.what;
            EXPECT_EQ(l.fx->toasts().isEmpty(), QByteArray(c.link).isEmpty()) << c.what; // said why, unless empty
            continue;
        }
        // An assertion, not an expectation, because front() on an empty list is undefined
        // behaviour. A failure here ends the whole test, leaving the later cases unchecked.
        ASSERT_EQ(l.nav().screens.size(), 1u) << c.what;
        const auto& call = l.nav().screens.front();
        EXPECT_FALSE(call.isMain || call.recreate || call.caller) << c.what;
        EXPECT_TRUE(call.actionVar.isEmpty()) << c.what;
        const Record& s = call.args.screen;
        EXPECT_EQ(s.str("targetView"), c.targetView) << c.what;
        EXPECT_EQ(s.str("targetViewId"), c.targetViewId) << c.what;
        EXPECT_EQ(s.str("name"), c.name) << c.what;
        EXPECT_EQ(s.str("preset"), c.preset) << c.what;
        const Record& o = call.args.preset_override;
        // System screens carry an override that keeps them out of the favourites and takes away
        // the header bar's menu. An ordinary link leaves the override empty.
        if (c.systemCall) {
            EXPECT_EQ(s.str("systemCall"), c.systemCall) << c.what;
            EXPECT_EQ(o.str("can_be_favorite"), "0") << c.what;
            EXPECT_EQ(o.str("headerbar_menu"), "0") << c.what;
            EXPECT_EQ(o.contains("headerbar_icon"), c.icon != nullptr) << c.what;
            if (c.icon) {
                EXPECT_EQ(o.str("headerbar_icon"), c.icon) << c.what;
            }
            // The elements differ in type as well: an empty record for a system screen, the JSON
            // value false for an ordinary one.
            EXPECT_TRUE(call.args.elements.isObject() && call.args.elements.toObject().isEmpty()) << c.what;
        } else {
            EXPECT_TRUE(o.isEmpty()) << c.what;
            EXPECT_EQ(call.args.elements, QJsonValue(false)) << c.what;
        }
    }
}

TEST(AppLinksTest, SystemScreensFollowTheConfiguration)
{
    Links l;
    // Users switched off: the system screen "user"; the app links' own settings key first.
    l.fx->conf->Params.set("users_enabled", "0");
    // "mainpage_settings_screen" is still 77 from Links, so the 70 expected below shows that this
    // key wins when both are set.
    l.fx->conf->Params.set("settings_screen", "70");
    l.helper().parseAppLink(R"({"view":"system","systemCall":"user"})");
    l.helper().parseAppLink(R"({"view":"system","systemCall":"settings"})");
    ASSERT_EQ(l.nav().screens.size(), 2u);
    EXPECT_EQ(l.nav().screens[0].args.screen.str("targetView"), "system");
    EXPECT_EQ(l.nav().screens[0].args.screen.str("systemCall"), "user");
    EXPECT_EQ(l.nav().screens[1].args.screen.str("targetViewId"), "70");

    // Neither key: no settings screen to open.
    l.fx->conf->Params.remove("settings_screen");
    l.fx->conf->Params.remove("mainpage_settings_screen");
    l.helper().parseAppLink(R"({"view":"system","systemCall":"settings"})");
    // Still the two screens from above: the third link added nothing and left only a debug text.
    EXPECT_EQ(l.nav().screens.size(), 2u);
    EXPECT_TRUE(l.debugSaid("settings screen"));
}

TEST(AppLinksTest, OutsideAddressesOnlyWithAllowedSchemes)
{
    const QString allowed[] = {"https://www.selvor.it/promo?x=1", "http://example.org/a", "mailto:info@selvor.it",
                               "tel:+390512345678"};
    // The last address has an allowed scheme but no host, so the scheme alone is not enough.
    const QString refused[] = {"javascript:alert(1)", "file:///etc/passwd", "intent://scan/#Intent;scheme=zxing;end",
                               "data:text/html,<b>x</b>", "selvor://open", "", "https://"};
    for (const QString& address : allowed) {
        Links l;
        l.helper().parseAppLink(QStringLiteral(R"({"view":"external","id":"%1"})").arg(address));
        EXPECT_EQ(l.opened(), QList<QUrl>{QUrl(address)}) << address.toStdString();
        // Addresses from an app link are labelled as coming from a flylink; a plain address tapped
        // in a text is labelled with its screen's name instead.
        EXPECT_EQ(l.externalEvents(), (QList<QPair<QString, QString>>{{address, "[ From: Flylink ]"}}))
            << address.toStdString();
    }
    // A number grouped for reading, from a link and from a text link, reaches the dialler
    // as its digits.
    for (const QString& grouped : {QStringLiteral("tel:+39 800 123 456"), QStringLiteral("tel:+39.800.123.456"),
                                   QStringLiteral("tel:(051) 000-0000")}) {
        Links l;
        l.helper().parseAppLink(QStringLiteral(R"({"view":"external","id":"%1"})").arg(grouped));
        l.helper().parseHyperlink(grouped, nullptr);
        // Spaces, dots, brackets and hyphens go and a leading plus stays: "(051) 000-0000" becomes
        // 0510000000. The address is expected twice, once for each of the two calls above, and the
        // text link works here without a screen.
        const QUrl digits(grouped.startsWith("tel:(") ? "tel:0510000000" : "tel:+39800123456");
        EXPECT_EQ(l.opened(), (QList<QUrl>{digits, digits})) << grouped.toStdString();
    }
    for (const QString& address : refused) {
        Links l;
        l.helper().parseAppLink(QStringLiteral(R"({"view":"external","id":"%1"})").arg(address));
        // A refusal has three sides: nothing opens, no event is counted as if it had, and a debug
        // text says so.
        EXPECT_TRUE(l.opened().isEmpty()) << address.toStdString();
        EXPECT_TRUE(l.externalEvents().isEmpty()) << address.toStdString();
        EXPECT_TRUE(l.debugSaid("refused")) << address.toStdString();
    }
}

TEST(AppLinksTest, TheApiCallComesFirstAndTheAppKeyOnlyGoesToTheServer)
{
    Links l;
    // The link brings its own "appkey" and "u", which must give way to the app's values when the
    // call goes to the app's server. The number 9 is sent as the text "9", and the entry without a
    // name is dropped.
    const QString link = R"({"apicall":"http://127.0.0.1:8080/index.php","method":"POST",
        "vars":[{"name":"view","value":"coupon"},{"name":"id","value":9},{"name":"appkey","value":"theirs"},
                {"name":"u","value":"1"},{"value":"no name"}],
        "view":"system","systemCall":"favorites"})";
    // The answer is held back for 50 ms to leave a gap between the request and its completion. The
    // screen must be missing 10 ms in and there after 60.
    l.fx->fake.http->onVars({{"view", "coupon"}}, FakeAnswer::json(QByteArray("{}")).late(50));
    l.helper().parseAppLink(link);
    ASSERT_EQ(l.fx->fake.http->count(), 1);
    const HttpRequest& call = l.fx->fake.http->last();
    EXPECT_EQ(call.method, HttpRequest::Method::Post);
    EXPECT_EQ(call.vars, (FormVars{{"view", "coupon"},
                                   {"id", "9"},
                                   {"appkey", l.fx->app.config().APP_KEY},
                                   {"l", "1,3"},
                                   {"u", "55"}}));
    l.fx->advance(10);
    EXPECT_TRUE(l.nav().screens.empty()); // not before the call has completed
    l.fx->advance(50);
    ASSERT_EQ(l.nav().screens.size(), 1u);
    EXPECT_EQ(l.nav().screens[0].args.screen.str("systemCall"), "favorites");

    // Other origins get the link's own variables only, whatever the address begins with.
    for (const QString& foreign : {QStringLiteral("http://127.0.0.1.example.org:8080/api"),
                                   QStringLiteral("http://127.0.0.1.example.org:8080/api"),
                                   QStringLiteral("https://127.0.0.1:8080/index.php"),
                                   QStringLiteral("http://127.0.0.1:8081/index.php")}) {
        Links o;
        o.helper().parseAppLink(
            QStringLiteral(R"({"apicall":"%1","vars":[{"name":"appkey","value":"theirs"}]})").arg(foreign));
        ASSERT_EQ(o.fx->fake.http->count(), 1) << foreign.toStdString();
        // Without a "method" the call goes out as GET.
        EXPECT_EQ(o.fx->fake.http->last().method, HttpRequest::Method::Get) << foreign.toStdString();
        // For a foreign address the link's "appkey" is passed on as written, and neither the app's
        // key nor the user's groups and id are added.
        EXPECT_EQ(o.fx->fake.http->last().allVars(), (FormVars{{"appkey", "theirs"}})) << foreign.toStdString();
    }

    // The server's origin with its own query: the app's values replace the link's there too.
    Links q;
    // Here the link's key sits in the address itself. It has to be taken out of the query, which
    // keeps view=x, or the request would carry two values for "appkey".
    q.helper().parseAppLink(R"({"apicall":"http://127.0.0.1:8080/index.php?appkey=theirs&view=x"})");
    ASSERT_EQ(q.fx->fake.http->count(), 1);
    EXPECT_EQ(q.fx->fake.http->last().url.query(), "view=x");
    EXPECT_EQ(q.fx->fake.http->last().var("appkey"), q.fx->app.config().APP_KEY);
}

TEST(AppLinksTest, ApiCallsThatCantOrDontGoOpenNothing)
{
    // The count tells the two kinds of failure apart: 0 means the call was refused before sending,
    // 1 that it was sent and failed. Either way the favourites screen named in the same link stays
    // closed and a toast says why.
    struct Case {
        const char* what;
        const char* link;
        int requests;
    };
    // The script row needs the raw string delimiter j, because its text contains a bracket
    // followed by a quote, which would end a plain raw string. Variables given as a record instead
    // of a list stop the call altogether.
    const Case cases[] = {
        {"a file", R"({"apicall":"file:///etc/passwd","view":"system","systemCall":"favorites"})", 0},
        {"a script", R"j({"apicall":"javascript:x()","view":"system","systemCall":"favorites"})j", 0},
        {"vars as a record", R"({"apicall":"http://127.0.0.1:8080/index.php","vars":{"view":"x"},"view":"system","systemCall":"favorites"})", 0},
        {"the call fails", R"({"apicall":"http://127.0.0.1:8080/index.php","view":"system","systemCall":"favorites"})", 1},
    };
    for (const auto& c : cases) {
        Links l;
        // Only the last case gets as far as this answer.
        l.fx->fake.http->setFallback(FakeAnswer::httpStatus(500));
        l.helper().parseAppLink(QString::fromUtf8(c.link));
        l.fx->advance(100);
        EXPECT_EQ(l.fx->fake.http->count(), c.requests) << c.what;
        EXPECT_TRUE(l.nav().screens.empty()) << c.what;
        EXPECT_FALSE(l.fx->toasts().isEmpty()) << c.what;
    }
    // A call alone is all there is to do.
    Links alone;
    // With a good answer and no view in the link, the end is silent: a missing view is reported
    // only when there was no call to make.
    alone.fx->fake.http->setFallback(FakeAnswer::json(QByteArray("{}")));
    alone.helper().parseAppLink(R"({"apicall":"http://127.0.0.1:8080/index.php"})");
    alone.fx->advance(100);
    EXPECT_EQ(alone.fx->fake.http->count(), 1);
    EXPECT_TRUE(alone.nav().screens.empty());
    EXPECT_TRUE(alone.fx->toasts().isEmpty());
}

TEST(AppLinksTest, TappedLinksVibrateThenOpenTheirLinkOrTheBrowser)
{
    Links l;
    // The node's name is what the event below shows as the origin of the plain address.
    auto screen = Node::create("1-c2NyZWVu");
    // An app link in a text, its quotes written as "|".
    l.helper().parseHyperlink(R"(appdata={|view|:|external|,|id|:|https://www.selvor.it/volantino|})", screen);
    EXPECT_EQ(l.fx->fake.haptics->played(), QList<HapticKind>{HapticKind::Selection});
    EXPECT_EQ(l.opened(), QList<QUrl>{QUrl("https://www.selvor.it/volantino")});
    // A plain address, labelled by the screen; a refused one opens nothing.
    l.helper().parseHyperlink("https://www.selvor.it/negozi", screen);
    l.helper().parseHyperlink("javascript:alert(1)", screen);
    // The vibration answers the tap, not the opening: three taps give three, though the refused
    // address opens nothing and the opened list stays at two.
    EXPECT_EQ(l.fx->fake.haptics->played().size(), 3);
    EXPECT_EQ(l.opened().size(), 2);
    EXPECT_EQ(l.externalEvents(), (QList<QPair<QString, QString>>{
                                      {"https://www.selvor.it/volantino", "[ From: Flylink ]"},
                                      {"https://www.selvor.it/negozi", "[ From: 1-c2NyZWVu ]"}}));
    // Text before the first "appdata=" is skipped, a second one after it is left out, and each "|"
    // turns into a quote: {|a|:1} gives {"a":1}. An address without the marker gives nullopt.
    EXPECT_EQ(AppLinks::fromHyperlink("x appdata={|a|:1}appdata={|b|:2}"), std::optional<QString>(R"({"a":1})"));
    EXPECT_EQ(AppLinks::fromHyperlink("https://www.selvor.it/"), std::nullopt);
}

TEST(AppLinksTest, ALinkTappedInServerHtmlOpensItsScreen)
{
    Links l;
    Fonts fonts;
    fonts.registerFrom();
    auto field = TextField::create(fonts, "textTF");
    field->setMultiline(true);
    field->setAutoSize(TextAutoSize::Left);
    // The same "|" notation as above, behind the "event:" prefix that makes the text field report
    // the link instead of leaving the app.
    field->setHtmlText(R"(<p><a href="event:appdata={|view|:|item|,|id|:|31|,|title|:|Pane fresco|,|preset|:|12|}">Pane</a></p>)");
    auto screen = Node::create("screen-home");
    screen->addChild(field);
    // The field has to hang under the stage through its screen, since the touches below are given
    // to the stage and find the link from there.
    l.fx->stage->addChild(screen);
    l.helper().followTextLinks(*field, screen);
    l.fx->advance(17);
    // Down and up at the same point, 50 ms apart, make a tap. The paragraph is nothing but the
    // link, so a point near its top left corner hits it.
    l.fx->stage->touchBegin(1, {8, 10}, 100);
    l.fx->stage->touchEnd(1, {8, 10}, 150);
    ASSERT_EQ(l.nav().screens.size(), 1u);
    EXPECT_EQ(l.nav().screens[0].args.screen.str("targetView"), "item");
    EXPECT_EQ(l.nav().screens[0].args.screen.str("targetViewId"), "31");
    EXPECT_EQ(l.nav().screens[0].args.screen.str("name"), "Pane fresco");
}

TEST(AppLinksTest, FlylinksAskTheServerAndRunTheAnswer)
{
    Links l;
    l.fx->fake.http->onView("flylinks", FakeAnswer::json(QByteArray(R"({"view":"item","id":"123","title":"Offerta","preset":"12"})")));
    // An empty code is dropped before a request is made.
    l.helper().parseFlylink("");
    EXPECT_EQ(l.fx->fake.http->count(), 0);
    // The second argument replaces the "option" variable; the logged-out case below leaves it out
    // and gets "com_vennot".
    l.helper().parseFlylink("AB12", "com_other");
    ASSERT_EQ(l.fx->fake.http->count(), 1);
    const HttpRequest& r = l.fx->fake.http->last();
    EXPECT_EQ(r.method, HttpRequest::Method::Get);
    EXPECT_EQ(r.url.toString(), "http://127.0.0.1:8080/index.php");
    EXPECT_EQ(r.vars, (FormVars{{"appkey", l.fx->app.config().APP_KEY},
                                {"option", "com_other"},
                                {"view", "flylinks"},
                                {"id", "AB12"},
                                {"l", "1,3"},
                                {"u", "55"}}));
    // The record from the server goes the way of an app link, so its id ends up as targetViewId,
    // but only once the clock has delivered the answer.
    l.fx->advance();
    ASSERT_EQ(l.nav().screens.size(), 1u);
    EXPECT_EQ(l.nav().screens[0].args.screen.str("targetViewId"), "123");

    // Logged out: no user id; a failed request opens nothing.
    Links out;
    out.fx->defaults->userLogged = false;
    out.fx->fake.http->onView("flylinks", FakeAnswer::failure("connection refused"));
    out.helper().parseFlylink("AB12");
    // The variable is left out altogether, not sent empty.
    EXPECT_FALSE(out.fx->fake.http->last().hasVar("u"));
    EXPECT_EQ(out.fx->fake.http->last().var("option"), "com_vennot");
    out.fx->advance();
    EXPECT_TRUE(out.nav().screens.empty());
}

TEST(AppLinksTest, AnAnswerAfterTheAppIsGoneDoesNothing)
{
    ManualClock clock;
    Scheduler scheduler(clock);
    FakePlatform fake = makeFakePlatform(scheduler);
    // Taken before the platform is moved into the app, because the test still needs to ask the
    // fake about its requests after the app is gone.
    FakeHttpTransport* http = fake.http;
    std::unique_ptr<HttpTransport> transport; // outlives the app, as a reply on its way would
    {
        Initialize app(std::move(fake.platform), scheduler, AppFixture::loopbackConfig());
        app.adopt<NavigationPort>(std::make_shared<FakeNavigation>());
        http->onView("flylinks", FakeAnswer::json(QByteArray(R"({"view":"item","id":"1","title":"T","preset":"1"})")).late(100));
        app.helper().parseFlylink("AB12");
        // Saves the transport from the app's destruction at the end of this block. The waiting
        // answer survives with it and has to arrive with nobody left to take it.
        transport = std::move(app.platform().http);
    }
    // The answer was due after 100 ms, so it comes up here, after the app's end. A callback that
    // still reached into the app would use freed memory; the test asks that the answer is used up
    // without that.
    clock.advance(200);
    EXPECT_EQ(http->count(), 1);
    EXPECT_EQ(http->pending(), 0);
}
