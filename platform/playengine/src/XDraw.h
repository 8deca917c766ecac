// Drawing decoded pictures into native X11 windows with XCB shared-memory
// images, scaled to the window's current size.
#pragma once

#include "Scaler.h"

#include <chrono>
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

    // The picture (its rectangle sx, sy, sw x sh) as BGRA of w x h into dst
    // (stride w * 4, of convertedBytes(w, h): one row and a few bytes beyond
    // the picture may be written). 4:2:0 pictures are scaled plane by plane
    // and then converted unscaled; other formats go through one scaling
    // conversion.
    bool convert(const AVFrame *frame, int sx, int sy, int sw, int sh, const Colour &colour, int w, int h,
                 uint8_t *dst);
    static size_t convertedBytes(int w, int h);

private:
    bool ensureShm(size_t bytes);
    void releaseShm();
    void settlePut();
    SwsContext *context(int sw, int sh, int format, int w, int h, const Colour &colour);
    std::shared_ptr<XConnection> x_;
    uint32_t gcWindow_ = 0, gc_ = 0;
    uint32_t seg_ = 0;
    uint8_t *shmAddr_ = nullptr;
    size_t shmBytes_ = 0;
    // The last picture's put, checked once a later reply shows that the
    // server has handled it (no round trip of its own).
    bool putPending_ = false;
    unsigned int putSequence_ = 0;
    // The window's geometry, asked for right after the last put: its reply
    // is there by the next picture, so a stream's drawing never waits for
    // the server. Older than a few pictures it is asked for again.
    bool geometryPending_ = false;
    unsigned int geometrySequence_ = 0;
    uint32_t geometryWindow_ = 0;
    std::chrono::steady_clock::time_point geometryAsked_;
    SwsContext *sws_ = nullptr;
    int swsKey_[5] = {};
    Colour swsColour_;
    PlaneScaler luma_, chroma_;
    std::vector<uint8_t> planes_; // the picture at the window's size, 4:2:2
};

// Hue rotation of 8-bit chroma planes (w x h each), in place.
void rotateHue(uint8_t *u, int uStride, uint8_t *v, int vStride, int w, int h, int hue);

} // namespace kessa::play
