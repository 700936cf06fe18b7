// The textual element: its blocks and their centring, the link line and its tap area,
// the HTML texts (what they show, what they never load) and the links inside them.
#include "ElementScreen.h"

#include "views/elements/TextualRow.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double P = 10; // default_indent of the fixture

// Builds one element record of type "2" around three JSON snippets, so a test spells out just the
// fields it cares about. The default nav points at screen 20, which means an element has a target
// unless the test passes another nav.
QJsonObject textual(const char* id, const char* type, const char* aspect = "{}",
                    const char* nav = R"({"targetView": "screen", "targetViewId": "20"})")
{
    return {{"id", id},
            {"type", "2"},
            {"textual_params", ScreenApp::json(type)},
            {"aspect_params", ScreenApp::json(aspect)},
            {"navigation_params", ScreenApp::json(nav)},
            {"preset_override", QJsonObject()}};
}

// Finds the element by id and casts it, giving null if it is of another class. The tests need the
// cast to read members such as leadingH, offset, linkH and htmlStyle.
std::shared_ptr<textualRow> row(const ElementScreen& e, const QString& id)
{
    return std::dynamic_pointer_cast<textualRow>(e.element(id));
}

// A tap (touch and click) at a point of the stage.
void tapAt(ElementScreen& e, QPointF p)
{
    // Both touch calls carry the same touch id and point, with 40 ms of fake time between them, so
    // they read as one short press without movement. Settling afterwards lets the effects of the
    // tap run before the caller checks them.
    e.t.stage->touchBegin(1, p, e.t.clock.nowMs());
    e.t.clock.advance(40);
    e.t.stage->touchEnd(1, p, e.t.clock.nowMs());
    e.t.settle(1000);
}

// A tap on a link of a text field, where the user sees it.
void tapLink(ElementScreen& e, const std::shared_ptr<TextField>& field, const QString& href)
{
    // linkPoint answers in the field's own coordinates and is empty when the href isn't found;
    // localToGlobal then turns the point into the stage position that tapAt expects. A failed
    // ASSERT leaves just this helper, and the calling test goes on.
    const std::optional<QPointF> at = field->linkPoint(href);
    ASSERT_TRUE(at) << href.toStdString();
    tapAt(e, field->localToGlobal(*at));
}

} // namespace

// Checks the three places of the titles image with the same titles, so the differences come from
// the position alone. The expectations use the authored image size G rather than a literal, and
// follow it if the layout's image changes.
TEST(TextualRowTest, TitlesImageBesideOrAboveTheTitles)
{
    ElementScreen e;
    const char* titles = R"({"title": "Frutta di stagione", "subtitle": "Il mese"})";
    e.home(ElementScreen::list({textual("1", R"({"element_height": "200", "element_titles_image": "images/a.png",
                                   "element_titles_image_position": "left", "text_before": "<p>Mele</p>"})", titles),
                 textual("2", R"({"element_height": "200", "element_titles_image": "images/a.png",
                                   "element_titles_image_position": "right"})", titles),
                 textual("3", R"({"element_height": "200", "element_titles_image": "images/a.png",
                                   "element_titles_image_position": "top"})", titles)})
               .constData());
    const QSizeF G = e.authored("textualRow", "imageContainer");
    const auto left = row(e, "1"), right = row(e, "2"), top = row(e, "3");
    for (const char* name : {"itemTitleTF", "itemSubtitleTF"}) {
        // Left edge of the titles: 2p margin, the image, then p of gap. The width takes off 4.5p,
        // so the titles end at 30 + G + 400 - 45 - G = 385, whatever the image width.
        EXPECT_EQ(e.text(left, name)->x(), 3 * P + G.width()) << name;
        EXPECT_NEAR(e.text(left, name)->width(), 400 - 4.5 * P - G.width(), 1e-9) << name;
        // With the image on the right the titles start at the plain margin and keep the same
        // width. They end at 20 + 355 - G = 375 - G, which leaves half an indent before the image
        // at 380 - G.
        EXPECT_EQ(e.text(right, name)->x(), 2 * P) << name;
        EXPECT_NEAR(e.text(right, name)->width(), 400 - 4.5 * P - G.width(), 1e-9) << name;
    }
    EXPECT_EQ(left->child("imageContainer")->x(), 2 * P);
    EXPECT_EQ(right->child("imageContainer")->x(), 400 - G.width() - 2 * P) << "2p before the right edge";
    // An image taller than the titles: the text before starts p below it.
    const NodePtr leftImage = left->child("imageContainer");
    EXPECT_NEAR(e.text(left, "textBeforeTF")->y(), leftImage->y() + G.height() + P, 1e-9);
    // Above: centred, the titles below it.
    EXPECT_EQ(top->child("imageContainer")->x(), (400 - G.width()) / 2);
    // Stacked, the titles start exactly at the image's bottom edge, with no indent added.
    EXPECT_NEAR(e.text(top, "itemTitleTF")->y(), top->child("imageContainer")->y() + G.height(), 1e-9);
}

