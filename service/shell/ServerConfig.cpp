#include "service/shell/ServerConfig.h"

#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpScreenInfo.h"
#include "service/device/LANSocket.h"
#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"
#include "service/shell/BoardDataFiles.h"
#include "service/shell/CalibrateInfo.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/LangInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <cstring>

#define CFG_LOG(level, ...) WriteDebugLog(LOG_CHANNEL_GUI, __func__, (level), __VA_ARGS__)

SERVERCONFIGINFO ServerConfig;
int32_t& g_nManufacture = ServerConfig.manufacture;
int32_t& g_nSupportOEMBoard = ServerConfig.oemboard;
int32_t& g_nSupportOEMSoftware = ServerConfig.oemsoftware;
int32_t& g_nHowToStartApp = ServerConfig.howtostartapp;
int32_t& g_nDualMode = ServerConfig.DUAL;
int32_t& g_nTotalConnectNum = ServerConfig.totalconnect;
int32_t& g_nEnableMT = ServerConfig.enableMT;
int32_t& g_nShowTouchMenu = ServerConfig.showTouchMenu;
int32_t& g_nUseSocketWithAPP = ServerConfig.usesocket;
int32_t& g_nCheckBoardFlag = ServerConfig.checkboard;
int32_t& g_nPHDLevel = ServerConfig.PHD;
int32_t& g_nEnableTouch = ServerConfig.enableTouch;

int32_t g_nMainScreenX = 0, g_nMainScreenY = 0, g_nScreenNum = 0;

FORCEKEYINFO g_strForceKey = {1, 0, 0, 0, 0, 0, 0, 0};
SCANSETINFO g_stScanSet;
CONNECTIONCFG g_stLastConnection;
IRPARAMINFO g_stIRParam;
EMIRPARAMINFO g_stEMIRParam = {};
int32_t g_nEMIRTogether = 0;
const float g_afEM2IRPosRateDefault[8] = {1.931526f, 0.014068f, 0.0f, -245.38925f,
                                          0.003991f, -2.711368f, 0.0f, 32849.547f};
float g_afEM2IRPosRate[8] = {1.931526f, 0.014068f, 0.0f, -245.38925f,
                             0.003991f, -2.711368f, 0.0f, 32849.547f};
LANPARAMINFO g_stLanParam = {};

namespace {

WarningBoxHandler& warningHandler() {
    static WarningBoxHandler h;
    return h;
}

QString pathText(const char* path) { return QString::fromLocal8Bit(path); }

// The raw text of a key, read from the file itself. QSettings turns values
// holding commas into lists; the service's values are single texts, so such
// keys are taken as written (a quoted value is unquoted).
QString rawValue(const QString& path, const QString& key) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString group = QStringLiteral("General"), name = key;
    const int slash = key.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        group = key.left(slash);
        name = key.mid(slash + 1);
    }
    QString current = QStringLiteral("General");
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            current = line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || current != group || line.left(eq).trimmed() != name) continue;
        const QString v = line.mid(eq + 1).trimmed();
        QString out;
        bool quoted = false;
        for (int i = 0; i < v.size(); ++i) {
            const QChar c = v[i];
            if (c == QLatin1Char('"')) {
                quoted = !quoted;
            } else if (quoted && c == QLatin1Char('\\') && i + 1 < v.size()) {
                const QChar n = v[++i];
                out += n == QLatin1Char('n') ? QChar(u'\n') : n == QLatin1Char('t') ? QChar(u'\t') : n;
            } else {
                out += c;
            }
        }
        return out;
    }
    return {};
}

// The value of a key as text; false when absent.
bool readText(const QString& path, const char* key, QString* out) {
    QSettings s(path, QSettings::IniFormat);
    const QString k = QString::fromLatin1(key);
    const QVariant v = s.value(k);
    if (!v.isValid()) return false;
    if (v.typeId() == QMetaType::QStringList) *out = rawValue(path, k);
    else *out = v.toString();
    return true;
}

bool argsMissing(const char* key, const char* path, const char* tag) {
    if (key != nullptr && path != nullptr) return false;
    WriteDebugLog(LOG_CHANNEL_GUI, tag, 0, "config == NULL or szConfigFilePath == NULL");
    return true;
}

