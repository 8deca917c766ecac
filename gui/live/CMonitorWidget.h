// The live pane: its bar holds the proportion box and the record, snapshot,
// sound, PTZ, colour and close buttons, each reported as a signal. The bar
// is seen only while the pane plays, so its controls are made when the pane
// first plays, is made ready ahead (idle time) or one of them is asked for.
#pragma once

#include "CVideoWidget.h"

class QComboBox;
class QToolButton;

class CMonitorWidget : public CVideoWidget
{
    Q_OBJECT

public:
    CMonitorWidget(QWidget* parent, int paneIndex, int paneStyle, QObject* relay = nullptr);

    void OnActive(bool active, bool show) override;
    void setWndStatus(int status) override;
    void prepare() override { makeBarControls(); }
    bool isPrepared() const override { return m_proportion != nullptr; }
    QComboBox* proportionBox() { return makeBarControls(), m_proportion; }
    QToolButton* recordButton() { return makeBarControls(), m_record; }
    QToolButton* audioButton() { return makeBarControls(), m_audio; }
    QToolButton* captureButton() { return makeBarControls(), m_capture; }
    QToolButton* closeButton() { return makeBarControls(), m_close; }

public slots:
    void slot_setBtnCheck(Btn_Type_EX button, bool checked) override;
    void slot_resetWnd() override;
    void slot_onRecordClick();
    void slot_onCaptureClick();
    void slot_onAudioClick();
    void slot_onStopClick();
    void onPtzClick();
    void onColorClick();
    void onShowPtzWidget(bool show);

signals:
    void sig_onPtzClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void makeBarControls();
    QToolButton* makeButton(const QString& tip, bool checkable, bool painted);

    QComboBox* m_proportion = nullptr;
    QToolButton* m_record = nullptr;
    QToolButton* m_capture = nullptr;
    QToolButton* m_audio = nullptr;
    QToolButton* m_ptz = nullptr;
    QToolButton* m_color = nullptr;
    QToolButton* m_close = nullptr;
};