// Covers the vertical offset of the content under a leading image, for content shorter and taller
// than the room left, and the suggested height shown for it.
TEST(TextualRowTest, TheContentIsCentredBelowTheLeadingImageCutTowardZero)
{
    ElementScreen e;
    // The content is the title alone; the leading image is 50 high. Free heights of +7 and -7.
    e.home(ElementScreen::list({textual("1", R"({"element_height": "0"})", R"({"title": "Ricette"})")}).constData());
    // The title's height depends on the font, so it is measured on a first screen. The element
    // heights below are then built from it to leave an exact amount of free room.
    const double h = e.text(row(e, "1"), "itemTitleTF")->height();

    // The element is 50 + h + free high. After the 50 of the leading image and the h of the title,
    // exactly 7 units are left over or missing.
    for (const double free : {7.0, -7.0}) {
        ElementScreen s;
        const QByteArray type = QStringLiteral(R"({"element_height": "%1", "element_leading_image": "images/lead.png",
                                                   "element_leading_image_height": "50", "show_suggested_height": "1"})")
                                    .arg(50 + h + free)
                                    .toUtf8();
        s.home(ElementScreen::list({textual("1", type.constData(), R"({"title": "Ricette"})")}).constData());
        const auto r = row(s, "1");
        EXPECT_EQ(r->leadingH, 50);
        // Half of the free height is 3.5 or -3.5 and loses its fraction toward zero, giving 3 and
        // -3, so the offset is 50 + 3 = 53 or 50 - 3 = 47. Rounding down instead would turn the
        // second into 46.
        EXPECT_EQ(r->offset, free > 0 ? 53 : 47) << free;
        EXPECT_EQ(s.text(r, "itemTitleTF")->y(), r->offset) << free;
        // The suggestion doesn't depend on the configured element height: both rounds expect the
        // same number although their heights differ by 14.
        EXPECT_EQ(s.text(r, "suggestedHeightTF")->text(), QString::number(int(std::floor(h + 50 + 4 * P))))
            << "the content and the leading image, and four indents";
        EXPECT_EQ(r->child("imgContainerBox")->child("leadingImageClip")->height(), 50);
    }

    // With a leading image alone, or nothing at all, there is no height to suggest.
    ElementScreen empty;
    empty.home(ElementScreen::list({textual("1", R"({"element_height": "100", "element_leading_image": "images/lead.png",
                                       "element_leading_image_height": "60", "show_suggested_height": "1"})"),
                     textual("2", R"({"element_height": "100", "show_suggested_height": "1"})")})
                   .constData());
    // Neither element has a title or text, and the field then shows the literal word NaN rather
    // than staying empty or showing a number.
    EXPECT_EQ(empty.text(empty.element("1"), "suggestedHeightTF")->text(), "NaN");
    EXPECT_EQ(empty.text(empty.element("2"), "suggestedHeightTF")->text(), "NaN");
    EXPECT_FALSE(empty.element("2")->child("imgContainerBox"));
}

