/*
 * Runs devices through the Ardeva SDK: login, live picture, configuration, talk, recordings,
 * network search, clock and alarms. The SDK's callbacks are static functions registered with this
 * object as context; they find their way back to it and pass the data to the client's callbacks.
 * Record queries run on a ring of worker threads and report page by page, while the other calls
 * enter the SDK on the caller's thread. The constructor sets the SDK up and the destructor shuts
 * it down, so logins, streams and queries must end before the object does.
 */
#include "engine/CZephConnect.h"
#include "api/KessaLog.h"

#include "engine/CMyThread.h"
#include "api/KessaLog.h"
#include "engine/ConvertSdkError.h"
#include "store/CCoreSettings.h"
#include "store/CoreHelpers.h"

#include "KessaResult.h"

#include <Ardeva.h>

#include <QDebug>
#include <QString>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace kessa {

namespace {

constexpr int kFileRecordSize = sizeof(ARDEVA_FILE_DATA);
// The SDK fills an array of these records and reports the files by count, so a changed layout
// would misread each file after the first. The build stops instead.
static_assert(kFileRecordSize == 188, "file record");

// The login log in the application folder; a line that cannot be written is skipped.
void loginLog(const QString& text)
{
    const QByteArray path = (CCoreSettings::applicationFolder() + "/ZephConnectDeviceLog.txt").toLocal8Bit();
    // Opened and closed for each text, so a line is in the file even if the login that follows
    // does not return.
    if (FILE* f = std::fopen(path.constData(), "a+")) {
        const QByteArray bytes = text.toLocal8Bit();
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
        std::fclose(f);
    }
}

ARDEVA_TIME localFields(int64_t seconds)
{
    const time_t t = static_cast<time_t>(seconds);
    // Zeroed, so the fields are defined even if the conversion fails. The reentrant call is needed
    // because several query threads may convert at once.
    tm parts{};
    ::localtime_r(&t, &parts);
    ARDEVA_TIME out{};
    // The C library counts years from 1900 and months from 0: second 0 in a UTC zone has year 70
    // and month 0 and becomes year 1970, month 1. The daylight field keeps its 0.
    out.year = parts.tm_year + 1900;
    out.month = parts.tm_mon + 1;
    out.day = parts.tm_mday;
    out.wday = parts.tm_wday;
    out.hour = parts.tm_hour;
    out.minute = parts.tm_min;
    out.second = parts.tm_sec;
    return out;
}

bool sameFile(const ARDEVA_FILE_DATA& a, const ARDEVA_FILE_DATA& b)
{
    // Two records are one file when name and begin match; size and end are not compared. The name
    // is compared within its field, so a full field without a terminator is not read past.
    return std::strncmp(a.sFileName, b.sFileName, sizeof a.sFileName) == 0 &&
           std::memcmp(&a.stBeginTime, &b.stBeginTime, sizeof a.stBeginTime) == 0;
}

bool laterThan(const ARDEVA_TIME& a, const ARDEVA_TIME& b)
{
    // Strictly later: equal times give false, and the paging in RunQuery depends on that. The
    // first differing field decides, so 1 February is later than 31 January because the months
    // differ before the days are looked at. Weekday and daylight field do not count.
    const int32_t ka[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
    const int32_t kb[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
    for (int i = 0; i < 6; ++i) {
        if (ka[i] != kb[i])
            return ka[i] > kb[i];
    }
    return false;
}

void toItemTime(const ARDEVA_TIME& from, RecordFileTime* to)
{
    to->Year = from.year;
    to->Month = from.month;
    to->Day = from.day;
    to->WeekDay = from.wday;
    to->Hour = from.hour;
    to->Minute = from.minute;
    to->Second = from.second;
    to->Spare = from.isDst;
}

void dottedOf(uint32_t networkOrder, char* out)
{
    // The value is already in network order, as in_addr wants it, so no bytes are swapped. The
    // output needs 16 bytes: 15 characters at most and the terminator.
    in_addr a{};
    a.s_addr = networkOrder;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    CopyField(out, 16, text);
}

} // namespace

// What one query needs on its worker thread. The condition is copied, so the caller's may go away
// at once; the user pointer is only borrowed and must stay valid until the last report.
struct CZephConnect::QueryJob {
    CZephConnect* self = nullptr;
    RecordQueryCondition condition{};
    RecordQueryCallBack callback = nullptr;
    void* user = nullptr;
};

CZephConnect::CZephConnect()
{
    // The threads are only created here; QueryRecordFile starts one when it gives it a job.
    for (auto& thread : m_queryThreads)
        thread = new CMyThread();
    Ardeva_Init(&OnSdkDisconnect, this);
    // Set from the start, although no client callback is registered yet: OnSdkMessage drops
    // messages until RegisterCallBack has stored one.
    Ardeva_SetMessCallBack(&OnSdkMessage, this);
    Ardeva_SetSubDisconnectCallBack(nullptr, nullptr);
}

CZephConnect::~CZephConnect()
{
    // The SDK is shut down before any member goes, because its callbacks carry this object as
    // their context.
    Ardeva_Cleanup();
    for (auto& thread : m_queryThreads) {
        // A QThread must not be destroyed while it runs, so a query still under way is waited for
        // first.
        if (thread->isRunning())
            thread->waitFinished(-1);
        delete thread;
        thread = nullptr;
    }
}

int32_t CZephConnect::ConnectDevice(Kessa_DeviceInfo device, Kessa_DeviceInfo* out)
{
    // A positive result is the SDK's login handle. On failure the same code is returned and stored
    // in the login result, which is 1 after a success.
    if (!out)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    const int loginType = device.LoginType;
    // The login call has no time-out argument, so the connect time is set before each login. A
    // cloud login gets 15000 and 3, the others 5000 and 2.
    if (loginType == 2)
        Ardeva_SetConnectTime(15000, 3);
    else
        Ardeva_SetConnectTime(5000, 2);

    ARDEVA_DEVICEINFO info;
    std::memset(&info, 0, sizeof info);
    // Set before the login because the record goes both ways: the SDK reads this flag from it and
    // fills in the device's data.
    if (device.Vendor == 9)
        info.nLoginFlag = ARDEVA_VENDOR9_FLAG;

    char address[64];
    // The length is cut at 64, so a field without a terminator is not read past its end, and the
    // temporary byte array supplies the terminator. The three texts below are taken the same way.
    CopyField(address, sizeof address, QByteArray(device.Address, static_cast<int>(strnlen(device.Address, 64))).constData());
    char serial[64];
    CopyField(serial, sizeof serial, QByteArray(device.CloudID, static_cast<int>(strnlen(device.CloudID, 64))).constData());
    char user[64];
    CopyField(user, sizeof user, QByteArray(device.UserName, static_cast<int>(strnlen(device.UserName, 64))).constData());
    char password[64];
    CopyField(password, sizeof password,
              QByteArray(device.Password, static_cast<int>(strnlen(device.Password, 64))).constData());
    const int port = device.Port;

    int32_t sdkError = 0;
    int32_t handle = 0;
    int sdkKind = ARDEVA_LOGIN_ADDRESS;
    // The type decides what names the device: 2 and 4 use the cloud serial with port 0, 5 and the
    // default use address and port.
    switch (loginType) {
    case 2:
        loginLog("-->login type = cloud sn \r\n");
        sdkKind = ARDEVA_LOGIN_CLOUD_SN;
        handle = Ardeva_Login(serial, 0, user, password, &info, &sdkError, sdkKind);
        break;
    case 4:
        sdkKind = ARDEVA_LOGIN_UUID;
        handle = Ardeva_Login(serial, 0, user, password, &info, &sdkError, sdkKind);
        break;
    case 5:
        loginLog(QString("before login, ip=%1,port=%2").arg(address).arg(port));
        // This type takes the SDK's login kind from the record, and its address is passed on as it
        // stands, without the name lookup of the default case.
        sdkKind = device.Reserved;
        handle = Ardeva_Login(address, static_cast<uint16_t>(port), user, password, &info, &sdkError, sdkKind);
        break;
    default:
        loginLog("-->login type = ip login \r\n");
        // Only a name is looked up. Doing it here lets a failed lookup be reported at once,
        // without a login attempt and its time-out.
        if (!IsDottedIPv4(address)) {
            char resolved[64];
            if (!ResolveIPv4(address, resolved, sizeof resolved)) {
                // Nothing answers at a name that does not resolve.
                out->LoginResult = KESSA_CLIENT_ERROR_CONNECT_SERVER;
                return KESSA_CLIENT_ERROR_CONNECT_SERVER;
            }
            CopyField(address, sizeof address, resolved);
        }
        loginLog(QString("before login, ip=%1,port=%2").arg(address).arg(port));
        // The record may name the UUID kind here too, which is why the serial is guarded by this
        // kind as well as by the login type further down.
        sdkKind = device.Reserved;
        handle = Ardeva_Login(address, static_cast<uint16_t>(port), user, password, &info, &sdkError, sdkKind);
        break;
    }

    if (handle > 0) {
        KESSA_DEBUG() << "login id =" << handle;
        out->LoginResult = 1;
        loginLog(QString("ip=%1,port=%2, login succeed,device type = %3").arg(address).arg(port).arg(info.iDevType));
        // The counts and the type come from the device and replace what the record held. The type
        // matters later on, as CreateVendorConnection picks a connection by type and vendor.
        out->AnalogChan = info.byChanNum;
        out->DigitalChan = info.iDigChannel;
        out->AlarmInputChan = info.byAlarmInPortNum;
        out->AlarmChan = info.byAlarmOutPortNum;
        out->DeviceType = info.iDevType;
        // A device reached by its cloud serial or UUID keeps it: that text
        // is how it is found again (its next login, its removal).
        if (loginType != 2 && sdkKind != ARDEVA_LOGIN_UUID && info.sSerialNumber[0])
            copyToField(out->CloudID, sizeof out->CloudID, fieldBytes(info.sSerialNumber, sizeof info.sSerialNumber));
        return handle;
    }
    const QString text = QString("ip=%1,port=%2,error=%3, login failed").arg(address).arg(port).arg(sdkError);
    loginLog(text);
    KESSA_DEBUG() << "----->>>" << text;
    const int32_t code = LoginFailureCode(sdkError, 0);
    out->LoginResult = code;
    return code;
}

int32_t CZephConnect::DisconnectDevice(int32_t loginHandle)
{
    // The mutex is shared with DisconnectChanel, so a logout and the stopping of a stream do not
    // run at the same time.
    std::lock_guard<std::mutex> lock(m_callMutex);
    return Ardeva_Logout(loginHandle) != 0 ? 1 : 0;
}

int32_t CZephConnect::ConnectChanel(int32_t loginHandle, int32_t channel, int32_t stream, uintptr_t,
                                    RealDataCallBack callback, void* user)
{
    ARDEVA_CLIENTINFO client{};
    client.nChannel = channel;
    client.nStream = stream;
    const int32_t handle = Ardeva_RealPlay(loginHandle, &client);
    if (handle > 0) {
        // The client's callback is stored under the handle before the SDK is told to deliver. In
        // the other order the first blocks could arrive while no receiver is known for them.
        SetStreamCallback(handle, callback, user);
        Ardeva_SetRealDataCallBack(handle, &OnSdkRealData, this);
        return handle;
    }
    KESSA_DEBUG() << QString::asprintf("Start RealPlay Error,loginhandle=%d, channel=%d,stream = %d, error = %d",
                                            loginHandle, channel, stream, Ardeva_GetLastError());
    // A failure is 0 and not the SDK's error, which only the log shows.
    return 0;
}

int32_t CZephConnect::DisconnectChanel(int32_t realHandle, int32_t, int32_t)
{
    std::lock_guard<std::mutex> lock(m_callMutex);
    // Taken down in the reverse order of ConnectChanel: delivery is cut first, then the stream is
    // stopped, and the receiver is removed last, so no block arrives for a stream already
    // forgotten.
    Ardeva_SetRealDataCallBack(realHandle, nullptr, nullptr);
    const uint8_t stopped = Ardeva_StopRealPlay(realHandle, nullptr);
    RemoveStream(realHandle);
    return stopped;
}

int32_t CZephConnect::GetDevConfig(int32_t loginHandle, int32_t, int32_t command, int32_t channel, char* buffer,
                                   int32_t length, int32_t* returned, bool raw)
{
    int32_t result;
    uint32_t written = 0;
    // These values are not configuration commands but ability queries with their own SDK call:
    // 0xFFFE asks kind 1 with a wait of 10000, 0xFFFF kind 7 and 0x10000 kind 2, both with 30000.
    // The buffer length is not passed, so it must fit the ability record, and the returned count
    // stays 0.
    if (command == 0xFFFE || command == 0xFFFF || command == 0x10000) {
        const int kind = command == 0xFFFE ? 1 : (command == 0xFFFF ? 7 : 2);
        const int wait = command == 0xFFFE ? 10000 : 30000;
        result = Ardeva_GetDevAbility(loginHandle, buffer, kind, wait);
        // A failed ability query must not read as success.
        if (!result) {
            const int32_t last = Ardeva_GetLastError();
            // When the SDK names no error either, -1 stands in, so the result of a failed query is
            // never 0.
            result = last != 0 ? last : -1;
        }
    } else {
        // The wait depends on the command: 10000 for 51 and 129, 15000 for 134 and 192, otherwise
        // 3000. The caller's thread may be held for that long.
        int wait = 3000;
        if (command == 51 || command == 129)
            wait = 10000;
        else if (command == 134 || command == 192)
            wait = 15000;
        result = Ardeva_GetDevConfig(loginHandle, static_cast<uint32_t>(command), channel, buffer,
                                     static_cast<uint32_t>(length), &written, wait);
    }
    KESSA_DEBUG() << "Get Dev Config Type =" << command << "lRet=" << result;
    if (returned)
        *returned = static_cast<int32_t>(written);
    // The configuration library's callbacks ask for the raw result, since they need the SDK's own
    // codes; other callers get client codes.
    if (raw)
        return result;
    return ConvertSdkError(result, 0);
}

int32_t CZephConnect::SetDevConfig(int32_t loginHandle, int32_t, int32_t command, int32_t channel,
                                   const char* buffer, int32_t length, bool raw)
{
    // A save waits longer than a read by default, 5000 against 3000. Command 134 has the long wait
    // in both directions, 52 and 161 only here.
    const int wait = (command == 52 || command == 134 || command == 161) ? 15000 : 5000;
    const int32_t result = Ardeva_SetDevConfig(loginHandle, static_cast<uint32_t>(command), channel, buffer,
                                               static_cast<uint32_t>(length), wait);
    KESSA_DEBUG() << "Set Dev Config Type =" << command << "lRet=" << result;
    if (raw)
        return result;
    return ConvertSdkError(result, 0);
}

int32_t CZephConnect::MakeKeyFrame(int32_t loginHandle, int32_t channel, int32_t stream)
{
    return Ardeva_MakeKeyFrame(loginHandle, channel, stream);
}

int32_t CZephConnect::PTZControl(int32_t loginHandle, int32_t command, int32_t channel, const PtzParam& param,
                                 int32_t, int32_t, int32_t)
{
    // Command 13 is the last to use the plain call, which takes only the first value. Command 31
    // needs its values in a record, and the rest use the extended call with all three.
    if (command >= 0 && command <= 13)
        return Ardeva_PTZControl(loginHandle, channel, command, param.stop, param.value1);
    if (command == 31) {
        ARDEVA_PTZ_RECORD record{param.value1, param.value2, param.value3, param.stop};
        return Ardeva_PTZControlRecord(loginHandle, channel, &record);
    }
    return Ardeva_PTZControlEx(loginHandle, channel, command, param.value1, param.value2, param.value3, param.stop);
}

int32_t CZephConnect::StartVoiceTalk(int32_t loginHandle, int32_t, TalkDataCallBack callback, void* user)
{
    // The client's callback and user pointer go straight to the SDK, so the device's audio does
    // not pass through this object.
    return Ardeva_StartVoiceCom(loginHandle, callback, user);
}

int32_t CZephConnect::StopVoiceTalk(int32_t talkHandle, int32_t)
{
    return Ardeva_StopVoiceCom(talkHandle);
}

int32_t CZephConnect::SendVoiceData(int32_t talkHandle, const char* data, int32_t length)
{
    return Ardeva_VoiceComSendData(talkHandle, data, length);
}

// ---- record query ring -----------------------------------------------------

int32_t CZephConnect::QueryRecordFile(RecordQueryCondition condition, RecordQueryCallBack callback, void* user)
{
    // Returns 0 in every case; the outcome, failure included, comes only through the callback. The
    // slots are taken strictly in turn, so a busy one is not skipped even if another is idle.
    CMyThread* thread;
    {
        // Guards only the index, so two callers at once get different slots; the query itself runs
        // without the lock.
        std::lock_guard<std::mutex> lock(m_ringMutex);
        thread = m_queryThreads[static_cast<size_t>(m_ringIndex)];
        m_ringIndex = (m_ringIndex + 1) % kQueryThreads;
    }
    auto job = std::make_unique<QueryJob>();
    job->self = this;
    job->condition = condition;
    job->callback = callback;
    job->user = user;
    if (thread->isRunning()) {
        // The slot still serves an older query: this one fails at once.
        if (callback) {
            // This report runs on the caller's thread before the function returns, unlike the
            // others, so the caller must not hold a lock its callback takes.
            RecordFileItem item{};
            item.Channel = condition.Channel;
            callback(condition.LoginHandle, &item, -1, user);
        }
        return 0;
    }
    // Ownership passes to RunQuery, which puts the job back into a unique_ptr, so it is freed at
    // whichever return ends the query.
    thread->setFunction(&RunQuery, job.release());
    thread->start(QThread::InheritPriority);
    return 0;
}

void CZephConnect::RunQuery(void* raw)
{
    // Runs on a ring thread until the last page. In the reports a positive count is that many
    // files, 0 means none in the whole span and -1 a failure, which can also follow pages already
    // delivered.
    std::unique_ptr<QueryJob> job(static_cast<QueryJob*>(raw));
    const RecordQueryCondition& c = job->condition;
    auto report = [&](const RecordFileItem* items, int32_t count) {
        if (job->callback)
            job->callback(c.LoginHandle, items, count, job->user);
    };
    ARDEVA_FINDINFO query{};
    query.nChannelN0 = c.Channel;
    query.nFileType = c.RecordType;
    query.startTime = localFields(static_cast<uint32_t>(c.BeginTime));
    query.endTime = localFields(static_cast<uint32_t>(c.EndTime));

    // Sizes the buffer, while a full page is judged below by the SDK's own page count. A query
    // with a smaller page size never reaches that count and ends after its first page.
    const int pageSize = c.PageSize > 0 ? c.PageSize : ARDEVA_FIND_PAGE_FILES;
    bool havePrevious = false;
    bool reported = false;
    ARDEVA_FILE_DATA previousLast{};
    for (;;) {
        // Made anew for each page and zeroed, so no file of the page before can show through.
        std::vector<ARDEVA_FILE_DATA> files(static_cast<size_t>(pageSize));
        int32_t found = 0;
        const int32_t r = Ardeva_FindFile(c.LoginHandle, &query, files.data(),
                                          static_cast<int32_t>(files.size() * sizeof(ARDEVA_FILE_DATA)), &found,
                                          5000);
        if (r < 1) {
            // The count is -1, yet one item is passed so that the callback can tell from its
            // channel which query failed.
            RecordFileItem item{};
            item.Channel = c.Channel;
            report(&item, -1);
            return;
        }
        // The count bounds the reads of the buffer below, so it is held between 0 and the page
        // size before it serves as an index.
        if (found < 0)
            found = 0;
        if (found > pageSize)
            found = pageSize;
        bool more = false;
        bool stalled = false;
        // Only a full page can have a successor; a shorter one is the last.
        if (found == ARDEVA_FIND_PAGE_FILES) {
            // The end of the last file is where the next page begins. For a span from 08:00 to
            // 12:00, a full page whose last file ends at 09:30 leads to a query from 09:30, and
            // one ending at 12:10 is the last.
            const ARDEVA_TIME next = files[static_cast<size_t>(found - 1)].stEndTime;
            // Ask again only when the next page really starts later, and
            // within the asked span: a page that reaches past its end is the
            // last (a begin after the end is a query the device refuses,
            // and its failure would follow the files found).
            const bool advances = laterThan(next, query.startTime);
            // An end exactly at the end of the span still asks once more, as laterThan is strict.
            // If that page is full and ends at the same time, it no longer advances and the loop
            // stops.
            more = advances && !laterThan(next, query.endTime);
            // A later page that ends where it was asked from, or before, is
            // a device answering the same files whatever begin it is given:
            // the pages before brought what it holds.
            stalled = havePrevious && !advances;
            // Moved only now, because the test for progress above compares with the begin this
            // page was asked from.
            query.startTime = next;
        }
        // Index of the first file to report. A stalled page is skipped whole; otherwise 1 drops
        // the file a page repeats from the end of the one before, which happens because that file
        // ends at the begin asked for.
        size_t first = 0;
        if (stalled)
            first = static_cast<size_t>(found);
        else if (havePrevious && found > 0 && sameFile(files[0], previousLast))
            first = 1;
        if (found > 0) {
            // Stored after the comparison above, which still needs the last file of the page
            // before.
            previousLast = files[static_cast<size_t>(found - 1)];
            havePrevious = true;
        }
        std::vector<RecordFileItem> items;
        for (size_t i = first; i < static_cast<size_t>(found); ++i) {
            const ARDEVA_FILE_DATA& f = files[i];
            RecordFileItem item{};
            item.Channel = f.ch;
            item.FileSize = f.size;
            copyToField(item.FileName, sizeof item.FileName, fieldBytes(f.sFileName, sizeof f.sFileName));
            toItemTime(f.stBeginTime, &item.Begin);
            toItemTime(f.stEndTime, &item.End);
            item.LastWord = f.nLast;
            item.RecordType = RecordTypeOfName(item.FileName);
            items.push_back(item);
        }
        // An empty page is reported as 0 only when it ends the query and nothing was reported
        // before. After earlier files the query ends without a closing report, so a receiver
        // cannot wait for one.
        if (!items.empty()) {
            report(items.data(), static_cast<int32_t>(items.size()));
            reported = true;
        } else if (!reported && !more) {
            RecordFileItem item{};
            item.Channel = c.Channel;
            report(&item, 0);
            reported = true;
        }
        if (!more)
            return;
    }
}

int32_t CZephConnect::RecordTypeOfName(const char* name)
{
    // A missing name and a name without a mark both count as 3. The order of the tests decides,
    // not the place in the name: one with both [A] and [M] gives 2, as [M] is tested first.
    if (!name)
        return 3;
    if (std::strstr(name, "[R]"))
        return 3;
    if (std::strstr(name, "[M]"))
        return 2;
    if (std::strstr(name, "[H]"))
        return 4;
    if (std::strstr(name, "[A]"))
        return 1;
    return 3;
}

// ---- playback and download -------------------------------------------------

namespace {

// The SDK's file record of an entry: channel, size, name and the local
// calendar fields of its span.
bool fileRecordOf(const RecordFileEntry* entry, ARDEVA_FILE_DATA* file)
{
    // Without an entry the record is left unwritten, and both callers then return 0 without
    // touching the SDK.
    if (!entry)
        return false;
    // The fields not set below reach the SDK as zero and not as stack contents.
    std::memset(file, 0, sizeof *file);
    file->ch = entry->Channel;
    file->size = entry->FileSize;
    copyToField(file->sFileName, sizeof file->sFileName,
                fieldBytes(entry->FilePath, sizeof entry->FilePath));
    file->stBeginTime = localFields(static_cast<uint32_t>(entry->BeginTime));
    file->stEndTime = localFields(static_cast<uint32_t>(entry->EndTime));
    return true;
}

} // namespace

int32_t CZephConnect::PlaybackByRecordFile(int32_t loginHandle, int32_t, const RecordFileEntry* entry,
                                           PlayPositionCallBack position, PlayDataCallBack data, void* user,
                                           int32_t)
{
    ARDEVA_FILE_DATA file;
    if (!fileRecordOf(entry, &file))
        return 0;
    // One user pointer serves both the position and the data callback, so it must stay valid until
    // the playback is stopped.
    const int32_t handle = Ardeva_PlayBackByName(loginHandle, &file, position, data, user);
    KESSA_DEBUG() << "CZephConnect::PlaybackByRecordFile" << handle << loginHandle
                  << fieldBytes(file.sFileName, sizeof file.sFileName);
    return handle;
}

int32_t CZephConnect::DownLoadByRecordFile(int32_t loginHandle, int32_t, const RecordFileEntry* entry,
                                           const char* path, PlayPositionCallBack position, void* user)
{
    ARDEVA_FILE_DATA file;
    if (!fileRecordOf(entry, &file))
        return 0;
    return Ardeva_GetFileByName(loginHandle, &file, path, position, user, nullptr);
}

int32_t CZephConnect::DownLoadByTime(int32_t loginHandle, int32_t channel, int32_t begin, int32_t end,
                                     char* savedName, size_t savedNameSize, const char* folder,
                                     PlayPositionCallBack position, int32_t, void* user)
{
    ARDEVA_PLAYFILEINFO span{};
    span.nChannel = channel;
    // The cast reads the signed value as unsigned: -2147483648 becomes 2147483648, a moment in
    // January 2038, where the signed reading would lie in 1901.
    span.stBeginTime = localFields(static_cast<uint32_t>(begin));
    span.stEndTime = localFields(static_cast<uint32_t>(end));
    const int32_t handle = Ardeva_GetFileByTime(loginHandle, &span, folder, 1, position, user, nullptr);
    // Read after the call because the SDK puts the name it saves under into the span. It is copied
    // whatever the handle is, so the handle alone tells whether the download began.
    if (savedName)
        copyToField(savedName, savedNameSize, fieldBytes(span.sSavedFileName, sizeof span.sSavedFileName));
    return handle;
}

int32_t CZephConnect::PlaybackByTime(int32_t loginHandle, int32_t channel, int32_t begin, int32_t end,
                                     PlayPositionCallBack position, PlayDataCallBack data, void* user, int32_t)
{
    ARDEVA_PLAYFILEINFO span{};
    span.nChannel = channel;
    span.stBeginTime = localFields(static_cast<uint32_t>(begin));
    span.stEndTime = localFields(static_cast<uint32_t>(end));
    // The argument order differs from playback by name: here the data callback comes before the
    // position callback, each with its own user pointer, and both get the same one.
    const int32_t handle = Ardeva_PlayBackByTime(loginHandle, &span, data, user, position, user);
    KESSA_DEBUG() << "CZephConnect::PlaybackByTime" << handle;
    return handle;
}

int32_t CZephConnect::PausePlayback(int32_t handle, int32_t, int32_t, bool pause)
{
    return Ardeva_PlayBackControl(handle, pause ? ARDEVA_PLAY_PAUSE : ARDEVA_PLAY_RESUME, 0);
}

int32_t CZephConnect::StopPlayback(int32_t handle, int32_t, int32_t)
{
    // 0 is what a start without an entry returns, so stopping it does nothing and is not an error.
    return handle == 0 ? 0 : Ardeva_StopPlayBack(handle);
}

int32_t CZephConnect::StopDownLoad(int32_t handle, int32_t, int32_t)
{
    return handle == 0 ? 0 : Ardeva_StopGetFile(handle);
}

int32_t CZephConnect::SeekPlayback(int32_t handle, int32_t position, int32_t, int32_t, int32_t)
{
    return Ardeva_PlayBackControl(handle, ARDEVA_PLAY_SEEK, position);
}

int32_t CZephConnect::SlowPlayback(int32_t handle, int32_t, int32_t step)
{
    return Ardeva_PlayBackControl(handle, ARDEVA_PLAY_SLOW, step);
}

int32_t CZephConnect::FastPlayback(int32_t handle, int32_t, int32_t step)
{
    return Ardeva_PlayBackControl(handle, ARDEVA_PLAY_FAST, step);
}

// ---- LAN search ------------------------------------------------------------

bool CZephConnect::SearchDevice(Kessa_LanDeviceInfo* devices, int32_t capacity, int32_t* count, int32_t timeoutMs)
{
    if (!devices || capacity <= 0)
        return false;
    std::vector<char> buffer(200000, 0);
    int32_t bytes = 0;
    const bool ok = Ardeva_SearchDevice(buffer.data(), static_cast<int32_t>(buffer.size()), &bytes, timeoutMs) != 0;
    if (!ok)
        return false;
    // The SDK answers in bytes; the integer division counts whole records and drops a partial one
    // at the end. The count is then cut to the caller's array.
    int32_t found = bytes / static_cast<int32_t>(sizeof(ARDEVA_NET_CONFIG));
    if (found > capacity)
        found = capacity;
    for (int32_t i = 0; i < found; ++i) {
        ARDEVA_NET_CONFIG net;
        // Copied out because a position in a char buffer need not be aligned for the record.
        std::memcpy(&net, buffer.data() + static_cast<size_t>(i) * sizeof net, sizeof net);
        Kessa_LanDeviceInfo& d = devices[i];
        Kessa_InitLanDeviceInfo(&d);
        d.Family = 0;
        copyToField(d.HostName, sizeof d.HostName, fieldBytes(net.HostName, sizeof net.HostName));
        // The addresses are whole numbers in network order in this record, whereas the other
        // search delivers them as four bytes.
        dottedOf(net.HostIP, d.IPAddress);
        dottedOf(net.Submask, d.SubMask);
        dottedOf(net.GateWay, d.GateWay);
        copyToField(d.MAC, sizeof d.MAC, fieldBytes(net.sMac, sizeof net.sMac));
        d.TCPPort = net.TCPPort;
        d.NetWord[0] = net.HttpPort;
        d.NetWord[1] = net.SSLPort;
        d.NetWord[2] = net.UDPPort;
        d.NetWord[3] = net.MaxConn;
        d.NetWord[4] = net.MonMode;
        d.NetWord[5] = net.MaxBps;
        d.NetWord[6] = net.reserved104;
        d.NetByte = net.TransferPlan;
        // Here the serial is derived from the MAC, so the MAC must already be in place. The other
        // search does this only for a device that sent no serial.
        DeriveSerialFromMac(d.MAC, d.CloudID, sizeof d.CloudID);
    }
    // Written only on success, and then also when it is 0: a search that finds nothing still
    // returns true.
    if (count)
        *count = found;
    return true;
}

bool CZephConnect::SearchDevice_V2(Kessa_LanDeviceInfo* devices, int32_t capacity, int32_t* count,
                                   int32_t timeoutMs, int32_t mode)
{
    // Held for the whole search, so that one search at a time owns the array, the count and the
    // mode that the callback works with.
    std::lock_guard<std::mutex> lock(m_searchMutex);
    {
        // Held only while the fields are set. Kept during the SDK call, it would block
        // SearchResult, which takes it for each device found.
        std::lock_guard<std::mutex> results(m_searchResultMutex);
        m_searchMode = mode;
        m_searchCount = 0;
        m_searchArray = devices;
        // Without an array there is no room, so the answers are dropped and the count stays 0.
        m_searchCapacity = devices ? capacity : 0;
    }
    const bool ok = Ardeva_SearchDeviceEx(capacity, reinterpret_cast<ArdevaSearchCallBack>(&OnSdkSearchDevice), this,
                                          timeoutMs) != 0;
    std::lock_guard<std::mutex> results(m_searchResultMutex);
    if (ok && count)
        *count = m_searchCount;
    // Withdraws the caller's array under the lock. An answer that arrives later finds no array and
    // is dropped, so the caller may free the array once this returns.
    m_searchArray = nullptr;
    m_searchCapacity = 0;
    return ok;
}

void CZephConnect::OnSdkSearchDevice(void* device, void* self)
{
    if (self && device)
        static_cast<CZephConnect*>(self)->SearchResult(device);
}

void CZephConnect::SearchResult(const void* raw)
{
    // Runs on the SDK's thread, also after the search has returned.
    const auto& s = *static_cast<const ARDEVA_SEARCH_DEVICE_EX*>(raw);
    // Kept to the end of the function, so the array cannot be withdrawn while an entry is being
    // written.
    std::lock_guard<std::mutex> lock(m_searchResultMutex);
    if (!m_searchArray || m_searchCount >= m_searchCapacity)
        return;
    // Mode 1 takes only devices that sent the first extra text. The test comes before the count is
    // raised, so a skipped device leaves no gap in the array.
    if (m_searchMode == 1 && !s.sExtra1[0])
        return;
    Kessa_LanDeviceInfo& d = m_searchArray[m_searchCount++];
    Kessa_InitLanDeviceInfo(&d);
    copyToField(d.HostName, sizeof d.HostName, fieldBytes(s.HostName, sizeof s.HostName));
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", s.HostIP[0], s.HostIP[1], s.HostIP[2], s.HostIP[3]);
    CopyField(d.IPAddress, sizeof d.IPAddress, text);
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", s.Submask[0], s.Submask[1], s.Submask[2], s.Submask[3]);
    CopyField(d.SubMask, sizeof d.SubMask, text);
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", s.GateWay[0], s.GateWay[1], s.GateWay[2], s.GateWay[3]);
    CopyField(d.GateWay, sizeof d.GateWay, text);
    copyToField(d.MAC, sizeof d.MAC, fieldBytes(s.sMac, sizeof s.sMac));
    // A serial sent by the device goes before one derived from the MAC.
    if (s.sSerialNumber[0])
        copyToField(d.CloudID, sizeof d.CloudID, fieldBytes(s.sSerialNumber, sizeof s.sSerialNumber));
    else
        DeriveSerialFromMac(d.MAC, d.CloudID, sizeof d.CloudID);
    d.TCPPort = s.TCPPort;
    d.NetWord[0] = s.HttpPort;
    d.NetWord[1] = s.SSLPort;
    d.NetWord[2] = s.UDPPort;
    d.NetWord[3] = s.MaxConn;
    d.NetWord[4] = s.MonMode;
    d.NetWord[5] = s.MaxBps;
    d.Family = 0;
    d.OnvifValue = 0;
    // In other modes these fields keep what the initialisation gave them.
    if (m_searchMode == 1) {
        copyToField(d.ExtMask, sizeof d.ExtMask, fieldBytes(s.sExtra1, sizeof s.sExtra1));
        copyToField(d.ExtAddress, sizeof d.ExtAddress, fieldBytes(s.sExtra2, sizeof s.sExtra2));
        copyToField(d.ExtGateWay, sizeof d.ExtGateWay, fieldBytes(s.sExtra3, sizeof s.sExtra3));
    }
}

// ---- clock, address change, alarms, log, reboot --------------------------------

int32_t CZephConnect::SycDeviceTime(int32_t loginHandle)
{
    // The device gets the local time of this computer, not UTC, and no zone is sent with it.
    ARDEVA_TIME now = localFields(std::time(nullptr));
    now.wday = 0;
    now.isDst = 0;
    return Ardeva_SetSystemDateTime(loginHandle, &now, nullptr);
}

int32_t CZephConnect::ModifyDeviceIP(Kessa_ModifyIPInfo* info)
{
    if (!info)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    const Kessa_LanDeviceInfo& lan = info->LanInfo;
    ARDEVA_NET_CONFIG net;
    std::memset(&net, 0, sizeof net);
    copyToField(net.HostName, sizeof net.HostName, fieldBytes(lan.HostName, sizeof lan.HostName));
    // Turns a text field into a number in network order. The extra byte ends a field that uses all
    // 16, and a text that is not a dotted address gives 0.
    auto ipOf = [](const char* field) {
        in_addr a{};
        char text[17] = {};
        std::memcpy(text, field, 16);
        ::inet_pton(AF_INET, text, &a);
        return a.s_addr;
    };
    net.HostIP = ipOf(lan.IPAddress);
    net.Submask = ipOf(lan.SubMask);
    net.GateWay = ipOf(lan.GateWay);
    // The record's words in the order the network record takes them.
    net.HttpPort = lan.NetWord[1];      // 216
    net.TCPPort = lan.TCPPort;          // 208
    net.SSLPort = lan.NetWord[2];       // 220
    net.UDPPort = lan.NetWord[0];       // 212
    net.MaxConn = lan.NetWord[3];       // 224
    net.MonMode = lan.NetWord[4];       // 228
    net.MaxBps = lan.NetWord[5];        // 232
    net.TransferPlan = lan.NetByte;
    copyToField(net.sMac, sizeof net.sMac, fieldBytes(lan.MAC, sizeof lan.MAC));
    copyToField(net.UserName, sizeof net.UserName, fieldBytes(info->UserName, sizeof info->UserName));
    copyToField(net.Password, sizeof net.Password, fieldBytes(info->Password, sizeof info->Password));
    copyToField(net.LocalMac, sizeof net.LocalMac, fieldBytes(info->HostMAC, sizeof info->HostMAC));
    net.nMode = info->Handle;
    int32_t result = Ardeva_SetNetCommand(info->Handle, ARDEVA_CMD_NET_CHANGE, -1, &net, sizeof net, 7000);
    // This refusal is renamed before the conversion, so that ConvertSdkError sees -11315 in its
    // place.
    if (result == ARDEVA_ERR_NET_PASSWORD)
        result = -11315;
    return ConvertSdkError(result, 0);
}

int32_t CZephConnect::ListenAlarm(int32_t loginHandle, bool start)
{
    // A start is reduced to 1 or 0, whereas a stop passes the SDK's result through.
    if (start)
        return Ardeva_SetupAlarmChan(loginHandle) != 0 ? 1 : 0;
    return Ardeva_CloseAlarmChan(loginHandle);
}

int32_t CZephConnect::QueryDeviceLog(int32_t loginHandle, const void* query, char* buffer, int32_t, int32_t)
{
    if (!query || !buffer)
        return KESSA_CLIENT_ERROR_INVALID_PARAM;
    // The caller's length is not used: the SDK is told the fixed log size, so the buffer must have
    // at least that many bytes.
    if (Ardeva_QueryLog(loginHandle, static_cast<const ARDEVA_LOG_QUERY*>(query), buffer, kDeviceLogBufferSize, 4000))
        return ConvertSdkError(1, 0);
    const int32_t last = Ardeva_GetLastError();
    return ConvertSdkError(last != 0 ? last : 1, 0);
}

int32_t CZephConnect::RebootDevice(int32_t loginHandle)
{
    return Ardeva_ControlDevice(loginHandle, 0, 4000);
}

int32_t CZephConnect::RegisterCallBack(int32_t kind, GenericCallBack callback, void* user)
{
    if (kind == CALLBACK_DEVICE_MESSAGE) {
        {
            // The scope ends before the SDK call. OnSdkMessage takes the same mutex, so an SDK
            // that waits for a running message while registering would otherwise block for good.
            std::lock_guard<std::mutex> lock(m_messageMutex);
            m_messageUser = user;
            m_messageCallback = reinterpret_cast<DeviceMessageCallBack>(callback);
        }
        Ardeva_SetMessCallBack(&OnSdkMessage, this);
    } else if (kind == CALLBACK_DISCONNECT) {
        // OnSdkDisconnect keeps this mutex during the client's callback, so a change waits for a
        // running one and the former user pointer is not used afterwards. A callback that
        // registers from inside itself would deadlock.
        std::lock_guard<std::mutex> lock(m_disconnectMutex);
        m_disconnectUser = user;
        m_disconnectCallback = reinterpret_cast<DisConnectCallBack>(callback);
    }
    return 0;
}

int32_t CZephConnect::AlarmKindOfEvent(int32_t eventCode)
{
    // Events 1 to 3 share kind 1 and the others map singly, 25 to kind 3 for example. An unknown
    // event gives 0 and is still delivered.
    switch (eventCode) {
    case 1:
    case 2:
    case 3:
        return 1;
    case 4:
        return 2;
    case 6:
        return 4;
    case 25:
        return 3;
    case 11:
        return 6;
    case 12:
        return 5;
    default:
        return 0;
    }
}

void CZephConnect::OnSdkDisconnect(int32_t loginHandle, char*, int32_t, void* self)
{
    auto* conn = static_cast<CZephConnect*>(self);
    if (!conn)
        return;
    // Held while the client's callback runs on the SDK's thread; the callback and its user pointer
    // are therefore always a matching pair.
    std::lock_guard<std::mutex> lock(conn->m_disconnectMutex);
    if (DisConnectCallBack cb = conn->m_disconnectCallback.load())
        cb(0, loginHandle, conn->m_disconnectUser.load());
}

uint8_t CZephConnect::OnSdkMessage(int32_t loginHandle, char* buffer, uint32_t length, void* self)
{
    auto* conn = static_cast<CZephConnect*>(self);
    if (!conn)
        return 1;
    std::lock_guard<std::mutex> lock(conn->m_messageMutex);
    DeviceMessageCallBack cb = conn->m_messageCallback.load();
    // The answer to the SDK is 1 on each path, whether or not somebody received the message.
    if (!cb)
        return 1;
    // The event code lies in bytes 4 to 7, so a message needs at least 8 bytes to carry one. A
    // shorter one keeps 0 and goes out as kind 0. The copy avoids reading an unaligned number.
    int32_t event = 0;
    if (buffer && length >= 8)
        std::memcpy(&event, buffer + 4, sizeof event);
    cb(loginHandle, AlarmKindOfEvent(event), buffer, static_cast<int32_t>(length), conn->m_messageUser.load());
    return 1;
}

void CZephConnect::OnSdkRealData(int32_t realHandle, int32_t dataType, uint8_t* buffer, int32_t length, void* self)
{
    // No lock is taken here; the handle is the key under which ConnectChanel stored the receiver.
    if (self)
        static_cast<CZephConnect*>(self)->DeliverStreamData(realHandle, dataType, buffer, length);
}

} // namespace kessa
