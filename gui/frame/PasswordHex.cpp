/*
 * Turns a password into the hex of its Blowfish blocks and back. The forms without a key argument
 * fetch the configured key and pass it to the others.
 */
#include "PasswordHex.h"

#include "CMainIni.h"
#include "store/CBlowfish.h"

#include <algorithm>

namespace {

int digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

kessa::CBlowfish cipher(const QByteArray& key)
{
    return kessa::CBlowfish(reinterpret_cast<const uint8_t*>(key.constData()), size_t(key.size()));
}

} // namespace

QByteArray encryptToHex(const QByteArray& plain, const QByteArray& key)
{
    const qsizetype zero = plain.indexOf('\0');
    const qsizetype length = zero < 0 ? plain.size() : zero;
    // Rounds down to whole blocks and adds one: 5 bytes take 8, and 8 bytes take 16. The zero fill
    // serves as both padding and terminator.
    QByteArray buffer(length / 8 * 8 + 8, '\0');
    std::copy(plain.constBegin(), plain.constBegin() + length, buffer.begin());
    cipher(key).encryptEcb(reinterpret_cast<uint8_t*>(buffer.data()), size_t(buffer.size()));
    return buffer.toHex().toUpper();
}

bool decryptFromHex(const QByteArray& hex, const QByteArray& key, QByteArray* plain)
{
    // Empty hex passes these checks.
    if (!plain || hex.size() % 2 != 0 || (hex.size() / 2) % 8 != 0)
        return false;
    QByteArray bytes(hex.size() / 2, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int high = digit(hex.at(2 * i));
        const int low = digit(hex.at(2 * i + 1));
        if (high < 0 || low < 0)
            return false;
        // The digits '4' and '1' give 4 << 4 | 1, the byte 0x41.
        bytes[i] = char(high << 4 | low);
    }
    cipher(key).decryptEcb(reinterpret_cast<uint8_t*>(bytes.data()), size_t(bytes.size()));
    // Cuts off the padding; bytes without a zero are taken whole. The caller's variable is written
    // only here, after every check.
    const qsizetype zero = bytes.indexOf('\0');
    *plain = zero < 0 ? bytes : bytes.left(zero);
    return true;
}

QByteArray encryptToHex(const QByteArray& plain)
{
    return encryptToHex(plain, CMainIni::getLoginPasswordKey());
}

bool decryptFromHex(const QByteArray& hex, QByteArray* plain)
{
    return decryptFromHex(hex, CMainIni::getLoginPasswordKey(), plain);
}
