// A process that stores devices is killed with SIGKILL mid-way: on reopen
// every row it reported as stored is there and the file is intact.
#include "StoreTestEnv.h"

#include <QFile>

#include <set>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kessa;
using namespace storetest;

namespace {
// Runs a separate writer program whose standard output is a pipe, collects the names it reports as
// stored, and kills it once 150 have arrived. The parent then checks the database file, logs in on
// the same folder and looks up every reported name. Rows stored but not yet reported may be there
// or not.
class Durability : public StoreTest {};
}

TEST_F(Durability, KilledWriterLosesNothingItReported)
{
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const QByteArray folder = app().toLocal8Bit();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(KESSA_DURABILITY_CHILD, KESSA_DURABILITY_CHILD, folder.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent's copy of the write end must be closed, or the second read loop would never see
    // the end of the pipe after the child has died.
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    ASSERT_NE(lines, nullptr);
    std::set<std::string> reported;
    char line[128];
    while (reported.size() < 150 && std::fgets(line, sizeof line, lines)) {
        char name[64];
        if (std::sscanf(line, "stored %63s", name) == 1)
            reported.insert(name);
    }
    // kill also succeeds on a child that has ended but was not yet waited for, so the WIFSIGNALED
    // check below is needed.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    // Lines already written before the kill count too.
    while (std::fgets(line, sizeof line, lines)) {
        char name[64];
        if (std::sscanf(line, "stored %63s", name) == 1)
            reported.insert(name);
    }
    std::fclose(lines);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was killed, not ended";
    ASSERT_GE(reported.size(), 150u);

    const QString db = userFolder("admin") + "/devices.db";
    EXPECT_EQ(scalar(db, "PRAGMA integrity_check").toString(), "ok");
    login("admin");
    for (const std::string& name : reported)
        EXPECT_NE(dc()->getDeviceByName(name.c_str()), nullptr) << name;
    for (Kessa_DeviceInfo* d = dc()->getFirstDevice(); d; d = dc()->getNextDevice())
        EXPECT_EQ(QByteArray(d->Password).left(2), QByteArray("pw")) << d->Name;
}