// A file the service may rewrite: present, readable and parsed without error.
// Rewriting a file QSettings could not read would replace the user's settings.
bool writableSettings(const QString& file, const char* tag) {
    if (!QFileInfo::exists(file)) {
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "%s not exits", file.toLocal8Bit().constData());
        return false;
    }
    QSettings s(file, QSettings::IniFormat);
    if (!QFileInfo(file).isReadable() || s.status() != QSettings::NoError) {
        ServiceNotice(tag, "configuration file %s cannot be read; it is left as it is", file.toLocal8Bit().constData());
        return false;
    }
    return true;
}

int toInt(const QString& t) { return t.trimmed().toInt(); }

} // namespace

// ---- single-key access --------------------------------------------------

int GetConfigValue(const char* key, const char* path) {
    if (argsMissing(key, path, __func__)) return -1;
    QString t;
    if (!readText(pathText(path), key, &t)) return KP_CFG_ABSENT;
    return toInt(t);
}

double GetConfigValueDouble(const char* key, const char* path) {
    if (argsMissing(key, path, __func__)) return -1.0;
    QString t;
    if (!readText(pathText(path), key, &t)) return 0.0;
    return t.trimmed().toDouble();
}

QString GetConfigString(const char* key, const char* path) {
    if (argsMissing(key, path, __func__)) return {};
    QString t;
    readText(pathText(path), key, &t);
    return t;
}

void ChangeConfigInfo(const char* key, const QVariant& value, const char* path) {
    if (argsMissing(key, path, __func__)) return;
    const QString file = pathText(path);
    if (!writableSettings(file, __func__)) return;
    QSettings s(file, QSettings::IniFormat);
    s.setValue(QString::fromLatin1(key), value);
    s.sync();
    if (s.status() != QSettings::NoError) CFG_LOG(3, "write of %s to %s failed", key, path);
}

namespace {
// Note value: the text before the first "/", trimmed; absent answers false.
bool noteText(const char* key, const char* path, QString* out, bool* empty) {
    QString t;
    if (!readText(pathText(path), key, &t)) return false;
    *empty = t.isEmpty();
    const int slash = t.indexOf(QLatin1Char('/'));
    if (slash >= 0) t.truncate(slash);
    *out = t.trimmed();
    return true;
}
} // namespace

int GetNoteCfgValue(const char* key, const char* path) {
    if (argsMissing(key, path, __func__)) return -1;
    QString t;
    bool empty = false;
    if (!noteText(key, path, &t, &empty)) return KP_CFG_ABSENT;
    if (empty) return KP_CFG_EMPTY;
    return t.toInt();
}

double GetNoteCfgDoubleValue(const char* key, const char* path) {
    if (argsMissing(key, path, __func__)) return -1.0;
    QString t;
    bool empty = false;
    if (!noteText(key, path, &t, &empty)) return -100.0;
    if (empty) return -99.0;
    return t.toDouble();
}

QString GetNoteCfgString(const char* key, const char* path) {
    if (argsMissing(key, path, __func__)) return {};
    QString t;
    bool empty = false;
    noteText(key, path, &t, &empty);
    return t;
}

int GetManufactureCfg(const char* path) { return GetConfigValue("COMMON/manufacture", path); }

bool ReadConfigText(const char* key, const char* path, QString* out) {
    if (key == nullptr || path == nullptr || out == nullptr) return false;
    return readText(pathText(path), key, out);
}

bool CopyConfigText(char* field, size_t size, const QString& text, const char* key, const char* tag, bool cut) {
    if (field == nullptr || size == 0) return false;
    std::memset(field, 0, size);
    QByteArray bytes = text.toLocal8Bit();
    if (size_t(bytes.size()) < size) {
        std::memcpy(field, bytes.constData(), size_t(bytes.size()));
        return true;
    }
    WriteDebugLog(LOG_CHANNEL_GUI, tag ? tag : "CopyConfigText", 3, "%s: text of %d bytes longer than its field (%d), %s",
                  key ? key : "?", int(bytes.size()), int(size - 1), cut ? "cut" : "left empty");
    if (!cut) return false;
    size_t n = size - 1;
    // Cut at a character boundary of the multi-byte text.
    while (n > 0 && (uchar(bytes[qsizetype(n)]) & 0xC0) == 0x80) --n;
    std::memcpy(field, bytes.constData(), n);
    return false;
}

// ---- screen ---------------------------------------------------------------

