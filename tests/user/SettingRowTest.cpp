// The setting switch rows: what a tap on each kind of setting changes and stores, the
// disabled consent and location switches, where the knob and the notes go, the layout
// on phones and tablets, and the older variant.
#include "elements/ElementScreen.h"

#include "platform/Location.h"
#include "runtime/Tween.h"
#include "views/TapFilter.h"
#include "views/user/settingRow.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr double P = 10;     // default_indent of the fixture
constexpr qint64 kMoved = 1000; // longer than a refresh's tweens (0.3 s, then 0.3 s delay and 0.6 s)

using Status = LocationAuthorisation::Status;

// Malformed JSON parses to a null document and so to an empty object, without any failure here. A
// typo in a case's raw string therefore shows up as the default setting under test, not as a parse
// error.
QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// A setting element of that type with the three notes, as the server sends it; `type`
// and `aspect` add to or replace its keys.
QJsonObject setting(const char* id, const char* settingType, const char* type = "{}", const char* aspect = "{}",
                    const char* layout = nullptr)
{
    QJsonObject params{{"settingType", settingType},
                       {"element_height", "100"},
                       {"element_height_t", "120"},
                       {"text_on", "<p>Attiva</p>"},
                       {"text_off", "<p>Spenta</p>"},
                       {"text_disabled", "<p>Non disponibile</p>"},
                       {"show_suggested_height", "0"}};
    // insert() replaces the value of a key that is already there, so {"text_on": ""} empties the
    // default on note and leaves the other defaults alone. The aspect keys below are merged the
    // same way.
    const QJsonObject extra = object(type);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        params.insert(it.key(), it.value());
    QJsonObject look{{"title", "Impostazione"}, {"subtitle", "Una riga di spiegazione"}, {"element_show_divider", "1"}};
    const QJsonObject extraLook = object(aspect);
    for (auto it = extraLook.begin(); it != extraLook.end(); ++it)
        look.insert(it.key(), it.value());
    QJsonObject e{{"id", id}, {"aspect_params", look}, {"navigation_params", QJsonObject()}, {"preset_override", QJsonObject()}};
    // A layout name decides the form of the element: with one it has type "1" and link_params that
    // carry the name, without one type "3" and setting_params. The setting's own keys are the same
    // in both, so one setting can be run through either variant.
    if (layout) {
        params.insert("layout", layout);
        e.insert("type", "1");
        e.insert("link_params", params);
    } else {
        e.insert("type", "3");
        e.insert("setting_params", params);
    }
    return e;
}

// Drives a home screen of setting rows: open() builds it, touch() and tap() press a row, and the
// other helpers read back what the row shows and what reached the fakes. The tests make a new one
// for each case, because taps change the app's defaults and its store. After touch() the refresh
// is still moving, after tap() it has come to rest.
struct Settings {
    explicit Settings(const char* device = "android-phone") : e(ElementScreen::device(device)) {}

