// Talk on the simulated devices: each device keeps the frames it received
// and their decoded audio, and answers every frame with an echo or a tone.
#include "DevSimControl.h"
#include "Internal.h"
#include "TalkHooks.h"

#include <map>
#include <mutex>

namespace devsim {

namespace {

constexpr size_t kKeptFrames = 256;
constexpr size_t kKeptSamples = 80000;
constexpr size_t kToneSamples = 320;

// Undoes the toggling of every other bit, then splits sign (set means positive), segment and
// mantissa. The added 8 puts the result in the middle of its step: 0xD5 gives 8.
int16_t alawSample(uint8_t a)
{
    a ^= 0x55;
    int t = (a & 0x0F) << 4;
    const int seg = (a & 0x70) >> 4;
    t = seg == 0 ? t + 8 : (t + 0x108) << (seg - 1);
    return int16_t((a & 0x80) ? t : -t);
}

// All bits come inverted; after that a set sign bit means negative. The bias 0x84 is added before
// the shift and taken off after it: 0xFF gives 0, 0x00 gives -32124.
int16_t ulawSample(uint8_t u)
{
    u = uint8_t(~u);
    int t = ((u & 0x0F) << 3) + 0x84;
    t <<= (u & 0x70) >> 4;
    return int16_t((u & 0x80) ? (0x84 - t) : (t - 0x84));
}

struct DeviceTalk {
    TalkRecord record;
    TalkAnswer answer = TalkAnswer::Echo;
    size_t tonePosition = 0;
};

struct TalkBook {
    std::mutex mu;
    std::map<int, DeviceTalk> devices;
};

TalkBook& book()
{
    static TalkBook* b = new TalkBook;   // outlives the stream threads at exit
    return *b;
}

} // namespace

// Appends one frame's samples to *pcm, or returns false and leaves it alone. The 8-byte header is
// 0, 0, 1, marker, codec, 2 and the payload length, low byte first, which has to match the rest of
// the frame exactly.
bool decodeTalkFrame(const uint8_t* p, size_t len, std::vector<int16_t>* pcm)
{
    if (!p || len < 8 || p[0] != 0 || p[1] != 0 || p[2] != 1 || p[5] != 2)
        return false;
    const size_t n = size_t(p[6]) | size_t(p[7]) << 8;
    if (n != len - 8)
        return false;
    const uint8_t marker = p[3], codec = p[4];
    const uint8_t* data = p + 8;
    if (marker == 0xFA && codec == 14) {
        for (size_t i = 0; i < n; ++i)
            pcm->push_back(alawSample(data[i]));
        return true;
    }
    if (marker == 0xF0 && codec == 10) {
        for (size_t i = 0; i < n; ++i)
            pcm->push_back(ulawSample(data[i]));
        return true;
    }
    if (marker == 0xF0 && codec == 7 && n % 2 == 0) {
        for (size_t i = 0; i < n; i += 2) {
            // Each byte is sent offset by 128, so 0x80 0x81 gives lo 0 and hi 1, sample 256.
            const uint8_t lo = uint8_t(data[i] + 128), hi = uint8_t(data[i + 1] + 128);
            pcm->push_back(int16_t(uint16_t(lo | hi << 8)));
        }
        return true;
    }
    return false;
}

TalkRecord talkRecord(int deviceId)
{
    std::lock_guard<std::mutex> lock(book().mu);
    auto it = book().devices.find(deviceId);
    return it == book().devices.end() ? TalkRecord{} : it->second.record;
}

void clearTalkRecord(int deviceId)
{
    std::lock_guard<std::mutex> lock(book().mu);
    auto it = book().devices.find(deviceId);
    // Only the record goes; the chosen answer and the place in the tone stay.
    if (it != book().devices.end())
        it->second.record = TalkRecord{};
}

void setTalkAnswer(int deviceId, TalkAnswer answer)
{
    std::lock_guard<std::mutex> lock(book().mu);
    // Works before the first frame too: operator[] makes the device's entry.
    book().devices[deviceId].answer = answer;
}

void talkReceived(int deviceId, const uint8_t* data, size_t len)
{
    std::vector<int16_t> pcm;
    const bool ok = decodeTalkFrame(data, len, &pcm);
    std::lock_guard<std::mutex> lock(book().mu);
    TalkRecord& r = book().devices[deviceId].record;
    ++r.framesReceived;
    if (!ok)
        ++r.malformed;
    // A malformed frame is kept as well; it only adds no samples.
    r.frames.emplace_back(data, data + len);
    if (r.frames.size() > kKeptFrames)
        r.frames.erase(r.frames.begin());
    r.pcm.insert(r.pcm.end(), pcm.begin(), pcm.end());
    if (r.pcm.size() > kKeptSamples)
        r.pcm.erase(r.pcm.begin(), r.pcm.begin() + std::ptrdiff_t(r.pcm.size() - kKeptSamples));
}

std::vector<uint8_t> talkAnswer(int deviceId, const std::vector<uint8_t>& received)
{
    std::lock_guard<std::mutex> lock(book().mu);
    DeviceTalk& t = book().devices[deviceId];
    if (t.answer == TalkAnswer::Echo)
        return received;
    const std::vector<uint8_t>& tone = audioLoop();
    std::vector<uint8_t> out{0x00, 0x00, 0x01, 0xFA, 14, 0x02, uint8_t(kToneSamples & 0xFF),
                             uint8_t(kToneSamples >> 8)};
    for (size_t i = 0; i < kToneSamples; ++i)
        out.push_back(tone[(t.tonePosition + i) % tone.size()]);
    // The next answer goes on where this one ended: they begin at 0, 320, 640 and so on, and wrap
    // after 25.
    t.tonePosition = (t.tonePosition + kToneSamples) % tone.size();
    return out;
}

void talkReset()
{
    std::lock_guard<std::mutex> lock(book().mu);
    book().devices.clear();
}

} // namespace devsim
