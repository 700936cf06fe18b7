// The demo's gallery and video through the real app and content server: a gallery
// picture opens its zoom screen, is pinched, panned and double-tapped closed, and the
// video item plays the generated clip inline (two screenshots, two frames).
#include "AppProcess.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(GalleryRunTest, ZoomsAGalleryPictureAndPlaysTheVideo)
{
    if (!QFile::exists(QStringLiteral(SELVOR_SOURCE_DIR "/demo/content/media/demo-clip.mp4")))
        GTEST_SKIP() << "no demo clip: scripts/make-demo-video makes it (the build does when ffmpeg is there)";
    ContentServerProcess server;
    ASSERT_TRUE(server.start()) << "the content server did not start";
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString shots = QDir(data.path()).filePath("shots");
    const AppRun run = runApp(server.url, data.path(),
                              {"--device", "android-phone", "--steps",
                               QStringLiteral(SELVOR_SOURCE_DIR "/demo/steps/gallery.jsonl"), "--screenshot-dir", shots},
                              90000);
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    const QList<QJsonObject> end = run.ofKind("steps");
    ASSERT_EQ(end.size(), 1) << run.output.toStdString();
    EXPECT_EQ(end.front().value("exitCode").toInt(), 0) << end.front().value("why").toString().toStdString();

    QStringList entered;
    for (const QJsonObject& l : run.ofKind("screen"))
        if (l.value("change").toString() == "entered")
            entered << l.value("targetView").toString() + ":" + l.value("targetViewId").toString();
    EXPECT_TRUE(entered.contains("zoom:images/gallery/basilico.png")) << entered.join(", ").toStdString();
    EXPECT_FALSE(run.output.contains("can't be played")) << run.output.toStdString();

    const QDir dir(shots);
    const QStringList first = dir.entryList({"*-video-first.png"}), later = dir.entryList({"*-video-later.png"});
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(later.size(), 1);
    const QImage a(dir.filePath(first.front())), b(dir.filePath(later.front()));
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(a.size(), b.size());
    EXPECT_NE(a, b) << "the video moved on between the two screenshots";
}
