// Stream threads: live, playback, download and talk echo.
#include "Internal.h"
#include "FisheyeHooks.h"
#include "TalkHooks.h"

#include "KessaPrivateHead.h"

#include <algorithm>
#include <ctime>

namespace devsim {

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch()).count();
}

// All six pointers are written without a check, so none may be null.
void localFields(int64_t epochSec, int* y, int* mo, int* d, int* h, int* mi, int* s)
{
    const time_t t = time_t(epochSec);
    struct tm tmv {};
    localtime_r(&t, &tmv);
    *y = tmv.tm_year + 1900;
    *mo = tmv.tm_mon + 1;
    *d = tmv.tm_mday;
    *h = tmv.tm_hour;
    *mi = tmv.tm_min;
    *s = tmv.tm_sec;
}

// The maker's family gets a private head before the payload, the others the bare payload. The
// payload must not point into *out, which is cleared first; *payloadOffset is 0 without a head.
void frameBytes(Family family, Frame::Kind kind, const uint8_t* payload, size_t n, int64_t timeMs,
                const StreamProfile& profile, std::vector<uint8_t>* out, size_t* payloadOffset)
{
    out->clear();
    if (family == Family::Maker) {
        KESSA_FRAME_DESC desc{};
        localFields(timeMs / 1000, &desc.year, &desc.month, &desc.day, &desc.hour, &desc.minute, &desc.second);
        desc.frameRate = profile.fps;
        desc.width = uint16_t(profile.width);
        desc.height = uint16_t(profile.height);
        uint8_t head[KESSA_PRIVATE_HEAD_MAX_SIZE];
        const size_t hn = kessa::writePrivateHead(desc, int(kind), uint32_t(n), head);
        out->insert(out->end(), head, head + hn);
    }
    *payloadOffset = out->size();
    out->insert(out->end(), payload, payload + n);
}

namespace {

// Hands one frame to the sink; the delivery lock makes clearing the sink
// synchronous. False when there was no sink to take it.
bool deliver(Stream& s, std::vector<uint8_t>& buf, Frame::Kind kind, const uint8_t* payload, size_t n,
             int64_t timeMs)
{
    // Recursive, so that a sink may call something on this thread that takes the same lock again.
    std::lock_guard<std::recursive_mutex> lock(s.deliverMu);
    if (!s.sink)
        return false;
    // A copy: the sink may clear or replace itself while it runs.
    const FrameSink sink = s.sink;
    size_t off = 0;
    frameBytes(s.family, kind, payload, n, timeMs, s.profile, &buf, &off);
    Frame f;
    f.kind = kind;
    f.stream = s.id;
    // f.data and f.payload point into buf, which the next frame overwrites, so a sink that needs
    // the bytes later has to copy them.
    f.data = buf.data();
    f.size = buf.size();
    f.payload = buf.data() + off;
    f.payloadSize = n;
    f.timeMs = timeMs;
    f.width = s.profile.width;
    f.height = s.profile.height;
    f.fps = s.profile.fps;
    f.codec = s.profile.codec;
    sink(f);
    return true;
}

// Takes the same lock as deliver, so a position report and a frame of one stream never overlap.
void reportPosition(Stream& s, int64_t total, int64_t done)
{
    std::lock_guard<std::recursive_mutex> lock(s.deliverMu);
    if (s.position) {
        const PositionFn fn = s.position;
        fn(s.id, total, done);
    }
}

// Starts at idx itself and wraps: with keys at 0, 25 and 50 of 75 frames, 26 gives 50 and 51 gives
// 0. Without a key frame idx comes back unchanged.
size_t nextKey(const VideoLoop& loop, size_t idx)
{
    for (size_t i = 0; i < loop.frames.size(); ++i) {
        const size_t j = (idx + i) % loop.frames.size();
        if (loop.frames[j].key)
            return j;
    }
    return idx;
}

// Nominal size of recorded video: 64 KiB a second.
constexpr int64_t kBytesPerSecond = 64 * 1024;

} // namespace

namespace {

// The mark of a channel's main stream: its device and channel.
int channelMark(const Stream& s)
{
    // Six bits each: device 3, channel 2 gives 3 | 2 << 6 = 131. Higher bits of either number are
    // cut off.
    return (s.deviceId & 0x3F) | (s.channel & 0x3F) << 6;
}

} // namespace

