// libavcodec decoding of H.264 and H.265 access units or plain Annex-B bytes.
#pragma once

#include <cstdint>
#include <functional>

struct AVBufferRef;
struct AVCodecContext;
struct AVCodecParserContext;
struct AVFrame;
struct AVPacket;

namespace kessa::play {

class Decoder {
public:
    using Sink = std::function<void(AVFrame *)>;
    ~Decoder();
    // (Re)opens for the codec when it or the thread count changed.
    bool ensure(int codec, int threads);
    // One access unit; pts comes back on the frames it produces.
    bool decode(const uint8_t *data, size_t length, int64_t pts, const Sink &sink);
    // Plain Annex-B bytes, split into access units by the parser.
    bool decodeRaw(const uint8_t *data, size_t length, int64_t &nextPts, const Sink &sink);
    // Pictures still held by the decoder, then ready for new input.
    void drain(const Sink &sink);
    void flush();
    int codec() const { return codec_; }

private:
    void close();
    bool receive(const Sink &sink);
    AVCodecContext *ctx_ = nullptr;
    AVCodecParserContext *parser_ = nullptr;
    AVPacket *pkt_ = nullptr;
    AVFrame *frame_ = nullptr;
    // The packets' bytes, handed to the decoder as a counted buffer: given
    // plain bytes it would allocate and copy a buffer of its own for every
    // frame. Reused once the decoder has let go of it.
    AVBufferRef *packetBuffer_ = nullptr;
    int codec_ = -1, threads_ = 0;
};

} // namespace kessa::play
