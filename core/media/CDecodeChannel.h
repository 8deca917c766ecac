// One play window (or the windowless channel) bound to one player port.
// Channels are made and owned by CDecodeChannelRegistry; callers reach them
// only through CDecodeChannelRegistry::getChannel.
#pragma once

#include <string>

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace kessa {

// End of a local file: (window index, user), on a player thread.
using FileEndCallBack = void (*)(int32_t windowIndex, void* user);
// Decode exception of a window: (window index, value, user).
using DecodeExceptionCallBack = void (*)(int32_t windowIndex, int32_t value, void* user);

class CDecodeChannel : public QObject
{
    Q_OBJECT
public:
    explicit CDecodeChannel(int32_t port);
    ~CDecodeChannel() override;

    // Ignores a null handle; otherwise stores the handle and (on the GUI
    // thread, later when called elsewhere) moves the fisheye-mode signal
    // from the old window's widget to the new one's.
    virtual bool SetPlayWnd(uintptr_t window);
    virtual uintptr_t GetPlayWnd() const;
    virtual bool SetDecodeMode(int flag) = 0;
    virtual bool Reserved14(int, int, int, int, int) { return false; }
    virtual bool DisplayRegion(uintptr_t window, int left, int top, int right, int bottom, int reserved1,
                               int reserved2, bool enable);

    virtual bool open(int reserved, int vendorType, bool realTime) = 0;
    virtual bool close() = 0;
    virtual bool OpenFile(int vendorType, const char* path) = 0;
    virtual bool CloseFile() = 0;
    virtual bool StartPreview() = 0;
    virtual bool StopPreview() = 0;
    virtual bool InputData(const uint8_t* data, uint32_t length, int reserved = 0, uint32_t stamp1 = 0,
                           uint32_t stamp2 = 0, bool extended = false) = 0;
    virtual bool PlaySoundShare() = 0;
    virtual bool StopSoundShare() = 0;
    virtual bool CatchPic(const char* path) = 0;
    virtual bool SetColor(int brightness, int contrast, int saturation, int hue) = 0;
    virtual bool GetColor(int* brightness, int* contrast, int* saturation, int* hue) = 0;
    virtual bool Fast() = 0;
    virtual bool Slow() = 0;
    virtual bool Pause(bool pause) = 0;
    virtual bool SetPlayPos(float position) = 0;
    virtual float GetPlayPos() = 0;
    virtual int64_t GetPlayedTime() = 0;
    virtual bool OneByOne() = 0;
    virtual bool OneByOneBack() = 0;
    virtual uint32_t GetBufferValue(int kind) = 0;
    virtual uint32_t GetSourceBufferRemain() = 0;
    virtual bool ResetSourceBuffer() = 0;
    virtual bool ResetBuffer() = 0;
    virtual bool RefreshPlay() = 0;
    virtual bool QueryInfo(int query, char* buffer, int size, int* outLength) = 0;
    // Local record files of the stream: record, motion record and alarm
    // record; the stop tells whether the stream was H.265.
    virtual bool StartRecord(const char*) { return false; }
    virtual bool StopRecord(bool* h265) { if (h265) *h265 = false; return false; }
    virtual bool IsRecording() { return false; }
    // The record goes on into the path with no frame lost (at the next key
    // frame of an AVI file); the pending test gives the file written now.
    virtual bool RollRecord(const char*) { return false; }
    virtual bool RecordRollPending(std::string* path) { if (path) path->clear(); return false; }
    virtual bool StartMotionRecord(const char*) { return false; }
    virtual bool StopMotionRecord(bool* h265) { if (h265) *h265 = false; return false; }
    virtual bool IsMotionRecording() { return false; }
    virtual bool StartAlarmRecord(const char*) { return false; }
    virtual bool StopAlarmRecord(bool* h265) { if (h265) *h265 = false; return false; }
    virtual bool IsAlarmRecording() { return false; }
    // Player-level data record of the stream.
    virtual bool StartDataRecord(const char*, int) { return false; }
    virtual bool StopDataRecord() { return false; }
    // A record kind (0 record, 1 motion, 2 alarm) whose file failed a write.
    virtual bool RecordWriteFailed(int) { return false; }
    virtual bool SetVolume(int volume) = 0;
    virtual int GetVolume() = 0;
    virtual bool GetPictureSize(int* width, int* height) = 0;
    virtual int Reserved57() { return 0; }
    virtual bool SetFluency(int level) = 0;
    virtual bool SetFileEndCallBack(FileEndCallBack callback, void* user) = 0;
    virtual bool SetExceptionCallBack(DecodeExceptionCallBack callback, void* user) = 0;
    virtual void SetPort(int32_t port);
    virtual int32_t GetPort() const;
    virtual int SetPlayCallBack(int kind, intptr_t value1, intptr_t value2) = 0;
    virtual int ResizeFrameBuffer(int width, int height) = 0;
    virtual int Reserved65() { return 0; }
    virtual bool SetRenderStatus(bool playerDraws) = 0;
    virtual int OpenFrameParser() = 0;
    virtual int CloseFrameParser() = 0;

    bool isOpened() const { return m_opened.load(); }
    // The stream's vendor type for a channel that records without opening
    // its player (record-only clients).
    void setStreamVendor(int vendorType) { m_vendorType = vendorType; }
    int vendorType() const { return m_vendorType.load(); }

    // A snapshot of a channel opened for it waits for the first picture the
    // player decodes after the open (players that report their pictures);
    // false when none came within the bound.
    bool waitForPicture(std::chrono::milliseconds bound);

signals:
    void sig_setVRFishType(int type, int mount, int shape);

protected:
    // The player handed over a decoded picture (player thread).
    void pictureDecoded();
    // A new stream follows: a picture of an earlier one no longer counts.
    void forgetPictures();

    // Written by control calls, read on SDK threads.
    std::atomic<bool> m_opened{false};
    std::atomic<int> m_vendorType{-1};
    std::atomic<int32_t> m_port;
    std::atomic<uintptr_t> m_window{0};

private:
    // What SetPlayWnd's GUI-thread work holds of the channel: the owner,
    // cleared (under the lock) when the channel goes.
    struct WindowLink
    {
        std::mutex lock;
        CDecodeChannel* owner = nullptr;
    };
    std::shared_ptr<WindowLink> m_windowLink;

    std::mutex m_pictureLock;
    std::condition_variable m_pictureArrived;
    // Set by the first picture after the open; read first without the lock,
    // since every decoded picture passes here.
    std::atomic<bool> m_hasPicture{false};
};

} // namespace kessa
