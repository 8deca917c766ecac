/*
 * Builds a fixed form in its constructor: four labelled input fields from a small table, framed by
 * expanding spacers, with a centred OK button below. The widgets belong to the page and no
 * pointers to them are kept, so the object names are what identifies them.
 */
#include "CMyCloudWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>

CMyCloudWidget::CMyCloudWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CMyCloudWidget"));
    resize(769, 482);
    setWindowTitle(tr("CMyCloudWidget"));
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setVerticalSpacing(15);
    grid->setContentsMargins(38, 18, 38, 18);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 2);
    // QT_TR_NOOP only marks the texts for translation; tr() in the loop looks them up when the
    // page is built. The order here is the order on screen.
    const struct {
        const char* label;
        const char* edit;
        const char* text;
    } rows[] = {{"label_3", "lineEditServerAddr", QT_TR_NOOP("Server Address")},
                {"label_4", "lineEditServerPort", QT_TR_NOOP("Server Port")},
                {"label", "lineEditUserName", QT_TR_NOOP("UserName")},
                {"label_2", "lineEditPassword", QT_TR_NOOP("Password")}};
    int row = 1;
    for (const auto& r : rows) {
        auto* label = new QLabel(tr(r.text), this);
        label->setObjectName(QLatin1String(r.label));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(r.edit));
        // Hides the typed characters of the fourth table entry, the password. The test goes by
        // position, so reordering the table means changing this number too.
        if (row == 4)
            edit->setEchoMode(QLineEdit::Password);
        grid->addWidget(label, row, 1);
        grid->addWidget(edit, row, 2);
        ++row;
    }
    // Expanding columns 0 and 3 share the spare width, as rows 0 and 5 share the spare height,
    // keeping the fields centred.
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 0);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 3);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 2);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(6);
    buttons->addStretch();
    auto* ok = new QToolButton(this);
    ok->setObjectName(QStringLiteral("toolButtonOK"));
    ok->setText(tr("OK"));
    ok->setMinimumSize(80, 35);
    buttons->addWidget(ok);
    buttons->addStretch();
    grid->addLayout(buttons, 6, 0, 1, 4);
}
