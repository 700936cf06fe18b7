/*
 * Checks the header bars by building them from preset records, tapping their named buttons and
 * comparing positions, recorded screen calls and vibrations. HeaderBarApp carries the app around a
 * bar, and its inset pushes the controls down from the top of the screen. The visible controls and
 * their tap areas are separate children, so position and visibility are checked for both. The
 * tutorial bar adds a stored block toggle and controls that fade in and out with the pages.
 */
#include "support/HeaderBarApp.h"

#include "display/TextField.h"
#include "display/TwoStateView.h"
#include "views/headerbars/HeaderBar_close.h"
#include "views/headerbars/HeaderBar_tutorial.h"

#include <gtest/gtest.h>

namespace {

TEST(HeaderBarClose, CloseAtTheTopLeftIconAtTheTopRightBelowTheInset)
{
    // The phone and the tablet differ in screen width, inset and vibrator, so the expectations are
    // written with T and W instead of fixed numbers.
    for (const QString profile : {"android-phone", "ios-tablet"}) {
        HeaderBarApp t(profile);
        const double T = t.inset(), W = t.stg().baseW;
        auto bar = t.show(R"({"headerbar_type":"close","headerbar_icon":"images/icons/system_zoom.png"})");
        const NodePtr close = bar->child("closeContainer");
        const NodePtr icon = bar->child("iconContainer");
        const NodePtr back = bar->child("backBtn");
        EXPECT_NEAR(close->y(), 10 + T, 1e-9);
        EXPECT_DOUBLE_EQ(close->x(), 10);
        // The tap area starts at the inset and at the left edge, not at the icon: 46 wide covers
        // the 10 of margin and the 36 of the control, and 56 high adds 10 above and 10 below it.
        EXPECT_NEAR(back->y(), T, 1e-9);
        EXPECT_DOUBLE_EQ(back->width(), 36 + 10);
        EXPECT_DOUBLE_EQ(back->height(), 36 + 20);
        EXPECT_DOUBLE_EQ(icon->x(), W - 40 - 10);
        EXPECT_NEAR(icon->y(), 10 + T, 1e-9);
        EXPECT_FALSE(bar->child("bkgImageContainer")) << "no background image";

        // An alert that can't be cancelled hides the control: the back key's click does nothing.
        bar->child("backBtn")->setVisible(false);
        // The helper delivers the click even to a hidden button, so it is the bar that has to
        // ignore it.
        HeaderBarApp::tap(bar, "backBtn");
        EXPECT_TRUE(t.recorded().calls.empty());
        bar->child("backBtn")->setVisible(true);
        HeaderBarApp::tap(bar, "backBtn");
        // Leaving switches off the mouse input of the screen's children, so a second click can't
        // ask for the exit again while the screen goes away.
        EXPECT_FALSE(t.screen->mouseChildren());
        EXPECT_EQ(t.recorded().log(), QStringList{"screenExit"});
        EXPECT_EQ(t.taps(), profile == "android-phone" ? 1 : 0) << "the tablet has no vibrator";
    }
    // Without a screen icon only the close control is left.
    HeaderBarApp t;
    auto bar = t.show(R"({"headerbar_type":"close","headerbar_icon":""})");
    EXPECT_FALSE(bar->child("iconContainer"));
    EXPECT_TRUE(bar->child("closeContainer"));
}

// Runs each choice of image through three bar types, because they must share the same rule: a
// tablet prefers its own image and falls back to the phone's, while a phone ignores the tablet's
// and shows nothing without its own.
TEST(HeaderBarBackground, TabletImageWinsWhenGivenAndFillsTheRow)
{
    struct Case {
        const char* profile;
        const char* phone;
        const char* tablet;
        const char* loaded; // "" for none
    };
    const Case cases[] = {
        {"ios-tablet", "images/hb/phone.png", "images/hb/tablet.png", "/images/hb/tablet.png"},
        {"ios-tablet", "images/hb/phone.png", "", "/images/hb/phone.png"},
        {"android-phone", "images/hb/phone.png", "images/hb/tablet.png", "/images/hb/phone.png"},
        {"android-phone", "", "images/hb/tablet.png", ""},
    };
    for (const Case& c : cases) {
        for (const char* type : {"default", "close", "main"}) {
            HeaderBarApp t(c.profile);
            const QString preset = QStringLiteral(R"({"headerbar_type":"%1","headerbar_background_image":"%2",
                "headerbar_background_image_t":"%3","headerbar_background_scale":"proportionalOutside"})")
                                       .arg(type, c.phone, c.tablet);
            auto bar = t.show(preset.toUtf8().constData());
            const NodePtr holder = bar->child("bkgImageContainer");
            // Keeps the last background request, if there was one. Without a match it stays
            // default-constructed and its path is empty, which is what the "" row of the table
            // expects.
            ImageRequest request;
            for (const ImageRequest& r : t.m.fakes.images->requests())
                if (r.url.path().startsWith("/images/hb/"))
                    request = r;
            EXPECT_EQ(request.url.path(), QString(c.loaded)) << c.profile << " " << type;
            // The holder exists exactly when an image was chosen; no empty container is left
            // behind.
            EXPECT_EQ(bool(holder), QString(c.loaded) != "") << c.profile << " " << type;
            if (holder) {
                const QRectF box = holder->child("bkgImageBox")->ownBounds().value();
                EXPECT_NEAR(box.width(), t.stg().baseW, 1e-9);
                // The box is the 56 of the bar plus the inset, so the image also fills the strip
                // above the controls.
                EXPECT_NEAR(box.height(), 56 + t.inset(), 1e-9);
                EXPECT_EQ(request.scale, ScaleMode::ProportionalOutside);
            }
        }
    }
}

