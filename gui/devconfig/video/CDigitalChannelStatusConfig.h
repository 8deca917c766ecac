// The digital channel status page (function 38, type 70, read only): per
// digital channel its name, highest and current resolution and state.
#pragma once

#include "CConfigPageBase.h"

class QStandardItemModel;

namespace Ui {
class CDigitalChannelStatusConfig;
}

class CDigitalChannelStatusConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CDigitalChannelStatusConfig(QWidget* parent = nullptr);
    ~CDigitalChannelStatusConfig() override;

    QStandardItemModel* model() const { return m_model; }
    // The shown texts of a resolution (highest: whole-text match only) and of a state.
    static QString maxResolutionText(const QString& text);
    static QString currentResolutionText(const QString& text);
    static QString stateText(const QString& text);

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onApply();
    void onOK();

signals:
    void returnToMainPanel();

private:
    Ui::CDigitalChannelStatusConfig* ui;
    QStandardItemModel* m_model = nullptr;
    char* m_record = nullptr;
};
