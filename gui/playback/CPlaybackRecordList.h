// The file-mode record panel: one row per record file found on a device or
// in the local record store. From a row the operator plays the file,
// downloads it whole or a span of it, cancels a running download and shows
// the downloaded or local file in the file manager. Downloads are matched
// to rows by device, channel and record file path: their events carry no
// row. At most one download runs at a time.
#pragma once

#include "CPlaybackRecordBase.h"
#include "KessaClient.h"

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CPlaybackRecordList : public CPlaybackRecordBase
{
    Q_OBJECT

public:
    // The row's data roles; the progress sits under Qt::UserRole, where the
    // progress delegate reads it.
    enum Role {
        RoleProgress = Qt::UserRole,
        RoleWindow = Qt::UserRole + 22,
        RoleDevice = Qt::UserRole + 23,
        RoleChannel = Qt::UserRole + 24,
        RoleType = Qt::UserRole + 26,
        RoleBegin = Qt::UserRole + 27,
        RoleEnd = Qt::UserRole + 28,
        RoleSize = Qt::UserRole + 29,
        RoleSource = Qt::UserRole + 30,
        RolePath = Qt::UserRole + 36,
        RoleLocalPath = Qt::UserRole + 37,
        RoleHandle = Qt::UserRole + 38,
        RoleFileState = Qt::UserRole + 39,
        RoleTimeLocalName = Qt::UserRole + 40,
        RoleTimeState = Qt::UserRole + 41,
        RoleProvider = Qt::UserRole + 44
    };
    enum Column { ColDevice, ColChannel, ColType, ColBegin, ColEnd, ColLength, ColOperation, ColumnCount };
    static constexpr int kMaxTimePathBytes = 107;

    CPlaybackRecordList(int windowBase, QWidget* parent = nullptr);

    QTableView* view() const { return m_view; }
    QStandardItemModel* model() const { return m_model; }
    QButtonGroup* fileButtons() const { return m_fileButtons; }
    QButtonGroup* timeButtons() const { return m_timeButtons; }
    bool busy() const { return m_busy; }
    int sourceFlag() const { return m_source; }
    int recordTypeFilter() const { return m_typeFilter; }
    // The row's record rebuilt from its roles; the path cut to pathBytes.
    Kessa_RecordInfo rowRecord(int row, int pathBytes = 111) const;
    // The request of a download by time of a record over a span.
    static Kessa_DownloadByTimeInfo downloadByTimeInfo(const Kessa_RecordInfo& record, const QDateTime& begin,
                                                       const QDateTime& end);
    // The time button's picture number for a progress (1-16), or 0 for the
    // finished flag.
    static int timeIconStep(long progress, int chosenSpan, int recordSpan);

    // Shows a file in the file manager when its canonical path lies inside
    // one of the folders; a path outside gives a debug line only. Tests
    // take the call through the hook (null: D-Bus, then the folder).
    static bool showInFileManager(const QString& path, const QStringList& folders);
    using ShowFileHook = void (*)(const QString& canonicalPath);
    static void setShowFileHook(ShowFileHook hook);
    static QStringList recordFolders();

public slots:
    void onPlayOrPause(int pane) override;
    void StopPlayback(int window) override;
    void onPlayRecord(int pane) override;
    void onPlaybackFasted(int pane) override;
    void onPlaybackSlowed(int pane) override;

    void onRecordSearched(long deviceId, long channel, Kessa_RecordInfo record, int result);
    void onClearRecordList();
    void onIsDownloading(bool& downloading);
    void onDoubleClickedRow(const QModelIndex& index);
    void onRecordTypeSearch(int type) { m_typeFilter = type; }
    void onGetRecordSource(int index);
    void onOpenFile(int row);
    void onTimeDownloadBtnClicked(int row);
    void onUpdateDownloadFilesPos(long deviceId, int channel, int handle, const QByteArray& recordFile,
                                  const QByteArray& localFile, long progress);
    void onUpdateDownloadFileState(long deviceId, int channel, const QString& recordFile, int state);
    void onDownloadByTimePosChanged(long deviceId, int channel, int handle, const QString& localFile,
                                    const QString& recordFile, long progress);
    void onDownloadByTimeState(long deviceId, int channel, const QString& recordFile, int state);

signals:
    void playRecords(QList<Kessa_RecordInfo> records);
    void playAlarmRecord(Kessa_RecordInfo record);
    void playbackStoped(bool stopped);
    void playbackPaused(bool paused);

private:
    int findRow(long deviceId, int channel, const QString& path, int from = 0) const;
    QToolButton* fileButton(int row) const;
    QToolButton* timeButton(int row) const;
    void setButtonLook(QToolButton* button, const QString& icon, const QString& tip);
    void setProgress(int row, int value);
    void startTimeDownload(int row);

    int m_typeFilter = 0;
    int m_source = 1;
    QStandardItemModel* m_model = nullptr;
    QTableView* m_view = nullptr;
    QButtonGroup* m_fileButtons = nullptr;
    QButtonGroup* m_timeButtons = nullptr;
    // One icon per picture: each new icon reads its picture's header, which
    // for every row of a long answer was a third of the row's cost.
    QHash<QString, QIcon> m_icons;
    bool m_busy = false;
    int m_recordSpan = 1000;
    int m_chosenSpan = 1000;
};