    std::shared_ptr<settingRow> open(std::initializer_list<QJsonObject> elements)
    {
        // The list is a temporary that lives to the end of this statement, so the pointer serves
        // this call and nothing after it.
        e.home(ElementScreen::list(elements).constData());
        e.t.settle(kMoved);
        // The first element is the row under test, so the list must not be empty. Elements after
        // it serve as neighbours, as in the layout test.
        return row(elements.begin()->value("id").toString());
    }
    // On the home screen, whatever is on top of it.
    std::shared_ptr<settingRow> row(const QString& id) const
    {
        // The current screen would be the wrong place to look once a tap has raised an alert. The
        // result is null without a home screen, or when the element is no settingRow; the cast
        // also accepts the older variant, whose kind() is "BKP_settingRow".
        for (const NodePtr& n : e.t.stage->children())
            if (const auto screen = std::dynamic_pointer_cast<ScreenContainer>(n);
                screen && screen->datas.str("task") == "home")
                return std::dynamic_pointer_cast<settingRow>(screen->contentContainer->child("element-" + id));
        return nullptr;
    }
    // A touch on the row's tap area held for `ms`.
    void touch(const std::shared_ptr<settingRow>& r, qint64 ms = 40)
    {
        // The centre is taken in stage coordinates and the touch goes in through the stage, so the
        // row must be on it and have its tap area. Advancing the clock between begin and end is
        // what gives the touch its length.
        const QPointF p = r->child("switchBTN")->boundsIn(nullptr).center();
        e.t.stage->touchBegin(1, p, e.t.clock.nowMs());
        e.t.clock.advance(ms);
        e.t.stage->touchEnd(1, p, e.t.clock.nowMs());
    }
    void tap(const std::shared_ptr<settingRow>& r)
    {
        touch(r);
        e.t.settle(kMoved);
    }
    static NodePtr knob(const std::shared_ptr<settingRow>& r) { return r->child("switchObj")->child("Toggle"); }
    // The note at 2 indents, by its field's name ("" when none stands there).
    static QString noteShown(const std::shared_ptr<settingRow>& r)
    {
        // Names are appended instead of returned at the first match: two notes standing there at
        // once give "textOnTFtextOffTF", which no expectation accepts. The tolerance absorbs the
        // rounding a tween may leave.
        QString shown;
        for (const char* name : {"textOnTF", "textOffTF", "textDisabledTF"})
            if (std::abs(r->note(name)->x() - 2 * P) < 1e-9)
                shown += QLatin1String(name);
        return shown;
    }
    int haptics() const { return int(e.t.fakes.haptics->played().size()); }
    // An empty optional equals neither true nor false, so comparing the result with a bool also
    // fails when there is no value.
    std::optional<bool> stored(const char* key) const { return e.t.fakes.store->boolean(QLatin1String(key)); }
    QStringList gdprActions()
    {
        QStringList out;
        for (const HttpRequest& r : e.t.http().requestsToView("gdpr"))
            out << r.var("action");
        return out;
    }
    // The alert on top, by its action ("" when none is up).
    QString alertUp() const
    {
        const ScreenPtr top = e.t.screens->current();
        return top && top->datas.str("targetView") == "alert"
                   ? top->datas.record("staticContents").str("action") + ": " + top->datas.record("staticContents").str("title")
                   : QString();
    }

    ElementScreen e;
};

} // namespace

