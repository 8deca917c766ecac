/*
 * Plays one port through one of three player libraries, chosen by the vendor type, and records the
 * incoming stream alongside. open or OpenFile sets the vendor type and the open flag, StartPreview
 * begins play, and InputData hands each chunk to the recorder first and then to the player,
 * holding pictures back while a key frame is awaited. StopPreview has to run before close or
 * CloseFile, because on a port that is no longer open it reaches no player. m_mutex guards the
 * frame parser and the feeding of the recorder, m_renderMutex the question whether the player
 * copies pictures out.
 */
#include "media/CDecodeSoftChannel.h"

#include <fcntl.h>
#include <unistd.h>
#include "api/KessaLog.h"

#include "KessaDeviceRecords.h"
#include "KessaPrivateHead.h"
#include "media/MediaSeams.h"
#include "media/PlayerCalls.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace kessa {

namespace {

// The same source buffer size goes to all three players when a stream is opened.
constexpr uint32_t kStreamBufferBytes = 4096000;
constexpr uint32_t kParserBufferBytes = 1024000;
constexpr uint32_t kDisplayBuffers = 8;

// The stream header PlayCtrl is opened with.
constexpr uint8_t kPlayCtrlHeader[40] = {
    0x34, 0x48, 0x4B, 0x48, 0xFE, 0xB3, 0xD0, 0xD6, 0x08, 0x03, 0x04, 0x20, 0x00, 0x00,
    0x00, 0x00, 0x03, 0x10, 0x01, 0x10, 0x01, 0x10, 0x10, 0x00, 0x80, 0x3E, 0x00, 0x00,
    0x60, 0x01, 0x20, 0x01, 0x11, 0x10, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00};

// Maker families of the common operations.
#define MAKER_LIVE {0, 1, 8, 9}
// Types 5 and 6 take part in opening, playing and closing a file, but not in the operations that
// use the live list. A new type has to be added to each list, literal ones included, whose
// operations it supports.
#define MAKER_FILE {0, 1, 5, 6, 8, 9}

// Each accessor asks playerCalls() anew, so no reference to a function table is kept between
// calls.
const MirelaCalls& M() { return playerCalls().mirela; }
const PlayCtrlCalls& P() { return playerCalls().playctrl; }
const DhplayCalls& D() { return playerCalls().dhplay; }
const FluvioCalls& F() { return playerCalls().fluvio; }

// Given to the dhplay player before it opens a file, so that its file index notice has a valid
// function to call and is dropped.
void fileRefIgnored(int32_t, void*) {}

// What a stream chunk holds, as far as starting a decoder goes.
enum class ChunkKind { Key, Other, Unknown };

// Reads the private frame header of the maker's streams, else the NAL
// units of an Annex-B stream (H.264 IDR or SPS, H.265 IRAP or parameter
// sets start a decoder). Anything else (a container we do not read, bare
// audio) is Unknown and left to the player.
ChunkKind classifyChunk(const uint8_t* data, uint32_t length)
{
    // The private header is tried first because it names the frame kind outright; the search for
    // start codes below is only for chunks without one.
    PrivateHeadInfo head;
    if (parsePrivateHead(data, length, &head))
        return head.kind == KESSA_FRAME_KEY ? ChunkKind::Key : ChunkKind::Other;
    bool annexB = false;
    // Written as i + 3 < length, since length - 3 would wrap to a huge number for chunks shorter
    // than three bytes. A four-byte start code 00 00 00 01 needs no case of its own: it matches
    // one position later.
    for (uint32_t i = 0; i + 3 < length; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1)
            continue;
        annexB = true;
        const uint8_t h = data[i + 3];
        // H.264 keeps the unit type in the low five bits: 0x65 gives 5 (IDR) and 0x67 gives 7
        // (SPS), both enough to start a decoder. A set top bit is the forbidden bit and rules the
        // byte out.
        const int avc = h & 0x1F;
        if ((h & 0x80) == 0 && (avc == 5 || avc == 7))
            return ChunkKind::Key;
        // An H.265 unit header is two bytes, the second 0x01 on a base layer.
        const int hevc = (h >> 1) & 0x3F;
        // H.265 keeps the type in bits 1 to 6: 0x26 gives 19 (an IDR picture) and 0x40 gives 32 (a
        // VPS). The second header byte must be present, hence the extra length check.
        if (i + 4 < length && data[i + 4] == 0x01 && ((hevc >= 16 && hevc <= 21) || (hevc >= 32 && hevc <= 34)))
            return ChunkKind::Key;
        // Together with the ++i of the loop this resumes at the byte after the unit header: from i
        // = 0 with the header at 3, the next position looked at is 4.
        i += 3;
    }
    // Start codes without a starting unit mean a picture that depends on earlier ones; no start
    // code at all means the format was not recognised.
    return annexB ? ChunkKind::Other : ChunkKind::Unknown;
}

// Lets InputData tell a refused audio block, after which no picture is missing, from a refused
// picture. Only audio with the private header is recognised; everything else counts as not audio.
bool isAudioChunk(const uint8_t* data, uint32_t length)
{
    PrivateHeadInfo head;
    return parsePrivateHead(data, length, &head) && head.kind == KESSA_FRAME_AUDIO;
}

} // namespace

