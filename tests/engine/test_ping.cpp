// ICMP echo: the reply matcher over crafted packets, the checksum, and a
// real ping of the loopback address where this system permits ICMP.
#include "api/PingHost.h"

#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

using kessa::EchoExpectation;
using kessa::matchEchoReply;

namespace {

// Tests the ICMP echo code at three levels: hand-built packets go straight into matchEchoReply,
// byte sequences with a known answer go through icmpChecksum, and pingHost runs against real names
// and addresses. The packet builders nest: icmp makes a bare message, withIp puts an IPv4 header
// in front, and timeExceeded wraps a whole request behind an error header. The last test collects
// log lines in a static list through a process-wide Qt handler, so it empties the list first and
// puts the former handler back afterwards.
uint32_t addr(const char* text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

// An ICMP message of the given type with identifier and sequence.
std::vector<uint8_t> icmp(uint8_t type, uint16_t id, uint16_t seq)
{
    // Eight header bytes, set below, and 32 bytes of filler.
    std::vector<uint8_t> m(40, 0x45);
    m[0] = type;
    m[1] = 0;
    // The checksum stays zero. The cases that expect a match carry this zero too, so the matcher
    // must not insist on a valid checksum.
    m[2] = m[3] = 0;
    // Identifier and sequence go in network order, high byte first: 0x1234 becomes 0x12, 0x34.
    m[4] = id >> 8;
    m[5] = id & 0xFF;
    m[6] = seq >> 8;
    m[7] = seq & 0xFF;
    return m;
}

// The same behind a 20-byte (or longer) IPv4 header from source.
std::vector<uint8_t> withIp(const std::vector<uint8_t>& body, const char* source, int headerWords = 5)
{
    std::vector<uint8_t> d(static_cast<size_t>(headerWords) * 4, 0);
    // The low four bits hold the header length in 32-bit words: 5 gives 0x45 and 20 bytes, 8 gives
    // 0x48 and 32 bytes. A fixed offset of 20 would miss the message in the second case.
    d[0] = static_cast<uint8_t>(0x40 | headerWords);
    d[9] = IPPROTO_ICMP;
    // s_addr is already in network order, so its bytes are copied unchanged to offset 12, the
    // source address.
    const uint32_t s = addr(source);
    std::memcpy(&d[12], &s, 4);
    d.insert(d.end(), body.begin(), body.end());
    return d;
}

// A time-exceeded message quoting our own request.
std::vector<uint8_t> timeExceeded(uint16_t id, uint16_t seq)
{
    // The identifier and sequence sit only in the quoted request; the outer header's own bytes 4
    // to 7 stay zero.
    std::vector<uint8_t> m(8, 0);
    m[0] = 11;
    const auto quoted = withIp(icmp(8, id, seq), "10.0.0.1");
    m.insert(m.end(), quoted.begin(), quoted.end());
    return m;
}

} // namespace

TEST(PingMatcher, CraftedPackets)
{
    EchoExpectation raw;
    raw.target = addr("127.0.0.7");
    raw.identifier = 0x1234;
    raw.sequence = 77;
    raw.checkIdentifier = true;
    raw.withIpHeader = true;

    EchoExpectation dgram = raw;
    // On a datagram ICMP socket the kernel chooses the identifier, so a reply with 0x9999 must
    // match although 0x1234 is expected; only the sender and the sequence decide.
    dgram.checkIdentifier = false;
    dgram.withIpHeader = false;

    struct Case {
        const char* name;
        std::vector<uint8_t> packet;
        uint32_t from;
        const EchoExpectation* expected;
        bool match;
    };
    const uint32_t target = raw.target;
    const std::vector<Case> cases = {
        {"raw echo reply from the target", withIp(icmp(0, 0x1234, 77), "127.0.0.7"), target, &raw, true},
        {"raw reply with IP options", withIp(icmp(0, 0x1234, 77), "127.0.0.7", 8), target, &raw, true},
        {"raw reply from another host", withIp(icmp(0, 0x1234, 77), "127.0.0.8"), target, &raw, false},
        {"raw reply to another identifier", withIp(icmp(0, 0x4321, 77), "127.0.0.7"), target, &raw, false},
        {"raw reply to another call's sequence", withIp(icmp(0, 0x1234, 78), "127.0.0.7"), target, &raw, false},
        {"our own request seen on loopback", withIp(icmp(8, 0x1234, 77), "127.0.0.7"), target, &raw, false},
        {"destination unreachable", withIp(icmp(3, 0x1234, 77), "127.0.0.7"), target, &raw, false},
        {"time exceeded quoting our request", withIp(timeExceeded(0x1234, 77), "127.0.0.7"), target, &raw, false},
        {"truncated after the IP header", withIp(std::vector<uint8_t>(4, 0), "127.0.0.7"), target, &raw, false},
        {"shorter than an IP header", std::vector<uint8_t>(12, 0x45), target, &raw, false},
        {"datagram echo reply, kernel identifier", icmp(0, 0x9999, 77), target, &dgram, true},
        {"datagram reply from another host", icmp(0, 0x9999, 77), addr("127.0.0.9"), &dgram, false},
        {"datagram reply to another sequence", icmp(0, 0x9999, 1), target, &dgram, false},
        {"datagram time exceeded", timeExceeded(0x9999, 77), target, &dgram, false},
        {"datagram shorter than the ICMP header", std::vector<uint8_t>(7, 0), target, &dgram, false},
    };
    for (const Case& c : cases) {
        // Zeroed for each case, so a match passes only if the matcher itself wrote the address.
        uint32_t replier = 0;
        EXPECT_EQ(matchEchoReply(c.packet.data(), c.packet.size(), c.from, *c.expected, &replier), c.match)
            << c.name;
        if (c.match) {
            EXPECT_EQ(replier, target) << c.name;
        }
    }
    // A null packet is refused even with a plausible length, and the replier pointer may be null.
    EXPECT_FALSE(matchEchoReply(nullptr, 40, target, raw, nullptr));
}

TEST(PingChecksum, Rfc1071)
{
    // The RFC's example words 0001 f203 f4f5 f6f7 sum to ddf2 (one's
    // complement 220d), stored in memory order.
    const uint8_t data[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    uint16_t sum = kessa::icmpChecksum(sizeof data, data);
    // Comparing bytes, not the integer, makes the expectation the same on little-endian and
    // big-endian hosts.
    uint8_t bytes[2];
    std::memcpy(bytes, &sum, 2);
    EXPECT_EQ(bytes[0], 0x22);
    EXPECT_EQ(bytes[1], 0x0d);

    // A message with its checksum in place sums to zero; an odd tail counts.
    auto m = icmp(8, 1, 2);
    m.push_back(0x7f);
    // Taken while bytes 2 and 3 are still zero, as the checksum of a message requires; the length
    // is now 41, so the last byte has no partner.
    sum = kessa::icmpChecksum(m.size(), m.data());
    std::memcpy(&m[2], &sum, 2);
    EXPECT_EQ(kessa::icmpChecksum(m.size(), m.data()), 0);
}

TEST(PingHost, LoopbackAndBadInput)
{
    EXPECT_FALSE(kessa::pingHost(nullptr, 200));
    EXPECT_FALSE(kessa::pingHost("", 200));
    EXPECT_FALSE(kessa::pingHost("no-such-host.invalid", 200));

    // One socket type that opens is enough to count as permission.
    const bool icmpAllowed = [] {
        for (int type : {SOCK_DGRAM, SOCK_RAW}) {
            int fd = ::socket(AF_INET, type, IPPROTO_ICMP);
            if (fd >= 0) {
                ::close(fd);
                return true;
            }
        }
        return false;
    }();
    if (!icmpAllowed) {
        // Without permission, even loopback must be reported as unreachable.
        EXPECT_FALSE(kessa::pingHost("127.0.0.1", 200));
        GTEST_SKIP() << "ICMP sockets are not permitted here";
    }
    EXPECT_TRUE(kessa::pingHost("127.0.0.1", 1000));
    EXPECT_TRUE(kessa::pingHost("localhost", 1000));
    EXPECT_TRUE(kessa::pingHost("127.0.0.5", 1000));
}

namespace {

struct Lines {
    static QStringList& all()
    {
        static QStringList lines;
        return lines;
    }
    static void handler(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // The category can be null, and its text is compared, not its pointer.
        if (context.category && QLatin1String(context.category) == QLatin1String("kessa.core"))
            all() << message;
    }
};

} // namespace

// The ping's lines keep their texts and go through the core's logging
// category, never to the host's standard output; a quiet ping says nothing.
TEST(PingHost, LinesGoThroughTheCoresCategory)
{
    Lines::all().clear();
    const QtMessageHandler before = qInstallMessageHandler(&Lines::handler);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(kessa::pingHost("no-such-host.invalid", 200));
    EXPECT_FALSE(kessa::pingHost("no-such-host.invalid", 200, true));
    const std::string out = testing::internal::GetCapturedStdout();
    qInstallMessageHandler(before);
    EXPECT_EQ(out, "");
    // Two calls leave exactly one line: the second, with the quiet argument set, adds none.
    EXPECT_EQ(Lines::all(), QStringList{
        "Ping request could not find host no-such-host.invalid. Please check the name and try again."});
}
