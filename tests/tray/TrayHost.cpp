/*
 * Acts as a system tray on an X server: it takes the tray selection of the screen, docks the icon
 * windows that ask for it and records what becomes of them. The constructor does the setup and
 * reads its own events; only when it owns the selection does it start the thread. From then on
 * run() reads the events and passes them to dock, applyXEmbedInfo, updateArea and undock, all in
 * that thread. m_state is shared with callers of state() and waitFor(), so it is used under
 * m_lock, and m_changed wakes the waiters. The destructor stops the thread before it closes the
 * connection.
 */
#include "TrayHost.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace tray_test {

namespace {

constexpr uint32_t kRequestDock = 0;
constexpr uint32_t kEmbeddedNotify = 0;
// A bit of the flags word in _XEMBED_INFO: flags 1 or 3 ask for the icon to be shown, 0 or 2 for
// it to be hidden.
constexpr uint32_t kXEmbedMapped = 1;
constexpr int kGap = 4;

// A 32-bit client message of that type about window, sent to target.
void sendMessage(xcb_connection_t* c, uint32_t target, uint32_t mask, uint32_t window, uint32_t type,
                 std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t m;
    // Data words not given go out as zeros. The message has room for five, so data must not hold
    // more.
    memset(&m, 0, sizeof m);
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = type;
    int i = 0;
    for (uint32_t d : data)
        m.data.data32[i++] = d;
    // Only queued; the caller flushes.
    xcb_send_event(c, 0, target, mask, reinterpret_cast<const char*>(&m));
}

} // namespace

// Waits for the server's answer and creates the atom if it does not exist yet. Returns 0 when no
// reply came.
uint32_t TrayHost::atom(const char* name) const
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
    const uint32_t a = reply ? reply->atom : 0;
    free(reply);
    return a;
}

// Each early return leaves the thread unstarted, and the destructor copes with that.
TrayHost::TrayHost()
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    // A failed connection is still an object to be released, which the destructor does.
    if (!m_connection || xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Steps to the screen the display name chose; for screen 0 there is no step. rem reaches 0 if
    // the list ends first.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return;
    m_root = it.data->root;
    m_rootVisual = it.data->root_visual;
    m_depth = it.data->root_depth;

    char selection[64];
    // One selection per screen: screen 0 gives _NET_SYSTEM_TRAY_S0.
    snprintf(selection, sizeof selection, "_NET_SYSTEM_TRAY_S%d", screenNumber);
    m_selection = atom(selection);
    m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
    m_xembed = atom("_XEMBED");
    m_xembedInfo = atom("_XEMBED_INFO");
    m_stopAtom = atom("_KESSA_TRAY_HOST_STOP");
    const uint32_t manager = atom("MANAGER");
    const uint32_t orientation = atom("_NET_SYSTEM_TRAY_ORIENTATION");
    const uint32_t visual = atom("_NET_SYSTEM_TRAY_VISUAL");

    // The manager window: unmapped, it only owns the selection, takes the
    // dock requests and carries the tray's properties.
    m_manager = xcb_generate_id(m_connection);
    // The property events are needed for the wait below, which would otherwise not end.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_manager, m_root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_rootVisual, XCB_CW_EVENT_MASK, &mask);
    const uint32_t horizontal = 0;
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_manager, orientation, XCB_ATOM_CARDINAL, 32, 1,
                        &horizontal);
    // A property write gives the server time the selection is taken at.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_manager, visual, XCB_ATOM_VISUALID, 32, 1,
                        &m_rootVisual);
    // Waiting does not send queued requests, so they must go out first.
    xcb_flush(m_connection);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    // The first property event ends the loop. The second write's event stays queued for run(),
    // which passes over it because its atom is not m_xembedInfo. If the connection breaks, time
    // stays XCB_CURRENT_TIME.
    while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
        const bool found = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (found)
            time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
        free(event);
        if (found)
            break;
    }
    xcb_set_selection_owner(m_connection, m_manager, m_selection, time);
    // Taking a selection has no reply of its own, so the owner is asked for to learn whether it
    // worked.
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr);
    const bool owned = owner && owner->owner == m_manager;
    free(owner);
    if (!owned)
        return;

    // Tray icons already waiting for a tray learn of this one.
    sendMessage(m_connection, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, m_root, manager, {time, m_selection, m_manager});
    xcb_flush(m_connection);
    m_ok = true;
    // Last, because the thread reads the atoms and window ids without a lock; they do not change
    // after this.
    m_thread = std::thread([this] { run(); });
}

