/*
 * Lets the user pick a part of one recording to download. The constructor turns the record's begin
 * and end seconds into the range of both editors and starts them on the whole span, so pressing
 * Download at once takes all of it. onOK commits the typed text and accepts only a begin before
 * the end; the caller runs the dialog and reads beginTime and endTime once it was accepted.
 */
#include "CDownloadByTimeDialog.h"

#include "FancyMessageBox.h"
#include "Skin.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

CDownloadByTimeDialog::CDownloadByTimeDialog(const Kessa_RecordInfo& record, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_record(record)
{
    setObjectName(QStringLiteral("CDownloadByTimeDialog"));
    setModal(true);
    setWindowTitle(tr("Time Download"));
    const QDateTime begin = QDateTime::fromSecsSinceEpoch(record.BeginTime);
    const QDateTime end = QDateTime::fromSecsSinceEpoch(record.EndTime);
    auto* layout = new QGridLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(10, 25, 10, 10);
    auto editor = [&](const QDateTime& value) {
        auto* e = new QDateTimeEdit(this);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // Both editors are bound to the record's own span, so a chosen time cannot lie outside it.
        // Begin and end can still cross each other, which onOK checks.
        e->setDateTimeRange(begin, end);
        e->setDateTime(value);
        return e;
    };
    m_begin = editor(begin);
    m_end = editor(end);
    layout->addWidget(new QLabel(tr("begin time:"), this), 0, 0);
    layout->addWidget(m_begin, 0, 1);
    layout->addWidget(new QLabel(tr("end time:"), this), 1, 0);
    layout->addWidget(m_end, 1, 1);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto button = [this](const QString& text) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(QStringLiteral("CommonToolButton"));
        b->setFixedSize(85, 25);
        return b;
    };
    m_ok = button(tr("Download"));
    m_cancel = button(tr("Cancel"));
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    layout->addLayout(row, 2, 1);
    connect(m_ok, &QToolButton::clicked, this, &CDownloadByTimeDialog::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CDownloadByTimeDialog::onCancel);
}

QDateTime CDownloadByTimeDialog::beginTime() const { return m_begin->dateTime(); }
QDateTime CDownloadByTimeDialog::endTime() const { return m_end->dateTime(); }

void CDownloadByTimeDialog::onOK()
{
    // Moving the focus commits a value still being typed.
    if (m_begin->hasFocus())
        m_end->setFocus();
    else
        m_begin->setFocus();
    // Both texts are parsed here as well, so the comparison below sees the typed times even if the
    // focus did not move.
    m_begin->interpretText();
    m_end->interpretText();
    // Equal times are refused too, as they would give an empty span. After the message the dialog
    // stays open for a correction.
    if (beginTime() < endTime()) {
        accept();
        return;
    }
    FancyMessageBox::showMessage(tr("Begin time must be earlier end time."));
}

void CDownloadByTimeDialog::onCancel() { reject(); }

void CDownloadByTimeDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(skinColor(BoxDialogTitleText));
    // An outline drawn with a one pixel pen reaches one pixel past the given width and height;
    // without the -1 the right and bottom lines would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
