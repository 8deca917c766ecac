// The frame parser over the players' frame scanner.
#include "Fluvio.h"

#include "FrameScanner.h"

#include <new>

namespace {
struct Parser {
    explicit Parser(uint32_t bytes) : scanner(bytes) {}
    kessa::play::FrameScanner scanner;
    std::vector<uint8_t> held; // the frame handed out last
    FLUVIO_FRAME frame{};
};
} // namespace

extern "C" {

FLUVIO_HANDLE Fluvio_Create(void *reserved, uint32_t bufferBytes)
{
    if (reserved || bufferBytes < 1024 || bufferBytes > (256u << 20))
        return nullptr;
    // The nothrow form turns a failed allocation of the Parser object into a null handle, the same
    // result as a refused argument.
    return new (std::nothrow) Parser(bufferBytes);
}

int32_t Fluvio_InputData(FLUVIO_HANDLE handle, const uint8_t *data, uint32_t length)
{
    // A null data pointer is accepted only with length 0, and a null handle takes nothing in.
    if (!handle || (!data && length))
        return 0;
    return static_cast<Parser *>(handle)->scanner.append(data, length);
}

const FLUVIO_FRAME *Fluvio_GetFrame(FLUVIO_HANDLE handle)
{
    if (!handle)
        return nullptr;
    Parser *p = static_cast<Parser *>(handle);
    kessa::play::ScannedFrame f;
    if (!p->scanner.next(f))
        return nullptr;
    // A copy, so that the frame outlives further input.
    p->held.assign(f.data, f.data + f.length);
    // Each handle has a single output record, so the returned pointer is the same every time and a
    // later frame overwrites the earlier one's fields.
    FLUVIO_FRAME &o = p->frame;
    o = FLUVIO_FRAME{};
    o.data = p->held.data();
    o.length = f.length;
    o.valid = f.valid;
    o.kind = f.kind;
    // Frames other than video get 0 here, which is also the value of FLUVIO_SUBKIND_KEY, so a
    // reader has to test kind before subKind.
    o.subKind = f.kind == kessa::play::kVideo ? (f.key ? FLUVIO_SUBKIND_KEY : FLUVIO_SUBKIND_OTHER) : 0;
    // A negative codec from the scanner is handed out as 0.
    o.codec = f.codec < 0 ? 0 : f.codec;
    o.audioBits = f.audioBits;
    o.audioSampleRate = f.audioRate;
    o.headerLength = f.headerLength;
    o.width = f.width;
    o.height = f.height;
    o.frameRate = f.frameRate;
    o.timeWord = f.timeWord;
    return &o;
}

void Fluvio_Destroy(FLUVIO_HANDLE handle) { delete static_cast<Parser *>(handle); }

} // extern "C"
