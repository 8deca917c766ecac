#include "Decoder.h"

#include "FrameScanner.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace kessa::play {

Decoder::~Decoder() { close(); }

void Decoder::close()
{
    av_parser_close(parser_);
    parser_ = nullptr;
    avcodec_free_context(&ctx_);
    av_packet_free(&pkt_);
    av_frame_free(&frame_);
    av_buffer_unref(&packetBuffer_);
    codec_ = -1;
}

bool Decoder::ensure(int codec, int threads)
{
    if (ctx_ && codec == codec_ && threads == threads_)
        return true;
    close();
    const AVCodecID id = codec == kH265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    const AVCodec *dec = avcodec_find_decoder(id);
    if (!dec)
        return false;
    ctx_ = avcodec_alloc_context3(dec);
    pkt_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    parser_ = av_parser_init(id);
    if (!ctx_ || !pkt_ || !frame_ || !parser_) {
        close();
        return false;
    }
    ctx_->thread_count = threads;
    ctx_->thread_type = threads > 1 ? FF_THREAD_FRAME : 0;
    if (threads <= 1)
        ctx_->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(ctx_, dec, nullptr) < 0) {
        close();
        return false;
    }
    codec_ = codec;
    threads_ = threads;
    return true;
}

bool Decoder::receive(const Sink &sink)
{
    for (;;) {
        const int r = avcodec_receive_frame(ctx_, frame_);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        sink(frame_);
        av_frame_unref(frame_);
    }
}

bool Decoder::decode(const uint8_t *data, size_t length, int64_t pts, const Sink &sink)
{
    if (!ctx_ || !length)
        return false;
    av_packet_unref(pkt_);
    const size_t needed = length + AV_INPUT_BUFFER_PADDING_SIZE;
    if (!packetBuffer_ || !av_buffer_is_writable(packetBuffer_) || size_t(packetBuffer_->size) < needed) {
        const size_t had = packetBuffer_ ? size_t(packetBuffer_->size) : 0;
        av_buffer_unref(&packetBuffer_);
        // Some room above this frame: a slightly larger one needs no new buffer.
        packetBuffer_ = av_buffer_alloc(std::max(had, needed + needed / 4));
        if (!packetBuffer_)
            return false;
    }
    std::memcpy(packetBuffer_->data, data, length);
    std::memset(packetBuffer_->data + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    pkt_->buf = av_buffer_ref(packetBuffer_);
    if (!pkt_->buf)
        return false;
    pkt_->data = packetBuffer_->data;
    pkt_->size = int(length);
    pkt_->pts = pts;
    const int r = avcodec_send_packet(ctx_, pkt_);
    av_packet_unref(pkt_);
    const bool ok = receive(sink);
    return r >= 0 && ok;
}

bool Decoder::decodeRaw(const uint8_t *data, size_t length, int64_t &nextPts, const Sink &sink)
{
    if (!ctx_)
        return false;
    bool ok = true;
    while (length > 0) {
        uint8_t *out = nullptr;
        int outSize = 0;
        const int used = av_parser_parse2(parser_, ctx_, &out, &outSize, data, int(length), AV_NOPTS_VALUE,
                                          AV_NOPTS_VALUE, 0);
        if (used < 0)
            return false;
        data += used;
        length -= size_t(used);
        if (outSize > 0)
            ok = decode(out, size_t(outSize), nextPts++, sink) && ok;
    }
    return ok;
}

void Decoder::drain(const Sink &sink)
{
    if (!ctx_)
        return;
    avcodec_send_packet(ctx_, nullptr);
    receive(sink);
    avcodec_flush_buffers(ctx_);
}

void Decoder::flush()
{
    if (ctx_)
        avcodec_flush_buffers(ctx_);
}

} // namespace kessa::play
