// libavcodec decoding of H.264 and H.265 access units or plain Annex-B bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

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
    // The parameter sets of an access unit that repeat, byte for byte, the
    // last ones the decoder was given are left out: decoded again they
    // would change nothing, yet the H.264 decoder makes a new picture
    // parameter set of some 170 KB at every key frame (and the one it
    // replaces stays in the thread's heap). Writes the access unit without
    // them to out (room for length bytes) and returns its length.
    size_t withoutRepeatedParameterSets(const uint8_t *data, size_t length, uint8_t *out);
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
    // The parameter-set units of the last access unit that had any, in order.
    std::vector<uint8_t> parameterSets_;
    // Scratch of withoutRepeatedParameterSets.
    struct Unit {
        size_t begin, end, payload; // payload: the byte after the start code
        bool parameterSet = false;
    };
    std::vector<Unit> units_;
    std::vector<uint8_t> seenSets_;
};

} // namespace kessa::play
