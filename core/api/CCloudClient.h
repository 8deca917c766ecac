// The core's road to the cloud account service: the cloud client library's
// calls behind one table, and the mapping of its results to client codes.
#pragma once

#include <Nimbrel.h>  // CloudDeviceEntry (180 bytes), CloudAddDevice (256 bytes)

#include <cstdint>

namespace kessa {

constexpr int kCloudMaxDevices = 100;
constexpr int kCloudPort = 15010;
constexpr int kCloudTimeoutMs = 5000;

struct CloudClientApi {
    // (server, port, time-out ms) -> > 0 connected, else a cloud result.
    int (*init)(const char* server, int port, int timeoutMs) = nullptr;
    // (18,000-byte buffer, user, password) -> number of entries, or negative.
    int (*getDeviceByUserName)(char* buffer, const char* user, const char* password) = nullptr;
    // Registers a device with the account -> > 0 done, else a cloud result.
    int (*addDevice)(const CloudAddDevice* device, const char* user, const char* password) = nullptr;
    // Changes the name and login of an account's device (by its serial).
    int (*changeDevice)(const CloudDeviceEntry* device, const char* user, const char* password) = nullptr;
    // Removes the device of that serial from the account.
    int (*deleteDevice)(const char* serial, const char* user, const char* password) = nullptr;
    // (answer record, client record, kind) -> negative on failure.
    int (*testUpdate)(CloudUpdateAnswer* answer, const char* client, int kind) = nullptr;
};

// The calls in use: the cloud client library's, unless a test replaced them.
CloudClientApi cloudClient();
// Replaces the calls (null fields restore the defaults).
void setCloudClient(const CloudClientApi& api);

// A cloud result of 0 or less as a client code.
int mapCloudResult(int cloudResult);

} // namespace kessa
