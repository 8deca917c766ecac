/*
 * Validates address, host name and port texts, and writes a text into a fixed-size char field. The
 * checks change nothing but parsePort's output, and that only on success.
 */
#include "DeviceTextChecks.h"

#include <QStringList>

#include <cstring>

namespace DeviceTextChecks {

bool isDottedIpv4(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& p : parts) {
        // Refuses "1..2.3", and the three-digit cap keeps the number at 999 or less, so toInt
        // cannot overflow before the range test.
        if (p.isEmpty() || p.size() > 3)
            return false;
        for (QChar c : p) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
        if (p.toInt() > 255)
            return false;
    }
    return true;
}

bool isAddressOrHostName(const QString& text)
{
    if (text.isEmpty() || text.size() > 253)
        return false;
    bool digitsAndDots = true;
    for (QChar c : text) {
        if (!(c.isDigit() || c == QLatin1Char('.')))
            digitsAndDots = false;
    }
    // "1.2.3" has only digits and dots, so it is refused here instead of passing below as a host
    // name of three labels.
    if (digitsAndDots)
        return isDottedIpv4(text);
    const QStringList labels = text.split(QLatin1Char('.'));
    for (const QString& l : labels) {
        if (l.isEmpty() || l.size() > 63 || l.startsWith(QLatin1Char('-')) || l.endsWith(QLatin1Char('-')))
            return false;
        for (QChar c : l) {
            const ushort u = c.unicode();
            const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
            if (!ok)
                return false;
        }
    }
    return true;
}

bool parsePort(const QString& text, int* port)
{
    bool ok = false;
    // Trimming lets " 80 " through as 80. A null port pointer makes this a pure check.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 1 || value > 65535)
        return false;
    if (port)
        *port = value;
    return true;
}

void copyField(char* field, int size, const QString& text)
{
    std::memset(field, 0, size_t(size));
    const QByteArray bytes = text.toLocal8Bit();
    // With size 8 a ten-byte text is cut to 7 bytes and the last zero stays. The size must be at
    // least 1.
    std::memcpy(field, bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), size - 1)));
}

} // namespace DeviceTextChecks
