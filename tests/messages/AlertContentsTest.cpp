/*
 * Checks how an alert is put together from an action name, texts and parameters, and the small
 * text and version helpers used with it. Most tests build an AlertContents and compare its
 * options, by id and label, and the external address it carries. The order of the options matters,
 * since callers pick one by its index, while the id says what it means. The rest covers the JSON
 * round trip, tag stripping, and the comparison and message behind the update prompt.
 */
#include "Startup/AlertContents.h"
#include "Startup/Conf.h"

#include <gtest/gtest.h>

namespace {

// The parse result is dereferenced unchecked, so only valid JSON may be passed.
Record R(const char* json)
{
    return *Record::parse(QByteArray(json));
}

const Record kLanguage = R(R"({"UNDERSTOOD":"Ho capito","CANCEL":"Annulla","OK":"OK","OPEN":"Apri",
                              "LATER":"Più tardi","UPDATE_NOW":"Aggiorna"})");
const Record kParams = R(R"({"gdpr_decline":"Rifiuto","gdpr_accept":"Accetto","gdpr_url_text":"Privacy",
                            "gdpr_url":"https://example.org/privacy",
                            "google_play_app_url":"https://play.example/app",
                            "app_store_app_url":"https://apps.example/app"})");

// The lambda keeps its own copy of the record, so a temporary may be passed, as the missing-texts
// test does.
AlertContents::TextLookup texts(const Record& language)
{
    return [language](const QString& key) { return Conf::userText(language, key, {}); };
}

