/* Mirela: the maker's stream player. Ports are integers the caller chooses
 * (0 to 65535); every call returns nonzero on success unless a value is
 * named. Calls on one port may come from any thread: the player serialises
 * its own ports, and stream input from SDK threads is safe against control
 * calls on the same port. Callbacks run on the port's player thread; closing
 * a port (MIRELA_CloseStream / MIRELA_CloseFile) returns only after its
 * callbacks have returned. */
#ifndef MIRELA_H
#define MIRELA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MIRELA_API __attribute__((visibility("default")))

/* Stream open modes. */
#define MIRELA_STREAM_REALTIME 0 /* live: decode as the bytes arrive */
#define MIRELA_STREAM_FILE 1     /* remote playback: paced by the frame rate */

/* Decode modes. */
#define MIRELA_DECODE_LOWDELAY 1 /* one decoding thread, no frame delay (default) */
#define MIRELA_DECODE_THREADED 2 /* frame-threaded decoding, a few frames of delay */

/* Buffer kinds of MIRELA_GetBufferValue / MIRELA_ResetBuffer. */
#define MIRELA_BUF_SOURCE 1       /* stream bytes not yet decoded */
#define MIRELA_BUF_VIDEO_FRAMES 2 /* video frames waiting to be decoded */
#define MIRELA_BUF_DECODED 3      /* decoded pictures waiting to be drawn (0 or 1) */
#define MIRELA_BUF_AUDIO_FRAMES 4 /* audio frames waiting to be played */

/* Render option 1: the value points to one byte, 0 = the client draws (the
 * player stops drawing into the window but keeps calling the draw callback),
 * nonzero = the player draws (default). */
#define MIRELA_RENDER_PLAYER_DRAWS 1

/* Information-frame kinds of MIRELA_InfoFrameCallBack. */
#define MIRELA_INFO_FISHEYE 4      /* six 32-bit words (24 bytes) */
#define MIRELA_INFO_DISPLAY_RECT 8 /* a 64-byte display-rectangle block */

/* Error codes of MIRELA_GetLastError. */
#define MIRELA_ERR_NONE 0
#define MIRELA_ERR_PARAMETER 1  /* bad argument */
#define MIRELA_ERR_ORDER 2      /* call not allowed in the port's state */
#define MIRELA_ERR_NOT_OPEN 3   /* port not open */
#define MIRELA_ERR_BUFFER_FULL 4
#define MIRELA_ERR_FILE 5       /* file could not be opened, read or written */
#define MIRELA_ERR_NO_PICTURE 6 /* nothing decoded yet */
#define MIRELA_ERR_DECODE 7
#define MIRELA_ERR_SUPPORT 8    /* not supported by this player */

typedef struct MIRELA_RECT {
    int32_t left;
    int32_t top;
    int32_t right;  /* exclusive */
    int32_t bottom; /* exclusive */
} MIRELA_RECT;

/* Picture description of the decoded-frame callback. */
typedef struct MIRELA_FRAME_INFO {
    int32_t width;
    int32_t height;
    int32_t stamp;     /* time of the frame in milliseconds since the port opened */
    int32_t type;      /* 3 = YUV420P video */
    int32_t frameRate;
} MIRELA_FRAME_INFO;

/* File index built (called once the file is opened). */
typedef void (*MIRELA_FileRefCallBack)(int32_t port, void *user);
/* One decoded picture: buffer holds the planes Y, U and V of a YUV420P
 * picture one after the other, width x height luma samples without padding;
 * size is width * height * 3 / 2. Valid only during the call. */
typedef void (*MIRELA_DrawCallBack)(int32_t port, const uint8_t *yuv, int32_t size,
                                    int32_t width, int32_t height, void *user);
typedef void (*MIRELA_DecCallBack)(int32_t port, const uint8_t *yuv, int32_t size,
                                   const MIRELA_FRAME_INFO *info, void *user);
/* Information frame: data holds 24 bytes for kind 4, 64 bytes for kind 8. */
typedef void (*MIRELA_InfoFrameCallBack)(int32_t port, int32_t kind, const void *data, void *user);
typedef void (*MIRELA_FileEndCallBack)(int32_t port, void *user);
/* 16-bit mono PCM block of the microphone. */
typedef void (*MIRELA_AudioCaptureCallBack)(const uint8_t *data, uint32_t length, void *user);
/* Conversion progress in per cent; 100 is the last call of a finished job,
 * -1 the last call of a failed one. */
