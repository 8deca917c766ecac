// Nimbrel: an in-process cloud over a small account file.
//
// File format:
// { "accounts": [ { "name": "...", "password": "...",
//       "devices": [ { "serial": "...", "name": "...", "user": "...", "password": "..." } ] } ],
//   "update": { "result": 1, "version": "...", "url": "...", "notes": "..." } }
// Changes to device lists are written back to the file they came from.
#include "Nimbrel.h"

#include "DevSim.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Answers cloud account calls from accounts held in memory, which come from a JSON file or,
// failing that, from a built-in demonstration set. ZephCloudClient_Init loads them once and must
// succeed before the other client calls work. A client call first passes the simulator's gate,
// which may end it with a scripted error, then checks its arguments and takes the lock on the one
// shared state. Device calls also check the account's name and password. Changes to a device list
// are made in memory and then written to the file.
struct Device {
    std::string serial, name, user, password;
};
struct Account {
    std::string name, password;
    std::vector<Device> devices;
};
struct State {
    std::mutex mu;
    // Set on the first attempt even when the file cannot be read, so the file is not tried again
    // by later Init calls.
    bool loaded = false;
    // Set only by Init. ZephCloudSim_Load fills the accounts without setting it, so client calls
    // still need Init after a load.
    bool initialised = false;
    std::string path;   // empty: built-in, not saved
    std::vector<Account> accounts;
    int32_t updateResult = 0;
    std::string version, url, notes;
};

// Allocated once and never deleted, so calls made while the process is shutting down still find a
// live mutex and accounts.
State& st()
{
    static State* s = new State;
    return *s;
}

// Fills a fixed-size field that always ends in a zero byte. At most n - 1 bytes are copied: with n
// = 8, a 10-byte text keeps its first 7. Clearing the whole field first keeps old bytes from
// showing after a short text. n must be at least 1, or n - 1 wraps around.
void put(char* dst, size_t n, const std::string& s)
{
    std::memset(dst, 0, n);
    std::memcpy(dst, s.data(), std::min(n - 1, s.size()));
}

// Reads a fixed-size field that may be filled to its last byte without a terminator; strnlen stops
// at n.
std::string field(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

// For a program at /opt/app/viewer this gives /opt/app/nimbrel.json. If the link cannot be read,
// the current directory is used instead.
std::string appFile()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ((ec ? std::filesystem::current_path(ec) : exe.parent_path()) / "nimbrel.json").string();
}

void builtIn(State& s)
{
    // A demonstration account holding the simulator's cloud devices, each with
    // its own account: Recorder 16's factory one (no password), Camera A's changed one.
    s.accounts = {{"demo", "demo", {{"sim-cloud-nvr16", "Recorder 16", "admin", ""},
                                    {"sim-cloud-ipc01", "Camera A", "admin", "admin"}}}};
    s.updateResult = 0;
    s.version = "";
    s.url = "";
    s.notes = "";
    // An empty path makes writeFile do nothing, so changes to the built-in accounts last only as
    // long as the process or until the next load.
    s.path.clear();
}

// The state is touched only after the whole text has parsed as a JSON object, so a false result
// leaves it as it was. Absent keys or values of another type become empty strings, empty lists or
// 0 rather than errors.
bool readFile(State& s, const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    s.accounts.clear();
    for (const QJsonValue& a : doc.object().value("accounts").toArray()) {
        Account acc;
        acc.name = a.toObject().value("name").toString().toStdString();
        acc.password = a.toObject().value("password").toString().toStdString();
        for (const QJsonValue& d : a.toObject().value("devices").toArray()) {
            const QJsonObject o = d.toObject();
            acc.devices.push_back({o.value("serial").toString().toStdString(), o.value("name").toString().toStdString(),
                                   o.value("user").toString().toStdString(),
                                   o.value("password").toString().toStdString()});
        }
        s.accounts.push_back(acc);
    }
    const QJsonObject u = doc.object().value("update").toObject();
    s.updateResult = u.value("result").toInt(0);
    s.version = u.value("version").toString().toStdString();
    s.url = u.value("url").toString().toStdString();
    s.notes = u.value("notes").toString().toStdString();
    // Remembered so that later changes go back to the file they were read from.
    s.path = path;
    return true;
}

