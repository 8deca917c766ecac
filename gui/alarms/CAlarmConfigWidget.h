// The client alarm settings page (function 14): which alarm kinds the
// client accepts and which it sounds. The values live in the application
// "config.ini" (group "AlarmGlobal") and go only through CMainIni; the
// facade's alarm gate reads them for every alarm that arrives.
#pragma once

#include "CDropWidget.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QTabWidget;
class QToolButton;

class CAlarmGlobalConfigWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CAlarmGlobalConfigWidget(QWidget* parent = nullptr);

    // Rows in page order: 0 motion, 1 camera masking, 2 video loss, 3 IO alarm.
    static constexpr int kRows = 4;
    QCheckBox* enableBox(int row) const { return m_enable[row]; }
    QCheckBox* soundBox(int row) const { return m_sound[row]; }
    QLineEdit* fileField(int row) const { return m_file[row]; }
    QToolButton* playButton(int row) const { return m_play[row]; }
    QToolButton* applyButton() const { return m_apply; }

public slots:
    void onApply();
    void onPlaySoundMD();
    void onPlaySoundVL();
    void onPlaySoundBD();
    void onPlaySoundIOAlarm();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void play(int row);

    QCheckBox* m_enable[kRows] = {};
    QCheckBox* m_sound[kRows] = {};
    QLineEdit* m_file[kRows] = {};
    QToolButton* m_play[kRows] = {};
    QToolButton* m_apply = nullptr;
    // Carried through unchanged: the page has no control for them.
    bool m_alarmRecord = false;
    int m_preRecordTime = 0;
};

class CAlarmConfigWidget : public CDropWidget
{
    Q_OBJECT

public:
    explicit CAlarmConfigWidget(QWidget* parent = nullptr);
    ~CAlarmConfigWidget() override;

    CAlarmGlobalConfigWidget* globalConfig() const { return m_global; }

private:
    QTabWidget* m_tabs = nullptr;
    CAlarmGlobalConfigWidget* m_global = nullptr;
};