TrayHost::~TrayHost()
{
    if (m_thread.joinable()) {
        // The thread is blocked waiting for an event. With an empty mask the message goes to the
        // client that created the window, which is this connection, and so wakes it.
        sendMessage(m_connection, m_manager, XCB_EVENT_MASK_NO_EVENT, m_manager, m_stopAtom, {});
        xcb_flush(m_connection);
        m_thread.join();
    }
    if (m_connection)
        xcb_disconnect(m_connection);
}

TrayHost::State TrayHost::state() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_state;
}

// The condition runs with m_lock held, so it must use the state it is given; calling state() from
// it would deadlock. Returns the condition's result when the time is up.
bool TrayHost::waitFor(const std::function<bool(const State&)>& condition, int ms) const
{
    std::unique_lock<std::mutex> locker(m_lock);
    return m_changed.wait_for(locker, std::chrono::milliseconds(ms), [&] { return condition(m_state); });
}

// Ends on the stop message, on the loss of the selection to another tray, or when the connection
// breaks and the wait returns null.
void TrayHost::run()
{
    while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
        // Noted and acted on only after the event has been freed.
        bool stop = false;
        // The top bit marks events sent by a client and is masked off, so both kinds match.
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE: {
            // A tray request carries time, opcode and icon window in its first three words.
            auto* m = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (m->type == m_stopAtom)
                stop = true;
            else if (m->type == m_opcode && m->format == 32 && m->data.data32[1] == kRequestDock)
                dock(m->data.data32[2]);
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            auto* c = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            updateArea(c->window, c->x, c->y, c->width, c->height);
            break;
        }
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY: {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const uint32_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window
                                           : reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
            std::lock_guard<std::mutex> locker(m_lock);
            for (Icon& icon : m_state.icons)
                if (icon.window == window)
                    icon.mapped = mapped;
            m_changed.notify_all();
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (p->atom == m_xembedInfo)
                applyXEmbedInfo(p->window);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            undock(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
            break;
        case XCB_REPARENT_NOTIFY: {
            auto* r = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
            // dock's own reparenting is reported here too. It has added the icon before this
            // thread reads the next event, so that one is recognised by its container and kept.
            bool ours = false;
            {
                std::lock_guard<std::mutex> locker(m_lock);
                for (const Icon& icon : m_state.icons)
                    if (icon.window == r->window && icon.container == r->parent)
                        ours = true;
            }
            // Taken away into another window: no longer this tray's.
            if (!ours)
                undock(r->window);
            break;
        }
        case XCB_SELECTION_CLEAR:
            stop = true;
            break;
        default:
            break;
        }
        free(event);
        if (stop)
            break;
    }
}

