/*
 * Converts passwords between plain bytes and the hex text of their Blowfish blocks, and makes MD5
 * hex digests. The exported buffer functions pick a key and go through encryptTo() or decryptTo(),
 * which check pointers, call the QByteArray forms and hand the result to copyOut(). Ciphers come
 * from a cache shared by all threads and guarded by a mutex.
 */
#include "store/PasswordCipher.h"

#include "store/CBlowfish.h"
#include "store/CCoreSettings.h"

#include <QCryptographicHash>
#include <QMutexLocker>
#include <mutex>

#include <cstring>
#include <map>
#include <memory>

namespace kessa {

namespace {

// Key set-up costs 521 block encryptions; the schedule is immutable once
// built, so one per key is shared by every thread. A caller holds its own
// reference: emptying the cache never frees a schedule still in use.
std::shared_ptr<const CBlowfish> cipherFor(const QByteArray& key)
{
    static std::mutex lock;
    static std::map<QByteArray, std::shared_ptr<const CBlowfish>> cache;
    QMutexLocker locker(&lock);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // With 17 keys held, the next new one empties the map and is then its only entry.
        if (cache.size() > 16)
            cache.clear();  // only tests change keys often; keep the map small
        // Built while the lock is held, so two threads asking for the same new key do not both pay
        // for the set-up.
        it = cache.emplace(key, std::make_shared<const CBlowfish>(
                                    reinterpret_cast<const uint8_t*>(key.constData()), size_t(key.size()))).first;
    }
    return it->second;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Lower-case digits are refused too: encipherToHex() writes upper case.
    return -1;
}

bool copyOut(const QByteArray& text, char* out, size_t outSize)
{
    // Equal sizes fail as well, because the terminator needs a byte: 16 digits need an outSize of
    // 17. The test comes before any write.
    if (!out || outSize == 0 || size_t(text.size()) >= outSize)
        return false;
    std::memcpy(out, text.constData(), size_t(text.size()));
    out[text.size()] = '\0';
    return true;
}

bool encryptTo(const char* password, char* outHex, size_t outSize, const QByteArray& key)
{
    if (!password || !outHex)
        return false;
    return copyOut(encipherToHex(QByteArray(password), key).toLatin1(), outHex, outSize);
}

bool decryptTo(const char* hex, char* outPassword, size_t outSize, const QByteArray& key)
{
    if (!hex || !outPassword)
        return false;
    QByteArray plain;
    if (!decipherFromHex(QString::fromLatin1(hex), key, &plain))
        return false;
    return copyOut(plain, outPassword, outSize);
}

} // namespace

QString encipherToHex(const QByteArray& plain, const QByteArray& key)
{
    // Rounds down to whole blocks and then adds one, so there is room for at least one zero byte:
    // 5 bytes give a buffer of 8, 8 give 16, and 63 give 64, which is 128 digits.
    const int n = plain.size() / 8 * 8;
    QByteArray buffer(n + 8, '\0');
    std::memcpy(buffer.data(), plain.constData(), size_t(plain.size()));
    cipherFor(key)->encryptEcb(reinterpret_cast<uint8_t*>(buffer.data()), size_t(buffer.size()));
    return QString::fromLatin1(buffer.toHex().toUpper());
}

bool decipherFromHex(const QString& hex, const QByteArray& key, QByteArray* plain)
{
    // Even an empty password enciphers to a whole block: an empty or
    // missing text is no cipher text.
    if (!plain || hex.isEmpty() || hex.size() % 2 != 0)
        return false;
    QByteArray bytes(hex.size() / 2, '\0');
    for (int i = 0; i < bytes.size(); ++i) {
        const QChar hi = hex.at(2 * i), lo = hex.at(2 * i + 1);
        // The range is tested before narrowing to char; otherwise U+0141 would be cut to 0x41 and
        // pass as "A".
        const int h = hi.unicode() < 128 ? hexValue(char(hi.unicode())) : -1;
        const int l = lo.unicode() < 128 ? hexValue(char(lo.unicode())) : -1;
        if (h < 0 || l < 0)
            return false;
        bytes[i] = char((h << 4) | l);
    }
    // ECB works on whole 8-byte blocks.
    if (bytes.size() % 8 != 0)
        return false;
    cipherFor(key)->decryptEcb(reinterpret_cast<uint8_t*>(bytes.data()), size_t(bytes.size()));
    // Drops the zero padding. A true result says only that the text had the right form: another
    // key gives other bytes, not false.
    const int end = bytes.indexOf('\0');
    *plain = end < 0 ? bytes : bytes.left(end);
    return true;
}

// The device and user pairs differ only in the key, so a text must be read back by the pair that
// wrote it.
bool encryptDevicePassword(const char* password, char* outHex, size_t outSize)
{
    return encryptTo(password, outHex, outSize, CCoreSettings::devicePasswordKey());
}

bool decryptDevicePassword(const char* hex, char* outPassword, size_t outSize)
{
    return decryptTo(hex, outPassword, outSize, CCoreSettings::devicePasswordKey());
}

bool encryptUserPassword(const char* password, char* outHex, size_t outSize)
{
    return encryptTo(password, outHex, outSize, CCoreSettings::userPasswordKey());
}

bool decryptUserPassword(const char* hex, char* outPassword, size_t outSize)
{
    return decryptTo(hex, outPassword, outSize, CCoreSettings::userPasswordKey());
}

bool md5HexDigest(char* out, size_t outSize, const char* text, int form)
{
    if (!out || !text || form < 0 || form > 3)
        return false;
    const QByteArray digest = QCryptographicHash::hash(QByteArray(text), QCryptographicHash::Md5);
    // Forms 0 and 1 give 16 digits and need 17 bytes of room; forms 2 and 3 give 32 and need 33.
    QByteArray hex = (form < 2 ? digest.mid(4, 8) : digest).toHex();
    if (form == 1 || form == 3)
        hex = hex.toUpper();
    return copyOut(hex, out, outSize);
}

} // namespace kessa
