// The "Network" entry of the configuration window: one tab per network
// service the bound device declares in its capability record, with Apply,
// OK and Cancel shared by the tabs. Pages are made on their first use and
// kept; the tab row is rebuilt at every show.
#pragma once

#include <QWidget>

#include <array>

class QTabWidget;
class QToolButton;
class CConfigPageBase;

class CNetworkConfig : public QWidget
{
    Q_OBJECT

public:
    explicit CNetworkConfig(QWidget* parent = nullptr);

    struct Row {
        const char* title;
        int gate;   // capability byte, -1 always shown
        CConfigPageBase* (*make)(CNetworkConfig* container);
    };
    static constexpr int kRows = 26;
    static const std::array<Row, kRows>& rows();

    QTabWidget* tabs() const { return m_tabs; }
    // The page of a row, null until the row was first shown.
    CConfigPageBase* page(int row) const { return m_pages[size_t(row)]; }

public slots:
    void onApply();
    void onOk();
    void onCancel();

signals:
    void returnToMainPanel();
    void emitSearchWifiDevices(char* buffer);
    void getSeviceWifiDevices(char* list);
    void updateNetEmailTestResult(long deviceId, int channel, int result);
    void updateDDNSStatus(long deviceId, int channel, int type, char* data, int result);
    // Kept for the window's wiring; the PMS page edits its record only, so
    // nothing emits these.
    void emitclearPhoneInfoNum(int type, char* buffer, int length);
    void updateNetPMSClearPhoneInfoNum(int result);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildTabs();
    CConfigPageBase* currentConfigPage() const;

    QTabWidget* m_tabs = nullptr;
    std::array<CConfigPageBase*, kRows> m_pages{};
};
