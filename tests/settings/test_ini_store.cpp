// The shared INI store: Qt's text forms both ways, names without case, the
// one file spelling, line-exact merges, owner-only files and writers in
// other threads and processes that lose nothing.
#include "SettingsTestEnv.h"

#include "store/CCoreSettings.h"
#include "store/CIniStore.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using kessa::CCoreSettings;
using kessa::CIniStore;
using namespace settings_test;

namespace {

// The name serves as the key below "Ours/" or "Theirs/" and as the label of a failure, so names
// with blanks also exercise the escaping of keys ("at sign" becomes at%20sign).
struct ValueCase {
    const char* name;
    QVariant value;
};

QList<ValueCase> valueCases()
{
    // Most rows hold a text that an INI form can confuse: a comma looks like a list, a leading "@"
    // like a typed value, outer blanks get lost without quotes. The literal after \x01 is split
    // because the hex escape would otherwise take in the "1" that follows.
    return {
        {"true", true},
        {"false", false},
        {"int", 10},
        {"negative", -3},
        {"plain", QStringLiteral("default")},
        {"empty", QString()},
        {"blank inside", QStringLiteral("a b")},
        {"outer blanks", QStringLiteral("  lead and trail ")},
        {"separators", QStringLiteral("a,b;c=d")},
        {"quotes and backslashes", QStringLiteral("say \"hi\" C:\\dir\\")},
        {"controls", QStringLiteral("tab\there\nnew\r\x01" "1z")},
        {"at sign", QStringLiteral("@at")},
        {"not invalid", QStringLiteral("@Invalid()")},
        {"utf-8", QString::fromUtf8("Grüße 中文 \xF0\x9F\x98\x80")},
        {"list", QStringList{QStringLiteral("x"), QStringLiteral("y z"), QStringLiteral("a,b"), QStringLiteral("@c")}},
        {"list with empties", QStringList{QString(), QStringLiteral(" b"), QString()}},
        {"one element list", QStringList{QStringLiteral("only")}},
    };
}

// What a value reads back as, whichever writer wrote it: lists stay lists,
// everything else compares as text (both readers give texts for numbers).
QString shape(const QVariant& v)
{
    // The prefix makes a list differ from a text that looks the same, and the 0x1F separator keeps
    // the list "a", "b" apart from one element "a,b".
    if (v.typeId() == QMetaType::QStringList)
        return QStringLiteral("list:") + v.toStringList().join(QChar(0x1F));
    // The number 10 and the text "10" both become "text:10", so a type lost in the file does not
    // count as a difference.
    return QStringLiteral("text:") + v.toString();
}

// GoogleTest builds a new fixture for each test, so each one starts in an empty folder of its own,
// which goes away with the fixture.
class IniStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const QString& name = QStringLiteral("config.ini")) const { return dir.path() + "/" + name; }
};

} // namespace

