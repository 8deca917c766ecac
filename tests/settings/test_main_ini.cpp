// The program's settings module over temporary application folders: the
// defaults and the shut-down write, names without case, writers in other
// processes and in the core, the bounds, the per-user file, and the
// remembered-password cipher.
#include "SettingsTestEnv.h"

#include "CMainIni.h"
#include "PasswordHex.h"
#include "UserPaths.h"
#include "store/CBlowfish.h"
#include "store/CCoreSettings.h"
#include "store/CIniStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QLocale>
#include <QSet>

#include <gtest/gtest.h>
#include <thread>

using kessa::CIniStore;
using namespace settings_test;

namespace {

// CMainIni is used through static calls and keeps its state between tests. SetUp points it at this
// test's folder, and TearDown detaches it before the folder is deleted with the fixture.
class MainIniTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override { CMainIni::setApplicationFolder(dir.path()); }
    void TearDown() override { CMainIni::setApplicationFolder(QString()); }
    QString appFile() const { return dir.path() + "/config.ini"; }
    // Puts a text in place as the application file. The cache is dropped afterwards, because
    // values read earlier would otherwise hide the new text.
    void withFile(const QByteArray& text)
    {
        ASSERT_TRUE(writeText(appFile(), text));
        CMainIni::resetCache();
    }
    // Lists files at any depth, hidden ones included, as paths relative to the test folder. Empty
    // folders do not appear, so comparing two results shows new files but not new folders.
    QStringList filesBelow(const QString& folder) const
    {
        QStringList out;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(dir.path()).relativeFilePath(it.next());
        return out;
    }
};

} // namespace

