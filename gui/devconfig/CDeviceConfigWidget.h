// The device configuration page (function 13): the only road from the
// configuration pages to the core. It turns the pages' requests into get and
// save calls, routes the answers back and asks for a reboot when a save
// needs one. Each get goes into a block of this window's own; the answer is
// copied into the asking page's buffer here, on the GUI thread, so the core
// never writes a buffer a page may be reading.
#pragma once

#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class QStackedLayout;
class CAlarmOutputConfig;
class CDeviceConfigPanel;
class CDeviceTreeWidget;
class cuartconfig;

class CDeviceConfigWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CDeviceConfigWidget(QWidget* parent = nullptr);
    ~CDeviceConfigWidget() override;

    // Binds the page to the device itself (the frame's road from a tree).
    void selectDevice(long deviceId);
    long selectedDevice() const { return m_deviceId; }
    long currentDevice() const { return m_deviceId; }
    int currentChannel() const { return m_channel; }
    // Gets sent and not yet answered.
    int pendingGets() const { return int(m_pending.size()); }
    // The block of the oldest unanswered get of a type (what the core writes).
    char* pendingBlock(int type) const;
    CDeviceConfigPanel* menu() const { return m_menu; }
    CDeviceTreeWidget* tree() const { return m_tree; }
    QWidget* currentPage() const;
    // The page of a function id (see CDeviceConfigPages.cpp); null for none.
    QWidget* page(int functionId) const;
    template <class Page>
    Page* pageOf(int functionId) const
    {
        return qobject_cast<Page*>(page(functionId));
    }
    CAlarmOutputConfig* alarmOutputPage() const;
    cuartconfig* uartPage() const;

public slots:
    void onBindDeviceChannel(long deviceId, int channel);
    void onGetDeviceConfig(int type, char* buffer, int length);
    void onSaveDeviceConfig(int type, char* buffer, int length);
    void onDeviceConfigUpdate(long deviceId, int channel, int type, const char* data, int length, int result);
    void onDeviceConfigSaved(long deviceId, int channel, int type, int result);
    void onUpdateDeviceDisconnectStatus(long deviceId, int status);
    void onReturnMainPanel();
    void onFunctionSelected(int functionId);
    void onUpdateCurrentConfigPage();
    void onDeviceConfigGetEncodeBitRateValue(long deviceId, int channel, int stream, char* data, int result);
    void onUpdateQualifiedRate(long deviceId, int channel, int stream, char* list);
    void ongetCodeStearmValue(char* encode, int channel, int stream, int* rate);
    void ongetCodeStearmValueByFrameChanged(char* encode, int channel, char* videoFormat, int stream, int* rate);
    void onSearchWifiDevices(char* buffer);
    void onClearPboneInfoNum(int type, char* buffer, int length);
    void onCatchPicture();
    void onCapturePictureByDeviceConfig(long deviceId, int channel, int result, QString path);
    void onStartUpgrade(char* path, int selector, int mode);

signals:
    void updateConfig(int type, long deviceId, int channel, char* data, int valid);
    void notifySaveConfigResult(int type, int result);
    void notifyUpdateConfigResult(int type, int result);
    void deviceChanged(long deviceId, int channel);
    void updateEncodeBitRateValue(int stream, char* data, int result);
    void updateQualifiedRate(int stream, char* list);
    void updateCapturePic(QString path);
    void bindDeviceChannel(long deviceId, int channel);
    void updateDDNSStatus(long deviceId, int channel, int type, char* data, int result);
    void getSeviceWifiDevices(char* data);
    void updateUserManagerInfo(long deviceId, int channel, int type, char* data, int result);
    void updateDigRemoteChannelConfig(long deviceId, int channel, int type, char* data, int result);
    void updateDigRemoteChannelSearchDevice(long deviceId, int channel, int type, char* data, int result,
                                            int length);
    void updateDeviceExportConfig(long deviceId, int channel, int type, char* data, int result);
    void updateNetPMSClearPhoneInfoNum(int result);
    void updateNetEmailTestResult(long deviceId, int channel, int result);
    void updateUserManagerResult(long deviceId, int channel, int type, int result);
    void updateDigitalChannelModifyDeviceIP(long deviceId, int channel, int type, int result);
    void updateSaveOpertionStorageInfoResult(long deviceId, int channel, int type, int result);
    void updateDeviceImportConfigResult(long deviceId, int channel, int type, int result);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct PendingGet {
        char* pageBuffer;
        int length;
        int type;
        quint64 order;
    };

    void failGet(long deviceId, int channel, int type);
    void dropBlock(const char* block);

    long m_deviceId = 0;
    int m_channel = 0;
    QStackedLayout* m_stack = nullptr;
    CDeviceTreeWidget* m_tree = nullptr;
    CDeviceConfigPanel* m_menu = nullptr;
    std::map<int, QWidget*> m_pages;   // function id -> page
    // block handed to the core -> the buffer of the page that asked
    std::map<const char*, PendingGet> m_pending;
    quint64 m_requests = 0;
};
