/*
 * Feeds one port from a pushed byte stream or an indexed file, decodes on a single thread and
 * hands each picture to the callbacks and then the window. input() cuts bytes into queued packets,
 * while openFile() builds a frame index. playerLoop() does one job per turn, and its decoder sink
 * sends pictures through publish() and postDraw() to drawPicture(). Control state sits under m,
 * which the loop releases around decoding, callbacks and drawing. openFile() must come before
 * start(), which needs the port to be owned by a shared_ptr; shutdown() ends the loop.
 */
#include "Port.h"

#include "AviReader.h"

#include "Audio.h"
#include "FisheyeSei.h"
#include "Decoder.h"

#include <algorithm>
#include <cstring>

#include <pthread.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

namespace kessa::play {

namespace {
// No screen shows more than about 60 pictures a second: faster streams
// (fast playback, bursts) have their extra pictures dropped before drawing.
constexpr auto kMinInterval = std::chrono::microseconds(1000000 / 60);

// Threads that must be joined by someone else: a port closed from its own
// callback cannot wait for itself.
std::mutex g_orphansMutex;
std::vector<std::thread> g_orphans;

// Joins t, or parks it when t is the calling thread, since a thread that joins itself gets an
// exception. A later call from another thread joins what is parked here.
void joinOrDefer(std::thread &t)
{
    if (!t.joinable())
        return;
    if (t.get_id() == std::this_thread::get_id()) {
        std::lock_guard<std::mutex> lock(g_orphansMutex);
        // The move leaves t not joinable, so its destructor does not terminate the process and a
        // second call returns at the first test.
        g_orphans.push_back(std::move(t));
        return;
    }
    t.join();
    std::vector<std::thread> done;
    {
        // The list is taken out under the mutex but joined without it: a parked thread that is
        // still running may need this mutex itself before it can end.
        std::lock_guard<std::mutex> lock(g_orphansMutex);
        done.swap(g_orphans);
    }
    for (std::thread &o : done)
        if (o.get_id() != std::this_thread::get_id())
            o.join();
        else {
            // The caller can be in the list: a callback that closes its own port and then another
            // one parks its thread first and meets it here. It goes back for someone else to join.
            std::lock_guard<std::mutex> lock(g_orphansMutex);
            g_orphans.push_back(std::move(o));
        }
}

// Joins at process exit what no later call collected. g_reaper is defined after g_orphans, so it
// is destroyed first, while the list still exists; a joinable std::thread destroyed with the list
// would terminate the process.
struct OrphanReaper {
    ~OrphanReaper()
    {
        for (std::thread &o : g_orphans)
            if (o.joinable())
                o.join();
    }
} g_reaper;

} // namespace

Port::Port(int32_t id_, uint32_t capacity_) : id(id_), capacity(capacity_), scanner(capacity_) {}

Port::~Port()
{
    // After an earlier shutdown() this finds no record and no joinable thread. For a port that was
    // never started it still closes the recordings.
    shutdown();
    if (file)
        std::fclose(file);
    av_frame_free(&last);
    av_frame_free(&pendingDraw);
}

// Indexes the file without keeping any payload; readFileFrame() fetches each one when its turn
// comes. A failure leaves file null and the index empty.
bool Port::openFile(const char *path)
{
    file = std::fopen(path, "rb");
    if (!file)
        return false;
    if (isAviFile(file)) {
        if (!scanAviFile(file, frames, keyFrames)) {
            std::fclose(file);
            file = nullptr;
            frames.clear();
            keyFrames.clear();
            return false;
        }
        // Each entry of the AVI index counts as a video frame here.
        videoCount = int64_t(frames.size());
        isFile = true;
        return true;
    }
    // The index holds offsets from the first byte, so the scan has to begin there, wherever the
    // AVI test left the read position.
    std::rewind(file);
    FrameScanner scan(16u << 20);
    std::vector<uint8_t> chunk(1 << 20);
    ScannedFrame f;
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
        scan.append(chunk.data(), n);
        while (scan.next(f)) {
            // position() is already past the frame, hence the subtraction: a 1000-byte frame that
            // ends at 5000 starts at 4000. With a 40-byte header, readFileFrame() then seeks to
            // 4040.
            FileFrame ff{scan.position() - f.length, f.headerLength, f.payloadLength(), f.kind, f.codec,
                         f.frameRate, f.key, f.timeWord, -1};
            if (f.kind == kVideo) {
                ff.ordinal = videoCount++;
                // frames.size() is the index this frame is about to get, so the push into frames
                // has to stay after this one.
                if (f.key)
                    keyFrames.push_back(frames.size());
            }
            frames.push_back(ff);
        }
    }
    if (keyFrames.empty()) { // nothing this player can show
        std::fclose(file);
        file = nullptr;
        frames.clear();
        return false;
    }
    isFile = true;
    return true;
}

