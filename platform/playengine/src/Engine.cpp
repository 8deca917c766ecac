/*
 * Keeps the open ports by number and carries out the calls made on them. A call checks its
 * arguments, looks the port up under m_, then typically changes the port under that port's own
 * lock and wakes its player; a failure is noted per port for lastError(). play(), stop() and
 * close() take the port's control lock instead, so they run one after another. fail() takes m_ and
 * is called with a port's m held, so m_ has to be released before m is taken. Conversion to AVI
 * runs on threads of its own, and writeBmp() serves the snapshots.
 */
#include "PlayEngine.h"

#include "Port.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace kessa::play {

namespace {
constexpr int32_t kMaxPort = 65535;
bool validPort(int32_t port) { return port >= 0 && port <= kMaxPort; }
bool validColour(int32_t v) { return v >= 0 && v <= 128; }
} // namespace

Engine &Engine::instance()
{
    static Engine e;
    return e;
}

// The ports are taken out under m_ but shut down without it, so a call that needs m_ meanwhile is
// not held up. Conversions still running are waited for, as destroying a joinable std::thread
// would end the program.
Engine::~Engine()
{
    std::map<int32_t, std::shared_ptr<Port>> ports;
    {
        std::lock_guard<std::mutex> lock(m_);
        ports.swap(ports_);
    }
    for (auto &p : ports)
        p.second->shutdown();
    std::lock_guard<std::mutex> lock(jobsMutex_);
    for (Job &j : jobs_)
        if (j.thread.joinable())
            j.thread.join();
}

// Returns false so that a caller can record and return in one statement. It locks m_, so code that
// already holds m_ writes errors_ directly.
bool Engine::fail(int32_t port, uint32_t error)
{
    std::lock_guard<std::mutex> lock(m_);
    errors_[port] = error;
    return false;
}

// A later call that succeeds leaves the value standing; a successful open sets it back to
// kErrNone.
uint32_t Engine::lastError(int32_t port)
{
    std::lock_guard<std::mutex> lock(m_);
    auto it = errors_.find(port);
    return it == errors_.end() ? kErrNone : it->second;
}

// The shared pointer keeps the port alive for the caller even if another thread closes it
// meanwhile.
std::shared_ptr<Port> Engine::find(int32_t port)
{
    std::lock_guard<std::mutex> lock(m_);
    auto it = ports_.find(port);
    if (it != ports_.end())
        return it->second;
    errors_[port] = validPort(port) ? kErrNotOpen : kErrParameter;
    return nullptr;
}

bool Engine::openStream(int32_t port, uint32_t bufferBytes)
{
    if (!validPort(port) || bufferBytes < 65536 || bufferBytes > (64u << 20))
        return fail(port, kErrParameter);
    std::shared_ptr<Port> p;
    {
        std::lock_guard<std::mutex> lock(m_);
        if (ports_.count(port)) {
            errors_[port] = kErrOrder;
            return false;
        }
        p = std::make_shared<Port>(port, bufferBytes);
        {
            std::lock_guard<std::mutex> pcmLock(pcmMutex_);
            pcm_.erase(port);
        }
        // The entry stays in pendingModes_, so later opens of this number take the same mode.
        auto mode = pendingModes_.find(port);
        if (mode != pendingModes_.end())
            p->mode = mode->second;
        ports_[port] = p;
        errors_[port] = kErrNone;
    }
    p->start(nullptr, nullptr);
    return true;
}

bool Engine::openFile(int32_t port, const char *path)
{
    if (!validPort(port) || !path || !*path)
        return fail(port, kErrParameter);
    auto p = std::make_shared<Port>(port, 8u << 20);
    {
        // A first check before the file is opened. The opening runs without m_, so that other
        // ports are not held up, and the check is therefore made again before the port is entered.
        std::lock_guard<std::mutex> lock(m_);
        if (ports_.count(port)) {
            errors_[port] = kErrOrder;
            return false;
        }
    }
    if (!p->openFile(path))
        return fail(port, kErrFile);
    FileRefCallback refCb = nullptr;
    void *refUser = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_);
        if (ports_.count(port)) { // opened meanwhile by another thread
            errors_[port] = kErrOrder;
            return false;
        }
        auto ref = pendingFileRefs_.find(port);
        if (ref != pendingFileRefs_.end()) {
            refCb = ref->second.first;
            refUser = ref->second.second;
        }
        ports_[port] = p;
        errors_[port] = kErrNone;
    }
    p->start(refCb, refUser);
    return true;
}