void GetMainScreenSize() {
    const kp::win::ScreenInfo& info = kp::win::currentScreenInfo();
    const QRect r = info.primaryScreen();
    g_nMainScreenX = r.isEmpty() ? 0 : r.right() - r.left() + 1;
    g_nMainScreenY = r.isEmpty() ? 0 : r.bottom() - r.top() + 1;
    g_nScreenNum = int32_t(info.screens().size());
}

// ---- paths ------------------------------------------------------------------

QString ShippedCfgFilePath() { return ServiceAppDir() + QStringLiteral("/Config/serverconfig.dat"); }

QString DefaultCfgFilePath() {
    // The program folder may be read-only (an installed program): a program
    // shipped without the default file gets one of its own in the user's
    // local data, never in the program folder.
    const QString shipped = ShippedCfgFilePath();
    if (QFileInfo::exists(shipped)) return shipped;
    return kp::win::knownFolder(kp::win::KnownFolder::LocalAppData) + QStringLiteral("/TevDriver/Defaults/serverconfig.dat");
}

QString UserCfgFilePath() { return QString::fromLocal8Bit(g_szConfigPath) + QStringLiteral("/serverconfig.dat"); }

void SetWarningBoxHandler(WarningBoxHandler handler) { warningHandler() = std::move(handler); }

void ShowWarningBox(const QString& title, const QString& text) {
    ServiceNotice(__func__, "warning: %s", text.toLocal8Bit().constData());
    if (warningHandler()) warningHandler()(title, text);
}

// ---- board and pen groups -----------------------------------------------

namespace {

int numOr(const char* key, const char* path, int def) {
    const int v = GetConfigValue(key, path);
    return v == KP_CFG_ABSENT ? def : v;
}

void readScanSet(const char* path) {
    g_stScanSet.scantype = numOr("SCANSET/scantype", path, 7);
    g_stScanSet.scanCom = (g_stScanSet.scantype >> 2) & 1;
    g_stScanSet.scanUsb = (g_stScanSet.scantype >> 1) & 1;
    g_stScanSet.scanHID = g_stScanSet.scantype & 1;
    g_stScanSet.com12 = numOr("SCANSET/com12", path, 0);
    g_stScanSet.specialcom = numOr("SCANSET/specialcom", path, 0);
}

void readLan(const char* path, const char* tag) {
    g_stLanParam.enableLan = numOr("LAN/enableLan", path, 0);
    g_stLanParam.port = numOr("LAN/port", path, 0);
    CopyConfigText(g_stLanParam.IP, sizeof g_stLanParam.IP, GetConfigString("LAN/IP", path), "LAN/IP", tag, false);
    g_stLanParam.FoundFlag = 0;
    // The address the module search is sent to (all networks when absent).
    const QString broadcast = GetConfigString("LAN/broadcast", path).trimmed();
    kp::device::lanNetwork().broadcastAddress = broadcast.isEmpty() ? QStringLiteral("255.255.255.255") : broadcast;
    const QStringList parts = GetConfigString("LAN/mac", path).split(QLatin1Char('-'));
    if (parts.size() > 6)
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "  LAN/mac has %d parts, only six are read", int(parts.size()));
    for (int i = 0; i < parts.size() && i < 6; ++i) {
        bool ok = false;
        const uint v = parts[i].trimmed().toUInt(&ok, 16);
        if (!ok || v > 0xFF) {
            g_stLanParam.mac[i] = 0;
            WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "  strMacList.at(%d).toShort Error!!", i);
            break;
        }
        g_stLanParam.mac[i] = uint8_t(v);
    }
}

// "GROUP/key" of a table entry.
QByteArray tableKey(const ConfigKey& k) { return QByteArray(k.group) + '/' + k.key; }

// The value in memory of a number entry (its default when it has no field).
int fieldValue(const ConfigKey& k) {
    if (k.number)
        return *k.number;
    if (k.atomicNumber)
        return k.atomicNumber->load();
    return k.fileDefault;
}

// Logs the table's logged keys from group `first` through group `last` (in
// table order), each group under its name.
template <typename Line> void logTableGroups(const Line& line, const char* first, const char* last) {
    bool on = false;
    const char* group = nullptr;
    for (const ConfigKey& k : ConfigKeys()) {
        if (!on && std::strcmp(k.group, first) == 0)
            on = true;
        if (!on)
            continue;
        if (group && std::strcmp(group, k.group) != 0 && std::strcmp(group, last) == 0)
            break;
        if (!(k.uses & CFG_LOG))
            continue;
        if (!group || std::strcmp(group, k.group) != 0) {
            group = k.group;
            line("  %s", group);
        }
        if (k.kind == ConfigKind::Text)
            line("      %s:%s", k.key, k.text);
        else
            line("      %s:%d", k.key, fieldValue(k));
    }
}