CDecodeSoftChannel::CDecodeSoftChannel(int32_t port)
    : CDecodeChannel(port)
{
}

// The calls to StopPreview, CloseFile and close resolve to this class even though they are made
// from a destructor, so a subclass override would not run here.
CDecodeSoftChannel::~CDecodeSoftChannel()
{
    if (m_dataRecordFd >= 0)
        ::close(m_dataRecordFd);
    // Preview is stopped while m_opened is still true, because StopPreview finds its player
    // through openPlayerFor. m_fileOpened then decides which of the two closing calls matches the
    // way the port was opened.
    if (m_opened.load()) {
        StopPreview();
        if (m_fileOpened.load())
            CloseFile();
        else
            close();
    }
    // Done outside the if, so it also runs for a channel that was never opened or has been closed
    // already, and before m_mutex is taken.
    releaseRenderThread();
    std::lock_guard<std::mutex> lock(m_mutex);
    destroyParserLocked();
}

// Looks in the maker list first, and the two flags say whether the caller supports the other
// players at all. Type 5 gives Maker with MAKER_FILE but None with MAKER_LIVE. It does not look at
// m_opened, so it also serves calls that are valid before opening.
CDecodeSoftChannel::Player CDecodeSoftChannel::playerFor(std::initializer_list<int> makerTypes, bool playCtrl,
                                                         bool dhplay) const
{
    const int type = m_vendorType.load();
    if (std::find(makerTypes.begin(), makerTypes.end(), type) != makerTypes.end())
        return Player::Maker;
    if (type == KESSA_VENDOR_HCNET && playCtrl)
        return Player::PlayCtrl;
    if (type == KESSA_VENDOR_DHNET && dhplay)
        return Player::Dhplay;
    return Player::None;
}

// Operations on the port itself answer "no" while nothing is open.
CDecodeSoftChannel::Player CDecodeSoftChannel::openPlayerFor(std::initializer_list<int> makerTypes, bool playCtrl,
                                                             bool dhplay) const
{
    return m_opened.load() ? playerFor(makerTypes, playCtrl, dhplay) : Player::None;
}

bool CDecodeSoftChannel::SetPlayWnd(uintptr_t window)
{
    // The window is taken by the base class first; without a running preview that is enough, as
    // StartPreview reads m_window when it calls Play.
    if (!CDecodeChannel::SetPlayWnd(window))
        return false;
    // A pane that moves its video to another native window while it plays.
    if (!m_previewing.load())
        return true;
    switch (openPlayerFor(MAKER_FILE, true, true)) {
    case Player::Maker: return callPlayer(M().Play, m_port.load(), window) != 0;
    case Player::PlayCtrl: return callPlayer(P().Play, m_port.load(), window) != 0;
    case Player::Dhplay: return callPlayer(D().Play, m_port.load(), window) != 0;
    case Player::None: break;
    }
    // Reached while previewing with a type that has no player, such as 7: there is no output to
    // move, so the new window counts as accepted.
    return true;
}

// Flag 1 becomes mode 2 and every other value mode 1. The call goes to the mirela player whatever
// the vendor type, and needs no open port.
bool CDecodeSoftChannel::SetDecodeMode(int flag)
{
    return callPlayer(M().SetDecodeMode, m_port.load(), flag == 1 ? 2u : 1u) != 0;
}

bool CDecodeSoftChannel::DisplayRegion(uintptr_t window, int left, int top, int right, int bottom, int reserved1,
                                       int reserved2, bool enable)
{
    // Narrower than the live list: type 1 is refused here, as is a port that is not open. The
    // region itself is handled by the base class.
    if (openPlayerFor({0, 8, 9}, false, false) != Player::Maker)
        return false;
    return CDecodeChannel::DisplayRegion(window, left, top, right, bottom, reserved1, reserved2, enable);
}

// The vendor type, the wait for a key frame and the kept pictures are reset before the check for
// an open port, so calling it again on an open port starts a new stream on it without reopening
// the player. The first parameter is not used.
bool CDecodeSoftChannel::open(int, int vendorType, bool realTime)
{
    m_vendorType = vendorType;
    m_awaitKey = true;   // a new stream follows
    forgetPictures();
    if (m_opened.load())
        return true;
    if (vendorType > 9 || vendorType < 0)
        return false;
    const int32_t port = m_port.load();
    const uint32_t mode = realTime ? MIRELA_STREAM_REALTIME : MIRELA_STREAM_FILE;
    bool ok = false;
    switch (vendorType) {
    case 0: case 1: case 5: case 8: case 9: {
        const uint8_t header[1] = {0};
        const bool streamOpen = callPlayer(M().OpenStream, port, header, 1u, kStreamBufferBytes) != 0;
        // The mode is set after the stream is open, and both calls must succeed. If only the
        // second fails, the stream is closed again below.
        ok = streamOpen && callPlayer(M().SetStreamOpenMode, port, mode) != 0;
        // A port left open would refuse every later open.
        if (streamOpen && !ok)
            callPlayer(M().CloseStream, port);
        // OpenFrameParser destroys an earlier parser first, so the codec and key frame found in a
        // former stream do not carry over into the new recording.
        OpenFrameParser();
        break;
    }
    case KESSA_VENDOR_HCNET:
        ok = callPlayer(P().OpenStream, port, kPlayCtrlHeader, uint32_t(sizeof kPlayCtrlHeader), kStreamBufferBytes)
             != 0;
        callPlayer(P().SetStreamOpenMode, port, mode);
        break;
    case KESSA_VENDOR_DHNET:
        // Here the mode is set before the stream is opened, the reverse of the other two players.
        // Only the result of OpenStream counts, and this player gets no header.
        callPlayer(D().SetStreamOpenMode, port, mode);
        ok = callPlayer(D().OpenStream, port, static_cast<const uint8_t*>(nullptr), 0u, kStreamBufferBytes) != 0;
        break;
    case 7:
        ok = true; // passed through, never decoded
        break;
    // A type without a case above leaves ok false, so m_opened stays false and later operations
    // find no player.
    default:
        break;
    }
    if (ok) {
        // Marks the port as opened by stream, so the destructor ends it with close and not with
        // CloseFile.
        m_fileOpened = false;
        m_opened = true;
    }
    return ok;
}

