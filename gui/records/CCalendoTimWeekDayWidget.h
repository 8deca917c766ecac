// One painted day row of the weekly plan (three bands: normal, motion,
// alarm, over 24 hour cells) and the hour ruler above the rows.
#pragma once

#include "KessaClient.h"

#include <QWidget>

class CCalendoTimWeekDayWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMargin = 6;
    static constexpr int kBand = 14;

    CCalendoTimWeekDayWidget(int dayIndex, QWidget* parent);

    int setCalendoTime(const Kessa_CalendoTimeInfo& plan);
    const Kessa_CalendoTimeInfo& calendoTime() const { return m_plan; }
    int dayIndex() const { return m_day; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kessa_CalendoTimeInfo m_plan;
    int m_day;
};

class CCalendoPeriodTextWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CCalendoPeriodTextWidget(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};
