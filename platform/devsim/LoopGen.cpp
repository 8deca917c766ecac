// Build step: encodes the video loops of the simulator's built-in set into
// the loop folder, so that no first open of a default camera waits for the
// encoder. Usage: devsim_loopgen FOLDER [SECONDS]. Loops already there in
// the current format are kept.
#include "DevSim.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [SECONDS]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 2;
    std::set<std::tuple<int, int, int, int>> loops;
    for (const devsim::DeviceProfile& d : devsim::Simulator::builtInSet())
        for (const devsim::ChannelProfile& c : d.channels)
            for (const devsim::StreamProfile& s : {c.main, c.sub})
                loops.insert({s.width, s.height, int(s.codec), s.fps});
    std::vector<std::thread> workers;
    std::vector<char> ok(loops.size(), 0);
    size_t i = 0;
    for (const auto& l : loops) {
        workers.emplace_back([&, l, i] {
            ok[i] = devsim::storeLoop(std::get<0>(l), std::get<1>(l), devsim::Codec(std::get<2>(l)), std::get<3>(l),
                                      seconds, folder);
        });
        ++i;
    }
    for (auto& w : workers)
        w.join();
    for (char k : ok)
        if (!k) {
            std::fprintf(stderr, "devsim_loopgen: a loop could not be written into %s\n", folder.c_str());
            return 1;
        }
    return 0;
}
