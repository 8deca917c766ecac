// The fixture of the local recording tests through the real core and the
// device simulator: a client logged in as the administrator over a
// temporary application folder whose disk reports plenty of room, with
// helpers that wait for events, files and index rows.
#pragma once

#include "../players/VideoPackets.h"
#include "RoadTestSupport.h"

#include "DevSim.h"
#include "KessaClient.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/CMonitorHandle.h"
#include "api/CPlayWindowInfo.h"
#include "engine/CLoginDeviceMdl.h"
#include "engine/DiskSpace.h"
#include "store/CDeviceInfoManager.h"
#include "store/CCoreSettings.h"
#include "store/CRecordSettingManager.h"
#include "store/CStorageManager.h"
#include "store/CUserInfoManager.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

using namespace kessa;

namespace recordtest {

inline bool eventually(const std::function<bool()>& condition, int seconds = 60)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline int videoPacketsOf(const QString& path)
{
    return kessa_test::videoPacketsOf(path.toLocal8Bit().toStdString());
}

// A window schedule that records the window all day on the first weekday entry.
inline Kessa_WindowRecordSchedule allDaySchedule(int window)
{
    Kessa_WindowRecordSchedule schedule;
    std::memset(&schedule, 0, sizeof schedule);
    schedule.Enable = 1;
    schedule.DaysOfWeek = 1;
    schedule.bDaysWeek = 1;
    schedule.End = 86399;
    schedule.Wnd = window;
    return schedule;
}

class LocalRecordSim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CCoreSettings::setApplicationFolder(m_dir.path());
        LoginTiming timing;
        timing.reloginPauseMs = 20;
        timing.reloginPingMs = 200;
        CLoginDeviceMdl::setTiming(timing);
        devsim::Simulator::instance().reset(true);
        devsim::Simulator::instance().setConnectTimeoutMs(100);
        setDiskSpaceProvider([](const std::string&) { return int64_t(100000); });
        m_records = m_dir.path() + QStringLiteral("/Records/RecordFiles");
        startClient();
    }
    // 0 the main program, 1 the record-plan program.
    virtual int clientKind() const { return 0; }
    // Init and the administrator's login until the stores are loaded; the
    // temporary folder is the record disk with a reserve of 5,000 MB.
    void startClient()
    {
        m_done = false;
        sink.clear();
        if (clientKind() == 1) {
            const QString user = m_dir.path() + QStringLiteral("/data/users/admin");
            QDir().mkpath(user);
            auto file = CCoreSettings::open(user);
            file->setValue(QStringLiteral("Calendo/DiskNo"), m_dir.path());
            file->setValue(QStringLiteral("Calendo/DiskReserveSpace"), 5);
            file->setValue(QStringLiteral("Calendo/OverWrite"), false);
            file->sync();
        }
        Kessa_Client_Init(0, &roadtest::EventSink::callback, &sink, clientKind());
        ASSERT_EQ(Kessa_Client_UserLogin("admin", "qelto", 0, nullptr), 1);
        ASSERT_TRUE(sink.waitForEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED));
        CRecordSettingManager* settings = CRecordSettingManager::Instance();
        std::lock_guard<std::mutex> lock(settings->lock());
        settings->recordDisks = {m_dir.path().toStdString()};
        settings->reserveSpace = 5000;
    }
    void TearDown() override
    {
        uninit();
        setDiskSpaceProvider({});
        devsim::Simulator::instance().reset(true);
        CLoginDeviceMdl::setTiming(LoginTiming{});
    }
    void uninit()
    {
        if (m_done)
            return;
        m_done = true;
        Kessa_Client_UnInit();
        CDeviceInfoManager::UnInstance();
        CUserInfoManager::UnInstance();
    }
    int count(int type, int kind)
    {
        int n = 0;
        for (const roadtest::Event& e : sink.events())
            n += e.type == type && e.kind == kind;
        return n;
    }
    int addOnline(const char* address, int port = 34567, int vendor = 0)
    {
        const char* password = std::string(address) == "127.0.0.13" ? devsim::kChangedPassword : devsim::kFactoryPassword;
        const int id = Kessa_Client_AddDeviceByIP(address, port, "admin", password, vendor, nullptr, 0);
        EXPECT_GT(id, 0) << address;
        EXPECT_TRUE(eventually([&] { return CDataCenter::Instance()->getDeviceStatus(id) == 2; })) << address;
        return id;
    }
    // The device online and its channel 0 shown in the window (windows
    // opened in order from 0, each shown once).
    int onlineInWindow(const char* address, int port, int vendor, int window)
    {
        const int dev = addOnline(address, port, vendor);
        Kessa_Client_CreatePlayWindow(0, window, 0);
        Kessa_Client_StartPreview(dev, window, 0, 0, 0);
        EXPECT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN) > window; }));
        return dev;
    }
    void openAndShow(int device, int window)
    {
        Kessa_Client_CreatePlayWindow(0, window, 0);
        Kessa_Client_StartPreview(device, window, 0, 0, 0);
        ASSERT_TRUE(eventually([&] { return count(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN) > 0; }));
    }
    // The single recording file of the window's folder once it holds a few key frames.
    QString growingFile(int window, const QString& sub = QString())
    {
        QString found;
        EXPECT_TRUE(eventually([&] {
            const QDir dir(m_records + sub + QStringLiteral("/%1").arg(window + 1));
            const QFileInfoList files = dir.entryInfoList(QDir::Files);
            if (files.size() != 1 || files[0].size() < 200 * 1024)
                return false;
            found = files[0].absoluteFilePath();
            return true;
        })) << "no recording grows";
        return found;
    }
    QList<RecordFileEntry> rows(int device, int channel = 0)
    {
        QList<RecordFileEntry> out;
        CStorageManager::Instance()->queryRecordFiles(device, channel, 0, INT32_MAX, &out, 0);
        return out;
    }

    QTemporaryDir m_dir;
    QString m_records;
    roadtest::EventSink sink;
    bool m_done = false;
};

} // namespace recordtest
