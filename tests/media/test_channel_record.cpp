// A decode channel's record files over a simulated camera's stream: AVI for
// the maker's H.264, a raw ".h265" after the switch, raw files for other
// makers, and the held chunk.
#include "../players/VideoPackets.h"
#include "media/CDecodeSoftChannel.h"

#include "SimCamera.h"
#include "../devsim/DecodeCheck.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kessa;
namespace fs = std::filesystem;

namespace {

// The folder carries the process id, so test processes running at the same time don't share it.
// What an earlier call left is removed and nothing is created: the recorder has to make the
// missing folders itself.
std::string tempDir(const char* name)
{
    const fs::path dir = fs::temp_directory_path() / ("kessa_rec_" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    return dir.string();
}

// A file that can't be opened gives an empty vector, so a missing recording shows up as a failed
// comparison and not as an exception.
std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using kessa_test::videoPacketsOf;

// The range is half open, so concat(cam, 0, half) and concat(cam, half, size) cover the stream
// with no gap and no shared chunk.
std::vector<uint8_t> concat(const CameraFrames& cam, size_t from, size_t to)
{
    std::vector<uint8_t> all;
    for (size_t i = from; i < to; ++i)
        all.insert(all.end(), cam.frames[i].first.begin(), cam.frames[i].first.end());
    return all;
}

} // namespace

TEST(ChannelRecord, MakerH264BecomesAnAviFromTheFirstKeyFrame)
{
    const CameraFrames cam = captureCamera(60, "127.0.0.93");
    // The channel is never opened, so vendor type and frame parser are set by hand: recording
    // needs no open player.
    CDecodeSoftChannel channel(60);
    channel.setStreamVendor(0);
    channel.OpenFrameParser();
    const std::string path = tempDir("h264") + "/1/20261219064500000.avi";
    // Start in the middle of a group of pictures: frames before the next key frame stay out.
    size_t startAt = 0;
    while (cam.frames[startAt].second != KESSA_FRAME_VIDEO)
        ++startAt;
    ++startAt;
    for (size_t i = 0; i < startAt; ++i)
        channel.InputData(cam.frames[i].first.data(), uint32_t(cam.frames[i].first.size()));
    ASSERT_TRUE(channel.StartRecord(path.c_str()));
    EXPECT_TRUE(channel.IsRecording());
    int expected = 0;
    bool key = false;
    for (size_t i = startAt; i < cam.frames.size(); ++i) {
        // Once a key frame has been seen the flag stays set. Sound isn't counted, because the sum
        // is compared with the file's video packets: video, audio, key, video, audio, video gives
        // 3.
        key = key || cam.frames[i].second == KESSA_FRAME_KEY;
        if (key && cam.frames[i].second != KESSA_FRAME_AUDIO)
            ++expected;
        channel.InputData(cam.frames[i].first.data(), uint32_t(cam.frames[i].first.size()));
    }
    ASSERT_GT(expected, 0);
    // Starts as the opposite of the expected answer, so a StopRecord that doesn't write the flag
    // is noticed.
    bool h265 = true;
    EXPECT_TRUE(channel.StopRecord(&h265));
    EXPECT_FALSE(h265);
    EXPECT_FALSE(channel.IsRecording());
    EXPECT_FALSE(channel.StopRecord(&h265)) << "nothing open any more";
    EXPECT_EQ(videoPacketsOf(path), expected);
}

TEST(ChannelRecord, MakerH265SwitchesToARawH265File)
{
    const CameraFrames cam = captureCamera(30, "127.0.0.94", devsim::Family::Maker, devsim::Codec::H265);
    CDecodeSoftChannel channel(61);
    channel.setStreamVendor(0);
    channel.OpenFrameParser();
    // The dot in the folder name pins down that just the file's own ending is swapped:
    // h265.2/1/20261219064500000.avi has to become h265.2/1/20261219064500000.h265.
    const std::string dir = tempDir("h265.2") + "/1";
    ASSERT_TRUE(channel.StartRecord((dir + "/20261219064500000.avi").c_str()));
    for (const auto& [data, kind] : cam.frames)
        channel.InputData(data.data(), uint32_t(data.size()));
    bool h265 = false;
    EXPECT_TRUE(channel.StopRecord(&h265));
    EXPECT_TRUE(h265);
    EXPECT_FALSE(fs::exists(dir + "/20261219064500000.avi"));
    const auto raw = readFile(dir + "/20261219064500000.h265");
    ASSERT_FALSE(raw.empty());
    // Decodable: the payloads behind the private headers are H.265 pictures.
    DecodeCheck decoder(true);
    int pictures = 0;
    size_t at = 0;
    PrivateHeadInfo info;
    // Each header tells where the next one starts: its own size plus the payload length. The walk
    // ends at the first bytes that don't parse, so a damaged or cut record leaves the position
    // short of the file size.
    while (at < raw.size() && parsePrivateHead(raw.data() + at, raw.size() - at, &info)) {
        if (info.kind != KESSA_FRAME_AUDIO)
            pictures += decoder.feed(raw.data() + at + info.headSize, info.payloadLength);
        at += info.headSize + info.payloadLength;
    }
    EXPECT_EQ(at, raw.size()) << "the whole stream, its last chunk included";
    EXPECT_GT(pictures, 0);
}

TEST(ChannelRecord, OtherMakersRecordRawToEveryKindWithTheLastChunk)
{
    const CameraFrames cam = captureCamera(20, "127.0.0.95", devsim::Family::HcNet);
    CDecodeSoftChannel channel(62);
    channel.setStreamVendor(2);
    const std::string dir = tempDir("v2.0");
    const std::string first = dir + "/1/a.h264", motion = dir + "/Motion/1/a.h264", second = dir + "/1/b.h264";
    ASSERT_TRUE(channel.StartRecord(first.c_str()));
    ASSERT_TRUE(channel.StartMotionRecord(motion.c_str()));
    // Starting a kind that is already recording stops it and answers false, so a third call is
    // needed to record again. No input came in between, so the motion file still holds the stream
    // from its first chunk.
    EXPECT_FALSE(channel.StartMotionRecord(motion.c_str())) << "a second start closes the kind";
    ASSERT_TRUE(channel.StartMotionRecord(motion.c_str()));
    const size_t half = cam.frames.size() / 2;
    for (size_t i = 0; i < half; ++i)
        channel.InputData(cam.frames[i].first.data(), uint32_t(cam.frames[i].first.size()));
    bool h265 = true;
    EXPECT_TRUE(channel.StopRecord(&h265));
    EXPECT_FALSE(h265);
    EXPECT_EQ(readFile(first), concat(cam, 0, half)) << "the held chunk is written at stop";
    ASSERT_TRUE(channel.StartRecord(second.c_str()));
    for (size_t i = half; i < cam.frames.size(); ++i)
        channel.InputData(cam.frames[i].first.data(), uint32_t(cam.frames[i].first.size()));
    EXPECT_TRUE(channel.StopRecord(&h265));
    // Motion recording ran on while the normal file was stopped and replaced, so it has to hold
    // both halves.
    EXPECT_TRUE(channel.StopMotionRecord(&h265));
    EXPECT_EQ(readFile(second), concat(cam, half, cam.frames.size())) << "no chunk of the first file";
    EXPECT_EQ(readFile(motion), concat(cam, 0, cam.frames.size()));
}

TEST(ChannelRecord, PathsThatDoNotFitOrCannotBeMadeFail)
{
    CDecodeSoftChannel channel(63);
    channel.setStreamVendor(2);
    const std::string base = tempDir("paths");
    // With its ending the name has 305 characters, above the 255 bytes that common Linux file
    // systems allow for one name.
    EXPECT_FALSE(channel.StartRecord((base + "/" + std::string(300, 'x') + ".h264").c_str()));
    EXPECT_FALSE(channel.StartRecord(nullptr));
    fs::create_directories(base);
    // A plain file now stands where the recorder would need a folder, so "file/1" can't be
    // created.
    std::ofstream(base + "/file") << "x";
    EXPECT_FALSE(channel.StartAlarmRecord((base + "/file/1/a.h264").c_str()));
    EXPECT_FALSE(channel.IsAlarmRecording());
}
