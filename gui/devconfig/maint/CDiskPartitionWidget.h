// The "Partiton" box dialog: a disk's division into a record and a picture
// partition, each at least 1024 MB, the two always adding up to the disk.
#pragma once

#include <QDialog>

namespace Ui {
class CDiskPartitionWidget;
}

class CDiskPartitionWidget : public QDialog
{
    Q_OBJECT

public:
    explicit CDiskPartitionWidget(QWidget* parent = nullptr);
    ~CDiskPartitionWidget() override;
    Ui::CDiskPartitionWidget* form() const { return ui; }

    int m_recordSize = 0;
    int m_pictureSize = 0;
    int m_diskSize = 0;

public slots:
    void onRecPartitionChanged(const QString& text);
    void onPicPartitionChanged(const QString& text);
    void onBtnOK();
    void onBtnCancel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void writeBoth();

    Ui::CDiskPartitionWidget* ui;
    bool m_acceptRecordEdit = true;
    bool m_acceptPictureEdit = true;
};
