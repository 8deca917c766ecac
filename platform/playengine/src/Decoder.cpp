/*
 * Turns H.264 or H.265 bytes into pictures through libavcodec and hands them to a callback.
 * ensure() must have opened a context first; decodeRaw() then cuts a byte stream into access units
 * and passes them to decode(), which copies a unit into a counted buffer, leaves out known
 * parameter sets, sends the packet and runs receive() until the decoder wants more input. The
 * parameter sets last sent are remembered across calls, so whatever resets the decoder has to
 * forget them as well.
 */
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
    parameterSets_.clear();
    codec_ = -1;
}

namespace {

// The next Annex-B start code (00 00 01) at or after `from`; length if none.
size_t nextStart(const uint8_t *data, size_t length, size_t from)
{
    // i stands on the third byte of a possible start code, so memchr can jump from one 01 to the
    // next. In 00 00 00 01 67 it finds index 3 and returns 1, not 0, which is why the caller
    // checks for a leading zero byte.
    for (size_t i = from + 2; i < length; ++i) {
        const void *one = std::memchr(data + i, 1, length - i);
        if (!one)
            break;
        i = size_t(static_cast<const uint8_t *>(one) - data);
        if (data[i - 1] == 0 && data[i - 2] == 0)
            return i - 2;
    }
    return length;
}

} // namespace

size_t Decoder::withoutRepeatedParameterSets(const uint8_t *data, size_t length, uint8_t *out)
{
    size_t code = nextStart(data, length, 0);
    if (code != 0 && !(code == 1 && data[0] == 0)) { // not Annex B: as it is
        std::memcpy(out, data, length);
        return length;
    }
    // The units by their start codes; a unit begins at the zero byte of a
    // four-byte start code, the first one at the start.
    units_.clear();
    seenSets_.clear();
    const bool h265 = codec_ == kH265;
    while (code < length) {
        const size_t begin = units_.empty() ? 0 : (data[code - 1] == 0 ? code - 1 : code);
        if (!units_.empty())
            units_.back().end = begin;
        units_.push_back({begin, length, code + 3});
        if (code + 3 < length) {
            // The type sits in bits 1 to 6 for H.265 and in the low five bits for H.264: 0x40
            // gives 32 and 0x67 gives 7, both parameter sets.
            const int type = h265 ? (data[code + 3] >> 1) & 0x3F : data[code + 3] & 0x1F;
            units_.back().parameterSet = h265 ? (type >= 32 && type <= 34) : (type == 7 || type == 8);
        }
        code = nextStart(data, length, code + 3);
    }
    // Start codes are left out of the comparison, so a set repeated with a three-byte code instead
    // of a four-byte one still matches.
    for (const Unit &u : units_)
        if (u.parameterSet)
            seenSets_.insert(seenSets_.end(), data + u.payload, data + u.end);
    // Repeated only when no other parameter set came between: the decoder
    // then holds exactly these.
    const bool repeated = !seenSets_.empty() && seenSets_ == parameterSets_;
    if (!seenSets_.empty() && !repeated)
        parameterSets_.swap(seenSets_);
    size_t n = 0;
    for (const Unit &u : units_) {
        if (repeated && u.parameterSet)
            continue;
        std::memcpy(out + n, data + u.begin, u.end - u.begin);
        n += u.end - u.begin;
    }
    return n;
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
    // close() copes with pointers that are still null, so one check covers a failure of any of the
    // four.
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
        // The frame is unreferenced right after the call, so a sink that keeps the picture must
        // take its own reference.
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
    // With frame threads the decoder may still hold the last packet's buffer; it is then not
    // writable, and overwriting it would spoil a picture being decoded.
    if (!packetBuffer_ || !av_buffer_is_writable(packetBuffer_) || size_t(packetBuffer_->size) < needed) {
        const size_t had = packetBuffer_ ? size_t(packetBuffer_->size) : 0;
        av_buffer_unref(&packetBuffer_);
        // Some room above this frame: a slightly larger one needs no new buffer.
        packetBuffer_ = av_buffer_alloc(std::max(had, needed + needed / 4));
        if (!packetBuffer_)
            return false;
    }
    length = withoutRepeatedParameterSets(data, length, packetBuffer_->data);
    std::memset(packetBuffer_->data + length, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    if (!length)
        return receive(sink); // parameter sets only, all known
    pkt_->buf = av_buffer_ref(packetBuffer_);
    if (!pkt_->buf)
        return false;
    pkt_->data = packetBuffer_->data;
    pkt_->size = int(length);
    pkt_->pts = pts;
    const int r = avcodec_send_packet(ctx_, pkt_);
    av_packet_unref(pkt_);
    // Runs even when the packet was refused, so pictures finished earlier still reach the sink.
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
        // decode() stands before ok so that a failed unit does not stop the later ones; the result
        // is false if any failed.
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
    // After the null packet the decoder takes no more input until it is flushed.
    avcodec_flush_buffers(ctx_);
    parameterSets_.clear();
}

void Decoder::flush()
{
    if (ctx_)
        avcodec_flush_buffers(ctx_);
    parameterSets_.clear();
}

} // namespace kessa::play