typedef void (*MIRELA_ConvertProgressCallBack)(int32_t percent, void *user);

/* Port lifecycle and input. The header (may be none) is not interpreted:
 * the stream form (private frame headers or plain Annex-B H.264/H.265) is
 * recognised from the data. bufferBytes bounds the bytes held for decoding
 * (at least 65536). Opening an open port fails. */
MIRELA_API int32_t MIRELA_OpenStream(int32_t port, const uint8_t *header, uint32_t headerLength,
                                     uint32_t bufferBytes);
MIRELA_API int32_t MIRELA_SetStreamOpenMode(int32_t port, uint32_t mode);
MIRELA_API int32_t MIRELA_CloseStream(int32_t port);
MIRELA_API int32_t MIRELA_SetFileRefCallBack(int32_t port, MIRELA_FileRefCallBack callback, void *user);
/* A local stream file of private frames (a raw stream file or a data record). */
MIRELA_API int32_t MIRELA_OpenFile(int32_t port, const char *path);
MIRELA_API int32_t MIRELA_CloseFile(int32_t port);
/* Starts decoding, into the X11 window when one is given. Play with no
 * window on a port that already plays into a window keeps that window; play
 * with another window moves the drawing there. */
MIRELA_API int32_t MIRELA_Play(int32_t port, uintptr_t window);
MIRELA_API int32_t MIRELA_Stop(int32_t port);
/* Display buffers: 1 to 50. */
MIRELA_API int32_t MIRELA_SetDisplayBuf(int32_t port, uint32_t count);
/* False when the port is not open or the buffer cannot take the bytes. */
MIRELA_API int32_t MIRELA_InputData(int32_t port, const uint8_t *data, uint32_t length);
MIRELA_API int32_t MIRELA_InputDataEx(int32_t port, const uint8_t *data, uint32_t length,
                                      uint32_t stamp1, uint32_t stamp2);

/* Sound, volume and colour. */
MIRELA_API int32_t MIRELA_PlaySoundShare(int32_t port);
MIRELA_API int32_t MIRELA_StopSoundShare(int32_t port);
MIRELA_API int32_t MIRELA_StopAudio(int32_t port);
MIRELA_API int32_t MIRELA_SetVolume(int32_t port, uint16_t volume);
MIRELA_API uint32_t MIRELA_GetVolume(int32_t port); /* 0-65535; 0xFFFF at open */
/* Region 0 only. Each value 0-128, 64 neutral. */
MIRELA_API int32_t MIRELA_SetColor(int32_t port, uint32_t region, int32_t brightness, int32_t contrast,
                                   int32_t saturation, int32_t hue);
MIRELA_API int32_t MIRELA_GetColor(int32_t port, uint32_t region, int32_t *brightness, int32_t *contrast,
                                   int32_t *saturation, int32_t *hue);

/* Display, file position and buffers. Region 0 only; the rectangle is in
 * picture pixels and is clipped to the picture; window 0 = the port's own
 * window; enable 0 (or no rectangle) shows the whole picture again. */
MIRELA_API int32_t MIRELA_SetDisplayRegion(int32_t port, uint32_t region, const MIRELA_RECT *rect,
                                           uintptr_t window, int32_t enable);
MIRELA_API int32_t MIRELA_RefreshPlay(int32_t port);
/* Speed steps 1/16 .. 16 times the frame rate (file and file-mode streams). */
MIRELA_API int32_t MIRELA_Fast(int32_t port);
MIRELA_API int32_t MIRELA_Slow(int32_t port);
/* Single frame forward (pauses); back works on local files only. */
MIRELA_API int32_t MIRELA_OneByOne(int32_t port);
MIRELA_API int32_t MIRELA_OneByOneBack(int32_t port);
MIRELA_API int32_t MIRELA_ResetSourceBuffer(int32_t port);
MIRELA_API int32_t MIRELA_Pause(int32_t port, uint32_t pause);
/* Local files: the fraction of the file's frames played. */
MIRELA_API int32_t MIRELA_SetPlayPos(int32_t port, float position);
MIRELA_API float MIRELA_GetPlayPos(int32_t port);
/* Recording time (seconds since 1970, local time of the private header) of
 * the last decoded key frame; 0 before the first one. */
