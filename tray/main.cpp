// Calendo start-up. Until the tray program lands it brings the core up and
// down once with client kind 1.
#include "KessaClient.h"

#include <QApplication>
#include <cstdio>

static void KESSA_CALL onCoreEvent(int, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, void*)
{
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (Kessa_Client_Init(0, onCoreEvent, nullptr, 1) != 0) {
        std::fprintf(stderr, "Calendo: the core did not initialise\n");
        return 1;
    }
    Kessa_Client_UnInit();
    return 0;
}