bool Engine::close(int32_t port, bool file)
{
    std::shared_ptr<Port> p;
    {
        std::lock_guard<std::mutex> lock(m_);
        auto it = ports_.find(port);
        // A port opened as a stream cannot be closed as a file, nor the other way round: that is
        // kErrOrder and the port stays open.
        if (it == ports_.end() || it->second->isFile != file) {
            errors_[port] = it == ports_.end() ? kErrNotOpen : kErrOrder;
            return false;
        }
        p = it->second;
        // Once out of the map the port is not found by new calls; one already in play() or stop()
        // holds control and finishes before shutdown() starts.
        ports_.erase(it);
    }
    std::lock_guard<std::mutex> lock(p->control);
    p->shutdown();
    return true;
}

bool Engine::closeStream(int32_t port) { return close(port, false); }
bool Engine::closeFile(int32_t port) { return close(port, true); }

bool Engine::setStreamMode(int32_t port, uint32_t mode)
{
    if (!validPort(port) || mode > 1)
        return fail(port, kErrParameter);
    std::shared_ptr<Port> p;
    {
        std::lock_guard<std::mutex> lock(m_);
        pendingModes_[port] = mode;
        auto it = ports_.find(port);
        if (it == ports_.end())
            return true; // taken by the next open
        p = it->second;
    }
    std::lock_guard<std::mutex> lock(p->m);
    p->mode = mode;
    p->cv.notify_all();
    return true;
}

bool Engine::setFileRefCallback(int32_t port, FileRefCallback cb, void *user)
{
    if (!validPort(port))
        return fail(port, kErrParameter);
    std::lock_guard<std::mutex> lock(m_);
    pendingFileRefs_[port] = {cb, user};
    return true;
}

// Declares p in the calling function and returns from it when the port is not open. The result may
// equal a real value, such as volume 0; find() has then recorded the reason.
#define PORT_OR_FAIL(result)                                                                                   \
    std::shared_ptr<Port> p = find(port);                                                                      \
    if (!p)                                                                                                    \
        return result

bool Engine::play(int32_t port, uintptr_t window)
{
    PORT_OR_FAIL(false);
    std::lock_guard<std::mutex> lock(p->control);
    return p->play(window);
}

bool Engine::stop(int32_t port)
{
    PORT_OR_FAIL(false);
    std::lock_guard<std::mutex> lock(p->control);
    p->stop();
    return true;
}

bool Engine::input(int32_t port, const uint8_t *data, uint32_t length)
{
    if (!data || !length)
        return fail(port, kErrParameter);
    PORT_OR_FAIL(false);
    uint32_t error = kErrNone;
    return p->input(data, length, error) || fail(port, error);
}

// A setting of the port under its lock, with the player woken up.
template <class F> static bool withPort(const std::shared_ptr<Port> &p, F f)
{
    // f runs with the port's lock held, so it must not lock m again. The result is true in all
    // cases, which lets setters return it directly.
    std::lock_guard<std::mutex> lock(p->m);
    f(*p);
    p->cv.notify_all();
    return true;
}

bool Engine::setDisplayBuf(int32_t port, uint32_t count)
{
    if (count < 1 || count > 50)
        return fail(port, kErrParameter);
    PORT_OR_FAIL(false);
    return withPort(p, [&](Port &q) { q.displayBuf = count; });
}

bool Engine::setSound(int32_t port, bool on)
{
    PORT_OR_FAIL(false);
    return withPort(p, [&](Port &q) { q.soundOn = on; });
}

bool Engine::setVolume(int32_t port, uint16_t volume)
{
    PORT_OR_FAIL(false);
    return withPort(p, [&](Port &q) { q.vol = volume; });
}

uint32_t Engine::volume(int32_t port)
{
    PORT_OR_FAIL(0);
    std::lock_guard<std::mutex> lock(p->m);
    return p->vol;
}

bool Engine::setColour(int32_t port, uint32_t region, int32_t b, int32_t c, int32_t s, int32_t h)
{
    if (region != 0 || !validColour(b) || !validColour(c) || !validColour(s) || !validColour(h))
        return fail(port, kErrParameter);
    PORT_OR_FAIL(false);
    return withPort(p, [&](Port &q) { q.colour = Colour{b, c, s, h}; });
}

