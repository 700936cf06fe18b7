// The on-screen keyboard: its shift machine over both tables, the taps of the shift
// key on the clock, the feedback, the focus before the text, and the skin.
#include "UserApp.h"

#include <gtest/gtest.h>

namespace {

struct KeyboardTest : ::testing::Test {
    UserApp u;
    std::shared_ptr<keyboard> kb = u.keys();
};

// Presses by (row, column) through KeyPressHandler; after each: what went out, the
// picture and the two flags.
TEST_F(KeyboardTest, ShiftAndLockFollowTheirTable)
{
    struct Press {
        int row, column;
        const char* out; // "" for nothing
        int picture;
        bool shift, lock;
    };
    struct Case {
        const char* what;
        std::vector<Press> presses;
    };
    const Case cases[] = {
        {"a letter is lower case; shift makes the next one upper, once",
         {{2, 1, "a", 0, false, false}, {3, 1, "", 1, true, false}, {2, 1, "A", 0, false, false}, {2, 1, "a", 0, false, false}}},
        {"shift twice is off again", {{3, 1, "", 1, true, false}, {3, 1, "", 0, false, false}}},
        {"the lock keeps upper case",
         {{3, 0, "", 2, false, true}, {1, 1, "Q", 2, false, true}, {1, 2, "W", 2, false, true}}},
        {"a single shift in lock turns both off", {{3, 0, "", 2, false, true}, {3, 1, "", 0, false, false}}},
        {"a double tap in lock turns it off", {{3, 0, "", 2, false, true}, {3, 0, "", 0, false, false}}},
        {"the lock after a shift: the shift goes", {{3, 1, "", 1, true, false}, {3, 0, "", 2, false, true}}},
        {"del, space, comma and stop are the same in every state and end a shift",
         {{3, 1, "", 1, true, false}, {3, 9, "del", 0, false, false}, {3, 0, "", 2, false, true},
          {4, 3, " ", 2, false, true}, {4, 2, ",", 2, false, true}, {4, 4, ".", 2, false, true}}},
        {"the shift survives the symbols and comes back",
         {{3, 1, "", 1, true, false}, {4, 1, "", 3, true, false}, {1, 1, "1", 3, true, false},
          {4, 1, "", 1, true, false}, {2, 1, "A", 0, false, false}}},
        {"the lock survives them too", {{3, 0, "", 2, false, true}, {4, 1, "", 3, false, true}, {4, 1, "", 2, false, true}}},
        {"symbols: the first key of row 3 is =, its double tap nothing",
         {{4, 1, "", 3, false, false}, {3, 1, "=", 3, false, false}, {3, 0, "", 3, false, false},
          {3, 3, "\"", 3, false, false}, {2, 1, "@", 3, false, false}}},
        {"close emits nothing and changes nothing", {{3, 1, "", 1, true, false}, {4, 5, "", 1, true, false}}},
    };
    for (const Case& c : cases) {
        kb->shiftOn = kb->shiftLock = false;
        kb->switchTo(keyboard::Letters, QString());
        for (const Press& p : c.presses) {
            u.typed.clear();
            kb->KeyPressHandler(p.row, p.column);
            EXPECT_EQ(u.typed, *p.out ? QStringList{QString::fromUtf8(p.out)} : QStringList())
                << c.what << " (" << p.row << "," << p.column << ")";
            EXPECT_EQ(kb->picture(), p.picture) << c.what << " (" << p.row << "," << p.column << ")";
            EXPECT_EQ(kb->shiftOn, p.shift) << c.what << " (" << p.row << "," << p.column << ")";
            EXPECT_EQ(kb->shiftLock, p.lock) << c.what << " (" << p.row << "," << p.column << ")";
            EXPECT_FALSE(kb->shiftOn && kb->shiftLock);
        }
    }
}

TEST_F(KeyboardTest, TheShiftKeyWaitsForTheDoubleTapWindow)
{
    // A single tap counts only once no second tap came within 300 ms.
    u.press(kb, "row3._1");
    u.t.clock.advance(250);
    EXPECT_FALSE(kb->shiftOn);
    u.t.clock.advance(100);
    EXPECT_TRUE(kb->shiftOn);
    EXPECT_EQ(kb->picture(), 1);

    // Two taps are the lock, and no single shift on the way.
    kb->shiftOn = false;
    kb->switchTo(keyboard::Letters, QString());
    u.press(kb, "row3._1");
    u.t.clock.advance(100);
    u.press(kb, "row3._1");
    EXPECT_TRUE(kb->shiftLock);
    u.t.clock.advance(1000);
    EXPECT_TRUE(kb->shiftLock);
    EXPECT_FALSE(kb->shiftOn);

    // In the symbols: "=" after the window, nothing for a double tap; no feedback either way.
    kb->shiftLock = false;
    u.press(kb, "row4._1");
    u.typed.clear();
    u.t.fakes.haptics->clear();
    u.press(kb, "row3._1");
    EXPECT_TRUE(u.typed.isEmpty());
    u.t.clock.advance(400);
    EXPECT_EQ(u.typed, QStringList({"="}));
    u.press(kb, "row3._1");
    u.t.clock.advance(100);
    u.press(kb, "row3._1");
    u.t.clock.advance(1000);
    EXPECT_EQ(u.typed, QStringList({"="}));
    EXPECT_TRUE(u.t.fakes.haptics->played().isEmpty());
}

TEST_F(KeyboardTest, KeysGiveFeedbackAndTheAreaAboveGivesNone)
{
    u.press(kb, "row1._1");
    u.press(kb, "row4._5"); // close
    EXPECT_EQ(u.t.fakes.haptics->played(), (QList<HapticKind>{HapticKind::KeyPress, HapticKind::KeyPress}));
    u.t.fakes.haptics->clear();
    u.typed.clear();
    int closes = 0;
    kb->addListener(keyboard::CloseRequested, [&](Event&) { ++closes; });
    u.press(kb, "focusOutMC");
    u.press(kb, "row4._5");
    EXPECT_TRUE(u.typed.isEmpty()) << "close and the area above type nothing";
    EXPECT_EQ(u.t.fakes.haptics->played(), QList<HapticKind>{HapticKind::KeyPress}) << "only the close key";
    EXPECT_EQ(closes, 2) << "both ask the host to take the keyboard away";
    EXPECT_TRUE(kb->onStage()) << "the keyboard never goes by itself";
    // The area above covers the stage down to the keyboard.
    const QRectF above = kb->child("focusOutMC")->boundsIn(nullptr);
    EXPECT_DOUBLE_EQ(above.top(), 0);
    EXPECT_DOUBLE_EQ(above.bottom(), kb->y());
    EXPECT_DOUBLE_EQ(kb->y() + kb->row_height, u.t.stg->stageH);
}

TEST(KeyboardFeedbackTest, IosPlaysTheTapSound)
{
    UserApp u(UserApp::device("ios-phone"));
    auto kb = u.keys();
    u.press(kb, "row2._5");
    EXPECT_EQ(u.t.fakes.sounds->played(), QList<SoundKind>{SoundKind::Tap});
    EXPECT_TRUE(u.t.fakes.haptics->played().isEmpty());
    EXPECT_EQ(u.typed, QStringList({"g"}));
}

TEST_F(KeyboardTest, TheFocusIsBackBeforeTheTextGoesOut)
{
    auto field = TextField::create(u.t.factory->fonts(), "field");
    field->setType(TextFieldType::Input);
    field->setWidth(200);
    field->setHeight(30);
    u.t.stage->addChildAt(field, 0);
    QStringList order;
    field->addListener(FocusEvents::FocusIn, [&](Event&) { order << "focusIn"; });
    field->addListener(FocusEvents::FocusOut, [&](Event&) { order << "focusOut"; });
    u.t.stage->addListener(keyboard::SoftKeyPressed, [&](Event&) {
        order << QStringLiteral("key, focused: %1").arg(u.t.stage->focus() == field.get());
    });
    kb->focused = field;
    u.press(kb, "row1._1");
    EXPECT_EQ(order, QStringList({"focusIn", "key, focused: 1"}));
    // The press took the focus away and the key gave it back, before the text.
    order.clear();
    u.press(kb, "row1._2");
    EXPECT_EQ(order, QStringList({"focusOut", "focusIn", "key, focused: 1"}));
    // Without a field the focus stays where it is.
    kb->focused.reset();
    u.t.stage->setFocus(nullptr);
    order.clear();
    u.press(kb, "row1._3");
    EXPECT_EQ(order, QStringList({"key, focused: 0"}));
}

TEST_F(KeyboardTest, TheSkinStripMovesOnePicturePerState)
{
    // The Android phone's strip, as wide as the stage and four keyboards high, not cropped.
    const auto& loads = u.t.fakes.images->requests();
    ASSERT_FALSE(loads.isEmpty());
    EXPECT_EQ(loads.last().url.toString(), u.t.app->config().DOMAIN_ROOT + "images/keyboard/android_p.png");
    ASSERT_TRUE(kb->bkgImageClip);
    EXPECT_DOUBLE_EQ(kb->row_width, u.t.stage->stageWidth());
    const double h = kb->row_height;
    const std::pair<std::function<void()>, double> states[] = {
        {[&] { kb->KeyPressHandler(3, 1); }, -h},     // shift
        {[&] { kb->KeyPressHandler(3, 0); }, -2 * h}, // lock
        {[&] { kb->KeyPressHandler(4, 1); }, -3 * h}, // symbols
        {[&] { kb->KeyPressHandler(4, 1); }, -2 * h}, // back, still locked
        {[&] { kb->KeyPressHandler(3, 1); }, 0},      // all off
    };
    for (const auto& [press, y] : states) {
        press();
        EXPECT_DOUBLE_EQ(kb->bkgImageClip->y(), y);
    }
}

TEST(KeyboardSkinTest, WithoutASkinOnlyTheTablesChange)
{
    UserApp u(UserApp::device("ios-tablet"));
    u.t.conf->Params.set(QStringLiteral("ios_keyboard_image_t"), QString());
    auto kb = u.keys();
    EXPECT_FALSE(kb->bkgImageClip);
    EXPECT_FALSE(kb->child("bkgImageContainer")) << "the skin's holder goes";
    kb->KeyPressHandler(4, 1);
    kb->KeyPressHandler(1, 10);
    EXPECT_EQ(u.typed, QStringList({"0"}));
    // A tablet keyboard is the stage's width as well.
    EXPECT_DOUBLE_EQ(kb->row_width, u.t.stage->stageWidth());
    EXPECT_DOUBLE_EQ(kb->child("buttonGrid")->width(), kb->row_width);
}

} // namespace
