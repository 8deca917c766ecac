/* Compiles as C11 with only the public header (all C records included),
   checks a few record sizes and helpers at run time, then calls the life cycle. */
#include "KessaClient.h"
#include "KessaConfigRecords.h"

#include <stdio.h>
#include <string.h>

static int g_events;

/* The signature and KESSA_CALL have to match the callback type that Kessa_Client_Init takes. The
   void casts keep the compiler quiet about unused parameters. */
static void KESSA_CALL on_event(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3,
                                intptr_t v4, intptr_t v5, intptr_t v6, void* user)
{
    (void)type; (void)kind; (void)v1; (void)v2; (void)v3; (void)v4; (void)v5; (void)v6; (void)user;
    ++g_events;
}

/* Answers 1 for a failure and 0 for success, so that main can add the results up and still run the
   remaining checks. */
static int check(int ok, const char* what)
{
    if (!ok)
        fprintf(stderr, "check failed: %s\n", what);
    return ok ? 0 : 1;
}

int main(void)
{
    int failures = 0;
    Kessa_DeviceInfo device;

    /* Sizes as the C compiler sees them. A changed member, packing or alignment shows up here as a
       different byte count. */
    failures += check(sizeof(Kessa_DeviceInfo) == 420, "Kessa_DeviceInfo 420");
    failures += check(sizeof(Kessa_LanDeviceInfo) == 424, "Kessa_LanDeviceInfo 424");
    failures += check(sizeof(Kessa_ModifyIPInfo) == 588, "Kessa_ModifyIPInfo 588");
    failures += check(sizeof(Kessa_ViewProjectInfo) == 1100, "Kessa_ViewProjectInfo 1100");
    failures += check(sizeof(Kessa_RecordInfo) == 160, "Kessa_RecordInfo 160");
    failures += check(sizeof(Kessa_LogInfo) == 376, "Kessa_LogInfo 376");
    failures += check(sizeof(Kessa_CalendoTimeInfo) == 540, "Kessa_CalendoTimeInfo 540");
    failures += check(sizeof(Kessa_WindowRecordSchedule) == 24, "Kessa_WindowRecordSchedule 24");

    Kessa_InitDeviceInfo(&device);
    failures += check(strcmp(device.UserName, "admin") == 0 && device.Port == 34567, "new device record");
    failures += check(strcmp(KessaResultName(KESSA_CLIENT_ERROR_OFFLINE), "KESSA_CLIENT_ERROR_OFFLINE") == 0,
                      "result name");
    /* The spelling is part of the expected text. -38 is a value without a text of its own. */
    failures += check(strcmp(KessaResultText(-38), "Unknow Error") == 0, "result text");
    /* Stops before the client is started if a record or helper is already wrong. */
    if (failures)
        return 1;

    /* Init and UnInit report success as 0, unlike the result codes, where 1 has the text Success. */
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
