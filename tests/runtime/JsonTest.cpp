/*
 * Pins down how loosely typed JSON values are read. A helper turns a literal into a value, and
 * tables state what the Loose functions make of it as emptiness, flag, text, number or colour. The
 * Record tests then cover shared and detached copies, typed reads with defaults, and parse errors.
 */
#include "runtime/Json.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <cmath>

namespace {

// Text that doesn't parse gives an empty array, so the result is Undefined rather than an error.
QJsonValue J(const char* json)
{
    // Wrap so scalars parse too.
    const auto doc = QJsonDocument::fromJson(QByteArray("[") + json + "]");
    return doc.array().at(0);
}

// One input with the results of three separate readings. They are independent: the number 0 is
// empty and no flag, while the text "0" is neither. An empty text also stands for values without a
// text of their own, such as lists and objects.
struct LooseCase {
    const char* value;
    bool empty; // loosely equal to ""
    bool flag;  // loosely equal to "1"
    const char* text;
};

TEST(LooseTest, EmptyFlagAndTextTable)
{
    // The first two columns agree with JavaScript's == against "" and "1".
    const LooseCase cases[] = {
        {R"("")", true, false, ""},
        {R"(0)", true, false, "0"},
        {R"(false)", true, false, "false"},
        {R"([])", true, false, ""},
        {R"([""])", true, false, ""},
        {R"("INH")", false, false, "INH"},
        {R"("0")", false, false, "0"},
        {R"(" ")", false, false, " "},
        {R"(null)", false, false, "null"},
        {R"("1")", false, true, "1"},
        {R"(1)", false, true, "1"},
        {R"(true)", false, true, "true"},
        {R"(" 1 ")", false, false, " 1 "},  // two texts compare as texts
        {R"("1.0")", false, false, "1.0"},
        {R"([1])", false, true, ""}, // a list compares by its joined text but is no text
        {R"([1,2])", false, false, ""},
        {R"(["a"])", false, false, ""},
        {R"({})", false, false, ""},
        {R"({"title":"x"})", false, false, ""},
        {R"(12.5)", false, false, "12.5"},
    };
    for (const auto& c : cases) {
        const QJsonValue v = J(c.value);
        EXPECT_EQ(Loose::isEmpty(v), c.empty) << c.value;
        EXPECT_EQ(Loose::flag(v), c.flag) << c.value;
        EXPECT_EQ(Loose::text(v), QString::fromUtf8(c.text)) << c.value;
    }
    // Undefined and null equal each other but not the empty text.
    EXPECT_FALSE(Loose::isEmpty(QJsonValue(QJsonValue::Undefined)));
    EXPECT_TRUE(Loose::equals(QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null)));
}

