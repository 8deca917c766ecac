// The default set of devices: "devsim.json" in the application folder when
// present, else the built-in set.
//
// File format (every key optional except "devices"):
// { "devices": [ { "family": "maker" | "onvif" | "hcnet" | "dhnet",
//     "name": "...", "address": "127.0.0.x", "port": 34567,
//     "serial": "...", "uuid": "...", "cloudSerial": "...", "mac": "...",
//     "user": "admin", "password": "", "deviceType": 0,   (user and password: the factory account when absent)
//     "analog": 4, "digital": 0, "alarmIn": 4, "alarmOut": 1, "audio": true,
//     "main": { "width": 704, "height": 576, "codec": "h264" | "h265", "fps": 25 },
//     "sub":  { ... }, "recordDays": 3, "recordFileSeconds": 3600,
//     "capability": [2, 8, 9, 10] } ] }   (the capability bytes set; all when absent)
#include "DevSim.h"
#include "DevSimControl.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <tuple>

namespace devsim {

namespace {

// Produces lists of device profiles from two sources: a fixed set written in code and a JSON file.
// The fixed set goes through one helper that fills a profile and its channels, after which a few
// devices get extra channels, a lens or their password. The JSON reader starts each device from
// the profile's own defaults and overrides what the file gives, so a short entry still makes a
// complete device. It fills a local list and hands it over only at the end, so a file that is
// refused leaves the caller's list alone.
DeviceProfile make(Family f, const char* name, const char* addr, int port, int analog, int alarmIn, int alarmOut,
                StreamProfile main, StreamProfile sub, int deviceType, const char* serial, const char* uuid,
                const char* cloud, bool audio)
{
    DeviceProfile s;
    s.family = f;
    s.name = name;
    s.address = addr;
    s.port = port;
    s.analog = analog;
    s.alarmIn = alarmIn;
    s.alarmOut = alarmOut;
    s.deviceType = deviceType;
    s.serial = serial;
    s.uuid = uuid;
    s.cloudSerial = cloud;
    // One channel value is reused for all, so each channel gets the same streams and only the name
    // and sound differ.
    ChannelProfile c;
    c.main = main;
    c.sub = sub;
    for (int i = 0; i < analog; ++i) {
        c.name = "CAM" + std::to_string(i + 1);
        // Only the first channel gets sound, even when the device is made with audio: "Recorder
        // 16" has it on CAM1 and not on CAM2 to CAM16.
        c.audio = audio && i == 0;
        s.channels.push_back(c);
    }
    return s;
}

// Overrides a stream with the keys present in the object. A missing key, or one that is not a
// number, keeps the value passed in: {"width": 1280} changes the width and leaves height, rate and
// codec alone.
StreamProfile readStream(const QJsonObject& o, StreamProfile s)
{
    s.width = o.value("width").toInt(s.width);
    s.height = o.value("height").toInt(s.height);
    s.fps = o.value("fps").toInt(s.fps);
    // Without the key the codec stays as passed in. With it, "h265" in any case selects H.265, and
    // every other text means H.264.
    if (o.contains("codec"))
        s.codec = o.value("codec").toString().compare("h265", Qt::CaseInsensitive) == 0 ? Codec::H265 : Codec::H264;
    return s;
}

} // namespace

// Builds the devices used without a file. Each has its own address and serial, and the serial also
// picks the one device whose password differs, so changing that serial changes which device
// refuses the factory account.
std::vector<DeviceProfile> Simulator::builtInSet()
{
    const StreamProfile d1{704, 576, Codec::H264, 25}, cif{352, 288, Codec::H264, 25};
    const StreamProfile d1h5{704, 576, Codec::H265, 25}, cifh5{352, 288, Codec::H265, 25};
    const StreamProfile hd{1280, 720, Codec::H264, 25}, hdh5{1280, 720, Codec::H265, 25};
    std::vector<DeviceProfile> set{
        make(Family::Maker, "Recorder 16", "127.0.0.11", 34567, 16, 4, 2, d1, cif, 0, "SIMNVR160000001",
             "SIMUUID-NVR16-0001", "sim-cloud-nvr16", true),
        make(Family::Maker, "Recorder 4", "127.0.0.12", 34567, 4, 4, 1, d1h5, cifh5, 0, "SIMNVR040000001",
             "SIMUUID-NVR04-0001", "sim-cloud-nvr04", false),
        make(Family::Maker, "Camera A", "127.0.0.13", 34567, 1, 1, 1, hd, cif, 2, "SIMIPC010000001",
             "SIMUUID-IPC01-0001", "sim-cloud-ipc01", true),
        make(Family::Maker, "Camera B", "127.0.0.14", 34567, 1, 1, 1, hdh5, cifh5, 2, "SIMIPC020000001",
             "SIMUUID-IPC02-0001", "sim-cloud-ipc02", false),
        make(Family::Onvif, "ONVIF camera", "127.0.0.15", 80, 1, 0, 1, d1, cif, 1, "SIMONV010000001", "", "", false),
        make(Family::HcNet, "HC camera", "127.0.0.16", 8000, 1, 0, 1, d1, cif, 1, "SIMHCN010000001", "", "", false),
        make(Family::DhNet, "DH camera", "127.0.0.17", 37777, 1, 0, 1, d1, cif, 1, "SIMDHN010000001", "", "", false),
        make(Family::Maker, "Fisheye camera", "127.0.0.18", 34567, 1, 0, 0, d1, cif, 2, "SIMFEC010000001",
             "SIMUUID-FEC01-0001", "sim-cloud-fec01", false),
    };
    // This works on the last device of the list, so it must run before the loop below appends
    // more, and the fisheye camera must stay last in the list above.
    addFisheyeLens(set.back().channels[0]);
    // A recorder of four analog and four digital channels, and a decoder
    // (device type 3) of four outputs and four digital channels.
    for (const auto& [name, address, type, serial] :
         {std::make_tuple("Recorder 4+4", "127.0.0.23", 0, "SIMNVR044000001"),
          std::make_tuple("Decoder", "127.0.0.19", 3, "SIMDEC044000001")}) {
        // make creates the four analog channels, CAM1 to CAM4, from the count passed here. The
        // digital ones are added afterwards, because make knows only analog channels.
        set.push_back(make(Family::Maker, name, address, 34567, 4, 0, 0, d1, cif, type, serial, "", "", false));
        set.back().digital = 4;
        for (int i = 0; i < 4; ++i) {
            // A digital channel starts as a copy of CAM1, streams included, and is then renamed.
            // The list ends as CAM1 to CAM4 followed by D1 to D4, so digital channel D1 has index
            // 4.
            set.back().channels.push_back(set.back().channels.front());
            set.back().channels.back().name = "D" + std::to_string(i + 1);
        }
    }
    // Fresh from the box: every device carries the factory account (admin
    // without a password), the account a LAN search's rows carry. Camera A's
    // owner has changed its password, so a refused login stays one add away.
    for (DeviceProfile& s : set)
        s.password = s.serial == kChangedPasswordSerial ? kChangedPassword : kFactoryPassword;
    return set;
}

// Looks beside the executable and not in the working directory, so the result does not depend on
// where the program was started: /opt/sim/app gives /opt/sim/devsim.json.
std::string Simulator::defaultSetPath()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the current directory serves instead. Both calls report through
    // the error code and do not throw for a file system failure.
    const auto dir = ec ? std::filesystem::current_path(ec) : exe.parent_path();
    return (dir / "devsim.json").string();
}

