// The time-mode record panel: search results on a time line, one row per
// searched channel (at most 16), row i belonging to pane i. Choosing a
// moment on a row plays that row's recordings from there in its pane; with
// "Sync Play" every play control acts on all rows together.
#pragma once

#include "CPlaybackRecordBase.h"
#include "KessaClient.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>

class CTimePanel;

class CPlaybackRecordTime : public CPlaybackRecordBase
{
    Q_OBJECT

public:
    static constexpr int kRows = 16;

    CPlaybackRecordTime(int windowBase, QWidget* parent = nullptr);

    CTimePanel* timePanel() const { return m_panel; }
    int lastRow() const { return m_lastRow; }
    QDateTime earliestStart() const { return m_earliest; }
    int synPlay() const { return m_syn; }
    QDate day() const { return m_day; }
    // The records of a row, in start order.
    QList<Kessa_RecordInfo> rowRecords(int row) const;
    QStringList channelKeys() const { return m_keys; }

public slots:
    void onPlayOrPause(int pane) override;
    void StopPlayback(int window) override;
    void onPlayRecord(int pane) override;
    void onPlaybackFasted(int pane) override;
    void onPlaybackSlowed(int pane) override;

    void onClearRecordList();
    void onRecordSearched(long deviceId, long channel, Kessa_RecordInfo record, int result);
    void onSeekTime(int row, const QDateTime& moment);
    void onChangeCurrentItem(int pane);
    void setItemCurrentTime(int row, const QDateTime& moment);
    void onPlayRecordsDirect(int row, const QList<Kessa_RecordInfo>& records);
    void onSynPlayStateChanged(int state);
    void onRecordTypeSearch(int type) { m_typeFilter = type; }

signals:
    void playRecords(int row, QList<Kessa_RecordInfo> records, QDateTime start);
    void currentItemChanged(int row);

private:
    static QString keyOf(long deviceId, int channel);
    static QString startKey(const Kessa_RecordInfo& record);
    QString rowLabel(long deviceId, int channel) const;
    // The list a row plays from a moment: its records ending after it, or
    // nothing when the row's first recording starts after it.
    QList<Kessa_RecordInfo> recordsFrom(int row, qint64 moment) const;

    CTimePanel* m_panel = nullptr;
    QMap<QString, Kessa_RecordInfo> m_records[kRows];
    QStringList m_keys;
    QHash<QString, int> m_keyRows;
    QDate m_day;
    int m_syn = 0;
    int m_lastRow = -1;
    QDateTime m_earliest;
    int m_typeFilter = 0;
};
