/*
 * Shows the answers of a record search as table rows and lets each row be played, downloaded or
 * shown in the file manager. The first cell of a row carries the record and its download state in
 * data roles; rowRecord rebuilds the record from them for playing and downloading. Requests go to
 * CGlobalLogic, whose download signals come back to slots that find their row by device, channel
 * and path and then update roles, bar and icon. File and time downloads share m_busy, which holds
 * back a new start while it is set.
 */
#include "CPlaybackRecordList.h"

#include "CDownloadByTimeDialog.h"
#include "CDownloadByTimeFinishedDialog.h"
#include "CGlobalLogic.h"
#include "CItemOperationWidget.h"
#include "CItemProcessbarDelegate.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "FancyMessageBox.h"
#include "KessaCppRecords.h"
#include "LocalText.h"
#include "PlaybackTypes.h"
#include "Skin.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QUrl>

#include <cstring>

namespace {

// One hook for the whole process, not one per list. While it is set, showInFileManager hands it
// the checked path and contacts no file manager.
CPlaybackRecordList::ShowFileHook s_showFileHook = nullptr;

QString fromCore(const QByteArray& bytes) { return QString::fromLocal8Bit(bytes); }
// The facade reads some download texts as Latin-1: their bytes come back
// unchanged and are read again as local 8-bit text.
QString fromLatin1Text(const QString& text) { return QString::fromLocal8Bit(text.toLatin1()); }

// The file list's table. Each row holds an index widget, and the stock view
// places every index widget again on each inserted row (a posted layout is
// run there and then): a search answer of N files cost N * N placements.
// Here an insert only asks for the one posted layout, which places them all
// once when the answer has been taken.
class RecordTableView : public QTableView
{
public:
    using QTableView::QTableView;

protected:
    void rowsInserted(const QModelIndex& parent, int start, int end) override
    {
        if (!isVisible()) {
            QTableView::rowsInserted(parent, start, end);
            return;
        }
        scheduleDelayedItemsLayout();
    }
};

} // namespace

void CPlaybackRecordList::setShowFileHook(ShowFileHook hook) { s_showFileHook = hook; }

namespace {
// The room a cell keeps beside its text, so that no text runs into the grid.
const int kCellAir = 12;
} // namespace

CPlaybackRecordList::CPlaybackRecordList(int windowBase, QWidget* parent)
    : CPlaybackRecordBase(windowBase, parent)
{
    m_model = new QStandardItemModel(0, ColumnCount, this);
    m_model->setHorizontalHeaderLabels({tr("Device Name"), tr("Channel Name"), tr("Record Type"), tr("Begin Time"),
                                        tr("End Time"), tr("Record Length"), tr("Operation")});
    m_view = new RecordTableView(this);
    m_view->setModel(m_model);
    const int widths[ColumnCount] = {120, 120, 120, 150, 150, 120, 25};
    // A column starts at the larger of its preset and the header's own hint, so a long translated
    // heading still fits: a preset of 120 with a hint of 140 gives 140.
    for (int c = 0; c < ColumnCount; ++c)
        m_view->setColumnWidth(c, qMax(widths[c], m_view->horizontalHeader()->sectionSizeHint(c)));
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_view->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    // The view does not take ownership of a column delegate, so the delegate is made a child of
    // the view to be deleted with it.
    m_view->setItemDelegateForColumn(ColLength, new CItemProcessbarDelegate(m_view));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 0, 0);
    // In both groups the button id is the row number, so idClicked hands the slots their row
    // directly. This holds because rows are only appended or removed all together; removing or
    // sorting single rows would leave the ids pointing at other records.
    m_fileButtons = new QButtonGroup(this);
    m_timeButtons = new QButtonGroup(this);

    connect(m_view, &QTableView::doubleClicked, this, &CPlaybackRecordList::onDoubleClickedRow);
    connect(m_fileButtons, &QButtonGroup::idClicked, this, &CPlaybackRecordList::onOpenFile);
    connect(m_timeButtons, &QButtonGroup::idClicked, this, &CPlaybackRecordList::onTimeDownloadBtnClicked);
    CGlobalLogic* logic = CGlobalLogic::Instance();
    connect(logic, &CGlobalLogic::updateDownloadFilesPos, this, &CPlaybackRecordList::onUpdateDownloadFilesPos);
    connect(logic, &CGlobalLogic::updateDownloadFileState, this, &CPlaybackRecordList::onUpdateDownloadFileState);
    connect(logic, &CGlobalLogic::downloadByTimePosChanged, this, &CPlaybackRecordList::onDownloadByTimePosChanged);
    connect(logic, &CGlobalLogic::downloadByTimeState, this, &CPlaybackRecordList::onDownloadByTimeState);
}