TEST(AlertContents, OptionsByAction)
{
    using namespace AlertOptionIds;
    struct Case {
        const char* action;
        QStringList ids;
        QStringList labels;
        // The address expected in the result, empty where the action has none.
        const char* url;
    };
    const Case cases[] = {
        {"close", {CloseUnderstood}, {"Ho capito"}, ""},
        {"exit", {ExitCancel, ExitConfirm}, {"Annulla", "OK"}, ""},
        {"navigate", {NavigateCancel, NavigateOpen}, {"Annulla", "Apri"}, "https://shop.example/x"},
        {"update", {UpdateLater, UpdateNow}, {"Più tardi", "Aggiorna"}, "https://play.example/app"},
        {"gdpr", {GdprDecline, GdprAccept, GdprPrivacy}, {"Rifiuto", "Accetto", "Privacy"}, "https://example.org/privacy"},
        {"geosettings", {GeoUnderstood}, {"Ho capito"}, ""},
        {"something", {}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        // Each action gets the same shop address, but only "navigate" keeps it: "update" and
        // "gdpr" take theirs from the parameters, and the others end with none. The last argument
        // selects the Google Play address for "update".
        const auto a = AlertContents::build(QString::fromLatin1(c.action), "T", "<b>M</b>", true,
                                            "https://shop.example/x", texts(kLanguage), kParams, true);
        QStringList ids, labels;
        for (const auto& o : a.options) {
            ids << o.id;
            labels << o.label;
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(a.externalUrl, QString::fromUtf8(c.url));
    }
}

// Texts the server doesn't send: every option that closes the alert takes the app's own
// text; the privacy link keeps its place, empty.
TEST(AlertContents, MissingTextsTakeTheAppsOwn)
{
    // Empty parameters, so the gdpr labels and the addresses kept there are missing as well.
    const Record none;
    for (const auto& [action, want] : std::vector<std::pair<const char*, QStringList>>{
             {"close", {"Ho capito"}},
             {"exit", {"Annulla", "OK"}},
             {"navigate", {"Annulla", "Apri"}},
             {"update", {"Più tardi", "Aggiorna"}},
             {"gdpr", {"Rifiuta", "Accetta", ""}},
             {"geosettings", {"Ho capito"}}}) {
        // UNDERSTOOD is a single space here, and "Ho capito" is still expected: a blank text
        // counts as missing.
        const auto a = AlertContents::build(QString::fromLatin1(action), "T", "M", false, "https://shop.example/x",
                                            texts(R(R"({"UNDERSTOOD": " "})")), none, true);
        QStringList labels;
        for (const auto& o : a.options)
            labels << o.label;
        EXPECT_EQ(labels, want) << action;
    }
}

// A scanned address is offered only as a web page; anything else leaves the cancel alone.
TEST(AlertContents, NavigateOffersOnlyWebAddresses)
{
    struct Case {
        const char* address;
        bool offered;
    };
    for (const Case& c : std::vector<Case>{{"https://shop.example/x?a=1", true},
                                           {"HTTP://shop.example", true},
                                           {"  https://shop.example/y  ", true},
                                           {"javascript:alert(1)", false},
                                           {"file:///etc/passwd", false},
                                           {"mailto:a@b.it", false},
                                           {"intent://x#Intent;end", false},
                                           {"https://", false},
                                           {"", false}}) {
        SCOPED_TRACE(c.address);
        const auto a = AlertContents::build("navigate", "T", "M", true, QString::fromUtf8(c.address), texts(kLanguage),
                                            kParams, true);
        EXPECT_EQ(a.options.size(), c.offered ? 2 : 1);
        // value(0) gives an empty option if the list is empty, so a failed size check above does
        // not lead to an index out of range.
        EXPECT_EQ(a.options.value(0).id, AlertOptionIds::NavigateCancel);
        EXPECT_EQ(a.externalUrl.isEmpty(), !c.offered);
        // Option 0 is the cancel, which must not open the address even when there is one.
        EXPECT_FALSE(a.opensUrl(0));
    }
}

TEST(AlertContents, StorePageFollowsPersonaAndJsonRoundTrips)
{
    // With false as the last argument the address comes from app_store_app_url.
    const auto ios = AlertContents::build("update", "T", "M", true, {}, texts(kLanguage), kParams, false);
    EXPECT_EQ(ios.externalUrl, "https://apps.example/app");

    // Two labels may be equal; the ids still tell the options apart after a round trip.
    Record same = R(R"({"CANCEL":"OK","OK":"OK"})");
    auto exit = AlertContents::build("exit", "Esci", "Vuoi uscire?", false, {}, texts(same), kParams, true);
    // Set by hand to a number other than zero, so that a serial lost on the way through JSON would
    // show.
    exit.serial = 7;
    const auto back = AlertContents::fromJson(exit.toJson());
    EXPECT_EQ(back.serial, 7u);
    // The lines below index both options, so the test has to stop here if one is gone.
    ASSERT_EQ(back.options.size(), 2);
    EXPECT_EQ(back.options[0].label, back.options[1].label);
    EXPECT_EQ(back.options[0].id, AlertOptionIds::ExitCancel);
    EXPECT_EQ(back.options[1].id, AlertOptionIds::ExitConfirm);
    EXPECT_EQ(back.title, "Esci");
    EXPECT_FALSE(back.cancelable);
    EXPECT_EQ(back.action, "exit");
}

TEST(AlertContents, StripTagsRemovesShortestRuns)
{
    EXPECT_EQ(AlertText::stripTags("<p>Ciao <b>Mario</b></p><br/>!"), "Ciao Mario!");
    EXPECT_EQ(AlertText::stripTags("a < b"), "a < b"); // no closing ">": kept
    // "<x>" goes and the blanks on both sides of it stay, hence two in a row. The later ">" has no
    // "<" before it and is kept.
    EXPECT_EQ(AlertText::stripTags("1 <x> 2 > 3"), "1  2 > 3");
}

TEST(AppVersion, PromptsOnlyForANewerServerVersion)
{
    struct Case {
        const char* server;
        bool prompt;
    };
    // Parts are compared from the left and the first difference decides: 3.9.999 loses on its
    // first part, whatever follows. Missing parts count as zero, so "4.0" is below 4.0.105 while
    // "4.1" is above it. A malformed text gives no prompt; "4..106" is not read as 4.0.106.
    const Case cases[] = {
        {"4.0.105", false}, // equal
        {"4.0.106", true},  // third part higher
        {"4.0.104", false}, // older
        {"4.1.0", true},    // second part higher
        {"3.9.999", false}, // older major
        {"5", true},        // one part, newer
        {"4.0", false},     // two parts: 4.0.0, older
        {"4.1", true},      // two parts, newer
        {"4.0.105.7", false}, // only three parts count
        {"", false},        // missing
        {"  ", false},
        {"4.0.x", false},   // malformed
        {"4..106", false},
        {"v4.1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        // The installed version comes first and the server's second; swapped, the older and newer
        // cases would turn round.
        EXPECT_EQ(AppVersion::serverIsNewer("4.0.105", QString::fromLatin1(c.server)), c.prompt);
    }
    // Here the server version is the first of the two, the other way round from serverIsNewer. A
    // placeholder that occurs twice is filled both times.
    EXPECT_EQ(AppVersion::fillMessage("Hai la [[[APP_VERSION]]], c'è la [[[SRV_VERSION]]] ([[[SRV_VERSION]]])",
                                      "4.1", "4.0.105"),
              "Hai la 4.0.105, c'è la 4.1 (4.1)");
}

} // namespace
