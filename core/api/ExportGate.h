// The one way into the core for every export (Init and UnInit aside): an
// entry counted while it runs, refused once the core shuts down, and, where
// the export acts for an operator's right, refused without that right.
//
//     auto call = ExportGate::enter(USER_RIGHT_PTZ);
//     if (!call)
//         return call.refusal();
//
// UnInit closes the gate, waits for the calls already inside and only then
// tears the core down, so nothing an export reaches is freed under it.
#pragma once

namespace kessa {

class ExportCall
{
public:
    ExportCall(const ExportCall&) = delete;
    ExportCall& operator=(const ExportCall&) = delete;
    ~ExportCall();

    explicit operator bool() const { return m_refusal == 0; }
    // The export's answer when it is refused.
    int refusal() const { return m_refusal; }

private:
    friend class ExportGate;
    ExportCall(int refusal, bool counted) : m_refusal(refusal), m_counted(counted) {}

    int m_refusal;
    bool m_counted;
};

class ExportGate
{
public:
    static constexpr int kNoRight = -1;

    // A call that needs no right (or checks the one it needs itself).
    static ExportCall enter() { return enter(kNoRight); }
    // A call that acts for right `right` (a UserRight bit).
    static ExportCall enter(int right);
    // A change of stored data, or a listing of it: checks the right, then
    // waits for a load after a login to end (the operator's stores are open
    // and read by then).
    static ExportCall afterLoad(int right = kNoRight);

    // UnInit: refuse every new call, then wait for those inside (a call on
    // the closing thread itself excepted). open() lets calls in again (Init).
    static void close();
    static void open();
    static bool isClosed();

private:
    static ExportCall admit(int right, bool waitForLoad);
};

} // namespace kessa
