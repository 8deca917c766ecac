// The stored-password cipher: Blowfish/ECB with zero padding under an 8-byte
// key, written as upper-case hex. Device and user passwords use different
// keys, both core settings. Also the MD5 hex digest of the LAN search.
#ifndef KESSA_PASSWORDCIPHER_H
#define KESSA_PASSWORDCIPHER_H

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace kessa {

// Largest password a record's 64-byte field holds (the NUL takes the rest).
constexpr int kMaxPasswordBytes = 63;

// Plain bytes -> hex text. The plain text is always followed by at least one
// zero byte, so 8 bytes give 16 enciphered bytes (32 digits).
QString encipherToHex(const QByteArray& plain, const QByteArray& key);
// Hex text -> plain bytes up to the first zero byte. False (and *plain
// untouched) on an empty text, an odd digit count, a digit outside 0-9/A-F, or a byte count
// that is not a multiple of 8.
bool decipherFromHex(const QString& hex, const QByteArray& key, QByteArray* plain);

// Buffer forms. The writers need room for the digits and a terminator; the
// readers leave the output untouched on failure and refuse a plain text that
// does not fit outSize - 1 bytes.
bool encryptDevicePassword(const char* password, char* outHex, size_t outSize);
bool decryptDevicePassword(const char* hex, char* outPassword, size_t outSize);
bool encryptUserPassword(const char* password, char* outHex, size_t outSize);
bool decryptUserPassword(const char* hex, char* outPassword, size_t outSize);

// MD5 of text (without the terminator) as hex: form 0 lower-case digits of
// bytes 4..11, 1 the same upper-case, 2 all 32 lower-case, 3 all upper-case.
// Another form, a null pointer or too small a buffer writes nothing: false.
bool md5HexDigest(char* out, size_t outSize, const char* text, int form);

} // namespace kessa

#endif
