#include "api/LogicMsg.h"

namespace kessa {

bool setPayloadText(LogicMsg& msg, const char* text, size_t offset, size_t room)
{
    if (offset >= LogicMsg::kPayloadSize)
        return false;
    if (room > LogicMsg::kPayloadSize - offset)
        room = LogicMsg::kPayloadSize - offset;
    if (room == 0)
        return false;
    char* field = msg.payload + offset;
    if (!text) {
        field[0] = '\0';
        return true;
    }
    const size_t length = strnlen(text, room);
    const size_t copied = length < room ? length : room - 1;
    std::memcpy(field, text, copied);
    field[copied] = '\0';
    return copied == length;
}

const char* payloadText(const LogicMsg& msg, size_t offset)
{
    static const char empty[1] = {'\0'};
    if (offset >= LogicMsg::kPayloadSize)
        return empty;
    // A text that fills its field without a terminator must not run past
    // the payload: the last byte is only a terminator when it is zero.
    const char* field = msg.payload + offset;
    if (strnlen(field, LogicMsg::kPayloadSize - offset) == LogicMsg::kPayloadSize - offset)
        return empty;
    return field;
}

} // namespace kessa
