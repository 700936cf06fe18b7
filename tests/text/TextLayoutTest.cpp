#include "display/HtmlText.h"
#include "display/TextLayout.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTcpServer>
#include <QTextDocument>

namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fonts_ = new Fonts;
        fonts_->registerFrom();
    }
    static void TearDownTestSuite()
    {
        delete fonts_;
        fonts_ = nullptr;
    }
    static TextFormat format(double size = 20)
    {
        TextFormat f;
        f.size = size;
        return f;
    }
    static QImage render(const TextLayout& t, int w, int h)
    {
        QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        t.draw(p, {0, 0});
        return img;
    }
    // The box of pixels that differ from white.
    static QRect ink(const QImage& img, const QRect& area = {})
    {
        const QRect r = area.isNull() ? img.rect() : area;
        QRect box;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (img.pixel(x, y) != qRgb(255, 255, 255))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    static bool hasColour(const QImage& img, QRgb rgb)
    {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == (rgb | 0xFF000000u))
                    return true;
        return false;
    }
    static Fonts* fonts_;
};
Fonts* TextLayoutTest::fonts_ = nullptr;

TEST_F(TextLayoutTest, MetricsAreStableAndLinesWrapAtTheWidth)
{
    const QString text = QStringLiteral("Offerte della settimana nei punti vendita Selvor");
    TextLayout a(*fonts_), b(*fonts_);
    a.setPlainText(text, format());
    b.setPlainText(text, format());
    EXPECT_GT(a.textWidth(), 100);
    EXPECT_EQ(a.textWidth(), b.textWidth());
    EXPECT_EQ(a.textHeight(), b.textHeight());
    EXPECT_EQ(a.lineCount(), 1);
    const double oneLine = a.textHeight();
    const double full = a.textWidth();

    a.setWordWrap(true);
    a.setWidth(150);
    EXPECT_GE(a.lineCount(), 3);
    EXPECT_LE(a.textWidth(), 150);
    EXPECT_NEAR(a.textHeight(), oneLine * a.lineCount(), 1.0);
    // Back to no wrapping gives the same metrics as before.
    a.setWordWrap(false);
    EXPECT_EQ(a.lineCount(), 1);
    EXPECT_EQ(a.textWidth(), full);

    // A single word longer than the line breaks inside the word.
    TextLayout w(*fonts_);
    w.setWordWrap(true);
    w.setWidth(40);
    w.setPlainText("Supercalifragilistichespiralidoso", format());
    EXPECT_GT(w.lineCount(), 2);
    EXPECT_LE(w.textWidth(), 40);

    TextLayout empty(*fonts_);
    empty.setPlainText("", format());
    EXPECT_EQ(empty.textWidth(), 0);
    EXPECT_EQ(empty.lineCount(), 1);
}

TEST_F(TextLayoutTest, LetterSpacingAndLeadingChangeTheLayout)
{
    TextFormat f = format();
    TextLayout plain(*fonts_);
    plain.setPlainText("uno\ndue\ntre", f);
    f.letterSpacing = 3;
    TextLayout spaced(*fonts_);
    spaced.setPlainText("uno\ndue\ntre", f);
    // "uno" has three letters, each followed by 3 units.
    EXPECT_NEAR(spaced.textWidth() - plain.textWidth(), 9, 0.6);
    EXPECT_EQ(spaced.textHeight(), plain.textHeight());

    f.letterSpacing = 0;
    f.leading = 10;
    TextLayout led(*fonts_);
    led.setPlainText("uno\ndue\ntre", f);
    EXPECT_NEAR(led.textHeight() - plain.textHeight(), 20, 0.01); // two gaps, none after the last line
    f.leading = -4;
    TextLayout tight(*fonts_);
    tight.setPlainText("uno\ndue\ntre", f);
    EXPECT_NEAR(plain.textHeight() - tight.textHeight(), 8, 0.01);

    // The style sheet's leading and letter-spacing do the same for HTML.
    auto sheet = std::make_shared<StyleSheet>(StyleSheet::parse("p { leading: 10; letter-spacing: 3 }"));
    TextLayout html(*fonts_);
    html.setHtml("<p>uno<br>due<br>tre</p>", format(), sheet);
    EXPECT_NEAR(html.textHeight(), led.textHeight(), 0.01);
    EXPECT_NEAR(html.textWidth(), spaced.textWidth(), 0.01);
}