// Compares the readers and writers crosswise: Qt reads both files, then the store and Qt read the
// same Qt-written file. A difference in the first loop points at the store's writer, one in the
// second at its reader.
TEST_F(IniStoreTest, QtReadsWhatTheStoreWritesAndTheOtherWayRound)
{
    const auto cases = valueCases();
    {
        QList<std::pair<QString, QVariant>> values;
        for (const auto& c : cases)
            values.append({QStringLiteral("Ours/") + c.name, c.value});
        ASSERT_TRUE(CIniStore::write(file(), values));
        QSettings qt(file(), QSettings::IniFormat);
        QSettings expected(file("qt.ini"), QSettings::IniFormat);
        for (const auto& c : cases) {
            expected.setValue(QStringLiteral("Theirs/") + c.name, c.value);
        }
        // The copy below takes what is on the disk, so the values have to leave QSettings' memory
        // first.
        expected.sync();
        // QSettings keeps what it wrote in a process-wide cache: a copy under
        // another name is read from the disk.
        ASSERT_TRUE(QFile::copy(file("qt.ini"), file("qt-copy.ini")));
        QSettings qtReread(file("qt-copy.ini"), QSettings::IniFormat);
        for (const auto& c : cases)
            EXPECT_EQ(shape(qt.value(QStringLiteral("Ours/") + c.name)),
                      shape(qtReread.value(QStringLiteral("Theirs/") + c.name)))
                << c.name;
    }
    {
        // This file was written by Qt alone, so the store has to undo Qt's escapes here and not
        // its own.
        const CIniStore ours(file("qt-copy.ini"));
        QSettings qt(file("qt-copy.ini"), QSettings::IniFormat);
        for (const auto& c : cases)
            EXPECT_EQ(shape(ours.value(QStringLiteral("Theirs/") + c.name)),
                      shape(qt.value(QStringLiteral("Theirs/") + c.name)))
                << c.name;
    }
    // The typed reads the programs make.
    const CIniStore ours(file());
    EXPECT_TRUE(ours.value("Ours/true").toBool());
    // The default is the opposite of the stored value, so a key that was not found would show up
    // as true.
    EXPECT_FALSE(ours.value("Ours/false", true).toBool());
    EXPECT_EQ(ours.value("Ours/negative").toInt(), -3);
    EXPECT_EQ(ours.value("Ours/missing", 42).toInt(), 42);
    EXPECT_EQ(ours.value("Ours/one element list").toStringList(), QStringList{"only"});
    // The plain forms are spelled exactly as Qt spells them.
    const QString text = readText(file());
    // The list line shows when each escape applies: "y z" stays bare, "a,b" gets quotes because of
    // its comma, and "@c" doubles its "@".
    for (const char* line : {"true=true", "int=10", "plain=default", "list=x, y z, \"a,b\", @@c", "at%20sign=@@at"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
}

TEST_F(IniStoreTest, GroupsAndKeysCompareWithoutCase)
{
    ASSERT_TRUE(writeText(file(), "[GUI]\ntheme=blue\n\n[Local]\nlanguage=de_DE\n"));
    CIniStore store(file());
    EXPECT_EQ(store.value("Gui/Theme").toString(), "blue");
    EXPECT_EQ(store.value("Local/Language").toString(), "de_DE");
    EXPECT_TRUE(store.contains("gui/THEME"));

    // An existing key keeps the file's spelling; a new key of an existing
    // group goes into that group with the caller's spelling.
    ASSERT_TRUE(CIniStore::write(file(), {{"gui/THEME", "red"}, {"Gui/showtheme", false}, {"Calendo/RunStatus", 5}}));
    // "gui/THEME" lands on the line "theme" of [GUI], "showtheme" joins the end of that group
    // ahead of the blank line, and the unknown group goes to the end of the file after a blank
    // line of its own.
    EXPECT_EQ(readText(file()), "[GUI]\ntheme=red\nshowtheme=false\n\n[Local]\nlanguage=de_DE\n\n[Calendo]\nRunStatus=5\n");

    // Qt's own writer makes two groups of "Gui" and "GUI": a write of the
    // key leaves one copy.
    ASSERT_TRUE(writeText(file(), "[GUI]\nx=1\n\n[Gui]\nX=2\nshowtheme=true\n"));
    // With x=1 in [GUI] and X=2 in [Gui], the first line in the file wins.
    EXPECT_EQ(CIniStore(file()).value("gui/x").toInt(), 1);
    // Hand-edited files: a byte-order mark and Windows line ends.
    ASSERT_TRUE(writeText(file("bom.ini"), "\xEF\xBB\xBF[Gui]\r\nTheme=blue\r\n"));
    // The mark sits directly before "[Gui]" and the carriage return directly after "blue"; either
    // one left in place would spoil the group name or the value.
    EXPECT_EQ(CIniStore(file("bom.ini")).value("GUI/theme").toString(), "blue");
    ASSERT_TRUE(CIniStore::write(file(), {{"Gui/x", 3}}));
    // The first copy is changed in place and the later X=2 is dropped. The groups themselves are
    // not joined: "showtheme" stays under its own [Gui] header.
    EXPECT_EQ(readText(file()), "[GUI]\nx=3\n\n[Gui]\nshowtheme=true\n");
}

TEST_F(IniStoreTest, OneSpellingOfTheFileName)
{
    ASSERT_TRUE(writeText(file("Config.ini"), "[Path]\nCapturePath=/snaps\n"));
    // Asking for the path has an effect on the disk: a file spelled "Config.ini" is moved to
    // "config.ini" with its content.
    const QString path = CIniStore::filePath(dir.path());
    EXPECT_EQ(path, file());
    EXPECT_TRUE(QFile::exists(file()));
    // The listing gives the names as stored, while an existence check could match either spelling
    // on a file system that ignores case.
    EXPECT_FALSE(QDir(dir.path()).entryList(QDir::Files).contains("Config.ini"));
    EXPECT_EQ(CIniStore(path).value("path/capturepath").toString(), "/snaps");
    EXPECT_TRUE(CIniStore::filePath(QString()).isEmpty()) << "no folder, no file";
    EXPECT_FALSE(CIniStore::write(QString(), {{"A/b", 1}}));
}

TEST_F(IniStoreTest, AWriteTouchesOnlyTheLinesOfItsKeys)
{
    // The irregular parts are deliberate: comments, a key ahead of any group, blanks around "=", a
    // trailing blank and a quoted value. A writer that parsed and reprinted the file would change
    // them.
    const QByteArray before = "; kept comment\ntop = 1\n[Calendo]\nRunStatus = 2 \nUserName=\"  op \"\n"
                              "# another\n[Path]\nCapturePath=/a\n";
    ASSERT_TRUE(writeText(file(), before));
    ASSERT_TRUE(CIniStore::write(file(), {{"Path/CapturePath", "/b"}, {"top", 7}}));
    // A rewritten line takes the plain form, so "top = 1" becomes "top=7", while the untouched
    // "RunStatus = 2 " keeps its blanks.
    EXPECT_EQ(readText(file()), QString::fromUtf8(before).replace("top = 1", "top=7").replace("CapturePath=/a", "CapturePath=/b"));
    EXPECT_EQ(CIniStore(file()).value("Calendo/UserName").toString(), "  op ");
    EXPECT_EQ(CIniStore(file()).value("Calendo/RunStatus").toInt(), 2);
}

TEST_F(IniStoreTest, FilesAreOwnerOnlyAndReplacedWhole)
{
    ASSERT_TRUE(writeText(file(), "[A]\nb=1\n"));
    // A mode readable by others is set explicitly, whatever the umask gave, so the 0600 found
    // later must come from the write.
    ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0644), 0);
    ASSERT_TRUE(CIniStore::write(file(), {{"Login/password", "ABCDEF0123456789"}}));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A temporary file left behind would hold the same password text.
    EXPECT_FALSE(QFile::exists(file() + ".tmp"));
    // A folder that does not exist yet is made (a user's first write).
    const QString nested = dir.path() + "/data/users/op/config.ini";
    ASSERT_TRUE(CIniStore::write(nested, {{"System/MaxAlarmInfoNum", 60000}}));
    EXPECT_EQ(CIniStore(nested).value("System/MaxAlarmInfoNum").toInt(), 60000);
}

