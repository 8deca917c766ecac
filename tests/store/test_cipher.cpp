// The stored-password cipher, the digest, the small helpers and the
// settings-file helper.
#include "store/CBlowfish.h"
#include "store/CCoreSettings.h"
#include "store/CoreHelpers.h"
#include "store/PasswordCipher.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

using namespace kessa;

namespace {

// Reads the block as one 64-bit number with the high half in l and the low half in r, so
// 0123456789ABCDEF gives l = 0x01234567 and r = 0x89ABCDEF. Each call also deciphers its own
// result, so every known answer checks both directions.
uint64_t blowfish(const char* keyHex, const char* plainHex)
{
    const QByteArray key = QByteArray::fromHex(keyHex);
    const uint64_t plain = QByteArray(plainHex).toULongLong(nullptr, 16);
    CBlowfish cipher(reinterpret_cast<const uint8_t*>(key.constData()), size_t(key.size()));
    uint32_t l = uint32_t(plain >> 32), r = uint32_t(plain);
    cipher.encryptBlock(l, r);
    // Both block functions work in place; deciphering copies keeps l and r for the return value.
    uint32_t dl = l, dr = r;
    cipher.decryptBlock(dl, dr);
    EXPECT_EQ((uint64_t(dl) << 32) | dr, plain) << "decrypt is not the inverse";
    return (uint64_t(l) << 32) | r;
}

} // namespace

TEST(Cipher, BlowfishKnownAnswers)
{
    struct { const char* key; const char* plain; uint64_t cipher; } cases[] = {
        {"0000000000000000", "0000000000000000", 0x4EF997456198DD78ull},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", 0x51866FD5B85ECB8Aull},
        {"3000000000000000", "1000000000000001", 0x7D856F9A613063F2ull},
        {"1111111111111111", "1111111111111111", 0x2466DD878B963C9Dull},
        {"0123456789ABCDEF", "1111111111111111", 0x61F9C3802281B096ull},
        {"FEDCBA9876543210", "0123456789ABCDEF", 0x0ACEAB0FC6A0A28Dull},
    };
    // A cipher that swapped its halves or key bytes could still undo itself, so only the
    // comparison with fixed results catches a wrong byte order.
    for (const auto& c : cases)
        EXPECT_EQ(blowfish(c.key, c.plain), c.cipher) << c.key << " / " << c.plain;
}

// A password of n bytes takes (n / 8 + 1) * 16 digits, since a full block of text gets one more
// block: 7 bytes give 16 digits, 8 give 32, 63 give 128. Length counts in bytes, so the last case,
// five characters in 8 UTF-8 bytes, needs 32.
TEST(Cipher, PasswordHexRoundTrip)
{
    const QByteArray key = QByteArray::fromHex(CCoreSettings::kDefaultDeviceKey);
    // password -> number of hex digits
    struct { QByteArray plain; int digits; } cases[] = {
        {"", 16}, {"a", 16}, {"1234567", 16}, {"12345678", 32}, {"123456789", 32},
        {QByteArray(63, 'x'), 128}, {QByteArray("p\xC3\xA4ss\xE5\xAF\x86"), 32},
    };
    for (const auto& c : cases) {
        const QString hex = encipherToHex(c.plain, key);
        EXPECT_EQ(hex.size(), c.digits) << c.plain.constData();
        EXPECT_EQ(hex, hex.toUpper());
        // Fails if the text were only hex encoded and not enciphered.
        EXPECT_NE(hex.toLatin1(), c.plain.toHex().toUpper());
        // The marker shows that the empty password is really written back as an empty result.
        QByteArray back = "untouched";
        ASSERT_TRUE(decipherFromHex(hex, key, &back));
        EXPECT_EQ(back, c.plain);
    }
}