void runLive(Stream& s)
{
    // Live pictures name their device, channel and stream, so that a viewer
    // can tell which channel a window shows.
    const int mark = channelMark(s) | (s.streamIndex & 1) << 12;
    // Null for a size or rate out of range or a failed encoder; the thread then sends only audio,
    // if the channel has any.
    auto loop = markedVideoLoop(s.profile.width, s.profile.height, s.profile.codec, s.profile.fps, mark);
    const auto& tone = audioLoop();
    const size_t audioLen = std::max<size_t>(1, 8000 / size_t(s.profile.fps));
    size_t audioPos = 0;
    std::vector<uint8_t> buf;
    size_t idx = 0;
    const auto period = std::chrono::microseconds(1000000 / s.profile.fps);
    auto next = Clock::now();
    for (;;) {
        {
            std::unique_lock<std::mutex> lk(s.mu);
            // Sleeps until the next picture is due. Only stop and a new subscriber cut the wait
            // short; a key request alone is served with the next due picture.
            s.cv.wait_until(lk, next, [&] { return s.stop || s.subscribed; });
            if (s.stop)
                break;
            if (s.subscribed) {
                s.subscribed = false;
                next = Clock::now();
            }
            // A new subscriber gets a key frame now, as a device starts a
            // stream; the loop jumps ahead to its next one.
            if ((s.keyRequest || s.awaitKey.load()) && loop) {
                s.keyRequest = false;
                idx = nextKey(*loop, idx);
            }
        }
        const int64_t t = nowMs();
        if (loop && !loop->frames.empty()) {
            const EncodedFrame& ef = loop->frames[idx];
            const std::vector<uint8_t>& picture = withFisheyeInfo(s, ef);
            // A picture nobody took sets the flag, and only a key frame that was taken clears it,
            // so a sink that appears after such a gap starts on a key frame.
            if (!deliver(s, buf, ef.key ? Frame::Key : Frame::Video, picture.data(), picture.size(), t))
                s.awaitKey = true;
            else if (ef.key)
                s.awaitKey = false;
            idx = (idx + 1) % loop->frames.size();
        }
        if (s.audio) {
            if (audioPos + audioLen > tone.size())
                audioPos = 0;
            deliver(s, buf, Frame::Audio, tone.data() + audioPos, audioLen, t);
            audioPos += audioLen;
        }
        // Adding to the due time, not to now, keeps the rate steady however long the sink takes. A
        // lag of up to a second is caught up without waiting.
        next += period;
        const auto now = Clock::now();
        if (next + std::chrono::seconds(1) < now)
            next = now;   // fell far behind: do not burst
    }
}

// Paces a recording until stop. At its end the thread stays, so that a seek can start it again.
void runPlayback(Stream& s)
{
    // Recorded pictures carry the mark of the channel's main stream, so that
    // a viewer can tell what a playback pane shows and that it is whole.
    auto loop = markedVideoLoop(s.profile.width, s.profile.height, s.profile.codec, s.profile.fps, channelMark(s));
    std::vector<uint8_t> buf;
    // At least one second, so that an empty range never makes the span a zero divisor.
    const int64_t spanSec = std::max<int64_t>(1, s.end - s.begin);
    const int64_t total = spanSec * kBytesPerSecond;
    const int64_t frameUs = 1000000 / s.profile.fps;
    int64_t playedUs = 0;   // from begin
    size_t idx = 0;
    int frameCount = 0;
    auto next = Clock::now();
    bool ended = false;
    for (;;) {
        int step = 0;
        {
            std::unique_lock<std::mutex> lk(s.mu);
            if (ended || s.paused) {
                // Paused or ended, there is no due time to wait for. After the end a resume does
                // not wake the thread: only a seek clears ended.
                s.cv.wait(lk, [&] { return s.stop || (!s.paused && !ended) || s.seekTo >= 0; });
            } else {
                s.cv.wait_until(lk, next, [&] { return s.stop || s.paused || s.seekTo >= 0; });
            }
            if (s.stop)
                break;
            // seekTo is in seconds from the begin, -1 for none. A target past the end is cut to
            // the span, so the next picture due reports the end instead.
            if (s.seekTo >= 0) {
                playedUs = std::min(s.seekTo, spanSec) * 1000000;
                s.seekTo = -1;
                ended = false;
                if (loop)
                    idx = nextKey(*loop, idx);
                next = Clock::now();
            }
            if (s.paused || ended)
                continue;
            // Woken by a change and not by the due time, for instance a pause quickly taken back:
            // wait out the rest.
            if (Clock::now() < next)
                continue;
            step = s.speedStep;
        }
        if (playedUs >= spanSec * 1000000) {
            reportPosition(s, total, -1);
            ended = true;
            continue;
        }
        const int64_t t = (s.begin * 1000) + playedUs / 1000;
        if (loop && !loop->frames.empty()) {
            const EncodedFrame& ef = loop->frames[idx];
            deliver(s, buf, ef.key ? Frame::Key : Frame::Video, ef.data.data(), ef.data.size(), t);
            idx = (idx + 1) % loop->frames.size();
        }
        playedUs += frameUs;
        if (++frameCount % s.profile.fps == 0)
            reportPosition(s, total, total * playedUs / (spanSec * 1000000));
        // Each step halves or doubles the wait: at 25 fps, step 2 gives 10 ms and step -1 gives 80
        // ms.
        const int64_t waitUs = step >= 0 ? frameUs >> step : frameUs << -step;
        next += std::chrono::microseconds(waitUs);
        const auto now = Clock::now();
        if (next + std::chrono::seconds(1) < now)
            next = now;
    }
}

