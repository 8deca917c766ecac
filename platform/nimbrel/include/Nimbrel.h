/* Nimbrel: the maker's cloud client (stand-in). An in-process service over
   a small account file ("nimbrel.json" in the application folder, else a
   built-in account); no network. Every call is synchronous. Results <= 0
   are failures: -22 wrong password, -21 unknown account, -12 time-out,
   -9 refused, -30 not initialised. */
#ifndef NIMBREL_H
#define NIMBREL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NIMBREL_API __attribute__((visibility("default")))

#define NIMBREL_ERR_NOT_INIT   (-30)
#define NIMBREL_ERR_PASSWORD   (-22)
#define NIMBREL_ERR_NO_ACCOUNT (-21)
#define NIMBREL_ERR_TIMEOUT    (-12)
#define NIMBREL_ERR_REFUSED    (-9)

#define NIMBREL_MAX_DEVICES    100
#define NIMBREL_LIST_SIZE      18000

/* One device of an account (180 bytes), all texts NUL-terminated. */
typedef struct CloudDeviceEntry {
    char serial[20];
    char name[128];
    char user[16];
    char password[16];
} CloudDeviceEntry;

/* Device added to an account (256 bytes). */
typedef struct CloudAddDevice {
    char serial[32];
    char name[128];
    char address[32];
    char port[32];
    char user[16];
    char password[16];
} CloudAddDevice;

/* Update answer (1,188 bytes); in: +4 the caller's version. */
typedef struct CloudUpdateAnswer {
    int32_t result;
    char version[32];
    char url[128];
    char notes[1024];
} CloudUpdateAnswer;

#define NIMBREL_CLIENT_RECORD_SIZE 71936

#ifdef __cplusplus
static_assert(sizeof(CloudDeviceEntry) == 180, "CloudDeviceEntry");
static_assert(sizeof(CloudAddDevice) == 256, "CloudAddDevice");
static_assert(sizeof(CloudUpdateAnswer) == 1188, "CloudUpdateAnswer");
#endif

NIMBREL_API int32_t ZephCloudClient_Init(const char* server, int32_t port, int32_t timeoutMs);
/* Fills up to 100 CloudDeviceEntry records into an 18,000-byte buffer; the count. */
NIMBREL_API int32_t ZephCloudClient_GetDeviceByUserName(char* buffer, const char* account, const char* password);
NIMBREL_API int32_t ZephCloudClient_AddDevice(const CloudAddDevice* device, const char* account, const char* password);
NIMBREL_API int32_t ZephCloudClient_ChangeDevInfo(const CloudDeviceEntry* device, const char* account, const char* password);
NIMBREL_API int32_t ZephCloudClient_DeleteDevice(const char* serial, const char* account, const char* password);
NIMBREL_API int32_t ZephCloudClient_TestUpdate(CloudUpdateAnswer* answer, const char* client, int32_t kind);

/* For tests: read another account file (null: the application folder's, or
   the built-in account); 1 when read. */
NIMBREL_API int32_t ZephCloudSim_Load(const char* path);

#ifdef __cplusplus
}
#endif

#endif
