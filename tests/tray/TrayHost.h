// A system tray host of the test's own on the X server: it owns the tray
// selection of its screen ("_NET_SYSTEM_TRAY_S<screen>"), tells the root
// window so ("MANAGER"), and embeds every icon window that asks to dock
// (the freedesktop system tray and XEmbed protocols) in a small window of
// its own in the screen's top-left corner. A bare Xvfb has no tray: with
// this host a program's tray icon shows and takes pointer clicks.
#pragma once

#include <QList>
#include <QRect>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

struct xcb_connection_t;

namespace tray_test {

class TrayHost
{
public:
    struct Icon {
        uint32_t window = 0;     // the program's icon window
        uint32_t container = 0;  // the host's window holding it
        QPoint origin;           // the container, in root coordinates
        QRect area;              // the icon window, in root coordinates
        bool mapped = false;
    };
    struct State {
        QList<Icon> icons;  // docked and not yet gone
        int docks = 0;      // dock requests embedded since the start
        int gone = 0;       // icons destroyed or taken away since
    };

    // Connects to $DISPLAY's default screen and takes the selection; ok()
    // says whether that worked.
    TrayHost();
    ~TrayHost();
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    bool ok() const { return m_ok; }
    State state() const;
    // Waits, at most ms, until the state meets the condition.
    bool waitFor(const std::function<bool(const State&)>& condition, int ms) const;

    static constexpr int kIconSize = 32;

private:
    void run();
    void dock(uint32_t window);
    void undock(uint32_t window);
    void applyXEmbedInfo(uint32_t window);
    void updateArea(uint32_t window, int x, int y, int w, int h);
    uint32_t atom(const char* name) const;

    xcb_connection_t* m_connection = nullptr;
    uint32_t m_root = 0;
    uint32_t m_rootVisual = 0;
    uint8_t m_depth = 0;
    uint32_t m_manager = 0;
    uint32_t m_selection = 0;
    uint32_t m_opcode = 0;
    uint32_t m_xembed = 0;
    uint32_t m_xembedInfo = 0;
    uint32_t m_stopAtom = 0;
    bool m_ok = false;
    int m_nextSlot = 0;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    State m_state;
    std::thread m_thread;
};

} // namespace tray_test
