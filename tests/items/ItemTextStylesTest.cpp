// The item text styles: five formats and two style sheets from a preset's item keys.
#include "views/items/ItemTextStyles.h"

#include "views/elements/ElementHtmlStyleSheet.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Builds ItemTextStyles from preset records and checks the formats, the style sheets and the list
// of unreadable keys that come out. Each test starts from kPreset, which this helper parses into a
// new Record, so a test can set or remove a key without touching the others. The sheets are read
// back by tag name, and the formats are laid over a base format to show which values they write.
// Text that is not valid JSON gives an empty record here, so a slip in the literal shows up as
// missing styles and not as a parse error.
Record preset(const char* json)
{
    return Record(QJsonDocument::fromJson(QByteArray(json)).object());
}

// Several checks lean on what is left out: the secondary format has a colour but no face or size,
// so these must come from the base format. The two body sizes, 16 and 14, differ so that a heading
// size tells which sheet it came from.
const char* kPreset = R"({
    "item_title_font_color": "#112233", "item_title_font_type": "option-bold", "item_title_font_size": "24",
    "item_title_font_leading": "2", "item_title_font_spacing": "0.5",
    "item_subtitle_font_color": "#445566", "item_subtitle_font_size": "17",
    "item_primary_font_color": "#778899", "item_primary_font_size": "15",
    "item_secondary_font_color": "#AABBCC", "item_date_font_color": "#010203", "item_date_font_size": "12",
    "item_html_primary_font_type": "standard-regular", "item_html_primary_font_size": "16",
    "item_html_primary_font_color": "#333333", "item_html_primary_font_leading": "4",
    "item_html_primary_font_spacing": "0", "item_html_primary_text_align": "justify",
    "item_html_secondary_font_type": "standard-light", "item_html_secondary_font_size": "14",
    "item_html_secondary_font_color": "#444444", "item_html_secondary_text_align": "left",
    "contents_html_headings_metric": "2,1.5,1.17,1,0.83,0.67", "contents_html_headings_color": "#E30613",
    "contents_html_bold_font_type": "standard-bold"})";

// Lists h1 to h6 in order. A heading without a size gives -1, so it shows as a mismatch in the
// comparison instead of throwing.
std::vector<double> headingSizes(const StyleSheet& sheet)
{
    std::vector<double> out;
    for (int i = 1; i <= 6; ++i)
        out.push_back(sheet.style(QStringLiteral("h%1").arg(i)).size.value_or(-1));
    return out;
}

TEST(ItemTextStylesTest, HeadingSizesFollowEachSheetsSizeAndRoundHalvesUp)
{
    const ItemTextStyles s = ItemTextStyles::build(preset(kPreset));
    // Factor times body size, rounded: 1.17 * 16 = 18.72 gives 19, 0.83 * 16 = 13.28 gives 13 and
    // 0.67 * 16 = 10.72 gives 11.
    EXPECT_EQ(headingSizes(*s.primarySheet), (std::vector<double>{32, 24, 19, 16, 13, 11}));
    // The same factors at 14: 16.38 gives 16, 11.62 gives 12 and 9.38 gives 9.
    EXPECT_EQ(headingSizes(*s.secondarySheet), (std::vector<double>{28, 21, 16, 14, 12, 9}));
    EXPECT_EQ(ElementHtmlStyleSheet::headingSize(14, 1.25), 18) << "17.5 rounds upwards";
    EXPECT_EQ(ElementHtmlStyleSheet::headingSize(14, 1.5), 21);
    EXPECT_TRUE(s.unreadable.isEmpty()) << s.unreadable.join(",").toStdString();
}

TEST(ItemTextStylesTest, SheetsTakeTheirRulesFromTheRightKeys)
{
    const ItemTextStyles s = ItemTextStyles::build(preset(kPreset));
    for (const StyleSheetPtr& sheet : {s.primarySheet, s.secondarySheet}) {
        EXPECT_EQ(sheet->style("a").color, 0x112233u) << "links take the title colour";
        EXPECT_EQ(sheet->style("ul").color, 0x778899u) << "lists take the primary colour";
        // Holds in the primary sheet too, whose body is justified: lists do not follow the body's
        // alignment, whereas h1 does.
        EXPECT_EQ(sheet->style("ul").align, TextAlign::Left);
        EXPECT_EQ(sheet->style("h2").font, QString("option-bold"));
        EXPECT_EQ(sheet->style("h2").letterSpacing, 0.5);
        EXPECT_EQ(sheet->style("h2").color, 0xE30613u);
        EXPECT_EQ(sheet->style("strong").font, QString("standard-bold"));
        EXPECT_EQ(sheet->style("strong").display, TextDisplay::Inline);
    }
    const TextStyle body = s.primarySheet->style("body");
    EXPECT_EQ(body.color, 0x333333u);
    EXPECT_EQ(body.size, 16);
    EXPECT_EQ(body.leading, 4);
    EXPECT_EQ(body.align, TextAlign::Justify);
    EXPECT_EQ(s.primarySheet->style("h1").align, TextAlign::Justify);
    EXPECT_EQ(s.secondarySheet->style("strong").color, 0x444444u) << "strong keeps the sheet's colour";
    EXPECT_EQ(s.secondarySheet->style("body").font, QString("standard-light"));

    // Only the secondary size changes: the primary sheet is the same.
    Record other = preset(kPreset);
    other.set("item_html_secondary_font_size", "20");
    const ItemTextStyles t = ItemTextStyles::build(other);
    // Compares the sheets themselves, since two builds may well hold equal sheets at different
    // addresses.
    EXPECT_EQ(*t.primarySheet, *s.primarySheet);
    EXPECT_NE(*t.secondarySheet, *s.secondarySheet);
}

