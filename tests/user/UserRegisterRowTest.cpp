// The registration form: its fields typed by the keyboard's events, the pair colours,
// the button's enabling, the terms switch, the instructions and their style sheet, the
// keyboard's host, and nothing typed in any log.
#include "UserApp.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

// Opens the registration form for each test and gives short access to its parts. Members are built
// in the order they are declared, so u has to stay above form, whose initialiser uses it. The form
// is already laid out when a test body starts; a test that must change parameters before that
// cannot use this fixture.
struct UserRegisterRowTest : ::testing::Test {
    UserApp u;
    std::shared_ptr<UserRegisterRow> form = u.form();

    std::shared_ptr<TextField> tf(const char* name) const
    {
        // Null when there is no such child or it is not a TextField, so a name has to match the
        // form's child exactly.
        return std::dynamic_pointer_cast<TextField>(form->child(QLatin1String(name)));
    }
    NodePtr part(const char* name) const { return form->child(QLatin1String(name)); }
    // The keyboard's event, as a key sends it.
    void key(const QString& data) { u.t.stage->dispatch(keyboard::SoftKeyPressed, {{QStringLiteral("data"), data}}); }
    void type(const char* name, const QString& text)
    {
        // The focus comes first because the form ignores keys while no field has it. An empty text
        // therefore just focuses the field, and the focus stays there after the last key.
        u.t.stage->setFocus(tf(name));
        for (const QChar c : text)
            key(QString(c));
    }
    void tapSwitch() { u.t.tap(part("switchBtn")); }
    // The tint and alpha a background shows.
    static QString look(const NodePtr& n)
    {
        return QStringLiteral("%1@%2").arg(n->tintColor().name()).arg(n->alpha());
    }
};

TEST_F(UserRegisterRowTest, FirstShownWithHintsTheSwitchOffAndTheButtonInert)
{
    struct Hint {
        const char* field;
        const char* hint;
        quint32 colour;
        bool password;
    };
    const Hint hints[] = {{"UsernameTF", "E-mail", 0x5B6577, false},
                          {"UsernameConfTF", "Conferma e-mail", 0x1F6FD1, false},
                          {"PasswordTF", "Password", 0x5B6577, true},
                          {"PasswordConfTF", "Conferma password", 0x1F6FD1, true}};
    for (const Hint& h : hints) {
        EXPECT_EQ(tf(h.field)->text(), "") << h.field << ": the hint is no text";
        EXPECT_EQ(tf(h.field)->placeholder(), h.hint) << h.field;
        EXPECT_EQ(tf(h.field)->placeholderColor(), h.colour) << h.field << ": the ui colour for confirmations";
        EXPECT_EQ(tf(h.field)->displayAsPassword(), h.password) << h.field;
        EXPECT_DOUBLE_EQ(tf(h.field)->x(), 20);
        EXPECT_DOUBLE_EQ(tf(h.field)->width(), 360);
    }
    // The ui colour at the preset's itemlist_children_background_opacity of 0.1, which is the look
    // of a field without focus.
    EXPECT_EQ(look(part("un_fullColorContainer")), "#1f6fd1@0.1");
    EXPECT_DOUBLE_EQ(part("switchObj")->child("Toggle")->x(), 8);
    EXPECT_EQ(part("switchObj")->child("Toggle")->tintColor().name(), "#5b6577");
    // The switch keeps 2 indents, 20, from the right edge of the 400 wide form, while its tap area
    // runs all the way to the edge.
    EXPECT_DOUBLE_EQ(part("switchObj")->x(), 400 - 20 - part("switchObj")->width());
    EXPECT_DOUBLE_EQ(part("switchBtn")->x() + part("switchBtn")->width(), 400);
    EXPECT_DOUBLE_EQ(part("CTA_button")->alpha(), 0.2);
    EXPECT_FALSE(form->registrationEnabled());
    // Cleared so that anything played while the form was opening cannot count for this tap.
    u.t.fakes.haptics->clear();
    u.t.tap(part("CTA_button"));
    EXPECT_TRUE(u.t.fakes.haptics->played().isEmpty()) << "a disabled button takes no touches";
}