void Port::start(FileRefCallback refCb, void *refUser)
{
    // The thread keeps its port alive: a port closed from its own callback
    // goes away only after the callback has returned.
    auto self = shared_from_this();
    player_ = std::thread([self, refCb, refUser] { self->playerLoop(refCb, refUser); });
    // Kept apart from player_, whose id is gone once the thread is joined or parked; stop()
    // compares against it to recognise a call from a callback.
    playerId_ = player_.get_id();
}

void Port::shutdown()
{
    {
        // Recordings are closed under m because input() writes to them under the same lock. With
        // playing and window cleared, a picture still on its way is turned back in postDraw() or
        // drawPicture().
        std::lock_guard<std::mutex> lock(m);
        quit = true;
        playing = false;
        window = 0;
        if (record)
            std::fclose(record);
        record = nullptr;
        if (recordAvi)
            recordAvi->close();
        recordAvi.reset();
    }
    // m has to be free by now: the loop must take it again to see quit, so a join with it held
    // would never end.
    cv.notify_all();
    joinOrDefer(player_);
}

bool Port::input(const uint8_t *data, uint32_t length, uint32_t &error)
{
    // The player is woken after the lock is let go: woken under it, it
    // would wake only to wait for the lock (a second thread switch).
    std::unique_lock<std::mutex> lock(m);
    if (isFile || quit) {
        error = kErrOrder;
        return false;
    }
    // Decided once, on the first chunk of at least 4 bytes, and kept. A private start code
    // anywhere in that chunk outweighs a bare start at its front.
    if (form == Form::Unknown && length >= 4) {
        form = Form::Private;
        bool sawPrivate = false;
        for (uint32_t i = 0; i + 4 <= length && !sawPrivate; ++i)
            sawPrivate = isPrivateStart(data + i);
        // A bare stream opens with 00 00 01 and a byte whose top bit is clear, such as 67, or with
        // 00 00 00 01 and at least one more byte. Anything else stays Private and goes to the
        // scanner.
        if (!sawPrivate && data[0] == 0 && data[1] == 0 &&
            ((data[2] == 1 && !(data[3] & 0x80)) || (data[2] == 0 && length > 4 && data[3] == 1)))
            form = Form::Raw;
    }
    if (record && !recordAvi) {
        uint32_t from = 0;
        if (form == Form::Raw && !recordKeyed) {
            // Nothing of a bare stream is written until parameter sets turn up; once recordKeyed
            // is set, chunks are written whole.
            from = length;
            for (uint32_t i = 0; i + 4 < length; ++i) {
                // H.264 SPS (forbidden bit 0, type 7), or H.265 VPS (0x40 0x01:
                // type 32, layer 0; an H.264 header never reads 0x40).
                if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 &&
                    ((data[i + 3] & 0x9f) == 0x07 || (data[i + 3] == 0x40 && data[i + 4] == 0x01))) {
                    // A zero before 00 00 01 belongs to a four-byte start code and is kept: in 00
                    // 00 00 01 67 the match is at i = 1 and the record begins at 0.
                    from = i > 0 && data[i - 1] == 0 ? i - 1 : i;
                    recordKeyed = true;
                    break;
                }
            }
        }
        if (from < length)
            std::fwrite(data + from, 1, length - from, record);
    }
    // A full decoder queue refuses the chunk for the picture only: the data
    // record above has it already.
    if (queuedBytes + scanner.pending() + length > capacity) {
        // The limit counts queued payloads, the scanner's partial frame and this chunk. With a
        // capacity of 1000, 600 queued and 150 pending, 250 more bytes are taken and 251 are
        // refused.
        error = kErrBufferFull;
        return false;
    }
    if (form == Form::Raw) {
        Packet p;
        p.raw = true;
        p.data = takeBuffer();
        p.data.assign(data, data + length);
        queuedBytes += length;
        // A raw packet keeps the default kind kVideo, so it counts as video here and again when
        // playerLoop() takes it off the queue.
        ++queuedVideo;
        queue.push_back(std::move(p));
        lock.unlock();
        cv.notify_all();
        return true;
    }
    // The result can be ignored: the scanner has the port's capacity, and the check above has made
    // sure that its pending bytes and this chunk fit together.
    scanner.append(data, length);
    ScannedFrame f;
    bool queued = false;
    while (scanner.next(f)) {
        if (f.kind == kOther)
            continue;
        Packet p;
        p.kind = f.kind;
        p.key = f.key;
        p.codec = f.codec;
        p.frameRate = f.frameRate;
        p.timeWord = f.timeWord;
        // The frame points into the scanner's buffer, which holds only until the next call of
        // next(), so the payload is copied.
        p.data = takeBuffer();
        p.data.assign(f.payload(), f.payload() + f.payloadLength());
        if (f.key) {
            headerWidth = f.width;
            headerHeight = f.height;
        }
        // The AVI record takes video only and opens with a key frame; frames() above zero means
        // that one has been written and the frames depending on it may follow.
        if (recordAvi && f.kind == kVideo && (f.key || recordAvi->frames() > 0))
            recordAvi->writeVideo(f.payload(), f.payloadLength(), f.key, f.codec, f.width, f.height, f.frameRate);
        queuedBytes += p.data.size();
        ++(f.kind == kVideo ? queuedVideo : queuedAudio);
        queue.push_back(std::move(p));
        queued = true;
        // A fisheye camera's key frames carry its lens: reported as information kind 4.
        Kessa_FisheyeInfo fisheye;
        if (f.key && f.kind == kVideo && findFisheyeSei(f.payload(), f.payloadLength(), &fisheye)) {
            const auto *b = reinterpret_cast<const uint8_t *>(fisheye.words);
            infos.emplace_back(4, std::vector<uint8_t>(b, b + sizeof fisheye.words));
        }
    }
    // A piece of a frame gives the player thread nothing to do: no wake-up.
    lock.unlock();
    if (queued)
        cv.notify_all();
    return true;
}

