/* The public interface of the client core library Kessacore.
   A program outside the project includes this header and links
   libKessacore.so. The C-compatible part compiles as C. */
#ifndef KESSA_CLIENT_H
#define KESSA_CLIENT_H

#include <stddef.h>
#include "KessaDefs.h"
#include "KessaPrivateHead.h"

KESSA_BEGIN_DECLS

/* The one event callback: type, kind, six word-sized values, user pointer. */
typedef void (KESSA_CALL *Kessa_Client_EventCallback)(int type, int kind,
    intptr_t value1, intptr_t value2, intptr_t value3,
    intptr_t value4, intptr_t value5, intptr_t value6, void* user);

/* Life cycle. Both always return 0. */
KESSA_API int KESSA_CALL Kessa_Client_Init(int reserved, Kessa_Client_EventCallback callback, void* user, int clientKind);
KESSA_API int KESSA_CALL Kessa_Client_UnInit(void);

/* Private frame header writers. Kind 0 key frame, 1 other video frame,
   2 A-law audio, any other kind no header; then the payload. Return 1, or
   -2 without a file / buffer (the buffer holds the payload length + 16). */
KESSA_API int KESSA_CALL AddPrivateHead(KESSA_FRAME_DESC* desc, int kind, int payloadLength, FILE* file);
KESSA_API int KESSA_CALL AddPrivateHead1(KESSA_FRAME_DESC* desc, unsigned char* out, int kind, int payloadLength);

KESSA_END_DECLS

#endif