// Compares three elements: full_box_linked "0" limits the taps to the link block, leaving the
// field out makes the whole element tappable, and leaving link_text out removes the tap area.
TEST(TextualRowTest, TheLinkBlockIsTheTapAreaOrTheWholeElementIs)
{
    ElementScreen e;
    e.home(ElementScreen::list({textual("1", R"({"element_height": "200", "link_text": "Vedi le offerte", "full_box_linked": "0"})",
                         R"({"title": "Offerte", "element_icon": "images/i.png"})"),
                 textual("2", R"({"element_height": "200", "link_text": "Vedi le offerte", "link_subtitle": "Ogni lunedì"})",
                         R"({"title": "Offerte", "element_icon": "images/i.png"})"),
                 textual("3", R"({"element_height": "200", "link_subtitle": "Ogni lunedì"})",
                         R"({"title": "Offerte", "element_icon": "images/i.png"})")})
               .constData());
    const QSizeF I = e.authored("textualRow", "iconContainer");
    const auto block = row(e, "1");
    const auto line = e.text(block, "itemLinkTF");
    // The height expected for the tap area below is taken from the icon, which holds just while
    // the icon is the taller of the two. The test stops here if a font or icon change breaks that.
    ASSERT_LT(line->height(), I.height()) << "the case of an icon taller than the link block";
    // The icon stands at 2p and half an indent separates it from the line: 20 + I + 5. The line's
    // width then brings its right edge to 380, 2p before the element's edge.
    EXPECT_EQ(line->x(), I.width() + 2.5 * P) << "beside the icon";
    EXPECT_NEAR(line->width(), 400 - 4 * P - I.width() - 0.5 * P, 1e-9);
    EXPECT_EQ(QPointF(block->child("iconContainer")->x(), block->child("iconContainer")->y()), QPointF(2 * P, line->y()));
    const QRectF area = block->child("CTA_button")->boundsIn(block.get());
    // The area reaches p above the line and p below the icon, hence the two indents in its height.
    // Sideways it runs from the element's left edge to p past the line, that is from 0 to 390.
    EXPECT_NEAR(area.top(), line->y() - P, 1e-9);
    EXPECT_NEAR(area.height(), I.height() + 2 * P, 1e-9);
    EXPECT_EQ(area.left(), 0);
    EXPECT_NEAR(area.right(), line->x() + line->width() + P, 1e-9);
    // Children later in the list are drawn above earlier ones and get the touch first, so the
    // button has to be last to catch taps that land on the texts.
    EXPECT_EQ(block->children().back()->name(), "CTA_button") << "above the texts";

    const auto whole = row(e, "2");
    EXPECT_EQ(whole->child("CTA_button")->boundsIn(whole.get()), QRectF(0, 0, 400, 200));
    // The link line and its subtitle are stacked without a gap, so linkH is the plain sum of the
    // two text heights.
    EXPECT_NEAR(whole->linkH, e.text(whole, "itemLinkTF")->height() + e.text(whole, "itemLinkSubtitleTF")->height(), 1e-9);

    // No link line: no taps and no icon, but the link subtitle alone still shows.
    const auto none = row(e, "3");
    EXPECT_FALSE(none->child("CTA_button") || none->child("iconContainer") || none->child("itemLinkTF"));
    EXPECT_EQ(e.text(none, "itemLinkSubtitleTF")->text(), "Ogni lunedì");
}