void readPosRates(const char* path) {
    for (int i = 0; i < 8; ++i) {
        const QByteArray key = QByteArray("EMIRPARAM/posrate") + QByteArray::number(i);
        const double v = GetConfigValueDouble(key.constData(), path);
        g_afEM2IRPosRate[i] = v != 0.0 ? float(v) : g_afEM2IRPosRateDefault[i];
    }
}

void readEmirParam(const char* path) {
    const char* tag = "ReadCfgValue";
    g_nEMIRTogether = numOr("EMIRPARAM/emirtogether", path, 0);
    readPosRates(path);
    CopyConfigText(g_stEMIRParam.subtype, sizeof g_stEMIRParam.subtype, GetConfigString("EMIRPARAM/subtype", path),
                   "EMIRPARAM/subtype", tag, false);
    CopyConfigText(g_stEMIRParam.serialnum, sizeof g_stEMIRParam.serialnum,
                   GetConfigString("EMIRPARAM/serialnum", path), "EMIRPARAM/serialnum", tag, false);
    CopyConfigText(g_stEMIRParam.bomno, sizeof g_stEMIRParam.bomno, GetConfigString("EMIRPARAM/bomno", path),
                   "EMIRPARAM/bomno", tag, false);
    g_stEMIRParam.expresskey = numOr("EMIRPARAM/expresskey", path, 0);
    g_stEMIRParam.lefthotkeynum = numOr("EMIRPARAM/lefthotkeynum", path, 0);
    g_stEMIRParam.righthotkeynum = numOr("EMIRPARAM/righthotkeynum", path, 0);
    g_stEMIRParam.bottomhotkeynum = numOr("EMIRPARAM/bottomhotkeynum", path, 0);
    g_stEMIRParam.hotkeywidth = numOr("EMIRPARAM/hotkeywidth", path, 0);
    g_stEMIRParam.hotkeyheight = numOr("EMIRPARAM/hotkeyheight", path, 0);
    g_stEMIRParam.hotkeyinterval = numOr("EMIRPARAM/hotkeyinterval", path, 0);
}

QByteArray userPath() { return UserCfgFilePath().toLocal8Bit(); }

} // namespace

void ReadScanSetInfo() { readScanSet(userPath().constData()); }
void ReadScanSetField(const char* path) {
    if (path) readScanSet(path);
}

void ReadConnectionInfo() {
    const QByteArray p = userPath();
    g_stLastConnection.boardType = numOr("CONNECTION/boardType", p.constData(), -1);
    g_stLastConnection.conntype = numOr("CONNECTION/conntype", p.constData(), -1);
    g_stLastConnection.port = numOr("CONNECTION/port", p.constData(), -1);
    g_stLastConnection.baud = numOr("CONNECTION/baud", p.constData(), -1);
}

void ReadLanParamInfo() { readLan(userPath().constData(), "ReadLanParamInfo"); }
void ReadLanParamField(const char* path) {
    if (path) readLan(path, "ReadLanParamField");
}

// ---- the whole file -------------------------------------------------------