TEST(SettingRowTest, EachSettingFlipsStoresAndShowsItsNewState)
{
    struct Case {
        const char* type;
        const char* key; // the stored flag; nullptr: nothing stored
        bool startsOn;
        // What else the tap changed, given the state it switched to.
        std::function<void(Settings&, bool on)> effect;
    };
    const Case cases[] = {
        {"gdpr", nullptr, true,
         [](Settings& s, bool on) {
             EXPECT_EQ(s.gdprActions().last(), on ? "accepted" : "declined");
             EXPECT_EQ(s.e.t.defaults->gdprEnabled, on);
             EXPECT_EQ(s.e.t.fakes.analytics->collectionEnabled(), on) << "collection follows the choice at once";
         }},
        {"keepMeLogged", "keepMeLogged", false, [](Settings& s, bool on) { EXPECT_EQ(s.e.t.defaults->keepMeLogged, on); }},
        {"quality", nullptr, true,
         [](Settings& s, bool on) {
             EXPECT_EQ(s.e.t.stg->highQuality, on);
             EXPECT_EQ(s.e.t.app->config().FRAME_RATE, on ? 60u : 40u);
         }},
        {"vibration", "vibrationEnabled", true, [](Settings& s, bool on) { EXPECT_EQ(s.e.t.defaults->vibrationEnabled, on); }},
        {"audio", "audioEnabled", true,
         [](Settings& s, bool on) {
             EXPECT_EQ(s.e.t.defaults->audioEnabled, on);
             EXPECT_EQ(s.e.t.fakes.sounds->volume(), on ? 1.0 : 0.0) << "the sounds follow";
         }},
        {"messages", "messageEnabled", true, [](Settings& s, bool on) { EXPECT_EQ(s.e.t.defaults->messageEnabled, on); }},
        {"geolocation", "geoEnabled", true,
         [](Settings& s, bool on) {
             EXPECT_EQ(s.e.t.defaults->geoEnabled, on);
             EXPECT_EQ(s.e.t.fakes.location->active(), on) << "the updates start and stop with the switch";
         }},
        {"night_mode", nullptr, false, [](Settings&, bool) {}},
    };
    for (const Case& c : cases) {
        Settings s;
        // Permission has to be there before the row is built, since a location switch without it
        // starts disabled. The other settings run under the same condition.
        s.e.t.fakes.locationAuthorisation->change(Status::Granted);
        const auto row = s.open({setting("1", c.type)});
        ASSERT_TRUE(row) << c.type;
        EXPECT_FALSE(row->switchDisabled) << c.type;
        EXPECT_EQ(row->switchState, c.startsOn) << c.type;
        // Taken after the screen is open, so that keys written while opening are not blamed on the
        // taps.
        const QStringList storedBefore = s.e.t.fakes.store->raw().keys();

        // Two taps, away from the starting state and back: "gdpr" starts on, so it is checked off
        // and then on; "night_mode" starts off and goes the other way round. This covers both
        // directions whatever the start.
        for (const bool on : {!c.startsOn, c.startsOn}) {
            const int saves = s.e.t.fakes.store->saves();
            s.tap(row);
            EXPECT_EQ(row->switchState, on) << c.type;
            EXPECT_EQ(s.knob(row)->x(), on ? 24 : 8) << c.type;
            EXPECT_EQ(s.noteShown(row), on ? "textOnTF" : "textOffTF") << c.type;
            // This holds for settings without a stored flag too: a tap on "quality" saves the
            // store although it adds no key to it.
            EXPECT_GT(s.e.t.fakes.store->saves(), saves) << c.type << ": saved at once";
            if (c.key) {
                EXPECT_EQ(s.stored(c.key), on) << c.type;
            }
            c.effect(s, on);
        }
        if (!c.key) {
            EXPECT_EQ(s.e.t.fakes.store->raw().keys(), storedBefore) << c.type << " stores nothing on the device";
        }
    }
}

TEST(SettingRowTest, TheTapFeedbackComesBeforeTheVibrationSwitchChanges)
{
    Settings s;
    const auto row = s.open({setting("1", "vibration")});
    s.tap(row); // off: the feedback still came
    // The tap reads the vibration flag before it flips it. The first tap finds it on and plays
    // once; the second finds it off, plays nothing and then turns it on, so the count stays at 1.
    EXPECT_EQ(s.haptics(), 1);
    s.tap(row); // on: the feedback was off when the tap came
    EXPECT_EQ(s.haptics(), 1);
    EXPECT_TRUE(s.e.t.defaults->vibrationEnabled);
}

TEST(SettingRowTest, AConsentSwitchWithoutAKnownStatusStaysDisabledUntilItsScreenIsBuiltAgain)
{
    Settings s;
    // The status must be cleared before open(), because the row decides while it is built whether
    // its consent switch is disabled.
    s.e.t.defaults->gdprStatus.clear(); // consent kept from before, so no prompt comes up
    const auto row = s.open({setting("1", "gdpr")});
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->switchDisabled);
    EXPECT_EQ(s.knob(row)->x(), 8);
    EXPECT_DOUBLE_EQ(s.knob(row)->tintAmount(), 0.1) << "mostly the knob's own colour";
    EXPECT_EQ(s.noteShown(row), "textDisabledTF");

    s.tap(row);
    s.e.t.datas->setConsent("accepted"); // the status arrives later
    // The second tap comes after the status is known and still changes nothing: no request goes
    // out and the row stays disabled. A consent row does not enable itself on a refresh, while the
    // location row below does.
    s.tap(row);
    EXPECT_EQ(s.haptics(), 2) << "each tap still gives its feedback";
    EXPECT_TRUE(s.gdprActions().isEmpty());
    EXPECT_TRUE(s.e.t.defaults->gdprEnabled);
    EXPECT_TRUE(row->switchDisabled);
    EXPECT_EQ(s.noteShown(row), "textDisabledTF");
}

