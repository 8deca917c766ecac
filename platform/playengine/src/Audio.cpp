/*
 * Plays and captures 16-bit mono sound through Qt and expands G.711 bytes to samples. Qt sinks and
 * sources are created, used and deleted on one audio thread, which other threads reach by posting
 * functions to it. Output objects know their sink only by an id that is looked up there. Capture
 * picks its path at start: the microphone, served on the audio thread, or a timed loop on a thread
 * of its own that delivers set samples or a tone. One mutex guards the capture state, and the loop
 * releases it around each callback.
 */
#include "Audio.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

#include <chrono>
#include <cmath>
#include <map>

namespace kessa::play {

namespace {

QAudioFormat pcmFormat(int rate)
{
    QAudioFormat f;
    f.setSampleRate(rate);
    f.setChannelCount(1);
    f.setSampleFormat(QAudioFormat::Int16);
    return f;
}

// One Qt thread with an event loop owns every sink and source of the
// library, so that Qt Multimedia runs its timers there.
class AudioThread {
public:
    // The first call decides for the whole process: with no Qt application at that moment, the
    // null result is kept. The thread is never torn down.
    static AudioThread *get()
    {
        static AudioThread *t = [] { return QCoreApplication::instance() ? new AudioThread : nullptr; }();
        return t;
    }
    QObject *context() { return ctx_; }
    bool onThread() const { return QThread::currentThread() == thread_; }
    // A blocking post to the own thread would deadlock, so a call from there runs f directly. With
    // wait false, f runs after the caller has moved on and must own what it captures.
    template <class F> void run(F f, bool wait)
    {
        if (onThread())
            f();
        else
            QMetaObject::invokeMethod(ctx_, f, wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
    }

    // Touched on the audio thread only, which is why the map has no lock. The key is the address
    // of the owning AudioOut.
    std::map<void *, std::pair<QAudioSink *, QIODevice *>> sinks;
    QAudioSource *source = nullptr;
    QByteArray captured;

private:
    AudioThread()
    {
        thread_ = new QThread;
        thread_->setObjectName("player audio");
        thread_->start();
        ctx_ = new QObject;
        // Functions posted to ctx_ run in the thread it belongs to, so this move is what brings
        // them onto the audio thread.
        ctx_->moveToThread(thread_);
    }
    QThread *thread_;
    QObject *ctx_;
};

bool hasOutput()
{
    return AudioThread::get() && !QMediaDevices::defaultAudioOutput().isNull();
}
bool hasInput()
{
    return AudioThread::get() && !QMediaDevices::defaultAudioInput().isNull();
}

} // namespace

// Bit 7 set means positive here. Example: 0xAA becomes 0xFF, segment 7 with low bits 15, so (240 +
// 264) << 6 = 32256; 0xD5 becomes 0x80 and gives 8.
int16_t alawToPcm(uint8_t a)
{
    a ^= 0x55;
    int t = (a & 0x0F) << 4;
    const int seg = (a & 0x70) >> 4;
    if (seg == 0)
        t += 8;
    else
        t = (t + 0x108) << (seg - 1);
    return int16_t((a & 0x80) ? t : -t);
}

// The bias 0x84 is added before the shift and taken off after it. Example: 0xFF inverts to 0 and
// gives 132 - 132 = 0; 0x00 inverts to 0xFF and gives 132 - (252 << 7) = -32124.
int16_t ulawToPcm(uint8_t u)
{
    u = ~u;
    int t = ((u & 0x0F) << 3) + 0x84;
    t <<= (u & 0x70) >> 4;
    return int16_t((u & 0x80) ? (0x84 - t) : (t - 0x84));
}

AudioOut::AudioOut()
{
    if (!hasOutput())
        return;
    AudioThread *t = AudioThread::get();
    void *id = this;
    t->run([t, id] {
        auto *sink = new QAudioSink(QMediaDevices::defaultAudioOutput(), pcmFormat(8000));
        QIODevice *io = sink->start();
        t->sinks[id] = {sink, io};
    }, true);
    sink_ = id;
}

// Waits until the sink is gone. A write that runs later finds no entry under the id and does
// nothing.
AudioOut::~AudioOut()
{
    if (!sink_)
        return;
    AudioThread *t = AudioThread::get();
    void *id = sink_;
    t->run([t, id] {
        auto it = t->sinks.find(id);
        if (it == t->sinks.end())
            return;
        it->second.first->stop();
        delete it->second.first;
        t->sinks.erase(it);
    }, true);
}

void AudioOut::write(const int16_t *samples, size_t count, uint16_t volume)
{
    if (!sink_ || !count)
        return;
    // The samples are copied because the write runs later, when the caller may have reused its
    // buffer.
    QByteArray pcm(reinterpret_cast<const char *>(samples), int(count * 2));
    AudioThread *t = AudioThread::get();
    void *id = sink_;
    t->run([t, id, pcm, volume] {
        auto it = t->sinks.find(id);
        if (it == t->sinks.end() || !it->second.second)
            return;
        it->second.first->setVolume(volume / 65535.0);
        it->second.second->write(pcm);
    }, false);
}

AudioCapture &AudioCapture::instance()
{
    static AudioCapture c;
    return c;
}

bool AudioCapture::start(CaptureCallback cb, uint32_t rate, uint32_t blockBytes, void *user)
{
    std::lock_guard<std::mutex> lock(m_);
    if (running_ || !cb || rate < 8000 || rate > 48000 || blockBytes < 2 || blockBytes % 2 || blockBytes > 65536)
        return false;
    if (thread_.joinable())
        thread_.join(); // a loop that ended itself
    cb_ = cb;
    user_ = user;
    rate_ = rate;
    block_ = blockBytes;
    quit_ = false;
    running_ = true;
    // Samples given to setSource win over a microphone. The choice is stored so that stop() ends
    // the path that was started.
    device_ = source_.empty() && hasInput();
    if (device_) {
        AudioThread *t = AudioThread::get();
        t->run([this, t] {
            t->captured.clear();
            t->source = new QAudioSource(QMediaDevices::defaultAudioInput(), pcmFormat(int(rate_)));
            QIODevice *io = t->source->start();
            if (!io)
                return;
            QObject::connect(io, &QIODevice::readyRead, t->context(), [this, t, io] {
                t->captured += io->readAll();
                // Device reads need not match the block size; the rest waits for the next read.
                // With 640-byte blocks, 1000 bytes give one callback and leave 360.
                while (uint32_t(t->captured.size()) >= block_) {
                    cb_(reinterpret_cast<const uint8_t *>(t->captured.constData()), block_, user_);
                    t->captured.remove(0, int(block_));
                }
            });
        }, true);
        return true;
    }
    thread_ = std::thread([this] { toneLoop(); });
    return true;
}

void AudioCapture::toneLoop()
{
    std::vector<int16_t> block(block_ / 2);
    // Example: 640 bytes are 320 samples, which at 8000 Hz last 40000 microseconds.
    const auto period = std::chrono::microseconds(uint64_t(block.size()) * 1000000 / rate_);
    auto due = std::chrono::steady_clock::now() + period;
    double phase = 0;
    std::unique_lock<std::mutex> lock(m_);
    while (!quit_) {
        if (cv_.wait_until(lock, due, [this] { return quit_; }))
            break;
        // Stepping from the previous due time, not from now, keeps the time spent in callbacks
        // from adding up as drift.
        due += period;
        if (!source_.empty()) {
            for (int16_t &s : block) {
                s = source_[sourcePos_];
                sourcePos_ = (sourcePos_ + 1) % source_.size();
            }
        } else {
            for (int16_t &s : block) {
                s = int16_t(std::lround(std::sin(phase) * 3000)); // a quiet 440 Hz tone
                phase += 2 * M_PI * 440 / rate_;
            }
        }
        phase = std::fmod(phase, 2 * M_PI);
        CaptureCallback cb = cb_;
        void *user = user_;
        // The callback runs unlocked so that it may call stop() or setSource(), which take the
        // same mutex.
        lock.unlock();
        cb(reinterpret_cast<const uint8_t *>(block.data()), uint32_t(block.size() * 2), user);
        lock.lock();
    }
}

void AudioCapture::setSource(std::vector<int16_t> samples)
{
    std::lock_guard<std::mutex> lock(m_);
    source_ = std::move(samples);
    // The new samples may be fewer than the old, so a kept position could lie past their end.
    sourcePos_ = 0;
}

bool AudioCapture::stop()
{
    std::unique_lock<std::mutex> lock(m_);
    if (!running_)
        return false;
    running_ = false;
    if (device_) {
        // A block callback on the audio thread may be waiting for this mutex; holding it through
        // the blocking call below would deadlock.
        lock.unlock();
        AudioThread *t = AudioThread::get();
        t->run([t] {
            if (t->source) {
                t->source->stop();
                delete t->source;
                t->source = nullptr;
            }
        }, true);
        return true;
    }
    quit_ = true;
    cv_.notify_all();
    if (thread_.get_id() == std::this_thread::get_id())
        return true; // stopped from its own callback: the loop ends after it returns
    std::thread t = std::move(thread_);
    // The loop needs the mutex to see quit_ and leave, so it must be free before the join.
    lock.unlock();
    t.join();
    return true;
}

} // namespace kessa::play