// Closing a port that is not open counts as success. Otherwise the flags are cleared even when the
// player refuses, so the result only reports the player's answer and the channel can be opened
// again.
bool CDecodeSoftChannel::close()
{
    if (!m_opened.load())
        return true;
    const int32_t port = m_port.load();
    bool ok = false;
    switch (playerFor({0, 1, 5, 8, 9}, true, true)) {
    case Player::Maker: {
        ok = callPlayer(M().CloseStream, port) != 0;
        // recordChunk uses the parser under this mutex, so it must not be destroyed without it.
        // The player's own close above is made outside the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        destroyParserLocked();
        break;
    }
    case Player::PlayCtrl: ok = callPlayer(P().CloseStream, port) != 0; break;
    case Player::Dhplay: ok = callPlayer(D().CloseStream, port) != 0; break;
    case Player::None: break;
    }
    m_previewing = false;
    m_opened = false;
    return ok;
}

// Needs no earlier open: it sets the vendor type itself. A null path, an unknown type or a refusal
// by the player all end with both flags false, so a failed call also marks a port that was open
// before as closed.
bool CDecodeSoftChannel::OpenFile(int vendorType, const char* path)
{
    m_vendorType = vendorType;
    const int32_t port = m_port.load();
    bool ok = false;
    if (path) {
        switch (playerFor(MAKER_FILE, true, true)) {
        case Player::Maker:
            // This player takes a null callback, while the dhplay one below gets a function that
            // does nothing. Both are set before OpenFile.
            callPlayer(M().SetFileRefCallBack, port, MIRELA_FileRefCallBack(nullptr), static_cast<void*>(nullptr));
            ok = callPlayer(M().OpenFile, port, path) != 0;
            break;
        case Player::PlayCtrl: ok = callPlayer(P().OpenFile, port, path) != 0; break;
        case Player::Dhplay:
            callPlayer(D().SetFileRefCallBack, port, &fileRefIgnored, static_cast<void*>(nullptr));
            ok = callPlayer(D().OpenFile, port, path) != 0;
            break;
        case Player::None: break;
        }
    }
    // Both flags follow the result: m_opened lets the port's operations through, and m_fileOpened
    // makes the destructor choose CloseFile.
    m_fileOpened = ok;
    m_opened = ok;
    return ok;
}

// Uses playerFor and not openPlayerFor, so the player is asked even when m_opened is already
// false.
bool CDecodeSoftChannel::CloseFile()
{
    const int32_t port = m_port.load();
    bool ok = false;
    switch (playerFor(MAKER_FILE, true, true)) {
    case Player::Maker: ok = callPlayer(M().CloseFile, port) != 0; break;
    case Player::PlayCtrl: ok = callPlayer(P().CloseFile, port) != 0; break;
    case Player::Dhplay: ok = callPlayer(D().CloseFile, port) != 0; break;
    case Player::None: break;
    }
    m_previewing = false;
    m_fileOpened = false;
    m_opened = false;
    return ok;
}

bool CDecodeSoftChannel::StartPreview()
{
    if (!m_opened.load())
        return false;
    const int32_t port = m_port.load();
    const uintptr_t window = m_window.load();
    bool ok = false;
    switch (playerFor(MAKER_FILE, true, true)) {
    case Player::Maker:
        // The callbacks and the display buffers are set before Play, so that the first decoded
        // picture is already reported. The two zero values are unused for kinds 1 and 3.
        SetPlayCallBack(1, 0, 0);
        SetPlayCallBack(3, 0, 0);
        callPlayer(M().SetDisplayBuf, port, kDisplayBuffers);
        // Allowed before Play, since pictures may arrive as soon as it runs; StopPreview takes it
        // back through releaseRenderThread.
        allowRenderThread(true);
        ok = callPlayer(M().Play, port, window) != 0;
        media::probeOpenGL(window);
        if (!ok)
            qCDebug(::kessa::lcCore, "MIRELA_Play:%d", int(callPlayer(M().GetLastError, port)));
        break;
    case Player::PlayCtrl: ok = callPlayer(P().Play, port, window) != 0; break;
    case Player::Dhplay: {
        {
            // The inner block ends the lock before Play is called, so Play does not run while
            // holding the mutex that stopPictureCopies and wantPictureCopies need.
            std::lock_guard<std::mutex> lock(m_renderMutex);
            m_drawCallback = setDrawCallback(true);
            // Cleared for each new preview, so that copies may stop after the first picture unless
            // a lens is reported again.
            m_infoSeen = false;
        }
        ok = callPlayer(D().Play, port, window) != 0;
        break;
    }
    case Player::None:
        // Type 7 is only passed through, so its preview starts without a player.
        ok = m_vendorType.load() == 7;
        break;
    }
    if (ok)
        m_previewing = true;
    return ok;
}

