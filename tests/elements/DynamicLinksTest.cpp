// The server-sized link rows and boxes and the element style sheet of their HTML text.
#include "ElementScreen.h"

#include "views/elements/ElementHtmlStyleSheet.h"
#include "views/elements/LinkDinamic.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the style sheet built for an element's HTML text, then the size, position and taps of the
// link rows and boxes. The style tests call ElementHtmlStyleSheet directly with records parsed
// from JSON and collect its messages in a list. The layout tests describe elements with dynamic,
// load them as a home screen and fetch the laid-out views by id with view. Expected positions are
// worked out from this indent, the icon's authored size and the measured text heights, so they
// follow the fixture instead of fixed pixels. Each test builds its own screen, so none depends on
// another.
constexpr double P = 10; // default_indent of the fixture

// A dynamic element of the layout with its type record (the layout added) and aspect.
QJsonObject dynamic(const char* id, const char* layout, const char* type, const char* aspect,
                    const char* nav = R"({"targetView": "screen", "targetViewId": "20"})")
{
    // The layout name travels inside the type record, beside the sizes and texts, while titles,
    // icons and dividers belong to the aspect record. A layout key already in the type would be
    // replaced.
    QJsonObject params = ScreenApp::json(type);
    params.insert("layout", QLatin1String(layout));
    return {{"id", id},
            {"type", "1"},
            {"link_params", params},
            {"aspect_params", ScreenApp::json(aspect)},
            {"navigation_params", ScreenApp::json(nav)},
            {"preset_override", QJsonObject()}};
}

std::shared_ptr<LinkDinamic> view(const ElementScreen& e, const QString& id)
{
    // Gives null when no element has this id or when it is of another type, so a test that may
    // meet either has to check before reading.
    return std::dynamic_pointer_cast<LinkDinamic>(e.element(id));
}

} // namespace

TEST(DynamicLinksTest, TheStyleSheetComesFromTheHtmlKeys)
{
    // The preset gives every key; the element overrides some of them.
    const Record preset(ScreenApp::json(R"({
        "element_html_primary_font_type": "option-regular", "element_html_primary_font_size": "13",
        "element_html_primary_font_leading": "4", "element_html_primary_font_spacing": "0.5",
        "element_html_primary_font_color": "#3C4043", "element_html_primary_text_align": "center",
        "contents_html_headings_metric": "1.5, 1.3, 1.15, 1.05, 1, 0.9", "contents_html_headings_color": "#093167",
        "contents_html_bold_font_type": "standard-bold",
        "element_title_font_color": "#1B1B1B", "element_primary_font_color": "#E30613"})"));
    // The title's format lends the headings their face and letter spacing. The field's format is
    // only a fallback: its size of 11 goes unused here because the preset gives 13.
    TextFormat title;
    title.font = QStringLiteral("standard-bold");
    title.letterSpacing = 1.5;
    TextFormat field;
    field.size = 11;

    QStringList said;
    const auto debug = [&said](const QString& m) { said << m; };
    // The empty record stands for an element with no values of its own, so everything is read from
    // the preset.
    const StyleSheet fromPreset = ElementHtmlStyleSheet::build(ElementStyle(Record(), preset), title, field, debug);
    const TextStyle body = fromPreset.style("body");
    EXPECT_EQ(body.font, "option-regular");
    EXPECT_EQ(body.size, 13);
    EXPECT_EQ(body.leading, 4);
    EXPECT_EQ(body.letterSpacing, 0.5);
    EXPECT_EQ(body.color, 0x3C4043u);
    EXPECT_EQ(body.align, TextAlign::Center);
    // S x factor to the nearest whole number, halves up: 19.5, 16.9, 14.95, 13.65, 13, 11.7.
    const double sizes[] = {20, 17, 15, 14, 13, 12};
    // Levels count from 1 and the sizes from 0, hence level - 1. For h3 the body size 13 times the
    // third factor 1.15 is 14.95, which becomes 15.
    for (int level = 1; level <= 6; ++level) {
        const TextStyle h = fromPreset.style(QStringLiteral("h%1").arg(level));
        EXPECT_EQ(h.size, sizes[level - 1]) << level;
        EXPECT_EQ(h.font, "standard-bold") << "the title's face";
        EXPECT_EQ(h.letterSpacing, 1.5) << "the title's spacing";
        EXPECT_EQ(h.color, 0x093167u);
        EXPECT_EQ(h.align, TextAlign::Center);
    }
    EXPECT_EQ(fromPreset.style("a").color, 0x1B1B1Bu) << "the title colour";
    // Strong text has a key for its face but takes the body's colour, so a change to the body
    // colour changes both.
    const TextStyle strong = fromPreset.style("strong");
    EXPECT_EQ(strong.font, "standard-bold");
    EXPECT_EQ(strong.color, 0x3C4043u);
    EXPECT_EQ(strong.display, TextDisplay::Inline);
    // Lists share the body's size but neither its colour nor its alignment: they stay left in a
    // body that is centred.
    const TextStyle ul = fromPreset.style("ul");
    EXPECT_EQ(ul.size, 13);
    EXPECT_EQ(ul.color, 0xE30613u) << "the primary colour";
    EXPECT_EQ(ul.align, TextAlign::Left);
    EXPECT_TRUE(said.isEmpty()) << said.join("; ").toStdString();

    // The element's own values win when set; an empty one leaves the preset's.
    const Record aspect(ScreenApp::json(R"({"element_html_primary_font_color": "#FFFFFF", "element_html_primary_font_size": "",
                                   "element_title_font_color": "#00AA00", "element_primary_font_color": "#0000FF"})"));
    // The empty size in the element counts as not set, so the body stays at the preset's 13 while
    // the colours change. The message callback may be left out, as here.
    const StyleSheet own = ElementHtmlStyleSheet::build(ElementStyle(aspect, preset), title, field);
    EXPECT_EQ(own.style("body").color, 0xFFFFFFu);
    EXPECT_EQ(own.style("strong").color, 0xFFFFFFu);
    EXPECT_EQ(own.style("body").size, 13);
    EXPECT_EQ(own.style("a").color, 0x00AA00u);
    EXPECT_EQ(own.style("ul").color, 0x0000FFu);
}

