// One play window (or the windowless channel) bound to one player port.
// Channels are made and owned by CDecodeChannelRegistry; callers reach them
// only through CDecodeChannelRegistry::getChannel.
#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>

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

    // Ignores a null handle; otherwise moves the fisheye-mode signal from
    // the old window's widget to the new one's and stores the handle.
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
    // (Data recording and the local record files come with the record-file
    // road.)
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
    int vendorType() const { return m_vendorType.load(); }

signals:
    void sig_setVRFishType(int type, int mount, int shape);

protected:
    // Written by control calls, read on SDK threads.
    std::atomic<bool> m_opened{false};
    std::atomic<int> m_vendorType{-1};
    std::atomic<int32_t> m_port;
    std::atomic<uintptr_t> m_window{0};
};

} // namespace kessa
