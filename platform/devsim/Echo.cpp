// The simulator's answer to an ICMP echo. Every simulated device lives on
// loopback, which always answers, so the ping asks here first: an address
// of a simulated device answers while one of its devices is up, and stays
// silent for the whole time-out otherwise, as a device that is off does.
#include "DevSim.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <chrono>
#include <thread>

extern "C" __attribute__((visibility("default"))) int DevSim_Echo(uint32_t addressNetworkOrder, int timeoutMs)
{
    in_addr a{};
    a.s_addr = addressNetworkOrder;
    char dotted[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &a, dotted, sizeof dotted))
        return -1;
    const int answer = devsim::Simulator::instance().echo(dotted);
    if (answer == 0 && timeoutMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return answer;
}