void writeFile(const State& s)
{
    if (s.path.empty())
        return;
    QJsonArray accounts;
    for (const Account& a : s.accounts) {
        QJsonArray devices;
        for (const Device& d : a.devices)
            devices.append(QJsonObject{{"serial", QString::fromStdString(d.serial)},
                                       {"name", QString::fromStdString(d.name)},
                                       {"user", QString::fromStdString(d.user)},
                                       {"password", QString::fromStdString(d.password)}});
        accounts.append(QJsonObject{{"name", QString::fromStdString(a.name)},
                                    {"password", QString::fromStdString(a.password)},
                                    {"devices", devices}});
    }
    QJsonObject update{{"result", s.updateResult}, {"version", QString::fromStdString(s.version)},
                       {"url", QString::fromStdString(s.url)}, {"notes", QString::fromStdString(s.notes)}};
    // QSaveFile writes to a temporary file and replaces the target on commit, so an interrupted
    // write leaves the old file whole. Without commit the new content is discarded.
    QSaveFile f(QString::fromStdString(s.path));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QJsonDocument(QJsonObject{{"accounts", accounts}, {"update", update}}).toJson());
        f.commit();
    }
}

void ensureLoaded(State& s)
{
    if (s.loaded)
        return;
    s.loaded = true;
    if (!readFile(s, appFile()))
        builtIn(s);
}

// Journal and scripted errors of the call; 0 to go on.
int32_t gate(const char* fn, const std::string& args)
{
    const devsim::Gate g = devsim::Simulator::instance().enter(fn, args);
    // A scripted error wins over a timeout when both are set.
    return g.error ? g.error : g.timedOut ? NIMBREL_ERR_TIMEOUT : 0;
}

// The account, checked; null with the error in *err.
Account* account(State& s, const char* name, const char* password, int32_t* err)
{
    if (!s.initialised) {
        *err = NIMBREL_ERR_NOT_INIT;
        return nullptr;
    }
    if (!name || !password) {
        *err = NIMBREL_ERR_REFUSED;
        return nullptr;
    }
    for (Account& a : s.accounts)
        if (a.name == name) {
            // The first account with the name decides; a wrong password ends the search even if a
            // later entry has the same name.
            if (a.password != password) {
                *err = NIMBREL_ERR_PASSWORD;
                return nullptr;
            }
            return &a;
        }
    *err = NIMBREL_ERR_NO_ACCOUNT;
    return nullptr;
}

// fn(state, account) under the state's lock once the account checks out;
// otherwise the account's error.
template <class Fn>
int32_t onAccount(const char* name, const char* password, Fn&& fn)
{
    State& s = st();
    // Held until fn returns, which keeps the account pointer valid against a concurrent
    // ZephCloudSim_Load. The mutex is not recursive, so fn must not call onAccount or anything
    // else that locks the state.
    std::lock_guard<std::mutex> lock(s.mu);
    int32_t err = 0;
    Account* a = account(s, name, password, &err);
    return a ? fn(s, *a) : err;
}

std::string text(const char* p) { return p ? p : "(null)"; }

} // namespace

