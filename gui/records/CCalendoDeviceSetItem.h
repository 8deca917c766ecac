// One card of the record plan's channel list (kind 0), or an empty filler
// that keeps a row of cards packed to the left (kind 2).
#pragma once

#include "KessaClient.h"

#include <QWidget>

class QLabel;
class QToolButton;

class CCalendoDeviceSetItem : public QWidget
{
    Q_OBJECT

public:
    CCalendoDeviceSetItem(int kind, QWidget* parent);

    int setDeviceInfo(const Kessa_CalendoDeviceInfo& record);
    Kessa_CalendoDeviceInfo& info() { return m_info; }
    const Kessa_CalendoDeviceInfo& info() const { return m_info; }
    QLabel* textLabel() const { return m_label; }
    QToolButton* deleteButton() const { return m_delete; }

signals:
    void setText(QString);
    void removeDevice(long, int, long);

public slots:
    void onBtnDelete();
    void onBtnMainShow();

private:
    Kessa_CalendoDeviceInfo m_info;
    QLabel* m_label = nullptr;
    QToolButton* m_delete = nullptr;
};