// The getters run first over an empty folder, then a save has to turn the defaults into a file.
// The order matters: the check that reading writes nothing stands between the two.
TEST_F(MainIniTest, WithoutAFileEveryGetterGivesItsDefaultAndSaveWritesThe23Keys)
{
    EXPECT_TRUE(CMainIni::getShowTheme());
    EXPECT_EQ(CMainIni::getTheme(), "default");
    EXPECT_EQ(CMainIni::getFont(), "Microsoft YaHei");
    EXPECT_EQ(CMainIni::getFontSize(), 10);
    EXPECT_EQ(CMainIni::getTabButtonSize(), 100);
    EXPECT_EQ(CMainIni::getTabButtonIconSize(), 40);
    EXPECT_EQ(CMainIni::getMainWidgetArcR(), 10);
    EXPECT_EQ(CMainIni::getBoxDialogTitleArcR(), 10);
    EXPECT_EQ(CMainIni::getBoxDialogTitleHeight(), 35);
    EXPECT_EQ(CMainIni::getBoxDialogTitleTextFontSize(), 11);
    EXPECT_EQ(CMainIni::getWindowSize(), QSize(1080, 720));
    EXPECT_EQ(CMainIni::getMinimumSize(), QSize(1080, 720));
    EXPECT_FALSE(CMainIni::getHasFrame());
    EXPECT_EQ(CMainIni::getWindowStatus(), 0);
    EXPECT_TRUE(CMainIni::getShowWizard());
    EXPECT_EQ(CMainIni::getWizardWaitTime(), 10);
    EXPECT_EQ(CMainIni::getMainLicence(), "");
    EXPECT_EQ(CMainIni::getLoginLicence(), "");
    EXPECT_FALSE(CMainIni::getAutoCapture());
    EXPECT_EQ(CMainIni::getAutoCaptureTime(), 60);
    sLoginInfo login;
    // A value other than the default shows that the call fills in the field and does not merely
    // leave it alone.
    login.type = 7;
    CMainIni::getLoginInfo(login);
    EXPECT_EQ(login.userName, "admin");
    EXPECT_EQ(login.password, "");
    EXPECT_EQ(login.type, 0);
    EXPECT_FALSE(CMainIni::getAutoLogin());
    EXPECT_FALSE(CMainIni::getSavePassword());
    // This default follows the machine, so it is compared with the system locale and not with a
    // fixed name.
    EXPECT_EQ(CMainIni::getLanguage(), QLocale::system().name());
    EXPECT_EQ(CMainIni::getLogsNumType(), 0);
    for (bool (*getter)() : {CMainIni::getMotionDetect, CMainIni::getVideoLoss, CMainIni::getBlindDetect,
                             CMainIni::getIOAlarm, CMainIni::getSoundMD, CMainIni::getSoundVL, CMainIni::getSoundBD,
                             CMainIni::getSoundIOAlarm, CMainIni::getAlarmRecord})
        EXPECT_FALSE(getter());
    EXPECT_EQ(CMainIni::getPreRecordTime(), 0);
    // The ".invalid" top-level domain is reserved and never resolves, so a default setting cannot
    // reach a real host.
    EXPECT_TRUE(CMainIni::getCloudRegisterUrl().contains(".invalid")) << "names no real service";
    EXPECT_TRUE(CMainIni::getCloudUrl().endsWith(".invalid"));
    EXPECT_EQ(CMainIni::getDefaultCloudName(), "CloudID");
    EXPECT_EQ(CMainIni::getDefaultVendor(), "Zeph");
    EXPECT_EQ(CMainIni::getDefaultPort(), "34567");
    EXPECT_EQ(CMainIni::getDefaultUser(), "admin");
    EXPECT_EQ(CMainIni::getDefaultPassword(), "");
    EXPECT_EQ(CMainIni::getOneWndTourTime(), 5);
    EXPECT_EQ(CMainIni::alarmInfoCap(), 30000);
    EXPECT_EQ(CMainIni::getFluencyLevel(), 4);
    EXPECT_TRUE(CMainIni::getAutoSyncSystemTime());
    EXPECT_EQ(CMainIni::getMaxAlarmInfoNum(), 30000);
    EXPECT_EQ(CMainIni::getDiskReserveSpace(), 5);
    EXPECT_EQ(CMainIni::getFilePacketTime(), 60);
    EXPECT_TRUE(CMainIni::getOverWrite());
    EXPECT_EQ(CMainIni::getAlarmRecordDelayTime(), 10);
    EXPECT_EQ(CMainIni::getDiskNo(), "");
    EXPECT_EQ(CMainIni::getLoginPasswordKey().toHex().toUpper(), "9D5D222E3E4D5D69");
    EXPECT_TRUE(filesBelow(dir.path()).isEmpty()) << "reading writes nothing";

    CMainIni::saveData();
    const QStringList keys = CIniStore(appFile()).allKeys();
    const QStringList expected = {
        "Gui/showtheme", "GUI/theme", "GUI/width", "GUI/height", "GUI/minimizeheight", "GUI/minimizewidth",
        "GUI/hasframe", "GUI/windowstatus", "GUI/showwizard", "GUI/wizardwaittime", "GUI/AutoCapture",
        "GUI/AutoCaptureTime", "Local/language", "AlarmGlobal/MotionDetect", "AlarmGlobal/SoundMD",
        "AlarmGlobal/VideoLoss", "AlarmGlobal/SoundVL", "AlarmGlobal/BlindDetect", "AlarmGlobal/SoundBD",
        "AlarmGlobal/IOAlarm", "AlarmGlobal/SoundIOAlarm", "AlarmGlobal/AlarmRecord", "AlarmGlobal/PreRecordTime"};
    // The exact count together with the search below proves that the saved set holds these keys
    // and no others.
    EXPECT_EQ(keys.size(), 23);
    // Names are compared in lower case because the spelling in the file depends on which write
    // made the group: "Gui/showtheme" and "GUI/theme" share one.
    QSet<QString> lower;
    for (const QString& k : keys)
        lower.insert(k.toLower());
    for (const QString& k : expected)
        EXPECT_TRUE(lower.contains(k.toLower())) << k.toStdString();
    const CIniStore saved(appFile());
    EXPECT_EQ(saved.value("GUI/width").toInt(), 1080);
    EXPECT_EQ(saved.value("GUI/theme").toString(), "default");
    // Read as text, to fix the stored form as the word and not as 1.
    EXPECT_EQ(saved.value("Gui/showtheme").toString(), "true");
}

