/* Compiles as C11 with only the public header, then calls the life cycle. */
#include "KessaClient.h"

#include <stdio.h>

static int g_events;

static void KESSA_CALL on_event(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3,
                                intptr_t v4, intptr_t v5, intptr_t v6, void* user)
{
    (void)type; (void)kind; (void)v1; (void)v2; (void)v3; (void)v4; (void)v5; (void)v6; (void)user;
    ++g_events;
}

int main(void)
{
    if (Kessa_Client_Init(0, on_event, NULL, 0) != 0) {
        fprintf(stderr, "Init failed\n");
        return 1;
    }
    if (Kessa_Client_UnInit() != 0) {
        fprintf(stderr, "UnInit failed\n");
        return 1;
    }
    return 0;
}
