// Every export but Init and UnInit, each called with empty arguments (null
// pointers, zero ids), grouped by the right its family acts for
// (-1: none). The tests call them where the core must answer before it
// looks at an argument: after the shutdown has begun, or without the right.
#pragma once

#include "KessaClient.h"

#include <functional>
#include <vector>

namespace gatetest {

struct ExportRow {
    const char* name;
    int right;
    std::function<int()> call;
};

const std::vector<ExportRow>& everyExport();

} // namespace gatetest
