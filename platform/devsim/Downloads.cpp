// Pace of simulated downloads.
#include "Internal.h"

#include <algorithm>
#include <atomic>

namespace devsim {

namespace {
std::atomic<int> g_downloadStepMs{20};
std::atomic<int> g_downloadStartReturnMs{0};
}

int downloadStepMs() { return g_downloadStepMs.load(); }

void Simulator::setDownloadStepMs(int ms) { g_downloadStepMs = std::clamp(ms, 0, 60000); }

void Simulator::setDownloadStartReturnMs(int ms) { g_downloadStartReturnMs = std::clamp(ms, 0, 60000); }

int Simulator::downloadStartReturnMs() { return g_downloadStartReturnMs.load(); }

} // namespace devsim