TEST_F(UserRegisterRowTest, FieldsTypeOnlyWhileFocusedAtTheEnd)
{
    key("x");
    EXPECT_EQ(tf("UsernameTF")->text(), "") << "no field has the focus";
    type("UsernameTF", "ada");
    EXPECT_EQ(tf("UsernameTF")->text(), "ada");
    EXPECT_EQ(tf("UsernameTF")->caretIndex(), 3);
    EXPECT_EQ(tf("UsernameTF")->placeholder(), "") << "no hint while it is edited";
    EXPECT_EQ(tf("UsernameTF")->textColor(), 0x093167u);
    EXPECT_EQ(look(part("un_fullColorContainer")), "#1f6fd1@0.2") << "twice the opacity while focused";
    // The confirmation still shows its hint: the pair differs.
    EXPECT_EQ(look(part("un_conf_fullColorContainer")), "#ff0000@0.2");

    // Typing goes at the end wherever the caret is; del takes the last character.
    tf("UsernameTF")->setCaretIndex(0);
    // From "ada" with the caret at 0, the m gives "adam" and the two del give "ad". Working at the
    // caret would have given "mada" first and a different result.
    key("m");
    key("del");
    key("del");
    EXPECT_EQ(tf("UsernameTF")->text(), "ad");
    EXPECT_EQ(tf("UsernameTF")->caretIndex(), 2);

    // The confirmation takes the same text and the pair turns back.
    type("UsernameConfTF", "ad");
    // The first letter alone still differs from "ad"; the second makes the pair equal. An equal
    // pair puts the confirmation back to the plain 0.1 even while it has the focus, unlike the
    // first field, which showed 0.2 when focused.
    EXPECT_EQ(look(part("un_conf_fullColorContainer")), "#1f6fd1@0.1");
    EXPECT_EQ(look(part("un_fullColorContainer")), "#1f6fd1@0.1") << "the first field lost the focus";
    EXPECT_EQ(tf("UsernameTF")->textColor(), 0x5B6577u);

    // del on an empty field leaves it empty; leaving it empty brings the hint back, in
    // the secondary colour now.
    type("PasswordConfTF", "");
    key("del");
    EXPECT_EQ(tf("PasswordConfTF")->text(), "");
    // Taking the focus away is what restores the hint. The confirmation's hint was in the ui
    // colour 0x1F6FD1 when first shown and returns in the secondary colour.
    u.t.stage->setFocus(nullptr);
    EXPECT_EQ(tf("PasswordConfTF")->placeholder(), "Conferma password");
    EXPECT_EQ(tf("PasswordConfTF")->placeholderColor(), 0x5B6577u);
    EXPECT_EQ(tf("UsernameConfTF")->placeholder(), "") << "a filled field shows no hint";
    key("z");
    EXPECT_EQ(tf("PasswordConfTF")->text(), "") << "no more typing once the focus is gone";
}

TEST_F(UserRegisterRowTest, TheButtonIsEnabledOnlyByFullEqualPairsAndTheTerms)
{
    struct Case {
        const char* un;
        const char* unConf;
        const char* pw;
        const char* pwConf;
        bool terms;
        bool enabled;
    };
    const Case cases[] = {
        {"ada@x.it", "ada@x.it", "k9", "k9", true, true},
        {"ada@x.it", "ada@x.it", "k9", "k9", false, false},
        {"ada@x.it", "Ada@x.it", "k9", "k9", true, false}, // letter case counts
        {"ada@x.it", "ada@x.it", "k9", "k8", true, false},
        {"", "", "k9", "k9", true, false},
        {"ada@x.it", "ada@x.it", "", "", true, false},
        {"E-mail", "E-mail", "k9", "k9", true, false},       // typed as the field's hint: empty
        {"ada@x.it", "ada@x.it", "Password", "Password", true, false},
        {"Conferma e-mail", "Conferma e-mail", "k9", "k9", true, false}, // the confirmation's own hint
    };
    for (const Case& c : cases) {
        // Every case sets all four fields and the terms, so nothing carries over from the one
        // before on the shared form. Setting them directly sends no key events, hence the explicit
        // check afterwards.
        tf("UsernameTF")->setText(c.un);
        tf("UsernameConfTF")->setText(c.unConf);
        tf("PasswordTF")->setText(c.pw);
        tf("PasswordConfTF")->setText(c.pwConf);
        form->acceptedTerms = c.terms;
        form->checkRegistrationEnabled();
        EXPECT_EQ(form->registrationEnabled(), c.enabled) << c.un << "/" << c.unConf << " " << c.pw << "/" << c.pwConf;
        EXPECT_DOUBLE_EQ(part("CTA_button")->alpha(), c.enabled ? 1 : 0.2);
    }
}

