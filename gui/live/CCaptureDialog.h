// The capture-result dialog: shows a picture just taken from a camera with
// its device, channel, time, format and size; Save keeps the file (the
// dialog accepts), Cancel leaves it to the caller (the dialog rejects).
#pragma once

#include <QDialog>

class QLabel;
class QToolButton;

class CCaptureDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CCaptureDialog(QWidget* parent = nullptr);

    // Fills the dialog; -1 when the picture at the path cannot be loaded.
    int showCapture(long deviceId, int channel, int unused, const QString& path);

    QToolButton* saveButton() const { return m_save; }
    QToolButton* cancelButton() const { return m_cancel; }

private:
    QLabel* m_picture = nullptr;
    QLabel* m_device = nullptr;
    QLabel* m_channel = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_format = nullptr;
    QLabel* m_size = nullptr;
    QToolButton* m_save = nullptr;
    QToolButton* m_cancel = nullptr;
};
