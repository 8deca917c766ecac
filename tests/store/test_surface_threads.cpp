// Readers of the exported lists, projects and settings run while another
// thread adds and removes devices and tours.
#include "KessaClient.h"

#include "StoreTestEnv.h"

#include "api/CCloudClient.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace kessa;
using namespace storetest;

namespace {

class SurfaceThreads : public StoreTest
{
protected:
    void TearDown() override
    {
        CMessageBroker::UnInstance();
        StoreTest::TearDown();
    }
};

} // namespace

TEST_F(SurfaceThreads, ReadersAndAWriterOfDevicesAndTours)
{
    login("admin", 0, true, USER_RIGHT_ALL);
    // The seed goes in before the first reader starts, so a tour has already been stored when the
    // earliest walk begins.
    Kessa_ProjectInfo seed{};
    std::strcpy(seed.Name, "seed");
    ASSERT_EQ(Kessa_Client_AppendTourProject(&seed), 1);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        // r is captured by value because the loop changes it and then ends it; done and reads are
        // captured by reference and outlive the threads through the joins below.
        readers.emplace_back([&, r] {
            do {  // at least one pass, however soon the writer ends
                Kessa_DeviceInfo devices[8];
                // count goes in as the capacity of the array and is passed by pointer, so it is
                // set again before the next list is asked for: 8 devices, then 4 groups.
                int count = 8;
                Kessa_Client_GetLocalDeviceList(0, devices, &count);
                Kessa_DeviceGroupInfo groups[4];
                count = 4;
                Kessa_Client_GetGroupList(groups, &count);
                Kessa_ProjectInfo tour;
                Kessa_Client_GetTourProjectsCount();
                // Whether tour r exists depends on how far the writer has got, so the result is
                // not checked.
                Kessa_Client_GetTourProject(r, &tour);
                // One thread iterates: the cursor is shared.
                if (r == 0)
                    for (int k = Kessa_Client_GetFirstTourProject(&tour); k == 1; k = Kessa_Client_GetNextTourProject(&tour)) {
                    }
                Kessa_ViewProjectInfo view;
                Kessa_Client_GetViewProject(1, &view);
                Kessa_RecordSettings settings;
                Kessa_Client_GetRecordSettings(&settings);
                char folder[300];
                Kessa_Client_GetCapturePath(folder, sizeof folder);
                ++reads;
            } while (!done.load());
        });
    }
    for (int i = 0; i < 20; ++i) {
        const std::string name = "cam" + std::to_string(i);
        const int id = Kessa_Client_AddDeviceByIP(("10.1.0." + std::to_string(i + 1)).c_str(), 34567, "u", "p", 0,
                                                  name.c_str(), 0);
        // From here to the joins the checks are EXPECT: an ASSERT would return with joinable
        // threads in the vector, and destroying those calls std::terminate.
        EXPECT_GT(id, 0);
        Kessa_ProjectInfo tour{};
        std::strcpy(tour.Name, name.c_str());
        EXPECT_EQ(Kessa_Client_AppendTourProject(&tour), 1);
        if (id > 0) {
            EXPECT_GE(Kessa_Client_RemoveDevice(id), 0);
        }
        Kessa_ProjectInfo first{};
        if (Kessa_Client_GetTourProject(tour.TourIndex, &first) == 1)
            Kessa_Client_RemoveTourProject(first.TourIndex);
    }
    // Must come before the joins, since the readers loop until they see it.
    done = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_GT(reads.load(), 0);
}
