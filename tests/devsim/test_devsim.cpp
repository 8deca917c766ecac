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
#include <thread>
#include <unistd.h>

namespace {

using devsim::Simulator;

TEST(DevSim, BuiltInSetAndSetFile)
{
    Simulator& sim = Simulator::instance();
    sim.reset(true);
    const auto all = sim.devices();
    ASSERT_EQ(all.size(), Simulator::builtInSet().size());
    for (const auto& d : all) {
        EXPECT_EQ(d.profile.address.rfind("127.", 0), 0u);
        EXPECT_EQ(d.profile.channels.size(), size_t(d.profile.analog + d.profile.digital));
        EXPECT_FALSE(d.profile.mac.empty());
        EXPECT_EQ(d.profile.password, d.profile.address == "127.0.0.13" ? devsim::kChangedPassword
                                                                         : devsim::kFactoryPassword) << d.profile.name;
    }
    EXPECT_EQ(sim.search(devsim::Family::Onvif).size(), 1u);

    const auto path = std::filesystem::temp_directory_path() / ("devsim_" + std::to_string(getpid()) + ".json");
    std::ofstream(path) << R"({"devices":[{"family":"dhnet","address":"127.0.0.40","port":37777,"analog":2,
        "main":{"width":640,"height":480,"codec":"h265"}}]})";
    std::vector<devsim::DeviceSpec> set;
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

    devsim::DeviceSpec outside;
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
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ++frames;
        inside = false;
    }, &err);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(waitFor([&] { return frames >= 3; }, 60000));
    ASSERT_TRUE(sim.setSink(id, nullptr));
    EXPECT_FALSE(inside);
    const int after = frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(frames, after);
    EXPECT_TRUE(sim.closeStream(id));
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
    EXPECT_EQ(sim.sessionDevice(s), 0);
    sim.setOnline(dev, true);
    EXPECT_GT(sim.login(devsim::Family::Onvif, devsim::LoginBy::Address, "127.0.0.15", 80, "admin", devsim::kFactoryPassword, {},
                        nullptr, &err), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(drops, 1);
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
    ASSERT_TRUE(waitFor([&] {
        devsim::DeviceView v;
        return sim.device(dev, &v) && v.online && sim.sessionDevice(s) == 0;
    }));
    int again = 0;
    ASSERT_TRUE(waitFor([&] { return (again = login()) > 0; }));
    const int after = runTime(again);
    EXPECT_GE(after, 0);
    EXPECT_LT(after, before);
    sim.setRebootMs(2000);
}

} // namespace

// The build encodes the default set's loops into the loop folder, so that a
// first open reads them instead of waiting seconds for the encoder.
TEST(DevSim, DefaultLoopsComeFromTheBuild)
{
    const std::string folder = devsim::loopFolder();
    ASSERT_FALSE(folder.empty());
    for (const devsim::DeviceSpec& d : Simulator::builtInSet())
        for (const devsim::StreamSpec& s : {d.channels.front().main, d.channels.front().sub}) {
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
    EXPECT_TRUE(devsim::storeLoop(96, 64, devsim::Codec::H265, 10, 1, folder.string(), &encoded));
    EXPECT_FALSE(encoded);
    const auto file = folder / devsim::loopFileName(96, 64, devsim::Codec::H265, 10, 1);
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
    devsim::DeviceSpec profile;
    profile.address = "127.0.0.43";
    const int dev = sim.addDevice(profile);
    ASSERT_TRUE(sim.setOnline(dev, false));
    for (const char* address : {"127.0.0.43", "127.0.0.44"}) {
        devsim::Err err = devsim::Err::Ok;
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(sim.login(devsim::Family::Maker, devsim::LoginBy::Address, address, 34567, "admin", "admin", {},
                            nullptr, &err), 0);
        EXPECT_EQ(err, devsim::Err::Unreachable) << address;
        EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200)) << address;
    }
    sim.setConnectTimeoutMs(60000);
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sim.setOnline(dev, true);
    });
    devsim::Err err = devsim::Err::Ok;
    EXPECT_GT(sim.login(devsim::Family::Maker, devsim::LoginBy::Address, "127.0.0.43", 34567, "admin", "admin", {},
                        nullptr, &err), 0);
    later.join();
    sim.setConnectTimeoutMs(5000);
    sim.reset(true);
}