// Called with m held, which guards spare. A reused buffer comes back empty but with its old
// capacity.
std::vector<uint8_t> Port::takeBuffer()
{
    if (spare.empty())
        return {};
    std::vector<uint8_t> buffer = std::move(spare.back());
    spare.pop_back();
    return buffer;
}

// Also called with m held. A buffer that is not kept stays with the caller's packet and is freed
// with it.
void Port::giveBack(std::vector<uint8_t> &&buffer)
{
    // A few are enough for a stream fed as it is decoded; more would only
    // keep memory for a burst that is gone.
    constexpr size_t kSpares = 8;
    if (spare.size() < kSpares && buffer.capacity() > 0) {
        buffer.clear();
        spare.push_back(std::move(buffer));
    }
}

// A zero wnd keeps the window set before. The request for a connection lets a port that found no X
// server try once more.
bool Port::play(uintptr_t wnd)
{
    {
        std::lock_guard<std::mutex> lock(m);
        playing = true;
        if (wnd)
            window = wnd;
        connectWanted_ = true;
    }
    cv.notify_all();
    return true;
}

// The queue, the decoder and the file position stay as they are, so a later play() goes on from
// there.
void Port::stop()
{
    std::unique_lock<std::mutex> lock(m);
    playing = false;
    paused = false;
    steps = 0;
    av_frame_free(&pendingDraw);
    cv.notify_all();
    // Nothing is drawn into the window once stop() has returned. From the
    // port's own callback, on its player thread, no picture is being drawn.
    if (std::this_thread::get_id() != playerId_)
        drawDone.wait(lock, [this] { return !drawing; });
}

void Port::drawPicture(const AVFrame *f)
{
    uint32_t wnd;
    Region r;
    Colour c;
    bool connect;
    {
        std::lock_guard<std::mutex> lock(m);
        // Tested again although postDraw() has done so: m was free in between, and stop() may have
        // returned meanwhile.
        if (!playing || !render || !window)
            return;
        wnd = uint32_t(window);
        r = region;
        c = colour;
        connect = connectWanted_;
        connectWanted_ = false;
        // Stamped before drawing, so the interval runs from start to start and the drawing time is
        // not added to it.
        lastDraw_ = std::chrono::steady_clock::now();
        drawing = true;
    }
    // Without a connection, only a play() causes another attempt; a headless port does not retry
    // at every picture.
    if (connect && !x_) {
        x_ = XConnection::get(); // none: headless, decode and draw nothing
        drawer_.reset();
    }
    if (x_ && !drawer_)
        drawer_ = std::make_unique<WindowDrawer>(x_);
    const bool drawn = drawer_ && drawer_->draw(wnd, f, r, c);
    if (drawn) {
        Engine::instance().noteDrawn();
    } else if (x_ && x_->broken()) {
        // The X server went away: take up a new connection when there is one.
        if (auto x = XConnection::get()) {
            // The drawer was built on the old connection and goes first. When no new one is to be
            // had, x_ stays broken and the next picture tries again.
            drawer_.reset();
            x_ = std::move(x);
        }
    }
    {
        std::lock_guard<std::mutex> lock(m);
        drawing = false;
    }
    drawDone.notify_all();
}

