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

protected:
    void changeEvent(QEvent* event) override;

private:
    // Shows the card's text on one line when it fits, else the device name
    // and the channel on two lines (a long name wrapped at its blanks).
    void showTitle(const QString& text);
    void fitTitle();

    Kessa_CalendoDeviceInfo m_info;
    QString m_title;
    int m_breakAt = 0;   // where the channel begins in m_title
    QLabel* m_label = nullptr;
    QToolButton* m_delete = nullptr;
};