bool Engine::colour(int32_t port, uint32_t region, int32_t *b, int32_t *c, int32_t *s, int32_t *h)
{
    if (region != 0 || !b || !c || !s || !h)
        return fail(port, kErrParameter);
    PORT_OR_FAIL(false);
    std::lock_guard<std::mutex> lock(p->m);
    *b = p->colour.brightness;
    *c = p->colour.contrast;
    *s = p->colour.saturation;
    *h = p->colour.hue;
    return true;
}

bool Engine::setDisplayRegion(int32_t port, uint32_t region, const int32_t *ltrb, int32_t enable)
{
    // A rectangle counts only when enabled: {100, 0, 100, 50} is refused then because right does
    // not exceed left, but with enable 0 it is ignored.
    if (region != 0 || (enable && ltrb && (ltrb[2] <= ltrb[0] || ltrb[3] <= ltrb[1])))
        return fail(port, kErrParameter);
    PORT_OR_FAIL(false);
    return withPort(p, [&](Port &q) {
        q.region = Region{};
        if (enable && ltrb)
            q.region = Region{true, ltrb[0], ltrb[1], ltrb[2], ltrb[3]};
        q.refreshWanted = true;
    });
}

bool Engine::refresh(int32_t port)
{
    PORT_OR_FAIL(false);
    return withPort(p, [&](Port &q) { q.refreshWanted = true; });
}

bool Engine::speedStep(int32_t port, int delta)
{
    PORT_OR_FAIL(false);
    std::lock_guard<std::mutex> lock(p->m);
    const int next = p->speed + delta;
    if (next < -4 || next > 4)
        return fail(port, kErrOrder);
    p->speed = next;
    p->cv.notify_all();
    return true;
}

bool Engine::pause(int32_t port, bool on)
{
    PORT_OR_FAIL(false);
    return withPort(p, [&](Port &q) {
        q.paused = on;
        q.steps = 0;
    });
}

bool Engine::stepForward(int32_t port)
{
    PORT_OR_FAIL(false);
    std::lock_guard<std::mutex> lock(p->m);
    if (!p->playing)
        return fail(port, kErrOrder);
    p->paused = true;
    p->steps = std::min(p->steps + 1, 100);
    p->cv.notify_all();
    return true;
}

bool Engine::stepBack(int32_t port)
{
    PORT_OR_FAIL(false);
    std::lock_guard<std::mutex> lock(p->m);
    // With picture 0 shown the target is -1, and a file answers kErrOrder; a stream answers
    // kErrSupport whatever its state.
    const int64_t target = p->shownOrdinal - 1;
    if (!p->isFile || !p->playing || target < 0)
        return fail(port, p->isFile ? kErrOrder : kErrSupport);
    size_t key = p->keyFrames.front();
    // A picture can be decoded only from a key frame onwards, so the last one at or before the
    // target is looked for. With keys at ordinals 0, 25 and 50 and picture 31 shown, the target is
    // 30: seekTo gets the key at 25 and showFrom gets 30. The loop relies on keyFrames being in
    // rising order.
    for (size_t k : p->keyFrames)
        if (p->frames[k].ordinal <= target)
            key = k;
    p->paused = true;
    p->seekTo = int64_t(key);
    p->showFrom = target;
    p->steps = 1;
    p->cv.notify_all();
    return true;
}

bool Engine::setPosition(int32_t port, float position)
{
    // Written as a negation so that NaN, for which both comparisons are false, is refused too.
    if (!(position >= 0.0f && position <= 1.0f))
        return fail(port, kErrParameter);
    PORT_OR_FAIL(false);
    std::lock_guard<std::mutex> lock(p->m);
    if (!p->isFile)
        return fail(port, kErrSupport);
    // With 200 pictures, 0.5 gives target 100, and with keys at 0, 75 and 125 the key at 75 is
    // taken. 1.0 gives 200 and so ends at the last key frame.
    const int64_t target = int64_t(std::floor(double(position) * double(p->videoCount)));
    size_t key = p->keyFrames.front();
    for (size_t k : p->keyFrames)
        if (p->frames[k].ordinal <= target)
            key = k;
    p->seekTo = int64_t(key);
    p->showFrom = -1;
    // Set to the picture before the key so that position() can answer for the new place at once:
    // 74 for the key at 75 gives 75 / 200, or 0.375.
    p->shownOrdinal = p->frames[key].ordinal - 1;
    p->cv.notify_all();
    return true;
}

