// Pace of simulated downloads, and when an upgrade's start returns.
#include "Internal.h"

#include <algorithm>
#include <atomic>

namespace devsim {

namespace {
// Atomics let one thread change a setting while another reads it without a lock. Each value stands
// alone, so changing two of them is not one atomic step.
std::atomic<int> g_downloadStepMs{20};
std::atomic<int> g_downloadStartReturnMs{0};
std::atomic<bool> g_upgradeReturnsAfterReport{false};
}

int downloadStepMs() { return g_downloadStepMs.load(); }

// Out-of-range values are pulled to the nearest limit: -5 becomes 0 and 90000 becomes 60000.
void Simulator::setDownloadStepMs(int ms) { g_downloadStepMs = std::clamp(ms, 0, 60000); }

void Simulator::setDownloadStartReturnMs(int ms) { g_downloadStartReturnMs = std::clamp(ms, 0, 60000); }

int Simulator::downloadStartReturnMs() { return g_downloadStartReturnMs.load(); }

void Simulator::setUpgradeStartReturnsAfterFirstReport(bool on) { g_upgradeReturnsAfterReport = on; }

bool Simulator::upgradeStartReturnsAfterFirstReport() { return g_upgradeReturnsAfterReport.load(); }

} // namespace devsim