// Draws at once or keeps the picture for later. After a draw at 0 ms, a picture at 5 ms waits; one
// at 10 ms replaces it, adds one to dropped and is drawn at about 16.7 ms.
void Port::postDraw(const AVFrame *frame)
{
    {
        std::lock_guard<std::mutex> lock(m);
        if (!playing || !render || !window)
            return;
        if (pendingDraw) { // older than this one: never drawn
            av_frame_unref(pendingDraw);
            dropped.fetch_add(1);
        }
        if (std::chrono::steady_clock::now() < lastDraw_ + kMinInterval) {
            // Too soon after the last: the player loop draws it when the
            // interval is over, unless a newer one comes first.
            if (!pendingDraw)
                pendingDraw = av_frame_alloc();
            // A non-null pendingDraw means a picture is waiting, so a failed reference must free
            // the frame rather than leave an empty one for the loop to draw.
            if (pendingDraw && av_frame_ref(pendingDraw, frame) < 0)
                av_frame_free(&pendingDraw);
            return;
        }
        av_frame_free(&pendingDraw);
    }
    drawPicture(frame);
}

void Port::publish(AVFrame *frame, std::vector<uint8_t> &scratch)
{
    decodedWidth = frame->width;
    decodedHeight = frame->height;
    // pts carries the ordinal that playerLoop() gave the decoder, not a time.
    const int64_t ord = frame->pts;
    // The clock moves when a key frame's picture comes out, not when it is fed in. With entries
    // for 0 and 25, picture 24 still has the time of 0 and picture 25 takes the next.
    while (!keyTimes_.empty() && keyTimes_.front().first <= ord) {
        curTime = timeWordToSeconds(keyTimes_.front().second);
        keyTimes_.pop_front();
    }
    if (isFile && ord >= 0)
        shownOrdinal = ord;
    {
        std::lock_guard<std::mutex> lock(frameMutex);
        if (last)
            av_frame_unref(last);
        else
            last = av_frame_alloc();
        if (last && av_frame_ref(last, frame) < 0)
            av_frame_free(&last);
    }
    DrawCallback draw;
    DecCallback dec;
    void *drawUser, *decUser;
    {
        // Each callback is copied together with its user pointer, so the two match, and is called
        // without m, so it may make control calls that take the lock.
        std::lock_guard<std::mutex> lock(m);
        draw = drawCb;
        drawUser = this->drawUser;
        dec = decCb;
        decUser = this->decUser;
    }
    if (!draw && !dec && scratch.capacity() > 0) {
        // The copies have stopped (a client takes the first picture only):
        // the copy buffer, a whole picture, goes back.
        std::vector<uint8_t>().swap(scratch);
    }
    if (draw || dec) {
        // Alignment 1 packs the rows without padding: an 8-bit 4:2:0 picture of 1920 x 1080 takes
        // 3110400 bytes. If the size cannot be had, the callbacks are skipped but the picture is
        // still drawn.
        const int size = av_image_get_buffer_size(AVPixelFormat(frame->format), frame->width, frame->height, 1);
        if (size > 0) {
            scratch.resize(size_t(size));
            av_image_copy_to_buffer(scratch.data(), size, frame->data, frame->linesize, AVPixelFormat(frame->format),
                                    frame->width, frame->height, 1);
            if (dec) {
                // Milliseconds since the port was created, not the recording time.
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - opened_).count();
                FrameInfo info{frame->width, frame->height, int32_t(ms), 3, frameRate_};
                dec(id, scratch.data(), size, &info, decUser);
            }
            if (draw)
                draw(id, scratch.data(), size, frame->width, frame->height, drawUser);
        }
    }
    postDraw(frame);
}

