// Asked when a finished download by time is chosen again: open its folder,
// download again, or nothing.
#pragma once

#include <QDialog>

class QToolButton;

class CDownloadByTimeFinishedDialog : public QDialog
{
    Q_OBJECT

public:
    enum Choice { None = 0, OpenFilePath = 1, ContinueDownload = 2, Cancel = 3 };

    explicit CDownloadByTimeFinishedDialog(QWidget* parent = nullptr);
    int choice() const { return m_choice; }
    QToolButton* openButton() const { return m_open; }
    QToolButton* continueButton() const { return m_continue; }
    QToolButton* cancelButton() const { return m_cancel; }

public slots:
    void onOpenFileBtnClick();
    void onContinueDownloadBtnClick();
    void onCancel();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_choice = None;
    QToolButton* m_open = nullptr;
    QToolButton* m_continue = nullptr;
    QToolButton* m_cancel = nullptr;
};
