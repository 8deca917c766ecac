/* Fluvio: splits a stream of private frames (key video FC, other video FD,
 * audio FA/F0, extra data F9, each header followed by its payload) into
 * frames, across any chunk boundaries.
 *
 * Choices of this parser:
 * - codec: 5 (H.265) when the low nibble of key-header byte 4 is 5 or the
 *   key frame's payload carries H.265 parameter sets or IRAP units, else 2
 *   (H.264); other video frames take the codec of the last key frame (or
 *   their own first NAL unit before any key frame);
 * - extra data (00 00 01 F9) has an 8-byte header like FD: the start code
 *   and a 4-byte little-endian payload length; it is returned as kind 3;
 * - "not valid" marks the first frame after bytes that were skipped because
 *   they did not form a frame (garbage, or a header whose length does not
 *   fit the buffer); such a frame is still complete and correct in itself;
 * - audio: bits 16 for G.711 (A-law 14, mu-law 10) and PCM16 (12), 8 for
 *   PCM8 (7); the sample rate is 8000 Hz.
 * A parser holds at most its buffer size of unconsumed bytes; an input that
 * would overflow it discards the pending partial frame (the next frame is
 * then not valid), and an input larger than the buffer is refused. */
#ifndef FLUVIO_H
#define FLUVIO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define FLUVIO_API __attribute__((visibility("default")))

#define FLUVIO_KIND_VIDEO 1
#define FLUVIO_KIND_AUDIO 2
#define FLUVIO_KIND_OTHER 3

#define FLUVIO_SUBKIND_KEY 0   /* key video frame */
#define FLUVIO_SUBKIND_OTHER 1 /* other video frame */

#define FLUVIO_CODEC_H264 2
#define FLUVIO_CODEC_H265 5

typedef void *FLUVIO_HANDLE;

typedef struct FLUVIO_FRAME {
    const uint8_t *data; /* the frame from its private header on */
    uint32_t length;     /* header and payload */
    int32_t valid;       /* 0: bytes were skipped before this frame */
    int32_t kind;        /* FLUVIO_KIND_* */
    int32_t subKind;     /* video: FLUVIO_SUBKIND_*; otherwise 0 */
    int32_t codec;       /* video: FLUVIO_CODEC_*; audio: the header's codec byte */
    int32_t audioBits;
    int32_t audioSampleRate;
    uint32_t headerLength; /* 16 for key frames, 8 otherwise */
    int32_t width;         /* key frames: from the header (multiples of 8) */
    int32_t height;
    int32_t frameRate;     /* key frames: low 5 bits of byte 5 */
    uint32_t timeWord;     /* key frames: the recording-time word */
} FLUVIO_FRAME;

/* reserved must be none; bufferBytes at least 1024. None on failure. */
FLUVIO_API FLUVIO_HANDLE Fluvio_Create(void *reserved, uint32_t bufferBytes);
FLUVIO_API int32_t Fluvio_InputData(FLUVIO_HANDLE handle, const uint8_t *data, uint32_t length);
/* The next complete frame or none; it stays valid until the next
 * Fluvio_GetFrame or Fluvio_Destroy on the handle. */
FLUVIO_API const FLUVIO_FRAME *Fluvio_GetFrame(FLUVIO_HANDLE handle);
FLUVIO_API void Fluvio_Destroy(FLUVIO_HANDLE handle);

#ifdef __cplusplus
}
#endif

#endif