TEST_F(UserRegisterRowTest, EverySwitchTapOpensTheTermsAndRedrawsTheButton)
{
    // The terms screen that the switch opens loads its item from the server, so an answer has to
    // be ready before the first tap.
    u.t.http().onView(QStringLiteral("item"), FakeAnswer::json(u.t.demo("views/item.31.json")));
    type("UsernameTF", "ada");
    type("UsernameConfTF", "ada");
    type("PasswordTF", "k9");
    type("PasswordConfTF", "k9");
    u.t.stage->setFocus(nullptr);
    u.t.settle(100);
    EXPECT_FALSE(form->keyboardHost()->shown()) << "the focus went: so did the keyboard";
    EXPECT_FALSE(form->registrationEnabled()) << "the terms are not accepted yet";

    u.t.http().clearRecord();
    // Acceptance and the button change within the tap itself, which is why they are checked before
    // any time passes. The knob needs the 0.3 s of content_animation_time, covered by the 400 ms
    // below.
    tapSwitch();
    EXPECT_TRUE(form->acceptedTerms);
    EXPECT_TRUE(form->registrationEnabled());
    u.t.settle(400);
    const NodePtr knob = part("switchObj")->child("Toggle");
    EXPECT_DOUBLE_EQ(knob->x(), 24);
    EXPECT_EQ(knob->tintColor().name(), "#093167");
    const ScreenPtr terms = u.t.screens->current();
    ASSERT_NE(terms, form->screenContainer());
    EXPECT_EQ(terms->datas.str("name"), "Terms And Conditions");
    EXPECT_EQ(terms->datas.str("targetViewId"), "31");
    EXPECT_EQ(terms->presets.str("headerbar_type"), "close");
    EXPECT_EQ(terms->presets.str("name"), "user") << "the terms preset";

    // The enabled button: a tap gives the feedback and nothing else.
    u.t.screens->screenExit();
    // The terms screen has to be gone before the button is tapped, or the touch would not reach
    // the form.
    u.t.settle(800);
    u.t.http().clearRecord();
    u.t.fakes.haptics->clear();
    // Counting the screens entered so far shows whether the tap opens another one, even if that
    // one had closed again by the end.
    const int screensBefore = int(u.t.screenLines("entered").size());
    u.t.tap(part("CTA_button"));
    u.t.settle(400);
    EXPECT_EQ(u.t.fakes.haptics->played(), QList<HapticKind>{HapticKind::Selection});
    EXPECT_TRUE(u.t.http().requests().empty()) << "no registration is sent";
    EXPECT_EQ(int(u.t.screenLines("entered").size()), screensBefore);

    // A second switch tap withdraws, disables and opens the terms again.
    tapSwitch();
    EXPECT_FALSE(form->acceptedTerms);
    EXPECT_FALSE(form->registrationEnabled());
    u.t.settle(400);
    EXPECT_EQ(u.t.screens->current()->datas.str("name"), "Terms And Conditions");
    EXPECT_DOUBLE_EQ(knob->x(), 8);
}

