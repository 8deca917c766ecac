// Drawing decoded pictures into native X11 windows with XCB shared-memory
// images, scaled to the window's current size.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct AVFrame;
struct SwsContext;
typedef struct xcb_connection_t xcb_connection_t;

namespace kessa::play {

struct Colour {
    int brightness = 64, contrast = 64, saturation = 64, hue = 64;
    bool neutral() const { return brightness == 64 && contrast == 64 && saturation == 64 && hue == 64; }
};

struct Region {
    bool enabled = false;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// One X connection for the library; none where there is no X server.
class XConnection {
public:
    // The shared connection, opened on first use (and again after it broke).
    static std::shared_ptr<XConnection> get();
    ~XConnection();
    xcb_connection_t *conn() const { return c_; }
    bool broken() const;
    // Bits per pixel of ZPixmap images of the depth (0 when unknown).
    int bitsPerPixel(int depth) const;

private:
    xcb_connection_t *c_ = nullptr;
    std::vector<std::pair<int, int>> formats_;
};

// Draws one port's pictures. Used by one thread at a time.
class WindowDrawer {
public:
    explicit WindowDrawer(std::shared_ptr<XConnection> x);
    ~WindowDrawer();
    // False when nothing was drawn (not an X window, broken connection).
    bool draw(uint32_t window, const AVFrame *frame, const Region &region, const Colour &colour);

private:
    bool ensureShm(size_t bytes);
    void releaseShm();
    std::shared_ptr<XConnection> x_;
    uint32_t gcWindow_ = 0, gc_ = 0;
    uint32_t seg_ = 0;
    int shmId_ = -1;
    uint8_t *shmAddr_ = nullptr;
    size_t shmBytes_ = 0;
    SwsContext *sws_ = nullptr;
    Colour swsColour_;
    bool swsColourSet_ = false;
    std::vector<uint8_t> chroma_; // hue-rotated chroma planes
};

// Hue rotation of the chroma planes of an 8-bit 4:2:0 picture into buf;
// fills planes/strides for U and V.
void rotateHue(const AVFrame *f, int hue, std::vector<uint8_t> &buf, uint8_t *planes[2], int strides[2]);

} // namespace kessa::play