// On a port that is not open it returns false and reaches no player, but m_previewing is cleared
// in any case. That is why it has to come before close.
bool CDecodeSoftChannel::StopPreview()
{
    const int32_t port = m_port.load();
    bool ok = false;
    switch (openPlayerFor(MAKER_FILE, true, true)) {
    case Player::Maker:
        ok = callPlayer(M().Stop, port) != 0;
        releaseRenderThread();
        break;
    case Player::PlayCtrl: ok = callPlayer(P().Stop, port) != 0; break;
    case Player::Dhplay: ok = callPlayer(D().Stop, port) != 0; break;
    case Player::None: break;
    }
    m_previewing = false;
    return ok;
}

// Works in three steps: record, filter, decode. While m_awaitKey is set, dependent pictures are
// dropped, a key frame ends the wait, and an Unknown chunk goes to the player without ending it,
// so the next chunk is examined again. A refused chunk that is not audio starts the wait anew.
bool CDecodeSoftChannel::InputData(const uint8_t* data, uint32_t length, int, uint32_t stamp1, uint32_t stamp2,
                                   bool extended)
{
    if (!data || length == 0)
        return false;
    // The record road takes every chunk, also on a port that is not open
    // (record-only clients never open it).
    recordChunk(data, length);
    if (m_awaitKey.load()) {
        const ChunkKind kind = classifyChunk(data, length);
        // For an H.264 chunk 00 00 01 41 that comes before any key frame the result is true on an
        // open port: skipping it is no error for the caller. On a port that is not open it is
        // false.
        if (kind == ChunkKind::Other)
            return m_opened.load();   // taken, but not for the decoder
        if (kind == ChunkKind::Key)
            m_awaitKey = false;
    }
    const int32_t port = m_port.load();
    bool ok = false;
    switch (openPlayerFor(MAKER_LIVE, true, true)) {
    case Player::Maker:
        // Only this player receives the two stamps; the others get the bare data even when
        // extended is set.
        ok = extended ? callPlayer(M().InputDataEx, port, data, length, stamp1, stamp2) != 0
                      : callPlayer(M().InputData, port, data, length) != 0;
        break;
    case Player::PlayCtrl: ok = callPlayer(P().InputData, port, data, length) != 0; break;
    case Player::Dhplay: ok = callPlayer(D().InputData, port, data, length) != 0; break;
    case Player::None: ok = m_opened.load() && m_vendorType.load() == 7; break;
    }
    // A picture the player refused (its buffer full) is missing from the
    // stream: the pictures after it refer to it, and decoded without it they
    // smear until the next key frame. They wait for that key frame instead.
    if (!ok && m_opened.load() && !isAudioChunk(data, length))
        m_awaitKey = true;
    return ok;
}

// Expands to a whole switch that returns on every path, so nothing may follow it in a function.
// Only the expression of the chosen player is evaluated. With no open port, or a type outside the
// live list and dhplay, the result is {}: false, 0 or 0.0f by return type.
#define ROUTE_SIMPLE(maker, dh)                                                                                     \
    switch (openPlayerFor(MAKER_LIVE, false, true)) {                                                               \
    case Player::Maker: return maker;                                                                               \
    case Player::Dhplay: return dh;                                                                                 \
    default: return {};                                                                                             \
    }

bool CDecodeSoftChannel::PlaySoundShare()
{
    ROUTE_SIMPLE(callPlayer(M().PlaySoundShare, m_port.load()) != 0, callPlayer(D().PlaySoundShare, m_port.load()) != 0)
}

bool CDecodeSoftChannel::StopSoundShare()
{
    ROUTE_SIMPLE(callPlayer(M().StopSoundShare, m_port.load()) != 0, callPlayer(D().StopSoundShare, m_port.load()) != 0)
}

bool CDecodeSoftChannel::CatchPic(const char* path)
{
    if (!path)
        return false;
    // Written out instead of using ROUTE_SIMPLE because type 5 can take a snapshot too, which the
    // live list would refuse.
    switch (openPlayerFor({0, 1, 5, 8, 9}, false, true)) {
    case Player::Maker: return callPlayer(M().CatchPic, m_port.load(), path, 0u) != 0;
    case Player::Dhplay: return callPlayer(D().CatchPic, m_port.load(), path) != 0;
    default: return false;
    }
}

bool CDecodeSoftChannel::SetColor(int brightness, int contrast, int saturation, int hue)
{
    ROUTE_SIMPLE(callPlayer(M().SetColor, m_port.load(), 0u, brightness, contrast, saturation, hue) != 0,
                 callPlayer(D().SetColor, m_port.load(), 0u, brightness, contrast, saturation, hue) != 0)
}

