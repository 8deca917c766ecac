// The period editor "Record Plan Time": the six periods of one day of a
// weekly plan (times and the normal, motion and alarm boxes), with copying
// of the edited day to other days. Works on its own copy of the plan;
// stores nothing.
#pragma once

#include "FramelessDialog.h"
#include "KessaClient.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QTimeEdit;
class QToolButton;

class CCalendoPeriodWidget : public QDialog
{
    Q_OBJECT

public:
    CCalendoPeriodWidget(const Kessa_CalendoTimeInfo& plan, int weekDay, QWidget* parent = nullptr);

    void loadPeriods();
    void savePeriods();
    int getCalendoTime(Kessa_CalendoTimeInfo* out) const;

    QList<QTimeEdit*> startEdits, endEdits;
    QList<QCheckBox*> normalBoxes, motionBoxes, alarmBoxes;
    QList<QCheckBox*> dayBoxes;
    QCheckBox* allWeekBox = nullptr;
    QToolButton* okButton = nullptr;
    QToolButton* cancelButton = nullptr;

public slots:
    void onBtnOK();
    void onBtnCancel();
    void onSelectAllWeek(int state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Kessa_CalendoTimeInfo m_plan;
    int m_weekDay;
    frameless::Drag m_drag;
};
