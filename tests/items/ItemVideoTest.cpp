// The item page with an inline video, played by the fake player.
#include "support/ItemApp.h"

#include "views/items/ItemVideo.h"
#include "views/items/newsVideo_item.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

struct ItemVideoTest : ::testing::Test {
    ItemApp t;
    FakeVideoService& video() { return *t.fakes.video; }
    std::shared_ptr<newsVideo_item> openVideoItem(const QString& address, const char* keys = R"({"item_view": "newsVideo"})")
    {
        t.answerItem("301", ItemApp::itemWith({{"title", "Con video"}, {"image", "images/i/301.jpg"}, {"video", address}}, "301"));
        return std::dynamic_pointer_cast<newsVideo_item>(t.openItem("301", {}, keys));
    }
};

TEST_F(ItemVideoTest, PlaysUnderThePictureAndPausesWhileCoveredOrLeft)
{
    const auto page = openVideoItem("https://cdn.example.org/v.mp4",
                                    R"({"item_view": "newsVideo", "item_image_divider": "images/div.png",
                                        "item_image_height_t": "500"})");
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->video());
    EXPECT_DOUBLE_EQ(page->video()->y(), 220) << "under the picture, item_image_height on every device";
    EXPECT_TRUE(page->child("pictureShadow")) << "an edge shadow even with a divider image";
    EXPECT_FALSE(page->child("imgContainerBox")->child("pictureDivider"));
    ASSERT_EQ(video().created(), 1);
    EXPECT_EQ(video().calls(), QStringList({"play https://cdn.example.org/v.mp4"}));

    // Its pictures are drawn into the strip.
    QImage frame(64, 36, QImage::Format_RGB32);
    frame.fill(Qt::red);
    video().player()->frame(frame);
    EXPECT_EQ(page->video()->picture().size(), QSize(64, 36));

    // Covered by another screen, then on top again.
    t.answerScreen("20");
    t.open(ScreenApp::target("Offerte", "screen", "20"));
    t.settle(800);
    EXPECT_EQ(video().calls().last(), "pause");
    t.backKey();
    t.settle(800);
    EXPECT_EQ(video().calls().last(), "resume");

    // Left: paused while the screen waits in the cache.
    t.backKey();
    t.settle(1500);
    EXPECT_EQ(video().calls(), QStringList({"play https://cdn.example.org/v.mp4", "pause", "resume", "pause"}));
    // Opened again, the screen is made anew: the old page goes with its player, so
    // players never pile up.
    const auto again = openVideoItem("https://cdn.example.org/v.mp4", R"({"item_view": "newsVideo"})");
    ASSERT_TRUE(again);
    ASSERT_EQ(video().created(), 2);
    EXPECT_EQ(video().calls(0).last(), "release");
    EXPECT_FALSE(video().player(0)) << "the old page let its player go";
    EXPECT_EQ(video().calls(1), QStringList({"play https://cdn.example.org/v.mp4"}));
}

TEST_F(ItemVideoTest, OnlyWebAddressesPlay)
{
    for (const char* address : {"file:///etc/passwd", "content://media/external/video/1", "javascript:alert(1)",
                                "https://", "rtsp://cdn.example.org/v"}) {
        SCOPED_TRACE(address);
        const auto page = openVideoItem(address);
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->video()) << "the strip keeps its place";
        EXPECT_FALSE(page->video()->player());
        EXPECT_GE(page->child("TitleTF")->y(), 220 + newsVideo_item::VideoHeight);
        t.backKey();
        t.settle(1500);
    }
    EXPECT_EQ(video().created(), 0);
    EXPECT_TRUE(t.debugText().contains("only http and https addresses are"));

    // The preset hides the video: no strip, no player.
    const auto hidden = openVideoItem("https://cdn.example.org/v.mp4", R"({"item_view": "newsVideo", "item_show_video": "0"})");
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->video());
    EXPECT_EQ(video().created(), 0);
}

} // namespace