// ---- rows ---------------------------------------------------------------------

void CPlaybackRecordList::onRecordSearched(long deviceId, long channel, Kessa_RecordInfo record, int result)
{
    Kessa_DeviceInfo info;
    Kessa_InitDeviceInfo(&info);
    QString name;
    // If the device is not found the name stays empty, and the row or message is still made
    // without it.
    if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &info) >= 1)
        name = LocalText::read(info.Name, sizeof info.Name);
    // A negative result brings no record, only a message, and adds no row. The channel counts from
    // zero inside and from one on screen, so channel 3 is reported as 4.
    if (result < 0) {
        if (result == -25)
            FancyMessageBox::showMessage(tr("Function does not support"));
        else if (result == -1)
            FancyMessageBox::showMessage(name + tr("channel:") + QStringLiteral("%1").arg(channel + 1)
                                         + tr("no record file"));
        else
            FancyMessageBox::showMessage(CGlobalLogic::errorString(result));
        return;
    }
    // The row count before the append is the index the new row will get. It serves below as button
    // id and as the place of the operation widget, so nothing may be inserted between here and the
    // append.
    const int row = m_model->rowCount();
    const QDateTime begin = QDateTime::fromSecsSinceEpoch(record.BeginTime);
    const QDateTime end = QDateTime::fromSecsSinceEpoch(record.EndTime);
    const QString format = QStringLiteral("yyyy-MM-dd,hh:mm:ss");
    QList<QStandardItem*> items;
    items << new QStandardItem(name)
          << new QStandardItem(CModelManager::Instance()->channelDisplayName(record.DeviceID, record.Channel))
          << new QStandardItem(PlaybackTypes::recordTypeText(record.RecordType))
          << new QStandardItem(begin.toString(format)) << new QStandardItem(end.toString(format));
    for (QStandardItem* item : items)
        item->setTextAlignment(Qt::AlignCenter);
    auto* length = new QStandardItem(PlaybackTypes::lengthText(record.EndTime - record.BeginTime)
                                     + QStringLiteral(" ") + PlaybackTypes::sizeText(record.FileSize));
    length->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    length->setEditable(false);
    // Progress is kept twice: in the length cell and, below, in the first cell, where onOpenFile
    // reads it to decide what a click means. setProgress writes both.
    length->setData(0, RoleProgress);
    items << length << new QStandardItem;
    // The first item is the row's memory. The fields of the record are stored here once; path,
    // handle and states of a download start empty or zero and are filled by the download slots.
    QStandardItem* first = items.first();
    first->setData(0, RoleProgress);
    first->setData(record.WndIndex, RoleWindow);
    first->setData(qlonglong(record.DeviceID), RoleDevice);
    first->setData(record.Channel, RoleChannel);
    first->setData(record.RecordType, RoleType);
    first->setData(qlonglong(record.BeginTime), RoleBegin);
    first->setData(qlonglong(record.EndTime), RoleEnd);
    first->setData(record.FileSize, RoleSize);
    first->setData(m_source, RoleSource);
    first->setData(LocalText::read(record.FilePath, sizeof record.FilePath), RolePath);
    first->setData(QString(), RoleLocalPath);
    first->setData(0, RoleHandle);
    first->setData(0, RoleFileState);
    first->setData(QString(), RoleTimeLocalName);
    first->setData(0, RoleTimeState);
    first->setData(record.Provider, RoleProvider);
    m_model->appendRow(items);
    m_view->setRowHeight(row, 20);
    // Each column takes what its texts need, never less than its own width:
    // a length and size wider than the cell was cut at both ends (it is drawn
    // centred), and a download adds its share to it.
    const QFontMetrics metrics = m_view->fontMetrics();
    for (int c = ColDevice; c <= ColLength; ++c) {
        // The length column is measured with the text for 1000, the longest suffix "(100%)", so
        // the column needs no widening while a download advances.
        const QString text =
            c == ColLength ? CItemProcessbarDelegate::barText(items[c]->text(), 1000) : items[c]->text();
        const int needed = metrics.horizontalAdvance(text) + kCellAir;
        if (needed > m_view->columnWidth(c))
            m_view->setColumnWidth(c, needed);
    }

    auto* operations = new CItemOperationWidget;
    auto button = [this](const QString& icon, const QString& tip) {
        auto* b = new QToolButton;
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        b->setFixedSize(18, 18);
        b->setIconSize(QSize(18, 18));
        b->setObjectName(QStringLiteral("EditDeviceButton"));
        setButtonLook(b, icon, tip);
        return b;
    };
    // The buttons depend on where the record comes from. A nonzero Source gets a download button,
    // and a time download button only if the file size is known to be nonzero. With Source 0 the
    // row gets "Go to File", except for record type 2, which gets no button.
    if (record.Source != 0) {
        QToolButton* download = button(QStringLiteral("/icons/download.png"), tr("Download"));
        m_fileButtons->addButton(download, row);
        operations->addWidget(download, row);
        if (record.FileSize != 0) {
            QToolButton* time = button(QStringLiteral("/icons/TimeDownload.png"), tr("Time Download"));
            m_timeButtons->addButton(time, row);
            operations->addWidget(time, row);
        }
    } else if (record.RecordType != 2) {
        QToolButton* go = button(QStringLiteral("/icons/flag.png"), tr("Go to File"));
        m_fileButtons->addButton(go, row);
        operations->addWidget(go, row);
    }
    // The row must already be in the model, since an invalid index takes no widget. The view takes
    // ownership of the widget here, which is why it was made without a parent.
    m_view->setIndexWidget(m_model->index(row, ColOperation), operations);
}

