#include "display/StyleSheet.h"

#include <gtest/gtest.h>

namespace {

TEST(StyleSheetTest, ReadsTheServersRules)
{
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
    EXPECT_EQ(s.style("h2").color, 0xA1B2C3u);
    EXPECT_EQ(s.style("strong").font, QString("standard-bold"));
    EXPECT_EQ(s.style("strong").display, TextDisplay::Inline);
    EXPECT_EQ(s.style("ul").leftMargin, 10.0);
    EXPECT_EQ(s.style(".note").color, 0xFF0000u);
    EXPECT_EQ(s.style(".note").bold, true);
    EXPECT_EQ(s.style(".plain").bold, false);
    EXPECT_TRUE(s.style("p").isEmpty());
    EXPECT_TRUE(s.hasStyle("BODY"));
}

TEST(StyleSheetTest, SkipsWhatItCannotUseAndReportsIt)
{
    const QString css = R"(
        @media screen { body { color: #111111 } }
        a:hover { color: #00ff00 }
        div p { color: #00ff00 }
        p { color: red; font-size: big; font-size: -3; text-align: middle; float: left; color: #123456 }
        span { color: #654321
    )";
    QStringList debug;
    const StyleSheet s = StyleSheet::parse(css, [&](const QString& m) { debug << m; });
    EXPECT_FALSE(s.hasStyle("body"));
    EXPECT_FALSE(s.hasStyle("a"));
    EXPECT_EQ(s.style("p").color, 0x123456u);
    EXPECT_FALSE(s.style("p").size.has_value());
    EXPECT_FALSE(s.style("p").align.has_value());
    EXPECT_EQ(s.style("span").color, 0x654321u); // unterminated at the end still reads
    EXPECT_GE(debug.size(), 7);
    // Nothing at all, or garbage, gives an empty sheet without failing.
    EXPECT_TRUE(StyleSheet::parse("").isEmpty());
    EXPECT_TRUE(StyleSheet::parse("}}}{{{ /* open comment").isEmpty());
}

} // namespace
