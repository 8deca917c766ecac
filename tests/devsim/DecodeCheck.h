// Test helper: decodes an Annex-B access unit stream with libavcodec.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>
#include <vector>

// Turns H.264 or H.265 access units into pictures and counts them, so that a test can tell whether
// a stream really decodes. The constructor opens one decoder, and the same context, frame and
// packet serve every call until the destructor frees them. Units go in through feed in stream
// order, because later pictures may refer to earlier ones, and flush comes last.
class DecodeCheck {
public:
    explicit DecodeCheck(bool h265)
    {
        codec_ = avcodec_find_decoder(h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
        ctx_ = avcodec_alloc_context3(codec_);
        ctx_->thread_count = 1;
        avcodec_open2(ctx_, codec_, nullptr);
        frame_ = av_frame_alloc();
        pkt_ = av_packet_alloc();
    }
    ~DecodeCheck()
    {
        av_packet_free(&pkt_);
        av_frame_free(&frame_);
        avcodec_free_context(&ctx_);
    }
    // Feeds one access unit; returns the number of pictures that came out.
    int feed(const uint8_t* data, size_t n)
    {
        // The copy gives the decoder zeroed padding behind the unit, as libavcodec may read past
        // the end; the packet size stays n.
        std::vector<uint8_t> buf(data, data + n);
        buf.resize(n + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        pkt_->data = buf.data();
        pkt_->size = int(n);
        int out = 0;
        if (avcodec_send_packet(ctx_, pkt_) < 0) {
            ++errors;
            return 0;
        }
        while (avcodec_receive_frame(ctx_, frame_) == 0) {
            width = frame_->width;
            height = frame_->height;
            ++out;
            ++pictures;
        }
        return out;
    }
    int flush()
    {
        // A null packet starts draining, which brings out pictures still held back for reordering.
        avcodec_send_packet(ctx_, nullptr);
        int out = 0;
        while (avcodec_receive_frame(ctx_, frame_) == 0) {
            ++out;
            ++pictures;
        }
        return out;
    }
    int width = 0, height = 0, pictures = 0, errors = 0;

private:
    const AVCodec* codec_ = nullptr;
    AVCodecContext* ctx_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* pkt_ = nullptr;
};