bool CDecodeSoftChannel::GetColor(int* brightness, int* contrast, int* saturation, int* hue)
{
    if (!brightness || !contrast || !saturation || !hue)
        return false;
    ROUTE_SIMPLE(callPlayer(M().GetColor, m_port.load(), 0u, brightness, contrast, saturation, hue) != 0,
                 callPlayer(D().GetColor, m_port.load(), 0u, brightness, contrast, saturation, hue) != 0)
}

bool CDecodeSoftChannel::Fast()
{
    ROUTE_SIMPLE(callPlayer(M().Fast, m_port.load()) != 0, callPlayer(D().Fast, m_port.load()) != 0)
}

bool CDecodeSoftChannel::Slow()
{
    ROUTE_SIMPLE(callPlayer(M().Slow, m_port.load()) != 0, callPlayer(D().Slow, m_port.load()) != 0)
}

bool CDecodeSoftChannel::Pause(bool pause)
{
    const int32_t port = m_port.load();
    switch (openPlayerFor(MAKER_LIVE, false, true)) {
    case Player::Maker: {
        // On resume, Play stands left of the && and so is tried even when this call failed; the
        // result is true only when both succeeded.
        const bool ok = callPlayer(M().Pause, port, pause ? 1u : 0u) != 0;
        // Resuming also restarts play; with no window the player keeps its own.
        if (!pause)
            return callPlayer(M().Play, port, uintptr_t(0)) != 0 && ok;
        return ok;
    }
    case Player::Dhplay: return callPlayer(D().Pause, port, pause ? 1u : 0u) != 0;
    default: return false;
    }
}

bool CDecodeSoftChannel::SetPlayPos(float position)
{
    ROUTE_SIMPLE(callPlayer(M().SetPlayPos, m_port.load(), position) != 0,
                 callPlayer(D().SetPlayPos, m_port.load(), position) != 0)
}

float CDecodeSoftChannel::GetPlayPos()
{
    ROUTE_SIMPLE(callPlayer(M().GetPlayPos, m_port.load()), callPlayer(D().GetPlayPos, m_port.load()))
}

// A result of 0 can also mean that the port is not open or belongs to another player, so it does
// not prove that play is at the start.
int64_t CDecodeSoftChannel::GetPlayedTime()
{
    if (openPlayerFor(MAKER_LIVE, false, false) != Player::Maker)
        return 0;
    return int64_t(callPlayer(M().GetCurTime, m_port.load()));
}

bool CDecodeSoftChannel::OneByOne()
{
    ROUTE_SIMPLE(callPlayer(M().OneByOne, m_port.load()) != 0, callPlayer(D().OneByOne, m_port.load()) != 0)
}

bool CDecodeSoftChannel::OneByOneBack()
{
    ROUTE_SIMPLE(callPlayer(M().OneByOneBack, m_port.load()) != 0, callPlayer(D().OneByOneBack, m_port.load()) != 0)
}

uint32_t CDecodeSoftChannel::GetBufferValue(int kind)
{
    ROUTE_SIMPLE(callPlayer(M().GetBufferValue, m_port.load(), uint32_t(kind)),
                 callPlayer(D().GetBufferValue, m_port.load(), uint32_t(kind)))
}

uint32_t CDecodeSoftChannel::GetSourceBufferRemain()
{
    ROUTE_SIMPLE(callPlayer(M().GetSourceBufferRemain, m_port.load()),
                 callPlayer(D().GetSourceBufferRemain, m_port.load()))
}

bool CDecodeSoftChannel::ResetSourceBuffer()
{
    ROUTE_SIMPLE(callPlayer(M().ResetSourceBuffer, m_port.load()) != 0,
                 callPlayer(D().ResetSourceBuffer, m_port.load()) != 0)
}

bool CDecodeSoftChannel::ResetBuffer()
{
    const int32_t port = m_port.load();
    // The order is 3, then 1, and the && stops at the first failure: when 3 is refused, 1 is not
    // reset at all.
    ROUTE_SIMPLE(callPlayer(M().ResetBuffer, port, 3u) != 0 && callPlayer(M().ResetBuffer, port, 1u) != 0,
                 callPlayer(D().ResetBuffer, port, 3u) != 0 && callPlayer(D().ResetBuffer, port, 1u) != 0)
}

bool CDecodeSoftChannel::RefreshPlay()
{
    ROUTE_SIMPLE(callPlayer(M().RefreshPlay, m_port.load()) != 0, callPlayer(D().RefreshPlay, m_port.load()) != 0)
}

// Answers only the time query. The dhplay player fills the buffer itself; for the maker's player
// the same layout is built here from its current time.
bool CDecodeSoftChannel::QueryInfo(int query, char* buffer, int size, int* outLength)
{
    if (query != DHPLAY_QUERY_TIME)
        return false;
    switch (openPlayerFor(MAKER_LIVE, false, true)) {
    case Player::Maker: {
        constexpr int kTimeBytes = 6 * 4;
        // The needed size is reported before the buffer is checked, so a caller can ask with a
        // null buffer. With size 20 the result is false and *outLength is 24.
        if (outLength)
            *outLength = kTimeBytes;
        if (!buffer || size < kTimeBytes)
            return false;
        const time_t stamp = time_t(callPlayer(M().GetCurTime, m_port.load()));
        struct tm local {};
        if (!localtime_r(&stamp, &local))
            return false;
        // struct tm counts years from 1900 and months from 0: tm_year 124 and tm_mon 0 become 2024
        // and 1. The fields are in the local time zone of this machine.
        const int32_t fields[6] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                   local.tm_hour,        local.tm_min,     local.tm_sec};
        std::memcpy(buffer, fields, sizeof fields);
        return true;
    }
    case Player::Dhplay: return callPlayer(D().QueryInfo, m_port.load(), query, buffer, size, outLength) != 0;
    default: return false;
    }
}

