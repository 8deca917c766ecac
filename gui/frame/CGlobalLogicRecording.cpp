// Local recording of live windows, alarm recording and the record plans of
// the facade.
#include "CGlobalLogic.h"

#include "CMainIni.h"

#include <QDateTime>

#include <cstring>

namespace {

// A window records through its schedule: read it (a whole-day schedule when
// the window has none), switch it and write it back.
int setWindowRecording(int window, bool on)
{
    Kessa_WindowRecordSchedule schedule;
    std::memset(&schedule, 0, sizeof schedule);
    schedule.DaysOfWeek = 1;
    schedule.Begin = 0;
    // The last second of a day counted from 0: 24 * 3600 - 1.
    schedule.End = 86399;
    schedule.bDaysWeek = schedule.bMon = schedule.bTue = schedule.bWedn = 1;
    schedule.bThur = schedule.bFri = schedule.bSat = schedule.bSun = 1;
    // The result is not looked at: the defaults above have to be in place before this call, and
    // they stand when the core writes nothing.
    Kessa_Client_GetCalendo(window, &schedule);
    // Window and switch are set after the read, which could otherwise overwrite them. Days and
    // times stay as read, so switching a recording on or off keeps the window's plan.
    schedule.Wnd = window;
    schedule.Enable = on ? 1 : 0;
    return Kessa_Client_SetCalendo(&schedule);
}

} // namespace

int CGlobalLogic::startRecord(int window)
{
    return setWindowRecording(window, true);
}

int CGlobalLogic::stopRecord(int window)
{
    return setWindowRecording(window, false);
}

// The core's answer decides, not a state kept here: any value other than 0 leads to a stop.
int CGlobalLogic::toggleRecord(int window)
{
    return Kessa_Client_isRecording(window) ? stopRecord(window) : startRecord(window);
}

int CGlobalLogic::isRecording(int window)
{
    return Kessa_Client_isRecording(window);
}

// Asks for a span around the present moment: it begins the configured pre-record time before now
// and ends 15 seconds after. With a pre-record time of 5 and a clock at 1000 the core gets 995 and
// 1015.
int CGlobalLogic::startAlarmRecord(long deviceId, int channel, int kind)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return Kessa_Client_StartAlarmRecord(int(deviceId), channel, kind, int(now - CMainIni::getPreRecordTime()),
                                         int(now + 15));
}

// Device, channel and kind have to match those given to startAlarmRecord, as no handle of the
// recording is kept here. Clients other than the tray pass 0 for both times.
int CGlobalLogic::stopAlarmRecord(long deviceId, int channel, int kind)
{
    // The tray program stops the recording now.
    if (m_clientKind == 1) {
        const int now = int(QDateTime::currentSecsSinceEpoch());
        return Kessa_Client_StopAlarmRecord(int(deviceId), channel, kind, now, now);
    }
    return Kessa_Client_StopAlarmRecord(int(deviceId), channel, kind, 0, 0);
}

int CGlobalLogic::stopAllRecord()
{
    return Kessa_Client_StopAllRecord();
}

int CGlobalLogic::getRecordSettings(Kessa_RecordSettings* settings)
{
    return Kessa_Client_GetRecordSettings(settings);
}

int CGlobalLogic::addCalendoDevice(Kessa_CalendoDeviceInfo device)
{
    return Kessa_Client_AddCalendoDevice(device);
}

int CGlobalLogic::getAllCalendoDevices(Kessa_CalendoDeviceInfo* devices, intptr_t reserved)
{
    return Kessa_Client_GetAllCalendoDevices(devices, reserved);
}

int CGlobalLogic::addCalendoTime(const Kessa_CalendoTimeInfo* plan)
{
    return Kessa_Client_AddCalendoTime(plan);
}

int CGlobalLogic::removeCalendoTime(long deviceId, int channel)
{
    return Kessa_Client_RemoveCalendoTime(int(deviceId), channel);
}

int CGlobalLogic::getCalendoTimeByIDandChannel(Kessa_CalendoTimeInfo* plan, long deviceId, int channel)
{
    return Kessa_Client_GetCalendoTimeByIDandChannel(plan, int(deviceId), channel);
}