TEST_F(TextLayoutTest, ReadsTheHtmlSubset)
{
    struct Case {
        const char* html;
        const char* shown;
    };
    const Case cases[] = {
        {"<p>uno</p><p>due</p>", "uno\ndue"},
        {"uno<br>due<br/>tre</br>quattro", "uno\ndue\ntre\nquattro"},
        {"  molti \n\n  spazi\t qui  ", "molti spazi qui"},
        {"<b>gras</b><i>setto</i> <u>sotto</u>", "grassetto sotto"},
        {"<ul><li>uno</li><li>due</li></ul>dopo", "\u2022 uno\n\u2022 due\ndopo"},
        {"<h1>Titolo</h1>testo", "Titolo\ntesto"},
        {"<p>uno<p>due", "uno\ndue"},
        {"<p></p><p>dopo</p>", "\ndopo"},
        {"caff&egrave; &amp; t&#232; &#x20AC;5 &nbsp;&bogus; a&lt;b", "caffè & tè €5  &bogus; a<b"},
        {"<blink>ignoto</blink> <span class=\"x\">span</span>", "ignoto span"},
        {"<script>alert(1)</script><style>p{}</style>visibile<!-- nascosto -->", "visibile"},
        {"a < b e c > d", "a < b e c > d"},
        {"<p>aperto <b>mai chiuso", "aperto mai chiuso"},
        {"</p></b>chiusi senza apertura", "chiusi senza apertura"},
        {"<font color=\"#ff0000\" face=\"option-bold\" size=\"30\">font</font>", "font"},
        {"<div>uno</div><div>due</div>", "uno\ndue"},
        {"<div><p>uno</p><p>due</p></div>dopo", "uno\ndue\ndopo"},
        {"<div><div>dentro</div></div>", "dentro"},
        {"<p>uno<div>due</div>", "uno\ndue"},
        {"<ol><li>uno</li><li>due</li><li>tre</li></ol>", "1. uno\n2. due\n3. tre"},
        {"<ol><li>a<ul><li>b</li></ul></li><li>c</li></ol>", "1. a\n\u2022 b\n2. c"},
        {"<ul><li>x</li></ul><ol><li>y</li></ol>", "\u2022 x\n1. y"},
        {"<em>corsivo</em> e <div><em>blocco</em></div>", "corsivo e\nblocco"},
    };
    for (const auto& c : cases) {
        TextLayout t(*fonts_);
        t.setHtml(QString::fromUtf8(c.html), format(), nullptr);
        EXPECT_EQ(t.plainText(), QString::fromUtf8(c.shown)) << c.html;
    }

    TextLayout single(*fonts_);
    single.setMultiline(false);
    single.setHtml("<p>uno</p><p>due</p>tre<br>quattro", format(), nullptr);
    EXPECT_EQ(single.plainText(), "uno due tre quattro");
    EXPECT_EQ(single.lineCount(), 1);

    // display: none hides an element; display: block puts a span on its own line.
    auto sheet = std::make_shared<StyleSheet>(StyleSheet::parse(".hid { display: none } .blk { display: block }"));
    TextLayout d(*fonts_);
    d.setHtml("a<span class=\"hid\">segreto <b>x</b></span>b<span class=\"blk\">c</span>d", format(), sheet);
    EXPECT_EQ(d.plainText(), "ab\nc\nd");
}

TEST_F(TextLayoutTest, TheHtmlReaderBuildsInOneChange)
{
    // Every change of a laid-out document lays it out again; many <br> in one
    // paragraph made that grow with the square of the input. One change, however long.
    QTextDocument doc;
    doc.documentLayout();
    int changes = 0;
    QObject::connect(&doc, &QTextDocument::contentsChange, [&](int, int, int) { ++changes; });
    QString html;
    for (int i = 0; i < 500; ++i)
        html += QStringLiteral("<b>x</b> y<br>");
    HtmlText::build(doc, html, {*fonts_, nullptr, format()});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(doc.toRawText().count(QChar::LineSeparator), 500);
}

