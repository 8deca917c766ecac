// The device list backup file "devices.backup": one SQL insert line per row
// of every "Devices…" table of devices.db. The import does not run the
// lines: it parses each, checks table and columns against the real schema
// and inserts with bound values, so a line can only ever add a row.
#ifndef KESSA_CDEVICELISTBACKUP_H
#define KESSA_CDEVICELISTBACKUP_H

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace kessa {

constexpr const char* kDeviceBackupFile = "devices.backup";

// 0 written, -1 the file cannot be opened for writing. An invalid database
// (cloud mode) writes an empty file.
int exportDeviceList(QSqlDatabase db, const QString& folder);
// 0 read (whatever became of its lines), -1 missing or unreadable file.
int importDeviceList(QSqlDatabase db, const QString& folder);

// One parsed line: table, column names and the values to bind.
struct DeviceBackupLine
{
    QString table;
    QStringList columns;
    std::vector<QVariant> values;
};

// The line for one row; false when a text holds CR or LF (no line can carry it).
bool formatDeviceBackupLine(const QString& table, const QSqlRecord& row, QString* line);
// Parses a line as the export writes it; false when it does not parse.
bool parseDeviceBackupLine(const QString& line, DeviceBackupLine* out);

} // namespace kessa

#endif
