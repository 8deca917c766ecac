// The setting the login-module tests share: a fresh application folder and
// simulator, the operator "op" with every right, the data centre loaded and
// the router's login module at hand.
#pragma once

#include "KessaClient.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "engine/CLogicMdl.h"
#include "engine/CLoginDeviceMdl.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include "DevSim.h"
#include "Wait.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

// There is no SetUp here: a derived fixture calls startCore from its own, with the timing and
// event callback it wants. The core lives in process-wide instances, which TearDown destroys;
// router and login are borrowed from them and must not be used after that.
class LoginFixture : public ::testing::Test {
protected:
    // Call from SetUp through ASSERT_NO_FATAL_FAILURE.
    void startCore(const kessa::LoginTiming& timing, Kessa_Client_EventCallback onEvent, void* user)
    {
        using namespace kessa;
        // A failed ASSERT returns from this function alone, which is why the caller has to check
        // for fatal failures itself.
        ASSERT_TRUE(m_dir.isValid());
        // The folder is set before dc() is first used below, so the core is not started on another
        // folder.
        CCoreSettings::setApplicationFolder(m_dir.path());
        devsim::Simulator::instance().reset(false);
        devsim::Simulator::instance().setConnectTimeoutMs(100);   // silent devices fail fast here
        CLoginDeviceMdl::setTiming(timing);

        Kessa_UserInfo op;
        std::memset(&op, 0, sizeof op);
        std::strcpy(op.Name, "op");
        op.Right = 0xFFFF;
        dc()->setUserFolder(op);
        QDir().mkpath(m_dir.path() + "/data/users/op");
        dc()->startLoadThread();
        // The loader has to finish before a test looks at the store; a timeout fails the setup
        // here.
        ASSERT_TRUE(dc()->waitForLoader(10000));
        CMessageBroker::Instance()->setEventCallback(onEvent, user);
        router = CMessageBroker::Instance()->getRouter();
        // The cast gives null if the module under MODULE_LOGIN has another type, which the next
        // check turns into a failure.
        login = dynamic_cast<CLoginDeviceMdl*>(router->module(MODULE_LOGIN));
        ASSERT_NE(login, nullptr);
    }
    void TearDown() override
    {
        using namespace kessa;
        CMessageBroker::UnInstance();
        CDataCenter::UnInstance();
        CDeviceInfoManager::UnInstance();
        CUserInfoManager::UnInstance();
        // Timing, network and simulator settings are static or shared and would carry over into
        // the next test, so they go back to their defaults.
        CLoginDeviceMdl::setTiming(LoginTiming{});
        CLoginDeviceMdl::setNetwork(LoginNetwork{});
        devsim::Simulator::instance().reset(false);
    }

    static kessa::CDataCenter* dc() { return kessa::CDataCenter::Instance(); }

    Kessa_DeviceInfo cached(int id)
    {
        Kessa_DeviceInfo d;
        std::memset(&d, 0, sizeof d);
        // The result is not checked: if nothing is copied, the caller gets the zeroed record.
        dc()->copyDeviceInfo(id, &d);
        return d;
    }
    bool online(int id, int ms = 15000)
    {
        return waitFor([&] { return dc()->getDeviceStatus(id) == 2; }, ms);
    }

    QTemporaryDir m_dir;
    kessa::CLogicMdl* router = nullptr;
    kessa::CLoginDeviceMdl* login = nullptr;
};