TEST_F(TextLayoutTest, ParagraphMarginsSpaceTheBlocks)
{
    // margin-bottom spaces paragraphs apart, with nothing after the last one.
    TextLayout plain(*fonts_), spaced(*fonts_);
    const QString three = "<p>uno</p><p>due</p><p>tre</p>";
    plain.setHtml(three, format(), nullptr);
    spaced.setHtml(three, format(), std::make_shared<StyleSheet>(StyleSheet::parse("p { margin-bottom: 6px }")));
    EXPECT_NEAR(spaced.textHeight() - plain.textHeight(), 12, 0.01);
    // Margins are not inherited: the items of a list with a margin are not spaced.
    TextLayout list(*fonts_), listSpaced(*fonts_);
    list.setHtml("<ul><li>a</li><li>b</li></ul>", format(), nullptr);
    listSpaced.setHtml("<ul><li>a</li><li>b</li></ul>", format(),
                       std::make_shared<StyleSheet>(StyleSheet::parse("ul { margin-bottom: 6px }")));
    EXPECT_NEAR(listSpaced.textHeight(), list.textHeight(), 0.01);
}

TEST_F(TextLayoutTest, ItalicUnderlineAndLinkRulesDrawAsTheirTags)
{
    // Each pair must draw the same pixels; the first of each also differs from plain text.
    struct Case {
        const char* css;
        const char* html;
        const char* same;
    };
    const Case cases[] = {
        {"", "<em>Selvor</em>", "<i>Selvor</i>"},
        {".c { font-style: italic }", "<span class=\"c\">Selvor</span>", "<i>Selvor</i>"},
        {"em { font-style: normal }", "<em>Selvor</em>", "Selvor"},
        {".u { text-decoration: underline }", "<span class=\"u\">Selvor</span>", "<u>Selvor</u>"},
        {"a:link { text-decoration: underline; color: #ff0000 }", "<a href=\"x\">Selvor</a>",
         "<u><font color=\"#ff0000\">Selvor</font></u>"},
        {"a { color: #00ff00 } a:link { color: #ff0000 }", "<a href=\"x\">Selvor</a>",
         "<font color=\"#ff0000\">Selvor</font>"},
        // No pointer hovers on a touch screen: the hover rule is kept but never drawn.
        {"a:hover { color: #ff0000; text-decoration: underline }", "<a href=\"x\">Selvor</a>", "Selvor"},
    };
    TextLayout plain(*fonts_);
    plain.setHtml("Selvor", format(), nullptr);
    const QImage plainImg = render(plain, 120, 40);
    for (const auto& c : cases) {
        auto sheet = std::make_shared<StyleSheet>(StyleSheet::parse(c.css));
        TextLayout a(*fonts_), b(*fonts_);
        a.setHtml(c.html, format(), sheet);
        b.setHtml(c.same, format(), nullptr);
        const QImage ai = render(a, 120, 40);
        EXPECT_EQ(ai, render(b, 120, 40)) << c.css << " " << c.html;
        if (QString(c.same) != "Selvor") {
            EXPECT_NE(ai, plainImg) << c.css << " " << c.html;
        }
    }
}