bool CDecodeSoftChannel::SetVolume(int volume)
{
    // Clamped before narrowing, because a plain cast would wrap: 65536 would turn into silence. So
    // 70000 gives 65535 and -5 gives 0.
    const uint16_t v = uint16_t(std::clamp(volume, 0, 65535));
    ROUTE_SIMPLE(callPlayer(M().SetVolume, m_port.load(), v) != 0, callPlayer(D().SetVolume, m_port.load(), v) != 0)
}

int CDecodeSoftChannel::GetVolume()
{
    ROUTE_SIMPLE(int(callPlayer(M().GetVolume, m_port.load()) & 0xFFFF),
                 int(callPlayer(D().GetVolume, m_port.load()) & 0xFFFF))
}

bool CDecodeSoftChannel::GetPictureSize(int* width, int* height)
{
    if (!width || !height)
        return false;
    *width = 0;
    *height = 0;
    // The player writes into locals, so on failure the caller sees 0 by 0 and not a half-filled
    // size.
    int32_t w = 0, h = 0;
    bool ok = false;
    switch (openPlayerFor({0, 8, 9}, false, true)) {
    case Player::Maker: ok = callPlayer(M().GetPictureSize, m_port.load(), &w, &h) != 0; break;
    case Player::Dhplay: ok = callPlayer(D().GetPictureSize, m_port.load(), &w, &h) != 0; break;
    default: break;
    }
    if (ok) {
        *width = w;
        *height = h;
    }
    return ok;
}

bool CDecodeSoftChannel::SetFluency(int level)
{
    if (openPlayerFor(MAKER_LIVE, false, false) != Player::Maker)
        return false;
    return callPlayer(M().SetFluency, m_port.load(), uint32_t(level)) != 0;
}

// The player's callback has the same shape (port = window index, user).
bool CDecodeSoftChannel::SetFileEndCallBack(FileEndCallBack callback, void* user)
{
    ROUTE_SIMPLE(callPlayer(M().SetFileEndCallBack, m_port.load(), MIRELA_FileEndCallBack(callback), user) != 0,
                 callPlayer(D().SetFileEndCallBack, m_port.load(), DHPLAY_FileEndCallBack(callback), user) != 0)
}

#undef ROUTE_SIMPLE

bool CDecodeSoftChannel::SetExceptionCallBack(DecodeExceptionCallBack, void*)
{
    // This channel reports no decode exceptions.
    return true;
}

// Registers one of the player's callbacks by kind: 1 drawn pictures, 2 decoded data, 3 information
// frames. It always uses the mirela player, so StartPreview calls it only for maker types. The
// values are kept for kind 2 only; an unknown kind gives 0.
int CDecodeSoftChannel::SetPlayCallBack(int kind, intptr_t value1, intptr_t value2)
{
    const int32_t port = m_port.load();
    switch (kind) {
    case 1: {
        std::lock_guard<std::mutex> lock(m_renderMutex);
        const int r = callPlayer(M().SetDrawCallBack, port, &CDecodeSoftChannel::onDraw, static_cast<void*>(this));
        m_drawCallback = r != 0;
        m_infoSeen = false;
        return r;
    }
    case 2: {
        {
            // The values are stored before the callback is registered, and the lock is released
            // before the player is called.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_decValue1 = value1;
            m_decValue2 = value2;
        }
        return callPlayer(M().SetDecCallBack, port, &CDecodeSoftChannel::onDecoded, static_cast<void*>(this));
    }
    case 3:
        return callPlayer(M().SetInfoFrameCallBack_V2, port, &CDecodeSoftChannel::onInfoFrame,
                          static_cast<void*>(this));
    default: return 0;
    }
}

// Each picture copied out of the player for nobody costs as much as a good
// part of its drawing: after the first one the copies stop, unless a lens
// has been reported (its renderer takes the pictures, or soon will).
void CDecodeSoftChannel::stopPictureCopies()
{
    // The lock makes the check and the switching off one step. If wantPictureCopies comes first,
    // m_infoSeen is set and the copies stay; if it comes second, it finds m_drawCallback false and
    // turns them on again.
    std::lock_guard<std::mutex> lock(m_renderMutex);
    if (!m_drawCallback || m_infoSeen)
        return;
    setDrawCallback(false);
    m_drawCallback = false;
}

