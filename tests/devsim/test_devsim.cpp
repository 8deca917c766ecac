// The simulator's own API: the default set, its file, logins, stream stop
// semantics and the journal.
#include "DevSim.h"
#include "KessaConfigRecords.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using devsim::Simulator;

// Drives the simulator through its public calls and checks device sets, sessions, streams, reboots
// and stored loops. The tests that use Simulator::instance() share that one object, so they begin
// with a reset and put changed time-outs back. A typical test logs in, opens a stream or changes
// the device's state, and then waits with a bound for the result. Sinks and hooks write to atomics
// or to data under a mutex, because the test thread reads them while they may still run.
TEST(DevSim, BuiltInSetAndSetFile)
{
    Simulator& sim = Simulator::instance();
    sim.reset(true);
    const auto all = sim.devices();
    ASSERT_EQ(all.size(), Simulator::builtInSet().size());
    for (const auto& d : all) {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(d.profile.address.rfind("127.", 0), 0u);
        EXPECT_EQ(d.profile.channels.size(), size_t(d.profile.analog + d.profile.digital));
        EXPECT_FALSE(d.profile.mac.empty());
        EXPECT_EQ(d.profile.password, d.profile.address == "127.0.0.13" ? devsim::kChangedPassword
                                                                         : devsim::kFactoryPassword) << d.profile.name;
    }
    EXPECT_EQ(sim.search(devsim::Family::Onvif).size(), 1u);

    // The process id keeps test runs at the same time from sharing the file.
    const auto path = std::filesystem::temp_directory_path() / ("devsim_" + std::to_string(getpid()) + ".json");
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // readSetFile opens it. The picture settings stand once at device level, and the checks expect
    // them in both channels that "analog":2 gives.
    std::ofstream(path) << R"({"devices":[{"family":"dhnet","address":"127.0.0.40","port":37777,"analog":2,
        "main":{"width":640,"height":480,"codec":"h265"}}]})";
    std::vector<devsim::DeviceProfile> set;
    ASSERT_TRUE(Simulator::readSetFile(path.string(), &set));
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].family, devsim::Family::DhNet);
    EXPECT_EQ(set[0].channels.size(), 2u);
    EXPECT_EQ(set[0].channels[1].main.codec, devsim::Codec::H265);
    EXPECT_EQ(set[0].channels[1].main.width, 640);
    EXPECT_EQ(set[0].password, devsim::kFactoryPassword) << "no password given: the factory account";
    std::ofstream(path) << "{ not json";
    EXPECT_FALSE(Simulator::readSetFile(path.string(), &set));
    std::filesystem::remove(path);

    // Only the address is set, and addDevice answers 0 in place of a device id.
    devsim::DeviceProfile outside;
    outside.address = "192.168.1.10";
    EXPECT_EQ(sim.addDevice(outside), 0) << "only loopback addresses";
}

TEST(DevSim, ClearingTheSinkAndClosingAreSynchronous)
{
    Simulator& sim = Simulator::instance();
    sim.reset(true);
    devsim::Err err;
    const int s = sim.login(devsim::Family::HcNet, devsim::LoginBy::Address, "127.0.0.16", 8000, "admin", devsim::kFactoryPassword,
                            {}, nullptr, &err);
    ASSERT_GT(s, 0);
    std::atomic<int> frames{0};
    std::atomic<bool> inside{false};
    const int id = sim.openLive(s, 0, 1, [&](const devsim::Frame& f) {
        inside = true;
        EXPECT_EQ(f.data, f.payload) << "no private header for this family";
        // The pause makes it likely that setSink below arrives while a call is running; if it
        // returned too early, inside would still be true.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++frames;
        inside = false;
    }, &err);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(waitFor([&] { return frames >= 3; }, 60000));
    ASSERT_TRUE(sim.setSink(id, nullptr));
    EXPECT_FALSE(inside);
    const int after = frames;
    // Leaves time for a late frame to show itself; the count must stay where it was when setSink
    // returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(frames, after);
    EXPECT_TRUE(sim.closeStream(id));
    // A second close or logout with the same handle must be refused, not repeated.
    EXPECT_FALSE(sim.closeStream(id));
    EXPECT_EQ(sim.logout(s), devsim::Err::Ok);
    EXPECT_EQ(sim.logout(s), devsim::Err::BadHandle);
}

