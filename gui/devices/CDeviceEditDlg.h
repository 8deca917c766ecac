// The dialog in which the operator adds a device by hand (device id -1) or
// changes a stored one. Every show reloads the fields from the device id.
#pragma once

#include <QDialog>

namespace Ui {
class CEditDeviceDlg;
}

class CDeviceEditDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CDeviceEditDlg(QWidget* parent = nullptr);
    ~CDeviceEditDlg() override;

    void setDeviceId(int id) { m_deviceId = id; }
    int deviceId() const { return m_deviceId; }
    void loadData();
    void selectLoginType(int kind);
    Ui::CEditDeviceDlg* form() const { return ui; }

public slots:
    void onAccept();
    void onCancel();
    bool onSaveDeviceInfo();
    void onSelectedLoginType(int index);
    void onAddrChanged(const QString& text);
    void onDeviceNameChanged(const QString& text);
    void onCloudIDChanged(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showRowsOf(int kind);
    void setRow(QWidget* label, QWidget* field, bool shown);
    int selectedLoginKind() const;

    Ui::CEditDeviceDlg* ui;
    int m_deviceId = -1;
    // The login kind of an edited device that the type box has no item for
    // (UUID): the box keeps another selection, the save goes by this one
    // until the operator picks a type. -1 when the box tells the kind.
    int m_unlistedKind = -1;
    QString m_lastName;
};
