// Player cost: CPU time per decoded and drawn frame against a plain
// single-thread libavcodec decode loop on the same stream (the stand-in for
// "ffmpeg -threads 1 -i FILE -f null -", which is not installed here), and
// 64 channels of 704x576 at 25 fps drawn into 64 small windows.
// Drawing needs Xvfb; without it the players decode only.
#if __has_include("MediaSupport.h")
#include "MediaSupport.h"

#include "Mirela.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include <xcb/xcb.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

using namespace media_test;
using namespace std::chrono_literals;

namespace {

// User plus system time of all threads in the process, so work on a player's own threads counts as
// well as the caller's.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The second number in statm is the resident size in pages: 25,600 pages of 4,096 bytes are 100
// MB.
double residentMb()
{
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Owns the X server and one connection to it. Without a running server c stays null and window()
// returns 0, which the callers pass on as no window. The destructor disconnects before the xvfb
// member ends the server.
struct Display {
    Display() : xvfb(std::make_unique<Xvfb>())
    {
        if (!xvfb->running())
            return;
        c = xcb_connect(nullptr, nullptr);
        screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    }
    ~Display()
    {
        if (c)
            xcb_disconnect(c);
    }
    uint32_t window(int x, int y, int w, int h)
    {
        if (!c)
            return 0;
        const uint32_t win = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, win, screen->root, int16_t(x), int16_t(y), uint16_t(w),
                          uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(c, win);
        // xcb only queues requests; without the flush the server might not know the window yet
        // when the player starts drawing into it.
        xcb_flush(c);
        return win;
    }
    std::unique_ptr<Xvfb> xvfb;
    xcb_connection_t *c = nullptr;
    xcb_screen_t *screen = nullptr;
};

// Started at first use and shared by the benchmarks, so a run without windows never starts a
// server.
Display &display()
{
    static Display d;
    return d;
}

// The first call encodes both streams, whichever width is asked for; later calls reuse them.
// Callers fetch the stream before their loop, which keeps encoding out of the figures. Any width
// other than 704 gets the 1920x1080 stream.
const std::vector<EncodedFrame> &stream(int width)
{
    static const auto d1 = encode(false, 704, 576, 250, 25, 50);
    static const auto hd = encode(false, 1920, 1080, 250, 25, 50);
    return width == 704 ? d1 : hd;
}

double plainDecode(const std::vector<EncodedFrame> &frames)
{
    const AVCodec *dec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext *c = avcodec_alloc_context3(dec);
    // Must be set before the codec is opened; it keeps the reference decode on one thread.
    c->thread_count = 1;
    avcodec_open2(c, dec, nullptr);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *f = av_frame_alloc();
    const double t0 = cpuSeconds();
    for (const auto &fr : frames) {
        // The packet only borrows the bytes. It holds no buffer reference, so freeing it leaves
        // the shared stream intact.
        pkt->data = const_cast<uint8_t *>(fr.data.data());
        pkt->size = int(fr.data.size());
        avcodec_send_packet(c, pkt);
        // One packet can yield no picture or several, so everything ready is taken before the next
        // packet goes in.
        while (avcodec_receive_frame(c, f) == 0)
            av_frame_unref(f);
    }
    // A null packet starts draining; pictures the decoder still holds back come out here and their
    // cost is counted.
    avcodec_send_packet(c, nullptr);
    while (avcodec_receive_frame(c, f) == 0)
        av_frame_unref(f);
    const double t = cpuSeconds() - t0;
    av_frame_free(&f);
    av_packet_free(&pkt);
    avcodec_free_context(&c);
    return t;
}

// The player in real-time mode into a window of the picture's size; the
// buffer is large enough to take the whole stream at once.
double playerDecode(const std::vector<EncodedFrame> &frames, int w, int h, uint32_t win)
{
    // Framed before the CPU clock is read, so building the player's input is not charged to the
    // player.
    const auto bytes = privateStream(frames, w, h, 25, 0);
    const double t0 = cpuSeconds();
    MIRELA_OpenStream(100, nullptr, 0, 64u << 20);
    MIRELA_Play(100, win);
    // Fed in pieces of 64 KB, the last one shorter: 150,000 bytes go in as 65,536, 65,536 and
    // 18,928. Pieces need not match frame borders.
    for (size_t i = 0; i < bytes.size(); i += 65536)
        MIRELA_InputData(100, bytes.data() + i, uint32_t(std::min<size_t>(65536, bytes.size() - i)));
    // Done when nothing waits for decoding or drawing any more.
    while (MIRELA_GetBufferValue(100, MIRELA_BUF_SOURCE) || MIRELA_GetBufferValue(100, MIRELA_BUF_DECODED))
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms); // the last picture in decoding and drawing
    MIRELA_CloseStream(100);
    return cpuSeconds() - t0;
}

void BM_PlayerAgainstPlainDecode(benchmark::State &state)
{
    const int w = int(state.range(0)), h = w == 704 ? 576 : 1080;
    const auto &frames = stream(w);
    // The variable only has to exist, whatever its value. Then display() is not called and the
    // player gets window 0.
    const uint32_t win = std::getenv("KESSA_BENCH_NOWINDOW") ? 0 : display().window(0, 0, w, h);
    double plain = 0, player = 0;
    for (auto _ : state) {
        plain += plainDecode(frames);
        player += playerDecode(frames, w, h, win);
    }
    // Frames over all iterations: 250 frames in 3 iterations make 750, so 1.5 CPU seconds would be
    // 2 ms per frame.
    const double n = double(frames.size()) * double(state.iterations());
    state.counters["plain_ms_per_frame"] = plain / n * 1000;
    state.counters["player_ms_per_frame"] = player / n * 1000;
    state.counters["ratio"] = player / plain;
    state.counters["drawn"] = win ? 1 : 0;
}
BENCHMARK(BM_PlayerAgainstPlainDecode)->Arg(704)->Arg(1920)->Unit(benchmark::kMillisecond)->Iterations(3);

// 64 live channels at 25 fps into 64 windows of 160x120 for a while
// (KESSA_BENCH_SECONDS, 30 by default): the backlog must not grow.
void BM_SixtyFourChannels(benchmark::State &state)
{
    const int seconds = std::getenv("KESSA_BENCH_SECONDS") ? std::atoi(std::getenv("KESSA_BENCH_SECONDS")) : 30;
    const auto &frames = stream(704);
    // Each frame is wrapped once in advance, so the feeding loop only hands over ready buffers.
    // Key frames get type 0, the others 1.
    std::vector<std::vector<uint8_t>> framed;
    for (size_t i = 0; i < frames.size(); ++i)
        framed.push_back(privateFrame(frames[i].key ? 0 : 1, frames[i].data, 704, 576, 25, 0));
    constexpr int kChannels = 64;
    for (auto _ : state) {
        // Read before the channels open, so their buffers count as growth.
        const double rss0 = residentMb();
        for (int p = 0; p < kChannels; ++p) {
            MIRELA_OpenStream(p, nullptr, 0, 4096000);
            // Eight windows to a row: channel 10 is placed at x 320, y 120.
            MIRELA_Play(p, display().window(160 * (p % 8), 120 * (p / 8), 160, 120));
        }
        const double cpu0 = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        uint32_t backlogHalf = 0, backlogEnd = 0, refused = 0;
        for (int tick = 0; tick < seconds * 25; ++tick) {
            // All channels get the same frame in a tick, and the stream starts over after its last
            // frame.
            const auto &f = framed[size_t(tick) % framed.size()];
            for (int p = 0; p < kChannels; ++p)
                refused += MIRELA_InputData(p, f.data(), uint32_t(f.size())) ? 0 : 1;
            // Sleeps until a time computed from the start, so a late tick does not delay all the
            // following ones. Tick 0 ends at 40 ms and tick 749 at 30 seconds.
            std::this_thread::sleep_until(start + tick * 40ms + 40ms);
            uint32_t backlog = 0;
            // Samples the backlog twice, for 30 seconds at ticks 375 and 749. A clearly higher
            // second value means the players fall behind.
            if (tick == seconds * 25 / 2 || tick == seconds * 25 - 1) {
                for (int p = 0; p < kChannels; ++p)
                    backlog += MIRELA_GetBufferValue(p, MIRELA_BUF_VIDEO_FRAMES);
                (tick == seconds * 25 / 2 ? backlogHalf : backlogEnd) = backlog;
            }
        }
        const double cpu = cpuSeconds() - cpu0;
        const double rss = residentMb() - rss0;
        for (int p = 0; p < kChannels; ++p)
            MIRELA_CloseStream(p);
        // 19.2 CPU seconds over 30 seconds are 64 percent of one core, or 1 percent for each
        // channel.
        state.counters["cpu_percent_per_channel"] = cpu / seconds * 100 / kChannels;
        state.counters["rss_mb_per_channel"] = rss / kChannels;
        state.counters["backlog_frames_half"] = backlogHalf;
        state.counters["backlog_frames_end"] = backlogEnd;
        state.counters["refused_chunks"] = refused;
        state.counters["drawn"] = display().c ? 1 : 0;
    }
}
// One iteration already runs for the full time, and another would overwrite the counters.
BENCHMARK(BM_SixtyFourChannels)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
#endif
