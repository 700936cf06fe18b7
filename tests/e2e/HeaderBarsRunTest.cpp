// The header bars' demo script through the real app and content server, at phone and
// tablet size: the home bar with its logo and counter, a sub-screen's bar and its sub
// menu, home from the sub menu, the profile screen from the home bar's user button.
#include "AppProcess.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(HeaderBarsRunTest, HomeBarSubScreenBarAndMenuAtPhoneAndTabletSize)
{
    struct Case {
        const char* device;
        int width;
        double scale; // pixels per base unit
        double inset; // the cut-out, pixels
    };
    const Case cases[] = {{"android-phone", 1080, 2.7, 63}, {"ios-tablet", 1620, 1620.0 / 700, 0}};
    for (const Case& c : cases) {
        const auto steps = runDemoSteps(c.device, "headerbars.jsonl");
        ASSERT_TRUE(steps->problem.isEmpty()) << c.device << steps->problem.toStdString();
        const QString shots = steps->shots();
        const QStringList files = QDir(shots).entryList({"*.png"}, QDir::Files, QDir::Name);
        const auto shot = [&](const char* name) {
            for (const QString& f : files)
                if (f.endsWith(QString("-") + name + ".png"))
                    return QImage(QDir(shots).filePath(f));
            return QImage();
        };
        const QColor red(0xE3, 0x06, 0x13), navy(0x09, 0x31, 0x67);
        const int barBottom = int(56 * c.scale + c.inset);
        const QImage home = shot("home-bar");
        ASSERT_FALSE(home.isNull()) << c.device << " " << files.join(",").toStdString();
        EXPECT_EQ(home.pixelColor(4, 4), red) << c.device;
        EXPECT_NE(home.pixelColor(c.width / 2, barBottom + 2), red) << c.device << ": the bar ends at its height";
        int logo = 0; // white pixels of the logo in the middle of the bar
        for (int x = c.width / 2 - int(60 * c.scale); x < c.width / 2 + int(60 * c.scale); ++x)
            logo += home.pixelColor(x, int(c.inset + 28 * c.scale)) == QColor(Qt::white);
        EXPECT_GT(logo, 20) << c.device;

        const QImage sub = shot("sub-bar");
        const QImage open = shot("sub-menu-open");
        const QImage closed = shot("sub-menu-closed");
        ASSERT_FALSE(sub.isNull() || open.isNull() || closed.isNull()) << c.device;
        EXPECT_EQ(sub.pixelColor(c.width / 2, int(c.inset + 4)), navy) << c.device;
        // Under the bar: the page's content (the first element's title, dark on white),
        // covered by the open menu, back again once it closed.
        const QRect band(0, barBottom + int(4 * c.scale), c.width / 2, int(30 * c.scale));
        const auto darkPixels = [&](const QImage& image) {
            int dark = 0;
            for (int y = band.top(); y <= band.bottom(); ++y)
                for (int x = band.left(); x <= band.right(); ++x)
                    dark += image.pixelColor(x, y).lightness() < 128;
            return dark;
        };
        EXPECT_NE(sub.pixelColor(band.center()), navy) << c.device;
        EXPECT_GT(darkPixels(sub), 20) << c.device << ": the page's content";
        EXPECT_EQ(darkPixels(open), 0) << c.device << ": the open menu's white covers it";
        EXPECT_EQ(closed.copy(band), sub.copy(band)) << c.device << ": closed by itself";
        EXPECT_FALSE(shot("profile").isNull()) << c.device;
    }
}

} // namespace
