// The registration form through the real app and content server: opened as the register
// screen, typed on the app's own keyboard, its terms page opened by the switch, and the
// register button enabled at the end, then the instructions' link; nothing typed reaches the trace or the output.
#include "AppProcess.h"

#include <gtest/gtest.h>

#include <QImage>

TEST(RegisterRunTest, TheFormIsTypedOnTheKeyboardAndEnablesItsButton)
{
    const auto r = runDemoSteps("android-phone", "register.jsonl", {}, 90000);
    ASSERT_TRUE(r->problem.isEmpty()) << r->problem.toStdString();

    QStringList entered;
    for (const QJsonObject& l : r->run.ofKind("screen"))
        if (l.value("change").toString() == "entered" && l.value("targetView").toString() != "alert")
            entered << l.value("title").toString() + " " + l.value("targetViewId").toString();
    EXPECT_EQ(entered.mid(0, 3), (QStringList{"Home||Selvor ", "Registrazione||Selvor Club ", "Terms And Conditions 31"}))
        << entered.join(", ").toStdString();
    // The instructions' app link opens the stores at the end.
    EXPECT_TRUE(entered.last().startsWith("Negozi")) << entered.join(", ").toStdString();

    // Every key that typed something shows as one event, and what it typed nowhere.
    EXPECT_EQ(r->run.events().count("softKeyPressed"), 38);
    QByteArray all = r->run.output;
    for (const QJsonObject& l : r->run.trace)
        all += QJsonDocument(l).toJson(QJsonDocument::Compact);
    for (const char* typed : {"Ada@selvor", "selvor.it", "KXq7", "\"data\""})
        EXPECT_FALSE(all.contains(typed)) << typed;

    // The button: faint while the terms wait, drawn in the ui colour once they are accepted.
    const QDir shots(r->shots());
    const QStringList filled = shots.entryList({"*register-filled.png"});
    const QStringList enabled = shots.entryList({"*register-enabled.png"});
    ASSERT_EQ(filled.size(), 1);
    ASSERT_EQ(enabled.size(), 1);
    const auto tint = [&](const QString& file) {
        const QImage img(shots.filePath(file));
        const QColor c = img.pixelColor(60, 1276);
        return c.blue() - c.red();
    };
    EXPECT_LT(tint(filled.first()), 25);
    EXPECT_GT(tint(enabled.first()), 40);
    EXPECT_EQ(shots.entryList({"*register*.png"}).size(), 10) << "every screenshot of the walk";
}
