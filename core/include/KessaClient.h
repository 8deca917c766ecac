/* The public interface of the client core library Kessacore.
   A program outside the project includes this header and links
   libKessacore.so. The C-compatible part compiles as C. */
#ifndef KESSA_CLIENT_H
#define KESSA_CLIENT_H

#include <stddef.h>
#include "KessaDefs.h"

KESSA_BEGIN_DECLS

/* The one event callback: type, kind, six word-sized values, user pointer. */
typedef void (KESSA_CALL *Kessa_Client_EventCallback)(int type, int kind,
    intptr_t value1, intptr_t value2, intptr_t value3,
    intptr_t value4, intptr_t value5, intptr_t value6, void* user);

/* Life cycle. Both always return 0. */
KESSA_API int KESSA_CALL Kessa_Client_Init(int reserved, Kessa_Client_EventCallback callback, void* user, int clientKind);
KESSA_API int KESSA_CALL Kessa_Client_UnInit(void);

KESSA_END_DECLS

#endif