// Called with m held, for takeBuffer(). On a failed seek or a short read the loop moves on to the
// next frame, having already advanced nextFrame.
bool Port::readFileFrame(const FileFrame &f, Packet &p)
{
    p.kind = f.kind;
    p.key = f.key;
    p.codec = f.codec;
    p.frameRate = f.frameRate;
    p.timeWord = f.timeWord;
    p.data = takeBuffer();
    p.data.resize(f.payloadLength);
    return std::fseek(file, long(f.offset + f.headerLength), SEEK_SET) == 0 &&
           std::fread(p.data.data(), 1, f.payloadLength, file) == f.payloadLength;
}

void Port::playerLoop(FileRefCallback refCb, void *refUser)
{
    pthread_setname_np(pthread_self(), "play port");
    if (refCb)
        refCb(id, refUser);
    using clock = std::chrono::steady_clock;
    Decoder decoder;
    std::unique_ptr<AudioOut> audio;
    std::vector<uint8_t> scratch;
    std::vector<int16_t> pcm;
    int64_t ordinal = 0, from = -1;
    int shown = 0;
    // Made once: a lambda turned into the decoder's function at each call
    // would be a heap allocation per frame.
    const Decoder::Sink sink = [&](AVFrame *f) {
        // Pictures left out here do not raise shown, so they use up no step and no display time.
        if (from >= 0 && f->pts < from) // decoded only to reach the step target
            return;
        publish(f, scratch);
        ++shown;
    };
    clock::time_point due = clock::now();

    std::unique_lock<std::mutex> lock(m);
    // Sleeps until there is work: input, a control call, or the end of the
    // drawing interval of a picture that waits for it.
    auto idle = [&](clock::time_point until) {
        if (pendingDraw)
            until = std::min(until, lastDraw_ + kMinInterval);
        if (until == clock::time_point::max())
            cv.wait(lock);
        else
            cv.wait_until(lock, until);
    };
    // m is held at the top of each turn. A branch that releases it takes it back and starts over,
    // because any flag may have changed meanwhile. Requests are cleared before the release, so one
    // made during the work is not lost.
    while (!quit) {
        if (pendingDraw && clock::now() >= lastDraw_ + kMinInterval) {
            AVFrame *f = pendingDraw;
            // Taken over under m, so that stop() cannot free the picture while it is being drawn.
            pendingDraw = nullptr;
            lock.unlock();
            drawPicture(f);
            av_frame_free(&f);
            lock.lock();
            continue;
        }
        if (!infos.empty()) {
            auto item = std::move(infos.front());
            infos.pop_front();
            InfoCallback cb = infoCb;
            void *user = infoUser;
            lock.unlock();
            if (cb)
                cb(id, item.first, item.second.data(), user);
            lock.lock();
            continue;
        }
        if (flushWanted) {
            flushWanted = false;
            awaitKey = true;
            lock.unlock();
            decoder.flush();
            keyTimes_.clear();
            lock.lock();
            continue;
        }
        if (refreshWanted) {
            refreshWanted = false;
            lock.unlock();
            AVFrame *f = nullptr;
            {
                std::lock_guard<std::mutex> fl(frameMutex);
                // The clone holds its own reference, so it is drawn without frameMutex. This comes
                // before the pause test, so a paused port can be refreshed too.
                if (last)
                    f = av_frame_clone(last);
            }
            if (f)
                postDraw(f);
            av_frame_free(&f);
            lock.lock();
            continue;
        }
        // audio is set even when no device could be opened, which keeps this from repeating each
        // turn; hasDevice() is asked before writing.
        if (soundOn != bool(audio)) {
            const bool on = soundOn;
            lock.unlock();
            if (on)
                audio = std::make_unique<AudioOut>();
            else
                audio.reset();
            lock.lock();
            continue;
        }
        if (seekTo >= 0) {
            // seekTo is an index into frames, not a video ordinal. Resetting due below shows the
            // new place without waiting out the old schedule.
            nextFrame = size_t(seekTo);
            seekTo = -1;
            fileEnded = false;
            lock.unlock();
            decoder.flush();
            keyTimes_.clear();
            lock.lock();
            due = clock::now();
            continue;
        }
        if (!playing || (paused && steps == 0)) {
            idle(clock::time_point::max());
            continue;
        }
        // Steps and raw streams are never held back, and other streams only in mode 1.
        const bool paced = (isFile || mode == 1) && form != Form::Raw && steps == 0;
        if (paced && clock::now() < due) {
            idle(due);
            continue;
        }
        Packet p;
        int64_t fileOrdinal = -1;
        if (isFile) {
            if (nextFrame < frames.size()) {
                const FileFrame &ff = frames[nextFrame++];
                fileOrdinal = ff.ordinal;
                if (!readFileFrame(ff, p))
                    continue;
            } else if (!fileEnded) {
                // Set first, so the drain and the end callback run once until a seek clears it.
                // Draining brings out the pictures the decoder still holds before the end is
                // reported.
                fileEnded = true;
                EndCallback cb = endCb;
                void *user = endUser;
                from = showFrom;
                lock.unlock();
                decoder.drain(sink);
                if (cb)
                    cb(id, user);
                lock.lock();
                continue;
            } else {
                idle(clock::time_point::max());
                continue;
            }
        } else if (!queue.empty()) {
            p = std::move(queue.front());
            queue.pop_front();
            queuedBytes -= p.data.size();
            --(p.kind == kAudio ? queuedAudio : queuedVideo);
            // Audio and raw chunks pass; raw ones carry no key mark to wait for.
            if (p.kind == kVideo && !p.raw && awaitKey) {
                if (!p.key) {
                    giveBack(std::move(p.data));
                    continue;
                }
                awaitKey = false;
            }
        } else {
            idle(clock::time_point::max());
            continue;
        }
        // Settings are copied while m is held, so input() can go on filling the queue during
        // decoding.
        const int threads = decodeMode == 2 ? 4 : 1;
        const uint16_t volume = vol;
        const int steps0 = steps;
        from = showFrom;
        lock.unlock();

        shown = 0;
        if (p.kind == kAudio) {
            const int codec = p.codec;
            if (codec == 12) {
                pcm.resize(p.data.size() / 2);
                std::memcpy(pcm.data(), p.data.data(), pcm.size() * 2);
            } else {
                pcm.resize(p.data.size());
                // Codecs other than 14 and 10 are read as unsigned 8-bit samples: 128 becomes 0, 0
                // becomes -32768 and 255 becomes 32512.
                for (size_t i = 0; i < p.data.size(); ++i)
                    pcm[i] = codec == 14   ? alawToPcm(p.data[i])
                             : codec == 10 ? ulawToPcm(p.data[i])
                                           : int16_t((int(p.data[i]) - 128) * 256);
            }
            Engine::instance().keepDecodedPcm(id, pcm.data(), pcm.size());
            if (audio && audio->hasDevice())
                audio->write(pcm.data(), pcm.size(), volume);
        } else if (p.raw) {
            int codec = decoder.codec();
            // Probed until the decoder has a codec; an undecided chunk is tried as H.264.
            if (codec < 0)
                codec = probeCodec(p.data.data(), p.data.size(), false);
            if (decoder.ensure(codec < 0 ? kH264 : codec, threads))
                decoder.decodeRaw(p.data.data(), p.data.size(), ordinal, sink);
        } else {
            if (p.frameRate > 0)
                frameRate_ = p.frameRate;
            if (decoder.ensure(p.codec, threads)) {
                // A file's ordinals come from the index, so they stay right after a seek; a stream
                // counts its own.
                const int64_t ord = isFile ? fileOrdinal : ordinal++;
                if (p.key) {
                    keyTimes_.emplace_back(ord, p.timeWord);
                    if (keyTimes_.size() > 64)
                        keyTimes_.pop_front();
                }
                decoder.decode(p.data.data(), p.data.size(), ord, sink);
            }
        }

        lock.lock();
        giveBack(std::move(p.data));
        if (shown > 0) {
            // A step count changed by a control call during decoding is left alone. Otherwise 3
            // steps and 1 picture shown leave 2.
            if (steps > 0 && steps == steps0)
                steps = std::max(0, steps - shown);
            if (showFrom == from)
                showFrom = -1;
            // Each speed level doubles or halves the rate: at 25 frames a second, speed 2 gives 10
            // ms a picture and speed -1 gives 80 ms.
            const double factor = speed >= 0 ? double(1 << speed) : 1.0 / double(1 << -speed);
            const auto interval = std::chrono::duration_cast<clock::duration>(
                std::chrono::duration<double>(1.0 / (frameRate_ * factor)));
            const auto now = clock::now();
            if (due + std::chrono::seconds(1) < now)
                due = now; // fell far behind (a pause): no catching up
            // Counted from the last due time rather than from now, so a picture a few milliseconds
            // late does not delay those after it.
            due += interval;
        }
    }
    lock.unlock();
    // The drawing's X resources go with the thread that used them.
    drawer_.reset();
    x_.reset();
}

} // namespace kessa::play
