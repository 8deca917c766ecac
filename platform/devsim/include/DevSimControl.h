// What simulated devices did with device-control commands: the talk audio
// they received and how they answer it. Tests read and script it here; the
// simulator's talk streams feed it.
#ifndef DEVSIM_CONTROL_H
#define DEVSIM_CONTROL_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace devsim {

// The talk audio one device received since the last clear.
struct TalkRecord {
    std::vector<std::vector<uint8_t>> frames;  // each frame as sent, header included (the last 256)
    std::vector<int16_t> pcm;                  // decoded samples of the well-formed frames (the last 80,000)
    int framesReceived = 0;                    // all frames, well-formed or not
    int malformed = 0;                         // frames whose header or length is wrong
};

// How a device answers each talk frame it receives.
enum class TalkAnswer {
    Echo,  // the frame itself
    Tone,  // a frame of 320 A-law samples of the device's own 400 Hz tone
};

TalkRecord talkRecord(int deviceId);
void clearTalkRecord(int deviceId);
void setTalkAnswer(int deviceId, TalkAnswer answer);   // Echo by default

// How long one second of a cruise point's stay lasts on the simulated
// devices, in ms (tests shorten it); 1,000 by default.
void setCruiseSecondMs(int ms);
int cruiseSecondMs();

struct ChannelProfile;
// Makes the channel a fisheye camera of mode 1 whose circle is inscribed in
// its main picture.
void addFisheyeLens(ChannelProfile& channel);

// Decodes a talk frame (00 00 01, marker F0/FA, codec, 02, 16-bit length,
// data): codec 14 A-law, 10 mu-law, 7 16-bit PCM bytes each lowered by 128.
// False for a malformed frame.
bool decodeTalkFrame(const uint8_t* data, size_t len, std::vector<int16_t>* pcm);

} // namespace devsim

#endif