// The buttons leave their groups before the rows go, because new rows count from 0 again: an old
// button still listed under id 0 could be found in place of the new one. buttons() returns a copy
// of the list, so removing during the loop does not disturb it.
void CPlaybackRecordList::onClearRecordList()
{
    for (QAbstractButton* b : m_fileButtons->buttons())
        m_fileButtons->removeButton(b);
    for (QAbstractButton* b : m_timeButtons->buttons())
        m_timeButtons->removeButton(b);
    m_model->removeRows(0, m_model->rowCount());
}

// Rebuilds the record from the roles of the first cell. A row that does not exist gives an
// all-zero record, not an error, so callers check the row first where that matters. pathBytes is
// handed on as the limit for the path; the play slots pass 108, the downloads use the default.
Kessa_RecordInfo CPlaybackRecordList::rowRecord(int row, int pathBytes) const
{
    Kessa_RecordInfo r;
    std::memset(&r, 0, sizeof r);
    QStandardItem* item = m_model->item(row, ColDevice);
    if (!item)
        return r;
    r.DeviceID = int32_t(item->data(RoleDevice).toLongLong());
    r.Channel = item->data(RoleChannel).toInt();
    r.RecordType = item->data(RoleType).toInt();
    r.BeginTime = item->data(RoleBegin).toLongLong();
    r.EndTime = item->data(RoleEnd).toLongLong();
    r.FileSize = item->data(RoleSize).toInt();
    r.WndIndex = item->data(RoleWindow).toInt();
    r.Provider = item->data(RoleProvider).toInt();
    r.Source = item->data(RoleSource).toInt();
    LocalText::copyInto(r.FilePath, sizeof r.FilePath, item->data(RolePath).toString(), pathBytes);
    return r;
}

// ---- play -----------------------------------------------------------------------

void CPlaybackRecordList::onDoubleClickedRow(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const Kessa_RecordInfo r = rowRecord(index.row(), 108);
    // Type 2 records leave by a signal of their own; the others go out as a list with one entry,
    // in the same form as from onPlayRecord.
    if (r.RecordType == 2)
        emit playAlarmRecord(r);
    else
        emit playRecords({r});
}

