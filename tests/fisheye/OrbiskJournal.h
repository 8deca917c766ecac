// The Orbisk stand-in's journal of calls, as one string.
#pragma once

#include "Orbisk.h"

#include <string>

namespace fisheye_test {

inline std::string journal()
{
    const int n = Orbisk_TestJournal(nullptr, 0);
    std::string s(size_t(n) + 1, '\0');
    Orbisk_TestJournal(&s[0], n + 1);
    s.resize(size_t(n));
    return s;
}

} // namespace fisheye_test
