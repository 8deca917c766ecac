/*
 * Runs the core against the device simulator and turns its callbacks into logs that a test can
 * wait on and query. The callbacks append copies to the event and position logs under m_lock and
 * then signal m_changed; waitFor rechecks its condition on that signal or after a short timeout.
 * The helpers for adding devices and searching records issue a core call and then wait for the
 * events that answer it. SetUp must finish first, since it logs the operator in and creates the
 * play windows.
 */
#include "PlaybackSimEnv.h"

#include "CoreEvent.h"

#include "../devsim/DecodeCheck.h"

#include "Fluvio.h"
#include "engine/CLoginDeviceMdl.h"
#include "media/CPlaybackSession.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CStorageManager.h"
#include "store/CUserInfoManager.h"

#include <QDateTime>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

using namespace kessa;

namespace playbacktest {

void PlaybackSim::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    // Set before the core is initialised, so that it starts with this test's temporary folder.
    CCoreSettings::setApplicationFolder(m_dir.path());
    devsim::Simulator::instance().reset(true);
    Kessa_Client_Init(0, &PlaybackSim::onEvent, this, 0);
    ASSERT_EQ(Kessa_Client_UserLogin("admin", "qelto", 0, nullptr), 1);
    ASSERT_TRUE(waitEvents(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED, 1));
    // Creates four windows, numbered 256 to 259.
    for (int w = 256; w < 260; ++w)
        Kessa_Client_CreatePlayWindow(w, 0, 1);
}

void PlaybackSim::TearDown()
{
    // The core holds this fixture as its callback user pointer, so it is shut down first, while
    // the logs and the lock still exist.
    Kessa_Client_UnInit();
    CStorageManager::UnInstance();
    CDeviceInfoManager::UnInstance();
    CUserInfoManager::UnInstance();
    // The download step, the simulator and the playback clock outlive the fixture, so they are put
    // back for the next test.
    devsim::Simulator::setDownloadStepMs(20);
    devsim::Simulator::instance().reset(true);
    CPlaybackSession::setClock({});
}

void KESSA_CALL PlaybackSim::onEvent(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                                     intptr_t v5, intptr_t v6, void* user)
{
    auto* self = static_cast<PlaybackSim*>(user);
    Event e = kessa_test::coreEvent<Event>(type, kind, v1, v2, v3, v4, v5, v6);
    // Value 4 is a pointer here. The record is copied during the callback because the log is read
    // later, when the pointer may no longer be valid.
    if (type == KESSA_CLIENT_EVENT_DEVICE && kind == KESSA_DEVICE_RECORD_FOUND && v4)
        std::memcpy(&e.record, reinterpret_cast<const void*>(v4), sizeof e.record);
    if (type == KESSA_CLIENT_EVENT_MEDIA && kind >= KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS
        && kind <= KESSA_MEDIA_DOWNLOAD_TIME_STATE) {
        if (v4)
            e.text4 = reinterpret_cast<const char*>(v4);
        // Value 5 is read as text for the two progress kinds only; for the other download kinds it
        // stays a plain number in v.
        if ((kind == KESSA_MEDIA_DOWNLOAD_FILE_PROGRESS || kind == KESSA_MEDIA_DOWNLOAD_TIME_PROGRESS) && v5)
            e.text5 = reinterpret_cast<const char*>(v5);
    }
    // The hook is copied under the lock but called without it, so it may block or call events()
    // without deadlocking on m_lock. While it runs, the event is not yet in the log.
    std::function<void(const Event&)> hook;
    {
        std::lock_guard<std::mutex> lock(self->m_lock);
        hook = self->m_beforeLog;
    }
    if (hook)
        hook(e);
    {
        std::lock_guard<std::mutex> lock(self->m_lock);
        self->m_events.push_back(e);
    }
    self->m_changed.notify_all();
}

void KESSA_CALL PlaybackSim::onPosition(int window, int position, int low, int high, void* user)
{
    auto* self = static_cast<PlaybackSim*>(user);
    // Both halves go through uint32_t first to prevent sign extension. With low = -1 and high = 1
    // the result is 8589934591; a sign-extended low would turn it into -1.
    const int64_t played = int64_t(uint64_t(uint32_t(low)) | (uint64_t(uint32_t(high)) << 32));
    {
        std::lock_guard<std::mutex> lock(self->m_lock);
        self->m_positions.push_back({window, position, played, std::chrono::steady_clock::now()});
    }
    self->m_changed.notify_all();
}

// The simulator must know the device before the core is told to connect to it.
int PlaybackSim::addDevice(const devsim::DeviceProfile& profile, int vendor)
{
    EXPECT_GT(devsim::Simulator::instance().addDevice(profile), 0);
    return addDevice(profile.address.c_str(), profile.port, vendor, profile.password.c_str());
}