// The pane argument is not used: the selected row is played, and the window index stored with it
// travels in the record. Without a selection both signals are still emitted after the message,
// though nothing was started.
void CPlaybackRecordList::onPlayRecord(int)
{
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select a record file!"));
        emit playbackStoped(true);
        emit playbackPaused(true);
        return;
    }
    emit playRecords({rowRecord(selected.first().row(), 108)});
}

// Panes are turned into windows by adding the base: with a base of 256, pane 2 is window 258.
// StopPlayback already receives a window, so adding the base there would address a different one.
void CPlaybackRecordList::onPlayOrPause(int pane) { CGlobalLogic::Instance()->pausePlayback(windowBase() + pane); }
void CPlaybackRecordList::StopPlayback(int window) { CGlobalLogic::Instance()->stopPlayback(window); }
void CPlaybackRecordList::onPlaybackFasted(int pane) { CGlobalLogic::Instance()->fastPlayback(windowBase() + pane); }
void CPlaybackRecordList::onPlaybackSlowed(int pane) { CGlobalLogic::Instance()->slowPlayback(windowBase() + pane); }

// Index 0 means source 1 and any later index source 0; a negative index, as from an empty
// selection, changes nothing. Only rows added afterwards store the new value, so rows already
// listed keep theirs.
void CPlaybackRecordList::onGetRecordSource(int index)
{
    if (index < 0)
        return;
    m_source = index == 0 ? 1 : 0;
}

// The answer goes out through the reference, set to false first so that an empty list answers too.
// State 1 in either role means running; a file download that ended (0) or failed (-1) and a
// finished time download (2) do not count.
void CPlaybackRecordList::onIsDownloading(bool& downloading)
{
    downloading = false;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem* item = m_model->item(row, ColDevice);
        if (item->data(RoleFileState).toInt() == 1 || item->data(RoleTimeState).toInt() == 1) {
            downloading = true;
            return;
        }
    }
}

// ---- buttons ----------------------------------------------------------------------

QToolButton* CPlaybackRecordList::fileButton(int row) const
{
    // Null if the row has no such button, as in a row of a local record of type 2. setButtonLook
    // accepts the null, so the download slots need not check it.
    return qobject_cast<QToolButton*>(m_fileButtons->button(row));
}

QToolButton* CPlaybackRecordList::timeButton(int row) const
{
    return qobject_cast<QToolButton*>(m_timeButtons->button(row));
}

void CPlaybackRecordList::setButtonLook(QToolButton* button, const QString& icon, const QString& tip)
{
    if (!button)
        return;
    // Icons are kept by full path, skin folder included. Many rows thus share one loaded icon, and
    // a change of skin path leads to new entries instead of the old pictures.
    const QString path = skinPath() + icon;
    auto known = m_icons.constFind(path);
    if (known == m_icons.constEnd())
        known = m_icons.insert(path, QIcon(path));
    button->setIcon(*known);
    button->setToolTip(tip);
}

// Collects the main record path and the configured disks, the places where "Go to File" may show a
// file. A query that fails adds nothing, and with no folder at all showInFileManager refuses the
// path.
QStringList CPlaybackRecordList::recordFolders()
{
    QStringList folders;
    char path[KESSA_RECORD_PATH_LENGTH] = {};
    if (Kessa_Client_RecordPath(path, 0) == 1 && path[0])
        folders << QString::fromLocal8Bit(path);
    Kessa_RecordSettings settings;
    if (Kessa_Client_GetRecordSettings(&settings) == 1)
        for (const std::string& disk : settings.disks)
            folders << QString::fromLocal8Bit(disk.c_str());
    return folders;
}

bool CPlaybackRecordList::showInFileManager(const QString& path, const QStringList& folders)
{
    // Canonical paths have links and ".." resolved, and a file that does not exist gives an empty
    // one, which is refused. The added slash compares whole folder names: with the root /data/rec,
    // /data/rec/a.mp4 passes, while /data/rec2/a.mp4 and /data/rec/../a.mp4 do not.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    bool inside = false;
    for (const QString& folder : folders) {
        const QString root = QDir(folder).canonicalPath();
        if (!root.isEmpty() && !canonical.isEmpty() && canonical.startsWith(root + QLatin1Char('/'))) {
            inside = true;
            break;
        }
    }
    if (!inside) {
        qDebug().noquote() << "Go to File: not shown, outside the allowed folders:" << path;
        return false;
    }
    if (s_showFileHook) {
        s_showFileHook(canonical);
        return true;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(canonical).toString()} << QString();
    // The call blocks the calling thread for up to 3 seconds. An error, a timeout or a missing
    // file manager service all end in the fallback, which opens the folder without marking the
    // file. The result true means that the path was allowed, not that a window appeared.
    const QDBusMessage answer = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (answer.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(canonical).absolutePath()));
    return true;
}

