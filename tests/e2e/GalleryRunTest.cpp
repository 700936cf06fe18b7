// The demo's gallery and video through the real app and content server: a gallery
// picture opens its zoom screen, is pinched, panned and double-tapped closed, and the
// video item plays the generated clip inline (two screenshots, two frames).
#include "AppProcess.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(GalleryRunTest, ZoomsAGalleryPictureAndPlaysTheVideo)
{
    if (!QFile::exists(QStringLiteral(SELVOR_SOURCE_DIR "/demo/content/media/demo-clip.mp4")))
        GTEST_SKIP() << "no demo clip: scripts/make-demo-video makes it (the build does when ffmpeg is there)";
    const auto steps = runDemoSteps("android-phone", "gallery.jsonl", {}, 90000);
    ASSERT_TRUE(steps->problem.isEmpty()) << steps->problem.toStdString();
    const AppRun& run = steps->run;
    const QString shots = steps->shots();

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
