#include "XvfbServer.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/prctl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace kessa_test {

XvfbServer::XvfbServer(const char *screen)
{
    unsetenv("DISPLAY");
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        return;
    // Xvfb chooses a free display itself and writes its number to the pipe.
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const std::string fd = std::to_string(fds[1]);
    const char *argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", nullptr};
    // Forked rather than spawned, so that the server ends with its test even
    // when the test is killed (a time-out), instead of lingering.
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        execve("/usr/bin/Xvfb", const_cast<char **>(argv), environ);
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return;
    }
    pid_ = pid;
    setenv("DISPLAY", (":" + number).c_str(), 1);
}

XvfbServer::~XvfbServer()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    // Bounded: a server that does not end on the request is killed, so a
    // test that has finished never waits out its time-out here.
    for (int waited = 0; waited < 10000; waited += 20) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_)
            return;
        usleep(20 * 1000);
    }
    std::fprintf(stderr, "Xvfb did not end within 10 s of SIGTERM: killed\n");
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

} // namespace kessa_test
