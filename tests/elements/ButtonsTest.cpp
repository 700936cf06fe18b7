// The three buttons: styled once when first shown from their creator's properties
// and the screen's preset; taps through the shared tap test.
#include "ElementScreen.h"

#include "views/elements/Buttons.h"

#include <gtest/gtest.h>

namespace {

// Puts each button on a loaded home screen and reads its colours, opacity, text and position back
// from the laid-out nodes. SetUp loads home with an empty list and keeps its screen, preset writes
// keys into that screen's presets, and make creates a button, lets the test fill in its
// properties, adds it to the screen and waits for its layout. Keys have to be written before make
// is called, since the styling happens when the button is shown. Presets stay in the screen for
// the rest of the test, so a later button also sees the keys written for an earlier one.
struct Buttons : ::testing::Test {
    ElementScreen e;
    ScreenPtr screen;

    void SetUp() override
    {
        e.home("[]");
        screen = e.screen();
    }
    // Merges the keys into the screen's presets: a key named again is replaced, one left out keeps
    // its earlier value.
    void preset(const char* keys)
    {
        const QJsonObject o = ScreenApp::json(keys);
        for (auto it = o.begin(); it != o.end(); ++it)
            screen->presets.set(it.key(), it.value());
    }
    template <class B>
    std::shared_ptr<B> make(const char* name, std::function<void(B&)> setUp)
    {
        auto b = e.t.factory->createAs<B>(QLatin1String(name));
        EXPECT_TRUE(b) << name;
        // The properties are set before addChild, so they are in place when the button is styled
        // and laid out.
        setUp(*b);
        screen->contentContainer->addChild(b);
        e.t.settle(40);
        EXPECT_TRUE(b->laidOut());
        return b;
    }
    // QColor's rgb() carries an alpha byte, which the mask drops: 0xFF093167 becomes 0x093167 and
    // compares with a plain colour.
    static quint32 tint(const NodePtr& n) { return n->tintColor().rgb() & 0xFFFFFF; }
};

} // namespace

TEST_F(Buttons, TheLoadMoreBarTakesTheReadMoreKeysOrTheirFallbacks)
{
    struct Case {
        const char* what;
        const char* keys;
        // Zero here means the colour isn't checked. The last case needs this: it sets the opacity
        // alone and still runs with the colours the case before it left in the presets.
        quint32 label, background;
        double opacity;
    };
    const Case cases[] = {
        {"the read-more keys", R"({"itemlist_readmore_title_font_color": "#E30613", "element_title_font_color": "#000000",
                                   "itemlist_readmore_background_color": "#093167", "itemlist_readmore_background_opacity": "0.6"})",
         0xE30613, 0x093167, 0.6},
        {"their fallbacks, and 0.3 for an empty opacity",
         R"({"itemlist_readmore_title_font_color": "", "element_title_font_color": "#112233",
             "itemlist_readmore_background_color": "", "element_background_color": "#445566",
             "itemlist_readmore_background_opacity": ""})",
         0x112233, 0x445566, 0.3},
        {"an opacity of \"0\" is fully transparent", R"({"itemlist_readmore_background_opacity": "0"})", 0, 0, 0},
    };
    for (const Case& c : cases) {
        preset(c.keys);
        const auto bar = make<ctaButton>("ctaButton", [&](ctaButton& b) {
            b.parentScreen = screen;
            b.readmoreTFtext = QStringLiteral("Carica altri");
        });
        const auto label = e.text(bar, "readmoreTF");
        EXPECT_EQ(label->text(), "Carica altri") << c.what;
        if (c.label) {
            EXPECT_EQ(label->textColor(), c.label) << c.what;
        }
        if (c.background) {
            EXPECT_EQ(tint(bar->child("bkg")), c.background) << c.what;
        }
        // An empty opacity and "0" must be told apart: the first gives 0.3, the second 0.
        EXPECT_DOUBLE_EQ(bar->child("bkg")->alpha(), c.opacity) << c.what;
        EXPECT_EQ(label->defaultTextFormat().leading, 0) << c.what;
        EXPECT_NEAR(label->y() + label->height() / 2, bar->child("bkg")->height() / 2, 1e-9) << c.what << ": centred";
        EXPECT_EQ(bar->child("topRowDiv")->alpha(), 0.5) << c.what;
        EXPECT_TRUE(bar->cacheAsBitmap()) << c.what;
        // Takes the bar away so that the next case's bar doesn't share the container with it.
        bar->removeFromParent();
    }

    // Without its screen the bar keeps what its holder gave it.
    const auto held = make<ctaButton>("ctaButton", [](ctaButton& b) { b.readmoreTFtext = QStringLiteral("ignored"); });
    EXPECT_EQ(e.text(held, "readmoreTF")->text(), "");
}

