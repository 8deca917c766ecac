// The "Version" tab of the record plan page: Calendo's name and version
// from the version file and its channel limit.
#pragma once

#include <QWidget>

class QLabel;

class CCalendoVersionWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CCalendoVersionWidget(QWidget* parent = nullptr);

    QLabel* nameLabel() const { return m_name; }
    QLabel* channelsLabel() const { return m_channels; }
    QLabel* versionLabel() const { return m_version; }

private:
    QLabel* m_name = nullptr;
    QLabel* m_channels = nullptr;
    QLabel* m_version = nullptr;
};
