/*
 * Builds the capture size table for one video standard and works out from an encoding record which
 * frame rates and extra sizes still fit. buildEncodeTables has to run first, because pixels() and
 * both computations read the table it fills. planExtraStream takes loads and masks from the record
 * through RecordField and hands the remaining capacity to computeFrameRate, for an analog main
 * stream and then for the extra stream. The record itself is not changed.
 */
#include "EncodeTables.h"

#include <QCoreApplication>

#include <algorithm>

#include "KessaConfigRecords.h"
#include "RecordField.h"

namespace {

// Bit n of mask admits extra size n beside this main size; it is applied only where defined is
// true.
struct SizeRow {
    const char* name;
    int64_t pal, ntsc;
    uint32_t mask;
    bool defined;
};

// A row's index is the size code in the record, so rows must keep their places. Mask 27 is bits 0,
// 1, 3 and 4: D1, HD1, CIF and QCIF.
const SizeRow kRows[EncodeTables::kSizes] = {
    {"D1", 405504, 337920, 27, true},          {"HD1", 202752, 168960, 26, true},
    {"BCIF", 202752, 168960, 28, true},        {"CIF", 101376, 84480, 24, true},
    {"QCIF", 25344, 21120, 16, true},          {"VGA", 307200, 307200, 96, true},
    {"QVGA", 76800, 76800, 64, true},          {"SVCD", 230400, 230400, 128, true},
    {"QQVGA", 20480, 20480, 256, true},        {"ND1", 46080, 46080, 512, true},
    {"AHD-L/960H", 534528, 445440, 27, true},  {"AHD-M/720P", 921600, 921600, 27, true},
    {"960P", 1228800, 1228800, 27, true},      {"UXGA", 1920000, 1920000, 27, true},
    {"AHD-H/1080P", 2073600, 2073600, 2075, true}, {"WUXGA", 2304000, 2304000, 2075, true},
    {"2.5M", 2635776, 2635776, 2075, true},    {"3M", 3145728, 3145728, 2075, true},
    // "5M": its mask is not applied, the device's alone decides.
    {"5M", 5271552, 5271552, 27, false},       {"1080N", 1019520, 1019520, 3097, true},
    {"4M", 3939840, 3939840, 2075, true},      {"6M", 6291456, 6291456, 0, false},
    {"8M", 7990272, 7990272, 0, false},        {"12M", 12000000, 12000000, 0, false},
    {"4K", 8847360, 8847360, 0, false},        {"720N", 460800, 460800, 24, true},
    {"RES1", 0, 0, 0, false},                  {"RES2", 0, 0, 0, false},
    {"RES3", 0, 0, 0, false},                  {"RES4", 0, 0, 0, false},
    {"RES5", 0, 0, 0, false},                  {"RES6", 0, 0, 0, false},
};

const char* const kCompression[EncodeTables::kCompressions] = {
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "DIVX MPEG4"), QT_TRANSLATE_NOOP("CEncodeMediaConfig", "MS MPEG4"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "MPEG2"),      QT_TRANSLATE_NOOP("CEncodeMediaConfig", "MPEG1"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "H.263"),      QT_TRANSLATE_NOOP("CEncodeMediaConfig", "MJPG"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "FCC MPEG4"),  QT_TRANSLATE_NOOP("CEncodeMediaConfig", "H.264"),
    QT_TRANSLATE_NOOP("CEncodeMediaConfig", "H.265"),
};

const KessaCaptureSizeEntry kNone{"", 0, 0, false};

}   // namespace

// Until this has run, each entry has 0 pixels, which computeFrameRate takes as a size that limits
// nothing. m_pal also sets the ceiling of 25 or 30 frames.
void EncodeTables::buildEncodeTables(int standard)
{
    m_pal = standard == 0;
    for (int n = 0; n < kSizes; ++n)
        m_sizes[n] = {kRows[n].name, m_pal ? kRows[n].pal : kRows[n].ntsc, kRows[n].mask, kRows[n].defined};
}

const KessaCaptureSizeEntry& EncodeTables::size(int n) const
{
    return n >= 0 && n < kSizes ? m_sizes[n] : kNone;
}

const char* EncodeTables::compressionName(int n)
{
    return n >= 0 && n < kCompressions ? kCompression[n] : "";
}

QString EncodeTables::captureSizeName(int n)
{
    return n >= 0 && n < kSizes ? QString::fromLatin1(kRows[n].name) : QString();
}

// The two results answer separate questions: fps belongs to the size passed in, while size becomes
// the largest one that fits at one frame a second. In PAL, D1 with capacity 1000000 gives fps
// 1000000 / 405504 = 2 and size 11, AHD-M/720P with 921600 pixels.
void EncodeTables::computeFrameRate(int& size, int& fps, int64_t capacity) const
{
    if (capacity <= 0)
        return;
    const int64_t own = pixels(size);
    if (own > capacity) {
        size = -1;
        fps = -1;
        return;
    }
    // A size without a pixel count limits nothing but the standard's rate.
    const int cap = m_pal ? 25 : 30;
    fps = own > 0 ? int(std::min<int64_t>(capacity / own, cap)) : cap;
    // Starting at the passed size's own pixels keeps that size when no larger one fits; among
    // equals such as HD1 and BCIF the first row wins.
    int64_t best = own;
    for (int n = 0; n < kSizes; ++n)
        if (m_sizes[n].pixels <= capacity && m_sizes[n].pixels > best) {
            best = m_sizes[n].pixels;
            size = n;
        }
}

