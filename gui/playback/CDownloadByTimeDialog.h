// The span dialog of a download by time: begin and end inside the
// record's own span; "Download" accepts only a begin earlier than the end.
#pragma once

#include "KessaClient.h"

#include <QDateTime>
#include <QDialog>

class QDateTimeEdit;
class QToolButton;

class CDownloadByTimeDialog : public QDialog
{
    Q_OBJECT

public:
    CDownloadByTimeDialog(const Kessa_RecordInfo& record, QWidget* parent = nullptr);

    QDateTime beginTime() const;
    QDateTime endTime() const;
    QDateTimeEdit* beginEdit() const { return m_begin; }
    QDateTimeEdit* endEdit() const { return m_end; }
    QToolButton* downloadButton() const { return m_ok; }
    QToolButton* cancelButton() const { return m_cancel; }

public slots:
    void onOK();
    void onCancel();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kessa_RecordInfo m_record;
    QDateTimeEdit* m_begin = nullptr;
    QDateTimeEdit* m_end = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;
};