extern "C" {

int32_t ZephCloudClient_Init(const char* server, int32_t port, int32_t timeoutMs)
{
    if (int32_t e = gate("ZephCloudClient_Init", devsim::args(text(server), port, timeoutMs)))
        return e;
    if (!server || !*server || port <= 0 || port > 65535)
        return NIMBREL_ERR_REFUSED;
    State& s = st();
    std::lock_guard<std::mutex> lock(s.mu);
    // Runs before the flag is set, so a call that gets past the Init check finds accounts in
    // place.
    ensureLoaded(s);
    s.initialised = true;
    return 1;
}

int32_t ZephCloudClient_GetDeviceByUserName(char* buffer, const char* name, const char* password)
{
    if (int32_t e = gate("ZephCloudClient_GetDeviceByUserName", devsim::args(text(name))))
        return e;
    if (!buffer)
        return NIMBREL_ERR_REFUSED;
    return onAccount(name, password, [&](State&, Account& a) -> int32_t {
        // The call takes no buffer size, so the caller must provide room for NIMBREL_MAX_DEVICES
        // entries. A hand-edited file may list more devices than that; the surplus is left out.
        const size_t n = std::min<size_t>(a.devices.size(), NIMBREL_MAX_DEVICES);
        for (size_t i = 0; i < n; ++i) {
            CloudDeviceEntry e{};
            put(e.serial, sizeof e.serial, a.devices[i].serial);
            put(e.name, sizeof e.name, a.devices[i].name);
            put(e.user, sizeof e.user, a.devices[i].user);
            put(e.password, sizeof e.password, a.devices[i].password);
            // Entries are packed end to end. The copy goes through memcpy because a char buffer
            // need not be aligned for the struct.
            std::memcpy(buffer + i * sizeof e, &e, sizeof e);
        }
        return int32_t(n);
    });
}

int32_t ZephCloudClient_AddDevice(const CloudAddDevice* d, const char* name, const char* password)
{
    if (int32_t e = gate("ZephCloudClient_AddDevice", devsim::args(d ? field(d->serial, 32) : "(null)", text(name))))
        return e;
    if (!d)
        return NIMBREL_ERR_REFUSED;
    return onAccount(name, password, [&](State& s, Account& a) -> int32_t {
        const std::string serial = field(d->serial, sizeof d->serial);
        // The serial must fit the listing's field with its terminator. A longer one would be cut
        // when listed, and the cut form would no longer match in a change or delete call.
        if (serial.empty() || serial.size() >= sizeof(CloudDeviceEntry::serial) || a.devices.size() >= NIMBREL_MAX_DEVICES)
            return NIMBREL_ERR_REFUSED;
        for (const Device& x : a.devices)
            if (x.serial == serial)
                return NIMBREL_ERR_REFUSED;
        a.devices.push_back({serial, field(d->name, sizeof d->name), field(d->user, sizeof d->user),
                              field(d->password, sizeof d->password)});
        writeFile(s);
        return 1;
    });
}

int32_t ZephCloudClient_ChangeDevInfo(const CloudDeviceEntry* d, const char* name, const char* password)
{
    if (int32_t e = gate("ZephCloudClient_ChangeDevInfo", devsim::args(d ? field(d->serial, 20) : "(null)", text(name))))
        return e;
    if (!d)
        return NIMBREL_ERR_REFUSED;
    return onAccount(name, password, [&](State& s, Account& a) -> int32_t {
        // The serial is the key and stays as it is; name, user and password are all replaced, so
        // an empty field clears the stored value.
        for (Device& x : a.devices)
            if (x.serial == field(d->serial, sizeof d->serial)) {
                x.name = field(d->name, sizeof d->name);
                x.user = field(d->user, sizeof d->user);
                x.password = field(d->password, sizeof d->password);
                writeFile(s);
                return 1;
            }
        return NIMBREL_ERR_REFUSED;
    });
}

int32_t ZephCloudClient_DeleteDevice(const char* serial, const char* name, const char* password)
{
    if (int32_t e = gate("ZephCloudClient_DeleteDevice", devsim::args(text(serial), text(name))))
        return e;
    if (!serial)
        return NIMBREL_ERR_REFUSED;
    return onAccount(name, password, [&](State& s, Account& a) -> int32_t {
        for (auto it = a.devices.begin(); it != a.devices.end(); ++it)
            if (it->serial == serial) {
                // Erasing invalidates the iterator, so the loop must be left at once.
                a.devices.erase(it);
                writeFile(s);
                return 1;
            }
        return NIMBREL_ERR_REFUSED;
    });
}

int32_t ZephCloudClient_TestUpdate(CloudUpdateAnswer* answer, const char* client, int32_t kind)
{
    if (int32_t e = gate("ZephCloudClient_TestUpdate", devsim::args(kind)))
        return e;
    if (!answer || !client)
        return NIMBREL_ERR_REFUSED;
    State& s = st();
    std::lock_guard<std::mutex> lock(s.mu);
    if (!s.initialised)
        return NIMBREL_ERR_NOT_INIT;
    // The return value only says that the question was answered; whether there is an update is in
    // this field.
    answer->result = s.updateResult;
    put(answer->version, sizeof answer->version, s.version);
    put(answer->url, sizeof answer->url, s.url);
    put(answer->notes, sizeof answer->notes, s.notes);
    return 1;
}

int32_t ZephCloudSim_Load(const char* path)
{
    State& s = st();
    std::lock_guard<std::mutex> lock(s.mu);
    // Set before reading, so a later Init keeps what is loaded here instead of replacing it with
    // the file beside the program.
    s.loaded = true;
    if (readFile(s, path ? std::string(path) : appFile()))
        return 1;
    // A failed load drops earlier accounts for the built-in ones, and the 0 tells the caller so.
    builtIn(s);
    return 0;
}

} // extern "C"
