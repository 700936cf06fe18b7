#include "platform/KeychainSecureStore.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {

struct SettingsStoreTest : ::testing::Test {
    QTemporaryDir dir;
    QString file() const { return dir.filePath("settings.ini"); }
    void writeRaw(const QByteArray& bytes)
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(SettingsStoreTest, RoundTripKeepsTypesAndAwkwardValues)
{
    const QString awkward = QStringLiteral("a, b; c=d \"q\" \\ / %20 perché {\"1\":{\"id\":\"1\"}}\nnext line");
    {
        SettingsStore s(dir.path());
        EXPECT_FALSE(s.string("version"));
        s.setString("version", "4.0.105");
        s.setBool("firstRun", false);
        s.setBool("installed", true);
        s.setString("activeFavorites", awkward);
        s.setString("a/b\\c", "slashes in keys");
        s.setString("empty", "");
        ASSERT_TRUE(s.save());
        s.remove("empty");
        // Not saved: the file keeps "empty".
    }
    SettingsStore s(dir.path());
    EXPECT_TRUE(s.loadedCleanly());
    EXPECT_EQ(s.string("version"), QString("4.0.105"));
    EXPECT_EQ(s.boolean("firstRun"), false);
    EXPECT_EQ(s.boolean("installed"), true);
    EXPECT_EQ(s.string("activeFavorites"), awkward);
    EXPECT_EQ(s.string("a/b\\c"), QString("slashes in keys"));
    EXPECT_EQ(s.string("empty"), QString(""));
    // The other type reads as absent.
    EXPECT_FALSE(s.boolean("version"));
    EXPECT_FALSE(s.string("installed"));
}

TEST_F(SettingsStoreTest, ItsOwnWriterIsReadBackByQSettingsWhateverTheText)
{
    // The values QSettings' INI reader treats specially: separators, quotes, control
    // characters followed by hex digits, its type markers, spaces at the ends.
    const QStringList texts = {
        "", " ", "  lead", "trail  ", "a,b", "a;b", "a=b", "\"quoted\"", "back\\slash", "tab\there",
        QString(QChar(0x01)) + "1f", QString(QChar(0)) + "7", "@ByteArray(x)", "@Variant(y)", "@Invalid()", "@@",
        "#093167", "[strings]", "line\r\nbreak", "perché € 😀", "{\"a\":[1,\"x\"],\"b\":{}}", "%25%U0041",
        QString(QChar(0x7F)) + QChar(0x85) + QChar(0x2028)};
    {
        SettingsStore s(dir.path());
        for (int i = 0; i < texts.size(); ++i)
            s.setString(QStringLiteral("k%1").arg(i), texts[i]);
        s.setString(QStringLiteral("é key/with=odd;chars"), "v");
        s.setBool("flag", true);
        ASSERT_TRUE(s.save());
    }
    SettingsStore back(dir.path());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(back.string(QStringLiteral("k%1").arg(i)), texts[i]) << i;
    EXPECT_EQ(back.string(QStringLiteral("é key/with=odd;chars")), QString("v"));
    EXPECT_EQ(back.boolean("flag"), true);
    QSettings direct(file(), QSettings::IniFormat);
    EXPECT_EQ(direct.value("strings/k4").toString(), "a,b") << "read by QSettings itself";

    // And what QSettings wrote (earlier builds) reads as it did.
    QTemporaryDir legacy;
    {
        QSettings old(legacy.filePath("settings.ini"), QSettings::IniFormat);
        for (int i = 0; i < texts.size(); ++i)
            old.setValue(QStringLiteral("strings/k%1").arg(i), texts[i]);
        old.setValue(QStringLiteral("strings/list"), QStringList{"1", "9"});
        old.setValue(QStringLiteral("strings/é%2Fkey"), "v");
        old.setValue("bools/flag", "true");
        old.setValue("bools/other", "false");
        old.setValue("bools/junk", "maybe");
        old.sync();
    }
    SettingsStore fromOld(legacy.path());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(fromOld.string(QStringLiteral("k%1").arg(i)), texts[i]) << i;
    EXPECT_EQ(fromOld.string("list"), QString("1,9"));
    EXPECT_EQ(fromOld.string("é/key"), QString("v"));
    EXPECT_EQ(fromOld.boolean("flag"), true);
    EXPECT_EQ(fromOld.boolean("other"), false);
    EXPECT_FALSE(fromOld.contains("junk"));
}

TEST_F(SettingsStoreTest, LeftoversOfAKilledSaveGoAtOnceAndTheWriteTakesNoLock)
{
    {
        SettingsStore s(dir.path());
        s.setString("userid", "55");
        ASSERT_TRUE(s.save());
    }
    // Empty lock files as a process killed at the wrong moment leaves them: a writer
    // that waits on them waits 30 s for them to go stale.
    for (const char* leftover : {"settings.ini.new.lock", "settings.ini.lock", "settings.ini.new"}) {
        QFile f(dir.filePath(leftover));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SettingsStore s(dir.path());
    EXPECT_EQ(s.string("userid"), QString("55"));
    for (const char* leftover : {"settings.ini.new.lock", "settings.ini.lock", "settings.ini.new"})
        EXPECT_FALSE(QFile::exists(dir.filePath(leftover))) << leftover;
    bool lockDuringWrite = true;
    s.setBeforeRenameHook([&] {
        lockDuringWrite = QFile::exists(dir.filePath("settings.ini.new.lock"));
        return true;
    });
    s.setString("userid", "56");
    ASSERT_TRUE(s.save());
    EXPECT_FALSE(lockDuringWrite);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"settings.ini"});

