/*
 * Serves settings through static getters and setters backed by one process-wide cache and a small
 * table of keys. The first get of a table key runs loadData, which fills the whole cache with
 * typed values or defaults; a set goes through store into the cache and then to the file. Four
 * alarm flags are mirrored in atomics so that gate can answer other threads without touching the
 * cache. The fluency, time-sync, per-user and password-key settings skip the value table and open
 * their file on each read. The per-user path is built from the cached login name, so reading such
 * a setting may load the cache first.
 */
#include "CMainIni.h"

#include "UserPaths.h"
#include "store/CIniStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <utility>

#ifndef KESSA_CLOUD_REGISTER_URL
// A build may define both addresses itself. They must be string literals, because defaultOf pastes
// them into QStringLiteral.
#define KESSA_CLOUD_REGISTER_URL "https://register.cloud.invalid/"
#endif
#ifndef KESSA_CLOUD_URL
#define KESSA_CLOUD_URL "cloud.invalid"
#endif

using kessa::CIniStore;

namespace {

// The cached application-level keys, in the order loadData reads them.
enum Slot {
    // Each value indexes both kKeys and Cache::values, so a new slot goes in at the same position
    // in kKeys. SlotCount stays last because it is the size of both arrays; a row left out of
    // kKeys would still compile and leave the final slot with a null key.
    ShowTheme, Theme, Font, FontSize, TabButtonSize, TabButtonIconSize, MainWidgetArcR, BoxDialogTitleArcR,
    BoxDialogTitleHeight, BoxDialogTitleTextFontSize, Width, Height, MinimizeWidth, MinimizeHeight, HasFrame,
    WindowStatus, ShowWizard, WizardWaitTime, MainLicence, LoginLicence, AutoCapture, AutoCaptureTime,
    LoginUserName, LoginPassword, LoginType, AutoLogin, SavePassword, Language, LogsNumType, MotionDetect,
    VideoLoss, BlindDetect, IOAlarm, SoundMD, SoundVL, SoundBD, SoundIOAlarm, AlarmRecord, PreRecordTime,
    CloudRegisterUrl, CloudUrl, DefaultCloudName, DefaultVendor, DefaultPort, DefaultUser, DefaultPassword,
    SystemMaxAlarmInfoNum, OneWndTourTime, SlotCount
};

// Picks the conversion typed applies on load and the empty value defaultOf falls back to.
enum Kind { Bool, Int, Text };

struct KeyDef
{
    // Group and name joined by a slash; passed on as QLatin1String, so it must be plain Latin-1.
    const char* key;
    Kind kind;
};

// Spelled as the key table spells them (a file keeps its own spelling).
const KeyDef kKeys[SlotCount] = {
    {"Gui/showtheme", Bool},
    {"GUI/theme", Text},
    {"GUI/Font", Text},
    {"GUI/FontSize", Int},
    {"GUI/MainTabBarFunctionButtonSize", Int},
    {"GUI/MainTabBarFunctionButtonIconSize", Int},
    {"GUI/NorlaMainWidgetArcR", Int},
    {"GUI/BoxDialogTitleArcR", Int},
    {"GUI/BoxDialogTitleHeight", Int},
    {"GUI/BoxDialogTitleTextFontSize", Int},
    {"GUI/width", Int},
    {"GUI/height", Int},
    {"GUI/minimizewidth", Int},
    {"GUI/minimizeheight", Int},
    {"GUI/hasframe", Bool},
    {"GUI/windowstatus", Int},
    {"GUI/showwizard", Bool},
    {"GUI/wizardwaittime", Int},
    {"GUI/mainlicence", Text},
    {"GUI/loginlicence", Text},
    {"GUI/AutoCapture", Bool},
    {"GUI/AutoCaptureTime", Int},
    {"Login/username", Text},
    {"Login/password", Text},
    {"Login/type", Int},
    {"Login/autologin", Bool},
    {"Login/savepassword", Bool},
    {"Local/language", Text},
    {"AlarmGlobal/LogsNumType", Int},
    {"AlarmGlobal/MotionDetect", Bool},
    {"AlarmGlobal/VideoLoss", Bool},
    {"AlarmGlobal/BlindDetect", Bool},
    {"AlarmGlobal/IOAlarm", Bool},
    {"AlarmGlobal/SoundMD", Bool},
    {"AlarmGlobal/SoundVL", Bool},
    {"AlarmGlobal/SoundBD", Bool},
    {"AlarmGlobal/SoundIOAlarm", Bool},
    {"AlarmGlobal/AlarmRecord", Bool},
    {"AlarmGlobal/PreRecordTime", Int},
    {"Cloud/RegisterUrl", Text},
    {"Cloud/Url", Text},
    {"DefaultDeviceInfo/CloudName", Text},
    {"DefaultDeviceInfo/Vendor", Text},
    {"DefaultDeviceInfo/DefaultPort", Text},
    {"DefaultDeviceInfo/DefaultUser", Text},
    {"DefaultDeviceInfo/DefaultPwd", Text},
    {"System/MaxAlarmInfoNum", Int},
    {"Local/OneWndTourTime", Int},
};

// The shut-down write, in its order.
const Slot kShutDown[] = {
    ShowTheme, Theme, Width, Height, MinimizeHeight, MinimizeWidth, HasFrame, WindowStatus, Language, ShowWizard,
    WizardWaitTime, AutoCapture, AutoCaptureTime, MotionDetect, SoundMD, VideoLoss, SoundVL, BlindDetect, SoundBD,
    IOAlarm, SoundIOAlarm, AlarmRecord, PreRecordTime,
};

// Supplies the value loadData uses when the file lacks the key. Slots with a non-zero or computed
// default have a case here, the rest get the empty value of their kind.
QVariant defaultOf(Slot slot)
{
    switch (slot) {
    case ShowTheme: return true;
    case Theme: return QStringLiteral("default");
    case Font: return QStringLiteral("Microsoft YaHei");
    case FontSize: return 10;
    case TabButtonSize: return 100;
    case TabButtonIconSize: return 40;
    case MainWidgetArcR: case BoxDialogTitleArcR: case WizardWaitTime: return 10;
    case BoxDialogTitleHeight: return 35;
    case BoxDialogTitleTextFontSize: return 11;
    case Width: case MinimizeWidth: return 1080;
    case Height: case MinimizeHeight: return 720;
    case ShowWizard: return true;
    case AutoCaptureTime: return 60;
    case LoginUserName: case DefaultUser: return QStringLiteral("admin");
    // A locale name such as "de_DE". Language is among the shut-down keys, so once saveData has
    // run the file holds this name and a later change of the system locale has no effect on it.
    case Language: return QLocale::system().name();
    case CloudRegisterUrl: return QStringLiteral(KESSA_CLOUD_REGISTER_URL);
    case CloudUrl: return QStringLiteral(KESSA_CLOUD_URL);
    // Translated while loadData runs and then cached, so a translator installed after the first
    // load does not change it until resetCache.
    case DefaultCloudName: return QCoreApplication::translate("CMainIni", "CloudID");
    case DefaultVendor: return QStringLiteral("Zeph");
    case DefaultPort: return QStringLiteral("34567");
    case SystemMaxAlarmInfoNum: return 30000;
    case OneWndTourTime: return 5;
    // For example LoginType gives 0, SoundMD gives false and LoginPassword gives an empty string.
    // A new slot that needs anything else must get its own case above.
    default:
        return kKeys[slot].kind == Bool ? QVariant(false) : kKeys[slot].kind == Int ? QVariant(0) : QVariant(QString());
    }
}

// Gives each slot one fixed type, whatever form the stored value has: the text "35" becomes the
// int 35, and the texts "0" and "false" become false. Text that is no number becomes 0, not the
// slot's default, because the default applies to absent keys.
QVariant typed(Kind kind, const QVariant& v)
{
    switch (kind) {
    case Bool: return v.toBool();
    case Int: return v.toInt();
    default: return v.toString();
    }
}

// State shared by all the static methods. The values have no lock, which is why they belong to the
// GUI thread.
struct Cache
{
    // Atomic because gate tests it on core threads too.
    std::atomic<bool> loaded{false};
    QVariant values[SlotCount];
    // Answer of alarmInfoCap. Kept apart from values because a per-user count may replace the
    // application-level one without changing the cached slot.
    int alarmCap = 30000;
    int fluency = 4;
    bool autoSync = true;
    // Empty means that no folder was set and applicationFolder works one out.
    QString folder;
};

Cache& cache()
{
    // Created on first use, so a call made during static initialisation elsewhere still finds a
    // constructed cache.
    static Cache c;
    return c;
}

// The gate flags are read on core threads: atomics, written by the GUI thread.
std::atomic<bool> g_motion{false}, g_videoLoss{false}, g_blind{false}, g_io{false};

// Ties a slot to its atomic, or returns null for a slot without one. loadData and store both go
// through here, which keeps flag and cached value equal; a fifth gate needs a case here and a line
// in resetCache.
std::atomic<bool>* gateOf(Slot slot)
{
    switch (slot) {
    case MotionDetect: return &g_motion;
    case VideoLoss: return &g_videoLoss;
    case BlindDetect: return &g_blind;
    case IOAlarm: return &g_io;
    default: return nullptr;
    }
}

// The reference points into the cache and shows whatever a later store or loadData puts there.
// Callers here convert it at once instead of keeping it.
const QVariant& get(Slot slot)
{
    if (!cache().loaded)
        CMainIni::loadData();
    return cache().values[slot];
}

// Changes the cache alone. The load must come first: otherwise the next get would find the cache
// unloaded, run loadData and replace the new value with the one from the file.
void store(Slot slot, const QVariant& value)
{
    if (!cache().loaded)
        CMainIni::loadData();
    cache().values[slot] = value;
    // The core reads the atomic and not the cached value, so a gate slot has to be updated in both
    // places.
    if (std::atomic<bool>* gate = gateOf(slot))
        gate->store(value.toBool());
}

// Setter of a cached key: cache, then the file at once.
void set(Slot slot, const QVariant& value)
{
    store(slot, value);
    CIniStore::write(CMainIni::applicationConfigPath(), {{QLatin1String(kKeys[slot].key), value}});
}

bool gate(const std::atomic<bool>& flag)
{
    // Core threads only read the flag; loading is the GUI thread's (start-up
    // loads before the core delivers events).
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no GUI thread to compare with, so any caller loads. A
    // core thread that comes before the load skips this and gets the flag's initial false.
    if (!cache().loaded && (!app || QThread::currentThread() == app->thread()))
        CMainIni::loadData();
    return flag.load();
}

// Opens the file anew for each call, so the result follows both a change of the login user and a
// write by another program. The fallback is returned when the key is absent.
QVariant userValue(const char* key, const QVariant& fallback)
{
    return CIniStore(CMainIni::userConfigPath()).value(QLatin1String(key), fallback);
}

void setUserValue(const char* key, const QVariant& value)
{
    // An unsafe user name has no file: the write goes nowhere.
    const QString path = CMainIni::userConfigPath();
    if (!path.isEmpty())
        CIniStore::write(path, {{QLatin1String(key), value}});
}

} // namespace

