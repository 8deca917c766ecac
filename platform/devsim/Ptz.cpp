// PTZ on the simulated cameras: moves and lens steps change the position,
// presets store and restore it, cruises of (preset, stay) visit presets in
// turn. A running cruise is advanced when its state is looked at, from the
// time it started, so no thread is needed.
#include "DevSimControl.h"
#include "Internal.h"
#include "PtzHooks.h"

#include <algorithm>
#include <atomic>

namespace devsim {

namespace {

// Real milliseconds that one second of a cruise stay lasts. A lower value makes cruises run
// faster; setCruiseSecondMs keeps it at 1 or more, so a cruise's total length can't become zero.
std::atomic<int> g_cruiseSecondMs{1000};

void moveTo(PtzState& p, const PtzPosition& pos)
{
    p.pan = pos.pan;
    p.tilt = pos.tilt;
    p.zoom = pos.zoom;
}

void stopCruise(PtzState& p)
{
    p.tourRunning = -1;
    p.cruisePoint = -1;
}

void forgetPreset(PtzState& p, int preset)
{
    p.presets.erase(std::remove(p.presets.begin(), p.presets.end(), preset), p.presets.end());
    p.presetPositions.erase(preset);
    // A device drops a cleared preset from its cruises too.
    for (auto& c : p.cruises) {
        // Each visit to the preset goes, not just the first. A cruise left with no points stays in
        // the map; advanceCruise stops it if it is running, and command 28 refuses to start it.
        auto& points = c.second;
        points.erase(std::remove_if(points.begin(), points.end(), [&](const CruisePoint& x) { return x.preset == preset; }),
                     points.end());
    }
}

} // namespace

void setCruiseSecondMs(int ms) { g_cruiseSecondMs = std::max(1, ms); }
int cruiseSecondMs() { return g_cruiseSecondMs.load(); }

// Works out the current point from elapsed time alone, so it gives the same result however rarely
// it is called. With stays 2 and 3 and a unit of 1000 ms, one round is 5000 ms; 7500 ms after the
// start the phase is 2500, the first point uses up 2000, and the remaining 500 falls in the second
// point, index 1.
void advanceCruise(PtzState& p, int64_t nowMs)
{
    if (p.tourRunning < 0)
        return;
    auto it = p.cruises.find(p.tourRunning);
    if (it == p.cruises.end() || it->second.empty()) {
        stopCruise(p);
        return;
    }
    const auto& points = it->second;
    const int64_t unit = g_cruiseSecondMs.load();
    int64_t total = 0;
    for (const CruisePoint& c : points)
        total += std::max(1, c.stay) * unit;
    // A time before the start counts as the start. The divisor is above zero because the list is
    // not empty and each stay counts as at least one second.
    int64_t phase = std::max<int64_t>(0, nowMs - p.cruiseStartMs) % total;
    size_t i = 0;
    for (; i < points.size(); ++i) {
        const int64_t len = std::max(1, points[i].stay) * unit;
        if (phase < len)
            break;
        phase -= len;
    }
    p.cruisePoint = int(std::min(i, points.size() - 1));
    auto pos = p.presetPositions.find(points[size_t(p.cruisePoint)].preset);
    if (pos != p.presetPositions.end())
        moveTo(p, pos->second);
}

Err applyPtz(PtzState& p, int command, int v1, int v2, int v3, bool stop, int64_t nowMs)
{
    // Brings the position up to date first, so that a preset stored now, or a move that ends the
    // cruise, starts from where the cruise has got to rather than from where it was last looked
    // at.
    advanceCruise(p, nowMs);
    const int speed = std::max(1, v1);
    if (command <= 13) {
        if (stop) {
            p.moving = -1;
            return Err::Ok;
        }
        // Only pan and tilt moves (0 to 7) end a cruise; the lens steps 8 to 13 leave it running.
        if (command <= 7)
            stopCruise(p);
        p.moving = command;
        switch (command) {
        case 0: p.tilt += speed; break;
        case 1: p.tilt -= speed; break;
        case 2: p.pan -= speed; break;
        case 3: p.pan += speed; break;
        case 4: p.tilt += speed; p.pan -= speed; break;
        case 5: p.tilt += speed; p.pan += speed; break;
        case 6: p.tilt -= speed; p.pan -= speed; break;
        case 7: p.tilt -= speed; p.pan += speed; break;
        case 8: ++p.zoom; break;
        case 9: --p.zoom; break;
        case 10: ++p.focus; break;
        case 11: --p.focus; break;
        case 12: ++p.iris; break;
        case 13: --p.iris; break;
        }
        return Err::Ok;
    }
    const int preset = v1;
    const int cruise = v1;
    switch (command) {
    case 17:
        if (std::find(p.presets.begin(), p.presets.end(), preset) == p.presets.end())
            p.presets.push_back(preset);
        p.presetPositions[preset] = p.position();
        return Err::Ok;
    case 18:
        forgetPreset(p, preset);
        return Err::Ok;
    case 19: {
        auto pos = p.presetPositions.find(preset);
        if (pos == p.presetPositions.end())
            return Err::BadParam;
        stopCruise(p);
        moveTo(p, pos->second);
        return Err::Ok;
    }
    case 26:
        if (!p.presetPositions.count(v2))
            return Err::BadParam;
        // Creates the cruise on its first point. The same preset may be added more than once, and
        // command 27 then takes out only the earliest of those visits.
        p.cruises[cruise].push_back({v2, v3});
        return Err::Ok;
    case 27: {
        auto it = p.cruises.find(cruise);
        if (it == p.cruises.end())
            return Err::BadParam;
        auto& points = it->second;
        auto hit = std::find_if(points.begin(), points.end(), [&](const CruisePoint& x) { return x.preset == v2; });
        if (hit == points.end())
            return Err::BadParam;
        points.erase(hit);
        return Err::Ok;
    }
    case 30:
        if (p.tourRunning == cruise)
            stopCruise(p);
        p.cruises.erase(cruise);
        return Err::Ok;
    case 28: {
        auto it = p.cruises.find(cruise);
        if (it == p.cruises.end() || it->second.empty())
            return Err::BadParam;
        p.tourRunning = cruise;
        p.cruiseStartMs = nowMs;
        advanceCruise(p, nowMs);
        return Err::Ok;
    }
    case 29:
        stopCruise(p);
        return Err::Ok;
    default:
        return Err::Ok;   // other commands are accepted
    }
}

} // namespace devsim