TEST(DynamicLinksTest, UnreadableStyleValuesAreLeftOutAndSaidSo)
{
    struct Case {
        const char* what;
        const char* preset;
        const char* selector;
        // Compared as a whole, so a property that should stay unset fails the case if the builder
        // gives it a value.
        TextStyle expected;
    };
    TextStyle bodyFallback; // what stays when colour, size and alignment can't be read
    bodyFallback.font = QStringLiteral("option-regular");
    TextStyle h1FieldSize; // no readable S: the field's size (11) x 2
    h1FieldSize.font = QStringLiteral("standard-bold");
    // Set to 0 instead of left unset, because a heading always takes over the title's spacing and
    // this title has the default one.
    h1FieldSize.letterSpacing = 0;
    h1FieldSize.size = 22;
    TextStyle h2NoFactor = h1FieldSize; // a factor that isn't a number counts as 1
    h2NoFactor.size = 11;
    TextStyle strongBold; // no bold face: the bold weight
    strongBold.bold = true;
    strongBold.display = TextDisplay::Inline;
    const Case cases[] = {
        {"a colour that is no colour, a size that is no size, an unknown alignment",
         R"({"element_html_primary_font_type": "option-regular", "element_html_primary_font_color": "red",
             "element_html_primary_font_size": "big", "element_html_primary_text_align": "middle"})",
         "body", bodyFallback},
        {"a size below zero",
         R"({"element_html_primary_font_size": "-3", "contents_html_headings_metric": "2,1,1,1,1,1"})", "h1", h1FieldSize},
        {"a factor that is no number", R"({"contents_html_headings_metric": "2,x,1,1,1,1"})", "h2", h2NoFactor},
        {"no bold face", R"({})", "strong", strongBold},
    };
    TextFormat title;
    title.font = QStringLiteral("standard-bold");
    TextFormat field;
    field.size = 11;
    for (const Case& c : cases) {
        QStringList said;
        const StyleSheet sheet = ElementHtmlStyleSheet::build(ElementStyle(Record(), Record(ScreenApp::json(c.preset))), title, field,
                                                              [&said](const QString& m) { said << m; });
        EXPECT_EQ(sheet.style(QLatin1String(c.selector)), c.expected) << c.what;
        // A missing bold face is an ordinary preset and not an unreadable value, so this case
        // doesn't ask for a message.
        if (QLatin1String(c.what) != QLatin1String("no bold face")) {
            EXPECT_FALSE(said.isEmpty()) << c.what << ": says what it left out";
        }
    }
}

