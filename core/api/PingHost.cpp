/*
 * Sends one ICMP echo to an IPv4 host and tells whether the matching reply arrives in time.
 * pingHost resolves the host, lets a loaded simulator answer first, and otherwise opens a socket,
 * sends the request and polls until matchEchoReply accepts a datagram or the deadline passes. The
 * socket kind steers the matching, because raw sockets deliver the IP header and other processes'
 * replies too. The kind that worked, the sequence counter and the warn-once flag are atomics
 * shared by all calls in the process.
 */
#include "api/PingHost.h"

#include "api/KessaLog.h"

#include <QString>

#include <dlfcn.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

namespace kessa {
namespace {

constexpr size_t kRequestSize = 40;   // 8-byte ICMP header + 32 data bytes
constexpr uint8_t kEchoReply = 0;
constexpr uint8_t kEchoRequest = 8;

// Which socket kind works here: 0 not yet known, 1 datagram, 2 raw, 3 none.
std::atomic<int> g_socketKind{0};
std::atomic<bool> g_warned{false};
// Gives each ping its own number, so a late reply to an earlier one is not taken for the current
// reply; it wraps from 65535 to 0.
std::atomic<uint16_t> g_sequence{0};

uint16_t readBe16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

int openSocket(int kind)
{
    // On Linux the datagram kind depends on the permitted group range and the raw kind on a
    // privilege, so either may fail.
    return ::socket(AF_INET, (kind == 1 ? SOCK_DGRAM : SOCK_RAW) | SOCK_CLOEXEC, IPPROTO_ICMP);
}

// Opens an ICMP socket of the first kind that this system permits.
int openIcmpSocket(int* kindOut)
{
    // A kind that worked before is tried first; if it now fails, both are probed again. A call
    // that reads 3 gives up without probing.
    int known = g_socketKind.load();
    if (known == 1 || known == 2) {
        int fd = openSocket(known);
        if (fd >= 0) {
            *kindOut = known;
            return fd;
        }
    }
    if (known == 3)
        return -1;
    for (int kind : {1, 2}) {
        int fd = openSocket(kind);
        if (fd >= 0) {
            g_socketKind.store(kind);
            *kindOut = kind;
            return fd;
        }
    }
    g_socketKind.store(3);
    // exchange returns the old value, so only one thread gets to print the warning.
    if (!g_warned.exchange(true))
        KESSA_WARN() << "ICMP sockets are not permitted here; every ping reads as unreachable";
    return -1;
}

// Writes the address in network byte order. wasName only tells the caller whether to log the name
// beside the address.
bool resolve(const char* host, in_addr* out, bool* wasName)
{
    if (::inet_pton(AF_INET, host, out) == 1) {
        *wasName = false;
        return true;
    }
    *wasName = true;
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid; the first
    // result is used.
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &list) != 0 || !list)
        return false;
    *out = reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr;
    ::freeaddrinfo(list);
    return true;
}

// The device simulator, where it is loaded, answers for its own addresses:
// loopback always answers an echo, so a simulated device taken offline
// would never look silent. It gives 1 (answered), 0 (silent, after the
// time-out) or -1 (not one of its addresses, for the real echo).
using SimulatedEcho = int (*)(uint32_t addressNetworkOrder, int timeoutMs);

SimulatedEcho simulatedEcho()
{
    // Looked up once, on the first ping, and null when the symbol is absent; a simulator loaded
    // later is not noticed.
    static const SimulatedEcho fn = reinterpret_cast<SimulatedEcho>(::dlsym(RTLD_DEFAULT, "DevSim_Echo"));
    return fn;
}

// Closes the descriptor on every way out of pingHost. A copy would close it twice.
struct SocketCloser {
    int fd;
    ~SocketCloser() { ::close(fd); }
};

} // namespace

// Adds the words as they lie in memory, so the result must be stored back with memcpy and not
// byte-swapped; the one's complement sum works in either byte order.
uint16_t icmpChecksum(size_t length, const void* data)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t sum = 0;
    for (; length > 1; length -= 2, p += 2) {
        uint16_t word;
        std::memcpy(&word, p, 2);
        sum += word;
    }
    if (length == 1)
        sum += *p;
    // One fold can carry again: 0x1FFFF becomes 0x10000, and only the second round gives 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

// Accepts a datagram only if it answers this very request; replier is written on success alone and
// may be null.
bool matchEchoReply(const uint8_t* datagram, size_t length, uint32_t from, const EchoExpectation& expected,
                    uint32_t* replier)
{
    if (!datagram)
        return false;
    size_t icmpOffset = 0;
    uint32_t source = from;
    if (expected.withIpHeader) {
        if (length < 20)
            return false;
        // The low nibble counts 32-bit words: 0x45 gives 5 * 4 = 20 bytes, 0x46 gives 24 with
        // options. Less than 20 cannot be an IPv4 header.
        icmpOffset = static_cast<size_t>(datagram[0] & 0x0F) * 4;
        if (icmpOffset < 20)
            return false;
        std::memcpy(&source, datagram + 12, 4);
    }
    // Keeps the reads up to byte 7 of the ICMP header inside the datagram; after a 20-byte IP
    // header that takes 28 bytes.
    if (length < icmpOffset + 8)
        return false;
    const uint8_t* icmp = datagram + icmpOffset;
    // Only an echo reply counts; errors about our request say nothing about
    // whether the device answers.
    if (icmp[0] != kEchoReply || icmp[1] != 0)
        return false;
    if (source != expected.target)
        return false;
    // Linux puts its own identifier into requests from datagram sockets, so comparing it there
    // would reject every genuine reply.
    if (expected.checkIdentifier && readBe16(icmp + 4) != expected.identifier)
        return false;
    if (readBe16(icmp + 6) != expected.sequence)
        return false;
    if (replier)
        *replier = source;
    return true;
}

