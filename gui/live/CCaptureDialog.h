// The capture-result dialog: shows a picture just taken from a camera with
// its device, channel, time, format and size; Save keeps the file (the
// dialog accepts), Cancel or closing leaves its removal to the caller.
#pragma once

#include <QDialog>
#include <QImage>

class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

class CCaptureDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CCaptureDialog(QWidget* parent = nullptr);

    // Fills the dialog; -1 when the picture at the path cannot be loaded
    // (the other fields then stay as they were).
    int showCapture(long deviceId, int channel, int unused, const QString& path);

    QToolButton* saveButton() const { return toolButtonSave; }
    QToolButton* cancelButton() const { return toolButtonCancel; }

    QGroupBox* groupBoxPic = nullptr;
    QLabel* Picture = nullptr;
    QLabel* labelDeviceName = nullptr;
    QLabel* labelChannel = nullptr;
    QLabel* labelDateTime = nullptr;
    QLabel* labelFormat = nullptr;
    QLabel* labelSize = nullptr;
    QLineEdit* lineEditSavePath = nullptr;
    QToolButton* toolButtonSave = nullptr;
    QToolButton* toolButtonCancel = nullptr;

public slots:
    void onSavePicure();
    void onCancel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_path;
    QImage m_image;
    bool m_loaded = false;
};
