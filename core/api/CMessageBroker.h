// PLACEHOLDER until the request road lands its broker at this path; theirs
// replaces this file whole. Only the event path the data centre uses is here.
#pragma once

#include "KessaClient.h"

#include <cstdint>

namespace kessa {

class CMessageBroker
{
public:
    static CMessageBroker* Instance();
    static void UnInstance();

    void setEventCallback(Kessa_Client_EventCallback callback, void* user);
    void raiseEvent(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3,
                    intptr_t v4, intptr_t v5, intptr_t v6);

private:
    Kessa_Client_EventCallback m_callback = nullptr;
    void* m_user = nullptr;
};

} // namespace kessa
