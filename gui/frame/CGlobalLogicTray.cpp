// The facade's form in the tray program (client kind 1): a reduced event
// table, no local log, and an alarm recording for every device alarm.
#include "CGlobalLogic.h"

#include "CMainIni.h"
#include "LocalText.h"

#include <QDateTime>
#include <QDebug>

#include <cstring>

bool CGlobalLogic::isTray()
{
    return s_instance && s_instance->m_clientKind == 1;
}

int CGlobalLogic::trayAlarmRecordKind(int alarmKind)
{
    return alarmKind == 2 ? 2 : 1;
}

// Address information and address-change results, talk state and decoder
// status reach no page in the tray program.
bool CGlobalLogic::trayIgnores(int typeKind)
{
    switch (typeKind) {
    case 105:
    case 106:
    case 115:
    case 116:
    case 405: return true;
    default: return false;
    }
}

void CGlobalLogic::onTrayAlarm(const Kessa_LogInfo& info)
{
    Kessa_DeviceInfo device;
    Kessa_InitDeviceInfo(&device);
    getDeviceInfo(info.DeviceID, &device);
    qDebug().noquote() << "CGlobalLogic::onAlarmInfo " << info.DeviceID
                       << LocalText::read(device.Address, int(sizeof device.Address)) << info.Channel << info.Type
                       << info.Status;
    std::memset(&device, 0, sizeof device);
    // Only while logged in with the record right.
    if (!trayAlarmRecording)
        return;
    const int kind = trayAlarmRecordKind(info.Type);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (info.Status == 0) {
        qDebug().noquote() << QStringLiteral("CGlobalLogic::startAlarmRecord %1 %2 %3 %4 %5")
                                  .arg(info.DeviceID).arg(info.Channel).arg(kind)
                                  .arg(now - CMainIni::getPreRecordTime()).arg(now + 15);
        startAlarmRecord(info.DeviceID, info.Channel, kind);
    } else {
        qDebug().noquote() << QStringLiteral("CGlobalLogic::stopAlarmRecord %1 %2 %3 %4 %4")
                                  .arg(info.DeviceID).arg(info.Channel).arg(kind).arg(now);
        stopAlarmRecord(info.DeviceID, info.Channel, kind);
    }
}
