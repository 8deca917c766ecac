// Sound output and microphone capture through Qt Multimedia. Where there is
// no Qt application or no audio device, output keeps its state and plays
// nothing, and capture delivers a generated tone.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace kessa::play {

// Output of one port: 16-bit mono PCM at 8000 Hz.
class AudioOut {
public:
    AudioOut();
    ~AudioOut();
    void write(const int16_t *samples, size_t count, uint16_t volume);
    bool hasDevice() const { return sink_ != nullptr; }

private:
    void *sink_ = nullptr; // the sink's id in the audio thread
};

using CaptureCallback = void (*)(const uint8_t *data, uint32_t length, void *user);

class AudioCapture {
public:
    static AudioCapture &instance();
    bool start(CaptureCallback cb, uint32_t rate, uint32_t blockBytes, void *user);
    // Returns after the last block callback has returned.
    bool stop();
    // Tests: the samples the capture delivers, looped, in place of the
    // microphone and the built-in tone; empty restores them.
    void setSource(std::vector<int16_t> samples);

private:
    void toneLoop();
    std::mutex m_;
    std::condition_variable cv_;
    std::thread thread_;
    bool running_ = false, quit_ = false, device_ = false;
    CaptureCallback cb_ = nullptr;
    void *user_ = nullptr;
    uint32_t rate_ = 8000, block_ = 640;
    std::vector<int16_t> source_;
    size_t sourcePos_ = 0;
};

// G.711 expansion for sound output.
int16_t alawToPcm(uint8_t a);
int16_t ulawToPcm(uint8_t u);

} // namespace kessa::play