TEST(SettingRowTest, ATapAsksForTheOppositeOfWhatTheSwitchShowsWhenTheConsentChangedUnderIt)
{
    Settings s;
    const auto row = s.open({setting("1", "gdpr")});
    ASSERT_TRUE(row->switchState);
    s.e.t.datas->setConsent("declined"); // e.g. an answer after the layout; the row shows it at its next refresh
    ASSERT_TRUE(row->switchState);
    // Counting what was sent before the tap lets mid(sent) below hold the tap's own requests, so
    // the test also fails if a second one follows.
    const qsizetype sent = s.gdprActions().size();

    // The consent is already declined here while the knob still stands at on. Flipping the stored
    // consent would send "accepted"; going by the displayed state sends "declined", which agrees
    // with what the user saw.
    s.tap(row); // meant "off"
    EXPECT_EQ(s.gdprActions().mid(sent), QStringList{"declined"}) << "no consent the user did not give";
    EXPECT_FALSE(s.e.t.defaults->gdprEnabled);
    EXPECT_FALSE(s.e.t.fakes.analytics->collectionEnabled());
    EXPECT_FALSE(row->switchState);
    EXPECT_EQ(s.knob(row)->x(), 8);
}

TEST(SettingRowTest, ALocationSwitchWithoutPermissionAsksForItThenSaysWhereToSwitchLocationOn)
{
    Settings s;
    s.e.t.defaults->messageEnabled = false; // the explanation shows anyway
    const auto row = s.open({setting("1", "geolocation")});
    EXPECT_TRUE(row->switchDisabled);

    // The first tap goes through the request path: the fake answers with Granted, but the row has
    // already refreshed with the old status. It therefore still counts as disabled when the second
    // tap comes, and that tap raises the alert before its own refresh picks up the permission.
    s.tap(row);
    EXPECT_EQ(s.e.t.fakes.locationAuthorisation->requests(), 1) << "the permission is asked for";
    EXPECT_EQ(s.e.t.fakes.locationAuthorisation->status(), Status::Granted) << "and given";
    EXPECT_TRUE(row->switchDisabled) << "the tap's refresh came before the answer";
    EXPECT_EQ(s.alertUp(), "");

    s.tap(row);
    EXPECT_EQ(s.alertUp(), "geosettings: " + s.e.t.conf->userText("MESSAGE_TITLE_GEO_DISABLED"))
        << "the row still counted as disabled";
    EXPECT_FALSE(row->switchDisabled) << "that tap's refresh enables the switch";
    EXPECT_TRUE(s.e.t.defaults->geoEnabled) << "nothing switched";
    EXPECT_EQ(s.noteShown(row), "textOnTF");
}

TEST(SettingRowTest, NotesComeAfterTheKnobAndQuickTapsLeaveOneTweenPerPart)
{
    for (const bool smallStage : {false, true}) {
        Settings s;
        const auto row = s.open({setting("1", "vibration")});
        EXPECT_EQ(row->note("textOffTF")->x(), s.e.t.stg->stageW) << "parked at the stage's width";
        // The stage shrinks after the row has been laid out, so the off note still stands at the
        // old width. parkedX() then gives 400 and not 300, because a note parked at 300 would lie
        // inside a row 400 units wide.
        if (smallStage)
            s.e.t.stg->stageW = 300; // a stage of fewer pixels than the row's base units
        const double park = row->parkedX();
        EXPECT_EQ(park, smallStage ? 400 : s.e.t.stg->stageW) << "parked notes stand outside the row";
        EXPECT_EQ(s.noteShown(row), "textOnTF");

        const double offParked = row->note("textOffTF")->x();
        s.touch(row);
        // 250 ms is short of the 0.3 s the knob takes and the new note waits, but long enough for
        // the outgoing note to have moved.
        s.e.t.settle(250);
        EXPECT_EQ(row->note("textOffTF")->x(), offParked) << "the new note waits for the knob";
        EXPECT_GT(row->note("textOnTF")->x(), 2 * P) << "the old one is on its way out";
        // With its 40 ms hold this touch ends about 290 ms after the first one did, just before
        // the off note was due to move. The new refresh has to replace the pending tweens; if it
        // only added its own, the off note would still slide in.
        s.touch(row); // back on before the first refresh ended
        EXPECT_LE(s.e.t.app->tweens().activeCount(), 4) << "the knob and three notes, one tween each";
        s.e.t.settle(kMoved);
        EXPECT_TRUE(row->switchState);
        EXPECT_EQ(s.noteShown(row), "textOnTF") << "the first refresh's off note never came";
        EXPECT_EQ(row->note("textOffTF")->x(), park);
        EXPECT_EQ(row->note("textDisabledTF")->x(), park);
        EXPECT_EQ(s.e.t.app->tweens().activeCount(), 0);
    }
}

