// The remembered-password form of the settings files ("Login/password",
// the tray program's "Calendo/Password"): Blowfish in ECB mode under the
// key setting of CMainIni, written as upper-case hex. The text is followed
// by at least one zero byte, so n plain bytes give (n / 8 + 1) * 8 enciphered
// bytes. Any length in, any length out: local text is UTF-8, and a 32
// character password may be 128 bytes.
#pragma once

#include <QByteArray>

// plain: the password's bytes up to the first zero byte.
QByteArray encryptToHex(const QByteArray& plain, const QByteArray& key);
// False, with *plain untouched, for an odd digit count, a digit outside
// 0-9 and A-F, or a byte count that is no multiple of 8.
bool decryptFromHex(const QByteArray& hex, const QByteArray& key, QByteArray* plain);

// The same under CMainIni::getLoginPasswordKey.
QByteArray encryptToHex(const QByteArray& plain);
bool decryptFromHex(const QByteArray& hex, QByteArray* plain);
