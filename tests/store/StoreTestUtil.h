// Helpers of the store tests: a scratch data folder, a side connection to
// look at a database file, and a recorder of core events.
#pragma once

#include "api/CMessageBroker.h"

#include <QDir>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace stores2 {

// Runs statements on a database file through a connection of its own.
class SideConnection
{
public:
    explicit SideConnection(const QString& path)
        : m_name(QStringLiteral("side-%1").arg(quintptr(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~SideConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        const bool ok = q.exec(sql);
        if (!ok)
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return ok;
    }
    int count(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        if (!q.exec(sql) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

private:
    QString m_name;
};

struct Event
{
    int type, kind;
    intptr_t v[6];
};

// Collects core events while alive; see() runs on the raising thread.
class EventRecorder
{
public:
    explicit EventRecorder(std::function<void(const Event&)> see = {}) : m_see(std::move(see))
    {
        kessa::CMessageBroker::Instance()->setEventCallback(&EventRecorder::callback, this);
    }
    ~EventRecorder() { kessa::CMessageBroker::Instance()->setEventCallback(nullptr, nullptr); }
    std::vector<Event> events(int type, int kind)
    {
        QMutexLocker locker(&m_lock);
        std::vector<Event> out;
        for (const Event& e : m_events)
            if (e.type == type && e.kind == kind)
                out.push_back(e);
        return out;
    }

private:
    static void callback(int type, int kind, intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e,
                         intptr_t f, void* user)
    {
        auto* self = static_cast<EventRecorder*>(user);
        const Event ev{type, kind, {a, b, c, d, e, f}};
        if (self->m_see)
            self->m_see(ev);
        QMutexLocker locker(&self->m_lock);
        self->m_events.push_back(ev);
    }
    QMutex m_lock;
    std::vector<Event> m_events;
    std::function<void(const Event&)> m_see;
};

} // namespace stores2
