// The save export takes its own copy of the record: the caller may change or
// free its buffer as soon as the call returns, while the save still waits in
// the configuration thread's queue.
#include "ConfigRoadFixture.h"

#include "engine/CConfigureMdl.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <QFile>
#include <QTemporaryDir>

namespace configtest {

using namespace kessa;

TEST_F(ConfigRoad, ASaveKeepsTheRecordAsItWasWhenTheExportReturned)
{
    const int dev = addDevice("127.0.25.1");
    UART_CONFIG_INFO sent{};
    std::strcpy(sent.function, "PTZ");
    sent.dataBits = 7;
    sent.stopBits = 2;
    sent.parity = 1;
    sent.baudRate = 14400;
    UART_CONFIG_INFO other{};
    std::strcpy(other.function, "None");
    other.baudRate = 9600;
    // A slow read ahead of the save keeps the save queued while the caller
    // reuses one buffer and frees another.
    sim().delay("Tessaro_GetUartConfigInfo", 300);
    UART_CONFIG_INFO first{};
    size_t from = eventCount();
    ASSERT_EQ(Kessa_Client_GetDeviceConfig(dev, -1, KESSA_CONFIG_UART, &first, int(sizeof first), -1), 1);
    {
        auto buffer = std::make_unique<UART_CONFIG_INFO>(sent);
        ASSERT_EQ(Kessa_Client_SetDeviceConfig(dev, -1, KESSA_CONFIG_UART, buffer.get(), int(sizeof sent)), 1);
        *buffer = other;   // then freed
    }
    UART_CONFIG_INFO reused = sent;
    ASSERT_EQ(Kessa_Client_SetDeviceConfig(dev, -1, KESSA_CONFIG_UART, &reused, int(sizeof reused)), 1);
    reused = other;
    for (int n = 0; n < 2; ++n) {
        Event saved;
        ASSERT_TRUE(waitEvent([&](const Event& e) {
            return e.type == KESSA_CLIENT_EVENT_CONFIG && e.kind == KESSA_CONFIG_EVENT_SAVED && e.v[0] == dev;
        }, &saved, from));
        EXPECT_EQ(saved.v[3], 1);
        // The next wait looks past this one.
        const std::vector<Event> all = events();
        size_t at = from;
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].type == KESSA_CLIENT_EVENT_CONFIG && all[i].kind == KESSA_CONFIG_EVENT_SAVED) {
                at = i + 1;
                break;
            }
        from = at;
    }
    sim().clearFaults();
    UART_CONFIG_INFO back{};
    ASSERT_EQ(get(dev, -1, KESSA_CONFIG_UART, &back, int(sizeof back)), 1);
    EXPECT_EQ(std::memcmp(&back, &sent, sizeof back), 0);
    // Every copy is freed once its save is done.
    EXPECT_EQ(CConfigureMdl::saveCopiesHeld(), 0u);
}

} // namespace configtest

namespace configtest {

// What the simulated devices keep for the configuration window.
TEST(WindowSimulator, CapabilityPerProfileCamerasAndDefaultRecords)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("devsim.json");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"devices": [
            {"name": "listed", "address": "127.0.25.10", "capability": [2, 8, 157, 158, -1], "alarmOut": 3},
            {"name": "none", "address": "127.0.25.11", "capability": []},
            {"name": "absent", "address": "127.0.25.12"}]})");
    }
    std::vector<devsim::DeviceProfile> set;
    ASSERT_TRUE(devsim::Simulator::readSetFile(path.toStdString(), &set));
    ASSERT_EQ(set.size(), 3u);
    devsim::Simulator& sim = devsim::Simulator::instance();
    sim.reset(false);
    const std::vector<uint8_t> all = devsim::Simulator::capabilityRecord();
    struct Case {
        size_t profile;
        std::vector<int> set;   // empty with all: the full record
        bool all;
    } cases[] = {{0, {2, 8, 157}, false}, {1, {}, false}, {2, {}, true}};
    for (const Case& c : cases) {
        const int id = sim.addDevice(set[c.profile]);
        ASSERT_GT(id, 0);
        std::vector<uint8_t> cap;
        ASSERT_TRUE(sim.configRecord(id, 0, -1, 158, &cap));
        ASSERT_EQ(cap.size(), 158u);
        if (c.all) {
            EXPECT_EQ(cap, all);
            continue;
        }
        std::vector<uint8_t> expected(158, 0);
        for (int b : c.set)
            expected[size_t(b)] = 1;
        EXPECT_EQ(cap, expected) << set[c.profile].name;
    }
    const int recorder = sim.findDevice(devsim::Family::Maker, "127.0.25.10", 34567);
    std::vector<uint8_t> out;
    ASSERT_TRUE(sim.configRecord(recorder, 18, 1, sizeof(ALARM_OUT_CONFIG_INFO), &out));
    ALARM_OUT_CONFIG_INFO outputs;
    ASSERT_EQ(out.size(), sizeof outputs);
    std::memcpy(&outputs, out.data(), sizeof outputs);
    EXPECT_EQ(outputs.count, 3);
    for (const ALARM_OUT_ITEM& item : outputs.outputs) {
        EXPECT_EQ(item.mode, 0);
        EXPECT_EQ(item.status, 0);
    }
    ASSERT_TRUE(sim.configRecord(recorder, 60, -1, sizeof(UART_CONFIG_INFO), &out));
    UART_CONFIG_INFO uart;
    ASSERT_EQ(out.size(), sizeof uart);
    std::memcpy(&uart, out.data(), sizeof uart);
    EXPECT_STREQ(uart.function, "None");
    EXPECT_EQ(uart.dataBits, 8);
    EXPECT_EQ(uart.stopBits, 1);
    EXPECT_EQ(uart.parity, 0);
    EXPECT_EQ(uart.baudRate, 9600);

    // Cameras of the maker report the camera type, recorders theirs, the decoder its own.
    for (const devsim::DeviceProfile& s : devsim::Simulator::builtInSet())
        if (s.family == devsim::Family::Maker) {
            EXPECT_EQ(s.deviceType, s.name == "Decoder" ? 3 : s.analog + s.digital == 1 ? 2 : 0) << s.name;
        }
    sim.reset(false);
}

