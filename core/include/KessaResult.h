/* Client result codes. A positive result is success (1, or a count or an
   id), 0 means none or nothing done, a negative result is one of these. */
#ifndef KESSA_RESULT_H
#define KESSA_RESULT_H

/* One row per code: name, value, the text the GUI shows (before translation).
   -10, -11, -21, -40, -41 and -42 only come out of the SDK error conversion
   and carry no meaning of their own; they are named after the SDK codes that
   map to them in the comments. */
#define KESSA_CLIENT_RESULTS(X) \
    X(KESSA_CLIENT_SUCCESS, 1, "Success") \
    X(KESSA_CLIENT_ERROR_INVALID_PARAM, -1, "Invalid Param") \
    X(KESSA_CLIENT_ERROR_DEVICE_NOTEXIST, -2, "Device Not Exist") \
    X(KESSA_CLIENT_ERROR_OFFLINE, -3, "Offline") \
    X(KESSA_CLIENT_ERROR_TIMEOUT, -4, "Timeout") \
    X(KESSA_CLIENT_ERROR_CONNECT_SERVER, -5, "Connect Server Error!") \
    X(KESSA_CLIENT_ERROR_GROUP_NOTEXIST, -6, "Group Not Exist") \
    X(KESSA_CLIENT_ERROR_PASSWORD, -7, "Invalid Password") \
    X(KESSA_CLIENT_ERROR_USER_NOTEXIST, -8, "User Not Exist") \
    X(KESSA_CLIENT_ERROR_SDK_10, -10, "Unknow Error") /* maker -11200, -11202; dhnetsdk 0x80000005 */ \
    X(KESSA_CLIENT_ERROR_SDK_11, -11, "Unknow Error") /* maker -10001; HCNetSDK 3; dhnetsdk 0x80000008, 0x8000001D */ \
    X(KESSA_CLIENT_ERROR_DEVICE_NAMEHASEXIST, -12, "Device Name Is Exist") \
    X(KESSA_CLIENT_ERROR_DEVICE_IPHASEXIST, -13, "Device IP Is Exist") \
    X(KESSA_CLIENT_ERROR_GROUP_HASEXIST, -14, "Group Is Exist") /* the core does not return it */ \
    X(KESSA_CLIENT_ERROR_NO_POWER, -15, "No power") \
    X(KESSA_CLIENT_ERROR_SDK_21, -21, "Unknow Error") /* maker -11201 */ \
    X(KESSA_CLIENT_ERROR_WINDOW_NOT_PLAYING, -23, "Unknow Error") \
    X(KESSA_CLIENT_ERROR_NOT_SUPPORT, -25, "Function is not supported") \
    X(KESSA_CLIENT_ERROR_USER_LOCKED, -27, "User is Locked") \
    X(KESSA_CLIENT_ERROR_IN_BLACKLIST, -28, "In BlackList") \
    X(KESSA_CLIENT_ERROR_VIEW_NAMEHASEXIST, -33, "Unknow Error") \
    X(KESSA_CLIENT_ERROR_WINDOW_NOTEXIST, -37, "Unknow Error") \
    X(KESSA_CLIENT_ERROR_USER_HASEXIST, -38, "Unknow Error") \
    X(KESSA_CLIENT_ERROR_SDK_40, -40, "Unknow Error") /* maker -11404 */ \
    X(KESSA_CLIENT_ERROR_SDK_41, -41, "Unknow Error") /* maker -11405 */ \
    X(KESSA_CLIENT_ERROR_SDK_42, -42, "Unknow Error") /* maker -11700 */ \
    /* A configuration save succeeded but takes effect after a device reboot; \
       the add-device calls return the same value when 1000 devices are stored. */ \
    X(KESSA_CLIENT_ERROR_NEED_REBOOT, -100, "Success,Take effect affter reboot device")

#define KESSA_RESULT_ENUM_ROW_(name, value, text) name = (value),
enum KessaClientResult {
    KESSA_CLIENT_RESULTS(KESSA_RESULT_ENUM_ROW_)
    KESSA_CLIENT_ERROR_DEVICE_LIMIT = -100 /* the add-device meaning of -100 */
};
#undef KESSA_RESULT_ENUM_ROW_

#define KESSA_RESULT_COUNT_ROW_(name, value, text) +1
enum { KESSA_CLIENT_RESULT_COUNT = 0 KESSA_CLIENT_RESULTS(KESSA_RESULT_COUNT_ROW_) };
#undef KESSA_RESULT_COUNT_ROW_

/* The name of a result code; "KESSA_CLIENT_UNKNOWN_RESULT" for any other value. */
static inline const char* KessaResultName(int code)
{
#define KESSA_RESULT_NAME_ROW_(name, value, text) case (value): return #name;
    switch (code) {
    KESSA_CLIENT_RESULTS(KESSA_RESULT_NAME_ROW_)
    default: return "KESSA_CLIENT_UNKNOWN_RESULT";
    }
#undef KESSA_RESULT_NAME_ROW_
}

/* The text the GUI shows for a code; "Unknow Error" for codes without a text. */
static inline const char* KessaResultText(int code)
{
#define KESSA_RESULT_TEXT_ROW_(name, value, text) case (value): return text;
    switch (code) {
    KESSA_CLIENT_RESULTS(KESSA_RESULT_TEXT_ROW_)
    default: return "Unknow Error";
    }
#undef KESSA_RESULT_TEXT_ROW_
}

#endif
