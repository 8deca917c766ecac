/*
 * Keeps one process-wide table of function pointers, filled at start with thin wrappers around the
 * cloud client library. cloudClient() returns a copy taken under the mutex, so no lock is held
 * while a caller talks to the server. A caller that already has a copy goes on with the old
 * functions after setCloudClient changes the table. mapCloudResult stands apart and uses no shared
 * state.
 */
#include "api/CCloudClient.h"

#include "KessaResult.h"

#include <mutex>

namespace kessa {

namespace {

int libraryInit(const char* server, int port, int timeoutMs)
{
    return ZephCloudClient_Init(server, port, timeoutMs);
}

int libraryDevices(char* buffer, const char* user, const char* password)
{
    return ZephCloudClient_GetDeviceByUserName(buffer, user, password);
}

int libraryAdd(const CloudAddDevice* device, const char* user, const char* password)
{
    return ZephCloudClient_AddDevice(device, user, password);
}

int libraryChange(const CloudDeviceEntry* device, const char* user, const char* password)
{
    return ZephCloudClient_ChangeDevInfo(device, user, password);
}

int libraryDelete(const char* serial, const char* user, const char* password)
{
    return ZephCloudClient_DeleteDevice(serial, user, password);
}

int libraryTestUpdate(CloudUpdateAnswer* answer, const char* client, int kind)
{
    return ZephCloudClient_TestUpdate(answer, client, kind);
}

std::mutex g_mutex;
CloudClientApi g_api{&libraryInit, &libraryDevices, &libraryAdd, &libraryChange, &libraryDelete,
                     &libraryTestUpdate};

} // namespace

CloudClientApi cloudClient()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_api;
}

void setCloudClient(const CloudClientApi& api)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Each null field falls back to its library wrapper, so the table holds no null pointer and
    // callers can call without testing. Passing an empty CloudClientApi restores all the defaults.
    g_api.init = api.init ? api.init : &libraryInit;
    g_api.getDeviceByUserName = api.getDeviceByUserName ? api.getDeviceByUserName : &libraryDevices;
    g_api.addDevice = api.addDevice ? api.addDevice : &libraryAdd;
    g_api.changeDevice = api.changeDevice ? api.changeDevice : &libraryChange;
    g_api.deleteDevice = api.deleteDevice ? api.deleteDevice : &libraryDelete;
    g_api.testUpdate = api.testUpdate ? api.testUpdate : &libraryTestUpdate;
}

int mapCloudResult(int r)
{
    // For example, -12 becomes the time-out code and -5 the connection code. Values without a
    // case, such as -7, 0 or a positive number, give the invalid-parameter code.
    switch (r) {
    case -30:
    case -11:
    case -10:
    case -9:
    case -6:
    case -5:
    case -4:
    case -3:
    case -2:
        return KESSA_CLIENT_ERROR_CONNECT_SERVER;
    case -22:
        return KESSA_CLIENT_ERROR_PASSWORD;
    case -21:
        return KESSA_CLIENT_ERROR_USER_NOTEXIST;
    case -12:
        return KESSA_CLIENT_ERROR_TIMEOUT;
    // This is the one input that yields 0 explicitly instead of one of the named error codes.
    case -1:
        return 0;
    default:
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    }
}

} // namespace kessa
