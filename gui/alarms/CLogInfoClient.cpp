/*
 * Searches the operation log and shows one page of it in a table. The three search slots clear the
 * table and call query with direction 0 for a new search, 1 for the previous page and 2 for the
 * next. query attaches two slots to the log manager for the length of one call: the first appends
 * a row per record, the second runs after the rows and sets the paging buttons. They share
 * m_received and m_userName, which query must set before it starts the manager.
 */
#include "CLogInfoClient.h"

#include "CGlobalLogic.h"
#include "CSqlLogManager.h"
#include "FancyMessageBox.h"
#include "LocalText.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>

namespace {

// One operation kind: value is the number stored in the log and used as the filter, and listed
// tells whether the kind box offers it. An unlisted kind still gets its text when a record of it
// turns up under "All".
struct OperationKind {
    int value;
    const char* text;
    bool listed;
};

// Looked up by value and not by position, since the numbers have a gap after 2. The translation
// context must stay CLogInfoClient, the class whose tr reads the texts.
const OperationKind kKinds[] = {
    {1, QT_TRANSLATE_NOOP("CLogInfoClient", "Login"), true},
    {2, QT_TRANSLATE_NOOP("CLogInfoClient", "Logout"), true},
    {5, QT_TRANSLATE_NOOP("CLogInfoClient", "Start Preview"), true},
    {6, QT_TRANSLATE_NOOP("CLogInfoClient", "Stop Preview"), true},
    {7, QT_TRANSLATE_NOOP("CLogInfoClient", "Start Record"), true},
    {8, QT_TRANSLATE_NOOP("CLogInfoClient", "Stop Record"), true},
    {9, QT_TRANSLATE_NOOP("CLogInfoClient", "Start Playback"), true},
    {10, QT_TRANSLATE_NOOP("CLogInfoClient", "Stop Playback"), true},
    {11, QT_TRANSLATE_NOOP("CLogInfoClient", "Download Record"), true},
    {12, QT_TRANSLATE_NOOP("CLogInfoClient", "Open Sound"), true},
    {13, QT_TRANSLATE_NOOP("CLogInfoClient", "Close Sound"), true},
    {14, QT_TRANSLATE_NOOP("CLogInfoClient", "Start Talk"), true},
    {15, QT_TRANSLATE_NOOP("CLogInfoClient", "Stop Talk"), true},
    {16, QT_TRANSLATE_NOOP("CLogInfoClient", "PTZ Control"), true},
    {17, QT_TRANSLATE_NOOP("CLogInfoClient", "Change Video Color"), true},
    {18, QT_TRANSLATE_NOOP("CLogInfoClient", "Save View"), true},
    {19, QT_TRANSLATE_NOOP("CLogInfoClient", "Remove View"), true},
    {20, QT_TRANSLATE_NOOP("CLogInfoClient", "Call View"), true},
    {21, QT_TRANSLATE_NOOP("CLogInfoClient", "Save Tour Node"), false},
    {22, QT_TRANSLATE_NOOP("CLogInfoClient", "Remove Tour Node"), false},
    {23, QT_TRANSLATE_NOOP("CLogInfoClient", "Call Tour"), false},
};

// Makes a centred, read-only cell; the model owns it once its row is appended.
QStandardItem* cell(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

// Starts on today's date with the given time, so the two editors together span the current day
// from 00:00:00 to 23:59:59.
QDateTimeEdit* dateTimeEdit(QWidget* parent, const QTime& time)
{
    auto* edit = new QDateTimeEdit(QDateTime(QDate::currentDate(), time), parent);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    return edit;
}

} // namespace

// Scans the table for the number and translates its text; 5 gives "Start Preview", while 3 is not
// in the table and gives an empty string.
QString CLogInfoClient::operationKindText(int subType)
{
    for (const OperationKind& k : kKinds)
        if (k.value == subType)
            return tr(k.text);
    return QString();
}

CLogInfoClient::CLogInfoClient(QWidget* parent)
    : QWidget(parent)
{
    m_begin = dateTimeEdit(this, QTime(0, 0, 0));
    m_end = dateTimeEdit(this, QTime(23, 59, 59));
    m_type = new QComboBox(this);
    m_kind = new QComboBox(this);
    m_search = new QToolButton(this);
    m_search->setText(tr("Search"));
    m_search->setObjectName(QStringLiteral("CommonToolButton"));
    m_previous = new QToolButton(this);
    m_previous->setText(tr("Previous Page"));
    m_previous->setObjectName(QStringLiteral("EnableToolButton"));
    // Both paging buttons stay off until a search has reported its result.
    m_previous->setEnabled(false);
    m_next = new QToolButton(this);
    m_next->setText(tr("Next Page"));
    m_next->setObjectName(QStringLiteral("EnableToolButton"));
    m_next->setEnabled(false);

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("Time"), tr("User Name"), tr("Type"), tr("Device"),
                                        tr("Channel"), tr("Remark")});
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);   // the whole date and time
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(tr("BeginTime:"), this));
    filters->addWidget(m_begin);
    filters->addWidget(new QLabel(tr("EndTime:"), this));
    filters->addWidget(m_end);
    filters->addWidget(new QLabel(tr("Type:"), this));
    filters->addWidget(m_type);
    filters->addWidget(m_kind);
    filters->addWidget(m_search);
    filters->addStretch(1);
    auto* pages = new QHBoxLayout;
    pages->addStretch(1);
    pages->addWidget(m_previous);
    pages->addWidget(m_next);
    auto* grid = new QGridLayout(this);
    grid->addLayout(filters, 0, 0);
    grid->addWidget(m_table, 1, 0);
    grid->addLayout(pages, 2, 0);

    // Connected first, so inserting the one type fills the kind list.
    connect(m_type, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CLogInfoClient::onChangeTypeItem);
    m_type->addItem(tr("Operation Log"));

    connect(m_search, &QToolButton::clicked, this, &CLogInfoClient::onSearchLogInfo);
    connect(m_previous, &QToolButton::clicked, this, &CLogInfoClient::onSearchPreviousLogInfo);
    connect(m_next, &QToolButton::clicked, this, &CLogInfoClient::onSearchNextLogInfo);
}

