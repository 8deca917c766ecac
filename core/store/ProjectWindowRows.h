// The 64 window rows that tour and view projects keep in their ProjectVideo
// tables: ProjectVideo(ID, <key column>, WndNo, DeviceID, Channel, Stream, isValid).
#ifndef KESSA_PROJECTWINDOWROWS_H
#define KESSA_PROJECTWINDOWROWS_H

#include "KessaProjectRecords.h"

#include <QSqlDatabase>

#include <functional>

namespace kessa {

using ProjectWindows = Kessa_ProjectWindow[KESSA_PROJECT_WINDOWS];

// Inserts the 64 window rows of a project and then runs finish (the
// project's own row) in one transaction: either all of it is committed or
// nothing is.
bool insertProjectRows(QSqlDatabase db, const char* keyColumn, int key, const ProjectWindows& windows,
                       const std::function<bool()>& finish);
// Updates the 64 window rows (a row that is missing stays missing) and runs
// finish, in one transaction as above.
bool updateProjectRows(QSqlDatabase db, const char* keyColumn, int key, const ProjectWindows& windows,
                       const std::function<bool()>& finish);
// Fills the windows from the project's rows; WndNo outside 0-63 is ignored
// and the last row of a WndNo wins.
void readProjectRows(QSqlDatabase db, const char* keyColumn, int key, ProjectWindows& windows);
// Deletes the project's row (from Projects) and then its window rows.
bool deleteProjectRows(QSqlDatabase db, const char* projectKeyColumn, const char* keyColumn, int key);

} // namespace kessa

#endif