MIRELA_API uint32_t MIRELA_GetCurTime(int32_t port);
MIRELA_API uint32_t MIRELA_GetBufferValue(int32_t port, uint32_t kind);
MIRELA_API int32_t MIRELA_ResetBuffer(int32_t port, uint32_t kind);
MIRELA_API uint32_t MIRELA_GetSourceBufferRemain(int32_t port);

/* Picture, decoding and rendering options. The picture size comes from the
 * last key-frame header put in (or, for plain Annex-B streams, the last
 * decoded picture); false before the first one. Cheap. */
MIRELA_API int32_t MIRELA_GetPictureSize(int32_t port, int32_t *width, int32_t *height);
/* Writes the last decoded picture as a 24-bit BMP of the picture size
 * (format 0, the only one); false when there is no picture. */
MIRELA_API int32_t MIRELA_CatchPic(int32_t port, const char *path, uint32_t format);
MIRELA_API int32_t MIRELA_SetDecodeMode(int32_t port, uint32_t mode);
/* Level 1-7, kept for the port. */
MIRELA_API int32_t MIRELA_SetFluency(int32_t port, uint32_t level);
MIRELA_API int32_t MIRELA_SetRenderOption(int32_t port, uint32_t option, const void *value);

/* Callbacks (none removes). */
MIRELA_API int32_t MIRELA_SetDrawCallBack(int32_t port, MIRELA_DrawCallBack callback, void *user);
MIRELA_API int32_t MIRELA_SetDecCallBack(int32_t port, MIRELA_DecCallBack callback, void *user);
MIRELA_API int32_t MIRELA_SetInfoFrameCallBack_V2(int32_t port, MIRELA_InfoFrameCallBack callback, void *user);
MIRELA_API int32_t MIRELA_SetFileEndCallBack(int32_t port, MIRELA_FileEndCallBack callback, void *user);

/* Recording, capture, conversion and errors. The data record holds the
 * stream as put in (private frames; a bare stream from its first
 * parameter sets on); a path ending in ".avi" gets an AVI
 * file of the video frames from the next key frame on (H.264 or H.265).
 * format is kept but not interpreted. */
MIRELA_API int32_t MIRELA_StartDataRecord(int32_t port, const char *path, uint32_t format);
MIRELA_API int32_t MIRELA_StopDataRecord(int32_t port);
/* One capture for the process. Blocks of blockBytes 16-bit mono samples at
 * the rate, on a capture thread, one block per blockBytes / (2 * rate)
 * seconds; a generated tone where there is no input device. Stop returns
 * after the last callback has returned. */
MIRELA_API int32_t MIRELA_StartAudioCapture(MIRELA_AudioCaptureCallBack callback, uint32_t bits,
                                            uint32_t sampleRate, uint32_t blockBytes, void *user);
MIRELA_API int32_t MIRELA_StopAudioCapture(void);
/* Converts a private-frame stream file into an AVI file on a worker thread
 * (kind 2 = AVI, the only one); true when the job is accepted. */
MIRELA_API int32_t MIRELA_ConvertToAvi(const char *source, const char *target, uint32_t kind,
                                       MIRELA_ConvertProgressCallBack callback, void *user);
MIRELA_API uint32_t MIRELA_GetLastError(int32_t port);

/* Test hook: delivers an information frame (kind 4: 24 bytes, kind 8: 64
 * bytes) through the port's information-frame callback on its player thread. */
MIRELA_API int32_t MIRELA_TestInjectInfoFrame(int32_t port, int32_t kind, const void *data, uint32_t length);
/* Test hook: the capture delivers these samples, looped, in place of the
 * microphone or its tone; no samples (count 0) restores them. Takes effect
 * at the next start. */
MIRELA_API int32_t MIRELA_TestSetCaptureSource(const int16_t *samples, uint32_t count);
/* Test hook: the samples the port decoded from its audio frames since its
 * stream was opened (the last 80,000, kept after it closes). Copies up to
 * capacity of them into out and returns how many there are. */
MIRELA_API uint32_t MIRELA_TestGetDecodedPcm(int32_t port, int16_t *out, uint32_t capacity);
/* Test hook: the pictures drawn into windows by all ports since the library
 * was loaded. */
MIRELA_API uint64_t MIRELA_TestGetDrawnPictures(void);

#ifdef __cplusplus
}
#endif

#endif
