#include "service/shell/ConfigTable.h"

#include "service/pen/ServiceLog.h"
#include "service/shell/ServerConfig.h"

#include <cstring>

namespace {

constexpr ConfigKey num(const char* group, const char* key, int32_t* field, int def, unsigned uses,
                        int fileDefault) {
    return {group, key, field, nullptr, nullptr, 0, def, ConfigKind::Number, fileDefault, uses};
}
constexpr ConfigKey num(const char* group, const char* key, int32_t* field, int def, unsigned uses) {
    return num(group, key, field, def, uses, def);
}
constexpr ConfigKey atomicNum(const char* group, const char* key, std::atomic<int>* field, int def, unsigned uses) {
    return {group, key, nullptr, field, nullptr, 0, def, ConfigKind::Number, def, uses};
}
template <size_t N> constexpr ConfigKey text(const char* group, const char* key, char (&field)[N], unsigned uses) {
    return {group, key, nullptr, nullptr, field, N, 0, ConfigKind::Text, 0, uses};
}
// A key that a fresh default file gets but nothing reads into memory.
constexpr ConfigKey written(const char* group, const char* key, int fileDefault) {
    return {group, key, nullptr, nullptr, nullptr, 0, fileDefault, ConfigKind::Number, fileDefault, CFG_DEFAULT_FILE};
}

constexpr unsigned R = CFG_READ, D = CFG_READ_DEFAULTS, W = CFG_DEFAULT_FILE, S = CFG_SAVE, L = CFG_LOG;
constexpr unsigned ALL = CFG_ALL;

constexpr SERVERCONFIGINFO& c = ServerConfig;

constexpr ConfigKey kKeys[] = {
    written("COMMON", "app_pid", -1),
    num("COMMON", "manufacture", &c.manufacture, 1, ALL),
    num("COMMON", "release", &c.release, 0, R | S | L),
    // Read on its own before everything else (it decides what is logged).
    atomicNum("COMMON", "debuglevel", &g_nDebugLevel, 0, W | S | L),
    num("COMMON", "hotkeytestpage", &c.hotkeytestpage, 0, ALL),
    num("COMMON", "writeflash", &c.writeflash, 0, ALL),
    num("COMMON", "readflash", &c.readflash, 0, ALL),
    num("COMMON", "frequencetimes", &c.frequencetimes, 1, ALL),
    num("COMMON", "totalconnect", &c.totalconnect, 1, ALL),
    num("COMMON", "howtostartapp", &c.howtostartapp, 1, ALL),
    num("COMMON", "oemboard", &c.oemboard, 0, ALL),
    num("COMMON", "oemsoftware", &c.oemsoftware, 0, ALL),
    num("COMMON", "threshold", &c.threshold, 0, ALL | CFG_FILE_CURRENT),
    num("COMMON", "IEEE1", &c.IEEE1, 0, W | S),
    num("COMMON", "IEEE2", &c.IEEE2, 0, W | S),
    num("COMMON", "DUAL", &c.DUAL, 0, ALL),
    num("COMMON", "simulatehotkey", &c.simulatehotkey, 0, ALL),
    num("COMMON", "checkboard", &c.checkboard, 0, ALL),
    num("COMMON", "showMTMenu", &c.showMTMenu, 0, ALL),
    num("COMMON", "enableMT", &c.enableMT, 0, ALL),
    num("COMMON", "PHD", &c.PHD, 3, ALL, 4),
    num("COMMON", "usesocket", &c.usesocket, 0, ALL),
    num("COMMON", "filterrate", &c.filterrate, 0, ALL),
    num("COMMON", "savelangtype", &c.savelangtype, 1, ALL),
    num("COMMON", "multiirtest", &c.multiirtest, 0, ALL),
    num("COMMON", "supportzelk", &c.supportzelk, 0, ALL),
    num("COMMON", "lineartest", &c.lineartest, 0, ALL),
    num("COMMON", "multiirbasic", &c.multiirbasic, 500, R | D | L),
    num("COMMON", "multiirdiff", &c.multiirdiff, 15, R | D | L),
    num("COMMON", "multiircompare", &c.multiircompare, 33, R | D | L),
    num("COMMON", "mtpenpressure", &c.mtpenpressure, 18000, R | D | S | L),
    num("COMMON", "mtpenwidth", &c.mtpenwidth, 20, R | D | S | L),
    num("COMMON", "mtpenheight", &c.mtpenheight, 20, R | D | S | L),
    num("COMMON", "showTouchMenu", &c.showTouchMenu, 0, R | D | L),
    num("COMMON", "lighttest", &c.lighttest, 0, R | D | S | L),
    num("COMMON", "lightdata", &c.lightdata, 0, R),
    num("COMMON", "remotediagnose", &c.remotediagnose, 1, R | D | S | L),
    num("COMMON", "config", &c.config, 1, R | D | S | L),
    num("COMMON", "rover", &c.rover, 1, R | D | S | L),
    num("COMMON", "hotkeymode", &c.hotkeymode, 0, R | D | S | L),
    atomicNum("COMMON", "portable", &g_nPortable, 0, R | S | L),
    num("COMMON", "usebulk", &c.usebulk, 1, R | S | L),
    // Read, but the scan always runs at start (the reader sets it to 1).
    num("COMMON", "needconnect", &c.needconnect, 1, S | L),
    num("COMMON", "socketport", &c.socketport, KP_CFG_SOCKET_PORT_DEFAULT, ALL),

    text("PATH", "appPath", c.appPath, ALL),
    text("PATH", "PqDriverPath", c.PqDriverPath, ALL),
    text("PATH", "MultiIRImgPath", c.MultiIRImgPath, R | D | L),
    text("PATH", "LightImgPath", c.LightImgPath, R | D | L),
    text("PATH", "DutchAppPath", c.DutchAppPath, R | D | S | L),

    // Serial device nodes that the serial scan probes like the bridge ports
    // (a list; the rest of SCANSET is read beside the table).
    text("SCANSET", "extraports", c.extraports, ALL),

    num("HOTKEYSET", "hotkeyflag", &g_strForceKey.hotkeyFlag, 1, ALL),
    num("HOTKEYSET", "expresskey", &g_strForceKey.expressKey, 0, ALL),
    num("HOTKEYSET", "leftkey", &g_strForceKey.leftkey, 0, ALL),
    num("HOTKEYSET", "rightkey", &g_strForceKey.rightkey, 0, ALL),
    num("HOTKEYSET", "levelkey", &g_strForceKey.levelkey, 0, ALL),
    num("HOTKEYSET", "height", &g_strForceKey.height, 0, ALL),
    num("HOTKEYSET", "width", &g_strForceKey.width, 0, ALL),
    num("HOTKEYSET", "interval", &g_strForceKey.interval, 0, ALL),

    num("IRPARAM", "showsetmenu", &g_stIRParam.showsetmenu, 0, W | R | D | L),
    num("IRPARAM", "LMD", &g_stIRParam.LMD, 100, ALL, 0),
    num("IRPARAM", "WDD", &g_stIRParam.WDD, 0, ALL),
    num("IRPARAM", "slowsmooth", &g_stIRParam.slowsmooth, 0, R | S | L),

    // The mail password (DIAGNOSE/sendpwd) is stored scrambled and never
    // logged: it is read beside the table.
    text("DIAGNOSE", "email", c.email, R | D | L),
    text("DIAGNOSE", "sendemail", c.sendemail, R | D | L),
    text("DIAGNOSE", "mailserver", c.mailserver, R | D | L),
    num("DIAGNOSE", "mailtls", &c.mailtls, 1, R | D | L),
    text("DIAGNOSE", "mailcafile", c.mailcafile, R | D | L),
};

bool sameKey(const ConfigKey& k, const char* groupKey) {
    const size_t g = std::strlen(k.group);
    return std::strncmp(groupKey, k.group, g) == 0 && groupKey[g] == '/' && std::strcmp(groupKey + g + 1, k.key) == 0;
}

} // namespace

std::span<const ConfigKey> ConfigKeys() { return kKeys; }

const ConfigKey* FindConfigKey(const char* groupKey) {
    if (!groupKey)
        return nullptr;
    for (const ConfigKey& k : kKeys)
        if (sameKey(k, groupKey))
            return &k;
    return nullptr;
}

int ConfigDefault(const char* groupKey) {
    const ConfigKey* k = FindConfigKey(groupKey);
    return k ? k->def : 0;
}
