// The record disks both record pages offer: mount points of mounted, real
// file systems this user may write to, checked without writing anything.
// The system disk is the volume mounted on "/"; on a machine with no other
// disk the application's data folder stands for that volume. A root holding
// "," is never offered (the disk keys join roots with it). Tests replace the list.
#pragma once

#include <QList>
#include <QString>

#include <functional>

struct RecordDisk {
    QString root;          // mount point, or a folder a test gave
    bool systemDisk = false;
    bool spaceKnown = false;
    quint64 totalBytes = 0;
    quint64 freeBytes = 0; // what this user may still write (f_bavail)
};

namespace RecordDisks {

// The usable disks, in mount-table order.
QList<RecordDisk> list();
// Total and free bytes of the volume holding root (a test's list answers
// for its own disks); false when unknown.
bool space(const QString& root, quint64* total, quint64* freeBytes);

// Tests: a list of their own instead of the mount table (empty function: back to the table).
void setProvider(std::function<QList<RecordDisk>()> provider);
// The volume's own figures, by statvfs, whatever a test's list says.
bool volumeSpace(const QString& root, quint64* total, quint64* freeBytes);
// One entry for a folder, sized by statvfs, marked as the system disk or not.
RecordDisk folderDisk(const QString& folder, bool systemDisk);

} // namespace RecordDisks