    // A save that changes nothing writes nothing, also in the next run.
    int writes = 0;
    s.setBeforeRenameHook([&] { return ++writes > 0; });
    s.setString("userid", "56");
    ASSERT_TRUE(s.save());
    EXPECT_EQ(writes, 0);
    SettingsStore next(dir.path());
    next.setBeforeRenameHook([&] { return ++writes > 0; });
    next.setBool("firstRun", false);
    ASSERT_TRUE(next.save());
    EXPECT_EQ(writes, 1);
    next.setBool("firstRun", false);
    next.remove("nothing");
    ASSERT_TRUE(next.save());
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(SettingsStore(dir.path()).boolean("firstRun"), false);
}

TEST_F(SettingsStoreTest, DocumentsLiveBesideTheSettingsAndAreWrittenOnlyWhenChanged)
{
    const QByteArray big(3 * 1024 * 1024, 'x');
    SettingsStore s(dir.path());
    s.setString("userid", "55");
    ASSERT_TRUE(s.save());
    ASSERT_TRUE(s.writeDocument("config.json", big));
    EXPECT_EQ(s.document("config.json"), big);
    EXPECT_LT(QFileInfo(file()).size(), 100) << "the settings file stays small";
    ASSERT_TRUE(s.save());
    EXPECT_LT(QFileInfo(file()).size(), 100);

    // The same content again is not written: the file is the one of before.
    int renames = 0;
    s.setBeforeRenameHook([&] {
        ++renames;
        return true;
    });
    ASSERT_TRUE(s.writeDocument("config.json", big));
    EXPECT_EQ(renames, 0);
    ASSERT_TRUE(s.writeDocument("config.json", big + "y"));
    EXPECT_EQ(renames, 1);
    EXPECT_EQ(SettingsStore(dir.path()).document("config.json"), big + "y");

    EXPECT_FALSE(s.writeDocument("../escape.json", "x"));
    EXPECT_FALSE(s.writeDocument("sub/dir.json", "x"));
    EXPECT_FALSE(s.document("missing.json"));
}

TEST_F(SettingsStoreTest, MissingOrCorruptFileReadsAsDefaults)
{
    {
        SettingsStore none(dir.path() + "/not-yet");
        EXPECT_TRUE(none.loadedCleanly());
        EXPECT_FALSE(none.contains("version"));
    }
    // Binary garbage, a bad truth value beside good values, an unreadable file.
    writeRaw(QByteArray("\x00\xff\xfe", 3) + "garbage line\n[bools]\ninstalled=maybe\nfirstRun=false\n[strings]\nuserid=55\n");
    SettingsStore bad(dir.path());
    EXPECT_FALSE(bad.boolean("installed"));
    EXPECT_FALSE(bad.contains("installed"));
    EXPECT_EQ(bad.boolean("firstRun"), false) << "one bad value loses no other";
    EXPECT_EQ(bad.string("userid"), QString("55"));
}