// Both players report each decoded picture (the first ends a snapshot's
// wait); the vendor-3 one has no renderer to feed, so its copies stop after
// the first picture.
bool CDecodeSoftChannel::setDrawCallback(bool on)
{
    // Callers hold m_renderMutex and store the outcome in m_drawCallback themselves; this function
    // only talks to the player.
    const int32_t port = m_port.load();
    void* user = on ? static_cast<void*>(this) : nullptr;
    if (m_vendorType.load() == KESSA_VENDOR_DHNET) {
        const DHPLAY_DrawCallBack cb = on ? &CDecodeSoftChannel::onDraw : nullptr;
        return callPlayer(D().SetDrawCallBack, port, cb, user) != 0;
    }
    const MIRELA_DrawCallBack cb = on ? &CDecodeSoftChannel::onDraw : nullptr;
    return callPlayer(M().SetDrawCallBack, port, cb, user) != 0;
}

// m_infoSeen is set even when the copies are already running, since it is what keeps
// stopPictureCopies from ending them. If registering fails, m_drawCallback stays false and the
// next call tries again.
void CDecodeSoftChannel::wantPictureCopies()
{
    std::lock_guard<std::mutex> lock(m_renderMutex);
    m_infoSeen = true;
    if (!m_drawCallback)
        m_drawCallback = setDrawCallback(true);
}

// The fisheye renderer takes the pictures and the information frames; a
// channel without one has nothing to do with them.
// onDraw and onInfoFrame: CDecodeSoftChannelRender.cpp.
void CDecodeSoftChannel::onDecoded(int32_t, const uint8_t*, int32_t, const MIRELA_FRAME_INFO*, void*) {}

int CDecodeSoftChannel::ResizeFrameBuffer(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Three bytes per pixel, multiplied as size_t so that a large size does not overflow an int:
    // 1920 by 1080 gives 6220800 bytes.
    const size_t bytes = size_t(width) * size_t(height) * 3;
    // Only the byte count is compared, so a change from 1280 by 720 to 720 by 1280 keeps the
    // buffer with its old content and just swaps the stored sizes.
    if (m_picture.size() != bytes)
        m_picture.assign(bytes, 0);
    m_pictureWidth = width;
    m_pictureHeight = height;
    return 0;
}

bool CDecodeSoftChannel::SetRenderStatus(bool playerDraws)
{
    // Uses playerFor, so the option can be set before the port is opened.
    if (playerFor(MAKER_FILE, false, false) != Player::Maker)
        return false;
    const uint8_t flag = playerDraws ? 1 : 0;
    return callPlayer(M().SetRenderOption, m_port.load(), uint32_t(MIRELA_RENDER_PLAYER_DRAWS),
                      static_cast<const void*>(&flag))
           != 0;
}

// Replaces any earlier parser under one lock, so recordChunk cannot meet a destroyed one. The
// result is 1 even when creation failed; hasFrameParser tells whether a parser exists.
int CDecodeSoftChannel::OpenFrameParser()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    destroyParserLocked();
    m_parser = callPlayer(F().Create, static_cast<void*>(nullptr), kParserBufferBytes);
    return 1;
}

int CDecodeSoftChannel::CloseFrameParser()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    destroyParserLocked();
    return 1;
}

// The caller must hold m_mutex. The codec and the key frame flag are reset too, because they were
// learned from this parser's stream: the next one has to be recognised again before anything is
// written as AVI frames.
void CDecodeSoftChannel::destroyParserLocked()
{
    if (m_parser)
        callPlayer(F().Destroy, m_parser);
    m_parser = nullptr;
    m_keyFrameSeen = false;
    m_codec = -1;
}

int CDecodeSoftChannel::codec() const
{
    // The value is -1 until recordChunk has parsed a video frame, and again after the parser is
    // destroyed.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_codec;
}

bool CDecodeSoftChannel::hasFrameParser() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_parser != nullptr;
}

// Non-maker streams are written as they come. Maker streams are cut into frames for the AVI writer
// while the codec is unknown or H.264, and go raw once it is H.265. Chunks of an unknown codec, or
// ahead of the first H.264 key frame, are not written.
void CDecodeSoftChannel::recordChunk(const uint8_t* data, uint32_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int vendor = m_vendorType.load();
    const bool maker = vendor == 0 || vendor == 1 || vendor == 8 || vendor == 9;
    if (maker) {
        // Once the codec is H.265 this condition fails, so the parser is skipped for later chunks
        // until destroyParserLocked resets the codec.
        if (m_parser && (m_codec == -1 || m_codec == FLUVIO_CODEC_H264) && m_recorder.hasAviWriter()) {
            callPlayer(F().InputData, m_parser, data, length);
            bool written = false;
            // One chunk may complete several frames or none, so the parser is emptied before the
            // next chunk goes in.
            while (const FLUVIO_FRAME* f = callPlayer(F().GetFrame, m_parser)) {
                if (f->length == 0)
                    continue;
                // After a damaged frame the following ones cannot be decoded properly, so writing
                // pauses until the next key frame.
                if (!f->valid)
                    m_keyFrameSeen = false;
                if (f->kind == FLUVIO_KIND_VIDEO) {
                    m_codec = f->codec;
                    if (f->subKind == FLUVIO_SUBKIND_KEY)
                        m_keyFrameSeen = true;
                }
                // Codec and key flag were updated just above, so the first H.264 key frame is
                // itself written. Other frame kinds in the range, audio included, also wait for
                // it, which makes the file start with a decodable picture.
                if (m_keyFrameSeen && m_codec == FLUVIO_CODEC_H264 && f->kind >= FLUVIO_KIND_VIDEO
                    && f->kind <= FLUVIO_KIND_OTHER) {
                    AviFrameInfo info;
                    info.kind = f->kind;
                    info.subKind = f->subKind;
                    info.audioBits = f->audioBits;
                    info.audioSampleRate = f->audioSampleRate;
                    // writeFrame stands left of the || on purpose: the other way round, the first
                    // success would keep all later frames of this chunk from being written.
                    written = m_recorder.writeFrame(f->data, f->length, info) || written;
                }
            }
            if (written)
                return;
        }
        // Also reached by the chunk that revealed the codec: the loop sets it to H.265 and writes
        // nothing, so this same chunk goes out raw and the key frame is not lost.
        if (m_codec == FLUVIO_CODEC_H265) {
            m_recorder.switchToH265();
            m_recorder.writeRaw(data, length);
        }
        return;
    }
    m_recorder.writeRaw(data, length);
}