// The records through the exports, and the library's scripted answers.
TEST_F(ConfigRoad, AlarmOutputAndSerialRecordsAndScriptedLibraryAnswers)
{
    const int dev = addDevice("127.0.25.2", 0, true, 2);
    ALARM_OUT_CONFIG_INFO stored;
    std::memset(&stored, 0x33, sizeof stored);
    stored.count = 3;
    const auto* p = reinterpret_cast<const uint8_t*>(&stored);
    ASSERT_TRUE(sim().setConfigRecord(simId(dev), 18, 1, std::vector<uint8_t>(p, p + sizeof stored)));
    ALARM_OUT_CONFIG_INFO got{};
    ASSERT_EQ(get(dev, 1, KESSA_CONFIG_ALARM_OUT, &got, int(sizeof got)), 1);
    EXPECT_EQ(std::memcmp(&got, &stored, sizeof got), 0);
    got.outputs[2].mode = 2;
    ASSERT_EQ(save(dev, 1, KESSA_CONFIG_ALARM_OUT, &got, int(sizeof got)), 1);
    std::vector<uint8_t> back;
    ASSERT_TRUE(sim().configRecord(simId(dev), 18, 1, sizeof got, &back));
    ASSERT_EQ(back.size(), sizeof got);
    EXPECT_EQ(std::memcmp(back.data(), &got, sizeof got), 0);
    // Channel 0 keeps its default.
    ASSERT_EQ(get(dev, 0, KESSA_CONFIG_ALARM_OUT, &got, int(sizeof got)), 1);
    EXPECT_EQ(got.count, 0);

    UART_CONFIG_INFO uart{};
    // The library's codes and what the client gets.
    struct Case {
        bool save;
        int code;
        int result;
    } cases[] = {{false, -11404, -40}, {false, -10002, -1}, {false, -12345, 0},
                 {true, -11404, -40},  {true, -10002, -1},  {true, -12345, 0}};
    for (const Case& c : cases) {
        sim().answerNextConfig(60, c.save, c.code, dev);
        UART_CONFIG_INFO changed{};
        std::strcpy(changed.function, "scripted");
        const int r = c.save ? save(dev, -1, KESSA_CONFIG_UART, &changed, int(sizeof changed))
                             : get(dev, -1, KESSA_CONFIG_UART, &uart, int(sizeof uart));
        EXPECT_EQ(r, c.result) << "code " << c.code << (c.save ? " save" : " get");
        // Only the next one: the device answers again.
        ASSERT_EQ(get(dev, -1, KESSA_CONFIG_UART, &uart, int(sizeof uart)), 1);
        EXPECT_STREQ(uart.function, "None");
    }
    // Another device's script leaves this one alone.
    sim().answerNextConfig(60, false, -11404, dev + 1000);
    EXPECT_EQ(get(dev, -1, KESSA_CONFIG_UART, &uart, int(sizeof uart)), 1);
}