// Every HTML text of the app reads its heading factors here: the factors given apply
// to h1, h2, ... and the rest stay 1.
TEST(DynamicLinksTest, HeadingFactorsAsATable)
{
    struct Case {
        QJsonValue metric;
        std::array<double, 6> factors;
        // Tells a value that couldn't be read from one that is only short or absent: both leave
        // factors at 1, but only the first sets this.
        bool unreadable;
    };
    // Spaces around a factor are ignored, a seventh factor is dropped and a plain number works
    // like its text. In "2,x,,0,-1,1.1" the four entries in the middle each become 1 and keep
    // their places, so 1.1 still applies to h6.
    const Case cases[] = {
        {"2,1.5", {2, 1.5, 1, 1, 1, 1}, false},
        {" 2 , 1.5 ,1.2,1.1,1,0.9", {2, 1.5, 1.2, 1.1, 1, 0.9}, false},
        {"2,1.5,1.2,1.1,1,0.9,7", {2, 1.5, 1.2, 1.1, 1, 0.9}, false},
        {"3", {3, 1, 1, 1, 1, 1}, false},
        {2, {2, 1, 1, 1, 1, 1}, false},
        {"2,x,,0,-1,1.1", {2, 1, 1, 1, 1, 1.1}, true},
        {"", {1, 1, 1, 1, 1, 1}, false},
        {QJsonValue(), {1, 1, 1, 1, 1, 1}, false},
        {QJsonArray{2, 1.5}, {1, 1, 1, 1, 1, 1}, true}, // a list is no text
    };
    for (const Case& c : cases) {
        // Starts at false for each case, so that a flag set by one can't carry over to the next.
        bool unreadable = false;
        EXPECT_EQ(ElementHtmlStyleSheet::headingFactors(c.metric, &unreadable), c.factors) << Loose::text(c.metric).toStdString();
        EXPECT_EQ(unreadable, c.unreadable) << Loose::text(c.metric).toStdString();
    }
    // The element's sheet takes them so.
    TextFormat title, field;
    // The preset below has no body size, so the field's 10 is the base: h1 is 10 x 2 = 20, h2 is
    // 10 x 1.5 = 15, and h3 and h6, without a factor, stay at 10.
    field.size = 10;
    QStringList said;
    const StyleSheet sheet =
        ElementHtmlStyleSheet::build(ElementStyle(Record(), Record(ScreenApp::json(R"({"contents_html_headings_metric": "2,1.5"})"))),
                                     title, field, [&said](const QString& m) { said << m; });
    EXPECT_EQ((std::vector<std::optional<double>>{sheet.style("h1").size, sheet.style("h2").size, sheet.style("h3").size,
                                                  sheet.style("h6").size}),
              (std::vector<std::optional<double>>{20, 15, 10, 10}));
    // A list shorter than six factors is valid and gives no message.
    EXPECT_TRUE(said.isEmpty());
}