void runDownload(Stream& s, int downloadSeconds)
{
    auto loop = videoLoop(s.profile.width, s.profile.height, s.profile.codec, s.profile.fps);
    const int64_t spanSec = std::max<int64_t>(1, s.end - s.begin);
    const int64_t total = spanSec * kBytesPerSecond;
    // A cap shortens the video but not total, so progress still runs to the full size: 60 s capped
    // at 10 s writes 250 frames at 25 fps.
    const int64_t frames = (downloadSeconds > 0 ? std::min<int64_t>(spanSec, downloadSeconds) : spanSec) * s.profile.fps;
    std::vector<uint8_t> buf;
    size_t idx = 0;
    const int64_t steps = 10;
    bool stopped = false;
    for (int64_t i = 0; i < frames && loop && !loop->frames.empty(); ++i) {
        const EncodedFrame& ef = loop->frames[idx];
        size_t off = 0;
        // The stamp is computed from i each time, so rounding does not add up: at 30 fps frames 1,
        // 2 and 3 lie at 33, 66 and 100 ms.
        frameBytes(s.family, ef.key ? Frame::Key : Frame::Video, ef.data.data(), ef.data.size(),
                   s.begin * 1000 + i * 1000 / s.profile.fps, s.profile, &buf, &off);
        if (s.file)
            fwrite(buf.data(), 1, buf.size(), s.file);
        idx = (idx + 1) % loop->frames.size();
        // The whole file is reported only once it is closed: a caller
        // reading it at 100 % must find every byte on the disk.
        if ((i + 1) % std::max<int64_t>(1, frames / steps) == 0 && i + 1 < frames) {
            reportPosition(s, total, total * (i + 1) / frames);
            std::unique_lock<std::mutex> lk(s.mu);
            // The pause is also the only place in this loop that looks at stop, so a close takes
            // effect at the next report.
            if (s.cv.wait_for(lk, std::chrono::milliseconds(downloadStepMs()), [&] { return s.stop; })) {
                stopped = true;
                break;
            }
        }
    }
    if (s.file) {
        fclose(s.file);
        s.file = nullptr;
    }
    if (!stopped) {
        reportPosition(s, total, total);
        reportPosition(s, total, -1);
    }
    std::unique_lock<std::mutex> lk(s.mu);
    s.cv.wait(lk, [&] { return s.stop; });
}

// Answers queued frames in order of arrival. Stop wins over a filled queue, so frames still
// waiting go unanswered.
void runTalk(Stream& s)
{
    for (;;) {
        std::vector<uint8_t> data;
        {
            std::unique_lock<std::mutex> lk(s.mu);
            s.cv.wait(lk, [&] { return s.stop || !s.talkQueue.empty(); });
            if (s.stop)
                break;
            data = std::move(s.talkQueue.front());
            s.talkQueue.pop_front();
        }
        std::lock_guard<std::recursive_mutex> lock(s.deliverMu);
        // The answer is made only when a sink will take it, so the tone of talkAnswer does not
        // move on without a listener.
        if (s.talkSink) {
            const auto fn = s.talkSink;
            const std::vector<uint8_t> answer = talkAnswer(s.deviceId, data);
            fn(s.id, answer.data(), answer.size());
        }
    }
}

} // namespace devsim
