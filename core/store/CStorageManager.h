// The local record index: "storage.db" in the logged-in operator's data
// folder. Table ManualRecord has one row per closed local recording file;
// table Plan keeps the per-window recording schedules of the recording
// settings. The index answers the local record search, gives local playback
// the span and full path of a recording and frees disk space by deleting
// the oldest recordings.
#ifndef KESSA_CSTORAGEMANAGER_H
#define KESSA_CSTORAGEMANAGER_H

#include "KessaCalendoRecords.h"
#include "KessaRecordFileRecords.h"
#include "store/CUserDataStore.h"
#include "store/StoreContext.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

namespace kessa {

class CStorageManager : public CUserDataStore
{
    Q_OBJECT
public:
    // At most this many files go per recycle run.
    static constexpr int kRecycleBatch = 10;

    static CStorageManager* Instance();
    static void UnInstance();
    static CStorageManager* existingInstance();

    bool createTables_();

    // One ManualRecord row; FileDriver is the configured record root that
    // holds the path (empty when none does).
    bool addRecordFile(const RecordFileEntry& entry);
    // Rows of the channel overlapping [begin, end] (type 0: every type),
    // oldest first; rows whose file is gone are skipped except motion rows.
    // Only the first `keep` listed rows are put into out; the rest are counted.
    int queryRecordFiles(int deviceId, int channel, int64_t begin, int64_t end, QList<RecordFileEntry>* out,
                         int recordType, int keep = INT_MAX);
    bool getManualRecordSpan(int deviceId, int channel, int32_t start, int64_t* begin, int64_t* end);
    // The full path of the recording of the channel that begins at begin.
    QByteArray recordPath(int deviceId, int channel, int64_t begin);
    bool deleteRecordByPath(const QByteArray& path);
    // At most kRecycleBatch rows on the given record roots of the client
    // kind's types, oldest first, leaving out files that could not be
    // deleted before in this process.
    int selectRecycleCandidates(QList<RecordFileEntry>* out, const QStringList& roots);
    // One recycle run over the record roots of the recording settings.
    void removeFile();
    // The same over given roots (the run above takes the settings' list).
    void removeFileOn(const QStringList& roots);
    // Record files in folder/<window + 1>/ that no row names, left by a
    // program killed while it wrote them: each gets a row of the type, its
    // window from the folder's number, the begin from its name and the end
    // from its last write. owner gives the device, channel and vendor type
    // of a window (false: not one of ours, left alone). Returns the rows added.
    using WindowOwner = std::function<bool(int window, int* device, int* channel, int* vendor)>;
    int indexLeftFiles(const QString& folder, int type, const WindowOwner& owner);
    // The last recycle run found that what it may delete cannot free the
    // margin above the reserve, and deleted nothing.
    bool recycleInVain() const { return m_recycleInVain.load(); }
    static constexpr int64_t kRecycleMarginMb = 1024;

    // The Plan table.
    bool insertPlan(const Kessa_WindowRecordSchedule& schedule);
    bool updatePlan(const Kessa_WindowRecordSchedule& schedule);
    // Updates the window's row, inserting it when it has none.
    bool writePlan(const Kessa_WindowRecordSchedule& schedule);
    bool readAllPlans();

    // The names local recordings get: a time stamp and a stream extension.
    static bool isRecordFileName(const QString& name);
    // The root among roots that holds the path, as a whole path component.
    static QString rootOf(const QString& path, const QStringList& roots);

    // A record folder's names, as a search listed them.
    struct FolderListing;

private:
    CStorageManager();
    ~CStorageManager() override;
    friend class CStoreInstance<CStorageManager>;

    std::recursive_mutex& storeLock() const override { return m_dbLock; }
    void dropRows() override {}
    void createTables() override { createTables_(); }

    static QStringList configuredRoots();
    bool safeToDelete(const QString& path, const QString& root) const;

    mutable std::recursive_mutex m_dbLock;
    std::set<std::string> m_stuck;  // under m_dbLock
    // Record folders as the last search listed them, kept while a folder's
    // modification time says it is unchanged (under m_dbLock).
    std::unordered_map<std::string, std::unique_ptr<FolderListing>> m_listings;
    std::atomic<bool> m_recycleInVain{false};
    int64_t deletableMegabytes(const QString& root);
};

} // namespace kessa

#endif