TEST_F(TextLayoutTest, StyleSheetColoursSizesAndAlignmentShowInPixels)
{
    auto sheet = std::make_shared<StyleSheet>(StyleSheet::parse(R"(
        body { color: #0000ff; font-size: 20 }
        h1 { color: #ff0000; font-size: 40; font-family: standard-bold }
        .verde { color: #00aa00 }
        p { text-align: center }
    )"));
    TextLayout t(*fonts_);
    t.setWordWrap(true);
    t.setWidth(400);
    t.setHtml("<h1>Titolo</h1><span class=\"verde\">verde</span> blu<p>centro</p>", format(), sheet);
    const QImage img = render(t, 400, int(t.textHeight()) + 2);
    EXPECT_TRUE(hasColour(img, 0xFF0000));
    EXPECT_TRUE(hasColour(img, 0x00AA00));
    EXPECT_TRUE(hasColour(img, 0x0000FF));

    // The heading is twice the body size: its ink is about twice as tall.
    TextLayout h(*fonts_), b(*fonts_);
    h.setHtml("<h1>Titolo</h1>", format(), sheet);
    b.setHtml("Titolo", format(), sheet);
    const QRect hInk = ink(render(h, 400, 80));
    const QRect bInk = ink(render(b, 400, 80));
    EXPECT_NEAR(double(hInk.height()) / bInk.height(), 2.0, 0.15);

    // The centred paragraph's ink is centred in the 400-unit box.
    TextLayout c(*fonts_);
    c.setWordWrap(true);
    c.setWidth(400);
    c.setHtml("<p>centro</p>", format(), sheet);
    const QRect cInk = ink(render(c, 400, 40));
    EXPECT_NEAR(cInk.center().x(), 200, 3);
    // Right alignment without a box aligns inside the widest line.
    TextLayout r(*fonts_);
    TextFormat rf = format();
    rf.align = TextAlign::Right;
    r.setPlainText("lunghissima riga\ncorta", rf);
    const QImage rImg = render(r, 400, 80);
    const QRect first = ink(rImg, QRect(0, 0, 400, 25));
    const QRect second = ink(rImg, QRect(0, 27, 400, 25));
    EXPECT_NEAR(first.right(), second.right(), 2);
    EXPECT_GT(second.left(), first.left() + 40);
}

TEST_F(TextLayoutTest, LinksReportTheirHrefAndNothingIsLoaded)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    const QString html = QStringLiteral(
        "<p>Vai <a href=\"event:openItem_12\">al prodotto</a> ora</p>"
        "<img src=\"%1/img.png\"><img src=\"file:///etc/passwd\">"
        "<p><a href=\"%1/page\">sito</a></p>").arg(base);
    TextLayout t(*fonts_);
    t.setHtml(html, format(), nullptr);
    EXPECT_EQ(t.plainText(), "Vai al prodotto ora\nsito");

    // Over the link's words: its href; over the plain words and below the text: none.
    TextLayout prefix(*fonts_);
    prefix.setPlainText("Vai al", format());
    const double y = 10;
    EXPECT_EQ(t.linkAt({prefix.textWidth() - 5, y}), "event:openItem_12");
    EXPECT_EQ(t.linkAt({3, y}), "");
    EXPECT_EQ(t.linkAt({3, t.textHeight() - 5}), base + "/page");
    EXPECT_EQ(t.linkAt({3, t.textHeight() + 20}), "");

    // Drawing and measuring never reached out for the images.
    render(t, 300, 100);
    QCoreApplication::processEvents();
    EXPECT_FALSE(server.waitForNewConnection(50));
    EXPECT_FALSE(server.hasPendingConnections());
}

TEST_F(TextLayoutTest, RestylingAndColourOverrideRebuildTheText)
{
    TextLayout t(*fonts_);
    t.setHtml("<font color=\"#00ff00\">verde</font> nero", format(), nullptr);
    const quint64 v = t.version();
    QImage img = render(t, 200, 40);
    EXPECT_TRUE(hasColour(img, 0x00FF00));
    t.setColorOverride(0xFF0000);
    EXPECT_GT(t.version(), v);
    img = render(t, 200, 40);
    EXPECT_FALSE(hasColour(img, 0x00FF00));
    EXPECT_TRUE(hasColour(img, 0xFF0000));
    t.setColorOverride(std::nullopt);
    EXPECT_TRUE(hasColour(render(t, 200, 40), 0x00FF00));

    // The short form is the long one with each digit doubled, not 0x000FFF.
    TextLayout green(*fonts_);
    green.setHtml("<font color=\"#0F0\">verde</font>", format(), nullptr);
    EXPECT_TRUE(hasColour(render(green, 200, 40), 0x00FF00));

    const double w = t.textWidth();
    TextFormat big = format(40);
    t.setFormat(big);
    EXPECT_GT(t.textWidth(), w * 1.8);
}

} // namespace

// Plain text is laid out without a document: the same lines, glyphs and sizes as the
// document gives, at the display's scales, and the same carets.
TEST_F(TextLayoutTest, PlainTextDrawsAsItsDocumentWould)
{
    struct Case {
        const char* name;
        QString text;
        double size = 20;
        bool bold = false, italic = false, underline = false;
        double leading = 0, letterSpacing = 0;
        TextAlign align = TextAlign::Left;
        bool wrap = false, multiline = true;
        double width = -1;
        quint32 colour = 0x202020;
    };
    const QString longText = QStringLiteral("Nuovi reparti freschi e più casse veloci nel punto vendita di via Emilia");
    const Case cases[] = {
        {"plain", QStringLiteral("Riapre il punto vendita")},
        {"bold", QStringLiteral("Settimana del biologico"), 17, true},
        {"italic underlined", QStringLiteral("Fino a domenica"), 15, false, true, true},
        {"small", QStringLiteral("28/03/2024"), 9},
        {"fractional size", QStringLiteral("Consegna a casa"), 13.5},
        {"large", QStringLiteral("Ag"), 48},
        {"wrapped", longText, 16, false, false, false, 0, 0, TextAlign::Left, true, true, 180},
        {"wrapped with leading", longText, 16, false, false, false, 5, 0, TextAlign::Left, true, true, 150},
        {"negative leading", longText, 16, false, false, false, -3, 0, TextAlign::Left, true, true, 150},
        {"letter spacing", QStringLiteral("OFFERTA"), 14, true, false, false, 0, 1.5},
        {"multi-line", QStringLiteral("Prima riga\r\nseconda\n\nquarta"), 18},
        {"one line", QStringLiteral("Prima riga\nseconda"), 18, false, false, false, 0, 0, TextAlign::Left, false, false},
        {"centred, no box", QStringLiteral("uno\ndue righe"), 18, false, false, false, 0, 0, TextAlign::Center},
        {"right in a box", QStringLiteral("1,99 €"), 18, false, false, false, 0, 0, TextAlign::Right, false, true, 140},
        {"centred wrapped", longText, 14, false, false, false, 2, 0, TextAlign::Center, true, true, 200},
        {"clipped", longText, 20, false, false, false, 0, 0, TextAlign::Left, false, true, 90},
        {"one word, narrow box", QStringLiteral("Supercalifragilistico"), 16, false, false, false, 0, 0,
         TextAlign::Left, true, true, 40},
        {"trailing spaces", QStringLiteral("spazi   "), 16, false, false, false, 0, 0, TextAlign::Right, false, true, 120},
        {"emoji and accents", QStringLiteral("Caffè 🍕 però"), 18},
        {"empty", QString()},
        {"empty in a wrapped box", QString(), 16, false, false, false, 4, 0, TextAlign::Left, true, true, 256},
        {"empty, bold and centred", QString(), 22, true, false, false, 0, 0, TextAlign::Center},
        {"empty, italic underlined, right in a box", QString(), 13.5, false, true, true, 0, 1, TextAlign::Right, false,
         true, 120},
        {"empty, one line, spaced", QString(), 9, false, false, false, -2, 0, TextAlign::Left, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextFormat f = format(c.size);
        f.bold = c.bold;
        f.italic = c.italic;
        f.underline = c.underline;
        f.leading = c.leading;
        f.letterSpacing = c.letterSpacing;
        f.align = c.align;
        f.color = c.colour;
        TextLayout lines(*fonts_), document(*fonts_);
        document.setAlwaysDocument(true);
        for (TextLayout* t : {&lines, &document}) {
            t->setPlainText(c.text, f);
            t->setWordWrap(c.wrap);
            t->setMultiline(c.multiline);
            t->setWidth(c.width);
        }
        EXPECT_DOUBLE_EQ(lines.textWidth(), document.textWidth());
        EXPECT_DOUBLE_EQ(lines.textHeight(), document.textHeight());
        EXPECT_DOUBLE_EQ(lines.layoutWidth(), document.layoutWidth());
        EXPECT_EQ(lines.lineCount(), document.lineCount());
        EXPECT_EQ(lines.plainText(), document.plainText());
        for (const double scale : {1.0, 2.75}) {
            const auto draw = [&](const TextLayout& t) {
                QImage img(int(320 * scale), int(220 * scale), QImage::Format_ARGB32_Premultiplied);
                img.fill(Qt::transparent);
                QPainter p(&img);
                p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
                p.scale(scale, scale);
                t.draw(p, {3.25, 2});
                return img;
            };
            EXPECT_TRUE(draw(lines) == draw(document)) << "at scale " << scale;
        }
        // The caret asks the document: the lines stay as they were.
        const QRectF caret = lines.cursorRect(int(c.text.size() / 2));
        EXPECT_EQ(caret, document.cursorRect(int(c.text.size() / 2)));
        EXPECT_EQ(lines.cursorAt(caret.center()), document.cursorAt(caret.center()));
        EXPECT_DOUBLE_EQ(lines.textHeight(), document.textHeight());
    }
}
