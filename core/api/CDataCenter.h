// The global data centre.
// PLACEHOLDER: only what the life cycle and the dispatcher need. The real
// data centre (stores, device registry, loader) replaces this file pair and
// keeps these members.
#pragma once

#include <atomic>

namespace kessa {

class CDataCenter
{
public:
    static CDataCenter* Instance();
    static void UnInstance();

    void setClientKind(int kind) { m_clientKind = kind; }
    int getClientKind() const { return m_clientKind; }

    // Rewrites the stored record of the device (nothing here).
    void saveDevice(int deviceId);

private:
    CDataCenter() = default;
    ~CDataCenter() = default;
    std::atomic<int> m_clientKind{0};
};

} // namespace kessa