bool pingHost(const char* host, int timeoutMs, bool quiet)
{
    if (!host || !*host)
        return false;
    auto say = [quiet](const QString& line) {
        if (!quiet)
            KESSA_DEBUG() << line;
    };

    in_addr target{};
    bool wasName = false;
    if (!resolve(host, &target, &wasName)) {
        say(QString::asprintf(
            "Ping request could not find host %s. Please check the name and try again.", host));
        return false;
    }

    char dotted[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &target, dotted, sizeof dotted);
    // Kept as a lambda because the line is due either after a simulator answer or just before the
    // real send, never for an answer of -1.
    auto hostLine = [&] {
        if (wasName)
            say(QString::asprintf("Pinging %s [%s] with 32 bytes of data:", host, dotted));
        else
            say(QString::asprintf("Pinging %s with 32 bytes of data:", dotted));
    };

    if (SimulatedEcho sim = simulatedEcho()) {
        const auto asked = std::chrono::steady_clock::now();
        const int answer = sim(target.s_addr, timeoutMs);
        if (answer >= 0) {
            hostLine();
            if (answer == 0) {
                say(QString("Request time out."));
                return false;
            }
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                                  - asked).count();
            if (ms == 0)
                say(QString::asprintf("Replay from %s: bytes=32 time<1 ms", dotted));
            else
                say(QString::asprintf("Replay from %s: bytes=32 time=%lldms", dotted,
                                                   static_cast<long long>(ms)));
            return true;
        }
    }

    int kind = 0;
    int fd = openIcmpSocket(&kind);
    if (fd < 0)
        return false;
    SocketCloser closer{fd};

    timeval tv{};
    tv.tv_sec = timeoutMs / 1000;
    // A time-out of 1500 ms splits into 1 s and 500000 us. This bounds the send only; the poll
    // loop bounds the wait for the reply.
    tv.tv_usec = (timeoutMs % 1000) * 1000;
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) {
        say(QString::asprintf("failed to set send timeout: %d", errno));
        return false;
    }

    EchoExpectation expected;
    expected.target = target.s_addr;
    expected.identifier = static_cast<uint16_t>(::getpid() & 0xFFFF);
    expected.sequence = g_sequence.fetch_add(1, std::memory_order_relaxed);
    expected.checkIdentifier = (kind == 2);
    expected.withIpHeader = (kind == 2);

    uint8_t request[kRequestSize] = {};
    request[0] = kEchoRequest;
    request[4] = static_cast<uint8_t>(expected.identifier >> 8);
    request[5] = static_cast<uint8_t>(expected.identifier);
    request[6] = static_cast<uint8_t>(expected.sequence >> 8);
    request[7] = static_cast<uint8_t>(expected.sequence);
    std::memset(request + 8, 0x45, kRequestSize - 8);
    // The checksum field, bytes 2 and 3, must still be zero while the sum is taken.
    const uint16_t sum = icmpChecksum(kRequestSize, request);
    std::memcpy(request + 2, &sum, 2);

    hostLine();

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = target;
    using Clock = std::chrono::steady_clock;
    const auto sent = Clock::now();
    if (::sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
        say(QString("Destination host unreachable."));
        return false;
    }

    // One deadline for the whole wait: foreign packets do not extend it.
    const auto deadline = sent + std::chrono::milliseconds(timeoutMs);
    uint8_t buffer[1024];
    for (;;) {
        const auto now = Clock::now();
        if (now >= deadline) {
            say(QString("Request time out."));
            return false;
        }
        pollfd pfd{fd, POLLIN, 0};
        // The cast drops fractions: with 0.4 ms left it gives 0, and poll would spin until the
        // deadline. Adding 1 makes it sleep.
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()) + 1;
        const int ready = ::poll(&pfd, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            say(QString::asprintf("Failed to call recvfrom\nerror code:%d", errno));
            return false;
        }
        if (ready == 0)
            continue;
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        // Readiness is no promise that a datagram is still there; without MSG_DONTWAIT the call
        // could block past the deadline.
        const ssize_t got = ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            say(QString::asprintf("Failed to call recvfrom\nerror code:%d", errno));
            return false;
        }
        uint32_t replier = 0;
        // Skips foreign traffic, such as our own request, which a raw socket also receives on
        // loopback.
        if (!matchEchoReply(buffer, static_cast<size_t>(got), from.sin_addr.s_addr, expected, &replier))
            continue;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
        in_addr r{};
        r.s_addr = replier;
        char replierText[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &r, replierText, sizeof replierText);
        // Leaves the data bytes: 60 - 28 = 32 on a raw socket with a plain 20-byte IP header, 40 -
        // 8 = 32 on a datagram socket.
        const long bytes = static_cast<long>(got) - (expected.withIpHeader ? 28 : 8);
        if (ms == 0)
            say(QString::asprintf("Replay from %s: bytes=%ld time<1 ms", replierText, bytes));
        else
            say(QString::asprintf("Replay from %s: bytes=%ld time=%lldms", replierText, bytes,
                                               static_cast<long long>(ms)));
        return true;
    }
}

} // namespace kessa