// Only whole blocks in upper-case hex are accepted, and a refused text must leave the output as it
// was. The lower-case case needs at least one letter among the digits of the enciphered text, or
// toLower() would change nothing.
TEST(Cipher, BadHexIsNotDeciphered)
{
    const QByteArray key = QByteArray::fromHex(CCoreSettings::kDefaultUserKey);
    const QString good = encipherToHex("secret", key);
    const QString cases[] = {
        good.toLower(),                 // lower-case digits
        good.left(good.size() - 1),     // odd digit count
        QString(good).replace(0, 1, QLatin1Char('G')),
        good.left(8),                   // 4 bytes: not whole blocks
        QString(),                      // a missing column
        QStringLiteral(""),             // an empty column
    };
    for (const QString& hex : cases) {
        QByteArray out = "untouched";
        EXPECT_FALSE(decipherFromHex(hex, key, &out)) << hex.toStdString();
        EXPECT_EQ(out, QByteArray("untouched"));
    }
    // The buffer form is as strict as the hex form and does not clear the caller's buffer on
    // failure.
    char buffer[8] = "keep";
    EXPECT_FALSE(decryptUserPassword(good.toLower().toLatin1().constData(), buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "keep");
}

TEST(Cipher, BufferFormsUseTheirOwnKeysAndSizes)
{
    // An empty folder has no config.ini, so the first part runs with the default keys.
    QTemporaryDir dir;
    CCoreSettings::setApplicationFolder(dir.path());
    char device[160], user[160], plain[64];
    ASSERT_TRUE(encryptDevicePassword("same", device, sizeof device));
    ASSERT_TRUE(encryptUserPassword("same", user, sizeof user));
    EXPECT_STRNE(device, user);
    ASSERT_TRUE(decryptDevicePassword(device, plain, sizeof plain));
    EXPECT_STREQ(plain, "same");
    EXPECT_FALSE(decryptDevicePassword(user, plain, 3)) << "plain text longer than the buffer";
    EXPECT_FALSE(encryptUserPassword("same", user, 16)) << "16 digits need 17 bytes";

    // The key is a setting: another key gives another text.
    {
        // The block ends the life of the QSettings object, which writes the file before the keys
        // are read again.
        QSettings s(dir.path() + "/config.ini", QSettings::IniFormat);
        s.setValue(CCoreSettings::kDeviceKeySetting, "0011223344556677");
    }
    CCoreSettings::reloadSecrets();
    char other[160];
    ASSERT_TRUE(encryptDevicePassword("same", other, sizeof other));
    EXPECT_STRNE(other, device);
    // A wrong key need not be noticed by the cipher, so a refusal and a different plain text are
    // both accepted; only getting the old password back is an error.
    EXPECT_FALSE(decryptDevicePassword(device, plain, sizeof plain) && std::strcmp(plain, "same") == 0);
    // The folder is static state that outlives the test, while the temporary directory is deleted
    // at its end.
    CCoreSettings::setApplicationFolder(QString());
}

// Forms 2 and 3 give all 32 digits, 0 and 1 the middle 16, left after dropping 8 at each end; the
// odd forms are upper case.
TEST(Cipher, Md5DigestForms)
{
    struct { int form; const char* digest; } cases[] = {
        {0, "3cd24fb0d6963f7d"}, {1, "3CD24FB0D6963F7D"},
        {2, "900150983cd24fb0d6963f7d28e17f72"}, {3, "900150983CD24FB0D6963F7D28E17F72"},
    };
    for (const auto& c : cases) {
        char out[40] = {};
        ASSERT_TRUE(md5HexDigest(out, sizeof out, "abc", c.form));
        EXPECT_STREQ(out, c.digest) << c.form;
    }
    // Form 4 does not exist, and 10 bytes cannot hold 32 digits with a terminator. Both are
    // refused before anything is written.
    char out[40] = "unchanged";
    EXPECT_FALSE(md5HexDigest(out, sizeof out, "abc", 4));
    EXPECT_FALSE(md5HexDigest(out, 10, "abc", 2));
    EXPECT_STREQ(out, "unchanged");
}

// The result is the text before the first colon, so later colons do not matter and a path without
// one has no drive.
TEST(Helpers, DriveOfPath)
{
    EXPECT_EQ(driveOfPath("C:/records"), "C");
    EXPECT_EQ(driveOfPath("/mnt/disk1/records"), "");
    EXPECT_EQ(driveOfPath("a:b:c"), "a");
}

TEST(Helpers, MakePath)
{
    QTemporaryDir dir;
    // The backslash has to count as a separator; otherwise a single folder named "b\c" could be
    // made on systems that allow it in names.
    const QByteArray nested = (dir.path() + "/a/b\\c/d").toUtf8();
    EXPECT_TRUE(makePath(nested.constData()));
    EXPECT_TRUE(QDir(dir.path() + "/a/b/c/d").exists());
    EXPECT_TRUE(makePath(nested.constData())) << "existing folders are fine";
    QFile blocker(dir.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(makePath((dir.path() + "/file/sub").toUtf8().constData()));
    EXPECT_FALSE(makePath(nullptr));
}

// The result is the number of bytes in the first character, 8 for a malformed sequence and -1 for
// a null argument. C3 A4 decodes as (0x03 << 6) | 0x24 = 0xE4. A four-byte character keeps its
// true length, so a caller can step over it, but its code becomes 0xFFFD.
TEST(Helpers, Utf8CharLength)
{
    struct { const char* bytes; int length; uint16_t code; } cases[] = {
        {"A", 1, 'A'},
        {"\xC3\xA4", 2, 0xE4},
        {"\xE5\xAF\x86", 3, 0x5BC6},
        {"\xF0\x9F\x98\x80", 4, 0xFFFD},  // outside 16 bits
        {"\x80", 8, 0},                   // continuation byte cannot start
        {"\xFF", 8, 0},
        {"\xE5\xAF", 8, 0},               // cut short by the terminator
    };
    for (const auto& c : cases) {
        uint16_t code = 0;
        EXPECT_EQ(utf8CharLength(&code, c.bytes), c.length) << c.bytes;
        // The code is only checked for well-formed input; this test promises nothing about it when
        // the length is 8.
        if (c.length < 8) {
            EXPECT_EQ(code, c.code);
        }
    }
    uint16_t code;
    EXPECT_EQ(utf8CharLength(nullptr, "A"), -1);
    EXPECT_EQ(utf8CharLength(&code, nullptr), -1);
}

TEST(Helpers, ToLocal8BitAndFields)
{
    char out[16];
    std::memset(out, '#', sizeof out);
    // The literal is split because "\x80b" would be read as one hex escape. Six bytes go in and
    // five come out.
    EXPECT_EQ(toLocal8Bit("a\x80" "b\xE5\xAF\x86", out, sizeof out), 5u) << "the stray byte is skipped";
    EXPECT_EQ(std::memcmp(out, "ab\xE5\xAF\x86", 5), 0);
    EXPECT_EQ(out[5], '#') << "no terminator is added";
    // After "ab" two of the 4 bytes are left, and the next character needs three.
    EXPECT_EQ(toLocal8Bit("ab\xE5\xAF\x86", out, 4), 2u) << "never half a character";

    // One of the five bytes is kept for the terminator, so four hold text: "abcd" fits exactly,
    // while "ab" plus three bytes does not.
    char field[5];
    copyToField(field, sizeof field, QString::fromUtf8("ab\xE5\xAF\x86"));
    EXPECT_STREQ(field, "ab") << "a three-byte character does not fit in two bytes";
    copyToField(field, sizeof field, QStringLiteral("abcd"));
    EXPECT_STREQ(field, "abcd");
    EXPECT_TRUE(fieldTerminated(field, sizeof field));
    std::memset(field, 'x', sizeof field);
    EXPECT_FALSE(fieldTerminated(field, sizeof field));
    // Without a terminator the read has to stop at the field size, not run on into the memory
    // behind it.
    EXPECT_EQ(fieldBytes(field, sizeof field), QByteArray("xxxxx"));
}

TEST(Helpers, DrainSemaphore)
{
    QSemaphore semaphore(3);
    drainSemaphore(semaphore);
    EXPECT_EQ(semaphore.available(), 0);
    drainSemaphore(semaphore);  // nothing to take: returns
    EXPECT_EQ(semaphore.available(), 0);
}

TEST(Settings, OneSpellingAdoptingAnotherCase)
{
    QTemporaryDir dir;
    CCoreSettings::setApplicationFolder(dir.path());
    {
        QSettings s(dir.path() + "/Config.ini", QSettings::IniFormat);
        s.setValue("Local/FluencyLevel", 5);
    }
    // Asking for the path also moves an existing Config.ini to the one spelling, so the file
    // checks must come after this call.
    const QString path = CCoreSettings::settingsPath(dir.path());
    EXPECT_EQ(path, dir.path() + "/config.ini");
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(dir.path() + "/Config.ini"));
    EXPECT_EQ(CCoreSettings::open(dir.path())->value("Local/FluencyLevel").toInt(), 5);
    EXPECT_EQ(CCoreSettings::settingsPath(QString()), path) << "no folder means the application folder, never the root";
    CCoreSettings::setApplicationFolder(QString());
}

TEST(Settings, SecretsDefaultAndBadKeyFallsBack)
{
    QTemporaryDir dir;
    CCoreSettings::setApplicationFolder(dir.path());
    EXPECT_EQ(CCoreSettings::devicePasswordKey().toHex().toUpper(), QByteArray(CCoreSettings::kDefaultDeviceKey));
    EXPECT_EQ(CCoreSettings::userPasswordKey().toHex().toUpper(), QByteArray(CCoreSettings::kDefaultUserKey));
    EXPECT_EQ(CCoreSettings::defaultAdminPassword(), QByteArray("qelto"));
    {
        // One bad and one good value in the same file: the bad user key falls back to its default
        // alone, and the password beside it is still taken.
        QSettings s(dir.path() + "/config.ini", QSettings::IniFormat);
        s.setValue(CCoreSettings::kUserKeySetting, "not hex at all!!");
        s.setValue(CCoreSettings::kAdminPasswordSetting, "other");
    }
    CCoreSettings::reloadSecrets();
    EXPECT_EQ(CCoreSettings::userPasswordKey().toHex().toUpper(), QByteArray(CCoreSettings::kDefaultUserKey));
    EXPECT_EQ(CCoreSettings::defaultAdminPassword(), QByteArray("other"));
    CCoreSettings::setApplicationFolder(QString());
}
