// Reading a written recording back: the video packets libavformat finds.
#pragma once

extern "C" {
#include <libavformat/avformat.h>
}

#include <functional>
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

// Opens the file and hands each packet of its video stream to each; opened
// (fmt, video stream index) runs first and may refuse. False when the file
// does not open or opened refused.
inline bool readVideoPackets(const std::string& path, const std::function<bool(AVFormatContext*, int)>& opened,
                             const std::function<void(AVPacket*)>& each)
{
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) != 0)
        return false;
    avformat_find_stream_info(fmt, nullptr);
    const int video = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const bool ok = !opened || opened(fmt, video);
    if (ok) {
        AVPacket* pkt = av_packet_alloc();
        while (av_read_frame(fmt, pkt) >= 0) {
            if (pkt->stream_index == video)
                each(pkt);
            av_packet_unref(pkt);
        }
        av_packet_free(&pkt);
    }
    avformat_close_input(&fmt);
    return ok;
}

} // namespace kessa_test
