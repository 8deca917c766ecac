// Page 43: upgrades the firmware of several ticked devices from one file
// and shows each one's progress and result.
#pragma once

#include <QList>
#include <QWidget>

#include <vector>

namespace Ui {
class CBatchUpgradeWidget;
}

class CBatchUpgradeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CBatchUpgradeWidget(QWidget* parent = nullptr);
    ~CBatchUpgradeWidget() override;

    static constexpr int kMaxIds = 1024;
    static constexpr int kMaxPath = 256;

    Ui::CBatchUpgradeWidget* form() const { return ui; }
    QList<int> lastIds() const { return m_ids; }
    // The ids and their count handed to the core by the last start.
    int passedCount() const { return m_passed; }
    std::vector<int> passedIds() const { return std::vector<int>(m_buffer.begin(), m_buffer.begin() + m_passed); }
    // Sets the file field as a chosen file would (the browse dialog's result).
    void choosePath(const QString& path);

public slots:
    void onBtnUpgradeFileBroswe();
    void onBtnUpgrade();
    void onSelectAllChanged(int state);
    void onSelectAllIPCChanged(int state);
    void onSelectAllDVRChanged(int state);
    void onSelectAllNVRChanged(int state);
    void onUpdateDeviceBatchUpgradeProgress(long deviceId, long value, int channel, int progress, int state,
                                            int result);

private:
    void excludeOthers(int which);

    Ui::CBatchUpgradeWidget* ui;
    bool m_idle = true;
    QList<int> m_ids;
    std::vector<int> m_buffer;
    int m_passed = 0;
};
