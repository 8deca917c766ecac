// Bounds of the data centre's shared state: the cipher schedules shared by
// threads, the live window a new device reserves, the decoder list, and the
// record cache's walk by position.
#include "StoreTestEnv.h"

#include "api/CPlayWindowInfo.h"
#include "store/CRecordCache.h"
#include "store/PasswordCipher.h"

#include <map>
#include <random>
#include <set>

using namespace kessa;
using namespace storetest;

namespace {
class Bounds : public StoreTest {};
}

// Keys that change often empty the schedule cache while other threads
// still encipher and decipher with a schedule they took from it.
TEST(CipherSchedules, StayValidWhileTheCacheIsEmptied)
{
    const QByteArray key = QByteArray::fromHex("0123456789ABCDEF");
    // A long text keeps each reader inside its schedule for a while.
    const QByteArray text(32 * 1024, 's');
    const QString secret = encipherToHex(text, key);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                QByteArray plain;
                if (!decipherFromHex(secret, key, &plain) || plain != text)
                    ++wrong;
            }
        });
    for (int i = 0; i < 2000; ++i) {
        const QByteArray other = QByteArray::number(i).rightJustified(8, 'k');
        QByteArray back;
        ASSERT_TRUE(decipherFromHex(encipherToHex("x", other), other, &back));
        ASSERT_EQ(back, "x");
    }
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(wrong, 0);
}

// Devices added by several threads at once each reserve a window of their
// own among the free live windows.
TEST_F(Bounds, DevicesAddedTogetherReserveDifferentWindows)
{
    login("admin");
    CMessageBroker::Instance();
    dc()->setEngineLinks(nullptr);  // the router's links, which reserve the windows
    constexpr int kThreads = 16, kEach = 16;  // every live window
    std::vector<std::thread> adders;
    std::atomic<int> added{0};
    for (int t = 0; t < kThreads; ++t)
        adders.emplace_back([t, &added] {
            for (int i = 0; i < kEach; ++i) {
                Kessa_DeviceInfo d;
                Kessa_InitDeviceInfo(&d);
                std::snprintf(d.Name, sizeof d.Name, "dev-%d-%d", t, i);
                std::snprintf(d.CloudID, sizeof d.CloudID, "SN%d%03d", t, i);
                if (CDataCenter::Instance()->addDevice(&d, 0) > 0)
                    ++added;
            }
        });
    for (std::thread& t : adders)
        t.join();
    ASSERT_EQ(added, kThreads * kEach);
    std::set<int> devices;
    int reserved = 0;
    for (int i = 0; i < CMessageBroker::kLiveWindows; ++i) {
        CPlayWindowInfo* w = CMessageBroker::Instance()->getWindow(i);
        if (w->deviceId() != 0) {
            ++reserved;
            devices.insert(w->deviceId());
        }
    }
    EXPECT_EQ(reserved, kThreads * kEach);
    EXPECT_EQ(int(devices.size()), kThreads * kEach) << "two devices in one window";
    CMessageBroker::UnInstance();
}

TEST_F(Bounds, TheDecoderListKeepsTheNewestThousand)
{
    char record[424] = {};
    for (int i = 0; i < 1500; ++i) {
        std::snprintf(record, sizeof record, "decoder %d", i);
        dc()->setDecoderInfo(record);
    }
    EXPECT_EQ(dc()->decoderInfoCount(), 1000);
}

// Walks by position, forwards, backwards and after every kind of change,
// against a plain map.
TEST(RecordCacheAt, FollowsEveryChangeOfTheMap)
{
    CRecordCache<int> cache;
    std::map<int32_t, int> model;
    std::mt19937 random(12345);
    auto check = [&](int index) {
        const int* got = cache.at(index);
        if (index < 0 || size_t(index) >= model.size()) {
            EXPECT_EQ(got, nullptr) << index;
            return;
        }
        auto it = model.begin();
        std::advance(it, index);
        ASSERT_NE(got, nullptr) << index;
        EXPECT_EQ(*got, it->second) << index;
    };
    for (int step = 0; step < 3000; ++step) {
        const int32_t key = int32_t(random() % 200);
        switch (random() % 8) {
        case 0: {
            int* record = new int(step);
            if (cache.insertNew(key, record))
                model[key] = step;
            else
                delete record;
            break;
        }
        case 1:
            cache.put(key, new int(step));
            model[key] = step;
            break;
        case 2:
            if (cache.remove(key))
                model.erase(key);
            break;
        case 3:
            if (random() % 50 == 0) {
                cache.clear();
                model.clear();
            }
            break;
        default: {
            // A run of positions: a walk from the start, from the middle, or back.
            const int n = int(model.size()) + 2;
            const int from = int(random() % n) - 1;
            for (int i = from; i < from + 5; ++i)
                check(i);
            check(from / 2);
            break;
        }
        }
    }
    for (int i = 0; i <= int(model.size()); ++i)
        check(i);
}
