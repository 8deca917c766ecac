/*
 * Takes a view name, checks it and hands it out through viewSaved; storing it is left to the
 * receiver. A failed check shows a message and keeps the dialog open with the text, so the user
 * can correct it.
 */
#include "CAddViewProjectDlg.h"

#include "FancyMessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

CAddViewProjectDlg::CAddViewProjectDlg(QWidget* parent)
    : QDialog(parent)
{
    setFixedSize(350, 200);
    setWindowTitle(tr("Add View"));
    setObjectName(QStringLiteral("BoxDialog_CAddViewProjectDlg"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(60, 30, 60, 30);
    layout->setSpacing(20);
    auto* nameRow = new QHBoxLayout;
    auto* label = new QLabel(tr("Name:"), this);
    label->setFixedHeight(30);
    m_name = new QLineEdit(this);
    m_name->setFixedHeight(30);
    m_name->setPlaceholderText(tr("Input view name please"));
    nameRow->addWidget(label);
    nameRow->addWidget(m_name);
    layout->addLayout(nameRow);
    auto* buttons = new QHBoxLayout;
    auto* save = new QToolButton(this);
    save->setText(tr("Save"));
    auto* cancel = new QToolButton(this);
    cancel->setText(tr("Cancel"));
    for (QToolButton* b : {save, cancel}) {
        b->setFixedSize(80, 35);
        b->setObjectName(QStringLiteral("CommonToolButton"));
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(save, &QToolButton::clicked, this, &CAddViewProjectDlg::onSave);
    connect(cancel, &QToolButton::clicked, this, &CAddViewProjectDlg::onCancel);
}

void CAddViewProjectDlg::onSave()
{
    const QString text = m_name->text();
    // The limit counts UTF-8 bytes, not characters. 64 plain Latin letters fit, but at three bytes
    // each only 21 Chinese characters do (63 bytes); 22 make 66 and are refused.
    const int bytes = int(text.toUtf8().size());
    if (bytes == 0) {
        FancyMessageBox::showMessage(tr("Input view name!"));
        return;
    }
    if (bytes > 64) {
        FancyMessageBox::showMessage(
            QStringLiteral("%1 %2 %3").arg(tr("View name"), tr("Maximum character limit is")).arg(64));
        return;
    }
    if (text.contains(QLatin1Char('\''))) {
        FancyMessageBox::showMessage(tr("Group name can't contains American single quotes!"));
        return;
    }
    emit viewSaved(text);
    // close() ends a QDialog as rejected, even after a save. Callers must take the name from the
    // signal, not judge by the result of exec().
    close();
}

void CAddViewProjectDlg::onCancel() { close(); }