TEST(LooseTest, NumbersColoursAndCounts)
{
    EXPECT_EQ(Loose::real(J(R"("12")")), 12);
    EXPECT_EQ(Loose::real(J(R"(" 2.5 ")")), 2.5);
    EXPECT_EQ(Loose::real(J(R"("")"), 9), 0) << "the empty text counts as 0";
    EXPECT_EQ(Loose::real(J(R"("12px")"), 9), 9) << "unreadable texts give the fallback";
    EXPECT_TRUE(std::isnan(Loose::number(J(R"("INH")"))));
    // The fraction is cut, not rounded: 7.9 gives 7.
    EXPECT_EQ(Loose::integer(J(R"("7.9")")), 7);
    EXPECT_EQ(Loose::integer(QJsonValue(QJsonValue::Undefined), -1), -1);

    // Accepts six hex digits with an optional # or 0x and outer spaces, or three digits after #
    // that are each doubled, so #f80 becomes FF8800. Numbers must lie in 0 to 0xFFFFFF; 16777216
    // is one past the end. "#-12345" has six characters after the #, but a sign is no hex digit.
    // Black is 0, hence nullopt for a failed read.
    const std::pair<const char*, std::optional<quint32>> colours[] = {
        {R"("#FF8000")", 0xFF8000u}, {R"(" #ff8000 ")", 0xFF8000u}, {R"("00ff00")", 0x00FF00u},
        {R"("0x0000FF")", 0x0000FFu}, {R"(255)", 255u},             {R"("#FFF")", 0xFFFFFFu},
        {R"("#f80")", 0xFF8800u},    {R"("#000")", 0x000000u},     {R"("#FFFF")", std::nullopt},
        {R"("#FFFFF")", std::nullopt}, {R"("#FFFFFFF")", std::nullopt}, {R"("#GG0000")", std::nullopt},
        {R"("#")", std::nullopt},    {R"("")", std::nullopt},      {R"("red")", std::nullopt},
        {R"("#-12345")", std::nullopt}, {R"(-1)", std::nullopt},   {R"(16777216)", std::nullopt},
        {R"(["#FF0000"])", std::nullopt}, {R"(true)", std::nullopt}, {R"(null)", std::nullopt},
    };
    for (const auto& [value, expected] : colours)
        EXPECT_EQ(Loose::colour(J(value)), expected) << value;
    EXPECT_EQ(Loose::colour(J(R"("red")"), 0x123456), 0x123456u);
    EXPECT_EQ(Loose::colour(J(R"("#FFF")"), 0x123456), 0xFFFFFFu);

    // Zero, negative and unreadable counts are all raised to 1.
    EXPECT_EQ(Loose::atLeastOne(J(R"("0")")), 1);
    EXPECT_EQ(Loose::atLeastOne(J(R"(-3)")), 1);
    EXPECT_EQ(Loose::atLeastOne(J(R"("x")")), 1);
    EXPECT_EQ(Loose::atLeastOne(J(R"("4")")), 4);
}

TEST(RecordTest, CopiesShareIdentityUnlessCopied)
{
    Record a;
    a.set("k", "v");
    // Copying a Record gives a second handle to the same data, so a write through either is seen
    // by both. The detached copy was made before the write and keeps "v".
    Record shared = a;
    Record copy = a.copy();
    shared.set("k", "changed");
    EXPECT_EQ(a.str("k"), "changed");
    EXPECT_EQ(copy.str("k"), "v");
    EXPECT_TRUE(shared.sameAs(a));
    EXPECT_FALSE(copy.sameAs(a));
}

TEST(RecordTest, TypedReadsAndTabletKeys)
{
    // The key with _t is preferred when the second argument of deviceStr is true, unless its value
    // is empty: w gives 20, h stays 40.
    auto r = Record::parse(R"({"h":"40","h_t":"","w":"10","w_t":"20","c":"#000010","f":1,"n":null,
                               "list":[1,2],"sub":{"x":"1"}})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->integer("h"), 40);
    EXPECT_EQ(r->deviceStr("h", true), "40") << "an empty tablet value falls back";
    EXPECT_EQ(r->deviceStr("w", true), "20");
    EXPECT_EQ(r->deviceStr("w", false), "10");
    EXPECT_EQ(r->colour("c"), 0x10u);
    EXPECT_TRUE(r->flag("f"));
    // A null member counts as missing and takes the default.
    EXPECT_EQ(r->str("n", "dflt"), "dflt");
    EXPECT_EQ(r->str("missing", "dflt"), "dflt");
    EXPECT_EQ(r->list("list").size(), 2);
    EXPECT_EQ(r->record("sub").str("x"), "1");
    // A missing sub-record reads as an empty one, so reads can be chained without a check.
    EXPECT_TRUE(r->record("missing").isEmpty());

    QString err;
    EXPECT_FALSE(Record::parse("{broken", &err));
    EXPECT_FALSE(err.isEmpty());
    // Valid JSON is not enough: the top level must be an object.
    EXPECT_FALSE(Record::parse("[1,2]", &err));
    EXPECT_EQ(err, "not a JSON object");
}

} // namespace
