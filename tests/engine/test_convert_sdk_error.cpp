// Every row of the SDK error conversion, per family.
#include "engine/ConvertSdkError.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>

using kessa::ConvertSdkError;

namespace {

// The SDK value is 64 bits wide so the table can hold both negative codes and ones such as
// 0x80000001, which does not fit an int32_t and would be rejected as narrowing inside braces.
struct Case {
    int64_t sdk;
    int family;
    int code;
};

// The same number can mean different things per family: 0 gives 1 under families 0 and 3 but 0
// under 1 and 2. An expected 0 marks a value the conversion has no row for.
constexpr Case kCases[] = {
    // Maker's protocol; 0, 8 and 9 are the same family.
    {5, 0, 1}, {0, 0, 1}, {123456, 8, 1}, {0, 9, 1},
    {-10000, 0, -25}, {-10001, 0, -11}, {-10002, 0, -1}, {-10005, 0, -4}, {-10007, 0, -2},
    {-11000, 0, -25}, {-11001, 0, -25}, {-11200, 0, -10}, {-11202, 0, -10}, {-11201, 0, -21},
    {-11300, 0, -15}, {-11301, 0, -7}, {-11314, 0, -7}, {-11315, 0, -7}, {-11302, 0, -8},
    {-11303, 0, -27}, {-11304, 0, -28}, {-11306, 0, -3}, {-11307, 0, -3}, {-11400, 0, -100},
    {-11401, 0, -100}, {-11404, 0, -40}, {-11405, 0, -41}, {-11613, 0, -4}, {-11700, 0, -42},
    {-11401, 8, -100}, {-11302, 9, -8},
    {-10003, 0, 0}, {-1, 0, 0},
    // HCNetSDK.
    {1, 2, -7}, {2, 2, -15}, {3, 2, -11}, {7, 2, -5}, {14, 2, -4}, {17, 2, -1}, {47, 2, -8},
    {0, 2, 0}, {4, 2, 0}, {-11302, 2, 0},
    // dhnetsdk.
    {0, 3, 1}, {0x80000001, 3, 1}, {0x80000003, 3, -25}, {0x8000004F, 3, -25}, {0x80000004, 3, -1},
    {0x80000007, 3, -1}, {0x80000005, 3, -10}, {0x80000008, 3, -11}, {0x8000001D, 3, -11},
    {0x80000019, 3, -15}, {0x80000094, 3, -15}, {0x8000017B, 3, -15}, {0x80000064, 3, -7},
    {0x80000096, 3, -7}, {0x80000097, 3, -7}, {0x80000065, 3, -8}, {0x80000093, 3, -8},
    {0x80000068, 3, -27}, {0x80000069, 3, -28}, {0x8000006B, 3, -3}, {0x8000006C, 3, -3},
    {1, 3, 0}, {0x80000002, 3, 0},
    // Families without a table (ONVIF and unknown values).
    {-11315, 1, 0}, {1, 1, 0}, {0, 1, 0}, {1, 4, 0}, {-11302, 7, 0},
};

} // namespace

TEST(ConvertSdkError, EveryRowOfEveryFamily)
{
    for (const Case& c : kCases) {
        // Going through uint32_t keeps the low 32 bits, so 0x80000001 becomes -2147483647 and
        // -10000 comes back unchanged.
        EXPECT_EQ(ConvertSdkError(static_cast<int32_t>(static_cast<uint32_t>(c.sdk)), c.family), c.code)
            << "sdk " << c.sdk << " family " << c.family;
    }
}

namespace {
// Global because a Qt message handler is a plain function and cannot carry a list of its own.
QStringList g_coreLines;
void keepCoreLine(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    // The category may be null, so it is tested before it is compared. Messages of other
    // categories are dropped while this handler is installed.
    if (context.category && QString::fromLatin1(context.category) == QLatin1String("kessa.core"))
        g_coreLines << text;
}
}

// The line goes to the core's debug category, never to the standard output.
TEST(ConvertSdkError, UnknownMakerErrorIsPrinted)
{
    // The old handler is kept and put back at the end, so later tests log as before.
    const QtMessageHandler previous = qInstallMessageHandler(&keepCoreLine);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ConvertSdkError(-10003, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Comparing the whole list also proves that exactly one line was written.
    EXPECT_EQ(g_coreLines, QStringList{"sdk untreased error = -10003"});

    // Cleared so the second half sees its own lines only: 99 under family 2 also gives 0, but
    // without a message.
    g_coreLines.clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(ConvertSdkError(99, 2), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(g_coreLines.isEmpty());
    qInstallMessageHandler(previous);
}