TEST(DynamicLinksTest, TheServerSizesTheElementOnEachDevice)
{
    for (const char* device : {"android-phone", "ios-tablet"}) {
        ElementScreen e(ElementScreen::device(device));
        const bool tablet = QLatin1String(device) == QLatin1String("ios-tablet");
        // Read from the stage, since the two devices needn't have the same base width and an
        // element's width is a percentage of it.
        const double baseW = e.t.stg->baseW;
        // Two boxes of 50 percent fill the first line, and each full-width row then takes a line
        // of its own. The two heights of each box differ, so a mix-up of phone and tablet values
        // would show.
        e.home(ElementScreen::list({dynamic("1", "LinkBox_dinamic", R"({"element_width": "50", "element_height": "120", "element_height_t": "90"})",
                             R"({"title": "Pane", "element_show_divider": "1"})"),
                     dynamic("2", "LinkBox_dinamic", R"({"element_width": "50", "element_height": "100", "element_height_t": "80"})",
                             R"({"title": "Pesce"})"),
                     dynamic("3", "LinkRow_dinamic", R"({"element_width": "100", "element_height": "70", "element_height_t": ""})",
                             R"({"title": "Orari"})"),
                     dynamic("4", "LinkRow_dinamic", R"({"element_width": "100", "element_height": "60", "element_height_t": "60"})",
                             R"({"title": "Negozi"})")})
                   .constData());
        const auto first = view(e, "1"), second = view(e, "2"), row = view(e, "3"), last = view(e, "4");
        ASSERT_TRUE(first && second && row && last) << device;
        // A width of 50 is half the base width. The height comes from element_height_t on the
        // tablet (90) and from element_height on the phone (120).
        const double W = baseW / 2, H = tablet ? 90 : 120;
        EXPECT_DOUBLE_EQ(first->row_width, W) << device;
        EXPECT_DOUBLE_EQ(first->row_height, H) << device;
        EXPECT_NEAR(first->child("fullColorContainer")->width(), W, 1e-9) << device;
        EXPECT_NEAR(first->child("CTA_button")->height(), H, 1e-9) << device;
        EXPECT_EQ(first->child("rowDiv")->boundsIn(first.get()).bottom(), H) << device << ": the divider along the bottom";
        EXPECT_NEAR(first->child("sideDiv")->height(), H, 1e-9) << device;
        EXPECT_EQ(first->child("sideDiv")->boundsIn(first.get()).left(), 0) << device << ": and along the left edge";
        EXPECT_FALSE(second->child("rowDiv") || second->child("sideDiv")) << device << ": no dividers unless asked";

        // Side by side; the line moves down by its second element's height.
        EXPECT_EQ(QPointF(second->x(), second->y()), QPointF(W, 0)) << device;
        EXPECT_EQ(row->y(), tablet ? 80 : 100) << device;
        // On tablets an empty element_height_t is 0 high, even with element_height set.
        EXPECT_EQ(row->row_height, tablet ? 0 : 70) << device;
        // On the phone the last row starts at 100 + 70 = 170. On the tablet the row before it has
        // no height, so both start at 80.
        EXPECT_EQ(last->y(), row->y() + (tablet ? 0 : 70)) << device;
        EXPECT_TRUE(row->cacheAsBitmap()) << "rows are render-cached";
        EXPECT_FALSE(first->cacheAsBitmap()) << "boxes are not";
    }
}

TEST(DynamicLinksTest, SizesBelowZeroOrUnreadableTakeNoRoom)
{
    ElementScreen e;
    // One element has negative sizes and one has text that is no number, both ahead of a normal
    // row, so that any room they took or gave back would move that row.
    e.home(ElementScreen::list({dynamic("1", "LinkBox_dinamic", R"({"element_width": "-50", "element_height": "-40"})",
                                        R"({"title": "Pane"})"),
                                dynamic("2", "LinkRow_dinamic", R"({"element_width": "abc", "element_height": "x"})",
                                        R"({"title": "Pesce"})"),
                                dynamic("3", "LinkRow_dinamic", R"({"element_width": "100", "element_height": "60"})",
                                        R"({"title": "Orari"})")})
               .constData());
    for (const char* id : {"1", "2"}) {
        EXPECT_EQ(view(e, id)->row_width, 0) << id;
        EXPECT_EQ(view(e, id)->row_height, 0) << id;
    }
    EXPECT_EQ(QPointF(view(e, "3")->x(), view(e, "3")->y()), QPointF(0, 0)) << "nothing pulled back or pushed on";
    // The next free position is the third row's 60 alone: the first two add 0 each.
    EXPECT_EQ(e.screen()->contentContainer->nextY, 60);
}

