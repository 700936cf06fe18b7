/*
 * Shares twice through the service and reads back what the fake share sheet recorded, in call
 * order: first a text with an address and an anchor rectangle, then a text with a picture. The
 * sheet title comes from the configuration, not from the caller.
 */
#include "support/MessagingApp.h"
#include "Startup/Conf.h"
#include "Startup/Sharing.h"

#include <gtest/gtest.h>

TEST(SharingTest, SharesIntoTheSheetWithTheConfiguredTitle)
{
    MessagingApp t;
    t.conf->Params.set(QStringLiteral("share_panel_title"), QStringLiteral("Condividi con"));
    Sharing sharing(*t.app);
    sharing.shareContent(QStringLiteral("Guarda 'Offerte' su Selvor"), {}, QStringLiteral("https://app.selvor.it/o/1"),
                         QRectF(900, 120, 60, 4));
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    sharing.shareContent(QStringLiteral("plain"), image);
    const auto& shared = t.fakes.share->shared();
    ASSERT_EQ(shared.size(), 2);
    EXPECT_EQ(shared[0].panelTitle, QStringLiteral("Condividi con"));
    EXPECT_EQ(shared[0].message, QStringLiteral("Guarda 'Offerte' su Selvor"));
    EXPECT_EQ(shared[0].address, QStringLiteral("https://app.selvor.it/o/1"));
    EXPECT_EQ(shared[0].anchor, QRectF(900, 120, 60, 4));
    EXPECT_TRUE(shared[0].image.isNull());
    EXPECT_EQ(shared[1].image, image) << "the image reaches the sheet";
    // Arguments left out arrive empty, so nothing carries over from the first share.
    EXPECT_TRUE(shared[1].address.isEmpty());
    EXPECT_TRUE(shared[1].anchor.isNull());
}