// Covers both sides of the rule: a getter finds a key in any case, and a setter changes the line
// that is there and adds no second one.
TEST_F(MainIniTest, NamesCompareWithoutCase)
{
    withFile("[gui]\nTHEME=dark\nShowTheme=false\n[local]\nLANGUAGE=de_DE\n");
    EXPECT_EQ(CMainIni::getTheme(), "dark");
    EXPECT_FALSE(CMainIni::getShowTheme()) << "\"Gui/showtheme\" lies in the group of \"GUI/theme\"";
    EXPECT_EQ(CMainIni::getLanguage(), "de_DE");
    CMainIni::setLanguage("fr_FR");
    EXPECT_EQ(CIniStore(appFile()).value("Local/Language").toString(), "fr_FR");
    // A setter that added "language" next to "LANGUAGE" would make this 2.
    EXPECT_EQ(readText(appFile()).count("language", Qt::CaseInsensitive), 1) << readText(appFile()).toStdString();
    EXPECT_TRUE(readText(appFile()).contains("LANGUAGE=fr_FR")) << "the file's spelling stays";

    // A file written as "Config.ini" is the one file.
    QFile::remove(appFile());
    ASSERT_TRUE(writeText(dir.path() + "/Config.ini", "[GUI]\ntheme=blue\n"));
    // The file was swapped without the module's knowledge, so the cached theme has to go before
    // the new file can be seen.
    CMainIni::resetCache();
    EXPECT_EQ(CMainIni::getTheme(), "blue");
    CMainIni::setTheme("green");
    // The exact list also shows that no "Config.ini" and no temporary file remain, and that the
    // lock file of a write stays beside the settings.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"config.ini", "config.ini.lock"}));
}

TEST_F(MainIniTest, TheShutDownWriteKeepsWhatOthersWroteMeanwhile)
{
    withFile("[AlarmGlobal]\nSoundBD=true\n[Path]\nCapturePath=/snaps\n");
    // Values are loaded before the other process writes, so from here on the module's view of the
    // file is out of date.
    CMainIni::loadData();
    CMainIni::setSoundMD(true);
    // The tray program writes its status while this program runs.
    std::unique_ptr<QProcess> tray(startWriter(appFile(), "Calendo/RunStatus", "Calendo/None", 5));
    ASSERT_TRUE(tray->waitForFinished(30000));
    ASSERT_EQ(tray->exitCode(), 0);
    CMainIni::saveData();
    const CIniStore file(appFile());
    // The child counts from 1 to 5. A save that wrote back the loaded view of the file would have
    // removed the key.
    EXPECT_EQ(file.value("Calendo/RunStatus").toInt(), 5);
    EXPECT_EQ(file.value("Path/CapturePath").toString(), "/snaps");
    EXPECT_TRUE(file.value("AlarmGlobal/SoundMD").toBool());
    EXPECT_TRUE(file.value("AlarmGlobal/SoundBD").toBool()) << "its own value";
}

TEST_F(MainIniTest, TheCoreAndTheProgramWritingOneFileAtOnceLoseNothing)
{
    // The core and the settings module keep separate folder settings; both must name the same
    // folder for the two writers to meet in one file.
    kessa::CCoreSettings::setApplicationFolder(dir.path());
    const int count = 150;
    std::thread core([&] {
        // There is no sync call here: the key has to reach the file by the time the settings
        // object goes away at the end of the turn.
        for (int i = 0; i < count; ++i) {
            auto settings = kessa::CCoreSettings::openApplication();
            settings->setValue(QStringLiteral("Path/P%1").arg(i), i);
        }
    });
    // The main thread rewrites the same two keys in each turn, so the last turn decides: "t149"
    // and 149.
    for (int i = 0; i < count; ++i) {
        CMainIni::setPreRecordTime(i);
        CMainIni::setTheme(QStringLiteral("t%1").arg(i));
    }
    core.join();
    CMainIni::saveData();
    const CIniStore file(appFile());
    int missing = 0;
    // The default is -1 because a missing P0 would otherwise read as 0 and pass for a stored
    // value.
    for (int i = 0; i < count; ++i)
        missing += file.value(QStringLiteral("Path/P%1").arg(i), -1).toInt() != i;
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(file.value("GUI/theme").toString(), QStringLiteral("t%1").arg(count - 1));
    EXPECT_EQ(file.value("AlarmGlobal/PreRecordTime").toInt(), count - 1);
    kessa::CCoreSettings::setApplicationFolder(QString());
}