TEST_F(Buttons, TheRoundedButtonIsOpaqueInAGivenColourAndFollowsThePresetOtherwise)
{
    // The red at 0.2 is there to be overridden: the first button must show its own blue at full
    // opacity, the second the preset's values. The size of 19 reaches the first label even though
    // its colours are given.
    preset(R"({"element_title_font_color": "#1B1B1B", "element_title_font_size": "19",
               "element_background_color": "#E30613", "element_background_opacity": "0.2"})");
    const auto given = make<CTAButtonRounded>("CTAButtonRounded", [&](CTAButtonRounded& b) {
        b.parentScreen = screen;
        b.LabelTFText = QStringLiteral("Scopri di più");
        b.ctaLabelColor = QStringLiteral("#FFFFFF");
        b.ctaBkgColor = QStringLiteral("#093167");
    });
    EXPECT_EQ(tint(given->child("bkg")), 0x093167u);
    EXPECT_EQ(given->child("bkg")->alpha(), 1) << "a given colour is opaque";
    const auto label = e.text(given, "LabelTF");
    EXPECT_EQ(label->textColor(), 0xFFFFFFu);
    EXPECT_EQ(label->defaultTextFormat().size, 19);
    EXPECT_EQ(label->text(), "Scopri di più");
    EXPECT_NEAR(label->y() + label->height() / 2, given->child("bkg")->boundsIn(given.get()).center().y(), 1e-9);
    EXPECT_NEAR(given->bounds().center().x(), 0, 1e-9) << "registered at its horizontal centre";

    const auto plain = make<CTAButtonRounded>("CTAButtonRounded", [&](CTAButtonRounded& b) { b.parentScreen = screen; });
    EXPECT_EQ(tint(plain->child("bkg")), 0xE30613u);
    EXPECT_DOUBLE_EQ(plain->child("bkg")->alpha(), 0.2);
    EXPECT_EQ(e.text(plain, "LabelTF")->textColor(), 0x1B1B1Bu);
}

TEST_F(Buttons, TheSplashButtonShowsOnlyItsWhiteLabel)
{
    const auto b = make<ui_button_rounded>("ui_button_rounded", [](ui_button_rounded& v) { v.LabelText = QStringLiteral("Inizia"); });
    EXPECT_EQ(e.text(b, "LabelTF")->textColor(), 0xFFFFFFu);
    EXPECT_EQ(e.text(b, "LabelTF")->text(), "Inizia");
    // The background keeps its tint at zero alpha, so it is present but can't be seen.
    EXPECT_EQ(b->child("bkg")->alpha(), 0);
    EXPECT_EQ(tint(b->child("bkg")), 0x093167u);
}

TEST_F(Buttons, ATapOnAButtonRunsItsCreatorsAction)
{
    int taps = 0;
    const auto bar = make<ctaButton>("ctaButton", [&](ctaButton& b) {
        b.parentScreen = screen;
        b.onTap([&taps] { ++taps; });
    });
    const QPointF p = bar->boundsIn(nullptr).center();
    // Two touches at the same point, timed by the test's own clock: the one held for 60 ms counts,
    // the one held for 300 ms doesn't, so the tap limit lies between them.
    for (qint64 held : {60, 300}) {
        e.t.stage->touchBegin(1, p, e.t.clock.nowMs());
        e.t.clock.advance(held);
        e.t.stage->touchEnd(1, p, e.t.clock.nowMs());
    }
    EXPECT_EQ(taps, 1) << "a touch held past the tap time is no tap";
}
