/* PlayCtrl: the player of vendor type 2. Ports are integers the caller
 * chooses (0 to 65535); calls return nonzero on success. Input from SDK
 * threads is safe against control calls on the same port; closing a port
 * returns after its player thread has stopped. */
#ifndef PLAYCTRL_H
#define PLAYCTRL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PLAYCTRL_API __attribute__((visibility("default")))

/* The header (may be none) is not interpreted; the stream form is recognised
 * from the data. Opening an open port fails. */
PLAYCTRL_API int32_t PLAYCTRL_OpenStream(int32_t port, const uint8_t *header, uint32_t headerLength,
                                         uint32_t bufferBytes);
/* 0 real-time, 1 file (paced by the frame rate). */
PLAYCTRL_API int32_t PLAYCTRL_SetStreamOpenMode(int32_t port, uint32_t mode);
PLAYCTRL_API int32_t PLAYCTRL_CloseStream(int32_t port);
/* Decoding into the X11 window (0: decode only). */
PLAYCTRL_API int32_t PLAYCTRL_Play(int32_t port, uintptr_t window);
PLAYCTRL_API int32_t PLAYCTRL_Stop(int32_t port);
PLAYCTRL_API int32_t PLAYCTRL_InputData(int32_t port, const uint8_t *data, uint32_t length);
PLAYCTRL_API int32_t PLAYCTRL_OpenFile(int32_t port, const char *path);
PLAYCTRL_API int32_t PLAYCTRL_CloseFile(int32_t port);

#ifdef __cplusplus
}
#endif

#endif