TEST_F(UserRegisterRowTest, TheInstructionsEndTheContentAndTheirLinksOpen)
{
    const auto text = tf("FulltextTF");
    ASSERT_TRUE(text);
    EXPECT_DOUBLE_EQ(text->x(), 20);
    EXPECT_DOUBLE_EQ(text->width(), 360);
    EXPECT_DOUBLE_EQ(form->screenContainer()->contentContainer->nextY, text->y() + text->height() + 20);
    const std::optional<QPointF> at = text->linkPoint("https://www.selvor.example/termini");
    ASSERT_TRUE(at);
    // linkPoint() answers in the text's own coordinates, while the stage takes global ones. The
    // touch lasts 40 ms by its time stamps, well below the tap_time of 250.
    const QPointF p = text->localToGlobal(*at);
    u.t.stage->touchBegin(1, p, u.t.clock.nowMs());
    u.t.stage->touchEnd(1, p, u.t.clock.nowMs() + 40);
    ASSERT_EQ(u.t.fakes.urls->opened().size(), 1);
    EXPECT_EQ(u.t.fakes.urls->opened().first().host(), "www.selvor.example");

    // The sheet: body sets the colour only; headings and strong the secondary colour,
    // lists and links the ui colour, with their other rules kept.
    const StyleSheet sheet = UserRegisterRow::instructionsStyle(u.t.conf->mainStyleSheet, 0x1B1B1B, 0x5B6577, 0x1F6FD1);
    TextStyle body;
    // Comparing the whole style, not just its colour, is what shows that no other rule of body is
    // left.
    body.color = 0x1B1B1Bu;
    EXPECT_EQ(sheet.style("body"), body) << "the font size is gone";
    for (const char* tag : {"h1", "h2", "h3", "h4", "h5", "strong"})
        EXPECT_EQ(sheet.style(tag).color, 0x5B6577u) << tag;
    EXPECT_EQ(sheet.style("h1").size, 22.0);
    EXPECT_FALSE(sheet.hasStyle("h6"));
    for (const char* tag : {"ul", "a"})
        EXPECT_EQ(sheet.style(tag).color, 0x1F6FD1u) << tag;
}

TEST(UserRegisterScreenTest, TheFormIsTheScreensBodyWithOrWithoutInstructions)
{
    // The app is built by hand, without the fixture, because the instructions must be emptied
    // before the form is opened.
    UserApp u;
    u.t.conf->Params.set(QStringLiteral("user_registration_instructions"), QString());
    const auto form = u.form();
    ASSERT_TRUE(form);
    const ScreenPtr screen = form->screenContainer();
    EXPECT_EQ(form->parentContainer.lock(), screen->contentContainer);
    EXPECT_TRUE(u.t.http().requests().empty()) << "the screen asks the server for nothing";
    EXPECT_FALSE(u.t.messages->preloaderShown());
    // Without instructions the text goes and nextY stays where the creator left it: the
    // form's authored height below its place.
    EXPECT_FALSE(form->child("FulltextTF"));
    // A newly created form that is not on any screen supplies the authored height to compare with.
    EXPECT_DOUBLE_EQ(screen->contentContainer->nextY, form->y() + u.t.factory->create("UserRegisterRow")->height());
}

