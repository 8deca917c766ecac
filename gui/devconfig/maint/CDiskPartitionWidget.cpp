/*
 * Keeps the record and picture sizes of one disk complementary while either edit is typed in, and
 * accepts the dialog once both are large enough. The caller sets the three public sizes, in MB,
 * before showing; showEvent copies them into the edits. Each edit's handler stores its own size,
 * derives the other and rewrites the other edit, with two accept flags stopping that rewrite from
 * coming back as input. The result stays in the same members after accept().
 */
#include "CDiskPartitionWidget.h"

#include <QLineEdit>
#include <QToolButton>

#include "CBoxDialogFrame.h"
#include "FancyMessageBox.h"
#include "ui_CDiskPartitionWidget.h"

CDiskPartitionWidget::CDiskPartitionWidget(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::CDiskPartitionWidget)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("BoxDialog_CDiskPartitionWidget"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    CBoxDialogFrame::install(this, false);
    setWindowTitle(tr("Partiton"));
    ui->toolButtonOK->setObjectName(QStringLiteral("NormalControlButton"));
    ui->toolButtonCancel->setObjectName(QStringLiteral("NormalControlButton"));
    connect(ui->lineEditRecordPartition, &QLineEdit::textChanged, this, &CDiskPartitionWidget::onRecPartitionChanged);
    connect(ui->lineEditPicturePartition, &QLineEdit::textChanged, this, &CDiskPartitionWidget::onPicPartitionChanged);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CDiskPartitionWidget::onBtnOK);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CDiskPartitionWidget::onBtnCancel);
    resize(365, 180);
}

CDiskPartitionWidget::~CDiskPartitionWidget()
{
    delete ui;
}

void CDiskPartitionWidget::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_acceptRecordEdit = true;
    m_acceptPictureEdit = true;
    // The record edit's handler sets the picture size to the rest of the disk.
    ui->lineEditRecordPartition->setText(QString::number(m_recordSize));
    // Usually leaves the text as it is, since the record handler has just written the same number.
    // It matters when the record edit already showed m_recordSize: setText then emits no
    // textChanged and that handler does not run.
    ui->lineEditPicturePartition->setText(QString::number(m_pictureSize));
}

void CDiskPartitionWidget::writeBoth()
{
    ui->lineEditRecordPartition->setText(QString::number(m_recordSize));
    ui->lineEditPicturePartition->setText(QString::number(m_pictureSize));
}

void CDiskPartitionWidget::onRecPartitionChanged(const QString& text)
{
    if (!m_acceptRecordEdit)
        return;
    // setText emits textChanged synchronously, so the picture handler is shut out until the
    // derived size is written. Otherwise it would run on a number nobody typed.
    m_acceptPictureEdit = false;
    bool ok = false;
    int a = text.toInt(&ok, 10);
    // Empty or unreadable text counts as 0 but stays on screen, because the in-range branch does
    // not touch this edit.
    if (!ok)
        a = 0;
    if (a < 0) {
        m_recordSize = 0;
        m_pictureSize = m_diskSize;
        // writeBoth also rewrites the edit being handled, so this handler's own flag must be down
        // too. With a disk of 10000, typing 12000 gives 10000 and 0 in both members and edits.
        m_acceptRecordEdit = false;
        writeBoth();
        m_acceptRecordEdit = true;
    } else if (a > m_diskSize) {
        m_recordSize = m_diskSize;
        m_pictureSize = 0;
        m_acceptRecordEdit = false;
        writeBoth();
        m_acceptRecordEdit = true;
    } else {
        m_recordSize = a;
        m_pictureSize = m_diskSize - a;
        ui->lineEditPicturePartition->setText(QString::number(m_pictureSize));
    }
    m_acceptPictureEdit = true;
}

// Mirror of onRecPartitionChanged: with a disk of 10000, typing 3000 here sets the record size to
// 7000.
void CDiskPartitionWidget::onPicPartitionChanged(const QString& text)
{
    if (!m_acceptPictureEdit)
        return;
    m_acceptRecordEdit = false;
    bool ok = false;
    int a = text.toInt(&ok, 10);
    if (!ok)
        a = 0;
    if (a < 0) {
        m_pictureSize = 0;
        m_recordSize = m_diskSize;
        m_acceptPictureEdit = false;
        writeBoth();
        m_acceptPictureEdit = true;
    } else if (a > m_diskSize) {
        m_pictureSize = m_diskSize;
        m_recordSize = 0;
        m_acceptPictureEdit = false;
        writeBoth();
        m_acceptPictureEdit = true;
    } else {
        m_pictureSize = a;
        m_recordSize = m_diskSize - a;
        ui->lineEditRecordPartition->setText(QString::number(m_recordSize));
    }
    m_acceptRecordEdit = true;
}

void CDiskPartitionWidget::onBtnOK()
{
    // The members are tested instead of the texts, as the handlers have already clamped them. A
    // disk below 2048 MB cannot pass both tests.
    if (m_recordSize < 1024) {
        FancyMessageBox::showMessage(tr("Record partition size can not be less than 1G"));
        return;
    }
    if (m_pictureSize < 1024) {
        FancyMessageBox::showMessage(tr("Snap partition size can not be less than 1G"));
        return;
    }
    accept();
}

void CDiskPartitionWidget::onBtnCancel()
{
    reject();
}
