/*
 * Creates folder chains, drains semaphores, decodes UTF-8 and moves text in and out of fixed-size
 * char fields. copyToField() and fieldBytes() are the two directions for fields: the first always
 * leaves a terminator, the second also accepts a field that is full to its last byte. The QString
 * forms convert to or from local 8-bit text and then rely on the byte forms.
 */
#include "store/CoreHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QSemaphore>

#include <cstring>

namespace kessa {

bool makePath(const char* path)
{
    if (!path || !*path)
        return false;
    // "\\" separates folders too (paths written on Windows); here it becomes "/".
    QByteArray text(path);
    text.replace('\\', '/');
    // The loop creates a folder when it meets the slash behind it, so the last one needs a slash
    // too: "a/b" becomes "a/b/" and yields "a", then "a/b".
    if (!text.endsWith('/'))
        text.append('/');
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != '/')
            continue;
        const QByteArray prefix = text.left(i);
        // The slash that starts an absolute path has nothing in front of it to create.
        if (prefix.isEmpty())
            continue;
        const QString folder = QString::fromUtf8(prefix);
        if (QFileInfo(folder).isDir())
            continue;
        // Checked again after a failed mkdir, since another thread or process may have created the
        // folder meanwhile.
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
            return false;
    }
    return true;
}

QString driveOfPath(const QString& path)
{
    const int colon = path.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : path.left(colon);
}

void drainSemaphore(QSemaphore& semaphore)
{
    const int n = semaphore.available();
    // Another thread can take permits after the count was read; the time limit keeps this from
    // blocking for good.
    if (n > 0)
        semaphore.tryAcquire(n, 100);
}

int utf8CharLength(uint16_t* code, const char* bytes)
{
    if (!code || !bytes)
        return -1;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char c = p[0];
    int length;
    uint32_t value;
    if (c < 0x80) {
        *code = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        length = 2; value = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3; value = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4; value = c & 0x07;
    } else if ((c & 0xFC) == 0xF8) {
        length = 5; value = c & 0x03;
    } else if ((c & 0xFE) == 0xFC) {
        length = 6; value = c & 0x01;
    } else {
        // Continuation bytes (0x80 to 0xBF), 0xFE and 0xFF end up here, with *code left unchanged.
        return 8;
    }
    // Stops at the first byte that is not a continuation (a NUL included),
    // so a cut sequence never reads past the text's end.
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 8;
        // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82 and ends as
        // 0x20AC.
        value = (value << 6) | (p[i] & 0x3F);
    }
    *code = value > 0xFFFF ? uint16_t(0xFFFD) : uint16_t(value);
    return length;
}

size_t toLocal8Bit(const char* utf8, char* out, size_t outSize)
{
    if (!utf8 || !out)
        return 0;
    size_t written = 0;
    const char* p = utf8;
    while (*p) {
        uint16_t code = 0;
        const int length = utf8CharLength(&code, p);
        // 8 is an error mark, not a length; skipping a single byte lets decoding resume at the
        // next valid start.
        if (length == 8) {
            ++p;
            continue;
        }
        if (written + size_t(length) > outSize)
            break;
        std::memcpy(out + written, p, size_t(length));
        written += size_t(length);
        p += length;
    }
    return written;
}

void copyToField(char* field, size_t size, const QByteArray& bytes)
{
    if (!field || size == 0)
        return;
    size_t n = std::min(size_t(bytes.size()), size - 1);
    // Back off to a character boundary: never leave a lead byte without its
    // continuation bytes.
    if (n < size_t(bytes.size())) {
        // bytes[n] is the first byte left out; if it continues a character, that character is
        // dropped whole. With size 4 and 61 62 E2 82 AC, n goes from 3 to 2 and "ab" remains.
        while (n > 0 && (static_cast<unsigned char>(bytes[int(n)]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(field, bytes.constData(), n);
    // Supplies the terminator and clears leftovers of a longer earlier text.
    std::memset(field + n, 0, size - n);
}

void copyToField(char* field, size_t size, const QString& text)
{
    copyToField(field, size, text.toLocal8Bit());
}

QByteArray fieldBytes(const char* field, size_t size)
{
    if (!field)
        return QByteArray();
    const void* nul = std::memchr(field, 0, size);
    const size_t n = nul ? size_t(static_cast<const char*>(nul) - field) : size;
    return QByteArray(field, int(n));
}

QString fieldText(const char* field, size_t size)
{
    return QString::fromLocal8Bit(fieldBytes(field, size));
}

bool fieldTerminated(const char* field, size_t size)
{
    return field && std::memchr(field, 0, size) != nullptr;
}

} // namespace kessa
