// The decode channel over the three player libraries, chosen per call by
// the vendor type given at open: the maker's player (Mirela) for the
// maker's families, PlayCtrl for type 2 and dhplay for type 3.
#pragma once

#include "media/CChannelRecorder.h"
#include "media/CDecodeChannel.h"
#include "media/CRenderWidgetLink.h"

#include "Fluvio.h"
#include "Mirela.h"

#include <QMetaObject>
#include <QPointer>

#include <initializer_list>

#include <memory>
#include <mutex>
#include <vector>

namespace kessa {

class COpenGLThread;

class CDecodeSoftChannel : public CDecodeChannel
{
    Q_OBJECT
public:
    explicit CDecodeSoftChannel(int32_t port);
    // Closes a port left open, so that no player callback reaches the
    // channel once it is gone (closing waits for them).
    ~CDecodeSoftChannel() override;

    bool SetPlayWnd(uintptr_t window) override;
    bool SetDecodeMode(int flag) override;
    bool DisplayRegion(uintptr_t window, int left, int top, int right, int bottom, int reserved1, int reserved2,
                       bool enable) override;
    bool open(int reserved, int vendorType, bool realTime) override;
    bool close() override;
    bool OpenFile(int vendorType, const char* path) override;
    bool CloseFile() override;
    bool StartPreview() override;
    bool StopPreview() override;
    bool InputData(const uint8_t* data, uint32_t length, int reserved = 0, uint32_t stamp1 = 0,
                   uint32_t stamp2 = 0, bool extended = false) override;
    bool PlaySoundShare() override;
    bool StopSoundShare() override;
    bool CatchPic(const char* path) override;
    bool SetColor(int brightness, int contrast, int saturation, int hue) override;
    bool GetColor(int* brightness, int* contrast, int* saturation, int* hue) override;
    bool Fast() override;
    bool Slow() override;
    bool Pause(bool pause) override;
    bool SetPlayPos(float position) override;
    float GetPlayPos() override;
    int64_t GetPlayedTime() override;
    bool OneByOne() override;
    bool OneByOneBack() override;
    uint32_t GetBufferValue(int kind) override;
    uint32_t GetSourceBufferRemain() override;
    bool ResetSourceBuffer() override;
    bool ResetBuffer() override;
    bool RefreshPlay() override;
    bool QueryInfo(int query, char* buffer, int size, int* outLength) override;
    bool SetVolume(int volume) override;
    int GetVolume() override;
    bool GetPictureSize(int* width, int* height) override;
    bool SetFluency(int level) override;
    bool SetFileEndCallBack(FileEndCallBack callback, void* user) override;
    bool SetExceptionCallBack(DecodeExceptionCallBack callback, void* user) override;
    int SetPlayCallBack(int kind, intptr_t value1, intptr_t value2) override;
    int ResizeFrameBuffer(int width, int height) override;
    bool SetRenderStatus(bool playerDraws) override;
    int OpenFrameParser() override;
    int CloseFrameParser() override;
    bool StartRecord(const char* path) override;
    bool StopRecord(bool* h265) override;
    bool IsRecording() override;
    bool RollRecord(const char* path) override;
    bool RecordRollPending(std::string* path) override;
    bool StartMotionRecord(const char* path) override;
    bool StopMotionRecord(bool* h265) override;
    bool IsMotionRecording() override;
    bool StartAlarmRecord(const char* path) override;
    bool StopAlarmRecord(bool* h265) override;
    bool IsAlarmRecording() override;
    bool RecordWriteFailed(int kind) override;
    bool StartDataRecord(const char* path, int format) override;
    bool StopDataRecord() override;

    // The fisheye renderer thread: made (and reset) on the first call,
    // which returns none; later calls return it.
    std::shared_ptr<COpenGLThread> getRenderThread();
    // Tells the window the fisheye view is off, undoes the connections and
    // deletes the thread (once no callback holds it).
    void releaseRenderThread();
    // Tests: the thread, without making one.
    std::shared_ptr<COpenGLThread> renderThread();
    // A render thread is made only while the maker's player previews into
    // the window: a callback late after the stop must not make a new one.
    void allowRenderThread(bool allowed);

    // The stream's codec as the frame parser saw it (-1 not yet).
    int codec() const;
    bool hasFrameParser() const;

private:
    // The player that serves the channel's vendor type for an operation.
    enum class Player { None, Maker, PlayCtrl, Dhplay };
    Player playerFor(std::initializer_list<int> makerTypes, bool playCtrl, bool dhplay) const;
    Player openPlayerFor(std::initializer_list<int> makerTypes, bool playCtrl, bool dhplay) const;
    void destroyParserLocked();
    // The record road of one stream chunk: frames to the AVI writers, or the
    // raw chunk to the raw files.
    void recordChunk(const uint8_t* data, uint32_t length);

    static void onDraw(int32_t port, const uint8_t* yuv, int32_t size, int32_t width, int32_t height, void* user);
    static void onDecoded(int32_t port, const uint8_t* yuv, int32_t size, const MIRELA_FRAME_INFO* info, void* user);
    static void onInfoFrame(int32_t port, int32_t kind, const void* data, void* user);

    // The fisheye renderer, apart from the input path's lock.
    std::mutex m_renderMutex;
    std::shared_ptr<COpenGLThread> m_renderThread;
    bool m_renderAllowed = false;
    // The player copies each picture out for onDraw only while someone may
    // take it: until the first picture, and once an information frame
    // (a fisheye lens) has come. Guarded by m_renderMutex.
    bool m_drawCallback = false;
    bool m_infoSeen = false;
    void stopPictureCopies();
    void wantPictureCopies();
    // Sets or removes onDraw at the channel's player; under m_renderMutex.
    bool setDrawCallback(bool on);
    // The pane's widget side of m_renderThread, linked on the GUI thread.
    std::shared_ptr<CRenderWidgetLink::State> m_renderLink;

    // Guards the frame parser, the picture buffer and (later) the record files.
    mutable std::mutex m_mutex;
    FLUVIO_HANDLE m_parser = nullptr;
    bool m_keyFrameSeen = false;
    int m_codec = -1;
    int m_pictureWidth = 1920;
    int m_pictureHeight = 1080;
    std::vector<uint8_t> m_picture;
    intptr_t m_decValue1 = 0;
    intptr_t m_decValue2 = 0;
    // Set while the player plays into the window, so that a new window
    // handle takes the drawing along.
    std::atomic<bool> m_previewing{false};
    // The open port is a local file (not a stream).
    std::atomic<bool> m_fileOpened{false};
    // Until a stream's first key frame arrives its chunks are dropped: a
    // decoder started on other frames only reports missing parameter sets.
    std::atomic<bool> m_awaitKey{true};
    // The local record files (own lock, taken inside m_mutex).
    CChannelRecorder m_recorder;
    // Vendor type 5: the data record is a file of its own.
    int m_dataRecordFd = -1;
};

} // namespace kessa