// Two rules for bad numbers: the fluency level is moved to the nearest end of its range, while the
// alarm cap goes back to its default.
TEST_F(MainIniTest, Bounds)
{
    struct Case {
        const char* stored;
        int fluency;
    };
    // The range is 1 to 7: "0" and "-3" rise to 1, "8" and "100" fall to 7. "abc" converts to 0
    // and so gives 1, not the 4 that a missing key gives.
    for (const Case& c : {Case{"0", 1}, Case{"-3", 1}, Case{"abc", 1}, Case{"1", 1}, Case{"5", 5}, Case{"6", 6},
                          Case{"7", 7}, Case{"8", 7}, Case{"100", 7}}) {
        withFile(QByteArray("[Local]\nFluencyLevel=") + c.stored + "\n");
        EXPECT_EQ(CMainIni::getFluencyLevel(), c.fluency) << c.stored;
    }
    CMainIni::setFluencyLevel(3);
    EXPECT_EQ(CMainIni::getFluencyLevel(), 3);

    struct CapCase {
        const char* stored;
        int cap;
    };
    // No login name has been set, so the default "admin" decides which per-user file is read.
    const QString userFile = dir.path() + "/data/users/admin/config.ini";
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/data/users/admin"));
    // Zero, a negative number and a text that is no number all give 30000, while 60000 is taken as
    // it stands.
    for (const CapCase& c : {CapCase{"0", 30000}, CapCase{"-1", 30000}, CapCase{"60000", 60000}, CapCase{"x", 30000}}) {
        ASSERT_TRUE(writeText(userFile, QByteArray("[System]\nMaxAlarmInfoNum=") + c.stored + "\n"));
        // The file changed without a cache reset, so the getter has to read the per-user file
        // afresh.
        EXPECT_EQ(CMainIni::getMaxAlarmInfoNum(), c.cap) << c.stored;
        // This comes after the getter on purpose: the per-user read is what moves the cap to the
        // new value.
        EXPECT_EQ(CMainIni::alarmInfoCap(), c.cap) << c.stored;
    }
}

// The login name picks the file for these keys, so switching users back and forth must show each
// one's own values without a reset.
TEST_F(MainIniTest, PerUserKeysFollowTheLoginName)
{
    withFile("[System]\nMaxAlarmInfoNum=90000\n");
    EXPECT_EQ(CMainIni::alarmInfoCap(), 90000) << "the application-level value until a per-user read";
    CMainIni::setLoginInfo("op", "", 0);
    CMainIni::setMaxAlarmInfoNum(60000);
    CMainIni::setDiskNo("/rec1,/rec2");
    CMainIni::setOverWrite(false);
    // Read through the store from the expected path, because a getter alone could not tell in
    // which file the value landed.
    EXPECT_EQ(CIniStore(dir.path() + "/data/users/op/config.ini").value("System/MaxAlarmInfoNum").toInt(), 60000);
    EXPECT_EQ(CMainIni::getDiskNo(), "/rec1,/rec2");
    EXPECT_FALSE(CMainIni::getOverWrite());
    CMainIni::setLoginInfo("admin", "", 0);
    // The fallback is the built-in default and not the 90000 of the application file.
    EXPECT_EQ(CMainIni::getMaxAlarmInfoNum(), 30000) << "admin never wrote one";
    EXPECT_TRUE(CMainIni::getOverWrite());
    // A different login type with the same name leads to the same folder, so the value written
    // earlier is found again.
    CMainIni::setLoginInfo("op", "", 1);
    EXPECT_EQ(CMainIni::getMaxAlarmInfoNum(), 60000) << "below data/users/ also for a cloud account";
}

// The login name becomes a folder name below data/users. Separators, dot names, control characters
// and an empty name give no path at all; the setters then have nowhere to write and the getters
// return defaults.
TEST_F(MainIniTest, UnsafeUserNamesReadDefaultsAndWriteNothing)
{
    for (const char* name : {"../x", "a/b", "", "..", ".", "a\\b", "tab\there"}) {
        CMainIni::setLoginInfo(QString::fromUtf8(name), "", 0);
        // Taken after the login call, which itself writes the application file; listed earlier,
        // that file would look like a stray one.
        const QStringList before = filesBelow(dir.path());
        EXPECT_TRUE(CMainIni::userConfigPath().isEmpty()) << name;
        CMainIni::setMaxAlarmInfoNum(60000);
        CMainIni::setDiskReserveSpace(9);
        // The default also shows that the refused 60000 is not kept in memory.
        EXPECT_EQ(CMainIni::getMaxAlarmInfoNum(), 30000) << name;
        EXPECT_EQ(CMainIni::getDiskReserveSpace(), 5) << name;
        EXPECT_EQ(filesBelow(dir.path()), before) << name;
        // "../x" taken from data/users would end up here.
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/data/x")) << name;
    }
    EXPECT_TRUE(UserPaths::userFile(dir.path(), "op", "logs.db").endsWith("/data/users/op/logs.db"));
    EXPECT_TRUE(UserPaths::userFile(dir.path(), "..", "logs.db").isEmpty());
}

