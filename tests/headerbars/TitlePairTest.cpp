/*
 * Checks how TitlePair splits and joins "title||subtitle" texts and how it shortens a text to a
 * number of visible characters. Both tests are tables of input and expected result, and the last
 * checks tie the limits used for cutting to what length reports.
 */
#include "views/headerbars/TitlePair.h"

#include <gtest/gtest.h>

namespace {

TEST(TitlePair, SplitsAtEveryDoubleBarAndKeepsTwoParts)
{
    struct Case {
        const char* text;
        const char* title;
        const char* subtitle;
    };
    // A missing part comes back empty, and a third part is dropped: "Uno||Due||Tre" loses "Tre".
    const Case cases[] = {
        {"Offerte||Settimana 12", "Offerte", "Settimana 12"},
        {"Offerte", "Offerte", ""},
        {"Offerte||", "Offerte", ""},
        {"||Solo sotto", "", "Solo sotto"},
        {"Uno||Due||Tre", "Uno", "Due"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const TitlePair::Parts p = TitlePair::split(QString::fromUtf8(c.text));
        EXPECT_EQ(p.title, QString::fromUtf8(c.title)) << c.text;
        EXPECT_EQ(p.subtitle, QString::fromUtf8(c.subtitle)) << c.text;
    }
    EXPECT_EQ(TitlePair::join("Offerte", "Settimana 12"), "Offerte||Settimana 12");
}

TEST(TitlePair, CutsWholeCharactersAtTheLimit)
{
    const QString decomposed = QStringLiteral("Caffe\u0300 del mese"); // "è" as e + combining grave
    const QString emoji = QStringLiteral("Pizza \U0001F355 e \U0001F37A!");
    struct Case {
        QString text;
        int limit;
        QString expected;
    };
    // The three dots come on top of the limit, so a cut text is longer than the limit itself. A
    // space before the cut is kept.
    const Case cases[] = {
        {QStringLiteral("Frutta"), 6, QStringLiteral("Frutta")},            // exactly the limit: whole
        {QStringLiteral("Frutta!"), 6, QStringLiteral("Frutta...")},        // one more: cut
        {QStringLiteral("Perché sì"), 6, QStringLiteral("Perché...")},      // precomposed accent: one character
        {decomposed, 5, QStringLiteral("Caffe\u0300...")},                 // the mark stays with its letter
        {decomposed, 4, QStringLiteral("Caff...")},
        {emoji, 7, QStringLiteral("Pizza \U0001F355...")},                  // a surrogate pair is one character
        {emoji, 6, QStringLiteral("Pizza ...")},                            // never half a pair
        {emoji, 12, emoji},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TitlePair::cut(c.text, c.limit), c.expected) << c.text.toStdString() << " @" << c.limit;
    // Counts characters, not UTF-16 units: the two surrogate pairs make 14 units but 12
    // characters.
    EXPECT_EQ(TitlePair::length(emoji), 12);
    EXPECT_EQ(TitlePair::length(decomposed), 14);
}

} // namespace