int WriteDefaultCfgFile(const char* path) {
    if (path == nullptr) return 0;
    std::memset(g_pCalibratePoints, 0, sizeof g_pCalibratePoints);
    ServerConfig.IEEE1 = 0;
    ServerConfig.IEEE2 = 0;
    QSettings s(pathText(path), QSettings::IniFormat);
    const auto set = [&s](const char* key, const QVariant& v) { s.setValue(QString::fromLatin1(key), v); };
    set("COMMON/version", DriverVersionText());
    for (const ConfigKey& k : ConfigKeys()) {
        if (!(k.uses & CFG_DEFAULT_FILE))
            continue;
        if (k.kind == ConfigKind::Text)
            set(tableKey(k).constData(), QString());
        else
            set(tableKey(k).constData(), (k.uses & CFG_FILE_CURRENT) ? fieldValue(k) : k.fileDefault);
    }
    set("SCANSET/scantype", 7);
    set("SCANSET/com12", 0);
    set("SCANSET/specialcom", 0);
    for (const char* k : {"boardType", "conntype", "port", "baud"}) set((QByteArray("CONNECTION/") + k).constData(), -1);
    set("LAN/enableLan", 1);
    set("LAN/port", 0);
    set("LAN/IP", QStringLiteral("0.0.0.0"));
    set("LAN/mac", QStringLiteral("00-00-00-00-00-00"));
    static const char* const codes[13] = {"CHS", "ENG", "BOL", "HUN", "TAI", "ITA", "KOR",
                                          "RUS", "DUT", "GER", "CHT", "SPA", "FRE"};
    set("LANGUAGE/Total", 13);
    set("LANGUAGE/Langtype", 0);
    for (int i = 0; i < 13; ++i) s.setValue(QStringLiteral("LANGUAGE/%1").arg(i + 1), QString::fromLatin1(codes[i]));
    for (int n = 0; n < KP_POINTINFO_RECORDS; ++n) {
        for (int i = 0; i < KP_CALINFO_POINTS; ++i) {
            s.setValue(QStringLiteral("PointInfo%1/px%2").arg(n).arg(i), g_pCalibratePoints[n][i].x);
            s.setValue(QStringLiteral("PointInfo%1/py%2").arg(n).arg(i), g_pCalibratePoints[n][i].y);
        }
    }
    for (const char* group : {"Class", "Auto"}) {
        for (int n = 1; n <= KP_CALINFO_RECORDS; ++n) {
            const QString g = QString::fromLatin1(group) + QString::number(n);
            s.setValue(g + QStringLiteral("/name"), QString());
            for (int i = 0; i < KP_CALINFO_POINTS; ++i) {
                s.setValue(g + QStringLiteral("/px%1").arg(i), 0);
                s.setValue(g + QStringLiteral("/py%1").arg(i), 0);
            }
        }
    }
    s.sync();
    if (s.status() != QSettings::NoError) CFG_LOG(3, "writing the default file %s failed", path);
    return 0;
}

void CheckDefaultCfgFile() {
    const QString file = DefaultCfgFilePath();
    if (file == ShippedCfgFilePath()) return;
    // The defaults made for a program without them follow its version.
    if (QFileInfo::exists(file) && GetConfigString("COMMON/version", file.toLocal8Bit().constData()) == DriverVersionText()) return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::remove(file);
    WriteDefaultCfgFile(file.toLocal8Bit().constData());
}

namespace {

// DIAGNOSE/sendpwd holds the password's characters in reverse order, each
// followed by one filler character.
QString unscramblePassword(const QString& stored) {
    QString out;
    for (int i = 0; i < stored.size(); i += 2) out.prepend(stored[i]);
    return out;
}

void readField(char* field, size_t size, const char* key, const char* path, bool cut = false) {
    CopyConfigText(field, size, GetConfigString(key, path), key, "ReadCfgValue", cut);
}

// The table's keys from one file: those read at start (ReadCfgValue), or
// with fromDefaults those also read from the default file.
void readTableKeys(const char* p, bool fromDefaults) {
    SERVERCONFIGINFO& c = ServerConfig;
    GetMainScreenSize();
    GetCalibrateInfo(p);
    const unsigned wanted = fromDefaults ? CFG_READ_DEFAULTS : CFG_READ;
    for (const ConfigKey& k : ConfigKeys()) {
        if (!(k.uses & wanted))
            continue;
        const QByteArray key = tableKey(k);
        if (k.kind == ConfigKind::Text)
            readField(k.text, k.textSize, key.constData(), p);
        else if (k.number)
            *k.number = numOr(key.constData(), p, k.def);
        else if (k.atomicNumber)
            k.atomicNumber->store(numOr(key.constData(), p, k.def));
    }
    const QString stored = GetConfigString("DIAGNOSE/sendpwd", p);
    std::memset(c.sendpwd, 0, sizeof c.sendpwd);
    if (stored.size() > KP_CFG_PWD_STORED)
        CFG_LOG(3, "DIAGNOSE/sendpwd longer than %d characters, not loaded", KP_CFG_PWD_STORED);
    else
        CopyConfigText(c.sendpwd, sizeof c.sendpwd, unscramblePassword(stored), "DIAGNOSE/sendpwd", "ReadCfgValue", false);
    if (!fromDefaults) {
        GetConfigValue("COMMON/needconnect", p); // read, but the scan always runs at start
        c.needconnect = 1;
    }
}

} // namespace

