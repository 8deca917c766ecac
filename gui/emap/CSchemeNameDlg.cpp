/*
 * Asks for a scheme name in a modal dialog and closes with OK only when the name is neither empty
 * nor taken. getText builds the dialog on the stack, fills it, runs it and hands back the text.
 * While it runs, the event filter drops refused key presses before the field sees them, and accept
 * asks the owner whether the name exists. The owner is borrowed and may be null; then no such
 * question is asked.
 */
#include "CSchemeNameDlg.h"

#include "CBoxDialogFrame.h"
#include "CDecCofingPanel.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

CInputDialog::CInputDialog(CDecCofingPanel* owner, QWidget* parent)
    : QDialog(parent)
    , m_owner(owner)
{
    // Frameless, rounded, a painted title band, dragged by any empty spot.
    CBoxDialogFrame::install(this, false);
    setObjectName(QStringLiteral("BoxDialog_CInputDialog"));
    QWidget* form = this;
    auto* grid = new QGridLayout(form);
    grid->setSpacing(10);
    grid->setContentsMargins(40, 60, 40, 20);
    m_prompt = new QLabel(form);
    m_prompt->setObjectName(QStringLiteral("lbPrompt"));
    m_text = new QLineEdit(form);
    m_text->setObjectName(QStringLiteral("leText"));
    m_ok = new QPushButton(tr("OK"), form);
    m_cancel = new QPushButton(tr("Cancel"), form);
    // The casts give the braced list one element type; with mixed pointer types the loop would not
    // compile.
    for (QWidget* w : {static_cast<QWidget*>(m_prompt), static_cast<QWidget*>(m_text),
                       static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_cancel)})
        w->setMinimumHeight(25);
    grid->addWidget(m_prompt, 0, 0, 1, 2);
    grid->addWidget(m_text, 1, 0, 1, 2);
    grid->addWidget(m_ok, 2, 0);
    grid->addWidget(m_cancel, 2, 1);
    // Named for the style sheet, after the look of every control button.
    m_ok->setObjectName(QStringLiteral("NormalControlButton"));
    m_cancel->setObjectName(QStringLiteral("NormalControlButton"));
    m_ok->setDefault(true);
    resize(243, 175);
    setWindowTitle(tr("New Scheme"));
    m_text->installEventFilter(this);
    // Bound to this class's accept, so a click on OK, or Enter through the default button, passes
    // the checks before the dialog closes.
    connect(m_ok, &QPushButton::clicked, this, &CInputDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CInputDialog::reject);
}

bool CInputDialog::isRefusedKey(int key)
{
    switch (key) {
    case Qt::Key_QuoteDbl:
    case Qt::Key_Asterisk:
    case Qt::Key_Slash:
    case Qt::Key_Colon:
    case Qt::Key_Less:
    case Qt::Key_Greater:
    case Qt::Key_Question:
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return true;
    default: return false;
    }
}

bool CInputDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress &&
        isRefusedKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Returning without the base call leaves the dialog open with the typed text, so the user can
// correct it.
void CInputDialog::accept()
{
    const QString text = m_text->text();
    if (text.isEmpty()) {
        QMessageBox::warning(this, tr("Prompt"), tr("Scheme name can't be empty"), QMessageBox::Ok);
        return;
    }
    if (m_owner && m_owner->schemeNameExists(text)) {
        QMessageBox::warning(this, tr("Prompt"), tr("Scheme name has existing"), QMessageBox::Ok);
        return;
    }
    QDialog::accept();
}

// The text comes back after Cancel too, so the caller has to look at ok to tell the two apart; ok
// may be null.
QString CInputDialog::getText(CDecCofingPanel* owner, const QString& title, const QString& prompt,
                              QLineEdit::EchoMode echo, const QString& text, bool* ok)
{
    CInputDialog dialog(owner, owner);
    dialog.setWindowTitle(title);
    dialog.m_prompt->setText(prompt);
    dialog.m_text->setEchoMode(echo);
    dialog.m_text->setText(text);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return dialog.m_text->text();
}
