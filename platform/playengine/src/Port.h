// One player port: its stream or file input and its player thread, which
// decodes, calls every callback and draws into the window (a decoded
// picture goes to the window without a hop to another thread).
#pragma once

#include "AviWriter.h"
#include "FrameScanner.h"
#include "PlayEngine.h"
#include "XDraw.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <string>

struct AVFrame;

namespace kessa::play {

struct Packet {
    std::vector<uint8_t> data; // payload (raw: the bytes as put in)
    int kind = kVideo;
    bool key = false;
    bool raw = false;
    int codec = kH264;
    int frameRate = 0;
    uint32_t timeWord = 0;
};

struct FileFrame {
    uint64_t offset;
    uint32_t headerLength, payloadLength;
    int kind, codec, frameRate;
    bool key;
    uint32_t timeWord;
    int64_t ordinal; // video frames: 0, 1, 2 ... ; others -1
};

class Port : public std::enable_shared_from_this<Port> {
public:
    Port(int32_t id, uint32_t capacity);
    ~Port();
    bool openFile(const char *path); // before start()
    void start(FileRefCallback refCb, void *refUser);
    // Ends both threads; waits for their callbacks. Safe to call twice.
    void shutdown();

    bool input(const uint8_t *data, uint32_t length, uint32_t &error);
    bool play(uintptr_t window);
    void stop();

    const int32_t id;
    const uint32_t capacity;
    bool isFile = false;

    // Serialises the control calls of the port (they may join threads).
    std::mutex control;
    // Guards everything below.
    std::mutex m;
    std::condition_variable cv;

    bool quit = false; // the player thread ends
    uint32_t mode = 0;
    bool playing = false, paused = false;
    int steps = 0;
    int64_t showFrom = -1;
    bool refreshWanted = false, flushWanted = false;
    // After a flush or a dropped source the stream goes on at any frame: the
    // decoder waits for a key frame rather than decode against references it
    // no longer has (a smeared picture until the next key frame).
    bool awaitKey = false;
    int speed = 0;
    uint32_t displayBuf = 8, fluency = 4, decodeMode = 1;
    bool soundOn = false;
    uint16_t vol = 0xFFFF;
    Colour colour;
    Region region;
    bool render = true;
    uintptr_t window = 0;

    DrawCallback drawCb = nullptr;
    void *drawUser = nullptr;
    DecCallback decCb = nullptr;
    void *decUser = nullptr;
    InfoCallback infoCb = nullptr;
    void *infoUser = nullptr;
    EndCallback endCb = nullptr;
    void *endUser = nullptr;
    std::deque<std::pair<int32_t, std::vector<uint8_t>>> infos;

    // Stream input.
    enum class Form { Unknown, Private, Raw } form = Form::Unknown;
    FrameScanner scanner;
    std::deque<Packet> queue;
    size_t queuedBytes = 0, queuedVideo = 0, queuedAudio = 0;
    // Buffers of decoded packets, reused by the next ones: no allocation
    // (and first-touch page faults) per frame.
    std::vector<std::vector<uint8_t>> spare;
    int headerWidth = 0, headerHeight = 0;

    // File input.
    std::FILE *file = nullptr;
    std::vector<FileFrame> frames;
    std::vector<size_t> keyFrames; // indexes into frames
    int64_t videoCount = 0;
    size_t nextFrame = 0;
    int64_t seekTo = -1;
    bool fileEnded = false;

    // Data record. A bare stream's record begins at its parameter sets, so
    // that the file decodes from its first frame.
    std::FILE *record = nullptr;
    bool recordKeyed = false;
    std::unique_ptr<AviWriter> recordAvi;

    // Results of decoding, read by control calls.
    std::atomic<int> decodedWidth{0}, decodedHeight{0};
    std::atomic<uint32_t> curTime{0};
    std::atomic<int64_t> shownOrdinal{-1};
    std::atomic<uint64_t> dropped{0};
    std::mutex frameMutex;
    AVFrame *last = nullptr;

    // A picture that came sooner than the drawing interval after the last
    // one: drawn when the interval is over, unless a newer one replaces it.
    AVFrame *pendingDraw = nullptr;
    // A picture is being drawn (stop() waits for it: the window may go
    // away once stop() has returned).
    bool drawing = false;
    std::condition_variable drawDone;

private:
    void playerLoop(FileRefCallback refCb, void *refUser);
    void renderLoop();
    bool readFileFrame(const FileFrame &f, Packet &p);
    void publish(AVFrame *frame, std::vector<uint8_t> &scratch);
    void postDraw(const AVFrame *frame);
    void drawPicture(const AVFrame *frame);
    std::vector<uint8_t> takeBuffer();
    void giveBack(std::vector<uint8_t> &&buffer);

    std::thread player_;
    std::thread::id playerId_;
    // The drawing; the player thread's only.
    bool connectWanted_ = true; // under m: play() asks for the X connection again
    std::shared_ptr<XConnection> x_;
    std::unique_ptr<WindowDrawer> drawer_;
    std::chrono::steady_clock::time_point lastDraw_; // under m
    std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
    std::deque<std::pair<int64_t, uint32_t>> keyTimes_; // player thread only
    int frameRate_ = 25;                                 // player thread only
};

} // namespace kessa::play
