/*
 * Shows the rights of one user as a table of tick boxes and turns the ticks back into a bit mask.
 * onShowUserAuthority() must run first: it keeps a copy of the user and builds the rows, but does
 * not open the dialog. OK rebuilds the mask in that copy and sends it out through setUserInfo;
 * Cancel sends nothing. The rows and the "Select All" box follow each other, with signals blocked
 * in one direction so that they do not loop.
 */
#include "CUserAuthorityWidget.h"

#include "CBoxDialogFrame.h"
#include "CMainIni.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>

namespace {

// The position is the bit number in Right: "MonitorProj" is bit 0 and "PTZ" is bit 2, value 4.
// Reordering the names would attach them to other rights.
const char* const kRightNames[CUserAuthorityWidget::kRights] = {
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "MonitorProj"), QT_TRANSLATE_NOOP("CUserAuthorityWidget", "Playback"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "PTZ"),         QT_TRANSLATE_NOOP("CUserAuthorityWidget", "DeviceConfig"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "DeviceManger"), QT_TRANSLATE_NOOP("CUserAuthorityWidget", "ClientLog"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "AlarmConfig"), QT_TRANSLATE_NOOP("CUserAuthorityWidget", "Emap"),
    QT_TRANSLATE_NOOP("CUserAuthorityWidget", "ClientConfig"), QT_TRANSLATE_NOOP("CUserAuthorityWidget", "Record"),
};

QToolButton* button(QWidget* parent, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("EnableToolButton"));
    b->setText(text);
    return b;
}

} // namespace

CUserAuthorityWidget::CUserAuthorityWidget(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BoxDialog_CUserAuthorityDlg"));
    CBoxDialogFrame::install(this, false);
    setWindowTitle(tr("User Rights"));
    setFixedSize(450, 434);
    m_user = new Kessa_UserInfo;
    // Starts from a defined, zeroed user until onShowUserAuthority() copies a real one in.
    std::memset(m_user, 0, sizeof *m_user);

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("Authority")});
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewRight"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setColumnWidth(0, 70);
    m_table->setColumnWidth(1, 200);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    m_selectAll = new QCheckBox(tr("Select All"), this);
    m_selectAll->setObjectName(QStringLiteral("checkBoxSelectAll"));
    m_ok = button(this, tr("OK"));
    m_cancel = button(this, tr("Cancel"));

    auto* grid = new QGridLayout(this);
    // The top margin leaves room for the title area of the dialog frame.
    grid->setContentsMargins(15, CMainIni::getBoxDialogTitleHeight() + 10, 15, 15);
    grid->addWidget(m_table, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(m_selectAll);
    row->addStretch(1);
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    grid->addLayout(row, 1, 0);

    connect(m_ok, &QToolButton::clicked, this, &CUserAuthorityWidget::onBtnOk);
    connect(m_cancel, &QToolButton::clicked, this, &CUserAuthorityWidget::onBtnCancel);
    connect(m_selectAll, &QCheckBox::stateChanged, this, &CUserAuthorityWidget::onStateChangded);
    // The box shows whether every row is ticked, without ticking any itself.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this] { showAllTicked(); });

    // Needs the fixed size set above. On a free area of 1920 by 1040 at the origin the centres are
    // (959, 519) and (224, 216), so the dialog moves to (735, 303).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

CUserAuthorityWidget::~CUserAuthorityWidget()
{
    delete m_user;
}

// Can be called again for another user: the old rows go, the headers stay, and the enabled states
// are set both ways. The ticks come from the mask, so Right = 5 ticks rows 1 and 3.
void CUserAuthorityWidget::onShowUserAuthority(Kessa_UserInfo user)
{
    *m_user = user;
    m_model->removeRows(0, m_model->rowCount());
    for (int i = 0; i < kRights; ++i) {
        auto* number = new QStandardItem(QString::number(i + 1));
        number->setTextAlignment(Qt::AlignCenter);
        number->setCheckable(true);
        number->setCheckState((user.Right >> i) & 1 ? Qt::Checked : Qt::Unchecked);
        auto* name = new QStandardItem(tr(kRightNames[i]));
        name->setTextAlignment(Qt::AlignCenter);
        m_model->appendRow({number, name});
    }
    showAllTicked();
    // A user of Type 0 can be viewed but not changed; Cancel stays enabled to close the dialog.
    const bool editable = user.Type != 0;
    m_table->setEnabled(editable);
    m_selectAll->setEnabled(editable);
    m_ok->setEnabled(editable);
}

void CUserAuthorityWidget::showAllTicked()
{
    // An empty table counts as not all ticked.
    bool all = m_model->rowCount() > 0;
    for (int i = 0; i < m_model->rowCount() && all; ++i)
        all = m_model->item(i, 0)->checkState() == Qt::Checked;
    // Without the blocker, unticking one row would untick the box, and onStateChangded() would
    // then clear every other row.
    const QSignalBlocker quiet(m_selectAll);
    m_selectAll->setChecked(all);
}

void CUserAuthorityWidget::onStateChangded(int state)
{
    // Fixed before the loop because the box changes during it. Ticking the first of several empty
    // rows runs showAllTicked(), which quietly unticks the box until the last row is done.
    const Qt::CheckState to = state == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < m_model->rowCount(); ++i)
        m_model->item(i, 0)->setCheckState(to);
}

void CUserAuthorityWidget::onBtnOk()
{
    // Built from zero, so bits without a row come out as 0. Ticks in rows 1 and 3 give 1 | 4 = 5.
    int rights = 0;
    for (int i = 0; i < m_model->rowCount() && i < kRights; ++i)
        if (m_model->item(i, 0)->checkState() == Qt::Checked)
            rights |= 1 << i;
    m_user->Right = rights;
    // Sent before accept(), so directly connected slots run before the dialog finishes.
    emit setUserInfo(*m_user);
    accept();
}

// The kept user is unchanged; changed ticks stay in the table until the next
// onShowUserAuthority().
void CUserAuthorityWidget::onBtnCancel()
{
    reject();
}