// A tutorial bar together with the app it lives in. The params with the label and icons are set
// before show builds the bar, and t is declared before bar so that the app is created first and
// destroyed last. By default the tutorial has id 2 and is lockable.
struct TutorialFixture {
    HeaderBarApp t;
    std::shared_ptr<HeaderBar_tutorial> bar;
    explicit TutorialFixture(const char* datas = R"({"targetViewId":"2","lockable":true})",
                             const QString& profile = QStringLiteral("android-phone"))
        : t(profile)
    {
        t.m.params(R"({"tutorial_blockthis_text":"Non mostrare più","tutorial_blockthis_icon":"images/icons/tutorial_block.png",
                      "tutorial_blockthis_icon_sel":"images/icons/tutorial_block_sel.png"})");
        bar = t.show<HeaderBar_tutorial>(R"({"headerbar_type":"tutorial","headerbar_main_color":"#FFFFFF"})", datas);
    }
    NodePtr c(const char* name) const { return bar->child(name); }
};

// Follows the toggle through both directions: state 1 means not blocked, state 2 blocked, and the
// lock is stored under the targetViewId, here "2".
TEST(HeaderBarTutorial, BlockToggleStoresAndForgetsTheTutorial)
{
    TutorialFixture f;
    auto block = std::dynamic_pointer_cast<TwoStateView>(f.c("blockContainer"));
    // A new bar keeps its controls hidden until revealControls is called, but the clicks sent
    // below work all the same.
    EXPECT_FALSE(block->visible());
    EXPECT_FALSE(f.c("closeContainer")->visible());
    EXPECT_EQ(block->state(), 1);

    HeaderBarApp::tap(f.bar, "blockBtn");
    EXPECT_EQ(block->state(), 2);
    EXPECT_TRUE(f.bar->blocked());
    EXPECT_TRUE(f.t.datas->tutorialLocked("2"));
    HeaderBarApp::tap(f.bar, "blockBtn");
    EXPECT_EQ(block->state(), 1);
    EXPECT_FALSE(f.t.datas->tutorialLocked("2"));
    // Both the blocking and the unblocking tap vibrate, and the exit below adds the third.
    EXPECT_EQ(f.t.taps(), 2);

    HeaderBarApp::tap(f.bar, "backBtn");
    EXPECT_EQ(f.t.recorded().log(), QStringList{"screenExit"});
    EXPECT_FALSE(f.t.screen->mouseChildren());
    EXPECT_EQ(f.t.taps(), 3);
}

