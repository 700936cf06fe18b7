// The demo's slideshows through the real app and content server on a phone: the
// home's promotions page by themselves and by a swipe, the offers screen shows its
// fixed slideshow and a slideshow paged by its arrows, and every screenshot is taken.
#include "AppProcess.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SlideshowsRunTest, TheDemoSlideshowsPageAndOpen)
{
    ContentServerProcess server;
    ASSERT_TRUE(server.start()) << "the content server did not start";
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString shots = QDir(data.path()).filePath("shots");
    const AppRun run = runApp(server.url, data.path(),
                              {"--steps", QStringLiteral(SELVOR_SOURCE_DIR "/demo/steps/slideshows.jsonl"),
                               "--screenshot-dir", shots},
                              60000);
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    const QList<QJsonObject> end = run.ofKind("steps");
    ASSERT_EQ(end.size(), 1) << run.output.toStdString();
    EXPECT_EQ(end.front().value("exitCode").toInt(), 0) << end.front().value("why").toString().toStdString();

    // The three slides requests (the home's, the fixed slideshow's, the arrows'), each answered.
    QStringList asked;
    QList<int> ids;
    for (const QJsonObject& l : run.ofKind("request")) {
        QString view, id;
        for (const QJsonValue& v : l.value("vars").toArray()) {
            const QJsonArray pair = v.toArray();
            if (pair.at(0).toString() == "view")
                view = pair.at(1).toString();
            if (pair.at(0).toString() == "id")
                id = pair.at(1).toString();
        }
        if (view == "slides") {
            asked << id;
            ids << l.value("id").toInt();
        }
    }
    EXPECT_EQ(asked, (QStringList{"30", "31", "32"}));
    int answered = 0;
    for (const QJsonObject& l : run.ofKind("answer"))
        if (ids.contains(l.value("id").toInt()) && l.value("ok").toBool())
            ++answered;
    EXPECT_EQ(answered, 3);
    int slidePictures = 0;
    for (const QJsonObject& l : run.ofKind("image"))
        slidePictures += l.value("url").toString().contains("/images/slides/") ? 1 : 0;
    EXPECT_GE(slidePictures, 10) << "the slides' pictures, the dots and the arrows";
    EXPECT_EQ(QDir(shots).entryList({"*.png"}).size(), 8) << "the splash and the seven screenshots of the steps";
}
