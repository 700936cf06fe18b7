#include "display/InputEvents.h"
#include "display/TextField.h"
#include "support/QtPrinters.h"
#include "support/StageFixture.h"

#include <gtest/gtest.h>

#include <QStringList>


namespace {

struct TextInputTest : ::testing::Test {
    TextInputTest() { fonts.registerFrom(); }

    // A one-line input field of 200 x 30 at (x, y) on the stage.
    std::shared_ptr<TextField> input(const QString& name, double x = 20, double y = 20)
    {
        auto tf = TextField::create(fonts, name);
        TextFormat fmt;
        fmt.size = 16;
        tf->setDefaultTextFormat(fmt);
        tf->setType(TextFieldType::Input);
        tf->setPosition(x, y);
        tf->setWidth(200);
        tf->setHeight(30);
        f.stage->addChild(tf);
        return tf;
    }
    void key(int code, const QString& text = {}, int modifiers = 0)
    {
        f.stage->keyPress(code, text, modifiers, f.clock.nowMs());
    }
    void type(const QString& text)
    {
        for (const QChar c : text)
            key(0, QString(c));
    }
    void press(QPointF p)
    {
        f.stage->touchBegin(0, p, f.clock.nowMs());
        f.stage->touchEnd(0, p, f.clock.nowMs() + 40);
    }
    void log(const NodePtr& n, const QStringList& types)
    {
        // The name, not the node: a node holding a listener that holds it would never go.
        const QString name = n->name();
        for (const QString& t : types)
            n->addListener(t, [this, name, t](Event&) { events << name + ":" + t; });
    }

