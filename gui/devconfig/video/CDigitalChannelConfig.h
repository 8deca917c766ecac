// The digital channel page (function 36, type 63): for each digital channel
// of a recorder whether it is enabled, its single link or tour over up to 32
// remote device configurations, time synchronisation and decode priority.
// The configurations are edited in the remote channel dialog the page owns.
#pragma once

#include "CConfigPageBase.h"

#include <QModelIndex>

#include <array>
#include <vector>

// Forward declarations are enough here because the header holds these classes only as pointers.
// Code that calls into one of them has to include its full header.
class CRemoteChannelDlg;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CDigitalChannelConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CDigitalChannelConfig(QWidget* parent = nullptr);
    ~CDigitalChannelConfig() override;

    // These accessors hand out the page's live objects, not copies, so whatever a caller does
    // through the pointers acts on the page at once.
    QStandardItemModel* model() const { return m_model; }
    CRemoteChannelDlg* dialog() const { return m_dialog; }
    QTableView* table() const { return m_table; }

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onNotifyUpdateResult(int type, int result) override;
    void onNotifySavedResult(int type, int result) override;
    void onChangedChannel(int index);
    void onChangedMode(int index);
    void onSetBtnEnable(int state);
    void onClickedRow(const QModelIndex& index);
    void onDoubleClickedRow(const QModelIndex& index);
    void onBtnAdd();
    void onBtnDelete();
    void onTourTimeChanged(const QString& text);
    void onTourTimeEditingFinished();
    void onApply();
    void onOK();

signals:
    void returnToMainPanel();
    // Qt copies the pointer and not the bytes, so with a queued connection the buffer must outlive
    // the emit. No length travels with it, while the next signal does carry one.
    void updateDigRemoteChannelConfig(long deviceId, int channel, int type, char* data, int result);
    void updateDigRemoteChannelSearchDevice(long deviceId, int channel, int type, char* data, int result, int length);
    void updateDigitalChannelModifyDeviceIP(long deviceId, int channel, int type, int result);

private:
    int channelCount() const;
    bool perChannelTime() const;
    bool decodeOffered() const;
    // The block the form edits: the channel list's, block 0 for "All", -1 none.
    int shownBlock() const;
    void showBlock(int k);
    void storeForm(int k, bool all = false);
    void storeTourEntries(int mode, int k);
    void appendRow(int slot);
    // A row is a line of the table and a slot is a place among the channel's configurations.
    // m_rowSlots pairs the two, so a row number must not be used as a slot.
    void setRowCells(int row, int slot);
    void markTourRows(int k, bool singleLink);
    void forceZoneTime(bool forced);
    void updateAddButton();

    // A bare pointer that starts null and, unlike m_scratch, releases nothing by itself when the
    // page is destroyed.
    char* m_record = nullptr;
    std::vector<char> m_scratch;
    CRemoteChannelDlg* m_dialog = nullptr;
    QStandardItemModel* m_model = nullptr;

    QComboBox* m_channelList = nullptr;
    QCheckBox* m_enable = nullptr;
    QLabel* m_syncLabel = nullptr;
    QCheckBox* m_sync = nullptr;
    QComboBox* m_time = nullptr;
    QLabel* m_decodeLabel = nullptr;
    QComboBox* m_decode = nullptr;
    QComboBox* m_mode = nullptr;
    QLabel* m_tourLabel = nullptr;
    QLineEdit* m_tourTime = nullptr;
    QLabel* m_secLabel = nullptr;
    QTableView* m_table = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_delete = nullptr;
    QToolButton* m_apply = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;

    long m_lastDevice = 0;
    // Channel, block and row start at -1 because 0 is a real index for each of them.
    int m_lastChannel = -1;
    int m_block = -1;
    int m_selectedRow = -1;
    int m_lastLinkMode = 0;
    bool m_loaded = false;
    bool m_decodeLoaded = false;
    bool m_timeForced = false;
    bool m_valid = false;
    std::vector<int> m_rowSlots;   // per table row: its slot
    // The second index covers the 32 configurations a channel can hold. The empty braces set all
    // 64 * 32 = 2048 flags to false.
    std::array<std::array<bool, 32>, 64> m_remembered{};
};
