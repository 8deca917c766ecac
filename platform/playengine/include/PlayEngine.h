// The decoding and drawing engine behind the players Mirela, PlayCtrl and
// dhplay. Each player library holds its own engine (its own ports); the
// player faces only check their arguments and forward here.
#pragma once

#include <cstdint>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct AVFrame;

namespace kessa::play {

enum Error : uint32_t {
    kErrNone = 0,
    kErrParameter = 1,
    kErrOrder = 2,
    kErrNotOpen = 3,
    kErrBufferFull = 4,
    kErrFile = 5,
    kErrNoPicture = 6,
    kErrDecode = 7,
    kErrSupport = 8,
};

struct FrameInfo {
    int32_t width, height, stamp, type, frameRate;
};

using FileRefCallback = void (*)(int32_t port, void *user);
using DrawCallback = void (*)(int32_t port, const uint8_t *yuv, int32_t size, int32_t width, int32_t height,
                              void *user);
using DecCallback = void (*)(int32_t port, const uint8_t *yuv, int32_t size, const FrameInfo *info, void *user);
using InfoCallback = void (*)(int32_t port, int32_t kind, const void *data, void *user);
using EndCallback = void (*)(int32_t port, void *user);
using ProgressCallback = void (*)(int32_t percent, void *user);

class Port;

class Engine {
public:
    static Engine &instance();
    ~Engine();

    bool openStream(int32_t port, uint32_t bufferBytes);
    bool openFile(int32_t port, const char *path);
    bool closeStream(int32_t port);
    bool closeFile(int32_t port);
    bool setStreamMode(int32_t port, uint32_t mode);
    bool setFileRefCallback(int32_t port, FileRefCallback cb, void *user);
    bool play(int32_t port, uintptr_t window);
    bool stop(int32_t port);
    bool input(int32_t port, const uint8_t *data, uint32_t length);
    bool setDisplayBuf(int32_t port, uint32_t count);

    bool setSound(int32_t port, bool on);
    bool setVolume(int32_t port, uint16_t volume);
    uint32_t volume(int32_t port);
    bool setColour(int32_t port, uint32_t region, int32_t b, int32_t c, int32_t s, int32_t h);
    bool colour(int32_t port, uint32_t region, int32_t *b, int32_t *c, int32_t *s, int32_t *h);
    bool setDisplayRegion(int32_t port, uint32_t region, const int32_t *ltrb, int32_t enable);

    bool refresh(int32_t port);
    bool speedStep(int32_t port, int delta);
    bool pause(int32_t port, bool on);
    bool stepForward(int32_t port);
    bool stepBack(int32_t port);
    bool setPosition(int32_t port, float position);
    float position(int32_t port);
    uint32_t currentTime(int32_t port);
    uint32_t bufferValue(int32_t port, uint32_t kind);
    bool resetBuffer(int32_t port, uint32_t kind);
    uint32_t sourceRemain(int32_t port);

    bool pictureSize(int32_t port, int32_t *width, int32_t *height);
    bool snapshot(int32_t port, const char *path);
    bool setDecodeMode(int32_t port, uint32_t mode);
    bool setFluency(int32_t port, uint32_t level);
    bool setRender(int32_t port, bool playerDraws);

    bool setDrawCallback(int32_t port, DrawCallback cb, void *user);
    bool setDecCallback(int32_t port, DecCallback cb, void *user);
    bool setInfoCallback(int32_t port, InfoCallback cb, void *user);
    bool setEndCallback(int32_t port, EndCallback cb, void *user);
    bool injectInfo(int32_t port, int32_t kind, const void *data, uint32_t length);

    bool startRecord(int32_t port, const char *path);
    bool stopRecord(int32_t port);
    bool convertToAvi(const char *source, const char *target, ProgressCallback cb, void *user);

    uint32_t lastError(int32_t port);
    // Records the error of a failed call; returns false for the caller.
    bool fail(int32_t port, uint32_t error);
    // Frames dropped before drawing on the port (the window did not keep up).
    uint64_t droppedFrames(int32_t port);
    // Pictures drawn into windows by every port of the engine since it was
    // loaded (what the live view's cost is measured per).
    uint64_t drawnPictures() const { return drawn_.load(std::memory_order_relaxed); }
    void noteDrawn() { drawn_.fetch_add(1, std::memory_order_relaxed); }
    // The audio a port decoded since its stream was opened (the last 80,000
    // samples), kept after the port closes; the player thread appends.
    void keepDecodedPcm(int32_t port, const int16_t *samples, size_t count);
    std::vector<int16_t> decodedPcm(int32_t port);

private:
    Engine() = default;
    std::shared_ptr<Port> find(int32_t port);
    bool close(int32_t port, bool file);
    std::mutex m_;
    std::map<int32_t, std::shared_ptr<Port>> ports_;
    std::map<int32_t, uint32_t> errors_;
    std::map<int32_t, uint32_t> pendingModes_;
    std::map<int32_t, std::pair<FileRefCallback, void *>> pendingFileRefs_;
    struct Job {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done; // set by the job's own thread as it ends
    };
    std::mutex pcmMutex_;
    std::map<int32_t, std::vector<int16_t>> pcm_;
    std::mutex jobsMutex_;
    std::vector<Job> jobs_;
    std::atomic<uint64_t> drawn_{0};
};

// A 24-bit bottom-up BMP of a decoded picture.
bool writeBmp(const char *path, const AVFrame *frame);

} // namespace kessa::play
