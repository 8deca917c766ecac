// Small path, text and semaphore helpers shared by the core.
#ifndef KESSA_COREHELPERS_H
#define KESSA_COREHELPERS_H

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

class QSemaphore;

namespace kessa {

// True when every folder of the path exists afterwards ("/" and "\" both
// separate folders).
bool makePath(const char* path);

// The text in front of the first ":", or an empty text.
QString driveOfPath(const QString& path);

// A display rectangle that is not inverted (an empty one resets the region).
inline bool isDisplayRegion(int left, int top, int right, int bottom) { return left <= right && top <= bottom; }

// Takes every permit the semaphore shows as available, waiting at most 100 ms.
void drainSemaphore(QSemaphore& semaphore);

// Decodes one UTF-8 character into *code (U+FFFD when it does not fit 16
// bits) and returns its length 1..6; 8 for a byte that cannot start a
// character or a sequence cut short; -1 for a null pointer.
int utf8CharLength(uint16_t* code, const char* bytes);

// UTF-8 to the local code page (UTF-8 here), skipping bytes that cannot
// start a character. Writes at most outSize bytes, never half a character,
// adds no terminator and returns the number of bytes written.
size_t toLocal8Bit(const char* utf8, char* out, size_t outSize);

// Fixed record fields: text -> NUL-terminated bytes truncated to size - 1
// without splitting a character; bytes (up to the NUL or the field's end) -> text.
void copyToField(char* field, size_t size, const QString& text);
void copyToField(char* field, size_t size, const QByteArray& bytes);
QString fieldText(const char* field, size_t size);
QByteArray fieldBytes(const char* field, size_t size);
// True when the field holds its terminating NUL.
bool fieldTerminated(const char* field, size_t size);

template <size_t N>
inline bool fieldTerminated(const char (&field)[N]) { return fieldTerminated(field, N); }
template <size_t N>
inline void setField(char (&field)[N], const QString& text) { copyToField(field, N, text); }
template <size_t N>
inline QString getField(const char (&field)[N]) { return fieldText(field, N); }

} // namespace kessa

#endif
