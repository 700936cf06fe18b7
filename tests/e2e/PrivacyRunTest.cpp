// The demo's push and scan runs for a logged-in user print nothing personal: neither
// the app (stdout, stderr), nor its trace, nor the content server's log holds the
// user's id or card, the scanned code, the push payload's id, or any device or push id.
// (The login through the web view is looked at in WebViewRunTest.)
#include "AppProcess.h"

#include <gtest/gtest.h>

namespace {

// The push and device ids are generated UUIDs, the push token 32 hex digits and more.
const QRegularExpression kGeneratedId(QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-"
                                                     "[0-9a-fA-F]{12}|[0-9a-fA-F]{32}"));

TEST(PrivacyRunTest, PushAndScanPrintNothingPersonal)
{
    struct Case {
        const char* what;
        QStringList flags;
        const char* printed; // what the run says instead
    };
    const Case cases[] = {
        {"push", {"--push", SELVOR_SOURCE_DIR "/demo/push/offer.json"}, "APP NOTIFICATIONS > Received, "},
        {"scan", {"--scan-image", SELVOR_SOURCE_DIR "/demo/codes/ean13-item.png"}, "Detected Content: 13 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto steps = runDemoSteps("android-phone", "push-and-scan.jsonl", c.flags, 60000, {"--variant", "logged-in"});
        ASSERT_TRUE(steps->problem.isEmpty()) << steps->problem.toStdString();
        ASSERT_TRUE(steps->run.output.contains(c.printed)) << steps->run.output.toStdString();
        for (const QRegularExpression& value :
             {QRegularExpression(QStringLiteral("\\b55\\b(?! bytes)")), // the user's id, not a size in the server's log
              QRegularExpression(QStringLiteral("8001234567890")), // the user's card
              QRegularExpression(QStringLiteral("8001234567897")), // the scanned code
              QRegularExpression(QStringLiteral("b2f7e4c1")), kGeneratedId})
            EXPECT_EQ(steps->whereShown(value), QString()) << value.pattern().toStdString();
    }
}

} // namespace
