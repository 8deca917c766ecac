// What the playback panels share: the record type choice with its colour
// swatches, the type colours, and the record texts of the file list.
#pragma once

#include "KessaClient.h"

#include <QColor>
#include <QList>
#include <QString>

class QComboBox;


namespace PlaybackTypes {

// Fills a record type choice: "All", "IOAlarm", "MotionAlarm", "Regular",
// "Manual" with their codes 0-4 under Qt::UserRole; starts on "All".
void fillRecordTypes(QComboBox* box);
// The colour that marks a record type (1-4; any other value as manual).
QColor recordTypeColor(int type);
// The name of a record type 0-4; other values give "Unknown".
QString recordTypeText(int type);
// A file size in KiB as the list shows it.
QString sizeText(qint64 kib);
// A record length in seconds as the list shows it.
QString lengthText(qint64 seconds);
// The channel key of a pane: device id low 24 bits, channel high 8 bits.
inline long channelKey(long deviceId, int channel) { return long((deviceId & 0xFFFFFF) | (long(channel & 0xFF) << 24)); }

} // namespace PlaybackTypes
