// The facade's local operation logs, the alarm handler with its sounds and
// the update check wrapper.
#include "CGlobalLogic.h"

#include "CGlobalData.h"
#include "CMainIni.h"
#include "CSqlLogManager.h"
#include "LocalText.h"
#include "UserPaths.h"
#include "store/CIniStore.h"

#include <QDir>
#include <QSoundEffect>
#include <QUrl>

#include <cstring>

namespace {

// Floor for the days that logs are kept. writeLoginLog raises a smaller or absent setting to it,
// so a stored 7 becomes 30 while 90 stays 90.
constexpr int kMinimumSavingDays = 30;
constexpr int kDownloadTextLimit = 256;

} // namespace

Kessa_LogInfo CGlobalLogic::makeOperationLog(int subType, long deviceId, int channel, const QString& text,
                                             int textLimit)
{
    Kessa_LogInfo r;
    // The whole record is cleared because later steps are conditional: without a device or a text,
    // Name and Info must read as empty strings, not as stack contents.
    std::memset(&r, 0, sizeof r);
    // The clock is read once so that all six date and time fields belong to the same instant;
    // separate reads could straddle a change of second or day.
    const QDateTime now = QDateTime::currentDateTime();
    r.LogType = 0;
    r.Type = subType;
    r.Year = now.date().year();
    r.Month = now.date().month();
    r.Day = now.date().day();
    r.Hour = now.time().hour();
    r.Minute = now.time().minute();
    r.Second = now.time().second();
    r.DeviceID = int32_t(deviceId);
    r.Channel = channel;
    r.Count = -1;
    // A row about a device names it, as the core stores the name.
    if (deviceId > 0) {
        Kessa_DeviceInfo device;
        Kessa_InitDeviceInfo(&device);
        // A failed lookup only leaves Name empty; the row is still produced. Callers pass -1 for
        // rows about no device, which skips the lookup.
        if (Kessa_Client_GetDeviceInfo(int(deviceId), &device) > 0) {
            static_assert(sizeof r.Name == sizeof device.Name, "both hold a device name");
            std::memcpy(r.Name, device.Name, sizeof r.Name);
            // The copy takes the full array, so the last byte is forced to zero in case the name
            // fills it without a terminator.
            r.Name[sizeof r.Name - 1] = '\0';
        }
    }
    if (!text.isEmpty())
        LocalText::copyInto(r.Info, int(sizeof r.Info), text, textLimit);
    return r;
}

int CGlobalLogic::appendLocalLog(const Kessa_LogInfo& info)
{
    // The tray program keeps no local log.
    if (isTray())
        return -1;
    // The login check below runs only while no manager exists. Once there is one, rows are
    // appended without asking the core for the user.
    if (!CSqlLogManager::existing()) {
        // The manager opens the file of the user logged in when it is made:
        // before any login there is no file to make it for.
        Kessa_UserInfo user;
        std::memset(&user, 0, sizeof user);
        // A failed query and an empty name both count as nobody logged in, and the row is dropped
        // with -1.
        if (Kessa_Client_GetLoginedUser(&user) < 1 || user.Name[0] == '\0')
            return -1;
    }
    return CSqlLogManager::Instance()->appendLog(info);
}

void CGlobalLogic::writeLoginLog()
{
    if (isTray())
        return;
    appendLocalLog(makeOperationLog(1, -1, -1));
    Kessa_UserInfo user;
    // Cleared first so that a failed query leaves an empty name for the path below.
    std::memset(&user, 0, sizeof user);
    getLoginedUser(&user);
    const QString file =
        UserPaths::userConfigPath(CMainIni::applicationFolder(), LocalText::read(user.Name, int(sizeof user.Name)));
    int days = 0;
    // An empty path leaves days at 0, and a missing or non-numeric setting also reads as 0, so
    // these cases end at the minimum.
    if (!file.isEmpty())
        days = kessa::CIniStore(file).value(QStringLiteral("System/LogSavingdays"), 0).toInt();
    CSqlLogManager::Instance()->setLogSavingDays(days < kMinimumSavingDays ? kMinimumSavingDays : days);
}

void CGlobalLogic::writeRecordLog(long deviceId, int channel, bool start)
{
    appendLocalLog(makeOperationLog(start ? 7 : 8, deviceId, channel));
}

void CGlobalLogic::writePlaybackLog(long deviceId, int channel, int value, int kind)
{
    if (deviceId <= 0)
        return;
    // Device and channel are remembered for each positive device id, even when value or kind is
    // not a known one.
    lastPlaybackDevice = deviceId;
    lastPlaybackChannel = channel;
    // An unexpected value is still logged, under operation 0. For example, value 1 with kind 0
    // writes operation 10 with the text "Local Playback".
    const int subType = value == 0 ? 9 : value == 1 ? 10 : 0;
    // Kinds beyond the three known ones read as unknown.
    const QString text = kind == 0 ? tr("Local Playback") : kind == 1 ? tr("Device Playback") : tr("Unknow");
    appendLocalLog(makeOperationLog(subType, deviceId, channel, text));
}

void CGlobalLogic::writeDownloadLog(const Kessa_RecordInfo& record)
{
    const QDateTime begin = QDateTime::fromSecsSinceEpoch(record.BeginTime);
    const QDateTime end = QDateTime::fromSecsSinceEpoch(record.EndTime);
    // The date stands once, before the begin time, and the end adds its time alone: 19 + 1 + 8 =
    // 28 characters for a four-digit year.
    const QString text = begin.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char('-') +
                         end.toString(QStringLiteral("hh:mm:ss"));
    appendLocalLog(makeOperationLog(11, record.DeviceID, record.Channel, text, kDownloadTextLimit));
}