// Reads the device list from a JSON file. It returns false for a file that cannot be opened, does
// not parse or has no "devices" array; values of the wrong type inside a device do not fail but
// fall back to defaults.
bool Simulator::readSetFile(const std::string& path, std::vector<DeviceProfile>* out)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError perr{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &perr);
    if (perr.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().value("devices").isArray())
        return false;
    std::vector<DeviceProfile> set;
    for (const QJsonValue& v : doc.object().value("devices").toArray()) {
        // An entry that is not an object becomes an empty one here and so yields a device made of
        // defaults only.
        const QJsonObject o = v.toObject();
        DeviceProfile s;
        // The family is compared in lower case, so "ONVIF" works. A missing or unknown family
        // becomes Maker.
        const QString fam = o.value("family").toString("maker").toLower();
        s.family = fam == "onvif" ? Family::Onvif : fam == "hcnet" ? Family::HcNet : fam == "dhnet" ? Family::DhNet
                                                                                                   : Family::Maker;
        s.name = o.value("name").toString().toStdString();
        // The profile's own value is passed as the fallback, so an absent key leaves it unchanged;
        // the numbers below work the same way. Name, serial and the other identifiers have no such
        // fallback and become empty.
        s.address = o.value("address").toString(QString::fromStdString(s.address)).toStdString();
        s.port = o.value("port").toInt(s.port);
        s.serial = o.value("serial").toString().toStdString();
        s.uuid = o.value("uuid").toString().toStdString();
        s.cloudSerial = o.value("cloudSerial").toString().toStdString();
        s.mac = o.value("mac").toString().toStdString();
        s.user = o.value("user").toString(QString::fromStdString(s.user)).toStdString();
        s.password = o.value("password").toString(QString::fromLatin1(kFactoryPassword)).toStdString();
        s.deviceType = o.value("deviceType").toInt(s.deviceType);
        s.analog = o.value("analog").toInt(s.analog);
        s.digital = o.value("digital").toInt(s.digital);
        s.alarmIn = o.value("alarmIn").toInt(s.alarmIn);
        s.alarmOut = o.value("alarmOut").toInt(s.alarmOut);
        s.recordDays = o.value("recordDays").toInt(s.recordDays);
        s.recordFileSeconds = o.value("recordFileSeconds").toInt(s.recordFileSeconds);
        // The capability is replaced only when the key holds an array. An element that is not a
        // number is kept as -1 and not dropped, so [2, "x"] gives 2 and -1.
        if (o.value("capability").isArray()) {
            std::vector<int> bytes;
            for (const QJsonValue& b : o.value("capability").toArray())
                bytes.push_back(b.toInt(-1));
            s.capability = bytes;
        }
        ChannelProfile c;
        c.main = readStream(o.value("main").toObject(), c.main);
        c.sub = readStream(o.value("sub").toObject(), c.sub);
        // Here the flag applies to every channel of the device, unlike make, which gives sound to
        // the first one only.
        c.audio = o.value("audio").toBool(false);
        // Digital channels continue the numbering of the analog ones: 4 analog and 2 digital give
        // CAM1 to CAM6, all with the same streams. A sum of zero or less gives no channels.
        for (int i = 0; i < s.analog + s.digital; ++i) {
            c.name = "CAM" + std::to_string(i + 1);
            s.channels.push_back(c);
        }
        set.push_back(s);
    }
    *out = std::move(set);
    return true;
}

} // namespace devsim
