/*
 * Carries an account dialog through one request and its answer. A derived dialog calls prepare to
 * take its own database copy, fills the rights table, builds m_record and hands it to send, which
 * marks the request pending. The answer handler then calls takeAnswer, which clears that mark, and
 * finish, which either closes the dialog or leaves it open for another try. The helpers in
 * user_account convert between the fixed-size text fields of the records and QString, and bound
 * the counts read from a database.
 */
#include "CUserAccountDialog.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cstring>

#include "CBoxDialogFrame.h"
#include "CGlobalLogic.h"
#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"
#include "KessaResult.h"

QString UserRightNames::textOf(const QString& name) const
{
    // A name without a display text, whether missing from keys or beyond a shorter texts list, is
    // shown as the device spells it.
    const int at = keys.indexOf(name);
    return at >= 0 && at < texts.size() ? texts.at(at) : name;
}

namespace user_account {

// size must be the length the block was allocated with: a smaller value would leave bytes
// uncleared, a larger one would write past the end.
void ZeroingDelete::operator()(char* p) const
{
    if (!p)
        return;
    // volatile: the zeroing of a block about to be freed must not be dropped
    volatile char* v = p;
    for (size_t i = 0; i < size; ++i)
        v[i] = 0;
    delete[] p;
}

SecretBuffer secretBuffer(size_t size)
{
    // The empty parentheses zero the block, so a new record starts with all counts at 0 and all
    // texts empty.
    return SecretBuffer(new char[size](), ZeroingDelete{size});
}

QString fieldText(const char* field)
{
    return QString::fromLocal8Bit(field, qsizetype(Kessa_AccountTextLength(field)));
}

bool nameAllowed(const QString& name)
{
    const QByteArray bytes = name.trimmed().toLocal8Bit();
    if (bytes.isEmpty() || bytes.at(0) == '&')
        return false;
    for (char c : bytes)
        if (std::strchr(".[]%\"\\", c) && c != 0)
            return false;
    return true;
}

bool putField(char* field, const QString& text, const QString& label)
{
    const QByteArray bytes = text.toLocal8Bit();
    if (!Kessa_PutAccountText(field, bytes.constData(), size_t(bytes.size()))) {
        FancyMessageBox::showMessage(QObject::tr("%1 is too long!").arg(label));
        return false;
    }
    return true;
}

void putMemo(char* field, const QString& text)
{
    QString cut = text;
    // The limit is on encoded bytes, not characters, so the text is converted again after each
    // cut. With the 32-byte field, 20 characters of two bytes each (40 bytes) shrink to 15 (30
    // bytes), because 16 would take 32 and leave no room for the terminator.
    while (cut.toLocal8Bit().size() >= KESSA_ACCOUNT_TEXT) {
        cut.chop(1);
        if (!cut.isEmpty() && cut.back().isLowSurrogate())
            cut.chop(1);
    }
    const QByteArray bytes = cut.toLocal8Bit();
    Kessa_PutAccountText(field, bytes.constData(), size_t(bytes.size()));
}

// The counts come from the device's data and bound loops over fixed arrays, so a negative one
// becomes 0 and one that is too large becomes the array's length.
int clampCount(int n, int top) { return std::clamp(n, 0, top); }
int rightCount(const _USER_MANAGE_INFO& db) { return clampCount(db.rightCount, KESSA_ACCOUNT_RIGHTS); }
int groupCount(const _USER_MANAGE_INFO& db) { return clampCount(db.groupCount, KESSA_ACCOUNT_GROUPS); }
int userCount(const _USER_MANAGE_INFO& db) { return clampCount(db.userCount, KESSA_ACCOUNT_USERS); }

QString answerText(int result, const QString& failure)
{
    switch (result) {
    case -1: return QObject::tr("Unknown Error!");
    case -1006: return QObject::tr("The User is Existing!");
    case -1007: return QObject::tr("This Group is Existing!");
    case -1008: return QObject::tr("The User is not Existing!");
    case -1009: return QObject::tr("The Password is Error!");
    case -1011: return QObject::tr("The User is Reserved!");
    default: return failure;
    }
}

}   // namespace user_account

using namespace user_account;

CUserAccountDialog::CUserAccountDialog(const QString& className, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BoxDialog_") + className);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    CBoxDialogFrame::install(this, false);
}

CUserAccountDialog::~CUserAccountDialog() = default;

const _USER_MANAGE_INFO* CUserAccountDialog::database() const
{
    // Null before the first prepare and again after release, which is why the slots test it before
    // use.
    return reinterpret_cast<const _USER_MANAGE_INFO*>(m_database.get());
}

