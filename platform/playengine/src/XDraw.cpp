#include "XDraw.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <xcb/shm.h>
#include <xcb/xcb.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace kessa::play {

namespace {
constexpr size_t kSlack = 256;
int evenRows(int h) { return (h + 1) & ~1; }
std::mutex g_xMutex;
std::shared_ptr<XConnection> g_x;
} // namespace

std::shared_ptr<XConnection> XConnection::get()
{
    std::lock_guard<std::mutex> lock(g_xMutex);
    if (g_x && !g_x->broken())
        return g_x;
    g_x.reset();
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
        return nullptr;
    auto x = std::shared_ptr<XConnection>(new XConnection);
    x->c_ = xcb_connect(nullptr, nullptr);
    if (!x->c_ || xcb_connection_has_error(x->c_))
        return nullptr;
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(x->c_, &xcb_shm_id);
    if (!ext || !ext->present)
        return nullptr;
    const xcb_setup_t *setup = xcb_get_setup(x->c_);
    xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup);
    for (; it.rem; xcb_format_next(&it))
        x->formats_.emplace_back(it.data->depth, it.data->bits_per_pixel);
    g_x = x;
    return g_x;
}

XConnection::~XConnection()
{
    if (c_)
        xcb_disconnect(c_);
}

bool XConnection::broken() const { return !c_ || xcb_connection_has_error(c_); }

int XConnection::bitsPerPixel(int depth) const
{
    for (const auto &f : formats_)
        if (f.first == depth)
            return f.second;
    return 0;
}

WindowDrawer::WindowDrawer(std::shared_ptr<XConnection> x) : x_(std::move(x)) {}

WindowDrawer::~WindowDrawer()
{
    if (putPending_ && !x_->broken())
        xcb_discard_reply(x_->conn(), putSequence_);
    if (geometryPending_ && !x_->broken())
        xcb_discard_reply(x_->conn(), geometrySequence_);
    if (gc_ && !x_->broken())
        xcb_free_gc(x_->conn(), gc_);
    releaseShm();
    if (!x_->broken())
        xcb_flush(x_->conn());
    sws_freeContext(sws_);
}

void WindowDrawer::releaseShm()
{
    if (seg_ && !x_->broken())
        xcb_shm_detach(x_->conn(), seg_);
    seg_ = 0;
    if (shmAddr_)
        shmdt(shmAddr_);
    shmAddr_ = nullptr;
    shmBytes_ = 0;
}

