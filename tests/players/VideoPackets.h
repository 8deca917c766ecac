// Reading a written recording back: the video packets libavformat finds.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include <string>

namespace kessa_test {

// Video packets libavformat reads from the file; -1 when it does not open.
inline int videoPacketsOf(const std::string& path)
{
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) != 0)
        return -1;
    avformat_find_stream_info(fmt, nullptr);
    int packets = 0;
    AVPacket* pkt = av_packet_alloc();
    while (av_read_frame(fmt, pkt) >= 0) {
        if (fmt->streams[pkt->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            ++packets;
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    avformat_close_input(&fmt);
    return packets;
}

} // namespace kessa_test
