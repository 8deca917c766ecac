// The "Time Set" tab: the weekly plan of one plan channel at a time, seven
// painted day rows with a period editor per day, copying to other plan
// channels and the default plan (all day, every day, normal recording).
#pragma once

#include "KessaClient.h"

#include <QList>
#include <QWidget>

class CCalendoPeriodTextWidget;
class CCalendoTimWeekDayWidget;
class CCheckCombox;
class QComboBox;
class QToolButton;

class CCalendoTimeSetWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CCalendoTimeSetWidget(QWidget* parent = nullptr);
    ~CCalendoTimeSetWidget() override;

    bool isTimeChanged() const;
    void fillRecordChannels(const Kessa_CalendoDeviceInfo* table, int count);

    QComboBox* channelCombo() const { return m_channelCombo; }
    CCheckCombox* copyCombo() const { return m_copyCombo; }
    QToolButton* saveButton() const { return m_save; }
    QToolButton* defaultButton() const { return m_default; }
    const QList<QToolButton*>& dayButtons() const { return m_dayButtons; }
    const QList<CCalendoTimWeekDayWidget*>& weekDayRows() const { return m_rows; }
    const Kessa_CalendoTimeInfo& editTime() const { return m_editTime; }
    const Kessa_CalendoTimeInfo& savedTime() const { return m_savedTime; }
    int currentIndex() const { return m_currentIndex; }

    // The editor the next day button opens, before it runs (tests drive it).
    static void setEditorHook(void (*hook)(class CCalendoPeriodWidget* editor));

public slots:
    void onPeriodSetSignalMapper(int weekDay);
    void onRecordChannelChanged(int index);
    void onBtnDefault();
    void onBtnSave();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPlan();
    void updateButtons();
    // Writes editTime to every ticked copy target; true when each write returned 1.
    bool writeTargets();

    Kessa_CalendoTimeInfo m_savedTime;
    Kessa_CalendoTimeInfo m_editTime;
    Kessa_CalendoDeviceInfo* m_planChannels = nullptr;
    int m_planChannelCount = 0;
    int m_currentIndex = -1;
    bool m_channelsLoaded = false;
    QList<CCalendoTimWeekDayWidget*> m_rows;
    QList<QToolButton*> m_dayButtons;
    QComboBox* m_channelCombo = nullptr;
    CCheckCombox* m_copyCombo = nullptr;
    QToolButton* m_save = nullptr;
    QToolButton* m_default = nullptr;
};
