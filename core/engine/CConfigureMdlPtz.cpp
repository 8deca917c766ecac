// PTZ requests of the configuration module: moves and lens steps, presets
// and cruises through the device's connection, the data centre's preset and
// tour caches kept in step once the device accepted a command, and the
// cruise run of a device that must log in first.
#include "engine/CConfigureMdl.h"

#include "api/CDataCenter.h"
#include "api/KessaLog.h"
#include "engine/ISocketInterFace.h"

#include <QString>

#include <cstring>

namespace kessa {

namespace {

bool loginMeansOnline(int result) { return result == 1 || result == 100; }

QString channelKey(int deviceId, int channel) { return QString("%1:%2").arg(deviceId).arg(channel); }

// The cached preset record: opaque but for its preset number at byte 1.
void presetRecord(int preset, uint8_t* out)
{
    std::memset(out, 0, CDataCenter::kPresetSize);
    out[1] = uint8_t(preset);
}

// A tour request: the tour number byte followed by the preset record.
void tourRequest(int tour, int preset, uint8_t* out)
{
    out[0] = uint8_t(tour);
    presetRecord(preset, out + 1);
}

} // namespace

int CConfigureMdl::HandlePtz(const LogicMsgEnvelope& e, bool mayLogin)
{
    const LogicMsg& m = e.msg;
    Kessa_DeviceInfo d;
    if (!CDataCenter::Instance()->copyDeviceInfo(m.deviceId, &d))
        return -1;
    if (m.type == LOT_Request_PtzTourRun && CDataCenter::Instance()->getDeviceStatus(m.deviceId) == 0) {
        if (!mayLogin)
            return -1;   // still offline after its login: one failure answer
        sendPtzLogin(e);
        return 0;
    }
    ISocketInterFace* connection = CreateVendorConnection(d.DeviceType, d.Vendor);
    if (d.LoginHandle <= 0 || !connection)
        return -1;

    const int command = m.param1;
    PtzParam p;
    switch (m.type) {
    case LOT_Request_PtzPresetSet:
    case LOT_Request_PtzPresetClear:
    case LOT_Request_PtzPresetGoto:
        p.value1 = m.param4;
        p.value2 = 2;
        p.value3 = 3;
        break;
    case LOT_Request_PtzTourAdd:
        p.value1 = m.param2;
        p.value2 = m.param3;
        p.value3 = m.param4;
        break;
    case LOT_Request_PtzTourRemove:
        p.value1 = m.param2;
        p.value2 = m.param3;
        p.value3 = 3;
        break;
    case LOT_Request_PtzTourClear:
        p.value1 = m.param2;
        p.value2 = 2;
        p.value3 = 3;
        break;
    case LOT_Request_PtzMove:
        p.value1 = m.param2;
        p.value2 = m.param2;
        p.stop = m.window != 0;
        break;
    case LOT_Request_PtzLens:
        p.value2 = m.param2;
        p.stop = m.window != 0;
        break;
    case LOT_Request_PtzTourRun:
        p.value1 = m.param2;
        p.value2 = 1;
        p.value3 = 3;
        break;
    default:
        return -1;
    }

    const int32_t r = connection->PTZControl(d.LoginHandle, command, m.channel, p, 0, 0, 0);
    const int result = r > 0 ? 0 : -1;
    if (m.type == LOT_Request_PtzMove && !p.stop) {
        // The result rides in the window field too, which the event reports.
        LogicMsgEnvelope done = MakeNotify(LOT_Notify_PtzDone, m.deviceId, 0, MODULE_APPLICATION);
        done.msg.channel = m.channel;
        done.msg.param1 = command;
        done.msg.param2 = result;
        done.msg.window = result;
        notify(done);
    }
    if (result != 0) {
        KESSA_DEBUG() << "PTZ command" << command << "of device" << m.deviceId << "failed:" << r;
        return -1;
    }

    CDataCenter* dc = CDataCenter::Instance();
    const QString key = channelKey(m.deviceId, m.channel);
    uint8_t record[1 + CDataCenter::kPresetSize];
    switch (m.type) {
    case LOT_Request_PtzPresetSet:
        presetRecord(m.param4, record);
        dc->setPreset(key, record);
        break;
    case LOT_Request_PtzPresetClear:
        presetRecord(m.param4, record);
        dc->clearPreset(key, record);
        dc->removePresetFromTours(key, record);
        break;
    case LOT_Request_PtzTourAdd:
        tourRequest(m.param2, m.param3, record);
        dc->addTourPreset(key, record);
        break;
    case LOT_Request_PtzTourRemove:
        tourRequest(m.param2, m.param3, record);
        dc->removeTourPreset(key, record, -1);
        break;
    case LOT_Request_PtzTourClear:
        dc->clearTour(key, m.param2);
        break;
    case LOT_Request_PtzTourRun: {
        int32_t v[4] = {};
        dc->getChannelAbility(key, v);
        dc->setChannelAbility(key, v[0], v[1], m.deviceId, v[3]);
        break;
    }
    default:   // a goto keeps the caches; moves and lens steps have none
        break;
    }
    answer(e, 0);
    return 0;
}

void CConfigureMdl::sendPtzLogin(const LogicMsgEnvelope& e)
{
    LogicMsgEnvelope login{};
    login.msg = e.msg;
    login.msg.type = LOT_Request_LoginDevice;
    login.msg.kind = LOGIC_MSG_REQUEST;
    login.sourceModule = MODULE_CONFIG;
    login.destModule = MODULE_LOGIN;
    setLastWord(login.msg, RememberRequest(e));
    SendMessage(login);
}

int CConfigureMdl::HandleResponse(const LogicMsgEnvelope& a, const LogicMsgEnvelope& request)
{
    LogicMsgEnvelope remembered;
    if (TakeRememberedRequest(lastWord(request.msg), remembered) != 0)
        return -1;
    if (a.msg.type != LOT_Request_LoginDevice || !loginMeansOnline(a.msg.result)) {
        answer(remembered, -1);
        return 0;
    }
    const int r = HandlePtz(remembered, false);
    if (r != 0)
        answer(remembered, r);
    return 0;
}

} // namespace kessa
