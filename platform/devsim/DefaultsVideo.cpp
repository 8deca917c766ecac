// The simulated devices' records of the video and channel pages: encode
// settings with the device's encoding budget, the display (overlay) record,
// the PTZ serial links, the camera image settings and the clock fields of
// the general record; and what a saved display record changes.
#include "Internal.h"

#include "KessaConfigRecords.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>

namespace devsim {

namespace {

// Writes four bytes in host order through memcpy, so the offset need not be aligned. A word that
// would cross the end of the record is dropped silently.
void word(std::vector<uint8_t>& out, size_t at, int32_t v)
{
    if (at + 4 <= out.size())
        std::memcpy(out.data() + at, &v, 4);
}

// A field that does not fit completely is skipped, not cut. Otherwise it is cleared and takes at
// most width - 1 characters, leaving a terminating zero.
void text(std::vector<uint8_t>& out, size_t at, size_t width, const std::string& s)
{
    if (at + width > out.size())
        return;
    std::memset(out.data() + at, 0, width);
    std::memcpy(out.data() + at, s.data(), std::min(width - 1, s.size()));
}

// Capture size numbers of the encode record by picture size, with the PAL pixel counts.
struct SizeOf {
    // The number is also used as a bit position in a 32-bit mask and as a column in 32-wide tables
    // by encodeDefaults, so it has to stay within 0 to 31.
    int width, height, number;
    int64_t pixels;
};
const SizeOf kSizes[] = {
    {704, 576, 0, 405504},   {352, 288, 3, 101376},   {176, 144, 4, 25344},   {640, 480, 5, 307200},
    {1280, 720, 11, 921600}, {1920, 1080, 14, 2073600}, {1280, 960, 12, 1228800},
};

// An exact width and height match wins at once; otherwise the entry with the nearest pixel count
// is taken. For example 800 x 600 has 480000 pixels, which is 74496 from 704 x 576 and farther
// from all others, so it gets number 0. A 0 x 0 stream gets 176 x 144, number 4.
const SizeOf& sizeOf(const StreamProfile& s)
{
    const SizeOf* best = &kSizes[0];
    for (const SizeOf& z : kSizes) {
        if (z.width == s.width && z.height == s.height)
            return z;
        // The strict comparison keeps the earlier table entry on a tie. Widening the width first
        // makes the product 64-bit.
        if (std::llabs(z.pixels - int64_t(s.width) * s.height) < std::llabs(best->pixels - int64_t(s.width) * s.height))
            best = &z;
    }
    return *best;
}

ENCODE_STREAM_FORMAT formatOf(const StreamProfile& s, int bitRate)
{
    ENCODE_STREAM_FORMAT f;
    std::memset(&f, 0, sizeof f);
    // The codes 8 and 7 are the same two that encodeDefaults marks as offered codecs; change them
    // together.
    f.compression = s.codec == Codec::H265 ? 8 : 7;
    f.captureSize = sizeOf(s).number;
    f.bitRateControl = 0;
    f.quality = 4;
    f.fps = s.fps;
    f.bitRate = bitRate;
    f.gop = 2;
    f.videoEnable = 1;
    return f;
}

// The counts in a profile may exceed its channel list, so a missing channel gets a stand-alone
// default: index 5 becomes "CAM6" with a 704 x 576 H.264 main stream at 25 fps. It returns by
// value because that default is a local object.
ChannelProfile channelOf(const Device& d, int c)
{
    if (c >= 0 && size_t(c) < d.profile.channels.size())
        return d.profile.channels[size_t(c)];
    ChannelProfile channel;
    channel.name = "CAM" + std::to_string(c + 1);
    channel.main = {704, 576, Codec::H264, 25};
    return channel;
}

bool isCamera(const Device& d) { return d.profile.deviceType != 0; }

}   // namespace

// Fills a zeroed record by offset. The channel loop writes the stream settings and also gathers
// the size numbers and pixel rate, which the capability tables after it are built from, so the
// loop has to run first.
std::vector<uint8_t> encodeDefaults(const Device& d)
{
    std::vector<uint8_t> out(sizeof(ENCODE_CONFIG_INFO), 0);
    const int analog = std::clamp(d.profile.analog, 0, 64);
    const int digital = std::clamp(d.profile.digital, 0, 64);
    word(out, KESSA_ENCODE_ANALOG_COUNT_AT, analog);
    word(out, KESSA_ENCODE_DIGITAL_FLAG_AT, digital > 0 ? 1 : 0);
    word(out, KESSA_ENCODE_MAIN_FPS_AT, 25);
    word(out, KESSA_ENCODE_EXTRA_FPS_AT, 25);
    word(out, KESSA_ENCODE_STANDARD_AT, 0);   // PAL
    // These sizes are offered even if no channel uses them. The sets drop duplicates when several
    // channels share a size.
    std::set<int> mainSizes{0, 3}, extraSizes{3, 4};
    int64_t budget = 0;
    for (int c = 0; c < analog + digital; ++c) {
        const ChannelProfile channel = channelOf(d, c);
        mainSizes.insert(sizeOf(channel.main).number);
        extraSizes.insert(sizeOf(channel.sub).number);
        ENCODE_CHANNEL_RECORD rec;
        std::memset(&rec, 0, sizeof rec);
        rec.streams[0] = formatOf(channel.main, 2048);
        rec.streams[KESSA_ENCODE_EXTRA_STREAM] = formatOf(channel.sub, 512);
        // Analog records are packed one after another, while digital ones have their own area and
        // row step and count from 0 again: with 4 analog channels, c = 5 is digital row 1.
        rec.streams[0].audioEnable = channel.audio ? 1 : 0;
        size_t at = c < analog ? KESSA_ENCODE_ANALOG_AT + size_t(c) * sizeof rec
                               : KESSA_ENCODE_DIGITAL_AT + size_t(c - analog) * KESSA_ENCODE_DIGITAL_ROW;
        if (c < 64 + analog)
            std::memcpy(out.data() + at, &rec, sizeof rec);
        // Counted at 25 fps whatever the stream's own rate. A 704 x 576 main with a 352 x 288 sub
        // stream adds 506880 * 25 = 12672000. With that one channel the power stored below is
        // three times this plus 51840000, which is 89856000. The sum is 64-bit and is capped
        // before it goes into a 32-bit word.
        budget += (sizeOf(channel.main).pixels + sizeOf(channel.sub).pixels) * 25;
    }
    // Room for every stream at its largest offered size.
    word(out, KESSA_ENCODE_POWER_AT, int32_t(std::min<int64_t>(INT32_MAX, budget * 3 + 2073600LL * 25)));
    // One bit per extra size number: sizes 3 and 4 alone give 8 + 16 = 24.
    uint32_t extraMask = 0;
    for (int n : extraSizes)
        extraMask |= 1u << n;
    // Each of the 64 rows has 32 words, one per main size number, so row 1 and size 3 is word 35,
    // at byte 140 of the table. The same mask goes in for each main size offered.
    for (int row = 0; row < 64; ++row)
        for (int n : mainSizes)
            word(out, KESSA_ENCODE_EXTRA_MASKS_AT + size_t(row * 32 + n) * 4, int32_t(extraMask));
    for (int n : mainSizes)
        word(out, KESSA_ENCODE_MAIN_SIZES_AT + size_t(n) * 4, 1);
    for (int n : extraSizes)
        word(out, KESSA_ENCODE_EXTRA_SIZES_AT + size_t(n) * 4, 1);
    for (int n : {7, 8}) {
        word(out, KESSA_ENCODE_MAIN_CODECS_AT + size_t(n) * 4, 1);
        word(out, KESSA_ENCODE_EXTRA_CODECS_AT + size_t(n) * 4, 1);
    }
    // Other devices keep these fields at zero from the cleared buffer.
    if (isCamera(d)) {
        out[KESSA_ENCODE_PROFILE_CHOICE_AT] = 1;
        out[KESSA_ENCODE_SMART_OFFERED_AT] = 1;
        for (int c = 0; c < 64; ++c) {
            word(out, KESSA_ENCODE_CAM_PROFILE_AT + size_t(c) * KESSA_ENCODE_CAM_PROFILE_STEP, 3);
            word(out, KESSA_ENCODE_CAM_PROFILE_AT + size_t(c) * KESSA_ENCODE_CAM_PROFILE_STEP + 4, 40);
        }
    }
    word(out, KESSA_ENCODE_PROFILES_AT, 7);
    word(out, KESSA_ENCODE_PROFILE_POS_AT, 2);
    return out;
}

std::vector<uint8_t> displayDefaults(const Device& d)
{
    std::vector<uint8_t> out(KESSA_CONFIG_DISPLAY_PART, 0);
    const int analog = std::clamp(d.profile.analog, 0, 64);
    const int digital = std::clamp(d.profile.digital, 0, 64);
    word(out, KESSA_OVERLAY_ANALOG_AT, analog);
    word(out, KESSA_OVERLAY_DIGITAL_AT, digital);
    // Analog and digital channels share one list of at most 64 blocks, although the two counts
    // together can reach 128.
    for (int c = 0; c < std::min(64, analog + digital); ++c) {
        const size_t block = KESSA_OVERLAY_CHANNELS_AT + size_t(c) * sizeof(OUTPUT_MODE_CHANNEL);
        const std::string name = channelOf(d, c).name;
        word(out, block + offsetof(OUTPUT_MODE_CHANNEL, title) + 8, 6144);
        word(out, block + offsetof(OUTPUT_MODE_CHANNEL, title) + 12, 7168);
        // Unlike word and text, this direct index has no bounds check, so the record size must
        // cover the blocks of all 64 channels.
        out[block + offsetof(OUTPUT_MODE_CHANNEL, title) + 25] = 1;
        word(out, block + offsetof(OUTPUT_MODE_CHANNEL, time) + 8, 256);
        word(out, block + offsetof(OUTPUT_MODE_CHANNEL, time) + 12, 256);
        out[block + offsetof(OUTPUT_MODE_CHANNEL, time) + 25] = 1;
        text(out, block + offsetof(OUTPUT_MODE_CHANNEL, titleText), 80, name);
        // The name is stored twice, in the channel block with width 80 and in this table with
        // width 64. displaySaved reads back only this table.
        text(out, KESSA_OVERLAY_NAMES_AT + size_t(c) * 64, 64, name);
    }
    word(out, KESSA_OVERLAY_ALPHA_AT, 175);
    return out;
}

// A saved display record: its names become the channel names the device
// reports (the record itself is kept as saved).
void displaySaved(Device& d, std::vector<uint8_t>& record)
{
    // Channels that exist only as channelOf defaults have no profile entry to rename, so the list
    // size limits the loop as well.
    const int count = std::min<int>(64, int(d.profile.channels.size()));
    for (int c = 0; c < count; ++c) {
        const size_t at = KESSA_OVERLAY_NAMES_AT + size_t(c) * 64;
        // A short record renames the channels whose whole 64-byte name it contains and leaves the
        // rest.
        if (at + 64 > record.size())
            break;
        const char* p = reinterpret_cast<const char*>(record.data() + at);
        // A name may fill all 64 bytes with no terminating zero, so the length search stops there.
        const std::string name(p, strnlen(p, 64));
        // An empty field keeps the channel's present name.
        if (name.empty())
            continue;
        d.profile.channels[size_t(c)].name = name;
    }
}

std::vector<uint8_t> ptzDefaults()
{
    std::vector<uint8_t> out(sizeof(PTZ_CONFIG_INFO), 0);
    const char* names[4] = {"NONE", "KESSA-P", "KESSA-D", "KESSA-V"};
    word(out, KESSA_PTZ_PROTOCOL_COUNT_AT, 4);
    for (int k = 0; k < 4; ++k)
        text(out, KESSA_PTZ_PROTOCOLS_AT + size_t(k) * 32, 32, names[k]);
    // All 64 rows are filled whatever the profile's channel count, each with "NONE", the first of
    // the protocol names offered above.
    for (int c = 0; c < 64; ++c) {
        PTZ_CHANNEL_SERIAL s;
        std::memset(&s, 0, sizeof s);
        std::strcpy(s.protocol, "NONE");
        s.address = 1;
        s.baudRate = 9600;
        s.dataBits = 8;
        s.stopBits = 1;
        s.parity = 0;
        std::memcpy(out.data() + KESSA_PTZ_SERIAL_AT + size_t(c) * sizeof s, &s, sizeof s);
    }
    return out;
}

std::vector<uint8_t> cameraDefaults(const Device& d)
{
    std::vector<uint8_t> out(sizeof(CAMERA_PARAM_INFO), 0);
    word(out, KESSA_CAMERA_AE_REF_AT, 50);
    word(out, KESSA_CAMERA_DNC_AT, 20);
    word(out, KESSA_CAMERA_AE_SENS_AT, 5);
    word(out, KESSA_CAMERA_AGC_UPPER_AT, 50);
    word(out, KESSA_CAMERA_WIDE_UPPER_AT, 50);
    word(out, KESSA_CAMERA_EXP_LOW_AT, 100);
    word(out, KESSA_CAMERA_EXP_HIGH_AT, 40000);
    // Fixed levels as the camera reports them: not sorted.
    const int32_t levels[3] = {10000, 40000, 20000};
    word(out, KESSA_CAMERA_LEVEL_COUNT_AT, 3);
    for (int i = 0; i < 3; ++i)
        word(out, KESSA_CAMERA_LEVELS_AT + size_t(i) * 4, levels[i]);
    if (d.profile.name == "Camera A") {
        out[KESSA_CAMERA_CLEARFOG_OFFERED_AT] = 1;
        word(out, KESSA_CAMERA_CLEARFOG_LEVEL_AT, 30);
    }
    // A camera with a fisheye lens reports how it is mounted.
    if (!d.profile.channels.empty() && ((uint32_t(d.profile.channels[0].fisheye[0]) >> 8) & 0xFF) != 0) {
        // The test reads bits 8 to 15 of the first lens word, the mode that addFisheyeLens sets to
        // 1; zero there means no lens.
        out[KESSA_CAMERA_FISHEYE_OFFERED_AT] = 1;
        word(out, KESSA_CAMERA_FISH_MOUNT_AT, 0);   // ceiling
        word(out, KESSA_CAMERA_FISH_MODE_AT, 1);
    }
    return out;
}

// Three modes over a few resolution codes; the first is in use.
std::vector<uint8_t> channelModeDefaults()
{
    std::vector<uint8_t> out(sizeof(CHANNEL_MODE_CONFIG), 0);
    out[0] = 1;
    word(out, 132, 3);
    // Each row holds the bytes stored at 35, 3, 6 and 38 of a mode, in that order.
    const uint8_t modes[3][4] = {{4, 0, 4, 4}, {2, 4, 8, 2}, {0, 8, 16, 1}};   // AHDH, 1080P net, playback max, default
    for (int m = 0; m < 3; ++m) {
        // Modes are 64 bytes apart from byte 136, so they start at 136, 200 and 264. For the
        // second one, the 2 goes to byte 235 and the 4 to byte 203.
        uint8_t* mode = out.data() + 136 + m * 64;
        mode[32 + 3] = modes[m][0];   // virtual 1080P-class channels
        mode[3] = modes[m][1];        // network 1080P channels
        mode[32 + 4] = m == 2 ? 4 : 0;   // virtual CIF
        mode[6] = modes[m][2];
        mode[38] = modes[m][3];
    }
    word(out, 2184, 0);
    return out;
}

// Returns true with *out replaced for the five records known here, and false with *out untouched
// otherwise. The unnamed size is ignored: a record comes back at its full length.
bool videoDefault(const Device& d, int command, size_t, std::vector<uint8_t>* out)
{
    switch (command) {
    case kVideoChannelMode: *out = channelModeDefaults(); return true;
    case kVideoEncode: *out = encodeDefaults(d); return true;
    case kVideoDisplay: *out = displayDefaults(d); return true;
    case kVideoPtz: *out = ptzDefaults(); return true;
    case kVideoCamera: *out = cameraDefaults(d); return true;
    default: return false;
    }
}

bool videoSave(Device& d, int command, int channel, const uint8_t* buf, size_t len)
{
    if (command != kVideoDisplay)
        return false;
    // Creates the entry on a channel's first save. The new bytes replace the old record entirely,
    // unlike the merge in networkSave, and the names are then read from the stored copy.
    std::vector<uint8_t>& stored = d.config[{command, channel}];
    stored.assign(buf, buf + len);
    displaySaved(d, stored);
    return true;
}

}   // namespace devsim
