// Life-cycle exports. The dispatcher and the shutdown sequence come with
// the request road; until then Init only remembers the callback.
#include "KessaClient.h"

#include <atomic>

namespace {
std::atomic<Kessa_Client_EventCallback> g_callback{nullptr};
std::atomic<void*> g_user{nullptr};
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_Init(int, Kessa_Client_EventCallback callback, void* user, int)
{
    g_callback = callback;
    g_user = user;
    return 0;
}

KESSA_EXTERN_C KESSA_API int KESSA_CALL Kessa_Client_UnInit(void)
{
    g_callback = nullptr;
    g_user = nullptr;
    return 0;
}
