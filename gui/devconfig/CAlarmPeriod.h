// The weekly alarm schedule editor: seven days of six time sections (four
// shown), with a week chart. A page loads the schedule of its record, opens
// the dialog and copies the schedule back when it reports OK.
#pragma once

#include <QDialog>
#include <QList>

#include "KessaConfigRecords.h"

class QCheckBox;
class QLineEdit;
class QPainter;

namespace Ui {
class CAlarmPeriod;
}

class CAlarmPeriod : public QDialog
{
    Q_OBJECT

public:
    explicit CAlarmPeriod(QWidget* parent = nullptr);
    ~CAlarmPeriod() override;

    // Loads a schedule (null: all zero) and shows today.
    void setTimePreiod(const SDK_WeekTimeSections* periods);
    // The edited schedule; read it after getAlarmPeriod().
    const SDK_WeekTimeSections* alarmPeriod() const { return &m_work; }

    // The chart rectangle: left, top, right and bottom (one past the edges).
    QRect timeLineRect() const { return QRect(QPoint(m_left, m_top), QPoint(m_right - 1, m_bottom - 1)); }

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onWeekChanged(int index);
    void onTimeChanged(QString text);
    void onTimeStateChanged(int state);

signals:
    void getAlarmPeriod();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Sections the operator sees and edits; 5 and 6 are carried as received.
    static constexpr int kShownSections = 4;

    bool checkSections() const;
    void showIndex(int index);
    void layoutTimeLine();
    void drawTimeLine(QPainter& painter);
    int editValue(int section, int field) const;

    Ui::CAlarmPeriod* ui;
    SDK_WeekTimeSections m_work{};
    SDK_WeekTimeSections m_saved{};
    bool m_filling = false;
    int m_shownIndex = -1;   // the selector entry the editors show
    QList<QCheckBox*> m_boxes;
    QList<QLineEdit*> m_edits;   // four per section: begin hour, begin minute, end hour, end minute
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0, m_width = 0;
    int m_rowHeight = 0, m_tickStep = 0;
};
