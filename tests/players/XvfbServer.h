// An Xvfb server of the test's own on a free display; DISPLAY points at it
// while it lives.
#pragma once

namespace kessa_test {

class XvfbServer {
public:
    // screen: Xvfb's "-screen 0" geometry, e.g. "1920x1080x24".
    explicit XvfbServer(const char *screen = "1280x1024x24");
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;
    bool running() const { return pid_ > 0; }

private:
    int pid_ = -1;
};

} // namespace kessa_test
