// The run status of the tray program Calendo, the key "Calendo/RunStatus"
// of the application-level "config.ini" that both programs read and write
// through the one INI store (a fresh read each time, so each sees the
// other's writes).
#pragma once

#include <QString>

namespace CalendoRunStatus {

enum Value { NotStarted = 0, Start = 1, LoggingIn = 2, LoginFailed = 3, NoPower = 4, Running = 5, Stopping = 6,
             Stopped = 7 };

constexpr const char* kKey = "Calendo/RunStatus";

// The value in the file at path; missing (no key, no file, no number) when absent.
int read(const QString& path, int missing);
bool write(const QString& path, int value);

// The page's look: every value but 0 and 7 counts as running.
inline bool isRunning(int value) { return value != NotStarted && value != Stopped; }

// "Run status" and the value's word, each translated on its own.
QString text(int value);

// What the running Calendo found of its record disks (KessaRecordDiskState),
// the key "Calendo/DiskState" beside the run status; -1 not known yet.
constexpr const char* kDiskKey = "Calendo/DiskState";
int readDisk(const QString& path);
bool writeDisk(const QString& path, int state);
// The words for a disk state that keeps Calendo from recording; empty for a usable disk.
QString diskText(int state);

} // namespace CalendoRunStatus
