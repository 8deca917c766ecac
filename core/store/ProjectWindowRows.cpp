/*
 * Writes, reads and deletes the ProjectVideo rows that hold the windows of one project, for stores
 * that name their key column themselves. Inserting and updating run inside inTransaction(), with
 * the caller's finish() as the last step, so the caller's own statement and the window rows are
 * committed together. The QSqlDatabase parameters are handles to one shared connection, so copying
 * them opens nothing new.
 */
#include "store/ProjectWindowRows.h"

#include <QSqlQuery>
#include <QVariant>

namespace kessa {

namespace {

bool inTransaction(QSqlDatabase& db, const std::function<bool()>& body)
{
    if (!db.isOpen() || !db.transaction())
        return false;
    // A false body or a failed commit both lead to the rollback, so true means the changes are
    // committed.
    if (body() && db.commit())
        return true;
    db.rollback();
    return false;
}

} // namespace

bool insertProjectRows(QSqlDatabase db, const char* keyColumn, int key, const ProjectWindows& windows,
                       const std::function<bool()>& finish)
{
    return inTransaction(db, [&] {
        QSqlQuery query(db);
        // A column name cannot be a bound value, so it is put into the SQL text; the values are
        // bound.
        if (!query.prepare(QStringLiteral("INSERT INTO ProjectVideo (%1, WndNo, DeviceID, Channel, Stream, isValid) "
                                          "VALUES (?, ?, ?, ?, ?, ?)").arg(QLatin1String(keyColumn))))
            return false;
        // Every window gets a row, unused ones included, because updateProjectRows() changes
        // existing rows and adds none. The statement is prepared once; after each exec()
        // addBindValue() starts again at the first placeholder.
        for (int n = 0; n < KESSA_PROJECT_WINDOWS; ++n) {
            const Kessa_ProjectWindow& w = windows[n];
            query.addBindValue(key);
            query.addBindValue(n);
            query.addBindValue(w.DeviceID);
            query.addBindValue(w.Channel);
            query.addBindValue(w.Stream);
            query.addBindValue(int(w.isValid));
            if (!query.exec())
                return false;
        }
        // Runs after all window rows; returning false undoes them.
        return finish();
    });
}

bool updateProjectRows(QSqlDatabase db, const char* keyColumn, int key, const ProjectWindows& windows,
                       const std::function<bool()>& finish)
{
    return inTransaction(db, [&] {
        QSqlQuery query(db);
        if (!query.prepare(QStringLiteral("UPDATE ProjectVideo SET DeviceID = ?, Channel = ?, Stream = ?, isValid = ? "
                                          "WHERE %1 = ? AND WndNo = ?").arg(QLatin1String(keyColumn))))
            return false;
        for (int n = 0; n < KESSA_PROJECT_WINDOWS; ++n) {
            const Kessa_ProjectWindow& w = windows[n];
            // Binding follows the placeholders, so here the key and window number come last,
            // unlike in the insert.
            query.addBindValue(w.DeviceID);
            query.addBindValue(w.Channel);
            query.addBindValue(w.Stream);
            query.addBindValue(int(w.isValid));
            query.addBindValue(key);
            query.addBindValue(n);
            if (!query.exec())
                return false;
        }
        return finish();
    });
}

void readProjectRows(QSqlDatabase db, const char* keyColumn, int key, ProjectWindows& windows)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT * FROM ProjectVideo WHERE %1 = ?").arg(QLatin1String(keyColumn)));
    query.addBindValue(key);
    // A failed query leaves the windows as the caller set them, as does a missing row, so the
    // caller has to initialise them.
    if (!query.exec())
        return;
    while (query.next()) {
        const int n = query.value(2).toInt();
        // WndNo is used as an array index, so a row outside the range is skipped.
        if (n < 0 || n >= KESSA_PROJECT_WINDOWS)
            continue;
        Kessa_ProjectWindow& w = windows[n];
        w.DeviceID = query.value(3).toInt();
        w.Channel = query.value(4).toInt();
        w.Stream = query.value(5).toInt();
        // Any non-zero value, but not NULL, becomes 1.
        w.isValid = query.value(6).toInt() != 0 ? 1 : 0;
    }
}

bool deleteProjectRows(QSqlDatabase db, const char* projectKeyColumn, const char* keyColumn, int key)
{
    // Takes two column names because the tables may call the key differently. An id without rows
    // is no error: deleting nothing still succeeds.
    QSqlQuery project(db);
    project.prepare(QStringLiteral("DELETE FROM Projects WHERE %1 = ?").arg(QLatin1String(projectKeyColumn)));
    project.addBindValue(key);
    if (!project.exec())
        return false;
    QSqlQuery rows(db);
    rows.prepare(QStringLiteral("DELETE FROM ProjectVideo WHERE %1 = ?").arg(QLatin1String(keyColumn)));
    rows.addBindValue(key);
    return rows.exec();
}

} // namespace kessa