int PlaybackSim::addDevice(const char* address, int port, int vendor, const char* password)
{
    // The checks below do not stop the test, so the id is returned even when adding or logging in
    // failed.
    const int id = Kessa_Client_AddDeviceByIP(address, port, "admin", password, vendor, nullptr, 0);
    EXPECT_GT(id, 0) << address;
    EXPECT_TRUE(waitEvents(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_ONLINE, 1,
                           [&](const Event& e) { return e.v[0] == id && e.v[2] == 1; }))
        << address;
    return id;
}

// Returns copies in order of arrival, so callers can go through them without holding the lock.
std::vector<Event> PlaybackSim::events(int type, int kind)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<Event> out;
    for (const Event& e : m_events)
        if (e.type == type && e.kind == kind)
            out.push_back(e);
    return out;
}

int PlaybackSim::count(int type, int kind, std::function<bool(const Event&)> also)
{
    int n = 0;
    // The filter runs on copies with m_lock released; an empty filter counts every event of the
    // kind.
    for (const Event& e : events(type, kind))
        n += !also || also(e);
    return n;
}

bool PlaybackSim::waitFor(std::function<bool()> condition, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        // Conditions usually call count() or events(), which take m_lock themselves, so the lock
        // must be released around the call. A signal that comes between this check and the wait is
        // missed, which costs at most the 20 ms timeout.
        lock.unlock();
        const bool met = condition();
        lock.lock();
        if (met)
            return true;
        if (std::chrono::steady_clock::now() >= end) {
            lock.unlock();
            // One last look catches a change made since the check above.
            return condition();
        }
        // Woken by every event; conditions on the core's state are looked at again soon.
        m_changed.wait_for(lock, std::chrono::milliseconds(20));
    }
}

// Here n is the total in the log since the last clear(), not the number of new events. To wait for
// new ones, add the earlier count, as search() does.
bool PlaybackSim::waitEvents(int type, int kind, int n, std::function<bool(const Event&)> also, int seconds)
{
    return waitFor([&] { return count(type, kind, also) >= n; }, seconds);
}

std::vector<Position> PlaybackSim::positions(int window)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<Position> out;
    for (const Position& p : m_positions)
        if (p.window == window)
            out.push_back(p);
    return out;
}

void PlaybackSim::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.clear();
    m_positions.clear();
}

int64_t PlaybackSim::dayStart(int offset)
{
    // Local midnight is found by calendar day, so days of 23 or 25 hours at clock changes come out
    // right.
    return QDateTime(QDate::currentDate().addDays(offset), QTime(0, 0)).toSecsSinceEpoch();
}

std::vector<Kessa_RecordInfo> PlaybackSim::search(int device, int channel, int dayOffset, int expected)
{
    // Events already logged are skipped by position: with before = 4, reading starts at the fifth.
    // The log must therefore not be cleared during a search.
    const int before = count(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND);
    // The range ends one second before the next midnight, so it stays within the one day.
    EXPECT_EQ(Kessa_Client_QueryDeviceRecord(device, channel, dayStart(dayOffset), dayStart(dayOffset + 1) - 1, 0, 0),
              0);
    EXPECT_TRUE(waitEvents(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND, before + expected));
    std::vector<Kessa_RecordInfo> out;
    const std::vector<Event> all = events(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_RECORD_FOUND);
    // Events whose value 4 is null carry no record and are dropped, yet they count towards
    // expected, so the result can be shorter than expected.
    for (size_t i = size_t(before); i < all.size(); ++i)
        if (all[i].v[3] != 0)
            out.push_back(all[i].record);
    return out;
}

int decodedFrames(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size passed exceeds the file's length by 1024 bytes, as the whole file is fed in a
    // single call.
    FLUVIO_HANDLE parser = Fluvio_Create(nullptr, uint32_t(bytes.size() + 1024));
    Fluvio_InputData(parser, bytes.data(), uint32_t(bytes.size()));
    DecodeCheck decoder(false);
    int pictures = 0;
    while (const FLUVIO_FRAME* f = Fluvio_GetFrame(parser)) {
        // Only the bytes behind the private header go to the decoder; a video frame with nothing
        // after its header is skipped.
        if (f->kind == FLUVIO_KIND_VIDEO && f->length > f->headerLength)
            pictures += decoder.feed(f->data + f->headerLength, f->length - f->headerLength);
    }
    // Pictures the decoder still holds back come out here; without this the count could fall
    // short.
    pictures += decoder.flush();
    Fluvio_Destroy(parser);
    return pictures;
}

} // namespace playbacktest
