// The board service's settings: serverconfig.dat, an INI file in the
// configuration folder, with a default copy in the Config folder below the
// program folder that carries the build's version. Single keys are read and
// written through the access functions below (each opens the file anew);
// ReadCfgValue loads every setting into memory at start, SaveConfigToFile
// writes them back, PutConfigInfoToLog dumps them into the log.
//
// Absent keys: GetConfigValue answers -100, GetConfigValueDouble 0.0 and
// GetConfigString the empty text; each caller substitutes its own default.
// The note getters of the board data files cut a value at its first "/" and
// answer -99 for an empty value.
#pragma once

#include "service/shell/ConfigTable.h"

#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <functional>

constexpr int KP_CFG_ABSENT = -100;
constexpr int KP_CFG_EMPTY = -99;

// ---- single-key access --------------------------------------------------
int GetConfigValue(const char* key, const char* path);
double GetConfigValueDouble(const char* key, const char* path);
QString GetConfigString(const char* key, const char* path);
// Writes one key (integer, double or text) into an existing file.
void ChangeConfigInfo(const char* key, const QVariant& value, const char* path);
int GetNoteCfgValue(const char* key, const char* path);
double GetNoteCfgDoubleValue(const char* key, const char* path);
QString GetNoteCfgString(const char* key, const char* path);
int GetManufactureCfg(const char* path);
// The text of a key as written (values holding commas stay one text);
// false when the key is absent.
bool ReadConfigText(const char* key, const char* path, QString* out);

// Copies text into a fixed field of size bytes (zero-terminated, local code
// page). Text that does not fit is cut at a character boundary (cut true) or
// leaves the field empty (cut false); either way the key is logged under tag
// and nothing is written past the field. Answers whether the text fit.
bool CopyConfigText(char* field, size_t size, const QString& text, const char* key, const char* tag,
                    bool cut);

// ---- the settings in memory ---------------------------------------------
constexpr int KP_CFG_TEXT = 300;      // PATH and DIAGNOSE texts: 299 characters
constexpr int KP_CFG_DUTCHPATH = 256; // PATH/DutchAppPath: 255 characters
constexpr int KP_CFG_PWD_STORED = 49; // longest stored (scrambled) password
constexpr int KP_CFG_EXTRAPORTS = 2100; // SCANSET/extraports: eight node paths and separators

struct SERVERCONFIGINFO {
    // COMMON (debuglevel and portable live in g_nDebugLevel and g_nPortable);
    // the start values are those of absent keys, from the key table.
    int32_t manufacture = ConfigDefault("COMMON/manufacture");
    int32_t release = ConfigDefault("COMMON/release");
    int32_t hotkeytestpage = ConfigDefault("COMMON/hotkeytestpage");
    int32_t writeflash = ConfigDefault("COMMON/writeflash");
    int32_t readflash = ConfigDefault("COMMON/readflash");
    int32_t threshold = ConfigDefault("COMMON/threshold");
    int32_t frequencetimes = ConfigDefault("COMMON/frequencetimes");
    int32_t totalconnect = ConfigDefault("COMMON/totalconnect");
    int32_t howtostartapp = ConfigDefault("COMMON/howtostartapp");
    int32_t oemboard = ConfigDefault("COMMON/oemboard");
    int32_t oemsoftware = ConfigDefault("COMMON/oemsoftware");
    int32_t IEEE1 = ConfigDefault("COMMON/IEEE1");
    int32_t IEEE2 = ConfigDefault("COMMON/IEEE2");
    int32_t DUAL = ConfigDefault("COMMON/DUAL");
    int32_t simulatehotkey = ConfigDefault("COMMON/simulatehotkey");
    int32_t checkboard = ConfigDefault("COMMON/checkboard");
    int32_t showMTMenu = ConfigDefault("COMMON/showMTMenu");
    int32_t enableMT = ConfigDefault("COMMON/enableMT");
    int32_t PHD = ConfigDefault("COMMON/PHD");
    int32_t usesocket = ConfigDefault("COMMON/usesocket");
    int32_t filterrate = ConfigDefault("COMMON/filterrate");
    int32_t savelangtype = ConfigDefault("COMMON/savelangtype");
    int32_t multiirtest = ConfigDefault("COMMON/multiirtest");
    int32_t supportzelk = ConfigDefault("COMMON/supportzelk");
    int32_t lineartest = ConfigDefault("COMMON/lineartest");
    int32_t multiirbasic = ConfigDefault("COMMON/multiirbasic");
    int32_t multiirdiff = ConfigDefault("COMMON/multiirdiff");
    int32_t multiircompare = ConfigDefault("COMMON/multiircompare");
    int32_t mtpenpressure = ConfigDefault("COMMON/mtpenpressure");
    int32_t mtpenwidth = ConfigDefault("COMMON/mtpenwidth");
    int32_t mtpenheight = ConfigDefault("COMMON/mtpenheight");
    int32_t showTouchMenu = ConfigDefault("COMMON/showTouchMenu");
    int32_t lighttest = ConfigDefault("COMMON/lighttest");
    int32_t lightdata = ConfigDefault("COMMON/lightdata");
    int32_t remotediagnose = ConfigDefault("COMMON/remotediagnose");
    int32_t config = ConfigDefault("COMMON/config");
    int32_t rover = ConfigDefault("COMMON/rover");
    int32_t hotkeymode = ConfigDefault("COMMON/hotkeymode");
    int32_t usebulk = ConfigDefault("COMMON/usebulk");
    int32_t needconnect = ConfigDefault("COMMON/needconnect");
    int32_t socketport = ConfigDefault("COMMON/socketport"); // the socket link's port
    int32_t enableTouch = 1; // touch-input switch, no key
    // PATH
    char appPath[KP_CFG_TEXT] = {};
    char PqDriverPath[KP_CFG_TEXT] = {};
    char MultiIRImgPath[KP_CFG_TEXT] = {};
    char LightImgPath[KP_CFG_TEXT] = {};
    char DutchAppPath[KP_CFG_DUTCHPATH] = {};
    // SCANSET/extraports: serial device nodes probed besides the bridge ports
    char extraports[KP_CFG_EXTRAPORTS] = {};
    // DIAGNOSE (sendpwd unscrambled; it never reaches the log)
    char email[KP_CFG_TEXT] = {};
    char sendemail[KP_CFG_TEXT] = {};
    char sendpwd[KP_CFG_TEXT] = {};
    char mailserver[KP_CFG_TEXT] = {};
    // 1: the mail goes only over STARTTLS or SMTPS; 0: plain text where the server offers no STARTTLS
    int32_t mailtls = ConfigDefault("DIAGNOSE/mailtls");
    // certificate authorities (PEM) the mail server's certificate is checked against; empty: the system's
    char mailcafile[KP_CFG_TEXT] = {};
};
extern SERVERCONFIGINFO ServerConfig;