float Engine::position(int32_t port)
{
    PORT_OR_FAIL(0.0f);
    std::lock_guard<std::mutex> lock(p->m);
    if (!p->isFile || p->videoCount == 0)
        return 0.0f;
    // At the end of the file 1.0 is returned, unless a seek is waiting, as that leads away from
    // the end.
    if (p->fileEnded && p->seekTo < 0)
        return 1.0f;
    return float(double(p->shownOrdinal + 1) / double(p->videoCount));
}

uint32_t Engine::currentTime(int32_t port)
{
    PORT_OR_FAIL(0);
    return p->curTime;
}

uint32_t Engine::bufferValue(int32_t port, uint32_t kind)
{
    PORT_OR_FAIL(0);
    std::lock_guard<std::mutex> lock(p->m);
    switch (kind) {
    case 1: return uint32_t(p->queuedBytes + p->scanner.pending());
    case 2: return uint32_t(p->queuedVideo);
    case 3: return p->pendingDraw ? 1 : 0;
    case 4: return uint32_t(p->queuedAudio);
    default: fail(port, kErrParameter); return 0;
    }
}

bool Engine::resetBuffer(int32_t port, uint32_t kind)
{
    if (kind < 1 || kind > 4)
        return fail(port, kErrParameter);
    PORT_OR_FAIL(false);
    return withPort(p, [&](Port &q) {
        if (kind == 1) {
            q.queue.clear();
            q.queuedBytes = q.queuedVideo = q.queuedAudio = 0;
            q.scanner.reset();
            q.awaitKey = true;
        } else if (kind == 2 || kind == 4) {
            const int drop = kind == 2 ? kVideo : kAudio;
            // Packets of the other kind keep their order, and queuedBytes falls by what is
            // dropped: with video of 500 and 700 bytes around 100 bytes of audio, kind 2 takes it
            // from 1300 to 100.
            std::deque<Packet> keep;
            for (Packet &pk : q.queue)
                if (pk.kind != drop)
                    keep.push_back(std::move(pk));
                else
                    q.queuedBytes -= pk.data.size();
            q.queue.swap(keep);
            (kind == 2 ? q.queuedVideo : q.queuedAudio) = 0;
        } else {
            q.flushWanted = true;
            av_frame_free(&q.pendingDraw);
        }
    });
}

uint32_t Engine::sourceRemain(int32_t port) { return bufferValue(port, 1); }

bool Engine::pictureSize(int32_t port, int32_t *width, int32_t *height)
{
    if (!width || !height)
        return fail(port, kErrParameter);
    PORT_OR_FAIL(false);
    std::lock_guard<std::mutex> lock(p->m);
    int w = p->headerWidth, h = p->headerHeight;
    // The size from the header is preferred. Both values are replaced together, so a width from
    // one source is never paired with a height from the other.
    if (!w || !h) {
        w = p->decodedWidth;
        h = p->decodedHeight;
    }
    if (!w || !h)
        return fail(port, kErrNoPicture);
    *width = w;
    *height = h;
    return true;
}

bool Engine::snapshot(int32_t port, const char *path)
{
    if (!path || !*path)
        return fail(port, kErrParameter);
    PORT_OR_FAIL(false);
    AVFrame *f = nullptr;
    {
        // The clone is a new reference to the same pixels, so the lock is held briefly and the
        // file is written without it.
        std::lock_guard<std::mutex> lock(p->frameMutex);
        if (p->last)
            f = av_frame_clone(p->last);
    }
    if (!f)
        return fail(port, kErrNoPicture);
    const bool ok = writeBmp(path, f);
    av_frame_free(&f);
    return ok || fail(port, kErrFile);
}

bool Engine::setDecodeMode(int32_t port, uint32_t mode)
{
    if (mode != 1 && mode != 2)
        return fail(port, kErrParameter);
    PORT_OR_FAIL(false);
    return withPort(p, [&](Port &q) { q.decodeMode = mode; });
}

bool Engine::setFluency(int32_t port, uint32_t level)
{
    if (level < 1 || level > 7)
        return fail(port, kErrParameter);
    PORT_OR_FAIL(false);
    return withPort(p, [&](Port &q) { q.fluency = level; });
}

bool Engine::setRender(int32_t port, bool playerDraws)
{
    PORT_OR_FAIL(false);
    return withPort(p, [&](Port &q) {
        q.render = playerDraws;
        if (!playerDraws)
            av_frame_free(&q.pendingDraw);
    });
}