bool WindowDrawer::ensureShm(size_t bytes)
{
    if (shmAddr_ && shmBytes_ >= bytes)
        return true;
    releaseShm();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void *addr = shmat(id, nullptr, 0);
    if (addr == reinterpret_cast<void *>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    xcb_connection_t *c = x_->conn();
    const uint32_t seg = xcb_generate_id(c);
    xcb_generic_error_t *err = xcb_request_check(c, xcb_shm_attach_checked(c, seg, uint32_t(id), 0));
    // Marked for removal now: it goes away once both sides have detached.
    shmctl(id, IPC_RMID, nullptr);
    if (err) {
        std::free(err);
        shmdt(addr);
        return false;
    }
    seg_ = seg;
    shmAddr_ = static_cast<uint8_t *>(addr);
    shmBytes_ = bytes;
    return true;
}

void rotateHue(uint8_t *u, int uStride, uint8_t *v, int vStride, int w, int h, int hue)
{
    const double a = (hue - 64) / 64.0 * M_PI;
    const int ca = int(std::lround(std::cos(a) * 256)), sa = int(std::lround(std::sin(a) * 256));
    for (int y = 0; y < h; ++y) {
        uint8_t *pu = u + y * uStride, *pv = v + y * vStride;
        for (int x = 0; x < w; ++x) {
            const int du = pu[x] - 128, dv = pv[x] - 128;
            const int nu = 128 + ((du * ca - dv * sa) >> 8), nv = 128 + ((du * sa + dv * ca) >> 8);
            pu[x] = uint8_t(nu < 0 ? 0 : nu > 255 ? 255 : nu);
            pv[x] = uint8_t(nv < 0 ? 0 : nv > 255 ? 255 : nv);
        }
    }
}

// The conversion context of the last picture's sizes, format and colour,
// made again only when one of them changes.
SwsContext *WindowDrawer::context(int sw, int sh, int format, int w, int h, const Colour &colour)
{
    const int key[5] = {sw, sh, format, w, h};
    if (!sws_ || std::memcmp(key, swsKey_, sizeof key) != 0) {
        sws_freeContext(sws_);
        sws_ = sws_getContext(sw, sh, AVPixelFormat(format), w, h, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                              nullptr);
        if (!sws_)
            return nullptr;
        std::memcpy(swsKey_, key, sizeof key);
        swsColour_ = Colour{}; // a new context starts neutral
    }
    if (std::memcmp(&swsColour_, &colour, sizeof colour) != 0) {
        int *invTable, *table, srcRange, dstRange, b, ct, s;
        if (sws_getColorspaceDetails(sws_, &invTable, &srcRange, &table, &dstRange, &b, &ct, &s) >= 0) {
            b = (colour.brightness - 64) * (1 << 16) / 128;
            ct = colour.contrast * (1 << 16) / 64;
            s = colour.saturation * (1 << 16) / 64;
            sws_setColorspaceDetails(sws_, invTable, srcRange, table, dstRange, b, ct, s);
        }
        swsColour_ = colour;
    }
    return sws_;
}

bool WindowDrawer::convert(const AVFrame *f, int sx, int sy, int sw, int sh, const Colour &colour, int w, int h,
                           uint8_t *dst)
{
    const bool planar420 = f->format == AV_PIX_FMT_YUV420P || f->format == AV_PIX_FMT_YUVJ420P;
    uint8_t *out[4] = {dst, nullptr, nullptr, nullptr};
    int outStride[4] = {w * 4, 0, 0, 0};
    if (!planar420) {
        SwsContext *sws = context(sw, sh, f->format, w, h, colour);
        if (!sws)
            return false;
        const uint8_t *src[4] = {f->data[0], f->data[1], f->data[2], f->data[3]};
        sws_scale(sws, src, f->linesize, 0, sh, out, outStride);
        return true;
    }
    // Scaling the planes first is several times cheaper than scaling into
    // packed colour; the conversion at the window's size is then unscaled.
    // The chroma keeps one row per output row (4:2:2), as the one scaling
    // conversion had it: colour edges across rows stay as sharp.
    // libswscale's unscaled conversion is vectorised for an even number of
    // rows only (an odd one takes its whole scaler): an odd window gets its
    // last row once more below it, which the put leaves out.
    const int rows = evenRows(h);
    const int cw = (w + 1) / 2;
    const int csw = (sw + 1) / 2, csh = (sh + 1) / 2;
    // A chroma column stands for two of the window's columns (the last one
    // of an odd width for one and the one beyond), a row for one row; a
    // source chroma sample for two source pixels each way.
    if (!luma_.configure(sw, sh, w, h) || !chroma_.configure(csw, csh, cw, h, double(sw) / w, sh / (2.0 * h)))
        return false;
    const size_t lumaBytes = size_t(w) * rows, chromaBytes = size_t(cw) * rows;
    // The vectorised conversion reads a little beyond the last row.
    planes_.resize(lumaBytes + 2 * chromaBytes + kSlack);
    uint8_t *py = planes_.data(), *pu = py + lumaBytes, *pv = pu + chromaBytes;
    luma_.scale(f->data[0] + sy * f->linesize[0] + sx, f->linesize[0], py, w);
    chroma_.scale(f->data[1] + (sy / 2) * f->linesize[1] + sx / 2, f->linesize[1], pu, cw);
    chroma_.scale(f->data[2] + (sy / 2) * f->linesize[2] + sx / 2, f->linesize[2], pv, cw);
    if (colour.hue != 64)
        rotateHue(pu, cw, pv, cw, cw, h, colour.hue);
    if (rows != h)
        for (const auto &[plane, width] : {std::pair{py, w}, std::pair{pu, cw}, std::pair{pv, cw}})
            std::memcpy(plane + size_t(width) * h, plane + size_t(width) * (h - 1), size_t(width));
    const int format = f->format == AV_PIX_FMT_YUVJ420P ? AV_PIX_FMT_YUVJ422P : AV_PIX_FMT_YUV422P;
    SwsContext *sws = context(w, rows, format, w, rows, colour);
    if (!sws)
        return false;
    const uint8_t *src[4] = {py, pu, pv, nullptr};
    const int srcStride[4] = {w, cw, cw, 0};
    sws_scale(sws, src, srcStride, 0, rows, out, outStride);
    return true;
}

size_t WindowDrawer::convertedBytes(int w, int h) { return size_t(w) * size_t(evenRows(h)) * 4 + kSlack; }

void WindowDrawer::settlePut()
{
    if (!putPending_)
        return;
    putPending_ = false;
    xcb_void_cookie_t cookie{putSequence_};
    if (xcb_generic_error_t *err = xcb_request_check(x_->conn(), cookie)) {
        std::free(err);
        if (gc_)
            xcb_free_gc(x_->conn(), gc_);
        gc_ = 0;
        gcWindow_ = 0;
    }
}

bool WindowDrawer::draw(uint32_t window, const AVFrame *f, const Region &region, const Colour &colour)
{
    if (x_->broken() || !window || !f)
        return false;
    xcb_connection_t *c = x_->conn();
    // A geometry reply also tells that the server has handled the last put
    // (asked for after it): the shared segment is free to be written again,
    // and that put's check costs no round trip of its own.
    constexpr auto kFresh = std::chrono::milliseconds(100);
    const auto now = std::chrono::steady_clock::now();
    xcb_get_geometry_reply_t *geo = nullptr;
    if (geometryPending_) {
        geometryPending_ = false;
        if (geometryWindow_ == window && now - geometryAsked_ < kFresh)
            geo = xcb_get_geometry_reply(c, xcb_get_geometry_cookie_t{geometrySequence_}, nullptr);
        else
            xcb_discard_reply(c, geometrySequence_);
    }
    if (!geo)
        geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    settlePut();
    if (!geo)
        return false; // not a window (or gone)
    const int w = geo->width, h = geo->height, depth = geo->depth;
    std::free(geo);
    if (w <= 0 || h <= 0 || x_->bitsPerPixel(depth) != 32)
        return false;
    if (!ensureShm(convertedBytes(w, h)))
        return false;
    if (gcWindow_ != window) {
        if (gc_)
            xcb_free_gc(c, gc_);
        gc_ = xcb_generate_id(c);
        xcb_create_gc(c, gc_, window, 0, nullptr);
        gcWindow_ = window;
    }

    // Source rectangle: the display region (even-aligned for 4:2:0) or all.
    const bool planar420 = f->format == AV_PIX_FMT_YUV420P || f->format == AV_PIX_FMT_YUVJ420P;
    int sx = 0, sy = 0, sw = f->width, sh = f->height;
    if (region.enabled && planar420) {
        const int l = std::max(0, std::min(region.left, f->width)) & ~1;
        const int t = std::max(0, std::min(region.top, f->height)) & ~1;
        const int r = std::max(0, std::min(region.right, f->width));
        const int b = std::max(0, std::min(region.bottom, f->height));
        if (r - l >= 2 && b - t >= 2) {
            sx = l;
            sy = t;
            sw = r - l;
            sh = b - t;
        }
    }
    if (!convert(f, sx, sy, sw, sh, colour, w, h, shmAddr_))
        return false;
    const xcb_void_cookie_t put =
        xcb_shm_put_image_checked(c, window, gc_, uint16_t(w), uint16_t(h), 0, 0, uint16_t(w), uint16_t(h), 0, 0,
                                  uint8_t(depth), XCB_IMAGE_FORMAT_Z_PIXMAP, 0, seg_, 0);
    putPending_ = true;
    putSequence_ = put.sequence;
    geometryPending_ = true;
    geometrySequence_ = xcb_get_geometry(c, window).sequence;
    geometryWindow_ = window;
    geometryAsked_ = now;
    xcb_flush(c);
    return true;
}

} // namespace kessa::play