// One button with several meanings. For a local record it shows the file; for provider 7 it does
// nothing; otherwise the stored progress decides: 1000 shows the downloaded file, 450 asks whether
// to cancel, and 0 starts a download. Just after a start, while progress is still 0, a click ends
// at the m_busy message.
void CPlaybackRecordList::onOpenFile(int row)
{
    QStandardItem* item = m_model->item(row, ColDevice);
    if (!item)
        return;
    const Kessa_RecordInfo r = rowRecord(row);
    if (r.Source == 0) {
        showInFileManager(item->data(RolePath).toString(), recordFolders());
        return;
    }
    if (r.Provider == 7)
        return;
    const int progress = item->data(RoleProgress).toInt();
    if (progress >= 1000) {
        showInFileManager(item->data(RoleLocalPath).toString(), {CGlobalLogic::Instance()->getDownloadPath()});
        return;
    }
    if (progress >= 1) {
        const int answer = CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                                                 tr("Sure to cancel download?"), tr("Yes"), tr("No"));
        // Only the request to stop is sent here. State, bar and icon are left to
        // onUpdateDownloadFileState, which resets them when the end is reported.
        if (answer == 0)
            CGlobalLogic::Instance()->stopDownloadRecordFile(item->data(RoleHandle).toInt());
        return;
    }
    if (m_busy) {
        FancyMessageBox::showMessage(tr("the record is downloading, please wait a moment"));
        return;
    }
    if (CGlobalLogic::Instance()->startDownloadRecordFile(&r) > 0) {
        // The row must be in state 1 for its progress to count, as onUpdateDownloadFilesPos drops
        // it otherwise. If the start fails, nothing is changed and the button can be pressed
        // again.
        item->setData(1, RoleFileState);
        setButtonLook(fileButton(row), QStringLiteral("/icons/delete.png"), tr("Cancel Download"));
        m_busy = true;
    }
}

Kessa_DownloadByTimeInfo CPlaybackRecordList::downloadByTimeInfo(const Kessa_RecordInfo& record,
                                                                 const QDateTime& begin, const QDateTime& end)
{
    Kessa_DownloadByTimeInfo info;
    // The zeroed structure gives the path its terminator: at most one byte less than the field is
    // copied. strnlen keeps the read inside the record's field even if that is filled to the end.
    std::memset(&info, 0, sizeof info);
    info.DeviceID = record.DeviceID;
    info.Channel = record.Channel;
    info.RecordType = record.RecordType;
    info.BeginTime = begin.toSecsSinceEpoch();
    info.EndTime = end.toSecsSinceEpoch();
    const size_t n = strnlen(record.FilePath, sizeof record.FilePath);
    std::memcpy(info.FilePath, record.FilePath, qMin(n, sizeof info.FilePath - 1));
    return info;
}

void CPlaybackRecordList::startTimeDownload(int row)
{
    QStandardItem* item = m_model->item(row, ColDevice);
    if (m_busy) {
        FancyMessageBox::showMessage(tr("the record is downloading, please wait a moment"));
        return;
    }
    // The request's path field holds 107 bytes and its end.
    if (item->data(RolePath).toString().toLocal8Bit().size() > kMaxTimePathBytes) {
        // The path is measured in local 8-bit bytes, not characters, as one character may take
        // several bytes. Refusing here keeps downloadByTimeInfo from cutting the path to a name
        // that fits no file.
        FancyMessageBox::showMessage(tr("Download failed, the record file path was too long"));
        return;
    }
    const Kessa_RecordInfo r = rowRecord(row);
    CDownloadByTimeDialog dialog(r);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const Kessa_DownloadByTimeInfo info = downloadByTimeInfo(r, dialog.beginTime(), dialog.endTime());
    item->setData(1, RoleTimeState);
    // Both spans are stored before the request, since onDownloadByTimePosChanged works out its
    // icon from them. They belong to the panel, not the row, and so describe the latest request
    // only.
    m_recordSpan = int(r.EndTime - r.BeginTime);
    m_chosenSpan = int(info.EndTime - info.BeginTime);
    if (CGlobalLogic::Instance()->downloadByTime(&info) > 0)
        m_busy = true;
    else
        item->setData(0, RoleTimeState);  // nothing runs: the row is free again
}

