// The item-list demo walk through the real app and content server: the news list, an
// item opened from its row, the next page, the department tree walked down by its sub-category rows, and the
// stores ordered by the position of a recorded walk.
#include "AppProcess.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ItemlistStepsTest, NewsPagesDepartmentWalkAndStoresByDistance)
{
    ContentServerProcess server;
    ASSERT_TRUE(server.start()) << "the content server did not start";
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString shots = QDir(data.path()).filePath("shots");
    const AppRun run = runApp(server.url, data.path(),
                              {"--steps", QStringLiteral(SELVOR_SOURCE_DIR "/demo/steps/itemlists.jsonl"),
                               "--location", QStringLiteral(SELVOR_SOURCE_DIR "/demo/location/bologna-walk.nmea"),
                               "--screenshot-dir", shots},
                              90000);
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    const QList<QJsonObject> end = run.ofKind("steps");
    ASSERT_EQ(end.size(), 1) << run.output.toStdString();
    EXPECT_EQ(end.front().value("exitCode").toInt(), 0) << end.front().value("why").toString().toStdString();

    QStringList lists;
    for (const QJsonObject& r : run.ofKind("request"))
        if (requestVar(r, "view") == "itemlist")
            lists << requestVar(r, "id") + (requestVar(r, "geoOn").isEmpty() ? " start=" + requestVar(r, "start") + " limit=" + requestVar(r, "limit")
                                                                 : " geoOn");
    const QStringList expected = {"101 start=0 limit=12", "101 start=12 limit=12", "200 start=0 limit=12",
                                  "210 start=0 limit=12", "211 start=0 limit=12", "300 geoOn"};
    EXPECT_EQ(lists, expected) << lists.join(", ").toStdString();

    bool itemAsked = false;
    for (const QJsonObject& r : run.ofKind("request"))
        itemAsked = itemAsked || (requestVar(r, "view") == "item" && requestVar(r, "id") == "1002");
    EXPECT_TRUE(itemAsked) << "the second news row opens its item";

    for (const char* name : {"news-list", "news-item", "news-load-more", "news-next-page", "departments", "departments-freschi",
                             "departments-frutta", "stores-by-distance"})
        EXPECT_EQ(QDir(shots).entryList({QStringLiteral("*-%1.png").arg(name)}).size(), 1) << name;
}

} // namespace
