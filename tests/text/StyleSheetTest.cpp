/*
 * Checks that StyleSheet::parse() turns CSS text into styles by selector, and that one bad part
 * costs only itself. Each test parses a small sheet, reads styles back with style() or hasStyle(),
 * and looks at the messages passed to the callback. Readable sheets must give no message, while
 * unusable rules and values must be reported and leave the readable ones in force. Empty or broken
 * input still gives a sheet, with nothing in it.
 */
#include "display/StyleSheet.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(StyleSheetTest, ReadsTheServersRules)
{
    // The sheet mixes the spellings that must read alike: quoted and bare font names, sizes with
    // and without px, a font list with a fallback, a last declaration without a semicolon, and a
    // group of selectors.
    const QString css = R"(
        /* the app's text styles */
        body { color: #333333; font-family: 'standard-light', sans-serif; font-size: 16px;
               text-align: justify; leading: 4; letter-spacing: 0.5px }
        h1, h2 { font-family: standard-bold; font-size: 32; color: #A1B2C3 }
        h2 { font-size: 28px }
        a { color: #0000ff; }
        strong { font-family: "standard-bold"; display: inline }
        ul { margin-left: 10px; text-align: left }
        .note { font-weight: bold; color: #f00 }
        .plain { font-weight: 400 }
    )";
    QStringList debug;
    const StyleSheet s = StyleSheet::parse(css, [&](const QString& m) { debug << m; });
    EXPECT_TRUE(debug.isEmpty()) << debug.join('\n').toStdString();

    const TextStyle body = s.style("body");
    EXPECT_EQ(body.color, 0x333333u);
    EXPECT_EQ(body.font, QString("standard-light"));
    EXPECT_EQ(body.size, 16.0);
    EXPECT_EQ(body.align, TextAlign::Justify);
    EXPECT_EQ(body.leading, 4.0);
    EXPECT_EQ(body.letterSpacing, 0.5);
    EXPECT_EQ(s.style("h1").size, 32.0);
    EXPECT_EQ(s.style("h2").size, 28.0); // the later rule wins
    // Rules for one selector are merged by property. The later h2 rule sets only the size, so the
    // colour from the "h1, h2" group stays.
    EXPECT_EQ(s.style("h2").color, 0xA1B2C3u);
    EXPECT_EQ(s.style("strong").font, QString("standard-bold"));
    EXPECT_EQ(s.style("strong").display, TextDisplay::Inline);
    EXPECT_EQ(s.style("ul").leftMargin, 10.0);
    // The short form doubles each digit, so #f00 becomes FF0000.
    EXPECT_EQ(s.style(".note").color, 0xFF0000u);
    EXPECT_EQ(s.style(".note").bold, true);
    // Weights are read as words and as numbers, and 400 counts as not bold.
    EXPECT_EQ(s.style(".plain").bold, false);
    // Asking for a selector without a rule is allowed and gives an empty style.
    EXPECT_TRUE(s.style("p").isEmpty());
    // Selector names are matched without regard to case.
    EXPECT_TRUE(s.hasStyle("BODY"));
}

TEST(StyleSheetTest, AnUnreadableDeclarationKeepsTheLastReadableValue)
{
    struct Case {
        const char* css;
        // Each row checks a different field, so the check is stored as a function of the whole
        // style.
        std::function<bool(const TextStyle&)> kept;
    };
    // Every row gives a property a readable value and then an unreadable one, so a parser that
    // cleared the field on failure would be caught. The last row does it over two rules for p,
    // where merging the second rule must not erase the first one's colour.
    const Case cases[] = {
        {"p { color: #123456; color: rosso }", [](const TextStyle& s) { return s.color == 0x123456u; }},
        {"p { font-size: 14px; font-size: big }", [](const TextStyle& s) { return s.size == 14.0; }},
        {"p { font-weight: bold; font-weight: heavy }", [](const TextStyle& s) { return s.bold == true; }},
        {"p { text-align: right; text-align: middle }", [](const TextStyle& s) { return s.align == TextAlign::Right; }},
        {"p { leading: 4; leading: x }", [](const TextStyle& s) { return s.leading == 4.0; }},
        {"p { letter-spacing: 1px; letter-spacing: wide }", [](const TextStyle& s) { return s.letterSpacing == 1.0; }},
        {"p { margin-left: 8px; margin-left: auto }", [](const TextStyle& s) { return s.leftMargin == 8.0; }},
        {"p { display: block; display: flex }", [](const TextStyle& s) { return s.display == TextDisplay::Block; }},
        {"p { font-style: italic; font-style: slanted }", [](const TextStyle& s) { return s.italic == true; }},
        {"p { text-decoration: underline; text-decoration: blink }",
         [](const TextStyle& s) { return s.underline == true; }},
        {"p { margin-bottom: 6px; margin-bottom: lots }", [](const TextStyle& s) { return s.bottomMargin == 6.0; }},
        {"p { color: #123456 } p { color: rosso }", [](const TextStyle& s) { return s.color == 0x123456u; }},
    };
    for (const auto& c : cases) {
        QStringList debug;
        const StyleSheet s = StyleSheet::parse(c.css, [&](const QString& m) { debug << m; });
        EXPECT_TRUE(c.kept(s.style("p"))) << c.css;
        EXPECT_EQ(debug.size(), 1) << c.css; // the unreadable one is still reported
    }
}

TEST(StyleSheetTest, ReadsThePropertiesAndSelectorsOfItemAndTextPages)
{
    const QString css = R"(
        a:link { color: #E30613; text-decoration: underline }
        a:hover { color: #00ff00; text-decoration: none }
        p { margin-bottom: 6px }
        em, .quote { font-style: italic }
        .upright { font-style: normal }
        .plain { text-decoration: none }
        div, ol { margin-left: 12px }
    )";
    QStringList debug;
    const StyleSheet s = StyleSheet::parse(css, [&](const QString& m) { debug << m; });
    EXPECT_TRUE(debug.isEmpty()) << debug.join('\n').toStdString();
    EXPECT_EQ(s.style("a:link").color, 0xE30613u);
    EXPECT_EQ(s.style("a:link").underline, true);
    // "none" is a readable value that gives false. It is not treated like an unknown word, which
    // would cause a message.
    EXPECT_EQ(s.style("a:hover").underline, false);
    EXPECT_EQ(s.style("p").bottomMargin, 6.0);
    EXPECT_EQ(s.style("em").italic, true);
    EXPECT_EQ(s.style(".quote").italic, true);
    EXPECT_EQ(s.style(".upright").italic, false);
    EXPECT_EQ(s.style(".plain").underline, false);
    EXPECT_EQ(s.style("div").leftMargin, 12.0);
    EXPECT_EQ(s.style("ol").leftMargin, 12.0);
    // The link states are stored under their full selectors, so a:link and a:hover do not create a
    // style for plain "a".
    EXPECT_FALSE(s.hasStyle("a"));
}

TEST(StyleSheetTest, SkipsWhatItCannotUseAndReportsIt)
{
    // The first three rules have unsupported selectors. The p rule mixes bad values with one good
    // colour at its end, and the span rule never closes.
    const QString css = R"(
        @media screen { body { color: #111111 } }
        a:first-child { color: #00ff00 }
        div p { color: #00ff00 }
        p { color: red; font-size: big; font-size: -3; text-align: middle; float: left; color: #123456 }
        span { color: #654321
    )";
    QStringList debug;
    const StyleSheet s = StyleSheet::parse(css, [&](const QString& m) { debug << m; });
    // The rule inside @media must be skipped with its block, not read as an ordinary body rule.
    EXPECT_FALSE(s.hasStyle("body"));
    // A selector that is not supported is dropped whole, not cut down to its element name.
    EXPECT_FALSE(s.hasStyle("a"));
    EXPECT_EQ(s.style("p").color, 0x123456u);
    // Neither the word nor the negative number counts as a size, so the field stays unset instead
    // of becoming zero.
    EXPECT_FALSE(s.style("p").size.has_value());
    EXPECT_FALSE(s.style("p").align.has_value());
    EXPECT_EQ(s.style("span").color, 0x654321u); // unterminated at the end still reads
    // This is a lower bound, so additional messages about the same faults do not fail the test.
    EXPECT_GE(debug.size(), 7);
    // Nothing at all, or garbage, gives an empty sheet without failing.
    EXPECT_TRUE(StyleSheet::parse("").isEmpty());
    EXPECT_TRUE(StyleSheet::parse("}}}{{{ /* open comment").isEmpty());
}

} // namespace