int ReadCfgValue() {
    const QByteArray user = UserCfgFilePath().toLocal8Bit();
    const QByteArray xml = (QString::fromLocal8Bit(g_szConfigPath) + QStringLiteral("/UnifiedDevice.xml")).toLocal8Bit();
    g_nXMLSolutionNum = GetXMLInfo(xml.constData());
    CFG_LOG(6, "acServerConfigPath == %s", user.constData());
    CFG_LOG(6, "acXmlFileFullPath == %s", xml.constData());
    CFG_LOG(6, "g_szConfigPath == %s", g_szConfigPath);

    const QByteArray def = DefaultCfgFilePath().toLocal8Bit();
    const QString defVersion = GetConfigString("COMMON/version", def.constData());
    const QString version = DriverVersionText();
    CFG_LOG(6, "  default Config Version:%s", defVersion.toLocal8Bit().constData());
    CFG_LOG(6, "  DriverVersion:%s", version.toLatin1().constData());
    if (defVersion != version) {
        CFG_LOG(6, "  Fatal Error, default Config Version is different from DriverVersion");
        ShowWarningBox(GetLocalStr(671), QStringLiteral("Fatal Error!Default config file version is different from DriverVersion"));
        return -1;
    }

    const QString userVersion = GetConfigString("COMMON/version", user.constData());
    CFG_LOG(6, "  Disk C Config Version:%s", userVersion.toLocal8Bit().constData());
    if (userVersion != version) {
        const QString userFile = UserCfgFilePath();
        if (QFileInfo::exists(userFile) && userVersion.isEmpty()) {
            // No version at all: the file is damaged or unreadable rather than
            // left by another build. The user's settings are kept; whatever
            // can be read is used and the rest takes its defaults.
            CFG_LOG(3, "  Config in Disk C has no readable version; the file is kept and absent keys take their defaults");
            ServiceNotice(__func__, "configuration file %s could not be read (no version); it is kept, and settings it lacks take their defaults",
                          userFile.toLocal8Bit().constData());
        } else {
            CFG_LOG(6, "  Config Verision in Disk C is different from DriverVersion, will Copy the Default Config to Disk C");
            CopyDefaultConfig(QString::fromLocal8Bit(g_szConfigPath));
            g_nDebugLevel = numOr("COMMON/debuglevel", user.constData(), 0);
        }
    }

    const char* p = user.constData();
    readTableKeys(p, false);
    readEmirParam(p);
    ReadLanParamInfo();
    ReadScanSetInfo();
    ReadConnectionInfo();
    ReadBoardCalInfo();
    ReadAutoCalInfo();
    ReadBoardPosInfo();
    ReadBoardScrInfo();
    PutConfigInfoToLog();
    return 0;
}

int ReadDefaultCfgValue() {
    const QByteArray def = DefaultCfgFilePath().toLocal8Bit();
    if (!QFileInfo::exists(DefaultCfgFilePath())) {
        CFG_LOG(6, "  file:%s not exists", def.constData());
        return -1;
    }
    CFG_LOG(6, "  default serverconfig.dat full path:%s", def.constData());
    const char* p = def.constData();
    g_nLanguage = numOr("LANGUAGE/Langtype", p, 1);
    if (g_nLanguage == 0) SetLanguage();
    g_nDebugLevel = numOr("COMMON/debuglevel", p, 0);
    readTableKeys(p, true);
    g_nEMIRTogether = numOr("COMMON/emirtogether", p, 0);
    g_nEnableTouch = 1;
    ReadScanSetField(p);
    ReadLanParamField(p);
    PutConfigInfoToLog();
    return 0;
}