// Needs no cached value, which matters because loadData calls it through applicationConfigPath
// while the cache is still unloaded.
QString CMainIni::applicationFolder()
{
    if (!cache().folder.isEmpty())
        return cache().folder;
    // Qt knows the program's directory only once an application object exists; before that the
    // current directory stands in.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QFileInfo(QStringLiteral(".")).absoluteFilePath();
}

void CMainIni::setApplicationFolder(const QString& folder)
{
    cache().folder = folder;
    // The cached values came from the old folder's file and would otherwise be served for the new
    // one. An empty folder returns to the computed default.
    resetCache();
}

QString CMainIni::applicationConfigPath()
{
    return CIniStore::filePath(applicationFolder());
}

// Depends on the cached login name: after setLoginInfo the per-user getters and setters work on
// the new user's file at once. The get may trigger loadData.
QString CMainIni::userConfigPath()
{
    return UserPaths::userConfigPath(applicationFolder(), get(LoginUserName).toString());
}

// Leaves the old values in the array, since clearing loaded is enough to make the next get
// overwrite them. The chosen folder is kept.
void CMainIni::resetCache()
{
    Cache& c = cache();
    c.loaded = false;
    c.alarmCap = 30000;
    // Core threads do not load, so they read false from here until the GUI thread has loaded
    // again.
    g_motion = g_videoLoss = g_blind = g_io = false;
}

