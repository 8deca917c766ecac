#include "LocalText.h"

#include <cstring>

namespace LocalText {

QByteArray cut(const QString& text, int maxBytes)
{
    const QByteArray whole = text.toLocal8Bit();
    if (whole.size() <= maxBytes)
        return whole;
    // Character by character, so that a multi-byte character either fits
    // whole or is left out, whatever the code page.
    QByteArray out;
    for (int i = 0; i < text.size();) {
        const int n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray one = text.mid(i, n).toLocal8Bit();
        if (out.size() + one.size() > maxBytes)
            break;
        out.append(one);
        i += n;
    }
    return out;
}

void copyInto(char* field, int size, const QString& text, int maxBytes)
{
    std::memset(field, 0, size_t(size));
    const QByteArray bytes = cut(text, qMin(maxBytes, size - 1));
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
}

QString read(const char* field, int size)
{
    return QString::fromLocal8Bit(field, int(strnlen(field, size_t(size))));
}

} // namespace LocalText