void SaveConfigToFile() {
    const QString file = UserCfgFilePath();
    if (!writableSettings(file, __func__)) return;
    QSettings s(file, QSettings::IniFormat);
    const auto set = [&s](const char* key, const QVariant& v) { s.setValue(QString::fromLatin1(key), v); };
    for (const ConfigKey& k : ConfigKeys()) {
        if (!(k.uses & CFG_SAVE))
            continue;
        if (k.kind == ConfigKind::Text)
            set(tableKey(k).constData(), QString::fromLocal8Bit(k.text, int(strnlen(k.text, k.textSize))));
        else
            set(tableKey(k).constData(), fieldValue(k));
    }
    set("LANGUAGE/Langtype", g_nLanguage);
    set("SCANSET/scantype", g_stScanSet.scantype);
    set("SCANSET/com12", g_stScanSet.com12);
    set("SCANSET/specialcom", g_stScanSet.specialcom);
    set("EMIRPARAM/emirtogether", g_nEMIRTogether);
    for (int i = 0; i < 8; ++i) {
        CFG_LOG(6, "g_afEM2IRPosRate[%d] == %f", i, double(g_afEM2IRPosRate[i]));
        s.setValue(QStringLiteral("EMIRPARAM/posrate%1").arg(i), double(g_afEM2IRPosRate[i]));
    }
    set("LAN/enableLan", g_stLanParam.enableLan);
    set("LAN/port", g_stLanParam.port);
    set("LAN/IP", QString::fromLocal8Bit(g_stLanParam.IP, int(strnlen(g_stLanParam.IP, sizeof g_stLanParam.IP))));
    char mac[24];
    std::snprintf(mac, sizeof mac, "%02X-%02X-%02X-%02X-%02X-%02X", g_stLanParam.mac[0], g_stLanParam.mac[1],
                  g_stLanParam.mac[2], g_stLanParam.mac[3], g_stLanParam.mac[4], g_stLanParam.mac[5]);
    set("LAN/mac", QString::fromLatin1(mac));
    s.sync();
    if (s.status() != QSettings::NoError) CFG_LOG(3, "saving %s failed", file.toLocal8Bit().constData());
}

void SaveConfigOnQuit() {
    const QString file = UserCfgFilePath();
    if (!writableSettings(file, __func__)) return;
    QSettings s(file, QSettings::IniFormat);
    const SERVERCONFIGINFO& c = ServerConfig;
    const auto set = [&s](const QString& key, const QVariant& v) { s.setValue(key, v); };
    const auto text = [](const char* field, size_t size) {
        return QString::fromLocal8Bit(field, int(strnlen(field, size)));
    };
    if (c.savelangtype == 1) set(QStringLiteral("LANGUAGE/Langtype"), g_nLanguage);
    set(QStringLiteral("CONNECTION/boardType"), g_stLastConnection.boardType);
    set(QStringLiteral("CONNECTION/conntype"), g_stLastConnection.conntype);
    set(QStringLiteral("CONNECTION/port"), g_stLastConnection.port);
    set(QStringLiteral("CONNECTION/baud"), g_stLastConnection.baud);
    set(QStringLiteral("COMMON/enableMT"), c.enableMT);
    for (int b = 0; b < 2; ++b) {
        const QString g = QStringLiteral("BoardScreen%1/").arg(b + 1);
        set(g + QStringLiteral("SN"), text(g_stBoardScr[b].SN, sizeof g_stBoardScr[b].SN));
        set(g + QStringLiteral("position"), g_stBoardScr[b].position);
    }
    if (c.multiirtest == 1) {
        set(QStringLiteral("COMMON/multiirbasic"), c.multiirbasic);
        set(QStringLiteral("COMMON/multiirdiff"), c.multiirdiff);
        set(QStringLiteral("COMMON/multiircompare"), c.multiircompare);
        set(QStringLiteral("PATH/MultiIRImgPath"), text(c.MultiIRImgPath, sizeof c.MultiIRImgPath));
    }
    if (c.lighttest == 1) set(QStringLiteral("PATH/LightImgPath"), text(c.LightImgPath, sizeof c.LightImgPath));
    for (int i = 0; i < 8; ++i)
        set(QStringLiteral("EMIRPARAM/posrate%1").arg(i), double(g_afEM2IRPosRate[i]));
    const EMIRPARAMINFO& e = g_stEMIRParam;
    set(QStringLiteral("EMIRPARAM/subtype"), text(e.subtype, sizeof e.subtype));
    set(QStringLiteral("EMIRPARAM/serialnum"), text(e.serialnum, sizeof e.serialnum));
    set(QStringLiteral("EMIRPARAM/bomno"), text(e.bomno, sizeof e.bomno));
    set(QStringLiteral("EMIRPARAM/expresskey"), e.expresskey);
    set(QStringLiteral("EMIRPARAM/lefthotkeynum"), e.lefthotkeynum);
    set(QStringLiteral("EMIRPARAM/righthotkeynum"), e.righthotkeynum);
    set(QStringLiteral("EMIRPARAM/bottomhotkeynum"), e.bottomhotkeynum);
    set(QStringLiteral("EMIRPARAM/hotkeywidth"), e.hotkeywidth);
    set(QStringLiteral("EMIRPARAM/hotkeyheight"), e.hotkeyheight);
    set(QStringLiteral("EMIRPARAM/hotkeyinterval"), e.hotkeyinterval);
    s.sync();
    if (s.status() != QSettings::NoError) CFG_LOG(3, "saving %s at quit failed", file.toLocal8Bit().constData());
    else CFG_LOG(6, "settings saved at quit to %s", file.toLocal8Bit().constData());
}