// Fills every slot from one opened file. Nothing called here may use get: loaded is still false,
// so get would call loadData again without end.
void CMainIni::loadData()
{
    Cache& c = cache();
    const CIniStore file(applicationConfigPath());
    for (int n = 0; n < SlotCount; ++n) {
        const Slot slot = Slot(n);
        // Row n of kKeys belongs to slot n. For FontSize an absent key yields 10, while a stored
        // "12" yields the int 12.
        c.values[n] = typed(kKeys[n].kind, file.value(QLatin1String(kKeys[n].key), defaultOf(slot)));
        if (std::atomic<bool>* g = gateOf(slot))
            g->store(c.values[n].toBool());
    }
    // Also undoes a cap taken from a per-user file, until getMaxAlarmInfoNum or setMaxAlarmInfoNum
    // runs again.
    c.alarmCap = c.values[SystemMaxAlarmInfoNum].toInt();
    // Set last, so the cache counts as loaded only when all slots and flags are filled.
    c.loaded = true;
}

// Loads first if nothing has been read yet; otherwise empty variants would be written over the
// user's settings. For the listed keys the cached value replaces whatever the file holds by now.
void CMainIni::saveData()
{
    if (!cache().loaded)
        loadData();
    QList<std::pair<QString, QVariant>> values;
    // Gathered into one list so that a single write covers them all.
    for (Slot slot : kShutDown)
        values.append({QLatin1String(kKeys[slot].key), cache().values[slot]});
    CIniStore::write(applicationConfigPath(), values);
}