bool Engine::setDrawCallback(int32_t port, DrawCallback cb, void *user)
{
    PORT_OR_FAIL(false);
    return withPort(p, [&](Port &q) {
        // Both change under the one lock, so a reader holding it never gets the new callback with
        // the old user pointer. The other callback setters below do the same.
        q.drawCb = cb;
        q.drawUser = user;
    });
}

bool Engine::setDecCallback(int32_t port, DecCallback cb, void *user)
{
    PORT_OR_FAIL(false);
    return withPort(p, [&](Port &q) {
        q.decCb = cb;
        q.decUser = user;
    });
}

bool Engine::setInfoCallback(int32_t port, InfoCallback cb, void *user)
{
    PORT_OR_FAIL(false);
    return withPort(p, [&](Port &q) {
        q.infoCb = cb;
        q.infoUser = user;
    });
}

bool Engine::setEndCallback(int32_t port, EndCallback cb, void *user)
{
    PORT_OR_FAIL(false);
    return withPort(p, [&](Port &q) {
        q.endCb = cb;
        q.endUser = user;
    });
}

bool Engine::injectInfo(int32_t port, int32_t kind, const void *data, uint32_t length)
{
    // Kinds other than 4 and 8 get a need of 0 and are refused. Longer data is cut: 30 bytes given
    // for kind 4 are stored as 24.
    const uint32_t need = kind == 4 ? 24 : kind == 8 ? 64 : 0;
    if (!data || need == 0 || length < need)
        return fail(port, kErrParameter);
    PORT_OR_FAIL(false);
    std::lock_guard<std::mutex> lock(p->m);
    if (p->infos.size() >= 256)
        return fail(port, kErrBufferFull);
    const uint8_t *b = static_cast<const uint8_t *>(data);
    p->infos.emplace_back(kind, std::vector<uint8_t>(b, b + need));
    p->cv.notify_all();
    return true;
}

bool Engine::startRecord(int32_t port, const char *path)
{
    if (!path || !*path)
        return fail(port, kErrParameter);
    PORT_OR_FAIL(false);
    std::lock_guard<std::mutex> lock(p->m);
    if (p->isFile || p->record || p->recordAvi)
        return fail(port, kErrOrder);
    const size_t n = std::strlen(path);
    // The length check keeps path + n - 4 inside the string. A port in Raw form gets a plain file
    // even under an .avi name.
    if (n >= 4 && strcasecmp(path + n - 4, ".avi") == 0 && p->form != Port::Form::Raw) {
        auto avi = std::make_unique<AviWriter>();
        if (!avi->open(path))
            return fail(port, kErrFile);
        p->recordAvi = std::move(avi);
        return true;
    }
    p->record = std::fopen(path, "wb");
    p->recordKeyed = false;
    return p->record || fail(port, kErrFile);
}

bool Engine::stopRecord(int32_t port)
{
    PORT_OR_FAIL(false);
    std::lock_guard<std::mutex> lock(p->m);
    if (p->recordAvi) {
        const bool ok = p->recordAvi->close();
        p->recordAvi.reset();
        return ok || fail(port, kErrFile);
    }
    if (!p->record)
        return fail(port, kErrOrder);
    // Buffered bytes are written out here, so a full disk may show up only now.
    const bool ok = std::fclose(p->record) == 0;
    p->record = nullptr;
    return ok || fail(port, kErrFile);
}

uint64_t Engine::droppedFrames(int32_t port)
{
    PORT_OR_FAIL(0);
    return p->dropped;
}

// A sliding window of the newest 80000 samples: with 79900 kept, 320 more make 80220 and the
// oldest 220 go. The samples stay after the port is closed, until openStream() takes the number
// again.
void Engine::keepDecodedPcm(int32_t port, const int16_t *samples, size_t count)
{
    constexpr size_t kKept = 80000;
    std::lock_guard<std::mutex> lock(pcmMutex_);
    std::vector<int16_t> &kept = pcm_[port];
    kept.insert(kept.end(), samples, samples + count);
    if (kept.size() > kKept)
        kept.erase(kept.begin(), kept.begin() + std::ptrdiff_t(kept.size() - kKept));
}

std::vector<int16_t> Engine::decodedPcm(int32_t port)
{
    std::lock_guard<std::mutex> lock(pcmMutex_);
    auto it = pcm_.find(port);
    return it == pcm_.end() ? std::vector<int16_t>{} : it->second;
}

