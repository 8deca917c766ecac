// Test helper: frames of a simulated camera as the device sends them.
#pragma once

#include "DevSim.h"
#include "KessaPrivateHead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Frames of a simulated maker camera with audio, as the device sends them.
struct CameraFrames {
    std::vector<std::pair<std::vector<uint8_t>, int>> frames;   // data, private-head kind
};

// Adds a one-channel camera at the address, logs in and streams until videoFrames video frames
// have come, then removes the device. Failures are EXPECTs, so the caller still gets a list, which
// may be short or empty.
CameraFrames captureCamera(int videoFrames, const char* address,
                           devsim::Family family = devsim::Family::Maker,
                           devsim::Codec codec = devsim::Codec::H264)
{
    devsim::Simulator& sim = devsim::Simulator::instance();
    devsim::DeviceProfile profile;
    profile.address = address;
    profile.channels.resize(1);
    profile.channels[0].audio = true;
    profile.channels[0].main = {352, 288, codec, 25};
    profile.family = family;
    const int dev = sim.addDevice(profile);
    EXPECT_GT(dev, 0);
    devsim::Err err = devsim::Err::Ok;
    const int s = sim.login(family, devsim::LoginBy::Address, address, profile.port, "admin", "admin", {},
                            nullptr, &err);
    EXPECT_GT(s, 0);
    CameraFrames out;
    std::mutex m;
    std::condition_variable cv;
    int video = 0;
    bool keySeen = false;
    const int stream = sim.openLive(s, 0, 0, [&](const devsim::Frame& f) {
        std::lock_guard<std::mutex> lock(m);
        // Frames that arrive between the last wanted one and closeStream() are dropped.
        if (video >= videoFrames)
            return;
        const int kind = f.kind == devsim::Frame::Key ? KESSA_FRAME_KEY
                         : f.kind == devsim::Frame::Audio ? KESSA_FRAME_AUDIO : KESSA_FRAME_VIDEO;
        keySeen = keySeen || kind == KESSA_FRAME_KEY;
        // Video before the first key frame is kept in the list but not counted: for 50, the key
        // frame and the 49 video frames after it count, and audio comes on top.
        if (keySeen && kind != KESSA_FRAME_AUDIO)
            ++video;
        out.frames.emplace_back(std::vector<uint8_t>(f.data, f.data + f.size), kind);
        if (video >= videoFrames)
            cv.notify_all();
    }, &err);
    EXPECT_GT(stream, 0);
    {
        // The lock ends with this block, so a callback still running can take m while the stream
        // closes.
        std::unique_lock<std::mutex> lock(m);
        EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return video >= videoFrames; }));
    }
    // Closed before the return, because the callback holds references to this function's locals.
    sim.closeStream(stream);
    sim.removeDevice(dev);
    return out;
}

} // namespace
