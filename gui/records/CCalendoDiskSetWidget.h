// The "Disk Set" tab: the disks Calendo records to and its file settings,
// kept in the logged-in user's "config.ini" (section Calendo), which the
// core reads when it runs inside Calendo.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QLabel;
class QToolButton;

struct CalendoDiskInfo {
    bool spaceUnknown = false;
    bool systemDisk = false;
    char path[65] = {};
    int totalGB = 0;
    int usedGB = 0;
    int freeGB = 0;
};

class CCalendoDiskSetWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CCalendoDiskSetWidget(QWidget* parent = nullptr);

    void probeDisks();
    bool getDiskSpace(int* total, int* used, int* freeGB, const QString& path);
    void loadSettings();
    bool isDiskSelected(const QString& path) const;
    QString selectedDisks() const;
    void clearDiskTable();

    const QList<CalendoDiskInfo>& disks() const { return m_disks; }
    QStandardItemModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    QLineEdit* reserveEdit() const { return m_reserve; }
    QLineEdit* packetEdit() const { return m_packet; }
    QLineEdit* alarmEdit() const { return m_alarm; }
    QCheckBox* overwriteBox() const { return m_overwrite; }
    QToolButton* okButton() const { return m_ok; }
    QLabel* warningLabel() const { return m_warning; }

public slots:
    void onBtnSave();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The form holds something OK has not stored yet.
    bool hasUnsavedEdits() const;

    bool m_loaded = false;
    QList<CalendoDiskInfo> m_disks;
    QStandardItemModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLineEdit* m_reserve = nullptr;
    QLineEdit* m_packet = nullptr;
    QLineEdit* m_alarm = nullptr;
    QCheckBox* m_overwrite = nullptr;
    QToolButton* m_ok = nullptr;
    QLabel* m_warning = nullptr;
    void updateWarning();
};
