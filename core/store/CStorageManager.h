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
#include <mutex>
#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <map>
#include <unordered_set>
#include <vector>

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
    // Only the first `keep` listed rows are read and put into out; the number
    // listed is counted in the index, less the rows whose file is gone.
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

private:
    CStorageManager();
    ~CStorageManager() override;
    friend class CStoreInstance<CStorageManager>;

    std::recursive_mutex& storeLock() const override { return m_dbLock; }
    void dropRows() override;
    void createTables() override { createTables_(); }

    static QStringList configuredRoots();
    bool safeToDelete(const QString& path, const QString& root) const;

    mutable std::recursive_mutex m_dbLock;
    std::set<std::string> m_stuck;  // under m_dbLock
    // What the search knows of one folder that holds recordings: which of
    // its rows have lost their file, as of the folder's modification time.
    struct SearchFolder {
        bool dirty = true;      // rows were added there since, or never looked at
        bool missing = false;   // the folder itself is gone (or cannot be reached)
        bool settled = false;   // changed long enough ago that its time can be trusted
        int64_t modified = 0;
        uint64_t inode = 0;
        std::vector<int64_t> gone;  // IDs of its rows whose file is gone
    };
    // Looks at the folders of rows added since the last search and at those
    // changed since, so that the rows whose file is gone are known.
    void refreshGoneRows();
    // false when no row is in the folder any more.
    bool recheckFolder(const std::string& key, SearchFolder* f);
    // Under m_dbLock; dropped with the file.
    std::map<std::string, SearchFolder> m_searchFolders;  // by path up to its last slash
    std::unordered_set<int64_t> m_goneIds;
    std::string m_goneList = "[]";  // the same IDs as a JSON array, bound in the search
    int64_t m_searchedId = 0;       // rows up to this ID have their folder known
    std::atomic<bool> m_recycleInVain{false};
    int64_t deletableMegabytes(const QString& root);
};

} // namespace kessa

#endif