TEST(SettingRowTest, ARowWithoutNotesMovesOnlyItsKnob)
{
    Settings s;
    const auto row = s.open({setting("1", "messages", R"({"text_on": "", "text_off": "", "text_disabled": ""})")});
    EXPECT_FALSE(row->gotNotes);
    s.tap(row);
    EXPECT_EQ(s.knob(row)->x(), 8);
    // The three fields exist even when their texts are empty, and they stay parked through the
    // refresh.
    for (const char* name : {"textOnTF", "textOffTF", "textDisabledTF"})
        EXPECT_EQ(row->note(name)->x(), row->parkedX()) << name;
}

TEST(SettingRowTest, LayoutOnPhonesAndTablets)
{
    struct Case {
        const char* what;
        const char* device;
        const char* type;
        const char* aspect;
        double height;
    };
    const Case cases[] = {
        {"phone with an icon", "android-phone", R"({"show_suggested_height": "1"})", R"({"element_icon": "images/icons/s.png"})",
         100},
        {"tablet", "ios-tablet", R"({"show_suggested_height": "1"})", "{}", 120},
        {"tablet without a tablet height takes the phone's", "ios-tablet",
         R"({"show_suggested_height": "1", "element_height_t": ""})", "{}", 100},
        {"no subtitle, no on note", "android-phone", R"({"show_suggested_height": "1", "text_on": ""})",
         R"({"subtitle": ""})", 100},
    };
    for (const Case& c : cases) {
        Settings s(c.device);
        // The second element is there to show the height of the slot: it starts where the first
        // row ends.
        const auto row = s.open({setting("1", "audio", c.type, c.aspect), setting("2", "messages")});
        const double W = s.e.t.stg->baseW;
        EXPECT_EQ(row->row_height, c.height) << c.what;
        EXPECT_EQ(s.e.element("2")->y(), c.height) << c.what << ": the next element starts below the slot";
        EXPECT_EQ(row->child("fullColorContainer")->height(), c.height) << c.what;
        EXPECT_EQ(row->child("rowDiv")->boundsIn(row.get()).bottom(), c.height) << c.what;

        const NodePtr sw = row->child("switchObj");
        EXPECT_EQ(sw->x(), W - 2 * P - sw->width()) << c.what;
        EXPECT_EQ(sw->y(), 2.5 * P) << c.what;
        const auto title = s.e.text(row, "TitleTF");
        const NodePtr icon = row->child("iconContainer");
        const double iconW = icon ? s.e.authored("settingRow", "iconContainer").width() : 0;
        EXPECT_EQ(bool(icon), QByteArray(c.aspect).contains("element_icon")) << c.what;
        // The title ends at W - switch width - 30 in both forms. Without an icon that is 20 plus a
        // width of W - switch - 50; with one it is 30 + icon plus W - switch - 60 - icon. As the
        // switch starts 20 from the right edge, a gap of 10 remains between them.
        EXPECT_EQ(title->x(), icon ? 3 * P + iconW : 2 * P) << c.what;
        EXPECT_EQ(title->width(), W - sw->width() - (icon ? 6 * P + iconW : 5 * P)) << c.what;

        const auto subtitle = s.e.text(row, "SubtitleTF");
        // The cursor is the bottom of the texts: 20 for the top margin plus the heights of the
        // title and, when there is one, the subtitle. The tap area and the notes are placed from
        // it.
        const double cursor = 2 * P + title->textHeight() + (subtitle ? subtitle->textHeight() : 0);
        if (subtitle) {
            EXPECT_EQ(subtitle->y(), 2 * P + title->textHeight()) << c.what;
        }
        EXPECT_EQ(row->child("switchBTN")->height(), cursor + P) << c.what << ": the tap area ends below the texts";
        const auto on = row->note("textOnTF"), off = row->note("textOffTF"), dis = row->note("textDisabledTF");
        EXPECT_EQ(off->y(), cursor + 2 * P) << c.what;
        // Finding the key at all counts as having no on note, which works because the one case
        // that names text_on empties it. A case that gives it another text needs a different test
        // here.
        const bool withOn = !QByteArray(c.type).contains("text_on");
        EXPECT_EQ(on->y(), withOn ? cursor + 2 * P : cursor) << c.what;
        const double tallest = std::max({on->textHeight(), off->textHeight(), dis->textHeight()});
        // For example, with the cursor at 80 and the tallest note 30 high, the on note stands at
        // 100 and the height is 100 + 30 + 40 = 170. Without an on note it counts from 80 and
        // gives 150, although the other notes still stand at 100.
        EXPECT_EQ(s.e.text(row, "suggestedHeightTF")->text(), QString::number(qint64(std::floor(on->y() + tallest + 4 * P))))
            << c.what << ": counted from the on note's place, the cursor when it has none";
        EXPECT_EQ(row->children().back()->name(), "switchBTN") << c.what << ": the tap area on top";
    }
}

