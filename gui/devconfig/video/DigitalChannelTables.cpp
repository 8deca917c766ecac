/*
 * Helpers for digital channel configuration that keep no state between calls: type names, removal
 * of a slot from a channel record, and the address, mask and password rules. The address functions
 * take four bytes in written order, which readAddress and dotted convert from and to text. A
 * caller should pass a mask through isContiguousMask before relying on gatewayInNetwork.
 */
#include "DigitalChannelTables.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstring>
#include <vector>

#include "RecordField.h"

namespace digital {

QString deviceTypeName(int type)
{
    static const char* const names[6] = {
        QT_TRANSLATE_NOOP("CDigitalChannelConfig", "IPC"), QT_TRANSLATE_NOOP("CDigitalChannelConfig", "DVR"),
        QT_TRANSLATE_NOOP("CDigitalChannelConfig", "HVR"), QT_TRANSLATE_NOOP("CDigitalChannelConfig", "IPC"),
        QT_TRANSLATE_NOOP("CDigitalChannelConfig", "NVR"), QT_TRANSLATE_NOOP("CDigitalChannelConfig", "IPC"),
    };
    if (type < 0 || type > 5)
        return QString::number(type);
    return QCoreApplication::translate("CDigitalChannelConfig", names[type]);
}

// Returns the first level not below the value, so the levels must ascend: with 10, 20, 30 and up,
// 10 gives 0 and 15 gives 1. A value above the last gives -1.
int decodeIndex(const uint32_t levels[7], uint32_t value)
{
    for (int i = 0; i < 7; ++i)
        if (value <= levels[i])
            return i;
    return -1;
}

bool deleteSlot(char* record, int size, int k, int slot)
{
    if (k < 0 || k >= kMaxChannels || slot < 0 || slot >= kSlots)
        return false;
    RecordField r(record, size);
    if (!r.fits(blockAt(k), kBlockSize))
        return false;
    std::vector<char> kept;
    const int connected = r.i32(blockAt(k) + kConnectedAt);
    // The connected number follows its configuration; the removed one leaves
    // none; a number naming a free slot past the removed one moves down with it.
    int newConnected = connected == slot + 1 ? 0 : connected > slot + 1 && connected <= kSlots ? connected - 1 : connected;
    for (int s = 0; s < kSlots; ++s) {
        const long long at = slotAt(k, s);
        if (s == slot || r.u8(at + kAddressAt) == 0)
            continue;
        // Free slots are closed up too, so the position among the kept ones decides: with slots 0
        // and 2 used and 3 connected, removing slot 0 gives 2 above, then 1 here.
        if (s + 1 == connected)
            newConnected = int(kept.size() / kSlotSize) + 1;
        kept.insert(kept.end(), record + at, record + at + kSlotSize);
    }
    char* area = record + slotAt(k, 0);
    std::memset(area, 0, size_t(kSlots) * kSlotSize);
    std::memcpy(area, kept.data(), kept.size());
    r.setI32(blockAt(k) + kConnectedAt, newConnected);
    return true;
}

// After a failure out may hold the parts read so far, so test the result first.
bool readAddress(const QString& text, uint8_t out[4])
{
    std::memset(out, 0, 4);
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int v = parts[i].trimmed().toInt(&ok);
        if (!ok || v < 0 || v > 255)
            return false;
        out[i] = uint8_t(v);
    }
    return true;
}

bool isContiguousMask(const uint8_t m[4])
{
    const uint32_t v = (uint32_t(m[0]) << 24) | (uint32_t(m[1]) << 16) | (uint32_t(m[2]) << 8) | uint32_t(m[3]);
    // Zero needs its own test, as its inverse plus 1 wraps to 0 and would pass below.
    if (v == 0)
        return false;
    const uint32_t inverted = ~v;
    // FFFFFF00 inverts to FF, which shares no bit with 100; FF00FF00 leaves 00FF0000 and fails.
    return (inverted & (inverted + 1)) == 0;
}

// With mask byte 240, address byte 20 gives 16: gateway byte 17 matches, 33 gives 32 and fails.
bool gatewayInNetwork(const uint8_t a[4], const uint8_t m[4], const uint8_t g[4])
{
    for (int i = 0; i < 4; ++i)
        if ((m[i] & g[i]) != (m[i] & a[i]))
            return false;
    return true;
}

QString dotted(const uint8_t a[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
}

QString autoAddress(const uint8_t recorder[4])
{
    uint8_t a[4];
    std::memcpy(a, recorder, 4);
    a[3] = a[3] < 255 ? uint8_t(a[3] + 1) : uint8_t(a[3] - 1);
    return dotted(a);
}

QByteArray passwordForm(const QString& deviceName, const QByteArray& password)
{
    if (deviceName == QLatin1String("Dahua") || deviceName == QLatin1String("Jovision") ||
        deviceName == QLatin1String("Hikvision"))
        return password;
    return password.toBase64();
}

}   // namespace digital