// The nav record asks for canGoBack "0" and carries screenParams, yet the opened screen must allow
// going back and have empty params. The element's own values for these two don't pass through.
TEST(TextualRowTest, ATapOpensTheTargetThatCanAlwaysGoBack)
{
    ElementScreen e;
    // The answer for screen 20 is set up before the tap, so that the request the tap causes finds
    // one.
    e.t.answerScreen("20", "[]");
    e.home(ElementScreen::list({textual("1", R"({"element_height": "120", "link_text": "Vedi le offerte"})", R"({"title": "Offerte"})",
                         R"({"targetView": "screen", "targetViewId": "20", "target_headerbar_title": "Offerte||Selvor",
                             "canGoBack": "0", "screenParams": "tab=2"})")})
               .constData());
    const auto r = row(e, "1");
    e.touch(r, 40);
    e.t.settle(1000);
    ASSERT_EQ(e.screen()->targetViewId(), "20");
    EXPECT_TRUE(e.screen()->canGoBack);
    EXPECT_EQ(e.screen()->screenParams, "");
    // caller is a weak reference: the new screen knows which element opened it without keeping
    // that element alive, so it has to be locked before comparing.
    EXPECT_EQ(e.screen()->caller.lock(), r);
    EXPECT_EQ(e.t.fakes.haptics->played().size(), 1);
}

// Feeds ordinary markup to the text before and foreign content to the text after, then checks the
// plain text, the style and the requests that went out.
TEST(TextualRowTest, TheHtmlTextsShowTheirTagsAndNothingForeign)
{
    ElementScreen e;
    // The heading metrics are factors on the primary font size, in the order h1 to h6. The h1 size
    // checked below is 14 * 2 = 28.
    e.t.preset("10", R"({"element_html_primary_font_size": "14", "contents_html_headings_metric": "2,1.5,1.2,1.1,1,0.9",
                         "contents_html_bold_font_type": "standard-bold", "element_primary_font_color": "#E30613"})");
    const QJsonObject text{
        {"element_height", "600"},
        {"text_before", "<h1>Guida</h1><h2>Frutta</h2><h3>Mele</h3><h4>Pere</h4><h5>Uva</h5><h6>Kiwi</h6>"
                        "<p>Scegli <strong>bene</strong>, <b>sempre</b>.<br>Riga due</p><ul><li>Zucca</li><li>Cavoli</li></ul>"
                        "<ol><li>Primo</li></ol><p><a href=\"https://www.selvor.example/\">sito</a></p>"},
        {"text_after", "<script>document.write('x'); fetch('https://evil.example/')</script>"
                       "<style>body { color: red }</style><img src=\"https://evil.example/pixel.png\">"
                       "<iframe src=\"https://evil.example/\"></iframe><img src=\"file:///etc/passwd\">"
                       "<p>Fine <a href=\"file:///etc/passwd\">locale</a></p>"}};
    QJsonObject element = textual("1", "{}", R"({"title": "Guida"})");
    // insert replaces the empty record already stored under this key. Building the object in C++
    // spares the HTML a second level of JSON escaping.
    element.insert("textual_params", text);
    e.home(ElementScreen::list({element}).constData());
    e.t.settle(1000);
    const auto r = row(e, "1");
    const auto before = e.text(r, "textBeforeTF"), after = e.text(r, "textAfterTF");
    // Blocks, list items and the br each start a new line, inline tags such as strong vanish
    // without a trace, and list items get a bullet or their number.
    EXPECT_EQ(before->text(), "Guida\nFrutta\nMele\nPere\nUva\nKiwi\nScegli bene, sempre.\nRiga due\n"
                              "\u2022 Zucca\n\u2022 Cavoli\n1. Primo\nsito");
    EXPECT_EQ(after->text(), "Fine locale") << "no script, style, image or frame shows";
    EXPECT_EQ(before->styleSheet(), r->htmlStyle);
    EXPECT_EQ(r->htmlStyle->style("h1").size, 28);
    EXPECT_GT(before->linkPoint("https://www.selvor.example/")->y(), 0);

    // Nothing was fetched for them: no image beside the app's own packaged ones, no page.
    const auto& images = e.t.fakes.images->requests();
    // Images are judged by scheme, so packaged ones may be requested freely while an http or file
    // address fails the check.
    EXPECT_TRUE(std::all_of(images.begin(), images.end(), [](const ImageRequest& i) { return i.url.scheme() == "app"; }));
    // The app's own requests (the screen, the header's counters) all go to the server.
    const auto& sent = e.t.http().requests();
    EXPECT_TRUE(std::all_of(sent.begin(), sent.end(), [&](const HttpRequest& q) {
        return q.url.host() == QUrl(e.t.app->config().DOMAIN_ROOT).host() && !q.url.toString().contains("evil");
    }));
    // A file link is reported like any other and refused by the app.
    tapLink(e, after, "file:///etc/passwd");
    EXPECT_TRUE(e.t.fakes.urls->opened().isEmpty());
    EXPECT_TRUE(e.debugSaid("refused a text link with scheme file"));
}