void PutConfigInfoToLog() {
    const char* tag = "PutConfigInfoToLog";
    const auto line = [tag](const char* fmt, auto... v) { WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, fmt, v...); };
    const auto num = [&line](const char* key, int v) { line("      %s:%d", key, v); };
    const auto text = [&line](const char* key, const char* v) { line("      %s:%s", key, v); };
    line("%s", "\n");
    logTableGroups(line, "COMMON", "HOTKEYSET");
    line("%s", "  SCANSET");
    num("scantype", g_stScanSet.scantype);
    num("scanCom", g_stScanSet.scanCom);
    num("scanUsb", g_stScanSet.scanUsb);
    num("scanHID", g_stScanSet.scanHID);
    num("com12", g_stScanSet.com12);
    num("specialcom", g_stScanSet.specialcom);
    line("%s", "  CONNECTION");
    num("boardType", g_stLastConnection.boardType);
    num("conntype", g_stLastConnection.conntype);
    num("port", g_stLastConnection.port);
    num("baud", g_stLastConnection.baud);
    line("%s", "  LANGUAGE");
    num("Langtype", g_nLanguage);
    logTableGroups(line, "IRPARAM", "IRPARAM");
    line("%s", "  EMIRPARAM");
    num("emirtogether", g_nEMIRTogether);
    for (int i = 0; i < 8; ++i) line("      posrate%d:%f", i, double(g_afEM2IRPosRate[i]));
    text("subtype", g_stEMIRParam.subtype);
    text("serialnum", g_stEMIRParam.serialnum);
    text("bomno", g_stEMIRParam.bomno);
    num("expresskey", g_stEMIRParam.expresskey);
    num("lefthotkeynum", g_stEMIRParam.lefthotkeynum);
    num("righthotkeynum", g_stEMIRParam.righthotkeynum);
    num("bottomhotkeynum", g_stEMIRParam.bottomhotkeynum);
    num("hotkeywidth", g_stEMIRParam.hotkeywidth);
    num("hotkeyheight", g_stEMIRParam.hotkeyheight);
    num("hotkeyinterval", g_stEMIRParam.hotkeyinterval);
    line("%s", "  LAN");
    num("enableLan", g_stLanParam.enableLan);
    num("port", g_stLanParam.port);
    line("      IP:%.*s", int(sizeof g_stLanParam.IP), g_stLanParam.IP);
    num("FoundFlag", g_stLanParam.FoundFlag);
    line("      mac:%02X-%02X-%02X-%02X-%02X-%02X", g_stLanParam.mac[0], g_stLanParam.mac[1], g_stLanParam.mac[2],
         g_stLanParam.mac[3], g_stLanParam.mac[4], g_stLanParam.mac[5]);
    // The mail password is never written to the log.
    logTableGroups(line, "DIAGNOSE", "DIAGNOSE");
    line("%s", "  BoardPositon");
    text("LeftSN", g_stBoardPos[0].SN);
    text("RightSN", g_stBoardPos[1].SN);
    for (int b = 0; b < 2; ++b) {
        line("  BoardScreen%d", b + 1);
        text("SN", g_stBoardScr[b].SN);
        num("position", g_stBoardScr[b].position);
    }
    for (int n = 0; n < KP_POINTINFO_RECORDS; ++n)
        for (int i = 0; i < KP_CALINFO_POINTS; ++i)
            WriteDebugLog(LOG_CHANNEL_GUI, tag, 7,
                          "MainWindow(g_pCalibratePoints[%d][%d].x=%6d,    g_pCalibratePoints[%d][%d].y=%6d)!!!!", n, i,
                          g_pCalibratePoints[n][i].x, n, i, g_pCalibratePoints[n][i].y);
}