TEST(DynamicLinksTest, ARowCentresItsColumnBesideItsIcon)
{
    ElementScreen e;
    // Shared by the first two rows, so the icon is the only thing that differs between them. Its
    // HTML ends in a line break on purpose, for the check of the text after.
    const char* text = R"({"element_width": "100", "element_height": "160", "showCounter": "1", "counter_text": "12 prodotti",
                           "box_text_after": "<p>Pane <strong>fresco</strong> ogni mattina.</p>\n", "show_suggested_height": "1"})";
    // Rows 3 and 4 both ask for icon_alignment, but only row 3 has a title to align to. Row 5 has
    // nothing to show and asks for its suggested height all the same.
    e.home(ElementScreen::list({dynamic("1", "LinkRow_dinamic", text,
                         R"({"title": "Panetteria", "subtitle": "Dalle 7:30", "element_icon": "images/pane.png"})"),
                 dynamic("2", "LinkRow_dinamic", text, R"({"title": "Panetteria", "subtitle": "Dalle 7:30"})"),
                 dynamic("3", "LinkRow_dinamic", R"({"element_width": "100", "element_height": "90", "icon_alignment": "1"})",
                         R"({"title": "Orari", "element_icon": "images/orari.png"})"),
                 dynamic("4", "LinkRow_dinamic", R"({"element_width": "100", "element_height": "90", "icon_alignment": "1"})",
                         R"({"subtitle": "Orari", "element_icon": "images/orari.png"})"),
                 dynamic("5", "LinkRow_dinamic", R"({"element_width": "100", "element_height": "90", "show_suggested_height": "1"})",
                         R"({})")})
               .constData());
    const QSizeF I = e.authored("LinkRow_dinamic", "iconContainer");
    const auto withIcon = view(e, "1"), without = view(e, "2");
    for (const char* name : {"TitleTF", "SubtitleTF", "DetailsTF", "textAfterTF"}) {
        // The column starts three indents in, plus the icon. With the width on the next line it
        // ends at 400 - 2 * P = 380, and the row without an icon ends there too: 30 + 350.
        EXPECT_EQ(e.text(withIcon, name)->x(), 3 * P + I.width()) << name;
        EXPECT_EQ(e.text(withIcon, name)->width(), 400 - I.width() - 5 * P) << name;
        EXPECT_EQ(e.text(without, name)->x(), 3 * P) << name << ": without an icon the column moves left";
        EXPECT_EQ(e.text(without, name)->width(), 400 - 5 * P) << name;
    }
    EXPECT_FALSE(without->child("iconContainer"));

    const auto title = e.text(withIcon, "TitleTF"), subtitle = e.text(withIcon, "SubtitleTF");
    const auto counter = e.text(withIcon, "DetailsTF"), after = e.text(withIcon, "textAfterTF");
    EXPECT_EQ(after->text(), "Pane fresco ogni mattina.") << "the line break the server left is dropped";
    EXPECT_EQ(after->styleSheet(), withIcon->htmlStyle);
    // The first three fields count with the height of their text, the text after with its whole
    // field. The indent above the text after is not part of this sum.
    const double T = title->textHeight() + subtitle->textHeight() + counter->textHeight() + after->height();
    EXPECT_NEAR(withIcon->TitlesHeight, T, 1e-9);
    // The first term is the top of a column of height T centred in the 160 high row. The second
    // lifts the field by half its spare height, so that the text and not the field's edge sits
    // there. Adding the indent before the text after to T would move the whole column up by P / 2.
    EXPECT_NEAR(title->y(), (160 - T) / 2 - (title->height() - title->textHeight()) / 2, 1e-9) << "the title's text centred";
    EXPECT_NEAR(subtitle->y(), title->y() + title->textHeight(), 1e-9);
    EXPECT_NEAR(counter->y(), subtitle->y() + subtitle->textHeight(), 1e-9);
    EXPECT_NEAR(after->y(), counter->y() + counter->textHeight() + P, 1e-9) << "the text after one indent lower";
    EXPECT_NEAR(withIcon->child("iconContainer")->y(), (160 - I.height()) / 2, 1e-9);
    // Title, subtitle, counter and text after: one for each text shown.
    EXPECT_EQ(withIcon->countText, 4u);
    // Unlike TitlesHeight, this figure includes the indent before the text after, and adds four
    // more indents as margin: T + 50, rounded down.
    EXPECT_EQ(e.text(withIcon, "suggestedHeightTF")->text(), QString::number(int(std::floor(T + P + 4 * P))))
        << "the gap before the text after counts";
    // Must be the last child, after every other part of the row.
    EXPECT_EQ(withIcon->children().back()->name(), "suggestedHeightTF");

    // icon_alignment: the icon's top at the title's; without a title it stays centred.
    EXPECT_EQ(e.element("3")->child("iconContainer")->y(), e.text(e.element("3"), "TitleTF")->y());
    EXPECT_NEAR(e.element("4")->child("iconContainer")->y(), (90 - I.height()) / 2, 1e-9);
    // With no text and no icon there is no height to suggest, and the field shows this word
    // instead of a number such as the bare margin of 40.
    EXPECT_EQ(e.text(e.element("5"), "suggestedHeightTF")->text(), "NaN") << "nothing shown";
    EXPECT_FALSE(e.element("3")->child("suggestedHeightTF")) << "removed unless asked for";
}