TEST(DevSim, DisconnectHookFiresOnceWhenTheDeviceGoesOffline)
{
    Simulator& sim = Simulator::instance();
    sim.reset(true);
    std::atomic<int> drops{0};
    devsim::SessionHooks hooks;
    hooks.onDisconnect = [&](int) { ++drops; };
    devsim::Err err;
    const int s = sim.login(devsim::Family::Onvif, devsim::LoginBy::Address, "127.0.0.15", 80, "admin", devsim::kFactoryPassword,
                            hooks, nullptr, &err);
    ASSERT_GT(s, 0);
    const int dev = sim.sessionDevice(s);
    ASSERT_TRUE(sim.setOnline(dev, false));
    ASSERT_TRUE(waitFor([&] { return drops == 1; }));
    // The dropped session no longer leads to a device, so the lookup gives 0.
    EXPECT_EQ(sim.sessionDevice(s), 0);
    sim.setOnline(dev, true);
    // This login passes empty hooks, so it cannot add to drops; only the first session's hook
    // could.
    EXPECT_GT(sim.login(devsim::Family::Onvif, devsim::LoginBy::Address, "127.0.0.15", 80, "admin", devsim::kFactoryPassword, {},
                        nullptr, &err), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(drops, 1);
}

// A playback sends the recording's pictures in their order from a key
// frame; a seek starts again at a key frame and a speed change only changes
// the pace, so no picture arrives whose reference the viewer has not had.
TEST(DevSim, PlaybackPicturesKeepTheirReferencesThroughSeeksAndSpeeds)
{
    Simulator& sim = Simulator::instance();
    sim.reset(true);
    devsim::Err err;
    const int s = sim.login(devsim::Family::Maker, devsim::LoginBy::Address, "127.0.0.11", 34567, "admin",
                            devsim::kFactoryPassword, {}, nullptr, &err);
    ASSERT_GT(s, 0);
    devsim::DeviceView view;
    ASSERT_TRUE(sim.device(sim.sessionDevice(s), &view));
    const devsim::StreamProfile& main = view.profile.channels[1].main;
    // The sink recognises pictures by comparing bytes, so this must be the very loop that channel
    // 1 plays. The shift binds before the or: a device id of 3 gives 3 | 64 = 67.
    const auto loop = devsim::markedVideoLoop(main.width, main.height, main.codec, main.fps, view.id | 1 << 6);
    ASSERT_TRUE(loop && !loop->frames.empty());
    struct Seen {
        int index;   // in the loop, -1 none of its pictures
        bool key;
        int64_t timeMs;
    };
    std::mutex mu;
    std::vector<Seen> seen;
    const int64_t begin = 1700000000, end = begin + 600;
    const int id = sim.openPlayback(s, 1, begin, end, [&](const devsim::Frame& f) {
        if (f.kind == devsim::Frame::Audio)
            return;
        int index = -1;
        // Sizes are compared first, so memcmp never reads past the end of a loop picture. The
        // search stops at the first match, and -1 remains if there is none.
        for (size_t i = 0; i < loop->frames.size() && index < 0; ++i)
            if (loop->frames[i].data.size() == f.payloadSize &&
                std::memcmp(loop->frames[i].data.data(), f.payload, f.payloadSize) == 0)
                index = int(i);
        // Locked only after the search, so that count() is not held up by it.
        std::lock_guard<std::mutex> lock(mu);
        seen.push_back({index, f.kind == devsim::Frame::Key, f.timeMs});
    }, nullptr, &err);
    ASSERT_GT(id, 0);
    auto count = [&] {
        std::lock_guard<std::mutex> lock(mu);
        return seen.size();
    };
    using Action = devsim::Simulator::PlayAction;
    // Seeks are mixed with speed changes, so the second one comes during Fast and the last one,
    // which goes back, during Slow.
    const struct {
        Action action;
        int value;
    } steps[] = {{Action::Seek, 100}, {Action::Fast, 1}, {Action::Seek, 300}, {Action::Fast, 2},
                 {Action::Normal, 0}, {Action::Slow, 1}, {Action::Seek, 50},  {Action::Normal, 0}};
    ASSERT_TRUE(waitFor([&] { return count() >= 10; }, 60000));
    for (const auto& step : steps) {
        ASSERT_EQ(sim.controlPlayback(id, step.action, step.value), devsim::Err::Ok);
        // Counted after the control call returns: with 12 pictures seen, the loop waits for 22.
        // Each step thus leaves pictures to check before the next one begins.
        const size_t from = count();
        ASSERT_TRUE(waitFor([&] { return count() >= from + 10; }, 60000));
    }
    // Closed before mu is taken, since the sink locks mu too: a close that waits for a running
    // sink call could not finish if this thread held it.
    EXPECT_TRUE(sim.closeStream(id));
    std::lock_guard<std::mutex> lock(mu);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen[0].key && seen[0].index == 0) << "the first picture";
    int restarts = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        ASSERT_GE(seen[i].index, 0) << i << ": a picture of the channel's recording";
        if (i == 0)
            continue;
        // The recording repeats its loop, so in a loop of 50 pictures number 0 follows number 49.
        const int next = (seen[i - 1].index + 1) % int(loop->frames.size());
        const bool follows = seen[i].index == next;
        EXPECT_TRUE(follows || seen[i].key) << i << ": picture " << seen[i].index << " after " << seen[i - 1].index;
        // A seek shows as a jump in recording time: 5000 to 5040 ms is normal play, while 5000 to
        // 100000 or 300000 to 50000 is a restart.
        if (seen[i].timeMs - seen[i - 1].timeMs > 1000 || seen[i].timeMs < seen[i - 1].timeMs) {
            ++restarts;
            EXPECT_TRUE(seen[i].key) << i << ": a seek starts at a key frame";
        }
    }
    EXPECT_EQ(restarts, 3) << "one restart for each seek";
    EXPECT_EQ(sim.logout(s), devsim::Err::Ok);
}