// The names other parts of the service know some settings by.
extern int32_t& g_nManufacture;
extern int32_t& g_nSupportOEMBoard;
extern int32_t& g_nSupportOEMSoftware;
extern int32_t& g_nHowToStartApp;
extern int32_t& g_nDualMode;
extern int32_t& g_nTotalConnectNum;
extern int32_t& g_nEnableMT;
extern int32_t& g_nShowTouchMenu;
extern int32_t& g_nUseSocketWithAPP;
extern int32_t& g_nCheckBoardFlag;
extern int32_t& g_nPHDLevel;
extern int32_t& g_nEnableTouch;

// Primary screen size (full geometry) and number of screens.
extern int32_t g_nMainScreenX, g_nMainScreenY, g_nScreenNum;
void GetMainScreenSize();

// ---- board and pen groups -----------------------------------------------
struct FORCEKEYINFO {
    int32_t hotkeyFlag, expressKey, leftkey, rightkey, levelkey, height, width, interval;
};
extern FORCEKEYINFO g_strForceKey;

struct SCANSETINFO {
    int32_t scantype = 7, scanCom = 1, scanUsb = 1, scanHID = 1, com12 = 0, specialcom = 0;
};
extern SCANSETINFO g_stScanSet;

struct CONNECTIONCFG {
    int32_t boardType = -1, conntype = -1, port = -1, baud = -1;
};
extern CONNECTIONCFG g_stLastConnection;

struct IRPARAMINFO {
    int32_t showsetmenu = ConfigDefault("IRPARAM/showsetmenu"), LMD = ConfigDefault("IRPARAM/LMD");
    int32_t WDD = ConfigDefault("IRPARAM/WDD"), slowsmooth = ConfigDefault("IRPARAM/slowsmooth");
};
extern IRPARAMINFO g_stIRParam;

struct EMIRPARAMINFO {
    char subtype[24];
    char serialnum[30];
    char bomno[18];
    int32_t expresskey, lefthotkeynum, righthotkeynum, bottomhotkeynum;
    int32_t hotkeywidth, hotkeyheight, hotkeyinterval;
};
extern EMIRPARAMINFO g_stEMIRParam;
extern int32_t g_nEMIRTogether;
extern float g_afEM2IRPosRate[8];
extern const float g_afEM2IRPosRateDefault[8];

struct LANPARAMINFO {
    int32_t enableLan;
    int32_t port;
    char IP[20];
    uint8_t mac[6];
    int32_t FoundFlag;
};
extern LANPARAMINFO g_stLanParam;

void ReadScanSetInfo();
void ReadScanSetField(const char* path);
void ReadConnectionInfo();
void ReadLanParamInfo();
void ReadLanParamField(const char* path);

// ---- the whole file -------------------------------------------------------
// Path of serverconfig.dat in the Config folder below the program folder.
QString ShippedCfgFilePath();
// The default settings the service reads: the program folder's file, or,
// for a program shipped without one, the file CheckDefaultCfgFile writes
// into the user's local data (never into the program folder).
QString DefaultCfgFilePath();
// Path of the user's serverconfig.dat in the configuration folder.
QString UserCfgFilePath();

int WriteDefaultCfgFile(const char* path);
void CheckDefaultCfgFile();
int ReadCfgValue();
int ReadDefaultCfgValue();
void SaveConfigToFile();
// What the service writes back when it quits: LANGUAGE/Langtype (when
// COMMON/savelangtype is 1), the last connection, COMMON/enableMT, the board
// screens, the multi-IR keys (multiirtest 1), PATH/LightImgPath (lighttest 1)
// and the composite board's EMIRPARAM values. Nothing when the user's file is
// missing or unreadable.
void SaveConfigOnQuit();
void PutConfigInfoToLog();

// Shows the service's warning box (title, text). The service installs a
// message box; without one the warning is only logged. Tests record it.
using WarningBoxHandler = std::function<void(const QString& title, const QString& text)>;
void SetWarningBoxHandler(WarningBoxHandler handler);
void ShowWarningBox(const QString& title, const QString& text);
