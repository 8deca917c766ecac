// The "Media" tab of the encode entry (type 41): how one channel encodes its
// main and extra streams. Every change that moves the bit rate asks the core
// for the rates that fit; a new capture size also recomputes what the extra
// stream may still use of the device's encoding power.
#pragma once

#include "CConfigPageBase.h"
#include "EncodeTables.h"

class QComboBox;

namespace Ui {
class CEncodeMediaConfig;
}

class CEncodeMediaConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CEncodeMediaConfig(QWidget* parent = nullptr);
    ~CEncodeMediaConfig() override;

    static constexpr int kRecordSize = 3916304;
    // Offset of the edited channel record in the buffer (-1 before an answer).
    long long editedRecordOffset() const { return m_editedAt; }
    const EncodeTables& tables() const { return m_tables; }
    // Fills a bit-rate list: rates until the first <= 0; the first not below
    // wanted is selected, else the last. Returns the selected position.
    static int fillBitRateList(QComboBox* box, const int32_t* rates, int wanted);

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onUpdateQualifiedRate(int stream, char* list);
    void onUpdateEncodeBitRateValue(int stream, char* list, int suggested);
    void onChangeCurrentIndexCompressionMain(int index);
    void onChangeCurrentIndexCompressionExtra(int index);
    void onChangeCurrentIndexResolutionMain(int index);
    void onChangeCurrentIndexResolutionExtra(int index);
    void onChangeCurrentIndexQualityMain(int index);
    void onChangeCurrentIndexQualityExtra(int index);
    void onChangeCurrentIndexFPSMain(int index);
    void onChangeCurrentIndexFPSExtra(int index);
    void onChangeCurrentIndexStreamCtrlMain(int index);
    void onChangeCurrentIndexStreamCtrlExtra(int index);
    void onExtraVideoCheckStateChanged(int state);
    void onChangedSmartH264Enable(int state);

signals:
    void getCodeStearmValue(char* record, int channel, int stream, int* area);
    void getCodeStreamValueByFrameChanged(char* record, int channel, char* previous, int stream, int* area);
    void returnToMainPanel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    long long streamAt(int stream) const;
    void setChildWidgetsEnabled(bool enabled);
    void setExtraStreamEnabled(bool on);
    void request(int stream, int* area = nullptr);
    void copyToOwnGrid(int stream);
    void compressionChanged(int stream, int index);
    void resolutionChanged(int stream, int index);
    void qualityChanged(int stream, int index);
    void fpsChanged(int stream, int index);
    void streamCtrlChanged(int stream, int index);
    void takeBitRates(int stream, const char* list, int wanted);
    void recomputeExtraStream();
    bool handlersOff(int index) const { return !m_handlers || index < 0; }

    Ui::CEncodeMediaConfig* ui;
    char* m_record = nullptr;
    EncodeTables m_tables;
    int m_channel = -1;
    int m_digital = -1;           // digital index d, -1 for an analog channel
    int m_column = 0;             // grid column s
    long long m_editedAt = -1;
    char m_previous[396] = {};
    bool m_handlers = false;
    bool m_sizeChanged = false;
    bool m_reselect = false;
    bool m_fetching = false;
    bool m_profileItems = false;
    int m_extraArea[32] = {};
    int m_area[32] = {};
};
