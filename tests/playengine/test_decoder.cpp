// The play engine's decoder against a plain libavcodec decode of the same
// access units: the simulator's own streams, their loops played several
// times over (each key frame repeats its parameter sets) and streams whose
// picture size changes and changes back. Every picture must be the same,
// size and planes.
#include "Decoder.h"
#include "FrameScanner.h"

#include "DevSim.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace devsim {
// The simulator's loop of pictures carrying a block code (Video.cpp).
std::shared_ptr<const VideoLoop> markedVideoLoop(int width, int height, Codec codec, int fps, int mark);
}

namespace {

// A decoded picture reduced to its size and one hash, so a whole run of pictures can be kept and
// compared after the decoder has reused or freed its frames.
struct Picture {
    int width = 0, height = 0;
    uint64_t hash = 0;
    bool operator==(const Picture &o) const { return width == o.width && height == o.height && hash == o.hash; }
};

// Folds the samples in plane and row order into the hash by xor and multiply, so a moved sample
// counts as well as a changed one. Only the visible width of each row is read, because the padding
// up to linesize may differ between two decodes of the same picture. It expects 8-bit planar
// 4:2:0.
Picture pictureOf(const AVFrame *f)
{
    Picture p{f->width, f->height, 1469598103934665603ull};
    for (int plane = 0; plane < 3; ++plane) {
        // Chroma is halved rounding up: 704x576 gives 352x288, and a width of 5 would give 3.
        const int w = plane ? (f->width + 1) / 2 : f->width;
        const int h = plane ? (f->height + 1) / 2 : f->height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.hash = (p.hash ^ f->data[plane][size_t(y) * size_t(f->linesize[plane]) + size_t(x)]) *
                         1099511628211ull;
    }
    return p;
}

std::vector<Picture> plainDecode(const std::vector<const devsim::EncodedFrame *> &units, bool h265)
{
    const AVCodec *codec = avcodec_find_decoder(h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    AVCodecContext *ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    EXPECT_EQ(avcodec_open2(ctx, codec, nullptr), 0);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    std::vector<Picture> out;
    // One buffer serves every packet. The packet carries no reference-counted buffer, so
    // libavcodec copies the data it needs to keep and the next unit may overwrite it.
    std::vector<uint8_t> bytes;
    auto receive = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            out.push_back(pictureOf(frame));
            av_frame_unref(frame);
        }
    };
    for (const devsim::EncodedFrame *u : units) {
        bytes.assign(u->data.begin(), u->data.end());
        // The decoder may read past the end of the data, so the padding is there, zeroed by
        // resize, while pkt->size below leaves it out.
        bytes.resize(u->data.size() + AV_INPUT_BUFFER_PADDING_SIZE);
        pkt->data = bytes.data();
        pkt->size = int(u->data.size());
        avcodec_send_packet(ctx, pkt);
        receive();
    }
    // A null packet starts draining, which brings out pictures still held back for reordering.
    avcodec_send_packet(ctx, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return out;
}

// Gives the units to the engine's decoder in the same order as plainDecode, with the unit's index
// as its time, and drains it at the end so that both lists cover the whole stream.
std::vector<Picture> engineDecode(const std::vector<const devsim::EncodedFrame *> &units, bool h265)
{
    kessa::play::Decoder decoder;
    EXPECT_TRUE(decoder.ensure(h265 ? kessa::play::kH265 : kessa::play::kH264, 1));
    std::vector<Picture> out;
    const kessa::play::Decoder::Sink sink = [&](AVFrame *f) { out.push_back(pictureOf(f)); };
    int64_t pts = 0;
    for (const devsim::EncodedFrame *u : units)
        decoder.decode(u->data.data(), u->data.size(), pts++, sink);
    decoder.drain(sink);
    return out;
}

struct Segment {
    int width, height, passes;
};

struct Case {
    const char *name;
    devsim::Codec codec;
    std::vector<Segment> segments;
};

TEST(PlayEngineDecoder, EveryPictureAsAPlainDecodeGivesIt)
{
    const std::vector<Case> cases = {
        {"H.264, its loop three times over", devsim::Codec::H264, {{704, 576, 3}}},
        {"H.265, its loop three times over", devsim::Codec::H265, {{352, 288, 3}}},
        {"H.264, the size changes and changes back", devsim::Codec::H264, {{704, 576, 1}, {352, 288, 1}, {704, 576, 2}}},
        {"H.265, the size changes and changes back", devsim::Codec::H265, {{352, 288, 1}, {704, 576, 1}, {352, 288, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the loops alive: units holds bare pointers to their frames, repeated once for each
        // pass.
        std::vector<std::shared_ptr<const devsim::VideoLoop>> loops;
        std::vector<const devsim::EncodedFrame *> units;
        for (const Segment &s : c.segments) {
            auto loop = devsim::markedVideoLoop(s.width, s.height, c.codec, 25, 0x123);
            ASSERT_TRUE(loop && !loop->frames.empty());
            for (int pass = 0; pass < s.passes; ++pass)
                for (const devsim::EncodedFrame &f : loop->frames)
                    units.push_back(&f);
            loops.push_back(std::move(loop));
        }
        const bool h265 = c.codec == devsim::Codec::H265;
        const std::vector<Picture> plain = plainDecode(units, h265);
        const std::vector<Picture> engine = engineDecode(units, h265);
        // One picture per unit is what lets segmentStart, counted in units, index the pictures
        // below.
        ASSERT_EQ(plain.size(), units.size());
        ASSERT_EQ(engine.size(), plain.size());
        size_t segmentStart = 0;
        for (const Segment &s : c.segments) {
            // Each segment's pictures at its own size.
            EXPECT_EQ(engine[segmentStart].width, s.width);
            EXPECT_EQ(engine[segmentStart].height, s.height);
            // The reference's offset in the segments is also its index in loops, filled in the
            // same order. With loops of n frames and passes 1, 1 and 2, the segments start at 0, n
            // and 2n.
            segmentStart += loops[&s - c.segments.data()]->frames.size() * size_t(s.passes);
        }
        for (size_t i = 0; i < plain.size(); ++i)
            ASSERT_TRUE(engine[i] == plain[i]) << "picture " << i;
    }
}

} // namespace