// The row's time state decides: 1 is running and only gives a message, 2 is finished and asks what
// to do, and other values open the span dialog. "Continue download" takes the same way as a first
// download, with a new choice of span.
void CPlaybackRecordList::onTimeDownloadBtnClicked(int row)
{
    QStandardItem* item = m_model->item(row, ColDevice);
    if (!item)
        return;
    const int state = item->data(RoleTimeState).toInt();
    if (state == 1) {
        FancyMessageBox::showMessage(tr("the record is downloading, please wait a moment"));
        return;
    }
    if (state == 2) {
        CDownloadByTimeFinishedDialog dialog;
        dialog.exec();
        if (dialog.choice() == CDownloadByTimeFinishedDialog::OpenFilePath) {
            const QString folder = CGlobalLogic::Instance()->getDownloadPath();
            const QString name = item->data(RoleTimeLocalName).toString();
            // The stored name may be relative to the download folder: "a.mp4" with the folder
            // /data/dl becomes /data/dl/a.mp4. An absolute name is used as it is.
            const QString path = QFileInfo(name).isAbsolute() ? name : folder + QLatin1Char('/') + name;
            showInFileManager(path, {folder});
        } else if (dialog.choice() == CDownloadByTimeFinishedDialog::ContinueDownload) {
            startTimeDownload(row);
        }
        return;
    }
    startTimeDownload(row);
}

// ---- download events ------------------------------------------------------------

int CPlaybackRecordList::findRow(long deviceId, int channel, const QString& path, int from) const
{
    // Device, channel and path together identify a record. The first match from the given row on
    // is returned, or -1; passing the last hit plus one continues to further rows that list the
    // same file.
    for (int row = from; row < m_model->rowCount(); ++row) {
        QStandardItem* item = m_model->item(row, ColDevice);
        if (item->data(RoleDevice).toLongLong() == deviceId && item->data(RoleChannel).toInt() == channel
            && item->data(RolePath).toString() == path)
            return row;
    }
    return -1;
}

// Writes both copies of the progress, then repaints the visible part of the table. The row must
// exist, since its items are used unchecked.
void CPlaybackRecordList::setProgress(int row, int value)
{
    m_model->item(row, ColLength)->setData(value, RoleProgress);
    m_model->item(row, ColDevice)->setData(value, RoleProgress);
    m_view->viewport()->update();
}

void CPlaybackRecordList::onUpdateDownloadFilesPos(long deviceId, int channel, int handle,
                                                   const QByteArray& recordFile, const QByteArray& localFile,
                                                   long progress)
{
    const int row = findRow(deviceId, channel, fromCore(recordFile));
    if (row < 0)
        return;
    QStandardItem* item = m_model->item(row, ColDevice);
    // The local path and handle are stored before the state is checked: onOpenFile needs the
    // handle to cancel and the path to show the finished file.
    item->setData(fromCore(localFile), RoleLocalPath);
    item->setData(handle, RoleHandle);
    // Progress that arrives late, after a failure or the end, is dropped here; otherwise a bar
    // already reset to 0 would fill again.
    if (item->data(RoleFileState).toInt() != 1)
        return;
    setProgress(row, int(progress));
    // At 1000 the row leaves the running state and its button becomes "Go to File"; onOpenFile
    // recognises the finished file by the progress, not by the state.
    if (progress > 999) {
        item->setData(0, RoleFileState);
        setButtonLook(fileButton(row), QStringLiteral("/icons/flag.png"), tr("Go to File"));
    }
}

