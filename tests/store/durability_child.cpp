// Helper of the durability test: adds devices one by one and reports each
// one that was stored ("stored <name>") until it is killed.
#include "api/CDataCenter.h"
#include "store/CCoreSettings.h"

#include <QDir>

#include <cstdio>
#include <cstring>

using namespace kessa;

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    CCoreSettings::setApplicationFolder(QString::fromLocal8Bit(argv[1]));
    CDataCenter* dc = CDataCenter::Instance();
    Kessa_UserInfo user;
    std::memset(&user, 0, sizeof user);
    std::strcpy(user.Name, "admin");
    dc->setUserFolder(user);
    QDir().mkpath(dc->getDataFolder());
    dc->startLoadThread();
    dc->waitForLoader(-1);
    for (int i = 0;; ++i) {
        Kessa_DeviceInfo d;
        Kessa_InitDeviceInfo(&d);
        std::snprintf(d.Name, sizeof d.Name, "dev%05d", i % 100000);
        std::snprintf(d.Password, sizeof d.Password, "pw%d", i);
        if (dc->getDeviceCount() >= CDataCenter::kMaxDevices)
            dc->removeAllDevices();
        if (dc->addDevice(&d) > 0) {
            std::printf("stored %s\n", d.Name);
            std::fflush(stdout);
        }
    }
}