TEST_F(IniStoreTest, PendingKeysAreWrittenBySyncOverTheFileOfThatMoment)
{
    // The file does not exist yet at this point, so the store opens on nothing and holds its key
    // in memory until the sync.
    CIniStore store(file());
    store.setValue("Path/CapturePath", "/x");
    EXPECT_EQ(store.value("path/capturepath").toString(), "/x") << "a pending key reads back at once";
    // Another writer changes the file between the open and the sync.
    ASSERT_TRUE(CIniStore::write(file(), {{"Calendo/RunStatus", 5}}));
    // The sync has to read the file again and merge its pending key in. Writing out the view from
    // the opening would drop RunStatus.
    ASSERT_TRUE(store.sync());
    const CIniStore after(file());
    EXPECT_EQ(after.value("Calendo/RunStatus").toInt(), 5);
    EXPECT_EQ(after.value("Path/CapturePath").toString(), "/x");
}

TEST_F(IniStoreTest, TwoProcessesWritingDifferentKeysLoseNone)
{
    const int count = 1000;
    ASSERT_TRUE(writeText(file(), "[Kept]\nkey=kept\n"));
    std::unique_ptr<QProcess> a(startWriter(file(), "One/count", "Two/count", count));
    // The second child names the same two keys in another case, so both children have to find each
    // other's lines. Both are started before the first wait, which makes them overlap.
    std::unique_ptr<QProcess> b(startWriter(file(), "two/COUNT", "one/COUNT", count));
    ASSERT_TRUE(a->waitForFinished(100000));
    ASSERT_TRUE(b->waitForFinished(100000));
    EXPECT_EQ(a->exitCode(), 0) << "1: a write failed, 3: a value went back";
    EXPECT_EQ(b->exitCode(), 0) << "1: a write failed, 3: a value went back";
    const CIniStore store(file());
    // Each child counts up to the full number, so a smaller value means that its last write was
    // overwritten.
    EXPECT_EQ(store.value("One/count").toInt(), count);
    EXPECT_EQ(store.value("Two/count").toInt(), count);
    EXPECT_EQ(store.value("Kept/key").toString(), "kept");
    // The three are the two counters and the kept key; a fourth would mean that a different case
    // had made a second line.
    EXPECT_EQ(store.allKeys().size(), 3);
}

TEST_F(IniStoreTest, TheCoreAndAnotherWriterInOneProcessLoseNothing)
{
    // The folder is state of the whole process, so it is set before the threads start and cleared
    // at the end for the tests that follow.
    CCoreSettings::setApplicationFolder(dir.path());
    const int count = 200;
    // This side opens, sets and syncs for each key while the other uses the one-call write. Both
    // go to the same file with keys of their own, so a missing key can only be a lost update.
    std::thread core([&] {
        for (int i = 0; i < count; ++i) {
            auto settings = CCoreSettings::openApplication();
            settings->setValue(QStringLiteral("Path/P%1").arg(i), i);
            settings->sync();
        }
    });
    std::thread gui([&] {
        for (int i = 0; i < count; ++i)
            CIniStore::write(file(), {{QStringLiteral("GUI/G%1").arg(i), i}});
    });
    core.join();
    gui.join();
    const CIniStore store(file());
    int missing = 0;
    // Each turn adds 0, 1 or 2, one for each of the two keys that is absent.
    for (int i = 0; i < count; ++i)
        missing += !store.contains(QStringLiteral("Path/P%1").arg(i)) + !store.contains(QStringLiteral("GUI/G%1").arg(i));
    EXPECT_EQ(missing, 0);
    CCoreSettings::setApplicationFolder(QString());
}