// Rebuilds the kind list for the chosen log type. Only index 0 has kinds; with another index, such
// as -1 for no selection, the list stays empty.
void CLogInfoClient::onChangeTypeItem(int index)
{
    m_kind->clear();
    if (index != 0)
        return;
    // The item data is what query sends as the sub-type, and 0 stands for no restriction because
    // no kind has that number.
    m_kind->addItem(tr("All"), 0);
    for (const OperationKind& k : kKinds)
        if (k.listed)
            m_kind->addItem(tr(k.text), k.value);
}

void CLogInfoClient::onClearLogInfo()
{
    // Removes the rows only; clear() on the model would drop the column headings as well.
    m_model->removeRows(0, m_model->rowCount());
}

void CLogInfoClient::onSearchLogInfo()
{
    // Equal times are refused too, since the begin must lie strictly before the end. The old rows
    // stay in the table when the search is refused.
    if (!(m_begin->dateTime() < m_end->dateTime())) {
        FancyMessageBox::showMessage(tr("Begin time more than end time"));
        return;
    }
    onClearLogInfo();
    query(0);
}

void CLogInfoClient::onSearchPreviousLogInfo()
{
    // Row numbers come from the model's row count, so emptying the table makes each page start
    // again at 1.
    onClearLogInfo();
    query(1);
}

void CLogInfoClient::onSearchNextLogInfo()
{
    onClearLogInfo();
    query(2);
}

// Runs one query and returns after its rows are in the table. The paging position lies in the
// manager, so direction alone tells it which page is wanted.
void CLogInfoClient::query(int direction)
{
    CSqlLogManager* logs = CSqlLogManager::Instance();
    if (!logs)
        return;
    Kessa_UserInfo user;
    // Zeroed first, so the name reads as empty if the call fills in nothing.
    std::memset(&user, 0, sizeof user);
    CGlobalLogic::Instance()->getLoginedUser(&user);
    m_userName = LocalText::read(user.Name, int(sizeof user.Name));
    // Has to be reset before the query, because the rows are counted while it runs.
    m_received = 0;
    // An empty kind box yields an invalid value, which converts to 0 and so means the same as
    // "All".
    const int subType = m_kind->currentData().toInt();
    // Both signals arrive before the query returns.
    QMetaObject::Connection rows = connect(logs, &CSqlLogManager::queryLogInfoResult, this,
                                           &CLogInfoClient::onQueryLogInfoResult, Qt::DirectConnection);
    QMetaObject::Connection totals = connect(logs, &CSqlLogManager::getQueryLogInfoNumResult, this,
                                             &CLogInfoClient::ongetQueryLogInfoNumResult, Qt::DirectConnection);
    logs->queryLogInfo(ClientLogPageSize, m_begin->dateTime(), m_end->dateTime(), m_type->currentIndex(), subType,
                       -1, direction);
    // The manager is shared and outlives the call. Left connected, these slots would run twice for
    // each record of the next query and also take in the results of queries started elsewhere.
    disconnect(rows);
    disconnect(totals);
}

// Appends one record; the cells must follow the order of the heading labels set in the
// constructor.
void CLogInfoClient::onQueryLogInfoResult(Kessa_LogInfo info)
{
    ++m_received;
    QList<QStandardItem*> row;
    row << cell(QString::number(m_model->rowCount() + 1));
    // Fields that form no valid date or time give an empty cell.
    const QDateTime when(QDate(info.Year, info.Month, info.Day), QTime(info.Hour, info.Minute, info.Second));
    row << cell(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // The name is that of the user logged in when the query began; it is not taken from the
    // record.
    row << cell(m_userName);
    row << cell(info.LogType == 0 ? operationKindText(info.Type) : QString());
    QString device;
    if (info.DeviceID > 0) {
        Kessa_DeviceInfo d;
        std::memset(&d, 0, sizeof d);
        // A result below 1 is an error code, and its text then stands in the device column.
        // Records with a device id of 0 or less leave the column blank.
        const int result = CGlobalLogic::Instance()->getDeviceInfo(info.DeviceID, &d);
        device = result < 1 ? CGlobalLogic::errorString(result) : LocalText::read(d.Name, int(sizeof d.Name));
    }
    row << cell(device);
    // Channels count from 0 in the record and from 1 on screen: 0 shows as "1", and a negative
    // channel shows nothing.
    row << cell(info.Channel >= 0 ? QString::number(info.Channel + 1) : QString());
    row << cell(LocalText::read(info.Info, int(sizeof info.Info)));
    m_model->appendRow(row);
}

void CLogInfoClient::ongetQueryLogInfoNumResult(int page, int, int, int)
{
    // Judged by the rows that came, "All" like a kind: the count the manager
    // reports for "All" is the page size, and an id span says nothing once
    // the ids have gaps.
    if (m_received == 0)
        FancyMessageBox::showMessage(tr("No logs"));
    // A negative page number leaves nowhere to page to, so both buttons go off.
    if (page < 0) {
        m_previous->setEnabled(false);
        m_next->setEnabled(false);
        return;
    }
    m_previous->setEnabled(page > 0);
    // A full page of 128 rows suggests that more may follow, while 127 rows mean the end was
    // reached. If the last page happens to be full, Next stays on and the following query reports
    // "No logs".
    m_next->setEnabled(m_received == ClientLogPageSize);
}