namespace {
// The codec comes by reference so that it is read after the lock is taken; passed by value it
// would be read before, while recordChunk may be changing it.
bool stopKind(CChannelRecorder& r, CChannelRecorder::Kind kind, std::mutex& m, const int& codec, bool* h265)
{
    std::lock_guard<std::mutex> lock(m);
    return r.stop(kind, codec, h265);
}
} // namespace

bool CDecodeSoftChannel::StartRecord(const char* path)
{
    if (!path)
        return false;
    // The same lock as in recordChunk, so a file is never started in the middle of writing a
    // chunk.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recorder.start(CChannelRecorder::Record, path);
}

bool CDecodeSoftChannel::StopRecord(bool* h265) { return stopKind(m_recorder, CChannelRecorder::Record, m_mutex, m_codec, h265); }
bool CDecodeSoftChannel::IsRecording() { return m_recorder.isRecording(CChannelRecorder::Record); }

bool CDecodeSoftChannel::RollRecord(const char* path)
{
    if (!path)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recorder.roll(CChannelRecorder::Record, path);
}

bool CDecodeSoftChannel::RecordRollPending(std::string* path)
{
    // Pending first: once the switch is made the path is the new file's.
    const bool pending = m_recorder.rolling(CChannelRecorder::Record);
    // If pending was false, the path read afterwards belongs to the new file. Read in the other
    // order, a switch in between could pair the old path with false.
    if (path)
        *path = m_recorder.path(CChannelRecorder::Record);
    return pending;
}

bool CDecodeSoftChannel::StartMotionRecord(const char* path)
{
    if (!path)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recorder.start(CChannelRecorder::Motion, path);
}

bool CDecodeSoftChannel::StopMotionRecord(bool* h265) { return stopKind(m_recorder, CChannelRecorder::Motion, m_mutex, m_codec, h265); }
bool CDecodeSoftChannel::IsMotionRecording() { return m_recorder.isRecording(CChannelRecorder::Motion); }

bool CDecodeSoftChannel::StartAlarmRecord(const char* path)
{
    if (!path)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recorder.start(CChannelRecorder::Alarm, path);
}

bool CDecodeSoftChannel::StopAlarmRecord(bool* h265) { return stopKind(m_recorder, CChannelRecorder::Alarm, m_mutex, m_codec, h265); }
bool CDecodeSoftChannel::IsAlarmRecording() { return m_recorder.isRecording(CChannelRecorder::Alarm); }
// The number is cast straight to the recorder's Kind, so callers have to use the values of that
// enum.
bool CDecodeSoftChannel::RecordWriteFailed(int kind) { return m_recorder.writeFailed(CChannelRecorder::Kind(kind)); }

// Needs an open port and a path that is not empty. The players write the file themselves, except
// for type 5, where this channel opens the file and the format is not used.
bool CDecodeSoftChannel::StartDataRecord(const char* path, int format)
{
    if (!path || !*path || !m_opened.load())
        return false;
    const int32_t port = m_port.load();
    switch (m_vendorType.load()) {
    case 0: case 1: case 8: case 9:
        return callPlayer(M().StartDataRecord, port, path, uint32_t(format)) != 0;
    case 3:
        return callPlayer(D().StartDataRecord, port, path, int32_t(format)) != 0;
    case 5: {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A second start without a stop replaces the file; closing the old descriptor first keeps
        // it from leaking.
        if (m_dataRecordFd >= 0)
            ::close(m_dataRecordFd);
        // Opened for appending, so an existing file is continued and not cut. On failure the
        // member holds -1, which the other methods read as no file.
        m_dataRecordFd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        return m_dataRecordFd >= 0;
    }
    default:
        return false;
    }
}

bool CDecodeSoftChannel::StopDataRecord()
{
    const int32_t port = m_port.load();
    switch (m_vendorType.load()) {
    case 0: case 1: case 8: case 9:
        return callPlayer(M().StopDataRecord, port) != 0;
    case 3:
        return callPlayer(D().StopDataRecord, port) != 0;
    case 5: {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Remembered before the member is reset, so stopping type 5 returns true only when a file
        // was open.
        const bool open = m_dataRecordFd >= 0;
        if (open)
            ::close(m_dataRecordFd);
        // Reset so that neither a second stop nor the destructor closes the number again, which
        // may by then belong to another file.
        m_dataRecordFd = -1;
        return open;
    }
    default:
        return false;
    }
}

} // namespace kessa
