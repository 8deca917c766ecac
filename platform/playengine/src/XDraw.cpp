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

void rotateHue(const AVFrame *f, int hue, std::vector<uint8_t> &buf, uint8_t *planes[2], int strides[2])
{
    const int cw = (f->width + 1) / 2, ch = (f->height + 1) / 2;
    buf.resize(size_t(cw) * ch * 2);
    const double a = (hue - 64) / 64.0 * M_PI;
    const int ca = int(std::lround(std::cos(a) * 256)), sa = int(std::lround(std::sin(a) * 256));
    uint8_t *u = buf.data(), *v = buf.data() + size_t(cw) * ch;
    for (int y = 0; y < ch; ++y) {
        const uint8_t *su = f->data[1] + y * f->linesize[1], *sv = f->data[2] + y * f->linesize[2];
        for (int x = 0; x < cw; ++x) {
            const int du = su[x] - 128, dv = sv[x] - 128;
            const int nu = 128 + ((du * ca - dv * sa) >> 8), nv = 128 + ((du * sa + dv * ca) >> 8);
            u[y * cw + x] = uint8_t(nu < 0 ? 0 : nu > 255 ? 255 : nu);
            v[y * cw + x] = uint8_t(nv < 0 ? 0 : nv > 255 ? 255 : nv);
        }
    }
    planes[0] = u;
    planes[1] = v;
    strides[0] = strides[1] = cw;
}

bool WindowDrawer::draw(uint32_t window, const AVFrame *f, const Region &region, const Colour &colour)
{
    if (x_->broken() || !window || !f)
        return false;
    xcb_connection_t *c = x_->conn();
    xcb_get_geometry_reply_t *geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geo)
        return false; // not a window (or gone)
    const int w = geo->width, h = geo->height, depth = geo->depth;
    std::free(geo);
    if (w <= 0 || h <= 0 || x_->bitsPerPixel(depth) != 32)
        return false;
    if (!ensureShm(size_t(w) * h * 4))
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
    const uint8_t *src[4] = {f->data[0], f->data[1], f->data[2], f->data[3]};
    int srcStride[4] = {f->linesize[0], f->linesize[1], f->linesize[2], f->linesize[3]};
    uint8_t *rotated[2];
    int rotatedStride[2];
    if (planar420 && colour.hue != 64) {
        rotateHue(f, colour.hue, chroma_, rotated, rotatedStride);
        src[1] = rotated[0];
        src[2] = rotated[1];
        srcStride[1] = rotatedStride[0];
        srcStride[2] = rotatedStride[1];
    }
    if (planar420) {
        src[0] += sy * srcStride[0] + sx;
        src[1] += (sy / 2) * srcStride[1] + sx / 2;
        src[2] += (sy / 2) * srcStride[2] + sx / 2;
    }
    SwsContext *prev = sws_;
    sws_ = sws_getCachedContext(sws_, sw, sh, AVPixelFormat(f->format), w, h, AV_PIX_FMT_BGRA,
                                SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_)
        return false;
    if (sws_ != prev || !swsColourSet_ || std::memcmp(&swsColour_, &colour, sizeof colour) != 0) {
        int *invTable, *table, srcRange, dstRange, b, ct, s;
        if (sws_getColorspaceDetails(sws_, &invTable, &srcRange, &table, &dstRange, &b, &ct, &s) >= 0) {
            b = (colour.brightness - 64) * (1 << 16) / 128;
            ct = colour.contrast * (1 << 16) / 64;
            s = colour.saturation * (1 << 16) / 64;
            sws_setColorspaceDetails(sws_, invTable, srcRange, table, dstRange, b, ct, s);
        }
        swsColour_ = colour;
        swsColourSet_ = true;
    }
    uint8_t *dst[4] = {shmAddr_, nullptr, nullptr, nullptr};
    int dstStride[4] = {w * 4, 0, 0, 0};
    sws_scale(sws_, src, srcStride, 0, sh, dst, dstStride);

    xcb_generic_error_t *err = xcb_request_check(
        c, xcb_shm_put_image_checked(c, window, gc_, uint16_t(w), uint16_t(h), 0, 0, uint16_t(w), uint16_t(h), 0,
                                     0, uint8_t(depth), XCB_IMAGE_FORMAT_Z_PIXMAP, 0, seg_, 0));
    if (err) {
        std::free(err);
        xcb_free_gc(c, gc_);
        gc_ = 0;
        gcWindow_ = 0;
        return false;
    }
    return true;
}

} // namespace kessa::play
