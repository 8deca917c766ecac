// The editor over a LAN row's "IP/Port" cell: changes a found device's
// address without logging in, synchronously, then reports the new values.
#pragma once

#include <QWidget>

namespace Ui {
class CModifyIPWidget;
}

class CModifyIPWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CModifyIPWidget(QWidget* parent = nullptr);
    ~CModifyIPWidget() override;

    void setRow(int row) { m_row = row; }
    int row() const { return m_row; }
    void setIdentity(const QString& identity) { m_identity = identity; }
    QString identity() const { return m_identity; }
    void setValues(const QString& address, int port, const QString& mask, const QString& gateway);
    Ui::CModifyIPWidget* form() const { return ui; }

signals:
    void ipSaved(int, QString, int, QString, QString);

public slots:
    void onSave();

private:
    Ui::CModifyIPWidget* ui;
    QString m_identity;
    int m_row = -1;
    QString m_oldAddress;
};

