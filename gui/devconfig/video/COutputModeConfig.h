// The overlay page (function 39, type 42, one record for the device): the
// channel title and time stamp dragged on a snapshot, the channel name,
// four privacy masks per channel, and the device-wide transparency,
// record-status, alarm-status and anti-shake switches.
#pragma once

#include "CConfigPageBase.h"

class COverplayOSDWidget;
class CRegionalCoverageWidget;
class QToolButton;

namespace Ui {
class CEncodeOverlayConfig;
}

class COutputModeConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit COutputModeConfig(QWidget* parent = nullptr);
    ~COutputModeConfig() override;

    static constexpr int kRecordSize = 1376640;
    // The preview's geometry in page coordinates.
    QRect previewArea() const;
    COverplayOSDWidget* overlayLabel(int kind) const { return kind == 0 ? m_title : m_time; }
    CRegionalCoverageWidget* maskRect(int k) const { return k >= 0 && k < 4 ? m_masks[k] : nullptr; }

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onSliderValueChanged(int value);
    void onAddReginMask();
    void onUpdateCapturePic(QString path);
    void onReginMaskStateChanged(int state);
    void onChannelStateChanegd(int state);
    void onTimeStateChanged(int state);
    void onChannelNameChanged(const QString& text);
    void onDeviceChanged(long deviceId, int channel);
    void onCancel();
    void onOK();
    void onApply();

signals:
    void returnToMainPanel();
    void capture();
    // Declared for the window's wiring; the page saves through the base.
    void saveBuf(int type, char* buffer, int length);

protected:
    void showEvent(QShowEvent* event) override;

private:
    long long blockAt() const;
    COverplayOSDWidget*& label(int kind) { return kind == 0 ? m_title : m_time; }
    COverplayOSDWidget* ensureLabel(int kind);
    void placeOverlayLabel(int kind);
    void placeMaskRects();
    void storeOverlayLabelPosition(int kind);
    void storeMaskRects();
    bool renderTitleBitmap();
    void setChildWidgetsEnabled(bool enabled);
    void setGroupVisible(const std::initializer_list<QWidget*>& group, bool shown);

    Ui::CEncodeOverlayConfig* ui;
    QWidget* m_form = nullptr;
    QToolButton* m_apply = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;
    char* m_record = nullptr;
    long m_device = 0;
    int m_channel = 0;
    QString m_acceptedName;
    COverplayOSDWidget* m_title = nullptr;
    COverplayOSDWidget* m_time = nullptr;
    CRegionalCoverageWidget* m_masks[4] = {};
    bool m_sliderLive = false;
};
