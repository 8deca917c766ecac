// The digital channel record's layout and the sums of its page and dialogs
// without widgets: slot packing on delete, decode levels, device type names,
// the remote network dialog's address checks, "Auto" and password forms.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace digital {

constexpr int kRecordSize = 1239336;
constexpr int kChannelCountAt = 4, kFirstChannelAt = 8, kDecodeLevelsAt = 12, kDecodeValueAt = 40;
constexpr int kBlocksAt = 296, kBlockSize = 19356, kMaxChannels = 64;
constexpr int kEnableAt = 0, kLinkModeAt = 4, kTourTimeAt = 8, kConnectedAt = 12, kTimeSyncAt = 16;
constexpr int kSlotsAt = 20, kSlotSize = 604, kSlots = 32;
constexpr int kTimeModeAt = 1239080;
// Fields of one remote configuration.
constexpr int kTourMemberAt = 0, kUserAt = 1, kPasswordAt = 65, kAddressAt = 129, kAddressWidth = 131;
constexpr int kProtocolAt = 260, kPortAt = 264, kRemoteChannelAt = 268, kNameAt = 276, kTypeAt = 340,
              kStreamAt = 344;
constexpr int kTextWidth = 64;

inline long long blockAt(int k) { return kBlocksAt + (long long)k * kBlockSize; }
inline long long slotAt(int k, int slot) { return blockAt(k) + kSlotsAt + (long long)slot * kSlotSize; }

// The type column's text: the six names, the number for any other value.
QString deviceTypeName(int type);
// The decode list's item of a channel's value: the first of the seven levels
// it does not exceed (unsigned), -1 when it exceeds them all.
int decodeIndex(const uint32_t levels[7], uint32_t value);

// Removes the configuration in `slot` of block k: the other used slots keep
// their order packed from slot 0, the rest is zeroed; the connected number
// follows its configuration (0 when it was the one removed). False for a
// slot out of range.
bool deleteSlot(char* record, int size, int k, int slot);

// The remote network dialog's form.
// Reads "a.b.c.d": false when a number is missing, not a number or above 255.
bool readAddress(const QString& text, uint8_t out[4]);
bool isContiguousMask(const uint8_t mask[4]);
bool gatewayInNetwork(const uint8_t address[4], const uint8_t mask[4], const uint8_t gateway[4]);
// "Auto": the recorder's address with its last number one up while below 255, else one down.
QString autoAddress(const uint8_t recorder[4]);
// The password as the recorder reads it: plain for the three makers named, else Base64.
QByteArray passwordForm(const QString& deviceName, const QByteArray& password);
QString dotted(const uint8_t address[4]);

}   // namespace digital
