// Fixture of the live-view tests: the whole request road with the real
// live-view handle and module, a fresh application folder with a logged-in
// operator, a scriptable login module and a stand-in device connection.
#pragma once

#include "FakeSocket.h"
#include "RoadTestSupport.h"

#include "KessaClient.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "api/CPlayWindowInfo.h"
#include "api/IDeviceEngineLinks.h"
#include "engine/CLogicMdl.h"
#include "engine/CMonitorMdl.h"
#include "media/MediaSeams.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace liveviewtest {

using namespace kessa;

// Polls a condition; the limit only guards against a hang.
bool eventually(const std::function<bool()>& condition, int seconds = 20);

// A device connection that hands out streams and counts the calls.
class FakeConnection : public kessa_test::FakeSocket
{
public:
    int32_t ConnectChanel(int32_t login, int32_t channel, int32_t stream, uintptr_t window, RealDataCallBack cb,
                          void* user) override;
    int32_t DisconnectChanel(int32_t handle, int32_t login, int32_t channel) override;

    std::atomic<int> connectResult{1};  // above 0: a new handle
    std::atomic<int> connects{0};
    std::atomic<int> disconnects{0};
    int open();

private:
    std::mutex m_mutex;
    std::atomic<int> m_next{100};
    std::vector<int> m_open;
};

// The data centre's view of the engine: every address answers, and a
// removal goes through the live-view handle as in the product.
class Links : public IDeviceEngineLinks
{
public:
    bool ping(const QString&, int) override { return true; }
    void closeDeviceForRemoval(int deviceId) override;
    void prepareRouter() override;
};

class LiveViewTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A stored device, logged in (state 2, login handle 9) unless told otherwise.
    int addDevice(const char* address, bool online = true);
    void setOnline(int deviceId, bool online);
    CMonitorMdl* module();
    CPlayWindowInfo* window(int index) { return CMessageBroker::Instance()->getWindow(index); }
    int count(int type, int kind, int window = -1);
    bool waitEvent(int type, int kind, int window = -1, int n = 1);
    // Login requests the login module received.
    int loginRequests();

    QTemporaryDir m_dir;
    roadtest::EventSink sink;
    FakeConnection connection;
    Links links;
    std::unique_ptr<roadtest::FakeModules> fakes;
    std::atomic<int> loginAnswer{1};
    // The device the login module brings online as it answers (0 none).
    std::atomic<int> loginMakesOnline{0};
};

} // namespace liveviewtest