// The version record's run time counts from the device's last start: a
// reboot begins it again.
TEST(DevSim, ARebootStartsTheRunTimeAgain)
{
    Simulator& sim = Simulator::instance();
    sim.reset(true);
    sim.setRebootMs(100);
    devsim::Err err;
    auto login = [&] {
        return sim.login(devsim::Family::HcNet, devsim::LoginBy::Address, "127.0.0.16", 8000, "admin", devsim::kFactoryPassword, {},
                         nullptr, &err);
    };
    auto runTime = [&](int session) {
        SYSTEM_VIRSION_INFO v;
        std::memset(&v, 0, sizeof v);
        size_t written = 0;
        // A failed read gives -1, which keeps the wait below going and fails the final check that
        // the run time is at least 0.
        if (sim.getConfig(session, 1, -1, reinterpret_cast<uint8_t*>(&v), sizeof v, &written) != devsim::Err::Ok)
            return -1;
        return int(v.runTime);
    };
    const int s = login();
    ASSERT_GT(s, 0);
    const int dev = sim.sessionDevice(s);
    // Run times are whole seconds: 3 of them leave room for a slow machine.
    ASSERT_TRUE(waitFor([&] { return runTime(s) >= 3; }, 10000));
    const int before = runTime(s);
    ASSERT_EQ(sim.reboot(s), devsim::Err::Ok);
    // Online alone could still be true from before the reboot; the dead session shows that the
    // device has gone down since.
    ASSERT_TRUE(waitFor([&] {
        devsim::DeviceView v;
        return sim.device(dev, &v) && v.online && sim.sessionDevice(s) == 0;
    }));
    int again = 0;
    // Tries until a login succeeds and keeps its handle in again.
    ASSERT_TRUE(waitFor([&] { return (again = login()) > 0; }));
    const int after = runTime(again);
    EXPECT_GE(after, 0);
    // The earlier reading was at least 3, so a new one of 0, 1 or 2 seconds passes.
    EXPECT_LT(after, before);
    // The simulator outlives this test, so later ones must not inherit the short reboot.
    sim.setRebootMs(2000);
}

} // namespace

