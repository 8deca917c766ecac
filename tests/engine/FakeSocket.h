// A device connection that answers every call with nothing; tests subclass
// it for the calls they play and put it in place with
// OverrideVendorConnection.
#pragma once

#include "engine/ISocketInterFace.h"

namespace kessa_test {

using namespace kessa;

// No override reads its arguments, writes through a pointer or keeps a callback, and the class
// holds no state of its own. The answer is 0, or false from SearchDevice, so a subclass replaces
// just the calls whose result or side effect its test needs. Because each method is marked
// override, a signature changed in ISocketInterFace stops the build here instead of leaving an
// unrelated method behind.
class FakeSocket : public ISocketInterFace
{
public:
    // The output record stays as the caller left it, so a subclass whose test reads device details
    // from it has to fill it itself.
    int32_t ConnectDevice(Kessa_DeviceInfo, Kessa_DeviceInfo*) override { return 0; }
    int32_t DisconnectDevice(int32_t) override { return 0; }
    int32_t ConnectChanel(int32_t, int32_t, int32_t, uintptr_t, RealDataCallBack, void*) override { return 0; }
    int32_t DisconnectChanel(int32_t, int32_t, int32_t) override { return 0; }
    // Neither the buffer nor the int32_t behind the pointer is written; a caller that reads them
    // after the 0 sees its own starting values.
    int32_t GetDevConfig(int32_t, int32_t, int32_t, int32_t, char*, int32_t, int32_t*, bool) override { return 0; }
    int32_t SetDevConfig(int32_t, int32_t, int32_t, int32_t, const char*, int32_t, bool) override { return 0; }
    int32_t MakeKeyFrame(int32_t, int32_t, int32_t) override { return 0; }
    int32_t PTZControl(int32_t, int32_t, int32_t, const PtzParam&, int32_t, int32_t, int32_t) override
    {
        return 0;
    }
    int32_t StartVoiceTalk(int32_t, int32_t, TalkDataCallBack, void*) override { return 0; }
    int32_t StopVoiceTalk(int32_t, int32_t) override { return 0; }
    int32_t SendVoiceData(int32_t, const char*, int32_t) override { return 0; }
    // Returns without calling back, so code that waits for the query to deliver something gets
    // nothing from here.
    int32_t QueryRecordFile(RecordQueryCondition, RecordQueryCallBack, void*) override { return 0; }
    int32_t PlaybackByRecordFile(int32_t, int32_t, const RecordFileEntry*, PlayPositionCallBack,
                                 PlayDataCallBack, void*, int32_t) override
    {
        return 0;
    }
    int32_t DownLoadByRecordFile(int32_t, int32_t, const RecordFileEntry*, const char*,
                                 PlayPositionCallBack, void*) override
    {
        return 0;
    }
    int32_t PlaybackByTime(int32_t, int32_t, int32_t, int32_t, PlayPositionCallBack, PlayDataCallBack,
                           void*, int32_t) override
    {
        return 0;
    }
    int32_t PausePlayback(int32_t, int32_t, int32_t, bool) override { return 0; }
    int32_t StopPlayback(int32_t, int32_t, int32_t) override { return 0; }
    int32_t StopDownLoad(int32_t, int32_t, int32_t) override { return 0; }
    int32_t SeekPlayback(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    bool SearchDevice(Kessa_LanDeviceInfo*, int32_t, int32_t*, int32_t) override { return false; }
    int32_t SycDeviceTime(int32_t) override { return 0; }
    int32_t ModifyDeviceIP(Kessa_ModifyIPInfo*) override { return 0; }
    int32_t ListenAlarm(int32_t, bool) override { return 0; }
    int32_t QueryDeviceLog(int32_t, const void*, char*, int32_t, int32_t) override { return 0; }
    int32_t RebootDevice(int32_t) override { return 0; }
    int32_t RegisterCallBack(int32_t, GenericCallBack, void*) override { return 0; }
};

} // namespace kessa_test
