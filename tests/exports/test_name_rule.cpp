// The core and the GUI take account names by one rule: every name the core
// stores has a user folder in the GUI (the very folder the core made at the
// login), and every name the GUI would refuse the core refuses too.
#include "KessaClient.h"
#include "UserPaths.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kessa;

namespace {

void KESSA_CALL ignore(int, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, void*) {}

TEST(NameRule, CoreAccountsAndGuiUserFoldersAgree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CCoreSettings::setApplicationFolder(dir.path());
    Kessa_Client_Init(0, &ignore, nullptr, 0);
    ASSERT_EQ(Kessa_Client_UserLogin("admin", "qelto", 0, nullptr), 1);
    const char* const names[] = {
        "op one", "Bediener \xc3\x9c", "op.x", "a..b", "op-1_2", "op\nline", "op\tname", "op\x01", "op\x7f", "op\r",
        "op\xc2\x85", "op\xc2\x9f", "", ".", "..", "op/x", "op\\x",
    };
    for (const char* name : names) {
        SCOPED_TRACE(QByteArray(name).toHex().toStdString());
        const QString text = QString::fromLocal8Bit(name);
        const bool gui = UserPaths::isSafeComponent(text);
        const int added = Kessa_Client_AddUser(name, "pw", 3);
        EXPECT_EQ(added > 0, gui) << "core " << added;
        if (added <= 0 || !gui)
            continue;
        ASSERT_EQ(Kessa_Client_UserLogin(name, "pw", 0, nullptr), 1);
        const QString folder = UserPaths::userFolder(dir.path(), text);
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
        EXPECT_EQ(QDir(folder).canonicalPath(), QDir(dir.path() + "/data/users/" + text).canonicalPath());
        ASSERT_EQ(Kessa_Client_UserLogin("admin", "qelto", 0, nullptr), 1);
    }
    Kessa_Client_UnInit();
    CDeviceInfoManager::UnInstance();
    CUserInfoManager::UnInstance();
}

} // namespace
