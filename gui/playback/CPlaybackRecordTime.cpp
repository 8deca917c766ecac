/*
 * Files search answers into time line rows and turns a row or a chosen moment into play lists and
 * playback calls. An accepted answer goes into its row's map and onto the panel; seeking or
 * playing later reads that map and emits playRecords. Pause, stop and speed calls go to the shared
 * logic object by window number, which is the window base plus the row. m_lastRow marks the
 * highest row a search has filled and bounds the loops that run while m_syn is not 0. Call
 * onClearRecordList before a new search, or its answers join the rows and the day of the last one.
 */
#include "CPlaybackRecordTime.h"

#include "CGlobalLogic.h"
#include "CTimePanel.h"
#include "FancyMessageBox.h"
#include "LocalText.h"
#include "PlaybackTypes.h"

#include <QGridLayout>

CPlaybackRecordTime::CPlaybackRecordTime(int windowBase, QWidget* parent)
    : CPlaybackRecordBase(windowBase, parent)
{
    // The panel is created without a parent; adding it to this widget's layout gives it one, and
    // with it an owner.
    m_panel = new CTimePanel;
    m_panel->setObjectName(QStringLiteral("TimePanel"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panel, 0, 0);
    connect(m_panel, &CTimePanel::currentTimeChanged, this, &CPlaybackRecordTime::onSeekTime);
    connect(m_panel, &CTimePanel::currentRowChanged, this, &CPlaybackRecordTime::currentItemChanged);
}

QString CPlaybackRecordTime::keyOf(long deviceId, int channel)
{
    // The dash keeps pairs apart that would otherwise run together: device 1 channel 12 gives
    // "1-12", device 11 channel 2 gives "11-2".
    return QStringLiteral("%1-%2").arg(deviceId).arg(channel);
}

QString CPlaybackRecordTime::startKey(const Kessa_RecordInfo& record)
{
    // Year first and fixed width make text order follow clock order, which is what keeps each
    // row's map in start order. Two records of one row that start in the same second share a key,
    // and the later insert replaces the earlier.
    return QDateTime::fromSecsSinceEpoch(record.BeginTime).toString(QStringLiteral("yyyyMMddhhmmss"));
}

QString CPlaybackRecordTime::rowLabel(long deviceId, int channel) const
{
    Kessa_DeviceInfo info;
    Kessa_InitDeviceInfo(&info);
    QString name;
    if (CGlobalLogic::Instance()->getDeviceInfo(deviceId, &info) >= 1)
        name = LocalText::read(info.Name, sizeof info.Name);
    // Channels count from 0 but are shown from 1. When the device lookup fails the name stays
    // empty, so channel 2 reads "-3".
    return QStringLiteral("%1-%2").arg(name).arg(channel + 1);
}

QList<Kessa_RecordInfo> CPlaybackRecordTime::rowRecords(int row) const
{
    return row >= 0 && row < kRows ? m_records[row].values() : QList<Kessa_RecordInfo>();
}

void CPlaybackRecordTime::onClearRecordList()
{
    for (auto& map : m_records)
        map.clear();
    m_panel->clear(-1);
    m_keys.clear();
    // The key-to-row map has to go together with m_lastRow: a key left behind would send its
    // channel to an old row instead of a newly counted one.
    m_keyRows.clear();
    m_earliest = QDateTime();
    m_day = QDate();
    m_lastRow = -1;
}

void CPlaybackRecordTime::onRecordSearched(long deviceId, long channel, Kessa_RecordInfo record, int result)
{
    Q_UNUSED(deviceId);
    Q_UNUSED(channel);
    if (result < 0)
        return;
    const QDateTime begin = QDateTime::fromSecsSinceEpoch(record.BeginTime);
    // The cut below affects only the drawn bar. A record from 23:50 to 00:10 is drawn up to
    // 23:59:59, while the stored record keeps its full end time.
    QDateTime end = QDateTime::fromSecsSinceEpoch(record.EndTime);
    // A segment never crosses midnight.
    if (end.date() != begin.date())
        end = QDateTime(begin.date(), QTime(23, 59, 59));
    // Each channel keeps its own row: answers of several channels interleave.
    const QString key = keyOf(record.DeviceID, record.Channel);
    // A channel's first answer takes the next free row and later ones find it again by key. With
    // rows 0 to 15 taken, answers of a seventeenth channel are dropped.
    int row = m_keyRows.value(key, -1);
    if (row < 0) {
        if (m_lastRow >= kRows - 1)
            return;
        row = ++m_lastRow;
        m_keys.append(key);
        m_keyRows.insert(key, row);
    }
    m_records[row].insert(startKey(record), record);
    // The first accepted record sets the day shown; later answers leave it alone until the list is
    // cleared.
    if (!m_day.isValid()) {
        m_day = begin.date();
        m_panel->setDate(m_day);
    }
    while (m_panel->rowCount() <= row)
        m_panel->addRow();
    m_panel->setRowText(row, rowLabel(record.DeviceID, record.Channel));
    m_panel->addTime(row, begin, end, PlaybackTypes::recordTypeColor(record.RecordType));
    // The earliest start is shared by all rows, so a row whose own recording begins at 09:00 gets
    // its cursor at 08:00 if an earlier answer began then.
    if (m_earliest.isNull() || m_earliest > begin)
        m_earliest = begin;
    m_panel->setCurrentTime(row, m_earliest);
}

void CPlaybackRecordTime::onPlayRecordsDirect(int row, const QList<Kessa_RecordInfo>& records)
{
    if (records.isEmpty() || row < 0 || row >= kRows)
        return;
    // The row is emptied first, so the given record replaces what it held instead of joining it.
    m_records[row].clear();
    m_panel->clear(row);
    m_earliest = QDateTime();
    const Kessa_RecordInfo& record = records.first();
    const QString key = keyOf(record.DeviceID, record.Channel);
    // Removing before appending keeps the key in the list once, now at its end.
    m_keys.removeAll(key);
    m_keys.append(key);
    m_records[row].insert(startKey(record), record);
    const QDateTime begin = QDateTime::fromSecsSinceEpoch(record.BeginTime);
    const QDateTime end = QDateTime::fromSecsSinceEpoch(record.EndTime);
    m_day = begin.date();
    m_panel->setDate(m_day);
    if (row >= m_panel->rowCount())
        m_panel->addRow();
    m_panel->setRowText(row, rowLabel(record.DeviceID, record.Channel));
    m_panel->addTime(row, begin, end, PlaybackTypes::recordTypeColor(record.RecordType));
    m_earliest = begin;
    m_panel->setCurrentTime(row, m_earliest);
}

QList<Kessa_RecordInfo> CPlaybackRecordTime::recordsFrom(int row, qint64 moment) const
{
    // With records 08:00-09:00 and 10:00-11:00, moment 08:30 gives both, 09:00 or 09:30 only the
    // second, and 07:00 none. The row is not checked here, so callers must pass one from 0 to 15.
    QList<Kessa_RecordInfo> list;
    const QMap<QString, Kessa_RecordInfo>& map = m_records[row];
    if (map.isEmpty() || map.first().BeginTime > moment)
        return list;
    for (const Kessa_RecordInfo& r : map)
        if (r.EndTime > moment)
            list.append(r);
    return list;
}

void CPlaybackRecordTime::onSeekTime(int row, const QDateTime& moment)
{
    if (moment.isNull() || !moment.isValid())
        return;
    const qint64 t = moment.toSecsSinceEpoch();
    if (m_syn == 0) {
        if (row < 0 || row > m_lastRow || row >= kRows)
            return;
        const QList<Kessa_RecordInfo> list = recordsFrom(row, t);
        if (!list.isEmpty())
            emit playRecords(row, list, moment);
        return;
    }
    // In sync the row that was clicked no longer matters: the same moment is sent for every filled
    // row, and rows with nothing left to play are passed over.
    for (int i = 0; i <= m_lastRow; ++i) {
        const QList<Kessa_RecordInfo> list = recordsFrom(i, t);
        if (!list.isEmpty())
            emit playRecords(i, list, moment);
    }
}

void CPlaybackRecordTime::onPlayRecord(int pane)
{
    if (m_syn == 0) {
        if (pane < 0 || pane > m_lastRow)
            return;
        if (m_records[pane].isEmpty()) {
            FancyMessageBox::showMessage(tr("This channel has not record!"));
            return;
        }
        // The null start time marks a play of the whole row, where onSeekTime would send the
        // chosen moment.
        emit playRecords(pane, m_records[pane].values(), QDateTime());
        return;
    }
    for (int i = 0; i <= m_lastRow; ++i)
        if (!m_records[i].isEmpty())
            emit playRecords(i, m_records[i].values(), QDateTime());
}

void CPlaybackRecordTime::onPlayOrPause(int pane)
{
    CGlobalLogic* logic = CGlobalLogic::Instance();
    if (m_syn == 0) {
        logic->pausePlayback(windowBase() + pane);
        return;
    }
    for (int i = 0; i <= m_lastRow; ++i)
        logic->pausePlayback(windowBase() + i);
}

void CPlaybackRecordTime::StopPlayback(int window)
{
    CGlobalLogic* logic = CGlobalLogic::Instance();
    if (m_syn == 0) {
        // The argument is already a window number here, so the base is not added as it is for the
        // panes of the other controls.
        logic->stopPlayback(window);
        return;
    }
    for (int i = 0; i <= m_lastRow; ++i)
        logic->stopPlayback(windowBase() + i);
}

void CPlaybackRecordTime::onPlaybackFasted(int pane)
{
    CGlobalLogic* logic = CGlobalLogic::Instance();
    if (m_syn == 0) {
        // A pane past the last filled row has no channel behind it and is ignored.
        if (pane >= 0 && pane <= m_lastRow)
            logic->fastPlayback(windowBase() + pane);
        return;
    }
    for (int i = 0; i <= m_lastRow; ++i)
        logic->fastPlayback(windowBase() + i);
}

void CPlaybackRecordTime::onPlaybackSlowed(int pane)
{
    CGlobalLogic* logic = CGlobalLogic::Instance();
    if (m_syn == 0) {
        if (pane >= 0 && pane <= m_lastRow)
            logic->slowPlayback(windowBase() + pane);
        return;
    }
    for (int i = 0; i <= m_lastRow; ++i)
        logic->slowPlayback(windowBase() + i);
}

void CPlaybackRecordTime::onChangeCurrentItem(int pane) { m_panel->setCurrentRow(pane); }

void CPlaybackRecordTime::setItemCurrentTime(int row, const QDateTime& moment) { m_panel->setCurrentTime(row, moment); }

// Any value other than 0 turns sync on, because the controls only compare with 0.
void CPlaybackRecordTime::onSynPlayStateChanged(int state) { m_syn = state; }
