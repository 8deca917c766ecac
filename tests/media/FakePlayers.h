// Player tables for the tests: every call is journalled as "<lib>.<name>"
// and answers a result the test may set (default 1).
#pragma once

#include "media/PlayerCalls.h"

#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

namespace fake {

// Stands in for the player libraries' function tables in tests. players() points the table entries
// at generated Fn::call functions, which record the call's name in the one Journal that journal()
// hands out and convert the journal's answer to the entry's return type. A test sets answers with
// setResult(), runs the code and reads the calls back with take() or libraries(), both of which
// empty the list. One mutex guards calls and answers, so the entries may be called from several
// threads.
struct Journal {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::map<std::string, long long> results;

    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
        results.clear();
    }
    long long record(const char* name)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.emplace_back(name);
        auto it = results.find(name);
        return it == results.end() ? 1 : it->second;
    }
    void setResult(const std::string& name, long long value)
    {
        std::lock_guard<std::mutex> lock(mutex);
        results[name] = value;
    }
    // Swaps the list out under the lock, so no call is lost or read twice; answers set with
    // setResult() stay until clear().
    std::vector<std::string> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    // Libraries called since the last take, as one letter each:
    // M Mirela, P PlayCtrl, D dhplay, F Fluvio; '-' none.
    std::string libraries()
    {
        std::string letters;
        for (const std::string& call : take()) {
            // The first character of the name decides, and letters keep the order of first use:
            // Mirela, PlayCtrl, Mirela gives "MP".
            const char letter = call[0] == 'M' ? 'M' : call[0] == 'P' ? 'P' : call[0] == 'd' ? 'D' : 'F';
            if (letter != 'F' && letters.find(letter) == std::string::npos)
                letters += letter;
        }
        return letters.empty() ? "-" : letters;
    }
};

inline Journal& journal()
{
    static Journal j;
    return j;
}

template <typename Name, typename Sig>
struct Fn;

// Name keeps functions of equal signature apart, as each needs its own instantiation. Arguments
// are ignored, so output parameters stay as the caller left them.
template <typename Name, typename R, typename... A>
struct Fn<Name, R (*)(A...)> {
    static R call(A...)
    {
        const long long v = journal().record(Name::str());
        // With the default answer 1 a pointer result is address 1: not null, but not to be
        // dereferenced. Set 0 to get a null pointer.
        if constexpr (std::is_void_v<R>)
            return;
        else if constexpr (std::is_pointer_v<R>)
            return reinterpret_cast<R>(static_cast<intptr_t>(v));
        else
            return static_cast<R>(v);
    }
};

#define FAKE_NAME(lib, n)                                                                                         \
    struct lib##_##n {                                                                                            \
        static const char* str() { return #lib "." #n; }                                                         \
    };
#define X(n) FAKE_NAME(Mirela, n)
KESSA_MIRELA_CALLS(X)
#undef X
#define X(n) FAKE_NAME(PlayCtrl, n)
KESSA_PLAYCTRL_CALLS(X)
#undef X
#define X(n) FAKE_NAME(dhplay, n)
KESSA_DHPLAY_CALLS(X)
#undef X
#define X(n) FAKE_NAME(Fluvio, n)
KESSA_FLUVIO_CALLS(X)
#undef X
#undef FAKE_NAME

inline kessa::PlayerCalls players()
{
    kessa::PlayerCalls c;
#define X(n) c.mirela.n = &Fn<Mirela_##n, decltype(c.mirela.n)>::call;
    KESSA_MIRELA_CALLS(X)
#undef X
#define X(n) c.playctrl.n = &Fn<PlayCtrl_##n, decltype(c.playctrl.n)>::call;
    KESSA_PLAYCTRL_CALLS(X)
#undef X
#define X(n) c.dhplay.n = &Fn<dhplay_##n, decltype(c.dhplay.n)>::call;
    KESSA_DHPLAY_CALLS(X)
#undef X
#define X(n) c.fluvio.n = &Fn<Fluvio_##n, decltype(c.fluvio.n)>::call;
    KESSA_FLUVIO_CALLS(X)
#undef X
    return c;
}

} // namespace fake