// The build encodes the default set's loops into the loop folder, so that a
// first open reads them instead of waiting seconds for the encoder.
TEST(DevSim, DefaultLoopsComeFromTheBuild)
{
    const std::string folder = devsim::loopFolder();
    ASSERT_FALSE(folder.empty());
    for (const devsim::DeviceProfile& d : Simulator::builtInSet())
        for (const devsim::StreamProfile& s : {d.channels.front().main, d.channels.front().sub}) {
            // Starts as true, so the check below passes only if storeLoop itself reports that it
            // did not encode.
            bool encoded = true;
            EXPECT_TRUE(devsim::storeLoop(s.width, s.height, s.codec, s.fps, 2, folder, &encoded)) << d.name;
            EXPECT_FALSE(encoded) << d.name << " " << s.width << "x" << s.height << ": not written by the build";
        }
}

// A loop encoded once is kept for the next process; a damaged file is
// encoded again.
TEST(DevSim, LoopsAreStoredForTheNextProcess)
{
    const auto folder = std::filesystem::temp_directory_path() / ("devsim_loops_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    bool encoded = false;
    EXPECT_TRUE(devsim::storeLoop(96, 64, devsim::Codec::H265, 10, 1, folder.string(), &encoded));
    EXPECT_TRUE(encoded);
    // The same arguments again: this call must find the stored file and set encoded to false.
    EXPECT_TRUE(devsim::storeLoop(96, 64, devsim::Codec::H265, 10, 1, folder.string(), &encoded));
    EXPECT_FALSE(encoded);
    const auto file = folder / devsim::loopFileName(96, 64, devsim::Codec::H265, 10, 1);
    // Half the file keeps its name but not its contents, so finding a file by name is not enough
    // to accept it.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
    EXPECT_TRUE(devsim::storeLoop(96, 64, devsim::Codec::H265, 10, 1, folder.string(), &encoded));
    EXPECT_TRUE(encoded);
    std::filesystem::remove_all(folder);
}

// A login where nothing answers fails after the connect time-out; a device
// that comes up while a login waits is logged in.
TEST(DevSim, SilentLoginsWaitTheConnectTimeOut)
{
    Simulator& sim = Simulator::instance();
    sim.reset(false);
    sim.setConnectTimeoutMs(200);
    // All but the address stays at the defaults, which the Maker logins with port 34567 and
    // admin/admin below rely on.
    devsim::DeviceProfile profile;
    profile.address = "127.0.0.43";
    const int dev = sim.addDevice(profile);
    ASSERT_TRUE(sim.setOnline(dev, false));
    // Two kinds of silence: a device that is offline, and an address at which this test added
    // none.
    for (const char* address : {"127.0.0.43", "127.0.0.44"}) {
        devsim::Err err = devsim::Err::Ok;
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(sim.login(devsim::Family::Maker, devsim::LoginBy::Address, address, 34567, "admin", "admin", {},
                            nullptr, &err), 0);
        EXPECT_EQ(err, devsim::Err::Unreachable) << address;
        // Only a lower bound is checked, so a slow machine cannot fail it.
        EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200)) << address;
    }
    // Long enough that the login below ends because the device appears after about 50 ms, not
    // because the time runs out.
    sim.setConnectTimeoutMs(60000);
    // login blocks the test thread, so another thread has to bring the device up.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sim.setOnline(dev, true);
    });
    devsim::Err err = devsim::Err::Ok;
    // EXPECT rather than ASSERT: leaving the test here would destroy a thread that is not joined,
    // which ends the process.
    EXPECT_GT(sim.login(devsim::Family::Maker, devsim::LoginBy::Address, "127.0.0.43", 34567, "admin", "admin", {},
                        nullptr, &err), 0);
    later.join();
    sim.setConnectTimeoutMs(5000);
    sim.reset(true);
}