    Fonts fonts;
    StageFixture f{QSize(400, 300)};
    QStringList events;
};

TEST_F(TextInputTest, KeysEditAtTheCaretAndOnlyEditsRaiseChange)
{
    auto tf = input("tf");
    int changes = 0;
    tf->addListener(TextEvents::Change, [&](Event&) { ++changes; });
    f.stage->setFocus(tf);

    struct Step {
        const char* what;
        std::function<void()> act;
        QString text;
        int caret;
        int changes; // counted from the start
    };
    const std::vector<Step> steps = {
        {"typing goes in at the caret", [&] { type("ab"); }, "ab", 2, 2},
        {"left moves back", [&] { key(Qt::Key_Left); }, "ab", 1, 2},
        {"a character in the middle", [&] { type("c"); }, "acb", 2, 3},
        {"home, then delete the first", [&] { key(Qt::Key_Home); key(Qt::Key_Delete); }, "cb", 0, 4},
        {"backspace at the start does nothing", [&] { key(Qt::Key_Backspace); }, "cb", 0, 4},
        {"end, then backspace", [&] { key(Qt::Key_End); key(Qt::Key_Backspace); }, "c", 1, 5},
        {"delete at the end does nothing", [&] { key(Qt::Key_Delete); }, "c", 1, 5},
        {"shortcuts and control characters type nothing",
         [&] { key(Qt::Key_V, "v", Qt::ControlModifier); key(Qt::Key_Return, "\r"); key(Qt::Key_Tab, "\t"); }, "c", 1, 5},
        {"a character beyond the basic plane is one key", [&] { key(0, QString::fromUtf8("\xF0\x9F\x8D\x8E")); }, "c\U0001F34E", 3, 6},
        {"and one backspace", [&] { key(Qt::Key_Backspace); }, "c", 1, 7},
        {"text set by code: no change, the caret stays in range", [&] { tf->setText(""); }, "", 0, 7},
        {"backspace on empty text", [&] { key(Qt::Key_Backspace); }, "", 0, 7},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(tf->text(), s.text) << s.what;
        EXPECT_EQ(tf->caretIndex(), s.caret) << s.what;
        EXPECT_EQ(changes, s.changes) << s.what;
    }

    // Keys reach the focused field first, bubbling; a listener may keep the key for itself.
    tf->setText("x");
    tf->setCaretIndex(1);
    QStringList seen;
    f.stage->addListener(KeyEvents::KeyDown, [&](Event& e) { seen << KeyboardEvent::from(e)->text(); });
    auto keep = tf->addListener(KeyEvents::KeyDown, [](Event& e) { KeyboardEvent::from(e)->preventDefault(); });
    type("y");
    EXPECT_EQ(tf->text(), "x");
    tf->removeListener(keep);
    type("z");
    EXPECT_EQ(tf->text(), "xz");
    // Without a focus the stage takes the key, and no field types it.
    f.stage->setFocus(nullptr);
    type("w");
    EXPECT_EQ(tf->text(), "xz");
    EXPECT_EQ(seen, QStringList({"y", "z", "w"}));
    // A field that shows text only takes no keys.
    auto shown = input("shown", 20, 100);
    shown->setType(TextFieldType::Dynamic);
    f.stage->setFocus(shown);
    EXPECT_EQ(f.stage->focus(), nullptr);
}

TEST_F(TextInputTest, PressesMoveTheFocusAndPlaceTheCaret)
{
    auto a = input("a", 20, 20);
    auto b = input("b", 20, 100);
    auto button = f.stage->addChild(StageFixture::box("button", 100, 40, Qt::black, 0));
    button->setPosition(250, 200);
    for (const NodePtr& n : {NodePtr(a), NodePtr(b)})
        log(n, {FocusEvents::FocusIn, FocusEvents::FocusOut});
    a->setText("Selvor");

    press({22, 35}); // at the start of the text
    EXPECT_EQ(f.stage->focus(), a.get());
    EXPECT_EQ(a->caretIndex(), 0);
    press({20 + a->textWidth() + 30, 35}); // beyond its end
    EXPECT_EQ(a->caretIndex(), 6);
    press({30, 110});
    EXPECT_EQ(f.stage->focus(), b.get());
    EXPECT_EQ(events, QStringList({"a:focusIn", "a:focusOut", "b:focusIn"})) << "out before in, once each";

    // A press anywhere else takes the focus away, before the press's own listeners run:
    // a view that gives it back on its press keeps it there.
    events.clear();
    button->addListener(PointerEvents::Down, [&](Event&) { f.stage->setFocus(a); });
    press({260, 210});
    EXPECT_EQ(f.stage->focus(), a.get());
    EXPECT_EQ(events, QStringList({"b:focusOut", "a:focusIn"}));
    press({390, 290});
    EXPECT_EQ(f.stage->focus(), nullptr);

    // A field leaving the stage takes the focus with it, quietly.
    f.stage->setFocus(b);
    events.clear();
    b->removeFromParent();
    EXPECT_EQ(f.stage->focus(), nullptr);
    EXPECT_FALSE(b->hasFocus());
    EXPECT_TRUE(events.isEmpty());
    f.stage->setFocus(b);
    EXPECT_EQ(f.stage->focus(), nullptr) << "a field off the stage can't take it";
}

TEST_F(TextInputTest, TheCaretBlinksOnTheClockWhileTheFieldHasTheFocus)
{
    auto tf = input("tf");
    EXPECT_FALSE(tf->caretShown());
    f.stage->setFocus(tf);
    EXPECT_TRUE(tf->caretShown());
    f.clock.advance(TextField::CaretBlinkMs);
    EXPECT_FALSE(tf->caretShown());
    f.clock.advance(TextField::CaretBlinkMs);
    EXPECT_TRUE(tf->caretShown());
    f.clock.advance(TextField::CaretBlinkMs);
    type("a"); // an edit shows it again at once
    EXPECT_TRUE(tf->caretShown());
    EXPECT_NEAR(tf->caretRect().x(), TextField::Gutter + tf->textWidth(), 0.5) << "after the typed letter";

    // The caret is drawn in the text's colour, and only in the on phase.
    const auto inkAt = [&](QRectF r) {
        const QImage img = f.render();
        const QRect box = tf->localToGlobalTransform().mapRect(r).toAlignedRect().adjusted(-1, 0, 1, 0);
        int dark = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                dark += qGray(img.pixel(x, y)) < 128;
        return dark;
    };
    tf->setText("");
    EXPECT_GT(inkAt(tf->caretRect()), 0);
    f.clock.advance(TextField::CaretBlinkMs);
    EXPECT_EQ(inkAt(tf->caretRect()), 0);

    f.stage->setFocus(nullptr);
    f.clock.advance(3 * TextField::CaretBlinkMs);
    EXPECT_FALSE(tf->caretShown());
}

TEST_F(TextInputTest, PasswordsShowBulletsAndThePlaceholderIsNoText)
{
    auto pw = input("pw");
    pw->setDisplayAsPassword(true);
    pw->setPlaceholder("Password");
    pw->setPlaceholderColor(0xFF0000);
    EXPECT_TRUE(pw->showsPlaceholder());
    EXPECT_EQ(pw->text(), "");

    // The placeholder draws in its colour; the text, once there, replaces it.
    const auto reddish = [&] {
        const QImage img = f.render();
        int n = 0;
        for (int y = 20; y < 50; ++y)
            for (int x = 20; x < 220; ++x) {
                const QRgb p = img.pixel(x, y);
                n += qRed(p) > 200 && qGreen(p) < 120;
            }
        return n;
    };
    EXPECT_GT(reddish(), 20);
    f.stage->setFocus(pw);
    type("k9!");
    EXPECT_EQ(pw->text(), "k9!");
    EXPECT_FALSE(pw->showsPlaceholder());
    EXPECT_EQ(reddish(), 0);

    // Drawn and dumped as bullets, never as the text: another password of the same
    // length looks the same, and it shows at all.
    f.stage->setFocus(nullptr);
    auto other = input("other", 20, 100);
    other->setDisplayAsPassword(true);
    other->setText("abc");
    const QImage img = f.render();
    EXPECT_TRUE(sameImage(img.copy(20, 20, 200, 30), img.copy(20, 100, 200, 30)));
    EXPECT_FALSE(sameImage(img.copy(20, 20, 200, 30), img.copy(20, 200, 200, 30))) << "the dots are drawn";
    EXPECT_FALSE(dumpTree(*pw).contains("k9")) << dumpTree(*pw).toStdString();
    pw->setDisplayAsPassword(false);
    EXPECT_TRUE(dumpTree(*pw).contains("k9!"));
}

TEST_F(TextInputTest, TheSystemKeyboardComesForFieldsThatNeedIt)
{
    auto a = input("a", 20, 20);
    auto b = input("b", 20, 100);
    auto own = input("own", 20, 180); // typed by the app's own keyboard
    own->setNeedsSoftKeyboard(false);
    f.stage->setName("stage");
    log(f.stage, {TextEvents::SoftKeyboardActivate, TextEvents::SoftKeyboardDeactivate});

    EXPECT_FALSE(a->requestSoftKeyboard()) << "not without the focus";
    press({30, 30});
    EXPECT_TRUE(f.stage->softKeyboardRaised());
    press({30, 110}); // another field that needs one
    press({30, 190}); // one that doesn't
    EXPECT_FALSE(f.stage->softKeyboardRaised());
    f.stage->setFocus(a); // focus by code asks for nothing
    EXPECT_FALSE(f.stage->softKeyboardRaised());
    EXPECT_TRUE(a->requestSoftKeyboard());
    press({390, 290}); // away from every field
    EXPECT_EQ(events, QStringList({"stage:softKeyboardActivate", "stage:softKeyboardDeactivate",
                                   "stage:softKeyboardActivate", "stage:softKeyboardDeactivate",
                                   "stage:softKeyboardActivate", "stage:softKeyboardDeactivate"}));
}

TEST_F(TextInputTest, ALongTextScrollsToKeepTheCaretInView)
{
    auto tf = input("tf");
    f.stage->setFocus(tf);
    type("la spesa della settimana con la carta Selvor");
    ASSERT_GT(tf->textWidth(), 200);
    EXPECT_LE(tf->caretRect().x(), 200 - TextField::Gutter + 0.5);
    EXPECT_GE(tf->caretRect().x(), TextField::Gutter);
    key(Qt::Key_Home);
    EXPECT_NEAR(tf->caretRect().x(), TextField::Gutter, 0.5);
}

} // namespace
