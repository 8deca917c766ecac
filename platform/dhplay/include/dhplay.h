/* dhplay: the player of vendor type 3. Ports are integers the caller chooses
 * (0 to 65535); calls return nonzero on success unless a value is named.
 * Input from SDK threads is safe against control calls on the same port;
 * callbacks run on the port's player thread, and closing a port returns
 * after they have returned. */
#ifndef DHPLAY_H
#define DHPLAY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DHPLAY_API __attribute__((visibility("default")))

/* Query of DHPLAY_QueryInfo: time of the current frame, six 32-bit values
 * year (four digits), month (1-12), day, hour, minute, second (24 bytes). */
#define DHPLAY_QUERY_TIME 1

typedef void (*DHPLAY_FileRefCallBack)(int32_t port, void *user);
typedef void (*DHPLAY_FileEndCallBack)(int32_t port, void *user);
/* One decoded picture, laid out as MIRELA_DrawCallBack's (YUV420P planes one
 * after the other, size width * height * 3 / 2); valid only during the call. */
typedef void (*DHPLAY_DrawCallBack)(int32_t port, const uint8_t *yuv, int32_t size, int32_t width,
                                    int32_t height, void *user);

/* 0 real-time, 1 file; may be set before the port is opened. */
DHPLAY_API int32_t DHPLAY_SetStreamOpenMode(int32_t port, uint32_t mode);
DHPLAY_API int32_t DHPLAY_OpenStream(int32_t port, const uint8_t *header, uint32_t headerLength,
                                     uint32_t bufferBytes);
DHPLAY_API int32_t DHPLAY_CloseStream(int32_t port);
DHPLAY_API int32_t DHPLAY_Play(int32_t port, uintptr_t window);
DHPLAY_API int32_t DHPLAY_Stop(int32_t port);
DHPLAY_API int32_t DHPLAY_InputData(int32_t port, const uint8_t *data, uint32_t length);
DHPLAY_API int32_t DHPLAY_SetFileRefCallBack(int32_t port, DHPLAY_FileRefCallBack callback, void *user);
DHPLAY_API int32_t DHPLAY_OpenFile(int32_t port, const char *path);
DHPLAY_API int32_t DHPLAY_CloseFile(int32_t port);

DHPLAY_API int32_t DHPLAY_PlaySoundShare(int32_t port);
DHPLAY_API int32_t DHPLAY_StopSoundShare(int32_t port);
/* 24-bit BMP of the picture size. */
DHPLAY_API int32_t DHPLAY_CatchPic(int32_t port, const char *path);
/* Region 0 only; each value 0-128, 64 neutral. */
DHPLAY_API int32_t DHPLAY_SetColor(int32_t port, uint32_t region, int32_t brightness, int32_t contrast,
                                   int32_t saturation, int32_t hue);
DHPLAY_API int32_t DHPLAY_GetColor(int32_t port, uint32_t region, int32_t *brightness, int32_t *contrast,
                                   int32_t *saturation, int32_t *hue);

DHPLAY_API int32_t DHPLAY_Fast(int32_t port);
DHPLAY_API int32_t DHPLAY_Slow(int32_t port);
DHPLAY_API int32_t DHPLAY_Pause(int32_t port, uint32_t pause);
DHPLAY_API int32_t DHPLAY_SetPlayPos(int32_t port, float position);
DHPLAY_API float DHPLAY_GetPlayPos(int32_t port);
DHPLAY_API int32_t DHPLAY_OneByOne(int32_t port);
DHPLAY_API int32_t DHPLAY_OneByOneBack(int32_t port);
/* Buffer kinds: 1 source bytes, 2 video frames waiting, 3 decoded pictures
 * waiting to be drawn, 4 audio frames waiting. */
DHPLAY_API uint32_t DHPLAY_GetBufferValue(int32_t port, uint32_t kind);
DHPLAY_API uint32_t DHPLAY_GetSourceBufferRemain(int32_t port);
DHPLAY_API int32_t DHPLAY_ResetSourceBuffer(int32_t port);
DHPLAY_API int32_t DHPLAY_ResetBuffer(int32_t port, uint32_t kind);
DHPLAY_API int32_t DHPLAY_RefreshPlay(int32_t port);
/* Writes at most size bytes of the answer to buffer and its full length to
 * *outLength; false when the buffer is too small or there is no answer. */
DHPLAY_API int32_t DHPLAY_QueryInfo(int32_t port, int32_t query, char *buffer, int32_t size,
                                    int32_t *outLength);
/* Path in local 8-bit text; see MIRELA_StartDataRecord for the content. */
DHPLAY_API int32_t DHPLAY_StartDataRecord(int32_t port, const char *path, int32_t format);
DHPLAY_API int32_t DHPLAY_StopDataRecord(int32_t port);
DHPLAY_API int32_t DHPLAY_SetVolume(int32_t port, uint16_t volume);
DHPLAY_API uint32_t DHPLAY_GetVolume(int32_t port);
DHPLAY_API int32_t DHPLAY_GetPictureSize(int32_t port, int32_t *width, int32_t *height);
DHPLAY_API int32_t DHPLAY_SetFileEndCallBack(int32_t port, DHPLAY_FileEndCallBack callback, void *user);
/* Each decoded picture of the port, on its player thread (none removes). */
DHPLAY_API int32_t DHPLAY_SetDrawCallBack(int32_t port, DHPLAY_DrawCallBack callback, void *user);

#ifdef __cplusplus
}
#endif

#endif
