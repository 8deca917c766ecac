/* The private frame header that precedes every frame of the maker's
   streams and record files, and the frame description its writers read.
   The C part is included by KessaClient.h; the C++ part declares the
   writers and a reader shared by the core and the platform stand-ins. */
#ifndef KESSA_PRIVATE_HEAD_H
#define KESSA_PRIVATE_HEAD_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include "KessaDefs.h"

/* Frame kinds the writers take. */
#define KESSA_FRAME_KEY    0 /* key video frame, 16-byte header */
#define KESSA_FRAME_VIDEO  1 /* other video frame, 8-byte header */
#define KESSA_FRAME_AUDIO  2 /* G.711 A-law audio, 8-byte header */

#define KESSA_PRIVATE_HEAD_KEY_SIZE   16
#define KESSA_PRIVATE_HEAD_SHORT_SIZE 8
#define KESSA_PRIVATE_HEAD_MAX_SIZE   16

/* Fourth byte of the start code 00 00 01 xx. */
#define KESSA_START_KEY    0xFC
#define KESSA_START_VIDEO  0xFD
#define KESSA_START_ALAW   0xFA
#define KESSA_START_AUDIO  0xF0

/* Audio codec byte of the audio header. */
#define KESSA_AUDIO_ALAW   14
#define KESSA_AUDIO_ULAW   10
#define KESSA_AUDIO_PCM8   7
#define KESSA_AUDIO_PCM16  12

/* Frame description passed to AddPrivateHead / AddPrivateHead1. The payload
   pointer makes it grow on 64-bit: 52 bytes on 32-bit, 56 here. */
typedef struct KESSA_FRAME_DESC {
    uintptr_t pData;        /* payload */
    int32_t   reserved0[2];
    int32_t   year;         /* four digits */
    int32_t   month;        /* 1-12 */
    int32_t   day;
    int32_t   hour;
    int32_t   minute;
    int32_t   second;
    int32_t   reserved1[2];
    int32_t   frameRate;
    uint16_t  width;        /* pixels */
    uint16_t  height;
} KESSA_FRAME_DESC;

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
KESSA_ASSERT_SIZE(KESSA_FRAME_DESC, 56);
KESSA_ASSERT_OFFSET(KESSA_FRAME_DESC, year, 16);
KESSA_ASSERT_OFFSET(KESSA_FRAME_DESC, second, 36);
KESSA_ASSERT_OFFSET(KESSA_FRAME_DESC, frameRate, 48);
KESSA_ASSERT_OFFSET(KESSA_FRAME_DESC, width, 52);
KESSA_ASSERT_OFFSET(KESSA_FRAME_DESC, height, 54);
#else
KESSA_ASSERT_SIZE(KESSA_FRAME_DESC, 52);
KESSA_ASSERT_OFFSET(KESSA_FRAME_DESC, year, 12);
KESSA_ASSERT_OFFSET(KESSA_FRAME_DESC, frameRate, 44);
KESSA_ASSERT_OFFSET(KESSA_FRAME_DESC, width, 48);
#endif

#ifdef __cplusplus
namespace kessa {

/* Writes the header of the kind into out (room for 16 bytes) and returns
   its size: 16, 8, or 0 for a kind without header. */
size_t writePrivateHead(const KESSA_FRAME_DESC& desc, int kind, uint32_t payloadLength, uint8_t* out);

/* The two exported writers. Results: 1 done, -2 no file / no buffer,
   -1 no description or a negative length. */
int addPrivateHead(const KESSA_FRAME_DESC* desc, int kind, int payloadLength, FILE* file);
int addPrivateHead1(const KESSA_FRAME_DESC* desc, uint8_t* out, int kind, int payloadLength);

/* Recording-time word of a key-frame header. */
uint32_t packRecordTime(int year, int month, int day, int hour, int minute, int second);

/* One parsed header. */
struct PrivateHeadInfo {
    int kind = -1;            /* KESSA_FRAME_KEY, _VIDEO or _AUDIO */
    size_t headSize = 0;
    uint32_t payloadLength = 0;
    int width = 0, height = 0, frameRate = 0;  /* key frames */
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int audioCodec = 0;       /* audio frames */
};

/* Reads a header at p (n bytes available). False when p does not start
   with a known header or n is too short for it. */
bool parsePrivateHead(const uint8_t* p, size_t n, PrivateHeadInfo* info);

} // namespace kessa
#endif

#endif