void TrayHost::dock(uint32_t window)
{
    {
        // A repeated request for a docked window changes nothing and is not counted in docks.
        std::lock_guard<std::mutex> locker(m_lock);
        for (const Icon& icon : m_state.icons)
            if (icon.window == window)
                return;
    }
    // Slot 0 starts at 4, and each further one lies kIconSize + 4 to the right. Slots are not
    // given back when an icon leaves, so places do not move.
    const int x = kGap + m_nextSlot * (kIconSize + kGap);
    const uint32_t container = xcb_generate_id(m_connection);
    // Grey back, outside any window manager's care, told of what happens
    // to the icon inside.
    const uint32_t values[] = {0x808080u, 1u, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_create_window(m_connection, m_depth, container, m_root, int16_t(x), kGap, kIconSize, kIconSize, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_rootVisual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const uint32_t iconMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Asked for before the first read of _XEMBED_INFO, so that a change after that read is
    // reported.
    xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &iconMask);
    // Should this host end first, the icon goes back to the root window.
    xcb_change_save_set(m_connection, XCB_SET_MODE_INSERT, window);
    // Waits for the outcome, so that no icon is recorded for a window that could not be moved.
    xcb_generic_error_t* error =
        xcb_request_check(m_connection, xcb_reparent_window_checked(m_connection, window, container, 0, 0));
    if (error) {
        // The icon window is gone already.
        free(error);
        xcb_destroy_window(m_connection, container);
        // m_nextSlot has not been raised yet, so the next icon gets this place.
        xcb_flush(m_connection);
        return;
    }
    ++m_nextSlot;
    const uint32_t size[] = {0, 0, kIconSize, kIconSize};
    xcb_configure_window(m_connection, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    xcb_map_window(m_connection, container);
    {
        std::lock_guard<std::mutex> locker(m_lock);
        Icon icon;
        icon.window = window;
        icon.container = container;
        icon.origin = QPoint(x, kGap);
        icon.area = QRect(icon.origin, QSize(kIconSize, kIconSize));
        m_state.icons.append(icon);
        // Counts dockings and does not go down; undock counts departures in gone.
        ++m_state.docks;
        m_changed.notify_all();
    }
    // The embedding is announced to the icon; it is shown as its own
    // XEmbed record asks (shown when it has none).
    sendMessage(m_connection, window, XCB_EVENT_MASK_NO_EVENT, window, m_xembed,
                {XCB_CURRENT_TIME, kEmbeddedNotify, 0, container});
    applyXEmbedInfo(window);
}

void TrayHost::applyXEmbedInfo(uint32_t window)
{
    {
        // Skips windows that are not docked, such as the manager, whose property changes arrive
        // too. The lock is released before the round trip to the server.
        std::lock_guard<std::mutex> locker(m_lock);
        bool known = false;
        for (const Icon& icon : m_state.icons)
            known = known || icon.window == window;
        if (!known)
            return;
    }
    // Reads at most two 32-bit words, the version and the flags.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_xembedInfo, XCB_GET_PROPERTY_TYPE_ANY, 0, 2),
        nullptr);
    bool show = true;
    // The flags are the second word, so 8 bytes must be there. A missing or shorter record leaves
    // show true.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 8)
        show = (static_cast<const uint32_t*>(xcb_get_property_value(reply))[1] & kXEmbedMapped) != 0;
    free(reply);
    if (show)
        xcb_map_window(m_connection, window);
    else
        xcb_unmap_window(m_connection, window);
    xcb_flush(m_connection);
}

// With origin (4, 4), an icon at (0, 0) in its container gets an area starting at (4, 4). Unknown
// windows match nothing.
void TrayHost::updateArea(uint32_t window, int x, int y, int w, int h)
{
    std::lock_guard<std::mutex> locker(m_lock);
    // The container's place plus the icon's inside it.
    for (Icon& icon : m_state.icons)
        if (icon.window == window)
            icon.area = QRect(icon.origin + QPoint(x, y), QSize(w, h));
    m_changed.notify_all();
}

// Called when an icon is destroyed or moved elsewhere. If both happen, the second call finds no
// entry, container stays 0 and nothing is destroyed twice.
void TrayHost::undock(uint32_t window)
{
    uint32_t container = 0;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        for (int i = 0; i < m_state.icons.size(); ++i)
            if (m_state.icons.at(i).window == window) {
                container = m_state.icons.at(i).container;
                m_state.icons.removeAt(i);
                ++m_state.gone;
                break;
            }
        m_changed.notify_all();
    }
    if (container) {
        xcb_destroy_window(m_connection, container);
        xcb_flush(m_connection);
    }
}

} // namespace tray_test