TEST_F(SettingsStoreTest, UnreadableFileReadsAsDefaultsAndIsKeptAside)
{
    writeRaw("[strings]\nuserid=55\n");
    QFile::setPermissions(file(), QFileDevice::Permissions());
    SettingsStore locked(dir.path());
    if (QFile(file()).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    EXPECT_FALSE(locked.loadedCleanly());
    EXPECT_FALSE(locked.contains("userid"));
    QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    locked.setString("version", "4.0.105");
    EXPECT_TRUE(locked.save());
    EXPECT_TRUE(QFile::exists(file() + ".corrupt"));
}

TEST_F(SettingsStoreTest, WriteInterruptedBeforeTheRenameLeavesTheOldValues)
{
    {
        SettingsStore s(dir.path());
        s.setString("userid", "55");
        s.setBool("keepMeLogged", true);
        ASSERT_TRUE(s.save());
        s.setString("userid", "99");
        s.setBool("keepMeLogged", false);
        s.setBeforeRenameHook([] { return false; });
        EXPECT_FALSE(s.save());
    }
    SettingsStore after(dir.path());
    EXPECT_EQ(after.string("userid"), QString("55"));
    EXPECT_EQ(after.boolean("keepMeLogged"), true);
    // The next save replaces the left-over temporary file.
    after.setString("userid", "77");
    EXPECT_TRUE(after.save());
    EXPECT_EQ(SettingsStore(dir.path()).string("userid"), QString("77")) << QDir(dir.path()).entryList(QDir::Files).join(",").toStdString();
    EXPECT_FALSE(QFile::exists(file() + ".new"));
}

TEST_F(SettingsStoreTest, SaveIntoAnUnwritableFolderFailsAndKeepsMemory)
{
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    SettingsStore s(dir.filePath("blocked/inner"));
    s.setString("email", "anna@example.it");
    EXPECT_FALSE(s.save());
    EXPECT_EQ(s.string("email"), QString("anna@example.it"));
}

TEST(KeychainSecureStore, AnswersWithinItsTimeBoxAndKeepsValuesForTheRun)
{
    QTemporaryDir dir;
    // A bus said to be there that isn't: the keyring is asked, and nothing answers.
    const QByteArray before = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(dir.filePath("no-bus")));
    QElapsedTimer t;
    t.start();
    KeychainSecureStore s(dir.path(), 1000);
    if (before.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", before);
    EXPECT_LT(t.elapsed(), 3000) << "a missing keyring must not hang the start";
    EXPECT_FALSE(s.read("password"));
    s.write("webtoken", "tok-abc");
    EXPECT_EQ(s.read("webtoken"), QString("tok-abc"));
    s.remove("webtoken");
    EXPECT_FALSE(s.read("webtoken"));
    s.forget();
}

TEST(KeychainSecureStore, AsksAKeyringOnlyWhereASessionBusCanBeFound)
{
    QTemporaryDir runtime;
    QFile socket(runtime.filePath("bus"));
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();
    struct Case {
        const char* name;
        QHash<QString, QString> env;
        bool reachable;
    };
    const Case cases[] = {
        {"nothing set", {}, false},
        {"bus address", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus"}}, true},
        {"X display to start one for", {{"DISPLAY", ":0"}}, true},
        {"runtime folder with the bus", {{"XDG_RUNTIME_DIR", runtime.path()}}, true},
        {"runtime folder without it", {{"XDG_RUNTIME_DIR", runtime.filePath("none")}}, false},
        {"empty values", {{"DBUS_SESSION_BUS_ADDRESS", ""}, {"DISPLAY", ""}, {"XDG_RUNTIME_DIR", ""}}, false},
    };
    for (const auto& c : cases) {
        const auto env = [&](const char* name) { return c.env.value(QString::fromLatin1(name)); };
        EXPECT_EQ(KeychainSecureStore::keyringReachable(env), c.reachable) << c.name;
    }
}

} // namespace
