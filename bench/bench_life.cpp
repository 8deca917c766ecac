// Cost of bringing the core up and down.
#include "KessaClient.h"

#include <benchmark/benchmark.h>

static void BM_InitUnInit(benchmark::State& state)
{
    for (auto _ : state) {
        Kessa_Client_Init(0, nullptr, nullptr, 0);
        Kessa_Client_UnInit();
    }
}
BENCHMARK(BM_InitUnInit);
