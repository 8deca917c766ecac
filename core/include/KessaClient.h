/* The public interface of the client core library Kessacore.
   A program outside the project includes this header and links
   libKessacore.so. The C-compatible part compiles as C; the records that
   hold standard-library types are added for C++ only. */
#ifndef KESSA_CLIENT_H
#define KESSA_CLIENT_H

#include <stddef.h>
#include "KessaDefs.h"
#include "KessaResult.h"
#include "KessaEvents.h"
#include "KessaDeviceRecords.h"
#include "KessaUserRecords.h"
#include "KessaProjectRecords.h"
#include "KessaRecordFileRecords.h"
#include "KessaLogRecords.h"
#include "KessaCalendoRecords.h"
#include "KessaPrivateHead.h"

#ifdef __cplusplus
#include "KessaCppRecords.h"
#endif

KESSA_BEGIN_DECLS

/* Life cycle. Both always return 0. clientKind: 0 the main program,
   1 the record-plan tray program. */
KESSA_API int KESSA_CALL Kessa_Client_Init(int reserved, Kessa_Client_EventCallback callback, void* user, int clientKind);
KESSA_API int KESSA_CALL Kessa_Client_UnInit(void);

/* Operator login. kind 0 a local account, 1 a cloud account on the cloud
   server given (used for kind 1 only), 2 not supported (-25); any other
   kind returns 0. 1 on success, else a negative result code. */
KESSA_API int KESSA_CALL Kessa_Client_UserLogin(const char* user, const char* password, int kind,
                                                const char* server);

/* Private frame header writers. Kind 0 key frame, 1 other video frame,
   2 A-law audio, any other kind no header; then the payload. Return 1, or
   -2 without a file / buffer (the buffer holds the payload length + 16). */
KESSA_API int KESSA_CALL AddPrivateHead(KESSA_FRAME_DESC* desc, int kind, int payloadLength, FILE* file);
KESSA_API int KESSA_CALL AddPrivateHead1(KESSA_FRAME_DESC* desc, unsigned char* out, int kind, int payloadLength);

KESSA_END_DECLS

#endif