// The label grows to the left from a fixed right edge. The three texts go from two letters to a
// sentence too long for one line's room, and must neither move that edge nor reach the close
// control.
TEST(HeaderBarTutorial, LabelEndsHalfAnIndentBeforeTheIconWhateverItsLength)
{
    for (const char* text : {"Ok", "Non mostrare più", "Non mostrare più questo tutorial quando apri l'app la prossima volta"}) {
        HeaderBarApp t;
        t.m.params(R"({"tutorial_blockthis_icon":"images/icons/tutorial_block.png"})");
        t.m.conf->Params.set("tutorial_blockthis_text", QString::fromUtf8(text));
        auto bar = t.show<HeaderBar_tutorial>(R"({"headerbar_type":"tutorial"})", R"({"targetViewId":"2"})");
        const NodePtr block = bar->child("blockContainer");
        const NodePtr icon = block->child("iconCont");
        auto label = std::dynamic_pointer_cast<TextField>(block->child("blockTF"));
        EXPECT_EQ(label->text(), QString::fromUtf8(text));
        EXPECT_NEAR(label->x() + label->width(), icon->x() - 5, 1e-9) << text;
        // Centres are compared, not top edges, so the label stays level with the icon however high
        // its text makes it.
        EXPECT_NEAR(label->y() + label->height() / 2, icon->y() + icon->height() / 2, 1e-9) << text;
        // Never into the close control's room.
        EXPECT_GE(block->x() + label->x(), bar->child("backBtn")->width()) << text;
        // The block's origin is at 390, near the right edge, and its children's x counts from
        // there. That is why the check above adds block x and label x before comparing with the
        // bar's own children.
        EXPECT_DOUBLE_EQ(block->x(), 400 - 10);
        // The tap area begins at 400 - 48 = 352, the 28 of the icon with 10 on either side.
        EXPECT_DOUBLE_EQ(bar->child("blockBtn")->x(), 400 - (28 + 20));
    }
}

// Two bars get the same pages; they differ in the lockable flag, which plain leaves out, and in
// their id.
TEST(HeaderBarTutorial, PagesShowTheControlsTheyAllow)
{
    TutorialFixture lockable;
    TutorialFixture plain(R"({"targetViewId":"7"})");
    for (TutorialFixture* f : {&lockable, &plain}) {
        f->bar->hideControls();
        for (const char* n : {"closeContainer", "blockContainer", "backBtn", "blockBtn"})
            EXPECT_FALSE(f->c(n)->visible()) << n;
        f->bar->revealControls();
        EXPECT_TRUE(f->c("closeContainer")->visible());
        // Revealing makes the controls visible but leaves them transparent and at half size. This
        // is the starting point from which followPage animates them.
        EXPECT_EQ(f->c("closeContainer")->alpha(), 0);
        EXPECT_EQ(f->c("blockContainer")->scaleX(), 0.5);

        f->bar->followPage(HeaderBarApp::record(R"({"tutorial_close":"1","tutorial_block":"1"})"));
        // Lets the animation reach its end, so the checks can expect final values: alpha 1 and
        // scale 1 for a control the page allows.
        f->t.run(520);
        EXPECT_NEAR(f->c("closeContainer")->alpha(), 1, 1e-9);
        EXPECT_NEAR(f->c("closeContainer")->scaleX(), 1, 1e-9);
        EXPECT_TRUE(f->c("backBtn")->visible());
        const bool lock = f == &lockable;
        // The page allows the block toggle for both bars, but the tutorial must be lockable too;
        // otherwise the control stays at alpha 0 and its button hidden.
        EXPECT_NEAR(f->c("blockContainer")->alpha(), lock ? 1 : 0, 1e-9);
        EXPECT_EQ(f->c("blockBtn")->visible(), lock) << "only a lockable tutorial offers the toggle";

        // The next page withdraws close, which runs the animation backwards to alpha 0 and half
        // size and hides the tap area.
        f->bar->followPage(HeaderBarApp::record(R"({"tutorial_close":"0","tutorial_block":"1"})"));
        f->t.run(520);
        EXPECT_NEAR(f->c("closeContainer")->alpha(), 0, 1e-9);
        EXPECT_NEAR(f->c("closeContainer")->scaleX(), 0.5, 1e-9);
        EXPECT_FALSE(f->c("backBtn")->visible());

    }
    // The back key still leaves a tutorial on a page without close.
    HeaderBarApp::tap(plain.bar, "backBtn");
    EXPECT_EQ(plain.t.recorded().log(), QStringList{"screenExit"});
    // The cut-out moves both controls down.
    const double T = lockable.t.inset();
    EXPECT_NEAR(lockable.c("closeContainer")->y(), 10 + T, 1e-9);
    EXPECT_NEAR(lockable.c("backBtn")->y(), T, 1e-9);
    EXPECT_NEAR(lockable.c("blockContainer")->y(), 10 + T, 1e-9);
    EXPECT_NEAR(lockable.c("blockBtn")->y(), T, 1e-9);
}

} // namespace
