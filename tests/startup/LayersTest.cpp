// The layer check (scripts/check-layers) on small source trees: each include that runs
// against the layers fails it, the ones the layers allow pass.
#include "support/TestFiles.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The check's exit code on a tree holding one file with one include.
int checkTree(const QString& file, const QByteArray& include)
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    writeFile(dir.filePath(file), "#include " + include + "\n");
    QProcess check;
    check.start(QStringLiteral(SELVOR_SOURCE_DIR "/scripts/check-layers"), {dir.path()});
    EXPECT_TRUE(check.waitForFinished(10000));
    return check.exitCode();
}

TEST(Layers, EngineAndDriverMeetTheViewsOnlyThroughTheFactory)
{
    const struct {
        const char* file;
        const char* include;
        bool passes;
    } cases[] = {
        {"Startup/Contents.cpp", R"("views/itemlists/CategoryRow.h")", false},
        {"Startup/Screens.h", R"("../views/headerbars/HeaderBar.h")", false},
        {"Startup/Screens.cpp", "<views/TapFilter.h>", false},
        {"com/scrollController/ScrollController.cpp", R"("views/TapFilter.h")", false},
        {"driver/Steps.cpp", R"("views/items/zoom_item.h")", false},
        {"runtime/Json.cpp", R"("display/Node.h")", false},
        {"platform/Http.cpp", R"("Startup/Conf.h")", false},
        {"display/Node.cpp", R"("Initialize.h")", false},
        // What the layers allow: the composition root and the views reach down.
        {"Initialize.cpp", R"("views/CoreViews.h")", true},
        {"views/items/news_item.cpp", R"("Startup/PageView.h")", true},
        {"Startup/Screens.cpp", R"("driver/Trace.h")", true},
        {"Startup/Screens.cpp", R"("display/ViewFactory.h")", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkTree(QString::fromLatin1(c.file), QByteArray(c.include)) == 0, c.passes)
            << c.file << " including " << c.include;
}

} // namespace
