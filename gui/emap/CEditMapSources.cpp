/*
 * Asks for a picture and a name and hands both on through the addMap signal. The path field is
 * read-only and gets its text from the browse dialog or setPicturePath, while the name is typed.
 * OK checks the two fields, emits addMap and then closes the dialog; Cancel closes it without a
 * signal. A caller that wants it centred calls placeOver before showing it.
 */
#include "CEditMapSources.h"

#include "CBoxDialogFrame.h"
#include "FancyMessageBox.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CEditMapSources::CEditMapSources(QWidget* parent)
    : QDialog(parent)
{
    CBoxDialogFrame::install(this, false);
    setObjectName(QStringLiteral("BoxDialog_CEditMapSources"));
    setWindowTitle(tr("Add Map"));
    resize(545, 182);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(10);
    grid->setContentsMargins(40, 60, 40, 20);
    auto* picture = new QLabel(tr("Picture"), this);
    picture->setObjectName(QStringLiteral("label"));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("filepath"));
    m_path->setReadOnly(true);
    m_path->setMinimumHeight(25);
    m_path->setContextMenuPolicy(Qt::NoContextMenu);
    m_browse = new QPushButton(tr("Browse"), this);
    m_browse->setMinimumSize(100, 25);
    auto* nameLabel = new QLabel(tr("Name"), this);
    nameLabel->setObjectName(QStringLiteral("label_2"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("mapName"));
    m_name->setMinimumHeight(25);
    m_name->setMaximumWidth(150);
    m_name->setContextMenuPolicy(Qt::NoContextMenu);
    // A typed name is cut off at 16 characters, so OK needs no length check of its own.
    m_name->setMaxLength(16);
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setMinimumSize(80, 25);
    // Enter in the dialog presses OK.
    m_ok->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setMinimumSize(80, 25);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(15);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    grid->addWidget(picture, 0, 0);
    // The grid has five columns: the path spans columns 1 to 3 and leaves 4 to Browse. The name
    // field spans the same three but stops at its maximum width of 150.
    grid->addWidget(m_path, 0, 1, 1, 3);
    grid->addWidget(m_browse, 0, 4);
    grid->addWidget(nameLabel, 1, 0);
    grid->addWidget(m_name, 1, 1, 1, 3);
    grid->addLayout(buttons, 2, 0, 1, 5);
    // Object names need not be unique, so one style sheet rule by name can cover the three
    // buttons.
    for (QPushButton* b : {m_browse, m_ok, m_cancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    // The slots have names in Qt's auto-connect style, but the buttons carry another object name,
    // so these explicit connects are what links them.
    connect(m_ok, &QPushButton::clicked, this, &CEditMapSources::on_ok_clicked);
    connect(m_cancel, &QPushButton::clicked, this, &CEditMapSources::on_cancel_clicked);
    connect(m_browse, &QPushButton::clicked, this, &CEditMapSources::on_browse_clicked);
}

void CEditMapSources::setPicturePath(const QString& path)
{
    m_path->setText(path);
}

QString CEditMapSources::browsePicture(QWidget* parent)
{
    QFileDialog dialog(parent, tr("Browse"), QDir::currentPath(), QStringLiteral("*.png *.xpm *.jpg *.bmp"));
    dialog.setObjectName(QStringLiteral("EMapPictureDialog"));
    // Qt's own dialog is a widget that style sheets can reach by object name; a native one is not.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void CEditMapSources::on_ok_clicked()
{
    const QString path = m_path->text();
    const QString name = m_name->text();
    if (path.isEmpty()) {
        FancyMessageBox::showMessage(tr("The path of picture is empty!"));
        return;
    }
    if (name.isEmpty()) {
        FancyMessageBox::showMessage(tr("The name of picture is empty!"));
        return;
    }
    m_lastPath = path;
    m_lastName = name;
    // Emitted before accept(), so directly connected receivers run while the dialog is still open.
    // It closes afterwards whatever they decide, as the signal brings no answer back.
    emit addMap(path, name);
    accept();
}

void CEditMapSources::on_cancel_clicked()
{
    reject();
}

void CEditMapSources::on_browse_clicked()
{
    m_path->setText(browsePicture(this));
}

void CEditMapSources::showEvent(QShowEvent* event)
{
    // Calls QWidget's handler and so passes over QDialog's, which would position a dialog that was
    // not moved explicitly. Placing it is left to placeOver.
    QWidget::showEvent(event);
}

void CEditMapSources::placeOver(const QWidget* widget)
{
    if (!widget)
        return;
    // Must precede the move, because the position is worked out from the final width and height.
    // Over an 800x600 widget at global (100,100) the centre is (499,399), so a 400x180 dialog goes
    // to (299,309).
    adjustSize();
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    move(centre - QPoint(width() / 2, height() / 2));
}