TEST_F(UserRegisterRowTest, TheHostShowsTheKeyboardForTheFocusedField)
{
    u.t.tap(tf("PasswordTF"));
    const auto kb = form->keyboardHost()->shown();
    ASSERT_TRUE(kb);
    EXPECT_EQ(kb->focused.lock(), tf("PasswordTF"));
    EXPECT_FALSE(u.t.stage->softKeyboardRaised()) << "the app's keyboard, not the system's";
    u.t.settle(100);
    EXPECT_DOUBLE_EQ(kb->y() + kb->row_height, u.t.stg->stageH);
    // Of three presses one letter remains: row1._1 types "q", so row3._9 has deleted what row1._5
    // typed.
    u.press(kb, "row1._5");
    u.press(kb, "row3._9");
    u.press(kb, "row1._1");
    EXPECT_EQ(tf("PasswordTF")->text(), "q");
    // One character in the field appears as one bullet in the tree dump, so the dump does not show
    // the letter.
    EXPECT_TRUE(dumpTree(*form).contains(QStringLiteral("text=\"%1\"").arg(TextField::PasswordBullet)));

    // A press above the keyboard takes it away and the field's focus with it.
    u.press(kb, "focusOutMC");
    EXPECT_FALSE(form->keyboardHost()->shown());
    EXPECT_EQ(u.t.stage->focus(), nullptr);
    // And the keyboard goes with the form.
    u.t.tap(tf("UsernameTF"));
    ASSERT_TRUE(form->keyboardHost()->shown());
    // The keyboard hangs on the stage and not on the form, so removing the form does not take it
    // along by itself; its host has to do so.
    form->removeFromParent();
    EXPECT_FALSE(u.t.stage->child("keyboard"));
}

TEST_F(UserRegisterRowTest, TheDevicesOwnKeysUpdateThePairAndTheButton)
{
    // Set first and without a check, so the last key typed is what has to enable the button. These
    // keys enter through the stage's keyPress() and not as SoftKeyPressed events, the other path
    // into a field.
    form->acceptedTerms = true;
    const auto keys = [&](const char* name, const QString& text) {
        u.t.stage->setFocus(tf(name));
        for (const QChar c : text)
            u.t.stage->keyPress(0, QString(c), 0, u.t.clock.nowMs());
    };
    keys("UsernameTF", "ada");
    EXPECT_EQ(look(part("un_conf_fullColorContainer")), "#ff0000@0.2");
    keys("UsernameConfTF", "ada");
    EXPECT_EQ(look(part("un_conf_fullColorContainer")), "#1f6fd1@0.1");
    keys("PasswordTF", "k9");
    keys("PasswordConfTF", "k9");
    EXPECT_TRUE(form->registrationEnabled());
}

TEST_F(UserRegisterRowTest, NothingTypedReachesTheTraceOrTheLog)
{
    u.t.tap(tf("PasswordTF"));
    const auto kb = form->keyboardHost()->shown();
    ASSERT_TRUE(kb);
    // "xqzj" through the keyboard, and "wvk" through the device's keys.
    for (const char* area : {"row3._3", "row1._1", "row3._2", "row2._7"})
        u.press(kb, area);
    for (const QChar c : QStringLiteral("wvk"))
        u.t.stage->keyPress(0, QString(c), 0, u.t.clock.nowMs());
    ASSERT_EQ(tf("PasswordTF")->text(), "xqzjwvk");
    // The debug messages and the trace are gathered into one list, so the search at the end covers
    // both.
    QStringList lines = u.debugs;
    int keyEvents = 0;
    for (const QJsonObject& l : u.t.trace->lines()) {
        lines << QString::fromUtf8(QJsonDocument(l).toJson(QJsonDocument::Compact));
        keyEvents += l.value("name").toString() == keyboard::SoftKeyPressed;
        if (l.value("name").toString() == keyboard::SoftKeyPressed) {
            // QJsonObject returns its keys sorted, hence the order of the expected list. An added
            // "data" key would break the match.
            EXPECT_EQ(l.keys(), QStringList({"kind", "name", "on", "t", "time", "wall"})) << "the event, not its data";
        }
    }
    // Four presses on the app's keyboard make four events; the three device keys send none of this
    // name.
    EXPECT_EQ(keyEvents, 4) << "the trace shows that keys were pressed";
    // Single letters are searched with their quotes, since a bare x or k would also match inside
    // ordinary words. With them they match a string that is just that letter, as a logged key
    // would be.
    for (const QString& line : lines)
        for (const char* typed : {"xqzj", "wvk", "\"x\"", "\"q\"", "\"z\"", "\"j\"", "\"w\"", "\"v\"", "\"k\""})
            EXPECT_FALSE(line.contains(QLatin1String(typed))) << line.toStdString();
}

} // namespace