// The abnormality (46) and alarm input (50) records: defaults by profile,
// one type-50 record per channel that both kinds read and the kind-0 save
// stores whole, and a library -1 on a type-50 get.
TEST_F(ConfigRoad, AbnormalityAndAlarmInputRecords)
{
    const int dev = addDevice("127.0.25.3", 0, true, 4, 4);
    ABNORMAL_ALARM_CONFIG_INFO ab{};
    ASSERT_EQ(get(dev, -1, KESSA_CONFIG_ABNORMAL_ALARM, &ab, int(sizeof ab)), 1);
    const uint8_t* flags = reinterpret_cast<const uint8_t*>(&ab);
    for (int b = 0; b < 12; ++b)
        EXPECT_EQ(int(flags[b]), b == 4 ? 0 : 1) << "byte " << b;
    EXPECT_EQ(ab.storageLowLimit, 10);
    for (const ALARM_LINKAGE_INFO* l : {&ab.storageMissing, &ab.storageFailure, &ab.storageLow, &ab.netAbort,
                                        &ab.ipConflict}) {
        EXPECT_EQ(l->recordDelay, 10);
        EXPECT_EQ(l->alarmOutDelay, 10);
        EXPECT_EQ(l->recordMask[0] | l->alarmOutMask[0] | l->buzzer | l->showMessage, 0);
    }
    ab.storageLowLimit = 250;
    ab.ipConflictEnable = 1;
    ASSERT_EQ(save(dev, -1, KESSA_CONFIG_ABNORMAL_ALARM, &ab, int(sizeof ab)), 1);
    std::vector<uint8_t> stored;
    ASSERT_TRUE(sim().storedConfig(simId(dev), 13, -1, &stored));
    ASSERT_EQ(stored.size(), sizeof ab);
    EXPECT_EQ(std::memcmp(stored.data(), &ab, sizeof ab), 0);
    // A camera has no disks: network events only, no record list.
    devsim::DeviceProfile camera;
    camera.address = "127.0.25.5";
    camera.deviceType = 2;
    const int cam = sim().addDevice(camera);
    ASSERT_TRUE(sim().configRecord(cam, 13, -1, sizeof ab, &stored));
    ASSERT_EQ(stored.size(), sizeof ab);
    EXPECT_EQ((std::vector<int>{stored[5], stored[6], stored[7], stored[8], stored[9], stored[10], stored[11]}),
              (std::vector<int>{1, 1, 0, 0, 0, 0, 0}));

    // Type 50: kind 0 reads the channel's record with the profile's counts.
    std::vector<uint8_t> buffer(sizeof(ALARM_IN_CONFIG_INFO), 0x55);
    auto* in = reinterpret_cast<ALARM_IN_CONFIG_INFO*>(buffer.data());
    ASSERT_EQ(get(dev, 5, KESSA_CONFIG_ALARM_IN, buffer.data(), int(buffer.size()), 0), 1);
    const uint8_t* block = buffer.data();
    for (int b = 0; b < 12; ++b)
        EXPECT_EQ(int(block[b]), (b == 1 || b == 3 || b == 6 || b == 7) ? 0 : 1) << "byte " << b;
    EXPECT_EQ(in->ability.localAlarms, 0);
    EXPECT_EQ(in->ability.digitalChannels, 4);
    EXPECT_EQ(in->ability.analogChannels, 4);
    for (const ALARM_IN_ITEM& item : in->items) {
        EXPECT_EQ(item.linkage.recordDelay, 10);
        EXPECT_EQ(item.linkage.alarmOutDelay, 10);
        EXPECT_EQ(int(item.enable), 0);
    }
    // The kind-0 save stores the record whole; kind 1 reads it back.
    in->items[1].enable = 1;
    in->items[64].sensorType = 1;
    const std::vector<uint8_t> saved = buffer;
    ASSERT_EQ(save(dev, 5, KESSA_CONFIG_ALARM_IN, buffer.data(), int(buffer.size())), 1);
    std::fill(buffer.begin(), buffer.end(), 0);
    ASSERT_EQ(get(dev, 5, KESSA_CONFIG_ALARM_IN, buffer.data(), int(buffer.size()), 1), 1);
    EXPECT_EQ(buffer, saved);
    // Another channel keeps its own.
    ASSERT_EQ(get(dev, 4, KESSA_CONFIG_ALARM_IN, buffer.data(), int(buffer.size()), 1), 1);
    EXPECT_EQ(int(in->items[1].enable), 0);

    // The library's code the client reads as -1: a zero record (the window
    // takes it as success for this type).
    std::fill(buffer.begin(), buffer.end(), 0x55);
    sim().answerNextConfig(1700, false, -10002, dev);
    const int r = get(dev, 5, KESSA_CONFIG_ALARM_IN, buffer.data(), int(buffer.size()), 0);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), std::ptrdiff_t(buffer.size()));
}

} // namespace configtest
