// Where the media pipeline reaches its neighbours. The device records and
// the fluency level come from the data centre unless a test sets a hook.
// The fisheye probe runs COpenGLThread into the data centre, and the live
// connection is the device family's ISocketInterFace, unless a test sets
// their hooks.
// TEMPORARY: the widget hook is replaced by the direct call named beside it
// once the GUI has landed; until then an unset hook answers "none".
#pragma once

#include "KessaDeviceRecords.h"

#include <cstdint>
#include <functional>

class QObject;

namespace kessa {

// Stream callback of a live connection: (real-play handle, data type, data,
// length, user value), on an SDK thread.
using LiveDataCallBack = void (*)(int32_t handle, int32_t dataType, const uint8_t* data, int32_t length,
                                  void* user);

// The live-stream part of ISocketInterFace, as the sessions use it.
class ILiveConnection
{
public:
    virtual ~ILiveConnection() = default;
    // Real-play handle above 0; 0 or below on failure. The callback runs
    // until DisconnectChanel has returned.
    virtual int32_t ConnectChanel(int32_t loginHandle, int32_t channel, int32_t stream, uintptr_t window,
                                  LiveDataCallBack callback, void* user) = 0;
    // Above 0 on success; no callback afterwards.
    virtual int32_t DisconnectChanel(int32_t realHandle, int32_t loginHandle, int32_t channel) = 0;
};

struct MediaHooks {
    // CDataCenter's fluency level (default 4)
    std::function<int()> fluencyLevel;
    // CDataCenter::getDeviceInfo: false when the device is not stored
    std::function<bool(int deviceId, Kessa_DeviceInfo* out)> getDeviceInfo;
    // CreateVendorConnection
    std::function<ILiveConnection*(int deviceType, int vendorType)> createVendorConnection;
    // The one-time OpenGL capability probe of the fisheye renderer
    // (COpenGLThread::IsSupportOpenGL into the data centre's OpenGL state).
    std::function<void(uintptr_t window)> probeOpenGL;
    // QWidget::find for a native window handle (the GUI side of the fisheye
    // mode signal); none where no widget has the handle.
    std::function<QObject*(uintptr_t window)> findWidget;
};

// The hooks in use. Set them only while no session or channel works.
MediaHooks& mediaHooks();

namespace media {
int fluencyLevel();
bool getDeviceInfo(int deviceId, Kessa_DeviceInfo* out);
ILiveConnection* createVendorConnection(int deviceType, int vendorType);
void probeOpenGL(uintptr_t window);
QObject* findWidget(uintptr_t window);
} // namespace media

} // namespace kessa
