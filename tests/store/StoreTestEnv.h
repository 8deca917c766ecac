// Shared fixture of the store tests: a fresh application folder per test,
// an event recorder and a scriptable stand-in for the device engine.
#pragma once

#include "KessaEvents.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/IDeviceEngineLinks.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"
#include "store/CoreHelpers.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <thread>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace storetest {

struct Event
{
    int type, kind;
    intptr_t v1, v2, v3;
    std::string text;  // value 4 as text, for the database-error event
};

class EventRecorder
{
public:
    static EventRecorder& get()
    {
        static EventRecorder recorder;
        return recorder;
    }
    void install()
    {
        clear();
        kessa::CMessageBroker::Instance()->setEventCallback(&EventRecorder::callback, this);
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.clear();
    }
    std::vector<Event> events()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }
    int count(int type, int kind)
    {
        int n = 0;
        for (const Event& e : events())
            n += e.type == type && e.kind == kind;
        return n;
    }
    std::function<void(const Event&)> onEvent;

private:
    static void callback(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t, intptr_t, void* user)
    {
        auto* self = static_cast<EventRecorder*>(user);
        Event e{type, kind, v1, v2, v3, {}};
        if (type == KESSA_CLIENT_EVENT_MESSAGE && v4)
            e.text = reinterpret_cast<const char*>(v4);
        if (self->onEvent)
            self->onEvent(e);
        std::lock_guard<std::mutex> lock(self->m_lock);
        self->m_events.push_back(e);
    }
    std::mutex m_lock;
    std::vector<Event> m_events;
};

// Records what the data centre asks of the engine. A removal is answered
// from another thread with removalAnswer, or not at all when answerRemoval is off.
class FakeEngine : public kessa::IDeviceEngineLinks
{
public:
    bool ping(const QString&, int) override
    {
        if (onPing)
            onPing();
        return pingAnswer;
    }
    void addReachableDevice(int id) override { note("reachable", id); }
    void addUnreachableDevice(int id) override { note("unreachable", id); }
    void reloginDevice(int id) override { note("relogin", id); }
    void reserveLiveWindow(int id) override { note("window", id); }
    void prepareRouter() override { note("router", 0); }
    void startLinkCheck() override { note("linkcheck", 0); }
    void startRecordThread() override { note("recordthread", 0); }
    void closeDeviceForRemoval(int id) override
    {
        note("close", id);
        if (!answerRemoval)
            return;
        const int result = removalAnswer;
        const int answered = answerFor >= 0 ? answerFor.load() : id;
        QThread* t = QThread::create([answered, result] { kessa::CDataCenter::Instance()->finishRemoval(answered, result); });
        t->start();
        t->wait();
        delete t;
    }
    int calls(const std::string& what, int id = -1)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        int n = 0;
        for (const auto& c : m_calls)
            n += c.first == what && (id < 0 || c.second == id);
        return n;
    }
    std::function<void()> onPing;
    std::atomic<bool> pingAnswer{true};
    std::atomic<bool> answerRemoval{true};
    std::atomic<int> removalAnswer{0};
    std::atomic<int> answerFor{-1};  // the device the answer names; -1 the one being removed

private:
    void note(const std::string& what, int id)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.emplace_back(what, id);
    }
    std::mutex m_lock;
    std::vector<std::pair<std::string, int>> m_calls;
};

// Asks, from inside a callback or an engine call, whether the core holds a
// lock there: the given call runs on a thread of its own and is waited for a
// while. A call still blocked then counts as blocked; it ends by itself once
// the lock is given up, and join() collects it, so a held lock fails the
// test instead of hanging it.
class LockProbe
{
public:
    explicit LockProbe(int waitMs = 2000) : m_waitMs(waitMs) {}
    ~LockProbe() { join(); }
    void check(std::function<void()> call)
    {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_threads.emplace_back([call, done] {
                call();
                done->set_value();
            });
        }
        ++checks;
        if (finished.wait_for(std::chrono::milliseconds(m_waitMs)) != std::future_status::ready)
            ++blocked;
    }
    void join()
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            threads.swap(m_threads);
        }
        for (std::thread& t : threads)
            t.join();
    }
    std::atomic<int> checks{0};
    std::atomic<int> blocked{0};

private:
    const int m_waitMs;
    std::mutex m_lock;
    std::vector<std::thread> m_threads;
};

inline Kessa_UserInfo userRecord(const char* name, int kind = 0)
{
    Kessa_UserInfo u;
    std::memset(&u, 0, sizeof u);
    std::strncpy(u.Name, name, sizeof u.Name - 1);
    u.AccountKind = kind;
    u.Type = 1;
    u.Right = 0x3;
    return u;
}

inline Kessa_DeviceInfo deviceRecord(const char* name, const char* address, int group = 0, const char* password = "pw")
{
    Kessa_DeviceInfo d;
    Kessa_InitDeviceInfo(&d);
    std::strncpy(d.Name, name, sizeof d.Name - 1);
    std::strncpy(d.Address, address, sizeof d.Address - 1);
    std::strncpy(d.Password, password, sizeof d.Password - 1);
    d.GroupID = group;
    return d;
}

// A query on a store file through a connection of its own.
inline QVariant scalar(const QString& file, const QString& sql)
{
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return value;
}

// Statements run in order on a store file through a connection of its own;
// false at the first that fails (or when the file does not open).
inline bool execute(const QString& file, std::initializer_list<const char*> statements)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            ok = true;
            for (const char* sql : statements)
                if (!q.exec(QString::fromUtf8(sql))) {
                    ok = false;
                    break;
                }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("edit"));
    return ok;
}

class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        kessa::CCoreSettings::setApplicationFolder(m_dir.path());
        EventRecorder::get().install();
    }
    void TearDown() override
    {
        kessa::CDataCenter::UnInstance();
        kessa::CDataCenter::setRemovalWaitMs(-1);
        kessa::CDeviceInfoManager::UnInstance();
        kessa::CUserInfoManager::UnInstance();
        EventRecorder::get().onEvent = nullptr;
    }

    QString app() const { return m_dir.path(); }
    kessa::CDataCenter* dc()
    {
        kessa::CDataCenter* d = kessa::CDataCenter::Instance();
        d->setEngineLinks(&engine);
        return d;
    }
    QString userFolder(const char* name, int kind = 0) const
    {
        return app() + (kind == 0 ? QStringLiteral("/data/users/") : QStringLiteral("/data/cloudusers/")) + QLatin1String(name);
    }
    // As the login export does: select the user, make the folder, load.
    void login(const char* name, int kind = 0, bool makeFolder = true, int rights = 0x3)
    {
        Kessa_UserInfo user = userRecord(name, kind);
        user.Right = rights;
        dc()->setUserFolder(user);
        if (makeFolder)
            QDir().mkpath(userFolder(name, kind));
        dc()->startLoadThread();
        ASSERT_TRUE(dc()->waitForLoader(10000));
    }

    QTemporaryDir m_dir;
    FakeEngine engine;
};

} // namespace storetest
