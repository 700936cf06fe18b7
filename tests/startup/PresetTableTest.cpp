/*
 * Checks that splitting a configuration answer into its presets and the rest gives the same values
 * as one parse of the whole body, which serves as the reference. The demo configuration and a set
 * of small bodies go through both ways, and keys and values are compared. A body with a broken
 * outline must give no split, while a broken preset inside a sound outline costs only that preset,
 * which reads as undefined and is reported through a callback.
 */
#include "Startup/Conf.h"
#include "Startup/PresetTable.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A body that doesn't parse, or whose root isn't an object, gives an empty object here, so this
// helper can't tell a failure from "{}".
QJsonObject parsedWhole(const QByteArray& body) { return QJsonDocument::fromJson(body).object(); }

TEST(PresetTable, TheDemoConfigurationSplitReadsAsParsedWhole)
{
    QFile f(QStringLiteral(SELVOR_SOURCE_DIR "/demo/content/views/config.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray body = f.readAll();
    const QJsonObject whole = parsedWhole(body);
    const auto split = PresetTable::split(body);
    ASSERT_TRUE(split);
    QJsonObject rest = whole;
    rest.remove(QStringLiteral("presets"));
    EXPECT_EQ(split->rest, rest);
    const QJsonObject presets = whole.value(QStringLiteral("presets")).toObject();
    // Without this floor, a demo file with no presets would compare two empty key lists, skip the
    // loop and pass without checking a value.
    ASSERT_GT(presets.size(), 10);
    EXPECT_EQ(split->presets.keys(), presets.keys());
    for (const QString& id : presets.keys()) {
        EXPECT_TRUE(split->presets.isRecord(id)) << qPrintable(id);
        EXPECT_EQ(split->presets.value(id), presets.value(id)) << qPrintable(id);
    }
    EXPECT_TRUE(split->presets.value(QStringLiteral("no such preset")).isUndefined());
}

TEST(PresetTable, AnAnswerWhoseOutlineDoesNotReadIsLeftToTheWholeParse)
{
    const struct {
        const char* what;
        QByteArray body;
        bool splits;
    } cases[] = {
        {"strings with brackets, quotes and escapes",
         R"( {"params": {"a": "}{]["}, "presets": {"1": {"t": "a \"}\" b\\", "n": [1, {"x": null}]},
            "2": {"t": "\u00e8"}, "\u0033": {"id": "3"}}, "home": {"preset": "1"}} )",
         true},
        {"an empty presets map", R"({"presets": {}, "params": {}})", true},
        {"the presets sent as []", R"({"presets": [], "params": {}})", false},
        {"no presets", R"({"params": {}})", false},
        {"not an object", R"([{"presets": {}}])", false},
        {"cut short", R"({"params": {}, "presets": {"1": {"id": "1"})", false},
        {"brackets that don't pair", R"({"presets": {"1": {"id": ["1"}]}})", false},
        {"something after the object", R"({"presets": {}} x)", false},
        {"a missing comma", R"({"presets": {"1": {} "2": {}}})", false},
        {"an unreadable member outside the presets", R"({"presets": {"1": {}}, "params": {"a": tru}})", false},
        {"an empty body", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto split = PresetTable::split(c.body);
        // Stops the test at the first case that decides wrongly; the trace set above names it.
        ASSERT_EQ(split.has_value(), c.splits);
        if (!split)
            continue;
        const QJsonObject whole = parsedWhole(c.body);
        const QJsonObject presets = whole.value(QStringLiteral("presets")).toObject();
        // The lists are compared in order. In the first case the key written as an escape must
        // come out as "3", giving "1", "2", "3".
        EXPECT_EQ(split->presets.keys(), presets.keys());
        for (const QString& id : presets.keys())
            EXPECT_EQ(split->presets.value(id), presets.value(id)) << qPrintable(id);
    }
}

TEST(PresetTable, APresetThatDoesNotParseReadsAsAbsentAndIsReportedOnce)
{
    // The brackets around "11" pair up, so the outline holds, but 1.2.3 is no JSON number and
    // fails once that preset is read. "12" is valid JSON, just not an object.
    const QByteArray body = R"({"params": {}, "home": {"name": "Home", "preset": "10"},
        "presets": {"10": {"id": "10", "name": "home"}, "11": {"id": "11", "size": 1.2.3}, "12": "x"}})";
    auto split = PresetTable::split(body);
    ASSERT_TRUE(split);
    PresetTable& presets = split->presets;
    QStringList reported;
    // Set before the first read of "11", since a later read of the same preset reports nothing
    // more.
    presets.onInvalid([&](const QString& m) { reported << m; });
    EXPECT_TRUE(presets.isRecord(QStringLiteral("11"))) << "by its outline";
    EXPECT_FALSE(presets.isRecord(QStringLiteral("12")));
    EXPECT_TRUE(presets.value(QStringLiteral("11")).isUndefined());
    EXPECT_TRUE(presets.value(QStringLiteral("11")).isUndefined());
    EXPECT_EQ(reported.size(), 1);
    EXPECT_FALSE(presets.isRecord(QStringLiteral("11"))) << "once read";
    EXPECT_EQ(presets.record(QStringLiteral("10")).str(QStringLiteral("name")), "home");
    EXPECT_EQ(presets.value(QStringLiteral("12")), QJsonValue(QStringLiteral("x")));

    // The configuration still loads, with the other presets; one that isn't a record
    // is reported as before.
    QString why;
    // Parses the body afresh, so the reads made on the split above have no part in this result.
    const auto response = ConfigResponse::parse(body, &why);
    ASSERT_TRUE(response) << qPrintable(why);
    EXPECT_TRUE(response->warnings.contains(QStringLiteral("configuration: preset \"12\" is not a record")))
        << qPrintable(response->warnings.join('\n'));

    // A preset set afterwards takes the place of the one sent.
    presets.set(QStringLiteral("11"), QJsonObject{{QStringLiteral("id"), QStringLiteral("11")}});
    EXPECT_TRUE(presets.isRecord(QStringLiteral("11")));
    // "11" was already a key, so setting it adds none.
    EXPECT_EQ(presets.keys(), (QStringList{"10", "11", "12"}));
}

} // namespace
