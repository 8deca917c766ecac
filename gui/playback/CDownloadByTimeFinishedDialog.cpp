/*
 * Asks with three buttons and keeps the answer in m_choice. Each slot stores its choice before it
 * closes the dialog, and the caller reads choice() after exec() has returned. The result of exec()
 * does not tell the buttons apart, since close() rejects the dialog whichever was pressed.
 */
#include "CDownloadByTimeFinishedDialog.h"

#include "Skin.h"

#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

CDownloadByTimeFinishedDialog::CDownloadByTimeFinishedDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CDownloadByTimeFinishedDialog"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(15, 15, 15, 15);
    auto button = [this, layout](const QString& text) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setObjectName(QStringLiteral("CommonToolButton"));
        b->setFixedSize(155, 30);
        layout->addWidget(b);
        return b;
    };
    m_open = button(tr("Open file path"));
    m_continue = button(tr("Continue download"));
    m_cancel = button(tr("Cancel"));
    connect(m_open, &QToolButton::clicked, this, &CDownloadByTimeFinishedDialog::onOpenFileBtnClick);
    connect(m_continue, &QToolButton::clicked, this, &CDownloadByTimeFinishedDialog::onContinueDownloadBtnClick);
    connect(m_cancel, &QToolButton::clicked, this, &CDownloadByTimeFinishedDialog::onCancel);
}

// The Escape key rejects the dialog without running one of these slots, so m_choice stays None and
// the caller does nothing, just as after Cancel.
void CDownloadByTimeFinishedDialog::onOpenFileBtnClick()
{
    m_choice = OpenFilePath;
    close();
}

void CDownloadByTimeFinishedDialog::onContinueDownloadBtnClick()
{
    m_choice = ContinueDownload;
    close();
}

void CDownloadByTimeFinishedDialog::onCancel()
{
    m_choice = Cancel;
    close();
}

void CDownloadByTimeFinishedDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(skinColor(BoxDialogTitleText));
    // One less in width and height keeps the right and bottom lines of the outline inside the
    // window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