TEST(DynamicLinksTest, ABoxStacksItsColumnInTheMiddle)
{
    ElementScreen e;
    // Both boxes are 200 wide, half of 400. The second holds just an icon and asks for the
    // suggested height, to show the sum without any text.
    e.home(ElementScreen::list({dynamic("1", "LinkBox_dinamic",
                         R"({"element_width": "50", "element_height": "220", "showCounter": "1", "counter_text": "8 prodotti",
                             "box_text_after": "<p>Pescato del giorno.</p>"})",
                         R"({"title": "Pescheria", "element_icon": "images/pesce.png"})"),
                 dynamic("2", "LinkBox_dinamic", R"({"element_width": "50", "element_height": "220", "show_suggested_height": "1"})",
                         R"({"element_icon": "images/pesce.png"})")})
               .constData());
    const auto box = view(e, "1");
    const QSizeF I = e.authored("LinkBox_dinamic", "iconContainer");
    const auto title = e.text(box, "TitleTF"), counter = e.text(box, "DetailsTF"), after = e.text(box, "textAfterTF");
    const NodePtr icon = box->child("iconContainer");
    // A box adds up whole field heights and the icon, since the icon stands above the title. A row
    // uses text heights and leaves its icon out, so the two sums can't be swapped.
    const double T = I.height() + title->height() + counter->height() + after->height();
    EXPECT_NEAR(box->TitlesHeight, T, 1e-9) << "field heights, margins included";
    EXPECT_NEAR(icon->x(), (200 - I.width()) / 2, 1e-9);
    // Half the room left over by T. The indent before the text after isn't in T, so it pushes only
    // that last field down and leaves the icon where it is.
    EXPECT_NEAR(icon->y(), (220 - T) / 2, 1e-9);
    EXPECT_NEAR(title->y(), icon->y() + I.height(), 1e-9);
    EXPECT_NEAR(counter->y(), title->y() + title->height(), 1e-9);
    EXPECT_NEAR(after->y(), counter->y() + counter->height() + P, 1e-9) << "p below the counter's bottom";
    // Each field keeps one indent free on both sides: it starts at 10 and is 200 - 20 = 180 wide.
    for (const auto& f : {title, counter, after}) {
        EXPECT_EQ(f->x(), P);
        EXPECT_EQ(f->width(), 200 - 2 * P);
    }
    // There is no text after, so its extra indent drops out: the icon's height plus 40.
    EXPECT_EQ(e.text(e.element("2"), "suggestedHeightTF")->text(), QString::number(int(std::floor(I.height() + 4 * P))))
        << "an icon alone";
}

TEST(DynamicLinksTest, TapsNavigateUnlessTheTargetIsNone)
{
    ElementScreen e;
    // The answer for screen 20 has to be ready before the tap that asks for it.
    e.t.answerScreen("20", "[]");
    e.home(ElementScreen::list({dynamic("1", "LinkRow_dinamic", R"({"element_width": "100", "element_height": "80"})",
                         R"({"title": "", "element_title_drop_shadow": "2", "element_subtitle_drop_shadow": "1",
                             "subtitle": "Negozi"})",
                         R"({"targetView": "screen", "targetViewId": "20", "canGoBack": "0", "screenParams": "tab=2"})"),
                 dynamic("2", "LinkBox_dinamic", R"({"element_width": "100", "element_height": "80"})", R"({"title": "Orari"})",
                         R"({"targetView": "none"})")})
               .constData());
    const auto row = view(e, "1");
    EXPECT_FALSE(row->child("TitleTF")) << "an empty title is removed, so it gets no outline";
    // The subtitle asks for a shadow of "1" and carries one filter. The title asks for one too,
    // but is gone before it could get it.
    EXPECT_EQ(e.text(row, "SubtitleTF")->filters().size(), 1u);
    EXPECT_FALSE(view(e, "2")->tapArmed()) << "target none takes no touches";

    // The element without a target is touched first, while home is still showing, because the tap
    // on the row leaves this screen.
    e.touch(view(e, "2"), 40);
    e.t.settle(600);
    // No haptic feedback was played, so the touch wasn't taken as a tap.
    EXPECT_TRUE(e.t.fakes.haptics->played().isEmpty());
    e.touch(row, 40);
    e.t.settle(1000);
    // From here on screen() is the one the tap opened. The test stops if it isn't, as the checks
    // below would then read the home screen.
    ASSERT_EQ(e.screen()->targetViewId(), "20");
    EXPECT_FALSE(e.screen()->canGoBack) << "the link element's go-back flag";
    EXPECT_EQ(e.screen()->screenParams, "tab=2");
    // The new screen holds its caller weakly. The test's own pointer keeps the row alive, so the
    // comparison doesn't depend on the home screen still existing.
    EXPECT_EQ(e.screen()->caller.lock(), row);
}