void CGlobalLogic::writeSoundLog(long deviceId, int channel, int value)
{
    // Values other than 1 and 0 still write a row here, under operation 0.
    appendLocalLog(makeOperationLog(value == 1 ? 12 : value == 0 ? 13 : 0, deviceId, channel));
}

void CGlobalLogic::onUpdateTalkStatus(long deviceId, int on)
{
    // Unlike the sound log, a state other than 1 or 0 writes no row at all.
    if (on == 1 || on == 0)
        appendLocalLog(makeOperationLog(on == 1 ? 14 : 15, deviceId, 0));
}

void CGlobalLogic::writePtzLog(long deviceId, int channel)
{
    appendLocalLog(makeOperationLog(16, deviceId, channel));
}

void CGlobalLogic::writeColorLog(long deviceId, int channel)
{
    appendLocalLog(makeOperationLog(17, deviceId, channel));
}

void CGlobalLogic::writeViewLog(int subType, const QString& viewName)
{
    // The ids of -1 keep makeOperationLog from looking up a device name. Both texts go through one
    // arg call, so a view name that itself contains "%1" is not expanded again.
    appendLocalLog(makeOperationLog(subType, -1, -1, QStringLiteral("%1 : %2").arg(tr("View Name"), viewName)));
}

void CGlobalLogic::writeViewRemovedLog(const QString& viewName)
{
    writeViewLog(19, viewName);
}

int CGlobalLogic::writeDeviceOperationLog(long deviceId)
{
    if (deviceId < 1)
        return 0;
    Kessa_DeviceInfo device;
    Kessa_InitDeviceInfo(&device);
    // Only the outcome of this lookup matters: it decides whether a row is written and becomes the
    // return value, whatever the two log writes give.
    const int read = Kessa_Client_GetDeviceInfo(int(deviceId), &device);
    if (read < 1)
        return read;
    // The text is the user name new device records carry by default.
    Kessa_DeviceInfo fresh;
    Kessa_InitDeviceInfo(&fresh);
    const Kessa_LogInfo r =
        makeOperationLog(26, -1, -1, LocalText::read(fresh.UserName, int(sizeof fresh.UserName)));
    // The same record goes to the core's log and to the local database, so both rows carry the
    // same time.
    writeLocalLogInfo(r);
    appendLocalLog(r);
    return read;
}

int CGlobalLogic::writeLocalLogInfo(const Kessa_LogInfo& info)
{
    if (isTray())
        return -1;
    return Kessa_Client_WriteLocalLogInfo(info);
}

bool CGlobalLogic::checkNewVersion(char* versionRecord)
{
    // A null record gives false without reaching the core, and so does an answer of zero or below.
    return versionRecord && Kessa_Client_CheckAppUpdate(versionRecord) > 0;
}

// ---------------------------------------------------------------- alarms

QString CGlobalLogic::alarmSoundFile(int kind)
{
    // Kind 3 and other unlisted kinds give an empty name, which onAlarmInfo takes as silence. A
    // new sounding kind needs a case both here and in the switch there.
    switch (kind) {
    case 0: return QStringLiteral("lost.wav");
    case 1: return QStringLiteral("outAlarm.wav");
    case 2: return QStringLiteral("motion.wav");
    case 4: return QStringLiteral("cover.wav");
    default: return QString();
    }
}

QSoundEffect* CGlobalLogic::alarmSoundPlayer()
{
    // The player is found again by its object name, so this string and the one set below must
    // match; otherwise each call would create another player. As a child of the facade it is
    // destroyed with it.
    auto* player = findChild<QSoundEffect*>(QStringLiteral("alarmSoundPlayer"), Qt::FindDirectChildrenOnly);
    if (!player) {
        player = new QSoundEffect(this);
        player->setObjectName(QStringLiteral("alarmSoundPlayer"));
    }
    return player;
}

void CGlobalLogic::onAlarmInfo(Kessa_LogInfo info)
{
    if (m_clientKind == 1) {
        onTrayAlarm(info);
        return;
    }
    // Motion alarms come too often to be kept.
    if (info.Type != 2)
        appendLocalLog(info);
    bool sound = false;
    // The sound choice is separate from the logging above, so a motion alarm (2) writes no row but
    // can still be heard.
    switch (info.Type) {
    case 0: sound = CMainIni::getSoundVL(); break;
    case 1: sound = CMainIni::getSoundIOAlarm(); break;
    case 2: sound = CMainIni::getSoundMD(); break;
    case 4: sound = CMainIni::getSoundBD(); break;
    default: break;
    }
    const QString file = alarmSoundFile(info.Type);
    // Returning here also avoids creating the player before a sound is needed.
    if (!sound || file.isEmpty())
        return;
    QSoundEffect* player = alarmSoundPlayer();
    const QUrl url = QUrl::fromLocalFile(QDir(CGlobalData::Instance()->getSoundPath()).filePath(file));
    // With a single player, a new alarm cuts off the sound still running instead of mixing with
    // it. The source is changed only after the stop, and the sound plays once.
    player->stop();
    player->setSource(url);
    player->setLoopCount(1);
    player->play();
}
