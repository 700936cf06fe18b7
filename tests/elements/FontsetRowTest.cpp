// The font set row: the seven embedded faces, its background and dividers, no taps.
#include "ElementScreen.h"

#include "views/elements/FontsetRow.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The text lives in one static buffer, so the returned pointer holds only until the next call. Use
// a result before asking for another; aspect must be a complete JSON object.
const char* row(const char* aspect)
{
    static QByteArray json;
    json = QByteArray(R"([{"id": "1", "type": "1", "link_params": {"layout": "FontsetRow"}, "aspect_params": )") + aspect +
           R"(, "navigation_params": {"targetView": "screen", "targetViewId": "20"}}])";
    return json.constData();
}

} // namespace

TEST(FontsetRowTest, EachLineShowsItsFaceByName)
{
    ElementScreen e;
    e.home(row(R"({"element_show_divider": "1"})"));
    const NodePtr view = e.element("1");
    ASSERT_TRUE(std::dynamic_pointer_cast<FontsetRow>(view));
    std::set<int> widths;
    // The fields are named tf1 to tf7 while faces() counts from 0, hence i + 1 for the name and i
    // for the face.
    for (int i = 0; i < 7; ++i) {
        const auto f = e.text(view, QStringLiteral("tf%1").arg(i + 1).toLatin1().constData());
        const QString face = FontsetRow::faces().at(i);
        EXPECT_EQ(f->text(), face);
        EXPECT_EQ(f->defaultTextFormat().font, face);
        EXPECT_EQ(f->textColor(), 0x000000u);
        EXPECT_EQ(f->x(), 2 * 10);
        // The same text in each face: seven faces really drawn, seven widths.
        f->setText(QStringLiteral("Selvor spesa 2024"));
        // Widths are kept in hundredths of a unit, so faces that differ by less than a whole unit
        // still count as two. A face that fell back to another's font would give the same width,
        // and the set would end up smaller than seven.
        widths.insert(int(f->textWidth() * 100));
    }
    EXPECT_EQ(widths.size(), 7u) << "each face is a font of its own";
    for (const char* name : {"rowDiv", "rowDiv2", "rowDiv3"}) {
        ASSERT_TRUE(view->child(QLatin1String(name))) << name;
        EXPECT_EQ(view->child(QLatin1String(name))->width(), 400) << name;
        EXPECT_EQ(view->child(QLatin1String(name))->alpha(), 0.5) << name;
    }
    // The list moves on by the template's height.
    EXPECT_EQ(e.screen()->contentContainer->nextY, e.templateHeight("FontsetRow"));

    // A touch on it does nothing.
    const QPointF p = view->boundsIn(nullptr).center();
    // The touch is made by hand at the row's centre, as touch() needs a CTA_button child. It lasts
    // 40 ms, well within the 250 ms that count as a tap.
    e.t.stage->touchBegin(1, p, e.t.clock.nowMs());
    e.t.clock.advance(40);
    e.t.stage->touchEnd(1, p, e.t.clock.nowMs());
    e.t.settle(1000);
    // The record does link to screen 20, so staying on the home screen shows that the row ignores
    // its target.
    EXPECT_EQ(e.screen()->targetViewId(), "");
    EXPECT_TRUE(e.t.fakes.haptics->played().isEmpty());
}

TEST(FontsetRowTest, DividersAndTheBackgroundImageFollowTheirKeys)
{
    for (const char* device : {"android-phone", "ios-tablet"}) {
        ElementScreen e(ElementScreen::device(device));
        // Only the tablet key for the image is given, so the phone has no path to load and makes
        // no container.
        e.home(row(R"({"element_show_divider": "0", "element_background_image_t": "images/fonts_t.png",
                       "element_custom_color_use": "1", "element_background_color": "#FFF7E6"})"));
        const NodePtr view = e.element("1");
        const bool tablet = QLatin1String(device) == QLatin1String("ios-tablet");
        EXPECT_FALSE(view->child("rowDiv") || view->child("rowDiv2") || view->child("rowDiv3")) << device;
        EXPECT_EQ(bool(view->child("bkgImageContainer")), tablet) << device << ": only the tablet has an image";
        // The mask drops the alpha byte, leaving the colour as the key writes it.
        EXPECT_EQ(view->child("fullColorContainer")->tintColor().rgb() & 0xFFFFFF, 0xFFF7E6u) << device;
    }
}
