// The PTZ panel: direction pad, zoom, focus and iris, the speed slider,
// presets and cruises with the cruise dialog. It talks to no device: every
// control leaves as ptzContral(code, parameter) or, for cruise edits,
// cruiseControl(code, cruise, preset, stay).
#pragma once

#include <QDialog>
#include <QList>

class CCommandButton;
class CDialogTitle;
class CPTZButtons;
class CPointTourDialog;
class QComboBox;
class QLabel;
class QSlider;
class QToolButton;

class CPtzCtrlPanel : public QDialog
{
    Q_OBJECT

public:
    explicit CPtzCtrlPanel(QWidget* parent);

    CPTZButtons* pad() const { return m_pad; }
    // The six lens buttons by code 8..13.
    CCommandButton* lensButton(int code) const;
    QSlider* speedSlider() const { return m_speed; }
    QLabel* speedLabel() const { return m_speedValue; }
    QComboBox* presetBox() const { return m_preset; }
    QComboBox* cruiseBox() const { return m_cruise; }
    QToolButton* gotoButton() const { return m_goto; }
    QToolButton* addButton() const { return m_add; }
    QToolButton* deleteButton() const { return m_del; }
    QToolButton* startButton() const { return m_start; }
    QToolButton* stopButton() const { return m_stop; }
    QToolButton* editButton() const { return m_edit; }
    CPointTourDialog* cruiseDialog() const { return m_dialog; }
    CDialogTitle* titleBar() const { return m_title; }

public slots:
    void onSpeedValueChange(int value);
    void onGotoBtnClicked();
    void onAddBtnClicked();
    void onDelBtnClicked();
    void onStartBtnClicked();
    void onStopBtnClicked();
    void onEditBtnClicked();

signals:
    void ptzContral(int code, int param);
    void cruiseControl(int code, int cruise, int preset, int stay);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CDialogTitle* m_title = nullptr;
    CPTZButtons* m_pad = nullptr;
    QList<CCommandButton*> m_lens;
    QSlider* m_speed = nullptr;
    QLabel* m_speedValue = nullptr;
    QComboBox* m_preset = nullptr;
    QComboBox* m_cruise = nullptr;
    QToolButton* m_goto = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_del = nullptr;
    QToolButton* m_start = nullptr;
    QToolButton* m_stop = nullptr;
    QToolButton* m_edit = nullptr;
    CPointTourDialog* m_dialog = nullptr;
};
