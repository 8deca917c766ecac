// The "Remote Channel Config" box dialog: one remote device configuration of
// a recorder's digital channel (address, protocol, port, login, remote
// channel, stream, device type, name), with the recorder's search for
// devices on its network and the network change of a found device.
//
// The core fills the information and search buffers on its own thread, so a
// buffer with a request outstanding is never released, reused or read: each
// request has a buffer of its own, kept until its answer (or its failure)
// comes; an answer of an earlier preparation is dropped.
#pragma once

#include <QDialog>
#include <QModelIndex>

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "KessaConfigRecords.h"

class CLoadingTableView;
class CRemoteNetSetDlg;
class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QToolButton;

class CRemoteChannelDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CRemoteChannelDlg(QWidget* parent = nullptr, int unused = 0);
    ~CRemoteChannelDlg() override;

    // Prepares an edit of a copy of the entry, or of a new entry for the table row when none is given.
    void init(const DIGIT_REMOTE_CONFIG* entry, int row, int unused, long deviceId, int channel);
    void remoteConfig(DIGIT_REMOTE_CONFIG* out) const;

    CRemoteNetSetDlg* netDialog() const { return m_netDialog; }
    QStandardItemModel* model() const { return m_model; }
    CLoadingTableView* table() const { return m_table; }
    // This preparation's information has come (or failed): the form shows it.
    bool informationRead() const { return m_formFilled; }
    // A get of type 64 or 65 that failed: its request has ended.
    void onRequestFailed(int type);

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onbtnSearch();
    void onbtnSetNetConfig();
    void onProtocolChanged(int index);
    void onUpdateDeviceCofnig(long deviceId, int channel, int type, char* data, int result);
    void onUpdateDigRemoteChannelConfig(long deviceId, int channel, int type);
    void onClickedRow(const QModelIndex& index);
    void onUpdateSearchDevice(long deviceId, int channel, int type, char* data, int result, int flag);
    void onUpdateModifyDeviceIP(long deviceId, int channel, int type, int result);

signals:
    void searchStateChanged(bool searching);

private:
    struct Request {
        std::unique_ptr<char[]> buffer;
        int size = 0;
        int flag = 0;
    };
    void fillForm();
    void resetControls();
    void endSearch();
    void clearResults();
    // The found device of the selected row as a 144-byte network record; false when none.
    bool selectedRecord(char* out) const;
    int protocolData(int index) const;
    bool textFits(QLineEdit* edit, int width, const QString& label);

    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_protocol = nullptr;
    QLineEdit* m_remoteChannel = nullptr;
    QLabel* m_streamLabel = nullptr;
    QComboBox* m_stream = nullptr;
    QLabel* m_addressLabel = nullptr;
    QLineEdit* m_address = nullptr;
    QToolButton* m_netConfig = nullptr;
    QLabel* m_portLabel = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_searchLabel = nullptr;
    QComboBox* m_searchProtocol = nullptr;
    QToolButton* m_search = nullptr;
    CLoadingTableView* m_table = nullptr;
    QStandardItemModel* m_model = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;
    CRemoteNetSetDlg* m_netDialog = nullptr;

    long m_deviceId = 0;
    int m_channel = 0;
    int m_newRow = -1;
    DIGIT_REMOTE_CONFIG m_entry{};
    char m_info[216] = {};
    int m_searchMethod = 0;
    std::vector<char> m_protocolList;           // the last protocol search's list
    std::vector<char> m_localRecords;           // the last local search's records
    std::map<int32_t, int> m_localMap;          // by address word: the record's index
    std::vector<int> m_rowEntries;              // per table row: the entry (or local record) shown
    int m_selectedRow = -1;
    int m_previousRow = -1;
    char m_lastChanged[144] = {};
    char m_sent[220] = {};
    std::deque<Request> m_infoRequests;         // oldest first; the last one is the current preparation's
    std::deque<Request> m_searchRequests;
    const char* m_currentInfo = nullptr;
    const char* m_currentSearch = nullptr;
    bool m_infoRead = false;   // this preparation's information has come
    bool m_formFilled = false; // ... or failed: the form shows it either way
};
