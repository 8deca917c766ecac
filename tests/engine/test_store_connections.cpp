// Loads run on threads of their own: each such thread's database
// connections are closed when it ends, and a cloud account's load reads no
// local store.
#include "KessaClient.h"

#include "api/CCloudClient.h"
#include "api/CDataCenter.h"
#include "api/CMessageBroker.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace kessa;

namespace {

// Logs in to a cloud account thirty times and checks after each login that the process holds no
// open file below that account's data folder. Two stubs stand for the cloud client, one returning
// 1 for its initialisation and one returning 0 for its device query. A Qt message handler copies
// log lines into a list under a lock, and the test searches that list at the end.
int cloudInit(const char*, int, int) { return 1; }
int noCloudDevices(char*, const char*, const char*) { return 0; }

// Open descriptors of this process on files below a folder.
int descriptorsBelow(const QString& folder)
{
    // Each entry of /proc/self/fd is a link to what the descriptor has open.
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        // The added slash keeps a sibling such as c10 from counting as c1.
        if (target.startsWith(folder + QLatin1Char('/')))
            ++n;
    }
    return n;
}

// Guards g_lines, since log lines can come from a loader thread as well as the test's.
std::mutex g_linesLock;
std::vector<std::string> g_lines;
QtMessageHandler g_previous = nullptr;

void keepLine(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        std::lock_guard<std::mutex> lock(g_linesLock);
        g_lines.push_back(text.toStdString());
    }
    // Passed on after the lock is released, so the former handler never runs under it.
    g_previous(type, context, text);
}

class StoreConnections : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CCoreSettings::setApplicationFolder(m_dir.path());
        setCloudClient({&cloudInit, &noCloudDevices});
        g_previous = qInstallMessageHandler(&keepLine);
    }
    void TearDown() override
    {
        qInstallMessageHandler(g_previous);
        setCloudClient({});
        // The load must be over before the singletons it may use are destroyed.
        CDataCenter::Instance()->waitForLoader(10000);
        CMessageBroker::UnInstance();
        CDataCenter::UnInstance();
        CDeviceInfoManager::UnInstance();
        CUserInfoManager::UnInstance();
    }
    static int linesWith(const char* text)
    {
        std::lock_guard<std::mutex> lock(g_linesLock);
        int n = 0;
        for (const std::string& line : g_lines)
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(StoreConnections, RepeatedCloudLoginsKeepNoConnectionOfEndedLoads)
{
    const QString folder = m_dir.path() + QStringLiteral("/data/cloudusers/c1");
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(Kessa_Client_UserLogin("c1", "pw", 1, "cloud.example"), 1) << i;
        ASSERT_TRUE(CDataCenter::Instance()->waitForLoader(10000)) << i;
        CDataCenter::Instance()->stopLoader();  // joins the ended load's thread
        ASSERT_EQ(descriptorsBelow(folder), 0) << "descriptors of ended loads are still open, login " << i;
    }
    EXPECT_EQ(linesWith("database not open"), 0) << "a cloud load read the closed local store";
}
