#include "media/MediaSeams.h"

#include "api/CDataCenter.h"
#include "engine/ISocketInterFace.h"
#include "media/COpenGLThread.h"

#include <map>
#include <memory>
#include <mutex>

namespace kessa {

MediaHooks& mediaHooks()
{
    static MediaHooks hooks;
    return hooks;
}

namespace media {

int fluencyLevel()
{
    if (mediaHooks().fluencyLevel)
        return mediaHooks().fluencyLevel();
    return CDataCenter::Instance()->getFluencyLevel();
}

bool getDeviceInfo(int deviceId, Kessa_DeviceInfo* out)
{
    if (!out)
        return false;
    if (mediaHooks().getDeviceInfo)
        return mediaHooks().getDeviceInfo(deviceId, out);
    return CDataCenter::Instance()->copyDeviceInfo(deviceId, out);
}

namespace {

// The live-stream calls of a device family's connection. The connection's
// data callback takes a mutable buffer; each stream gets a small route that
// hands the data on to the session's callback.
class SocketLiveConnection : public ILiveConnection
{
public:
    explicit SocketLiveConnection(ISocketInterFace* socket) : m_socket(socket) {}

    int32_t ConnectChanel(int32_t loginHandle, int32_t channel, int32_t stream, uintptr_t window,
                          LiveDataCallBack callback, void* user) override
    {
        auto route = std::make_unique<Route>(Route{callback, user});
        const int32_t handle =
            m_socket->ConnectChanel(loginHandle, channel, stream, window, &Route::deliver, route.get());
        if (handle > 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_routes[handle] = std::move(route);
        }
        return handle;
    }

    int32_t DisconnectChanel(int32_t realHandle, int32_t loginHandle, int32_t channel) override
    {
        const int32_t result = m_socket->DisconnectChanel(realHandle, loginHandle, channel);
        // No data reaches the route once the connection has returned.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_routes.erase(realHandle);
        return result;
    }

private:
    struct Route {
        LiveDataCallBack callback;
        void* user;
        static void deliver(int32_t handle, int32_t type, uint8_t* data, int32_t length, void* self)
        {
            const Route* r = static_cast<const Route*>(self);
            if (r && r->callback)
                r->callback(handle, type, data, length, r->user);
        }
    };

    ISocketInterFace* m_socket;
    std::mutex m_mutex;
    std::map<int32_t, std::unique_ptr<Route>> m_routes;
};

} // namespace

ILiveConnection* createVendorConnection(int deviceType, int vendorType)
{
    if (mediaHooks().createVendorConnection)
        return mediaHooks().createVendorConnection(deviceType, vendorType);
    ISocketInterFace* socket = CreateVendorConnection(deviceType, vendorType);
    if (!socket)
        return nullptr;
    // One adapter per connection object; a family's object made anew after
    // a release gets a new adapter (the old ones stay until the process ends).
    static std::mutex adaptersMutex;
    static std::map<ISocketInterFace*, std::unique_ptr<SocketLiveConnection>> adapters;
    std::lock_guard<std::mutex> lock(adaptersMutex);
    auto& adapter = adapters[socket];
    if (!adapter)
        adapter = std::make_unique<SocketLiveConnection>(socket);
    return adapter.get();
}

void probeOpenGL(uintptr_t window)
{
    if (mediaHooks().probeOpenGL) {
        mediaHooks().probeOpenGL(window);
        return;
    }
    // Once per process: the answer is never reset.
    CDataCenter* dc = CDataCenter::Instance();
    if (dc->getOpenGLState() != -1)
        return;
    COpenGLThread probe(0, window, nullptr);
    dc->setOpenGLState(probe.IsSupportOpenGL() > 0 ? 1 : 0);
}

QObject* findWidget(uintptr_t window)
{
    return mediaHooks().findWidget ? mediaHooks().findWidget(window) : nullptr;
}

} // namespace media

} // namespace kessa
