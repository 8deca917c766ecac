// Norla start-up. Until the application frame lands the program brings the
// core up and down once, so that the deliverable links and runs.
#include "KessaClient.h"

#include <QApplication>
#include <cstdio>

static void KESSA_CALL onCoreEvent(int, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, void*)
{
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (Kessa_Client_Init(0, onCoreEvent, nullptr, 0) != 0) {
        std::fprintf(stderr, "Norla: the core did not initialise\n");
        return 1;
    }
    Kessa_Client_UnInit();
    return 0;
}
