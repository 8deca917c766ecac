/*
 * Checks the result code table and the two lookups on it. The names are tested by expanding
 * KESSA_CLIENT_RESULTS, so a new row is covered at once; the GUI texts are compared with a list
 * written out by hand, so an altered text is noticed.
 */
#include "KessaResult.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(ResultCodes, EveryCodeHasADistinctName)
{
    // Sets drop duplicates: if two rows shared a value or a name, the set would end up smaller
    // than KESSA_CLIENT_RESULT_COUNT.
    std::set<std::string> names;
    std::set<int> codes;
// Expanded once per table row. The name is turned into a string by #name, so KessaResultName must
// answer the exact identifier.
#define ROW(name, value, text) names.insert(KessaResultName(value)); codes.insert(value); \
    EXPECT_STREQ(KessaResultName(value), #name);
    KESSA_CLIENT_RESULTS(ROW)
#undef ROW
    EXPECT_EQ(static_cast<int>(codes.size()), KESSA_CLIENT_RESULT_COUNT);
    EXPECT_EQ(static_cast<int>(names.size()), KESSA_CLIENT_RESULT_COUNT);
    // The lookup has to answer a real string even for an unknown value, because count builds a
    // std::string from it.
    EXPECT_EQ(names.count(KessaResultName(0)), 0u) << "an unknown value has no code's name";
    EXPECT_EQ(names.count(KessaResultName(-9)), 0u);
}

TEST(ResultCodes, TheGuiTextOfEachCode)
{
    struct Case { int code; const char* text; };
    // The texts are matched letter for letter, odd spellings included. Success is 1, while 0 is
    // unknown; -100 is negative and still has a success text.
    const Case cases[] = {
        {1, "Success"},
        {KESSA_CLIENT_ERROR_INVALID_PARAM, "Invalid Param"},
        {KESSA_CLIENT_ERROR_DEVICE_NOTEXIST, "Device Not Exist"},
        {KESSA_CLIENT_ERROR_OFFLINE, "Offline"},
        {KESSA_CLIENT_ERROR_TIMEOUT, "Timeout"},
        {KESSA_CLIENT_ERROR_CONNECT_SERVER, "Connect Server Error!"},
        {KESSA_CLIENT_ERROR_GROUP_NOTEXIST, "Group Not Exist"},
        {KESSA_CLIENT_ERROR_PASSWORD, "Invalid Password"},
        {KESSA_CLIENT_ERROR_USER_NOTEXIST, "User Not Exist"},
        {KESSA_CLIENT_ERROR_DEVICE_NAMEHASEXIST, "Device Name Is Exist"},
        {KESSA_CLIENT_ERROR_DEVICE_IPHASEXIST, "Device IP Is Exist"},
        {KESSA_CLIENT_ERROR_GROUP_HASEXIST, "Group Is Exist"},
        {KESSA_CLIENT_ERROR_NO_POWER, "No power"},
        {KESSA_CLIENT_ERROR_NOT_SUPPORT, "Function is not supported"},
        {KESSA_CLIENT_ERROR_USER_LOCKED, "User is Locked"},
        {KESSA_CLIENT_ERROR_IN_BLACKLIST, "In BlackList"},
        {-100, "Success,Take effect affter reboot device"},
        // Codes without a text of their own, and values that are no code.
        {-10, "Unknow Error"}, {-11, "Unknow Error"}, {-21, "Unknow Error"},
        {-23, "Unknow Error"}, {-33, "Unknow Error"}, {-37, "Unknow Error"}, {-38, "Unknow Error"},
        {-40, "Unknow Error"}, {-41, "Unknow Error"}, {-42, "Unknow Error"},
        {0, "Unknow Error"}, {-9, "Unknow Error"}, {2, "Unknow Error"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(KessaResultText(c.code), c.text) << "code " << c.code;
}
