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

struct SERVERCONFIGINFO {
    // COMMON (debuglevel and portable live in g_nDebugLevel and g_nPortable)
    int32_t manufacture = 1, release = 0, hotkeytestpage = 0, writeflash = 0, readflash = 0;
    int32_t threshold = 0, frequencetimes = 1, totalconnect = 1, howtostartapp = 1;
    int32_t oemboard = 0, oemsoftware = 0, IEEE1 = 0, IEEE2 = 0, DUAL = 0, simulatehotkey = 0;
    int32_t checkboard = 0, showMTMenu = 0, enableMT = 0, PHD = 3, usesocket = 0, filterrate = 0;
    int32_t savelangtype = 1, multiirtest = 0, supportzelk = 0, lineartest = 0;
    int32_t multiirbasic = 500, multiirdiff = 15, multiircompare = 33;
    int32_t mtpenpressure = 18000, mtpenwidth = 20, mtpenheight = 20, showTouchMenu = 0;
    int32_t lighttest = 0, lightdata = 0, remotediagnose = 1, config = 1, rover = 1, hotkeymode = 0;
    int32_t usebulk = 1, needconnect = 1;
    int32_t enableTouch = 1; // touch-input switch, no key
    // PATH
    char appPath[KP_CFG_TEXT] = {};
    char PqDriverPath[KP_CFG_TEXT] = {};
    char MultiIRImgPath[KP_CFG_TEXT] = {};
    char LightImgPath[KP_CFG_TEXT] = {};
    char DutchAppPath[KP_CFG_DUTCHPATH] = {};
    // DIAGNOSE (sendpwd unscrambled; it never reaches the log)
    char email[KP_CFG_TEXT] = {};
    char sendemail[KP_CFG_TEXT] = {};
    char sendpwd[KP_CFG_TEXT] = {};
    char mailserver[KP_CFG_TEXT] = {};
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
    int32_t showsetmenu = 0, LMD = 100, WDD = 0, slowsmooth = 0;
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
QString DefaultCfgFilePath();
// Path of the user's serverconfig.dat in the configuration folder.
QString UserCfgFilePath();

int WriteDefaultCfgFile(const char* path);
void CheckDefaultCfgFile();
int ReadCfgValue();
int ReadDefaultCfgValue();
void SaveConfigToFile();
void PutConfigInfoToLog();

// Shows the service's warning box (title, text). The service installs a
// message box; without one the warning is only logged. Tests record it.
using WarningBoxHandler = std::function<void(const QString& title, const QString& text)>;
void SetWarningBoxHandler(WarningBoxHandler handler);
void ShowWarningBox(const QString& title, const QString& text);
