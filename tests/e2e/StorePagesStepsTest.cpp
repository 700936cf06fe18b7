// The store pages through the real app and content server: a store opened from its
// row, its directions, telephone and e-mail tapped, kept as a favourite and let go, and
// back to the list; then the stores without times and contacts, with a Sunday note and
// with large grids.
#include "AppProcess.h"

#include <gtest/gtest.h>

TEST(StorePagesStepsTest, StoresOpenTheirBoxesTapAndTheFavouriteComesAndGoes)
{
    const auto r = runDemoSteps("android-phone", "store-pages.jsonl", {}, 150000);
    ASSERT_TRUE(r->problem.isEmpty()) << r->problem.toStdString();

    QStringList items;
    for (const QJsonObject& l : r->run.ofKind("screen"))
        if (l.value("change").toString() == "entered" && l.value("targetView").toString() == "item")
            items << l.value("targetViewId").toString();
    EXPECT_EQ(items, (QStringList{"8001", "8002", "8003", "8009"})) << items.join(", ").toStdString();

    // The directions and the e-mail reach the URL opener, logged by their scheme alone;
    // the numbers box takes no tap.
    const QString output = QString::fromUtf8(r->run.output);
    EXPECT_EQ(output.count("url opener: no desktop to open an address with scheme https"), 1) << output.toStdString();
    EXPECT_EQ(output.count("url opener: no desktop to open an address with scheme mailto"), 1);
    EXPECT_FALSE(output.contains("scheme tel"));
    EXPECT_TRUE(r->whereShown(QRegularExpression("negozio\\.ugobassi@")).split('\n').filter("app:").isEmpty())
        << "the address is not printed";

    // Added, then removed: nothing stored, both toasts shown.
    EXPECT_TRUE(output.contains("toast: Aggiunto ai preferiti"));
    EXPECT_TRUE(output.contains("toast: Rimosso dai preferiti"));
    QFile settings(QDir(r->data.path()).filePath("settings.ini"));
    if (settings.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(settings.readAll().contains("item_8001"));
    }
    EXPECT_FALSE(output.contains("no info box view"));
    EXPECT_EQ(QDir(r->shots()).entryList({"*store-*.png"}).size(), 11) << "every screenshot of the walk";
}