TEST(TextualRowTest, LinksInTheTextsRunWhereTheTapAreaLeavesThemUncovered)
{
    // The appdata link writes a JSON record with | in place of the double quotes, which lets it
    // sit inside a quoted href. Its id and title are checked below as the screen's id and name.
    const char* html = "<p>Vai al <a href=\"https://www.selvor.example/guida\">sito</a>, "
                       "ai <a href=\"appdata={|view|:|screen|,|id|:|21|,|title|:|Negozi|,|preset|:|1|}\">negozi</a> "
                       "o <a href=\"mailto:clienti@selvor.example\">scrivici</a>.</p>";
    // One row of the table. extra is spliced in right after the text_before value, so it must
    // start with a comma or be empty; nav falls back to screen 20 when a row leaves it out.
    struct Case {
        const char* what;
        const char* extra; // more of the type record
        bool linksRun;
        const char* nav = R"({"targetView": "screen", "targetViewId": "20"})";
    };
    const Case cases[] = {
        {"no link line: no tap area", "", true},
        {"the link block as tap area", R"(, "link_text": "Offerte", "full_box_linked": "0")", true},
        {"the whole element as tap area lies above the links", R"(, "link_text": "Offerte")", false},
        {"the whole element as tap area, with no target, takes no touches", R"(, "link_text": "Offerte")", true,
         R"({"targetView": "none"})"},
    };
    for (const Case& c : cases) {
        // A fresh screen for each case, so the lists of opened addresses and events start empty
        // and the counts below are exact.
        ElementScreen e;
        // Both screens get an answer because either may open: 21 through the app link, 20 through
        // the element's own target.
        e.t.answerScreen("20", "[]");
        e.t.answerScreen("21", "[]");
        const QByteArray type =
            QByteArray(R"({"element_height": "200", "text_before": ")") + QByteArray(html).replace("\"", "\\\"") + "\"" + c.extra + "}";
        e.home(ElementScreen::list({textual("1", type.constData(), R"({"title": "Contatti"})", c.nav)}).constData());
        const ScreenPtr home = e.screen();
        const auto text = e.text(row(e, "1"), "textBeforeTF");

        tapLink(e, text, "https://www.selvor.example/guida");
        if (c.linksRun) {
            ASSERT_EQ(e.t.fakes.urls->opened().size(), 1) << c.what;
            EXPECT_EQ(e.t.fakes.urls->opened()[0].toString(), "https://www.selvor.example/guida");
            const auto events = e.t.fakes.analytics->eventsNamed("select_content");
            ASSERT_FALSE(events.isEmpty()) << c.what;
            EXPECT_EQ(events.back().param("item_category"), "External URL");
            EXPECT_EQ(e.screen(), home) << c.what << ": the app stays";
            // The counter adds up over the case, so this second link brings it to 2. The app link
            // has to come last, since it leaves the screen that holds the text.
            tapLink(e, text, "mailto:clienti@selvor.example");
            EXPECT_EQ(e.t.fakes.urls->opened().size(), 2) << c.what;
            tapLink(e, text, "appdata={|view|:|screen|,|id|:|21|,|title|:|Negozi|,|preset|:|1|}");
            EXPECT_EQ(e.screen()->targetViewId(), "21") << c.what << ": the app link opens its screen";
            EXPECT_EQ(e.screen()->datas.str("name"), "Negozi");
        } else {
            EXPECT_TRUE(e.t.fakes.urls->opened().isEmpty()) << c.what;
            EXPECT_EQ(e.screen()->targetViewId(), "20") << c.what << ": the element's own target opens instead";
        }
    }
}
