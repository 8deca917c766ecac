// The exports of the C++ part of the header, swept as the C ones.
#include "KessaClient.h"

#include <cstdio>

// Has C linkage because main in the C part calls it, once per pass. admin is 0 or 1 and picks the
// expected results; the number of wrong ones is returned for main to add.
extern "C" int sweep_cpp_part(int admin)
{
    int failures = 0;
    auto check = [&](const char* call, int got, int want) {
        if (got != want) {
            std::fprintf(stderr, "sweep: %s gave %d, expected %d\n", call, got, want);
            ++failures;
        }
    };
    // The right is checked before the path: an empty path gives -1 only to somebody who holds the
    // right, and -15 otherwise.
    const int noPower = admin ? -1 : -15;
    check("ExportDevicesDB(empty)", Kessa_Client_ExportDevicesDB(QString()), noPower);
    check("ImportDevicesDB(empty)", Kessa_Client_ImportDevicesDB(QString()), noPower);
    Kessa_LanDeviceInfo lan{};
    check("GetLanDeviceInfo(null)", Kessa_Client_GetLanDeviceInfo(QStringLiteral("KEY"), nullptr), -1);
    check("GetLanDeviceInfo(unknown)", Kessa_Client_GetLanDeviceInfo(QStringLiteral("NOSUCH"), &lan), 0);
    check("QueryDeviceLogInfo(unknown)",
          Kessa_Client_QueryDeviceLogInfo(QStringLiteral("NOSUCH"), 0, 0, 0, 100, 0), admin ? 0 : -15);
    // Conversion needs no right, so both passes expect the same: -1 for an empty path, 0 for a
    // source that does not exist.
    check("ChangedRecordFormatFromH264ToAVI(empty)",
          Kessa_Client_ChangedRecordFormatFromH264ToAVI(QString(), QStringLiteral("/t.avi")), -1);
    check("ChangedRecordFormatFromH264ToAVI(missing source)",
          Kessa_Client_ChangedRecordFormatFromH264ToAVI(QStringLiteral("/nonexistent/none.h264"),
                                                        QStringLiteral("/nonexistent/none.avi")),
          0);
    Kessa_RecordSettings settings;
    check("SetRecordSettings(null)", Kessa_Client_SetRecordSettings(nullptr), admin ? -1 : -15);
    check("GetRecordSettings(null)", Kessa_Client_GetRecordSettings(nullptr), 0);
    check("GetRecordSettings", Kessa_Client_GetRecordSettings(&settings), 1);
    // Writes back what the row above has just read, so the accepted call in the second pass leaves
    // the settings as they were.
    check("SetRecordSettings", Kessa_Client_SetRecordSettings(&settings), admin ? 1 : -15);
    Kessa_AlarmSettingInfo alarm;
    check("SetAlarmSettings(null)", Kessa_Client_SetAlarmSettings(0, nullptr), admin ? -1 : -15);
    check("SetAlarmSettings(bad window)", Kessa_Client_SetAlarmSettings(999, &alarm), admin ? -1 : -15);
    check("GetAlarmSettings(null)", Kessa_Client_GetAlarmSettings(0, nullptr), -2);
    check("GetAlarmSettings(bad window)", Kessa_Client_GetAlarmSettings(999, &alarm), -2);
    // Window 0 is valid but has no settings, hence -1 and not the -2 of a bad window. This holds
    // in both passes because the SetAlarmSettings rows above are refused.
    check("GetAlarmSettings(none stored)", Kessa_Client_GetAlarmSettings(0, &alarm), -1);
    return failures;
}
