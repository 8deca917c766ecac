/*
 * Everything a crash needs is prepared in normal operation: install() stores the callback and the
 * dump path and sets the signal handlers, and prepareReport() fills static buffers with the
 * reporter's path and arguments. On a crash, onSignal() writes the dump, formats the exception
 * text and calls the callback, then ends the process. onCrash() has the callback's form: it prints
 * a line and starts the reporter from those buffers. Code on the crash path works with fixed
 * buffers and system calls instead of Qt or the heap, since the stopped thread may hold a lock.
 */
#include "CrashHandler.h"

#include "store/CIniStore.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kPathMax = 4096;
constexpr size_t kArgsMax = 8192;
constexpr int kArgCount = 7;

CrashHandler::Callback g_callback = nullptr;
char g_dumpPath[kPathMax] = {0};
char g_reporter[kPathMax] = {0};
char g_argStore[kArgsMax] = {0};
// Two more than kArgCount: the program and six arguments fill 0 to 6, the exception text is 7, and
// the null that execve() needs is 8.
char* g_argv[kArgCount + 2] = {nullptr};
char g_applicationName[256] = {0};
// "Exception Code:0x%x\nException Address:0x%x\nParam:0x%x": at most 127 characters.
char g_exceptionText[128] = {0};
// A stack of its own for the handler, because after a stack overflow the normal one has no room
// left to run it.
alignas(16) char g_altStack[64 * 1024];
volatile sig_atomic_t g_inHandler = 0;

// ---- async-signal-safe text helpers ----
size_t append(char* dst, size_t at, size_t cap, const char* text)
{
    // Needs at below cap. One byte is kept for the terminator, so text that is too long is cut and
    // the result is still a valid string. The returned length is the next call's at.
    while (*text && at + 1 < cap)
        dst[at++] = *text++;
    dst[at] = '\0';
    return at;
}

size_t appendHex(char* dst, size_t at, size_t cap, uintptr_t value)
{
    char digits[2 * sizeof(uintptr_t) + 1];
    int n = 0;
    // Digits come out lowest first and are copied back in reverse: 0x1f is stored as "f1" and
    // written as "1f". The do loop runs at least once, so zero gives "0".
    do {
        digits[n++] = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value && n < int(sizeof digits) - 1);
    while (n > 0 && at + 1 < cap)
        dst[at++] = digits[--n];
    dst[at] = '\0';
    return at;
}

size_t appendDecimal(char* dst, size_t at, size_t cap, long value)
{
    char digits[24];
    int n = 0;
    bool negative = value < 0;
    // Negating as unsigned also works for the smallest long, whose positive value does not fit in
    // a long.
    unsigned long v = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v && n < int(sizeof digits));
    if (negative)
        at = append(dst, at, cap, "-");
    while (n > 0 && at + 1 < cap)
        dst[at++] = digits[--n];
    dst[at] = '\0';
    return at;
}

