/*
 * Runs two diagnostic aids inside a MessagingApp: the device facts, built as HTML and then shown
 * as an alert through the navigation, and the frame rate view, driven by a clock the test moves by
 * hand.
 */
#include "Startup/Dev.h"
#include "Startup/Messages.h"
#include "support/FakeNavigation.h"
#include "support/MessagingApp.h"
#include "views/FrameRateChecker.h"

#include <gtest/gtest.h>

namespace {

TEST(DiagnosticsTest, DeviceFactsAlertListsEveryFactInOrderEscaped)
{
    MessagingApp m;
    auto& dev = m.app->create<Dev>();
    dev.init();
    dev.playerId = QStringLiteral("<script>x</script>");
    m.app->create<Messages>();
    m.navigation().isMainLoaded = true;

    const QString html = dev.debugDeviceMessage();
    const QStringList labels = {"Name:", "Brand:", "Manuf.:", "Device:", "Model:", "PlayerId:", "UniqueId:",
                                "Product:", "Det. as:", "Det. Year:", "Det. OS:", "Display Mode:",
                                "Density Pixel:", "Top corr.:", "Resolution:", "fps:"};
    // Each search starts at the previous hit, so a label in the wrong place is not found. indexOf
    // then gives -1, which fails even for the first label, where at - 1 is also -1.
    qsizetype at = 0;
    for (const QString& label : labels) {
        const qsizetype next = html.indexOf("<b>" + label + "</b> ", at);
        ASSERT_GT(next, at - 1) << label.toStdString() << " missing or out of order";
        at = next;
    }
    EXPECT_TRUE(html.startsWith("<p><b>Name:</b> Selvor Phone<br>"));
    EXPECT_TRUE(html.contains("<b>Det. OS:</b> Android 13 (Api 33)"));
    EXPECT_TRUE(html.contains("<b>Resolution:</b> HIGH<br><b>fps:</b> 60</p>"));
    EXPECT_TRUE(html.contains("&lt;script&gt;")) << "outside text in HTML is escaped";
    EXPECT_FALSE(html.contains("<script>"));

    dev.debugDevice();
    ASSERT_EQ(m.navigation().screens.size(), 1);
    const Record target = m.navigation().screens.front().args.screen;
    EXPECT_EQ(target.str("name"), "Info");
    EXPECT_EQ(target.str("targetView"), "alert");
}

TEST(DiagnosticsTest, FrameRateCheckerShowsFramesPerSecondEveryHalfSecond)
{
    MessagingApp m;
    auto view = m.factory->createAs<FrameRateChecker>(QStringLiteral("FrameRateChecker"));
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->child(QStringLiteral("fps")));
    m.stage->addChild(view);
    m.clock.advance(1000);
    EXPECT_EQ(view->shownFps(), 60);
    m.stage->setFrameRate(40);
    // A full second leaves room for a whole half-second count at the new rate.
    m.clock.advance(1000);
    EXPECT_EQ(view->shownFps(), 40);
    view->removeFromParent();
    // The rate differs from the last one shown, so a view that went on counting would show 60.
    m.stage->setFrameRate(60);
    m.clock.advance(1000);
    EXPECT_EQ(view->shownFps(), 40) << "no counting off the stage";
}

} // namespace