// ok is set only after the last step, so an early return can leave other fields filled in a plan
// that must not be applied.
EncodeTables::ExtraPlan EncodeTables::planExtraStream(const RecordField& r, int channel, long long editedAt,
                                                      int digital) const
{
    ExtraPlan plan;
    const long long mainAt = editedAt;
    const long long extraAt = editedAt + KESSA_ENCODE_EXTRA_STREAM * sizeof(ENCODE_STREAM_FORMAT);
    const int analog = std::clamp(r.i32(KESSA_ENCODE_ANALOG_COUNT_AT), 0, 64);
    // Pixels a second of one stream: size code at +4, frame rate at +16. A disabled stream or a
    // negative rate costs nothing.
    auto load = [&](long long formatAt) -> int64_t {
        if (!r.u8(formatAt + offsetof(ENCODE_STREAM_FORMAT, videoEnable)))
            return 0;
        return pixels(r.i32(formatAt + 4)) * std::max(0, r.i32(formatAt + 16));
    };
    auto channelAt = [](int c) { return KESSA_ENCODE_ANALOG_AT + (long long)c * sizeof(ENCODE_CHANNEL_RECORD); };
    const long long extraOffset = KESSA_ENCODE_EXTRA_STREAM * sizeof(ENCODE_STREAM_FORMAT);

    // 1. What the other analog channels leave of the device's power.
    const int64_t power = r.u32(KESSA_ENCODE_POWER_AT);
    // Signed, because the other channels may use more than the power. The edited channel is left
    // out here, as its current values are read at editedAt instead.
    int64_t remaining = power;
    if (analog > 0)
        for (int c = 0; c < analog; ++c)
            if (c != channel)
                remaining -= load(channelAt(c)) + load(channelAt(c) + extraOffset);
    if (channel >= 0 && channel < 64) {
        const int64_t limit = r.u32(KESSA_ENCODE_LIMIT_AT + 4LL * channel);
        if (limit != 0 && remaining >= limit)
            remaining = limit;
    }

    // 2. The device's extra sizes for this main size.
    const int mainSize = r.i32(mainAt + 4);
    const int row = digital >= 0 ? digital : channel;
    // Each row holds 32 masks, one for each main size: row 2 with main size 11 reads the word at 4
    // * (2 * 32 + 11) = 300. Outside the table the mask stays 0 and no size gets offered.
    uint32_t mask = 0;
    if (row >= 0 && row < 64 && mainSize >= 0 && mainSize < kSizes)
        mask = r.u32(KESSA_ENCODE_EXTRA_MASKS_AT + 4LL * (row * 32 + mainSize));
    plan.extraSize = r.i32(extraAt + 4);
    int biggest = -1;
    for (int n = 0; n < kSizes; ++n)
        if ((mask >> n & 1u) && (biggest < 0 || m_sizes[n].pixels > m_sizes[biggest].pixels))
            biggest = n;
    // Lowers the extra size but never raises it: under mask 24 D1 drops to CIF, while QCIF stays.
    if (biggest >= 0 && m_sizes[biggest].pixels < pixels(plan.extraSize))
        plan.extraSize = biggest;

    // 3. An undefined or unapplied mask leaves the device's alone.
    plan.allowed = mask;
    if (mainSize >= 0 && mainSize < kSizes && m_sizes[mainSize].maskDefined)
        plan.allowed &= m_sizes[mainSize].extraMask;

    // 4. The extra stream's share.
    int64_t extraCap = remaining;
    // A digital channel skips this block, so its extra stream gets all that remains and mainLimit
    // stays 0. For an analog one only the rate f is kept; the size found in s is dropped.
    if (digital < 0) {
        int s = mainSize, f = r.i32(mainAt + 16);
        computeFrameRate(s, f, remaining);
        plan.mainLimit = f;
        extraCap = remaining - load(mainAt);
        // Caps the extra stream at an equal part for each analog channel, and analog > 0 also
        // guards the division.
        if (r.i32(KESSA_ENCODE_SYNC_AT) != 0 && analog > 0) {
            int64_t used = 0;
            if (r.u8(KESSA_ENCODE_EXTRA_SHARED_AT))
                for (int c = 0; c < analog; ++c)
                    used += load(channelAt(c) + extraOffset);
            extraCap = std::min(extraCap, (power - used) / analog);
        }
    }

    // 5. The largest extra size and its frame rate; nothing negative is kept.
    int size = plan.extraSize, fps = r.i32(extraAt + 16);
    computeFrameRate(size, fps, extraCap);
    if (size < 0 || fps < 0 || size >= kSizes)
        return plan;
    plan.largestSize = size;
    plan.extraLimit = std::max(1, fps);
    if (plan.extraSize < 0 || plan.extraSize >= kSizes)
        return plan;

    // 6. The sizes offered from now on.
    for (int n = 0; n < kSizes; ++n)
        if (m_sizes[n].pixels <= m_sizes[size].pixels && (plan.allowed >> n & 1u))
            plan.offered |= 1u << n;
    // With main size D1, a device mask admitting every size and CIF as the largest, allowed is 27
    // and offered is 24: CIF and QCIF.
    plan.ok = true;
    return plan;
}