void writeAll(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        // write() may take only part of the text or be interrupted by a signal; the loop goes on
        // with the rest. Any other failure ends it silently, as a crashing process has nobody to
        // report it to.
        const ssize_t n = ::write(fd, text, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

uintptr_t faultingInstruction(void* context)
{
#if defined(__x86_64__)
    auto* uc = static_cast<ucontext_t*>(context);
    return uc ? uintptr_t(uc->uc_mcontext.gregs[REG_RIP]) : 0;
#elif defined(__aarch64__)
    auto* uc = static_cast<ucontext_t*>(context);
    return uc ? uintptr_t(uc->uc_mcontext.pc) : 0;
#else
    (void)context;
    return 0;
#endif
}

// Does nothing until install() has set the path. The file is truncated, so a new crash replaces
// the previous dump, and mode 0600 lets only its owner read it when it is created here.
void writeDump(int sig, uintptr_t instruction, uintptr_t address)
{
    if (!g_dumpPath[0])
        return;
    const int fd = ::open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char line[512];
    size_t n = append(line, 0, sizeof line, "Crash dump of ");
    n = append(line, n, sizeof line, g_applicationName);
    n = append(line, n, sizeof line, "\nprocess ");
    n = appendDecimal(line, n, sizeof line, long(::getpid()));
    n = append(line, n, sizeof line, "\nsignal ");
    n = appendDecimal(line, n, sizeof line, sig);
    n = append(line, n, sizeof line, " (");
    n = append(line, n, sizeof line, signalName(sig));
    n = append(line, n, sizeof line, ")\ninstruction 0x");
    n = appendHex(line, n, sizeof line, instruction);
    n = append(line, n, sizeof line, "\naddress 0x");
    n = appendHex(line, n, sizeof line, address);
    append(line, n, sizeof line, "\nbacktrace:\n");
    // The header is written before the backtrace is taken, so it is on file even if unwinding
    // hangs or faults.
    writeAll(fd, line);
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    ::close(fd);
}

void formatExceptionText(int sig, uintptr_t instruction, uintptr_t address)
{
    const size_t cap = sizeof g_exceptionText;
    size_t n = append(g_exceptionText, 0, cap, "Exception Code:0x");
    n = appendHex(g_exceptionText, n, cap, uintptr_t(sig));
    n = append(g_exceptionText, n, cap, "\nException Address:0x");
    n = appendHex(g_exceptionText, n, cap, instruction);
    n = append(g_exceptionText, n, cap, "\nParam:0x");
    appendHex(g_exceptionText, n, cap, address);
}

// Ends a crashed process whose dump or report step does not come back (a
// lock the stopped thread held): the crash never leaves a frozen window.
constexpr unsigned kHandlerSeconds = 10;

void onHandlerTimeout(int) { ::_exit(255); }

void onSignal(int sig, siginfo_t* info, void* context)
{
    // A second entry means that another thread crashed during the handling, or that the handling
    // itself raised a signal; the process ends at once. _exit() runs no atexit handlers or static
    // destructors, which could touch broken state.
    if (g_inHandler)
        ::_exit(255);
    g_inHandler = 1;
    struct sigaction timeout;
    std::memset(&timeout, 0, sizeof timeout);
    timeout.sa_handler = onHandlerTimeout;
    sigemptyset(&timeout.sa_mask);
    ::sigaction(SIGALRM, &timeout, nullptr);
    // The crashed thread may have SIGALRM blocked, so it is unblocked before the alarm is set.
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    ::pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    ::alarm(kHandlerSeconds);
    const uintptr_t instruction = faultingInstruction(context);
    const uintptr_t address = info ? uintptr_t(info->si_addr) : 0;
    writeDump(sig, instruction, address);
    if (g_callback) {
        // Has to precede the callback: the last reporter argument points at this same buffer and
        // is empty until now.
        formatExceptionText(sig, instruction, address);
        g_callback(g_exceptionText);
    }
    ::_exit(255);
}

void installOne(int sig)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // Blocks the other crash signals in this thread while the handler runs.
    for (int other : kSignals)
        sigaddset(&action.sa_mask, other);
    ::sigaction(sig, &action, nullptr);
}

// dst must hold kPathMax bytes; a longer path is cut to 4095. The conversion allocates memory, so
// it is done here and not during a crash.
void copyPath(char* dst, const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    const size_t n = std::min(size_t(bytes.size()), kPathMax - 1);
    std::memcpy(dst, bytes.constData(), n);
    dst[n] = '\0';
}

} // namespace

