// Checks of the texts the device dialogs hand to the core's fixed fields.
// Lengths are counted in bytes of the local 8-bit form (UTF-8 here), since
// that is what the fields hold.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace DeviceTextChecks {

// The nine characters a device name may not contain, in the toast's order.
inline QString forbiddenNameChars()
{
    return QStringLiteral("?\\/*\"<>|'");
}

inline bool hasForbiddenNameChar(const QString& text)
{
    const QString chars = forbiddenNameChars();
    for (QChar c : chars) {
        if (text.contains(c))
            return true;
    }
    return false;
}

inline QString forbiddenNameToast()
{
    return QCoreApplication::translate("CDeviceEditDlg", "Device name can't contains ") + forbiddenNameChars();
}

inline int localBytes(const QString& text)
{
    return int(text.toLocal8Bit().size());
}

// The length toast: "<what> Maximum character limit is <limit>".
inline QString lengthToast(const QString& what, int limit)
{
    return QStringLiteral("%1 %2 %3")
        .arg(what, QCoreApplication::translate("CDeviceEditDlg", "Maximum character limit is"))
        .arg(limit);
}

// Four dot-separated numbers 0-255.
bool isDottedIpv4(const QString& text);
// A dotted IPv4 address, or a host name of letters, digits, '-' and '.'
// labels (an all-digit text must be a valid IPv4 address).
bool isAddressOrHostName(const QString& text);
// A decimal port 1-65535; *port receives it.
bool parsePort(const QString& text, int* port);

inline QString portToast()
{
    return QCoreApplication::translate("CDeviceEditDlg", "Port must be between 1 and 65535!");
}

// Copies text into a fixed field as local 8-bit text with its terminating zero.
void copyField(char* field, int size, const QString& text);

} // namespace DeviceTextChecks
