// The record settings page (function 8): the main program's own local
// recording storage (disks, free space kept, file length, overwrite) and
// the daily recording schedule of the first live page's 64 windows.
#pragma once

#include "CDropWidget.h"
#include "KessaClient.h"

#include <QMap>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QToolButton;

// The accessors hand out the page's own widgets, which stay owned by the page. The fields hold
// what the operator is editing, while m_cache holds schedules as last fetched or applied;
// onCurrentWindow and onApply carry data between the two.
class CRecordSettings : public CDropWidget
{
    Q_OBJECT

public:
    explicit CRecordSettings(QWidget* parent = nullptr);
    ~CRecordSettings() override;

    QSpinBox* leaveSpaceBox() const { return m_sbLeaveSpace; }
    QSpinBox* packageTimeBox() const { return m_sbPackageTime; }
    QLabel* leaveSpaceRange() const { return m_leaveRange; }
    QLabel* packageTimeRange() const { return m_packageRange; }
    QRadioButton* stopButton() const { return m_rbStopRec; }
    QRadioButton* overwriteButton() const { return m_rbRecover; }
    QCheckBox* enableBox() const { return m_ckbEnable; }
    QTimeEdit* startEdit() const { return m_teStart; }
    QTimeEdit* endEdit() const { return m_teEnd; }
    QComboBox* windowList() const { return m_window; }
    QToolButton* applyButton() const { return m_btnApply; }
    QToolButton* defaultButton() const { return m_btnDefault; }
    QToolButton* folderButton() const { return m_btnFolder; }
    // Keyed by root path. A box's tick decides whether onApply sends that disk.
    const QMap<QString, QCheckBox*>& diskBoxes() const { return m_diskBoxes; }
    // Window number from 0 to 63, or -1 for "All"; not the index in the list, which is one higher.
    int currentWindow() const { return m_currentWindow; }

public slots:
    // Takes a list index and fetches that window's schedule again, replacing the times and the
    // enable tick on the page.
    void onCurrentWindow(int index);
    void onApply();
    void onDefault();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadStorage();
    Kessa_WindowRecordSchedule* cacheRecord(int window);

    QSpinBox* m_sbLeaveSpace = nullptr;
    QSpinBox* m_sbPackageTime = nullptr;
    QLabel* m_leaveRange = nullptr;
    QLabel* m_packageRange = nullptr;
    QRadioButton* m_rbStopRec = nullptr;
    QRadioButton* m_rbRecover = nullptr;
    QCheckBox* m_ckbEnable = nullptr;
    QTimeEdit* m_teStart = nullptr;
    QTimeEdit* m_teEnd = nullptr;
    QComboBox* m_window = nullptr;
    QToolButton* m_btnApply = nullptr;
    QToolButton* m_btnDefault = nullptr;
    // The map's size decides the next box's place in the grid, so taking boxes out would make two
    // share a cell.
    QMap<QString, QCheckBox*> m_diskBoxes;
    QGridLayout* m_diskGrid = nullptr;
    QWidget* m_storage = nullptr;
    QToolButton* m_btnFolder = nullptr;
    QCheckBox* addDiskBox(const QString& root);
    void onChooseFolder();
    // Owned records by window number, with -1 for "All"; filled on demand by cacheRecord and freed
    // in the destructor.
    QMap<int, Kessa_WindowRecordSchedule*> m_cache;
    int m_currentWindow = -1;
    // Day flags from bMon to bSun of the window last shown. The page has no field for them;
    // onApply writes them back as they were loaded.
    uint8_t m_dayFlags[7] = {1, 1, 1, 1, 1, 1, 1};
};