namespace CrashHandler {

QString dumpPath(const QString& folder)
{
    return folder + QStringLiteral("/CrashDumpFile.dmp");
}

// The callback and path are stored before the first handler is set, so a signal arriving right
// after finds both. The alternate stack is registered for the calling thread only, while the
// handlers apply to the whole process.
void install(Callback callback, const QString& folder)
{
    g_callback = callback;
    copyPath(g_dumpPath, dumpPath(folder));
    // The first backtrace() loads the unwinder; that must not happen inside
    // the handler.
    void* warm[4];
    ::backtrace(warm, 4);
    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    stack.ss_sp = g_altStack;
    stack.ss_size = sizeof g_altStack;
    ::sigaltstack(&stack, nullptr);
    for (int sig : kSignals)
        installOne(sig);
}

// Sets the handler again for signals that other code has taken over and returns how many there
// were: 2 if SIGSEGV and SIGABRT were replaced, 0 if none.
int reinstall()
{
    int replaced = 0;
    for (int sig : kSignals) {
        struct sigaction current;
        std::memset(&current, 0, sizeof current);
        if (::sigaction(sig, nullptr, &current) != 0)
            continue;
        // The flag is tested first because sa_sigaction and sa_handler may share storage; the
        // pointer has meaning only with SA_SIGINFO.
        if (!(current.sa_flags & SA_SIGINFO) || current.sa_sigaction != onSignal) {
            installOne(sig);
            ++replaced;
        }
    }
    return replaced;
}

void prepareReport(const QString& program, const QStringList& arguments)
{
    copyPath(g_reporter, program);
    size_t at = 0;
    // Packs the strings one after another into g_argStore and returns where each starts, or null
    // when it no longer fits with its terminator.
    auto store = [&](const QByteArray& bytes) -> char* {
        if (at + size_t(bytes.size()) + 1 > kArgsMax)
            return nullptr;
        char* start = g_argStore + at;
        std::memcpy(start, bytes.constData(), size_t(bytes.size()));
        start[bytes.size()] = '\0';
        at += size_t(bytes.size()) + 1;
        return start;
    };
    std::memset(g_argv, 0, sizeof g_argv);
    g_argv[0] = store(QFile::encodeName(program));
    // A missing argument becomes an empty string, which keeps the later ones at their positions.
    for (int i = 0; i < kArgCount - 1; ++i)
        g_argv[i + 1] = store(i < arguments.size() ? arguments.at(i).toLocal8Bit() : QByteArray());
    g_argv[kArgCount] = g_exceptionText;
    g_argv[kArgCount + 1] = nullptr;
    // The second argument is the application name, the order reportArguments() uses; the dump and
    // the console line show it.
    const QByteArray name = arguments.size() > 1 ? arguments.at(1).toLocal8Bit() : QByteArray();
    const size_t n = std::min(size_t(name.size()), sizeof g_applicationName - 1);
    std::memcpy(g_applicationName, name.constData(), n);
    g_applicationName[n] = '\0';
}

QStringList reportArguments(const QString& programFile, const QString& applicationName, const QString& folder)
{
    // version.txt's "info" group, read as the version module reads it.
    const kessa::CIniStore version(folder + QStringLiteral("/version.txt"));
    const QString text = version.value(QStringLiteral("info/version")).toString();
    const QStringList parts = text.split(QLatin1Char('.'));
    // The fifth part of the version is the build: "1.2.3.4.567" gives "567", while "1.2.3" or a
    // fifth part that is no number gives "0".
    const QString build = parts.size() >= 5 ? QString::number(parts.at(4).toUInt()) : QStringLiteral("0");
    const QDate date = QDate::fromString(version.value(QStringLiteral("info/releasedate")).toString(),
                                         QStringLiteral("yyyyMMdd"));
    return {programFile, applicationName, QStringLiteral("20"), text, build,
            date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString()};
}

// Here text is only printed; the reporter gets the exception text through g_argv. Without a
// prepared and executable reporter it stops after the line on standard error.
void onCrash(const char* text)
{
    char line[512];
    size_t n = append(line, 0, sizeof line, "App ");
    n = append(line, n, sizeof line, g_applicationName);
    n = append(line, n, sizeof line, " Crashed, Report Error ");
    n = append(line, n, sizeof line, text ? text : "");
    append(line, n, sizeof line, "\n");
    writeAll(2, line);
    if (!g_reporter[0] || !g_argv[0] || ::access(g_reporter, X_OK) != 0)
        return;
    // A raw fork: fork() runs the process's fork handlers first, and they
    // take locks (the allocator's among them) that the thread this signal
    // stopped may hold, so the crashed process could wait for ever.
    const pid_t child = pid_t(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
    // The child only replaces itself with the reporter, or leaves with 127 if that fails. The
    // parent does not wait for it.
    if (child == 0) {
        ::execve(g_reporter, g_argv, environ);
        ::_exit(127);
    }
}

} // namespace CrashHandler