// A font name may be stored as UTF-8 bytes with one character for each byte. The getter joins them
// again, but must leave a name alone that is already proper text.
TEST_F(MainIniTest, FontNamesAreDecodedOnlyWhenTheyAreUtf8Bytes)
{
    struct Case {
        QString stored;
        QString read;
    };
    // Four characters of three bytes each, so the byte form in the first case is twelve characters
    // long.
    const QString chinese = QString::fromUtf8("\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91");
    // The first case shrinks from twelve characters to four. Plain ASCII is the same either way,
    // real Chinese characters lie above 0xFF and cannot be bytes, and the bytes FC DF are not
    // valid UTF-8. The last literal is split because "e" is a hex digit and would join the escape.
    for (const Case& c : {Case{QString::fromLatin1(chinese.toUtf8()), chinese}, Case{"Microsoft YaHei", "Microsoft YaHei"},
                          Case{chinese, chinese}, Case{QString::fromLatin1("Gr\xFC\xDF" "e"), QString::fromLatin1("Gr\xFC\xDF" "e")}}) {
        ASSERT_TRUE(CIniStore::write(appFile(), {{"GUI/Font", c.stored}}));
        CMainIni::resetCache();
        EXPECT_EQ(CMainIni::getFont(), c.read) << c.read.toStdString();
    }
}

TEST_F(MainIniTest, SettersWriteAtOnceAndTheGateFlagsFollow)
{
    CMainIni::setMotionDetect(true);
    CMainIni::setIOAlarm(true);
    CMainIni::setAutoCaptureTime(30);
    CMainIni::setLoginInfo("op", "ABCDEF0123456789", 1);
    // Opened without a saveData call, so what it finds was written by the setters themselves.
    const CIniStore file(appFile());
    EXPECT_TRUE(file.value("AlarmGlobal/MotionDetect").toBool());
    EXPECT_EQ(file.value("GUI/AutoCaptureTime").toInt(), 30);
    EXPECT_EQ(file.value("Login/password").toString(), "ABCDEF0123456789");
    EXPECT_EQ(file.value("Login/type").toInt(), 1);
    bool seen = false;
    // The flags are read from a second thread, as the core would do. The join comes before "seen"
    // is checked, so the two threads do not touch it at once.
    std::thread core([&] { seen = CMainIni::getMotionDetect() && CMainIni::getIOAlarm() && !CMainIni::getVideoLoss(); });
    core.join();
    EXPECT_TRUE(seen);
    // Without the reset, the getter could answer from memory and prove nothing about the file.
    CMainIni::resetCache();
    EXPECT_TRUE(CMainIni::getMotionDetect()) << "read back from the file";
}

// ------------------------------------------------------------------ cipher

namespace {

// Reads the bytes as one big-endian number: 01 23 gives 0x0123. Eight bytes fill the result; with
// more, the first ones are shifted out.
uint64_t be64(const QByteArray& b)
{
    uint64_t v = 0;
    for (char c : b)
        v = v << 8 | uint8_t(c);
    return v;
}

} // namespace

// Checks the bare block cipher first and then the hex form built on it, so a failure shows which
// of the two layers is wrong.
TEST(PasswordHex, PublishedBlowfishVectors)
{
    struct Vector {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Vector vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    };
    for (const Vector& v : vectors) {
        const QByteArray key = QByteArray::fromHex(v.key);
        const QByteArray plain = QByteArray::fromHex(v.plain);
        kessa::CBlowfish bf(reinterpret_cast<const uint8_t*>(key.constData()), 8);
        uint64_t p = be64(plain);
        // The high half goes left: 0123456789ABCDEF splits into 01234567 and 89ABCDEF.
        // encryptBlock changes both halves in place.
        uint32_t l = uint32_t(p >> 32), r = uint32_t(p);
        bf.encryptBlock(l, r);
        // The number loses its leading zeros in hex, so the last vector would come out as
        // "ACEAB0FC6A0A28D" without the padding to 16 digits.
        EXPECT_EQ(QByteArray::number((qulonglong(l) << 32) | r, 16).rightJustified(16, '0').toUpper(), v.cipher) << v.key;
        // Through the remembered form: a plain text without zero bytes
        // gives the vector's block followed by the enciphered zero block.
        if (!plain.contains('\0')) {
            // Eight bytes give 32 digits here, of which the first 16 are the vector's block.
            const QByteArray hex = encryptToHex(plain, key);
            EXPECT_EQ(hex.left(16), v.cipher) << v.key;
            QByteArray back;
            // This is the first block alone, without the zero block. With no zero byte to end it,
            // the text is the whole block.
            EXPECT_TRUE(decryptFromHex(QByteArray(v.cipher), key, &back));
            EXPECT_EQ(back, plain);
        }
    }
}

