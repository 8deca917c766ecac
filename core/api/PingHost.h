// ICMP echo: does a device address answer within a time-out?
#pragma once

#include <cstddef>
#include <cstdint>

namespace kessa {

// True when the host (dotted address or host name) answered one echo request
// within timeoutMs. Blocks the caller for at most about the time-out. Uses an
// ICMP datagram socket, else a raw socket; where neither is permitted every
// host reads as unreachable (one warning per process). An address of the
// device simulator, where it is loaded, is answered by the simulator. Quiet:
// without the debug lines (a periodic watch).
bool pingHost(const char* host, int timeoutMs, bool quiet = false);

// Internet checksum (RFC 1071) over length bytes.
uint16_t icmpChecksum(size_t length, const void* data);

// What a reply must match. Addresses are in network byte order.
struct EchoExpectation {
    uint32_t target = 0;          // the address we pinged; only it may answer
    uint16_t identifier = 0;      // host order
    uint16_t sequence = 0;        // host order; unique per call
    bool checkIdentifier = true;  // datagram sockets: the kernel owns the identifier
    bool withIpHeader = true;     // raw sockets deliver the IP header, datagram sockets do not
};

// Recognises the echo reply to our request in a received datagram. from is
// the sender address recvfrom gave (used when there is no IP header). On a
// match the replier's address is stored in *replier (may be null).
bool matchEchoReply(const uint8_t* datagram, size_t length, uint32_t from, const EchoExpectation& expected,
                    uint32_t* replier);

} // namespace kessa