// A null database returns before anything changes, so an earlier copy and target stay as they
// were. Otherwise the dialog starts afresh: the pending mark is dropped, and an answer to the
// former request is ignored by takeAnswer as long as nothing new has been sent.
bool CUserAccountDialog::prepare(long deviceId, int channel, int type, const _USER_MANAGE_INFO* database,
                                 const UserRightNames* names)
{
    if (!database)
        return false;
    // An unanswered request keeps nothing of ours: the core took its copy.
    m_pending = false;
    if (m_sendButton)
        m_sendButton->setEnabled(true);
    // Assigning the new buffer frees the old one through ZeroingDelete, so the previous database
    // copy is wiped here.
    m_database = secretBuffer(sizeof(_USER_MANAGE_INFO));
    std::memcpy(m_database.get(), database, sizeof(_USER_MANAGE_INFO));
    m_deviceId = deviceId;
    m_channel = channel;
    m_type = type;
    m_hideDefault = channel != -1;
    m_rights = names ? *names : UserRightNames{};
    return true;
}

void CUserAccountDialog::release()
{
    m_database.reset();
}

// Must run before the other rights methods, which use m_rightsModel without a null test. Sorting
// is not switched on, so rows stay in the order they were appended; the dialogs rely on that to
// get from a row back to its right.
void CUserAccountDialog::setupRightsTable(QTableView* table)
{
    m_rightsModel = new QStandardItemModel(0, 2, this);
    m_rightsModel->setHorizontalHeaderLabels({tr("No."), tr("Authority")});
    table->setModel(m_rightsModel);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setColumnWidth(0, 70);
    table->setColumnWidth(1, 300);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSortIndicatorShown(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
}

void CUserAccountDialog::clearRights()
{
    // Removes the rows only: the model's clear() would take the header labels with it.
    m_rightsModel->removeRows(0, m_rightsModel->rowCount());
}

void CUserAccountDialog::appendRight(const char* name, bool checked)
{
    const QString raw = fieldText(name);
    auto* number = new QStandardItem(QString::number(m_rightsModel->rowCount() + 1));
    number->setTextAlignment(Qt::AlignCenter);
    number->setCheckable(true);
    number->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    number->setEditable(false);
    // The row shows the translated text, so a request must take the raw name from the database by
    // row number, not from this cell.
    auto* text = new QStandardItem(m_rights.textOf(raw));
    text->setTextAlignment(Qt::AlignCenter);
    text->setEditable(false);
    m_rightsModel->appendRow({number, text});
}

void CUserAccountDialog::setAllRights(bool checked)
{
    for (int r = 0; r < m_rightsModel->rowCount(); ++r)
        m_rightsModel->item(r, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QList<int> CUserAccountDialog::checkedRows() const
{
    QList<int> rows;
    for (int r = 0; r < m_rightsModel->rowCount(); ++r)
        if (m_rightsModel->item(r, 0)->checkState() == Qt::Checked)
            rows << r;
    return rows;
}

bool CUserAccountDialog::send(int type, char* record, int size)
{
    CGlobalLogic* logic = CGlobalLogic::existing();
    // Without a logic object nothing is sent and the result is false. Only a value above 0 counts
    // as sent.
    const bool sent = logic && logic->setDeviceConfig(m_deviceId, m_channel, type, record, size) > 0;
    // The wipe happens whether or not the send worked, so each new try has to build the record
    // again from the widgets.
    volatile char* v = record;
    for (int i = 0; i < size; ++i)
        v[i] = 0;
    if (sent) {
        m_pending = true;
        if (m_sendButton)
            m_sendButton->setEnabled(false);
    }
    return sent;
}

bool CUserAccountDialog::takeAnswer()
{
    // One send allows one answer: the first call clears the mark, and a second one returns false
    // until the next send.
    if (!m_pending)
        return false;
    m_pending = false;
    if (m_sendButton)
        m_sendButton->setEnabled(true);
    return true;
}

bool CUserAccountDialog::finish(int result, const QString& success, const QString& failure)
{
    // A result of 0 is a failure too. A refusal keeps the dialog open with its database copy, so
    // the user can correct the input and press OK again.
    if (result > 0 || result == KESSA_CLIENT_ERROR_NEED_REBOOT) {
        FancyMessageBox::showMessage(success);
        release();
        accept();
        return true;
    }
    FancyMessageBox::showMessage(answerText(result, failure));
    return false;
}

QGridLayout* CUserAccountDialog::buttonRow(const QString& layoutName, int spacing, QToolButton** ok,
                                           QToolButton** cancel)
{
    auto* row = new QGridLayout;
    row->setObjectName(layoutName);
    if (spacing >= 0)
        row->setSpacing(spacing);
    *ok = new QToolButton(this);
    (*ok)->setText(tr("OK"));
    *cancel = new QToolButton(this);
    (*cancel)->setText(tr("Cancel"));
    for (QToolButton* b : {*ok, *cancel}) {
        b->setFixedSize(90, 30);
        b->setObjectName(QStringLiteral("NormalControlButton"));
    }
    // Equal stretch in the empty outer columns 0 and 3 keeps the two buttons in the middle.
    row->setColumnStretch(0, 1);
    row->addWidget(*ok, 0, 1);
    row->addWidget(*cancel, 0, 2);
    row->setColumnStretch(3, 1);
    setSendButton(*ok);
    return row;
}

void CUserAccountDialog::closeAndRelease()
{
    close();
    // With an answer still due both buffers are left alone here; otherwise both are wiped and
    // freed.
    if (!requestPending()) {
        release();
        m_record.reset();
    }
}