bool CMainIni::getShowTheme() { return get(ShowTheme).toBool(); }
QString CMainIni::getTheme() { return get(Theme).toString(); }
void CMainIni::setTheme(const QString& theme) { set(Theme, theme); }

QString CMainIni::getFont()
{
    // A family typed into the file as UTF-8 bytes reads back as one
    // character per byte: such a name is decoded again. Anything else
    // (already proper text, or bytes that are no UTF-8) stays as it is.
    const QString name = get(Font).toString();
    // Latin-1 text ends at 0xFF, so one character above it proves that the name was read as real
    // text. This is also how a name decoded by an earlier call leaves early.
    for (QChar ch : name)
        if (ch.unicode() > 0xFF)
            return name;
    QByteArray bytes = name.toLatin1();
    // At most 255 bytes are decoded. Bytes of the form 10xxxxxx continue a UTF-8 character, so the
    // cut moves back to the start of one: if bytes 254 to 256 form a character, cut goes from 255
    // to 254 and the whole character is dropped. Cutting inside it would make the decoder report
    // an error.
    if (bytes.size() > 255) {
        int cut = 255;
        while (cut > 0 && (uchar(bytes.at(cut)) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    // Stateless makes an incomplete sequence at the end count as an error instead of being held
    // back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode returns a lazy object and the conversion happens when it becomes a QString. Keep the
    // QString type here, or hasError below would be asked before any decoding.
    const QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return name;
    // Corrects the cached name only. Font is not a shut-down key, so the file keeps its spelling.
    // Decoding again does no harm: the bytes C3 A9 become one é, whose single byte E9 is not valid
    // UTF-8, so the next call returns it unchanged.
    cache().values[Font] = decoded;
    return decoded;
}

int CMainIni::getFontSize() { return get(FontSize).toInt(); }
int CMainIni::getTabButtonSize() { return get(TabButtonSize).toInt(); }
int CMainIni::getTabButtonIconSize() { return get(TabButtonIconSize).toInt(); }
int CMainIni::getMainWidgetArcR() { return get(MainWidgetArcR).toInt(); }
int CMainIni::getBoxDialogTitleArcR() { return get(BoxDialogTitleArcR).toInt(); }
int CMainIni::getBoxDialogTitleHeight() { return get(BoxDialogTitleHeight).toInt(); }
int CMainIni::getBoxDialogTitleTextFontSize() { return get(BoxDialogTitleTextFontSize).toInt(); }
// Gives 1080 by 720 when the file has neither key, the same as the default minimum size.
QSize CMainIni::getWindowSize() { return QSize(get(Width).toInt(), get(Height).toInt()); }
QSize CMainIni::getMinimumSize() { return QSize(get(MinimizeWidth).toInt(), get(MinimizeHeight).toInt()); }
bool CMainIni::getHasFrame() { return get(HasFrame).toBool(); }
int CMainIni::getWindowStatus() { return get(WindowStatus).toInt(); }
bool CMainIni::getShowWizard() { return get(ShowWizard).toBool(); }
void CMainIni::setShowWizard(bool show) { set(ShowWizard, show); }
int CMainIni::getWizardWaitTime() { return get(WizardWaitTime).toInt(); }
QString CMainIni::getMainLicence() { return get(MainLicence).toString(); }
QString CMainIni::getLoginLicence() { return get(LoginLicence).toString(); }
bool CMainIni::getAutoCapture() { return get(AutoCapture).toBool(); }
void CMainIni::setAutoCapture(bool on) { set(AutoCapture, on); }
int CMainIni::getAutoCaptureTime() { return get(AutoCaptureTime).toInt(); }
void CMainIni::setAutoCaptureTime(int seconds) { set(AutoCaptureTime, seconds); }

// Overwrites all three fields of info. The password is handed over just as it is stored.
void CMainIni::getLoginInfo(sLoginInfo& info)
{
    info.userName = get(LoginUserName).toString();
    info.password = get(LoginPassword).toString();
    info.type = get(LoginType).toInt();
}

// Writes the three keys in one call so that name, password and type change together, then brings
// the cache in line. If the cache was not loaded, the first store loads it from the file just
// written.
void CMainIni::setLoginInfo(const QString& userName, const QString& password, int type)
{
    CIniStore::write(applicationConfigPath(), {{QStringLiteral("Login/username"), userName},
                                               {QStringLiteral("Login/password"), password},
                                               {QStringLiteral("Login/type"), type}});
    // From here on userConfigPath points to this user's file.
    store(LoginUserName, userName);
    store(LoginPassword, password);
    store(LoginType, type);
}

bool CMainIni::getAutoLogin() { return get(AutoLogin).toBool(); }
void CMainIni::setAutoLogin(bool on) { set(AutoLogin, on); }
bool CMainIni::getSavePassword() { return get(SavePassword).toBool(); }
void CMainIni::setSavePassword(bool on) { set(SavePassword, on); }
QString CMainIni::getLanguage() { return get(Language).toString(); }
void CMainIni::setLanguage(const QString& language) { set(Language, language); }
int CMainIni::getLogsNumType() { return get(LogsNumType).toInt(); }
void CMainIni::setLogsNumType(int type) { set(LogsNumType, type); }
// The four gate getters read the atomics instead of going through get, because core threads must
// not touch the unlocked values. Their setters are ordinary ones: store updates the atomic as
// well.
bool CMainIni::getMotionDetect() { return gate(g_motion); }
void CMainIni::setMotionDetect(bool on) { set(MotionDetect, on); }
bool CMainIni::getVideoLoss() { return gate(g_videoLoss); }
void CMainIni::setVideoLoss(bool on) { set(VideoLoss, on); }
bool CMainIni::getBlindDetect() { return gate(g_blind); }
void CMainIni::setBlindDetect(bool on) { set(BlindDetect, on); }
bool CMainIni::getIOAlarm() { return gate(g_io); }
void CMainIni::setIOAlarm(bool on) { set(IOAlarm, on); }
bool CMainIni::getSoundMD() { return get(SoundMD).toBool(); }
void CMainIni::setSoundMD(bool on) { set(SoundMD, on); }
bool CMainIni::getSoundVL() { return get(SoundVL).toBool(); }
void CMainIni::setSoundVL(bool on) { set(SoundVL, on); }
bool CMainIni::getSoundBD() { return get(SoundBD).toBool(); }
void CMainIni::setSoundBD(bool on) { set(SoundBD, on); }
bool CMainIni::getSoundIOAlarm() { return get(SoundIOAlarm).toBool(); }
void CMainIni::setSoundIOAlarm(bool on) { set(SoundIOAlarm, on); }
bool CMainIni::getAlarmRecord() { return get(AlarmRecord).toBool(); }
void CMainIni::setAlarmRecord(bool on) { set(AlarmRecord, on); }
int CMainIni::getPreRecordTime() { return get(PreRecordTime).toInt(); }
void CMainIni::setPreRecordTime(int seconds) { set(PreRecordTime, seconds); }

QString CMainIni::getCloudRegisterUrl() { return get(CloudRegisterUrl).toString(); }
QString CMainIni::getCloudUrl() { return get(CloudUrl).toString(); }
QString CMainIni::getDefaultCloudName() { return get(DefaultCloudName).toString(); }
QString CMainIni::getDefaultVendor() { return get(DefaultVendor).toString(); }
QString CMainIni::getDefaultPort() { return get(DefaultPort).toString(); }
QString CMainIni::getDefaultUser() { return get(DefaultUser).toString(); }
QString CMainIni::getDefaultPassword() { return get(DefaultPassword).toString(); }
int CMainIni::getOneWndTourTime() { return get(OneWndTourTime).toInt(); }

// Keeps the result within 1 to 7: 0 or -3 gives 1, 6 stays 6, and 9 gives 7. An absent key gives
// 4.
int CMainIni::getFluencyLevel()
{
    int level = CIniStore(applicationConfigPath()).value(QStringLiteral("Local/FluencyLevel"), 4).toInt();
    if (level <= 0)
        level = 1;
    else if (level > 6)
        level = 7;
    cache().fluency = level;
    return level;
}

// Stores the level as given; the range is applied on reading, so 9 is written but getFluencyLevel
// returns 7.
void CMainIni::setFluencyLevel(int level)
{
    CIniStore::write(applicationConfigPath(), {{QStringLiteral("Local/FluencyLevel"), level}});
}

bool CMainIni::getAutoSyncSystemTime()
{
    cache().autoSync = CIniStore(applicationConfigPath()).value(QStringLiteral("Local/AutoSyncSystemTime"), true).toBool();
    return cache().autoSync;
}

void CMainIni::setAutoSyncSystemTime(bool on)
{
    CIniStore::write(applicationConfigPath(), {{QStringLiteral("Local/AutoSyncSystemTime"), on}});
}

// A count of zero or less falls back to 30000. Reading also moves the cap that alarmInfoCap
// returns to this user's count.
int CMainIni::getMaxAlarmInfoNum()
{
    int count = userValue("System/MaxAlarmInfoNum", 30000).toInt();
    if (count <= 0)
        count = 30000;
    cache().alarmCap = count;
    return count;
}

void CMainIni::setMaxAlarmInfoNum(int count)
{
    // Finding the user's path loads the cache when needed, so the cap must be assigned after this
    // call or loadData would overwrite it. With no user file the write is dropped, yet the cap
    // still applies for this run.
    setUserValue("System/MaxAlarmInfoNum", count);
    cache().alarmCap = count;
}

// Answers from memory without opening the user's file. A new login name alone does not change the
// cap; the next getMaxAlarmInfoNum does.
int CMainIni::alarmInfoCap()
{
    if (!cache().loaded)
        loadData();
    return cache().alarmCap;
}

int CMainIni::getDiskReserveSpace() { return userValue("Calendo/DiskReserveSpace", 5).toInt(); }
void CMainIni::setDiskReserveSpace(int space) { setUserValue("Calendo/DiskReserveSpace", space); }
int CMainIni::getFilePacketTime() { return userValue("Calendo/FilePacketTime", 60).toInt(); }
void CMainIni::setFilePacketTime(int minutes) { setUserValue("Calendo/FilePacketTime", minutes); }
bool CMainIni::getOverWrite() { return userValue("Calendo/OverWrite", true).toBool(); }
void CMainIni::setOverWrite(bool on) { setUserValue("Calendo/OverWrite", on); }
int CMainIni::getAlarmRecordDelayTime() { return userValue("Calendo/AlarmRecordDelayTime", 10).toInt(); }
void CMainIni::setAlarmRecordDelayTime(int seconds) { setUserValue("Calendo/AlarmRecordDelayTime", seconds); }
QString CMainIni::getDiskNo() { return userValue("Calendo/DiskNo", QString()).toString(); }
void CMainIni::setDiskNo(const QString& disks) { setUserValue("Calendo/DiskNo", disks); }

// Accepts the setting only if it is exactly 16 hex digits in either case, which decode to 8 bytes;
// otherwise the built-in key is used.
QByteArray CMainIni::getLoginPasswordKey()
{
    // Characters outside Latin-1 do not survive toLatin1 as hex digits, so such text fails the
    // test below.
    const QByteArray text = CIniStore(applicationConfigPath())
                                .value(QLatin1String(kLoginPasswordKeySetting), QLatin1String(kDefaultLoginPasswordKey))
                                .toString()
                                .toLatin1();
    // Checked by hand because fromHex skips characters that are not hex digits and would return a
    // shorter key instead of failing.
    bool hex = text.size() == 16;
    for (char ch : text)
        hex = hex && ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'));
    return QByteArray::fromHex(hex ? text : QByteArray(kDefaultLoginPasswordKey));
}
