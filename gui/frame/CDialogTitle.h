// The title bar that dialogs and panels embed: no minimise button; close
// only hides the owner and tells so.
#pragma once

#include "CTitleBar.h"

class CDialogTitle : public CTitleBar
{
    Q_OBJECT

public:
    explicit CDialogTitle(QWidget* owner);
    void setSkinPath(const QString& skinFolder);

signals:
    void closed();

public slots:
    void onMinimal() override;
    void onMaxNormal(bool checked) override;
    void onClose() override;

private:
    QString m_skinFolder;
};
