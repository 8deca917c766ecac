// The configuration library's binding of one device: the library turns a
// typed get or save into raw commands and sends them back through the two
// callbacks registered here, which reach the device over its connection.
#pragma once

#include "media/CDeviceSession.h"

#include <cstdint>
#include <string>

struct SDK_VIDEO_FORMAT;

namespace kessa {

class CTessaroContext : public CDeviceSession
{
public:
    CTessaroContext(std::string key, int32_t deviceId, void* user, int32_t value);
    ~CTessaroContext() override;
    CTessaroContext(const CTessaroContext&) = delete;
    CTessaroContext& operator=(const CTessaroContext&) = delete;

    // The library's callbacks; context is the CTessaroContext.
    static int32_t OnGet(int32_t command, int32_t channel, char* buffer, int32_t length, void* context,
                         int32_t* returned);
    static int32_t OnSave(int32_t command, int32_t channel, char* buffer, int32_t length, void* context);

    // Typed operations by configuration type id on a record of the type's
    // size (the caller's checks are done). extra: the alarm-input kind of
    // type 50, the search flag of type 65. Client result codes; -25 for a
    // direction the type does not have.
    int get(int type, char* record, int channel, int extra);
    int save(int type, char* record, int channel);

    // 4,096 bytes, zeroed first.
    int getChannelName(char* buffer);
    int getDecoderState(char* buffer);
    // The library's results unchanged.
    int getCodeStreamValue(char* encodeRecord, int channel, int stream, char* rate);
    int frameChange(char* encodeRecord, int channel, const SDK_VIDEO_FORMAT* format, int stream, char* rate);
};

// A record read for an operator leaves the core without the passwords of a
// decoder's sources (type 63) unless the operator may read device passwords
// (the device manager right), as device records do.
void hideSourcePasswords(int type, char* record);

} // namespace kessa