TEST(ItemTextStylesTest, FormatsKeepTheColourTextAndOnlyWriteWhatTheyCanRead)
{
    const ItemTextStyles s = ItemTextStyles::build(preset(kPreset));
    EXPECT_EQ(s.title.colorText, "#112233");
    // Stands for the look a text field already has; over() replaces just the values the format
    // could read and keeps the rest of this.
    TextFormat base;
    base.font = "standard-light";
    base.size = 9;
    const TextFormat title = s.title.over(base);
    EXPECT_EQ(title.color, 0x112233u);
    EXPECT_EQ(title.font, QString("option-bold"));
    EXPECT_EQ(title.size, 24);
    EXPECT_EQ(title.leading, 2);
    const TextFormat secondary = s.secondary.over(base);
    EXPECT_EQ(secondary.color, 0xAABBCCu);
    EXPECT_EQ(secondary.font, QString("standard-light")) << "no face given: the field keeps its own";
    EXPECT_EQ(secondary.size, 9);
    EXPECT_EQ(s.subtitle.color(), 0x445566u);
}

TEST(ItemTextStylesTest, BadValuesAreNamedAndLeaveTheFieldsOwnLook)
{
    struct Case {
        const char* key;
        const char* value;
        const char* unreadable; // the key named, or "" for none
    };
    // A number must be readable as a whole, so "24px" is not taken as 24, and a negative size is
    // refused. An empty value counts as not given: it is not named, yet the field keeps its own
    // size all the same.
    for (const Case& c : std::vector<Case>{{"item_title_font_size", "24px", "item_title_font_size"},
                                           {"item_title_font_size", "-3", "item_title_font_size"},
                                           {"item_title_font_color", "red", "item_title_font_color"},
                                           {"item_title_font_leading", "INH", "item_title_font_leading"},
                                           {"item_html_primary_text_align", "middle", "item_html_primary_text_align"},
                                           {"item_title_font_size", "", ""}}) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        Record p = preset(kPreset);
        p.set(c.key, c.value);
        const ItemTextStyles s = ItemTextStyles::build(p);
        if (*c.unreadable) {
            // The whole list is compared, so one bad value must not get any other key named.
            EXPECT_EQ(s.unreadable, QStringList{c.unreadable});
        } else {
            EXPECT_TRUE(s.unreadable.isEmpty());
        }
        // Both values differ from the preset's 24 and 0x112233, so the result shows whether the
        // base or the preset was used.
        TextFormat base;
        base.size = 9;
        base.color = 0x999999;
        const TextFormat f = s.title.over(base);
        if (QString(c.key) == "item_title_font_size") {
            EXPECT_EQ(f.size, 9);
        }
        if (QString(c.key) == "item_title_font_color") {
            EXPECT_EQ(f.color, 0x999999u);
        }
    }
}

TEST(ItemTextStylesTest, AMissingOrBadHeadingFactorCountsAsOne)
{
    struct Case {
        const char* metric;
        std::vector<double> primary; // sizes at 16
        bool named;
    };
    // Factors go by position. In the second row h2 (x), h4 (empty) and h6 (0) fall back to 1 and
    // give 16, while h3 and h5 keep their own factors, 19 and 13. A list that is short or empty is
    // not reported as unreadable, and a seventh factor is ignored.
    for (const Case& c : std::vector<Case>{{"2,1.5", {32, 24, 16, 16, 16, 16}, false},
                                           {"2,x,1.17,,0.83,0", {32, 16, 19, 16, 13, 16}, true},
                                           {"", {16, 16, 16, 16, 16, 16}, false},
                                           {"2,1.5,1.17,1,0.83,0.67,9", {32, 24, 19, 16, 13, 11}, false}}) {
        SCOPED_TRACE(c.metric);
        Record p = preset(kPreset);
        p.set("contents_html_headings_metric", c.metric);
        const ItemTextStyles s = ItemTextStyles::build(p);
        EXPECT_EQ(headingSizes(*s.primarySheet), c.primary);
        EXPECT_EQ(s.unreadable.contains("contents_html_headings_metric"), c.named);
    }
    // Absent altogether: every heading at the body size.
    Record p = preset(kPreset);
    // Removing the key is a different input from the empty string above, but must give the same
    // sizes.
    p.remove("contents_html_headings_metric");
    EXPECT_EQ(headingSizes(*ItemTextStyles::build(p).primarySheet), (std::vector<double>{16, 16, 16, 16, 16, 16}));
}

} // namespace
