// The alarm linkage rows every alarm page shares: channel lists (record,
// tour, snapshot, alarm output), the PTZ list, the switches, the two delay
// checks and the weekly schedule, over one ALARM_LINKAGE_INFO inside the
// page's record. The page finds nothing itself: the editor takes the
// widgets of the page's form by their object names; the page forwards its
// slots here and keeps its own save order.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QValidator>

#include "KessaConfigRecords.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class CAlarmPeriod;

// An integer edit's validator that refuses, as typed, any value above its top.
class CStrictIntValidator : public QValidator
{
public:
    CStrictIntValidator(int top, QObject* parent)
        : QValidator(parent)
        , m_top(top)
    {
    }
    State validate(QString& input, int&) const override;

private:
    int m_top;
};

class CAlarmLinkageEditor : public QObject
{
    Q_OBJECT

public:
    enum Row { AlarmOutRow, RecordRow, SnapshotRow, TourRow, PtzRow, ShowMessageRow, SendEmailRow, WriteLogRow,
               BuzzerRow, FtpRow, PhoneReportRow, RowCount };

    // The page's form must be set up; texts are translated in the page's context.
    CAlarmLinkageEditor(QWidget* page, CAlarmPeriod* period);

    // The record the rows show and edit; null: none.
    void setRecord(ALARM_LINKAGE_INFO* record) { m_record = record; }
    ALARM_LINKAGE_INFO* record() const { return m_record; }

    void setRowShown(Row row, bool shown);
    bool rowShown(Row row) const { return m_shown[row]; }

    // Fills every row from the record: lists of the channel count (record,
    // tour, snapshot, PTZ) and the alarm-output count, delays, switches,
    // and hands the schedule to the period dialog.
    void load(int channels, int alarmOuts);
    // The detection pages (motion, masking, video loss): the rows their
    // record's head offers, then load() with its channel and output counts.
    void loadDetection(const DETECT_ALARM_HEADER& head);

    // The page's own widgets, but its loading overlay, enabled or not;
    // `keep` (the page's Enable box) keeps its state.
    void setPageEnabled(bool enabled, const QWidget* keep = nullptr);

    // The save steps, in the order a page calls them. A delay step answers
    // false (after its toast) when the value is refused.
    void saveAlarmOutMask();
    bool saveAlarmOutDelay();
    void saveRecordMask();
    bool saveRecordDelay();
    void saveSnapshotMask();
    void saveTourMask();
    void savePtz();
    void saveSwitches();
    // All of them in the pages' usual order; false when a delay is refused.
    bool save();

    // Lists capped at what the record holds.
    static int channelCapacity(int count);
    static int ptzCapacity(int count);

    QComboBox* recordList() const { return m_recordList; }
    QComboBox* tourList() const { return m_tourList; }
    QComboBox* snapshotList() const { return m_snapshotList; }
    QComboBox* alarmOutList() const { return m_alarmOutList; }
    QComboBox* ptzList() const { return m_ptzList; }
    QComboBox* ptzAction() const { return m_ptzAction; }
    QLineEdit* ptzNumber() const { return m_ptzNumber; }

public slots:
    void onRecordChannelSelected(int index);
    void onAlarmOutChannelSelected(int index);
    void onSnapshotChannelSelected(int index);
    void onTourChannelSelected(int index);
    void onRecordEnableStatusChanged(int state);
    void onAlarmOutEnableStatusChanged(int state);
    void onSnapshotEnableStatusChanged(int state);
    void onTourEnableStatusChanged(int state);
    void onPTZActivitionChannelSelected(int index);
    void onPTZActiveOprSelected(int index);
    void onPTZActivitionParamEdit(const QString& text);
    // Opens the period dialog on the record's schedule (modal, the pages' way).
    void onBtnPeriodSetting();
    void onGetAlarmPeriod();

private:
    struct Switch {
        QComboBox* combo = nullptr;
        QLabel* label = nullptr;
        uint8_t ALARM_LINKAGE_INFO::*field = nullptr;
    };

    QString text(const char* source) const;
    QString channelText(int index, bool enabled) const;
    QString actionName(int action) const;
    QString ptzText(int index, int action, const QString& number) const;
    void fillList(QComboBox* list, QCheckBox* box, const uint8_t* mask, int count);
    void listSelected(QComboBox* list, QCheckBox* box, int index);
    void listToggled(QComboBox* list, int state);
    bool saveDelay(Row row, QLineEdit* edit, int32_t* field, int low, int high, const char* below,
                   const char* above);

    QWidget* m_page;
    CAlarmPeriod* m_period;
    QByteArray m_context;
    ALARM_LINKAGE_INFO* m_record = nullptr;
    bool m_shown[RowCount];
    QComboBox *m_recordList = nullptr, *m_tourList = nullptr, *m_snapshotList = nullptr, *m_alarmOutList = nullptr;
    QCheckBox *m_recordBox = nullptr, *m_tourBox = nullptr, *m_snapshotBox = nullptr, *m_alarmOutBox = nullptr;
    QLineEdit *m_recordDelay = nullptr, *m_alarmOutDelay = nullptr;
    QComboBox *m_ptzList = nullptr, *m_ptzAction = nullptr;
    QLineEdit* m_ptzNumber = nullptr;
    QList<QWidget*> m_rows[RowCount];
    Switch m_switches[6];
};
