// Writers and reader of the private frame header.
#include "KessaPrivateHead.h"

#include <cstring>

namespace kessa {
namespace {

// Writes byte by byte, so the result depends neither on the host's byte order nor on the alignment
// of p.
void putLe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t getLe32(const uint8_t* p)
{
    // Each byte is widened before its shift; otherwise a top byte of 0x80 or more would be shifted
    // into the sign bit of an int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

// From the lowest bit up the word holds second (6 bits), minute (6), hour (5), day (5), month (4)
// and year (6). 2024-03-05 10:30:15 gives 1623893903. Fields are added without masking, so an
// out-of-range value carries into its neighbour: minute 64 would count as one more hour.
uint32_t packRecordTime(int year, int month, int day, int hour, int minute, int second)
{
    // Unsigned arithmetic: the year field is year - 2000 modulo 64.
    uint32_t t = uint32_t(year - 2000);
    t = t * 16 + uint32_t(month);
    t = t * 32 + uint32_t(day);
    t = t * 32 + uint32_t(hour);
    t = t * 64 + uint32_t(minute);
    t = t * 64 + uint32_t(second);
    return t;
}

size_t writePrivateHead(const KESSA_FRAME_DESC& desc, int kind, uint32_t payloadLength, uint8_t* out)
{
    switch (kind) {
    case KESSA_FRAME_KEY: {
        // Sizes are kept in units of 8 pixels with 10 bits each, so a remainder is dropped and
        // 8184 is the largest value. Width 2560 gives 320 (0x140): 0x40 goes to byte 6 and the
        // upper 1 to bits 4 and 5 of byte 4. Height uses byte 7 and bits 6 and 7.
        const uint32_t w = desc.width / 8u, h = desc.height / 8u;
        out[0] = 0; out[1] = 0; out[2] = 1; out[3] = KESSA_START_KEY;
        out[4] = uint8_t(0x02 | ((w >> 8) & 3u) << 4 | ((h >> 8) & 3u) << 6);
        out[5] = uint8_t(desc.frameRate);
        out[6] = uint8_t(w);
        out[7] = uint8_t(h);
        putLe32(out + 8, packRecordTime(desc.year, desc.month, desc.day, desc.hour, desc.minute, desc.second));
        putLe32(out + 12, payloadLength);
        return KESSA_PRIVATE_HEAD_KEY_SIZE;
    }
    case KESSA_FRAME_VIDEO:
        out[0] = 0; out[1] = 0; out[2] = 1; out[3] = KESSA_START_VIDEO;
        putLe32(out + 4, payloadLength);
        return KESSA_PRIVATE_HEAD_SHORT_SIZE;
    case KESSA_FRAME_AUDIO:
        out[0] = 0; out[1] = 0; out[2] = 1; out[3] = KESSA_START_ALAW;
        out[4] = KESSA_AUDIO_ALAW;
        out[5] = 0x02;
        out[6] = uint8_t(payloadLength);
        // Audio has a 16-bit length, unlike the 32-bit one of video, so it can describe at most
        // 65535 payload bytes.
        out[7] = uint8_t(payloadLength >> 8);
        return KESSA_PRIVATE_HEAD_SHORT_SIZE;
    default:
        // An unknown kind yields no header; both add functions then put out the payload alone.
        return 0;
    }
}

int addPrivateHead(const KESSA_FRAME_DESC* desc, int kind, int payloadLength, FILE* file)
{
    if (!file)
        return -2;
    if (!desc || payloadLength < 0 || (payloadLength > 0 && !desc->pData))
        return -1;
    uint8_t head[KESSA_PRIVATE_HEAD_MAX_SIZE];
    const size_t n = writePrivateHead(*desc, kind, uint32_t(payloadLength), head);
    if (n)
        fwrite(head, 1, n, file);
    if (payloadLength)
        fwrite(reinterpret_cast<const void*>(desc->pData), 1, size_t(payloadLength), file);
    return 1;
}

// No capacity is passed: out must have room for the header, up to KESSA_PRIVATE_HEAD_MAX_SIZE,
// plus the payload.
int addPrivateHead1(const KESSA_FRAME_DESC* desc, uint8_t* out, int kind, int payloadLength)
{
    if (!out)
        return -2;
    if (!desc || payloadLength < 0 || (payloadLength > 0 && !desc->pData))
        return -1;
    const size_t n = writePrivateHead(*desc, kind, uint32_t(payloadLength), out);
    // The payload may overlap its destination, but must not lie in the first n bytes of out, which
    // the header has just filled.
    if (payloadLength)
        std::memmove(out + n, reinterpret_cast<const void*>(desc->pData), size_t(payloadLength));
    return 1;
}

// Only the header has to be within n. The payload length is reported as found, so the caller must
// compare it with the bytes it holds.
bool parsePrivateHead(const uint8_t* p, size_t n, PrivateHeadInfo* info)
{
    if (!p || !info || n < KESSA_PRIVATE_HEAD_SHORT_SIZE || p[0] != 0 || p[1] != 0 || p[2] != 1)
        return false;
    // Filled locally first, so a rejected header leaves the caller's info unchanged.
    PrivateHeadInfo r;
    switch (p[3]) {
    case KESSA_START_KEY: {
        if (n < KESSA_PRIVATE_HEAD_KEY_SIZE)
            return false;
        r.kind = KESSA_FRAME_KEY;
        r.headSize = KESSA_PRIVATE_HEAD_KEY_SIZE;
        // The low five bits hold the rate, so only 0 to 31 can be read back.
        r.frameRate = p[5] & 0x1F;
        r.width = (p[6] | ((p[4] >> 4) & 3) << 8) * 8;
        r.height = (p[7] | ((p[4] >> 6) & 3) << 8) * 8;
        const uint32_t t = getLe32(p + 8);
        // Undoes packRecordTime from the lowest field up; the year comes back as 2000 to 2063.
        r.second = int(t & 63);
        r.minute = int((t >> 6) & 63);
        r.hour = int((t >> 12) & 31);
        r.day = int((t >> 17) & 31);
        r.month = int((t >> 22) & 15);
        r.year = int(t >> 26) + 2000;
        r.payloadLength = getLe32(p + 12);
        break;
    }
    case KESSA_START_VIDEO:
        r.kind = KESSA_FRAME_VIDEO;
        r.headSize = KESSA_PRIVATE_HEAD_SHORT_SIZE;
        r.payloadLength = getLe32(p + 4);
        break;
    case KESSA_START_ALAW:
    case KESSA_START_AUDIO:
        r.kind = KESSA_FRAME_AUDIO;
        r.headSize = KESSA_PRIVATE_HEAD_SHORT_SIZE;
        r.audioCodec = p[4];
        r.payloadLength = uint32_t(p[6]) | uint32_t(p[7]) << 8;
        break;
    default:
        return false;
    }
    *info = r;
    return true;
}

} // namespace kessa
