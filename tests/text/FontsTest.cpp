/*
 * Checks how Fonts turns face names into real Qt fonts, by two routes: registering the faces at
 * once, or only when a text asks for one. Each test hands Fonts a callback that collects its
 * messages in a list, then compares what Qt matched, how many faces were registered and how many
 * messages arrived. The expected numbers follow from seven faces in three families: three Roboto,
 * three Open Sans and one Dancing Script.
 */
#include "display/Fonts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTemporaryDir>

namespace {

TEST(FontsTest, RegistersTheSevenPackagedFaces)
{
    // The callback holds a reference to this list, so the list is declared before the Fonts object
    // and outlives it.
    QStringList debug;
    Fonts fonts([&](const QString& m) { debug << m; });
    EXPECT_EQ(fonts.registerFrom(), 7) << debug.join('\n').toStdString();
    EXPECT_TRUE(debug.isEmpty());

    struct Case {
        const char* face;
        const char* family;
        int weight;
    };
    const Case cases[] = {
        {"standard-light", "Roboto", QFont::Light},     {"standard-regular", "Roboto", QFont::Normal},
        {"standard-bold", "Roboto", QFont::Bold},       {"option-light", "Open Sans", QFont::Light},
        {"option-regular", "Open Sans", QFont::Normal}, {"option-bold", "Open Sans", QFont::Bold},
        {"special-font", "Dancing Script", QFont::Normal},
    };
    for (const auto& c : cases) {
        // QFontInfo describes the font Qt really matched, not the one requested, so a silent
        // substitute shows up as a wrong family or weight.
        const QFontInfo info(fonts.font(c.face, 20));
        EXPECT_EQ(info.family(), c.family) << c.face;
        EXPECT_EQ(info.weight(), c.weight) << c.face;
    }
    // The faces differ in their metrics: the same text has different widths.
    const QString text = QStringLiteral("Selvor 123");
    EXPECT_NE(QFontMetricsF(fonts.font("standard-light", 20)).horizontalAdvance(text),
              QFontMetricsF(fonts.font("standard-bold", 20)).horizontalAdvance(text));
    EXPECT_NE(QFontMetricsF(fonts.font("standard-regular", 20)).horizontalAdvance(text),
              QFontMetricsF(fonts.font("special-font", 20)).horizontalAdvance(text));
}

TEST(FontsTest, UnknownFaceFallsBackWithOneMessagePerName)
{
    QStringList debug;
    Fonts fonts([&](const QString& m) { debug << m; });
    fonts.registerFrom();
    EXPECT_EQ(fonts.resolve("Arial"), "standard-regular");
    EXPECT_EQ(fonts.resolve("Arial"), "standard-regular");
    EXPECT_EQ(fonts.resolve("../../etc/passwd"), "standard-regular");
    // Three calls with two different names make two messages, as the second "Arial" adds none. The
    // assertion stops the test here if the list is too short for debug[0].
    ASSERT_EQ(debug.size(), 2);
    EXPECT_TRUE(debug[0].contains("Arial"));
    EXPECT_EQ(QFontInfo(fonts.font("Arial", 20)).family(), QFontInfo(fonts.font("standard-regular", 20)).family());
    EXPECT_EQ(fonts.resolve("special-font"), "special-font");
}

TEST(FontsTest, RegisteredWhenUsedAFamilyAtATime)
{
    QStringList debug;
    Fonts fonts([&](const QString& m) { debug << m; });
    fonts.registerWhenUsed();
    EXPECT_EQ(fonts.registeredCount(), 0) << "nothing read before a text asks";
    // A bold text of a regular face needs the family's bold file too.
    const QFontInfo bold(fonts.font("standard-regular", 20, true));
    EXPECT_EQ(bold.family(), "Roboto");
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_EQ(fonts.registeredCount(), 3);
    EXPECT_EQ(QFontInfo(fonts.font("standard-light", 20)).weight(), QFont::Light);
    EXPECT_EQ(fonts.registeredCount(), 3);
    EXPECT_EQ(QFontInfo(fonts.font("special-font", 20)).family(), "Dancing Script");
    EXPECT_EQ(fonts.registeredCount(), 4);
    EXPECT_TRUE(debug.isEmpty()) << debug.join('\n').toStdString();

    // Read on a thread in the meantime: taken when a text asks, the same faces.
    Fonts early([&](const QString& m) { debug << m; });
    early.registerWhenUsed();
    early.prepareInBackground("standard-light");
    EXPECT_EQ(QFontInfo(early.font("standard-bold", 20)).weight(), QFont::Bold);
    EXPECT_EQ(early.registeredCount(), 3);
    EXPECT_TRUE(debug.isEmpty()) << debug.join('\n').toStdString();

    // A missing folder is reported once per face, when used.
    Fonts none([&](const QString& m) { debug << m; });
    // The list is still empty here, so all three messages come from this object: one for each Open
    // Sans face, with none added by the second call.
    none.registerWhenUsed("/nonexistent");
    none.font("option-bold", 20);
    none.font("option-bold", 20);
    EXPECT_EQ(debug.size(), 3);
}

TEST(FontsTest, FacesInAFolderOnDiskAreReadFromTheirFiles)
{
    // Packaged faces are read in place; a folder of files takes the other way.
    QTemporaryDir dir;
    for (const char* face : {"standard-light", "standard-regular", "standard-bold"})
        ASSERT_TRUE(QFile::copy(Fonts::packagedFolder() + "/" + face + ".ttf", dir.filePath(QString(face) + ".ttf")));
    // This file exists and opens but holds no font data, which takes a different failure path from
    // a missing file.
    QFile broken(dir.filePath("special-font.otf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a font");
    // Closing flushes the bytes to disk before registerFrom() reads the folder.
    broken.close();
    QStringList debug;
    Fonts fonts([&](const QString& m) { debug << m; });
    // Of the seven faces, three are good copies. The three Open Sans faces are missing and
    // special-font is broken, which makes the four messages.
    EXPECT_EQ(fonts.registerFrom(dir.path()), 3);
    EXPECT_EQ(debug.size(), 4) << "three missing, one unreadable: " << debug.join('\n').toStdString();
    EXPECT_TRUE(debug.filter("could not be read").size() == 1);
    const QFontInfo bold(fonts.font("standard-bold", 20));
    EXPECT_EQ(bold.family(), "Roboto");
    EXPECT_EQ(bold.weight(), QFont::Bold);
}

TEST(FontsTest, MissingFolderReportsEachFace)
{
    QStringList debug;
    Fonts fonts([&](const QString& m) { debug << m; });
    EXPECT_EQ(fonts.registerFrom("/nonexistent"), 0);
    EXPECT_EQ(debug.size(), 7);
}

} // namespace