TEST(SettingRowTest, TheTrackingNoteGoesUnderConsentNotesOnIosUntilTrackingIsAllowed)
{
    struct Case {
        const char* device;
        const char* authorisation;
        const char* layout;
        bool appended;
    };
    // The first case meets every condition; each of the others changes one of them: tracking
    // authorised, another platform, the older variant.
    const Case cases[] = {
        {"ios-phone", "", nullptr, true},
        {"ios-phone", "authorised", nullptr, false},
        {"android-phone", "", nullptr, false},
        {"ios-phone", "", "BKP_settingRow", false},
    };
    for (const Case& c : cases) {
        Settings s(c.device);
        s.e.t.params(R"({"IDFA_disabled_text": "1"})");
        s.e.t.defaults->authorisationStatus = QLatin1String(c.authorisation);
        // In the raw string \n is a JSON escape, so the setting receives a real line break. The
        // expected ending has none, which shows that the row drops it before adding the note.
        const auto row = s.open({setting("1", "gdpr", R"({"IDFA_disabled_text": "<p>Tracciamento\nnon consentito</p>"})", "{}",
                                         c.layout)});
        ASSERT_TRUE(row) << c.device << c.layout;
        for (const char* name : {"textOnTF", "textOffTF", "textDisabledTF"})
            EXPECT_EQ(row->note(name)->htmlText().endsWith("<p>Tracciamentonon consentito</p>"), c.appended)
                << c.device << " " << c.authorisation << " " << name;
    }
}

TEST(SettingRowTest, TheOlderVariantKeepsConsentAndQualitySwitchesToItself)
{
    for (const char* type : {"gdpr", "quality"}) {
        Settings s;
        s.e.t.defaults->gdprStatus.clear(); // would disable a consent switch
        const auto row = s.open({setting("1", type, "{}", "{}", "BKP_settingRow")});
        ASSERT_TRUE(row) << type;
        EXPECT_EQ(row->kind(), "BKP_settingRow");
        EXPECT_FALSE(row->switchDisabled) << type;
        // The row shows a state of its own here: it starts off although high quality is on in the
        // app, and the missing consent status does not disable it.
        EXPECT_FALSE(row->switchState) << type << ": starts off";
        s.tap(row);
        EXPECT_TRUE(row->switchState) << type;
        EXPECT_EQ(s.noteShown(row), "textOnTF") << type;
        EXPECT_TRUE(s.gdprActions().isEmpty()) << type;
        EXPECT_TRUE(s.e.t.stg->highQuality) << type;
    }
}