// Only -1 and -2 are handled. For -1 the first matching row gets its download button back and one
// message appears, then the walk stops. For -2 the walk goes on through the rows listing the same
// file and also sets their progress to 0, so that the next click starts a download instead of
// asking to cancel one.
void CPlaybackRecordList::onUpdateDownloadFileState(long deviceId, int channel, const QString& recordFile, int state)
{
    if (state != -1 && state != -2)
        return;
    for (int row = findRow(deviceId, channel, recordFile); row >= 0;
         row = findRow(deviceId, channel, recordFile, row + 1)) {
        QStandardItem* item = m_model->item(row, ColDevice);
        if (state == -1) {
            item->setData(-1, RoleFileState);
            setButtonLook(fileButton(row), QStringLiteral("/icons/download.png"), tr("Download"));
            m_busy = false;
            FancyMessageBox::showMessage(tr("The current channel is being downloaded, please waiting!"));
            return;
        }
        m_busy = false;
        // State 0 means that no download runs in this row, for example one finished at 1000. It
        // keeps its bar and flag icon, and the walk ends here.
        if (item->data(RoleFileState).toInt() == 0)
            return;
        item->setData(-1, RoleFileState);
        setProgress(row, 0);
        setButtonLook(fileButton(row), QStringLiteral("/icons/download.png"), tr("Download"));
    }
}

// Chooses one of 16 icons, or 0 for finished. Progress is taken as a share of the whole record, so
// the chosen span ends at step: 900 of 3600 seconds gives 250. Progress 100 then lies between 6 *
// 250 / 16 = 93 and 7 * 250 / 16 = 109, which is icon 7. A value on a shared border takes the
// lower icon; one past step, or a record span of 0 with positive progress, gives 16.
int CPlaybackRecordList::timeIconStep(long progress, int chosenSpan, int recordSpan)
{
    if (progress >= 1000)
        return 0;
    const long step = recordSpan != 0 ? long(chosenSpan) * 1000 / recordSpan : 0;
    for (int i = 0; i < 16; ++i)
        if (i * step / 16 <= progress && progress <= (i + 1) * step / 16)
            return i + 1;
    return 16;
}

void CPlaybackRecordList::onDownloadByTimePosChanged(long deviceId, int channel, int, const QString& localFile,
                                                     const QString& recordFile, long progress)
{
    if (progress <= 0)
        return;
    // The two texts are told apart by the row they name: the record file is
    // the one a row lists.
    QString local = fromLatin1Text(localFile);
    int row = findRow(deviceId, channel, fromLatin1Text(recordFile));
    if (row < 0) {
        row = findRow(deviceId, channel, local);
        local = fromLatin1Text(recordFile);
    }
    if (row < 0)
        return;
    QStandardItem* item = m_model->item(row, ColDevice);
    if (progress < 1000) {
        item->setData(1, RoleTimeState);
    } else {
        // The local name is kept only at the end, when state 2 lets onTimeDownloadBtnClicked offer
        // to open it. Clearing m_busy allows the next download.
        item->setData(local, RoleTimeLocalName);
        item->setData(2, RoleTimeState);
        m_busy = false;
    }
    const int step = timeIconStep(progress, m_chosenSpan, m_recordSpan);
    // Step 0 shows the flag. setButtonLook always writes a tip, so the button's present one is
    // passed back to keep it; a row without a time button passes an empty text.
    setButtonLook(timeButton(row),
                  step == 0 ? QStringLiteral("/icons/flag.png") : QStringLiteral("/icons/TimeDownload%1.png").arg(step),
                  timeButton(row) ? timeButton(row)->toolTip() : QString());
}

void CPlaybackRecordList::onDownloadByTimeState(long deviceId, int channel, const QString& recordFile, int state)
{
    const int row = findRow(deviceId, channel, fromLatin1Text(recordFile));
    if (row < 0)
        return;
    QStandardItem* item = m_model->item(row, ColDevice);
    // A finished row keeps state 2, so a later event cannot take away the choice to open its file.
    if (item->data(RoleTimeState).toInt() == 2)
        return;
    item->setData(0, RoleTimeState);
    // With -1 the button also gets its first icon back and a message appears; -2 only releases
    // m_busy and leaves the icon at the step it had reached.
    if (state == -1) {
        m_busy = false;
        setButtonLook(timeButton(row), QStringLiteral("/icons/TimeDownload.png"), tr("Time Download"));
        FancyMessageBox::showMessage(tr("The current channel is being downloaded, please waiting!"));
    } else if (state == -2) {
        m_busy = false;
    }
}