// At least one zero byte is added before enciphering, so the digit count is (length / 8 + 1) * 16,
// with the division rounded down.
TEST(PasswordHex, EveryLengthRoundTripsWithTheRightDigitCount)
{
    const QByteArray key = QByteArray::fromHex("9D5D222E3E4D5D69");
    struct Case {
        QByteArray plain;
        int digits;
    };
    const QByteArray fourByte = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(32).toUtf8();
    ASSERT_EQ(fourByte.size(), 128);
    // Lengths around a block edge: 7 bytes fit in one block (16 digits), 8 need a second one (32),
    // 119 fill 15 blocks (240) and 128 take 17 (272).
    for (const Case& c : {Case{"", 16}, Case{"1234567", 16}, Case{"12345678", 32}, Case{QByteArray(119, 'p'), 240},
                          Case{fourByte, 272}}) {
        const QByteArray hex = encryptToHex(c.plain, key);
        EXPECT_EQ(hex.size(), c.digits) << c.plain.size();
        for (char ch : hex)
            ASSERT_TRUE((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F'));
        // The start value shows that an empty plain text really clears the output.
        QByteArray back = "untouched";
        EXPECT_TRUE(decryptFromHex(hex, key, &back));
        EXPECT_EQ(back, c.plain);
    }
    // The plain text ends at its first zero byte.
    QByteArray back;
    // The length is passed explicitly because a plain literal would be cut at the zero byte before
    // it reached the cipher.
    EXPECT_TRUE(decryptFromHex(encryptToHex(QByteArray("ab\0cd", 5), key), key, &back));
    EXPECT_EQ(back, "ab");
    // Another key reads other bytes, without an error.
    EXPECT_TRUE(decryptFromHex(encryptToHex("secret", key), QByteArray::fromHex("0011223344556677"), &back));
    // The hex form carries no check of the key, so a true result says that the form was valid and
    // not that the key was right.
    EXPECT_NE(back, "secret");
}

TEST(PasswordHex, BadFormsLeaveTheOutputUntouched)
{
    const QByteArray key = QByteArray::fromHex("9D5D222E3E4D5D69");
    const QByteArray good = encryptToHex("password", key);
    // "password" has 8 bytes and so gives 32 digits. The bad forms are lower-case digits, an odd
    // count, 24 digits (one and a half blocks), and the right length with a letter that is no hex
    // digit.
    for (const QByteArray& bad : {good.toLower(), good.left(good.size() - 1), good.left(24), QByteArray("G").repeated(16)}) {
        QByteArray out = "untouched";
        EXPECT_FALSE(decryptFromHex(bad, key, &out)) << bad.constData();
        EXPECT_EQ(out, "untouched");
    }
    QByteArray out = "x";
    // An empty input is not a bad form: it succeeds and replaces the output with an empty text.
    EXPECT_TRUE(decryptFromHex(QByteArray(), key, &out));
    EXPECT_EQ(out, "");
}

// The forms without a key argument take it from the settings, so a changed setting changes their
// result.
TEST_F(MainIniTest, TheCipherKeyIsASetting)
{
    // Made before the setting is written, so it carries the default key and serves as the
    // comparison below.
    const QByteArray hexDefault = encryptToHex("pw");
    ASSERT_TRUE(CIniStore::write(appFile(), {{"Security/LoginPasswordKey", "0011223344556677"}}));
    // The store wrote the key past the module and no reset follows, so the getter has to look at
    // the file again.
    EXPECT_EQ(CMainIni::getLoginPasswordKey(), QByteArray::fromHex("0011223344556677"));
    EXPECT_NE(encryptToHex("pw"), hexDefault);
    QByteArray back;
    EXPECT_TRUE(decryptFromHex(encryptToHex("pw"), &back));
    EXPECT_EQ(back, "pw");
    // A key setting is 16 hex digits for 8 bytes; "short" is not, and the default is used in its
    // place.
    ASSERT_TRUE(CIniStore::write(appFile(), {{"Security/LoginPasswordKey", "short"}}));
    EXPECT_EQ(CMainIni::getLoginPasswordKey().toHex().toUpper(), "9D5D222E3E4D5D69") << "a bad key falls back";
}
