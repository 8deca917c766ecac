// The weekly schedule editor of the record and snapshot pages: the week
// selector, six section rows of begin, end and type boxes, the day display
// and write-back over a record's section and mask blocks, the day switch,
// the mode's enabling and the section check. Both pages hold one over their
// own form and buffer.
#pragma once

#include <QList>
#include <QObject>

#include "KessaConfigRecords.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QTimeEdit;
class QWidget;

class CWeeklyScheduleEditor : public QObject
{
    Q_OBJECT

public:
    // The form's controls by their object names under page; sections and
    // masks: the record's blocks.
    CWeeklyScheduleEditor(QWidget* page, DeviceTimeSection (*sections)[KESSA_SCHEDULE_SECTIONS],
                          int32_t (*masks)[KESSA_SCHEDULE_SECTIONS]);

    // Today's weekday (0 Sunday); tests set it, -1 takes the local date.
    static void setToday(int weekday);
    static int today();

    // The fill: today's day, or "All days" when the seven days are equal.
    void fill();
    // Enables the rows, week selector and headers for Auto, else disables them.
    void setAutoMode(bool autoMode);
    // A loaded record's mode: its button checked and the rows enabled for
    // Auto only (week selector and headers as they are); a mode without a
    // button unchecks all three and leaves the rows.
    void showMode(int mode, QRadioButton* autoButton, QRadioButton* manualButton, QRadioButton* closedButton);
    // A click on one of the mode buttons: the rows enabled for Auto only and
    // the chosen mode in *mode; false for a sender that is none of them.
    bool chooseMode(const QObject* from, const QRadioButton* autoButton, const QRadioButton* manualButton,
                    const QRadioButton* closedButton, int* mode);
    // The section check of OK and Apply (Auto only): a typed section must begin before it ends.
    bool sectionsValid() const;
    // The same check with Auto read from its button, the refusal's message shown.
    bool checkSections(const QRadioButton* autoButton) const;
    // The schedule part of a save.
    void save();
    void setAlarmShown(bool shown);
    int shownDay() const { return m_shownDay; }
    QComboBox* weekBox() const { return m_week; }

public slots:
    void onWeekChanged(int index);

private:
    void display(int day);
    void writeBack(int day, bool endOfDay);

    DeviceTimeSection (*m_sections)[KESSA_SCHEDULE_SECTIONS];
    int32_t (*m_masks)[KESSA_SCHEDULE_SECTIONS];
    QComboBox* m_week = nullptr;
    QList<QWidget*> m_headers;   // week label, General, Detect, Alarm labels
    QList<QLabel*> m_labels;
    QList<QTimeEdit*> m_begins, m_ends;
    QList<QCheckBox*> m_types;   // three a section: General, Detect, Alarm
    int m_shownDay = 0;
    bool m_connected = false;
    bool m_alarmShown = true;
};