// True means the job has started; its outcome comes through cb, as 100 or -1, on the job's own
// thread. When false is returned cb is not called.
bool Engine::convertToAvi(const char *source, const char *target, ProgressCallback cb, void *user)
{
    if (!source || !target || !*source || !*target)
        return false;
    std::FILE *in = std::fopen(source, "rb");
    if (!in)
        return false;
    // The file is written under a name of its own and takes the target's
    // only when whole: a conversion that fails part way leaves no file that
    // looks converted.
    const std::string whole = target, part = whole + ".part";
    auto out = std::make_shared<AviWriter>();
    if (!out->open(part)) {
        std::fclose(in);
        return false;
    }
    std::lock_guard<std::mutex> lock(jobsMutex_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        // done is the last thing a job sets, so this join hardly waits. Without the sweep finished
        // threads would pile up in jobs_.
        if (*it->done) {
            it->thread.join();
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The paths are captured as strings because the caller's pointers may be gone while the job
    // runs; user has to stay valid until the final call.
    std::thread t([in, out, cb, user, done, whole, part] {
        std::fseek(in, 0, SEEK_END);
        const long total = std::ftell(in);
        std::fseek(in, 0, SEEK_SET);
        FrameScanner scan(16u << 20);
        std::vector<uint8_t> chunk(1 << 20);
        ScannedFrame f;
        size_t n;
        long read = 0;
        int reported = -1;
        bool ok = true;
        while (ok && (n = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
            read += long(n);
            scan.append(chunk.data(), n);
            // The frame points into the scanner's buffer, so it is written before the next
            // append() can move the bytes.
            while (ok && scan.next(f))
                if (f.kind == kVideo && (f.key || out->frames() > 0))
                    ok = out->writeVideo(f.payload(), f.payloadLength(), f.key, f.codec, f.width, f.height,
                                         f.frameRate);
            // Stops at 99, as 100 is kept for success: a 4 MiB file read in chunks of 1 MiB
            // reports 24, 49, 74 and 99.
            const int percent = total > 0 ? int(read * 99 / total) : 99;
            if (cb && percent != reported)
                cb(percent, user);
            reported = percent;
        }
        const bool readFailed = std::ferror(in) != 0;
        std::fclose(in);
        // close() stands first so that it runs after a failure too. A source from which no picture
        // was written counts as failed.
        ok = out->close() && ok && !readFailed && out->frames() > 0;
        ok = ok && std::rename(part.c_str(), whole.c_str()) == 0;
        if (!ok)
            std::remove(part.c_str());
        if (cb)
            cb(ok ? 100 : -1, user);
        *done = true;
    });
    jobs_.push_back({std::move(t), done});
    return true;
}

bool writeBmp(const char *path, const AVFrame *f)
{
    const int w = f->width, h = f->height;
    // Rows are padded to a multiple of four bytes, as BMP asks: width 5 gives 15 bytes and a row
    // of 16.
    const int row = (w * 3 + 3) & ~3;
    std::vector<uint8_t> pixels(size_t(row) * h);
    SwsContext *sws = sws_getContext(w, h, AVPixelFormat(f->format), w, h, AV_PIX_FMT_BGR24, SWS_POINT, nullptr,
                                     nullptr, nullptr);
    if (!sws)
        return false;
    // Bottom-up rows: start at the last row and step backwards.
    uint8_t *dst[4] = {pixels.data() + size_t(row) * (h - 1), nullptr, nullptr, nullptr};
    int dstStride[4] = {-row, 0, 0, 0};
    sws_scale(sws, f->data, f->linesize, 0, h, dst, dstStride);
    sws_freeContext(sws);
    std::FILE *out = std::fopen(path, "wb");
    if (!out)
        return false;
    uint8_t hdr[54] = {'B', 'M'};
    auto put32 = [&](int off, uint32_t v) { for (int i = 0; i < 4; ++i) hdr[off + i] = uint8_t(v >> (8 * i)); };
    put32(2, uint32_t(54 + pixels.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    hdr[26] = 1;
    hdr[28] = 24;
    put32(34, uint32_t(pixels.size()));
    put32(38, 2835);
    put32(42, 2835);
    const bool ok = std::fwrite(hdr, 1, 54, out) == 54 && std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
    // fclose() is evaluated first, so the file is closed after a failed write too.
    return std::fclose(out) == 0 && ok;
}

} // namespace kessa::play
