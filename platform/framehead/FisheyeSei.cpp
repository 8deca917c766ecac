/*
 * Packs fisheye information into an SEI unit and finds it again in a picture's bytes. The writer
 * lays out type, size, UUID and words in one fixed body, then escapes it behind the start code and
 * NAL header. The reader walks the start codes, unescapes the body of each SEI candidate and
 * accepts it only when type, size and UUID match, so both sides must keep the same offsets.
 */
#include "FisheyeSei.h"

#include <cstring>

namespace kessa {

namespace {

const uint8_t kUuid[16] = {0x4B, 0x45, 0x53, 0x53, 0x41, 0x2D, 0x46, 0x49,
                           0x53, 0x48, 0x45, 0x59, 0x45, 0x2D, 0x30, 0x31};   // "KESSA-FISHEYE-01"
// The size must stay below 255 because it is written as a single byte; 16 + 24 gives 40.
constexpr size_t kPayload = 16 + sizeof(Kessa_FisheyeInfo);

// Escapes 00 00 0x (x <= 3) as a NAL payload must.
void appendEscaped(std::vector<uint8_t>& out, const uint8_t* p, size_t n)
{
    int zeros = 0;
    for (size_t i = 0; i < n; ++i) {
        // For example, 00 00 01 goes out as 00 00 03 01, so no start code can appear inside the
        // body.
        if (zeros >= 2 && p[i] <= 3) {
            out.push_back(3);
            zeros = 0;
        }
        out.push_back(p[i]);
        zeros = p[i] == 0 ? zeros + 1 : 0;
    }
}

} // namespace

std::vector<uint8_t> fisheyeSeiUnit(const Kessa_FisheyeInfo& info, int codec)
{
    std::vector<uint8_t> out{0, 0, 0, 1};
    if (codec == 1) {
        out.push_back(39 << 1);   // prefix SEI, layer 0
        out.push_back(1);         // temporal id 0
    } else {
        out.push_back(6);         // SEI
    }
    uint8_t body[2 + kPayload];
    body[0] = 5;                  // user data unregistered
    body[1] = uint8_t(kPayload);
    std::memcpy(body + 2, kUuid, 16);
    std::memcpy(body + 18, info.words, sizeof info.words);
    appendEscaped(out, body, sizeof body);
    out.push_back(0x80);          // trailing bits
    return out;
}

bool findFisheyeSei(const uint8_t* data, size_t length, Kessa_FisheyeInfo* out)
{
    if (!data || !out)
        return false;
    // The bound keeps data[i + 3] readable. A four-byte start code is matched from its second
    // zero.
    for (size_t i = 0; i + 4 < length; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        size_t p = i + 3;
        if (data[p] == 6)
            p += 1;
        else if (data[p] == (39 << 1) && p + 1 < length && data[p + 1] == 1)
            p += 2;
        else
            continue;
        // Unescape the body up to the next start code.
        std::vector<uint8_t> body;
        int zeros = 0;
        for (size_t k = p; k < length && body.size() < 2 + kPayload; ++k) {
            if (zeros >= 2 && data[k] == 3) {
                zeros = 0;
                continue;
            }
            // Two zeros followed by 0, 1 or 2 cannot occur in escaped data, so the unit ends here
            // and a short body fails the size test below.
            if (zeros >= 2 && data[k] <= 2)
                break;
            body.push_back(data[k]);
            zeros = data[k] == 0 ? zeros + 1 : 0;
        }
        if (body.size() == 2 + kPayload && body[0] == 5 && body[1] == kPayload
            && std::memcmp(body.data() + 2, kUuid, 16) == 0) {
            std::memcpy(out->words, body.data() + 18, sizeof out->words);
            return true;
        }
    }
    return false;
}

} // namespace kessa
