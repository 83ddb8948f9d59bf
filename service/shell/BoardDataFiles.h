// The board data files of the configuration folder, supplied with the service
// and only read: ir_usb.dat (hotkey layout of each IR USB board type),
// multi_ir.dat (multi-IR frame models), light.dat (light test limits),
// commpcb.dat and pcbdesign.dat (common PCB modules and frame designs of IR
// frames), about.dat (the about text) and UnifiedDevice.xml (the button
// solutions the service executes itself).
#pragma once

#include "service/device/DeviceTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// ---- ir_usb.dat -----------------------------------------------------------
constexpr int KP_IRUSB_RECORDS = 100;
struct IRUSBINFO {
    int32_t type;
    HOTKEYINFO hot;
};
extern IRUSBINFO g_stIRUSBInfo[KP_IRUSB_RECORDS];
extern int g_nIRUSBInfoNum;
void ReadIRUSBDat();
// A damaged ir_usb.dat is shown to the user once per process; after this the
// next reading of a damaged file shows it again (a test case starting as a
// fresh process would).
void ResetIRUSBWarning();

// ---- multi_ir.dat -----------------------------------------------------------
constexpr int KP_MULTIIR_RECORDS = 50;
constexpr int KP_MULTIIR_IDS = 50;
constexpr int KP_MULTIIR_PCBS = 10;
struct MULTIIRINFO {
    char subtype[20];
    QStringList supportlist;
    int32_t totalrecvnum, totalsendnum, totalsendnum2, mirroring;
    int32_t count[KP_MULTIIR_IDS], startid[KP_MULTIIR_IDS], endid[KP_MULTIIR_IDS];
    int32_t bottomstart, bottomend, rightstart, rightend, topstart, topend, leftstart, leftend;
    int32_t bottompcbnum, rightpcbnum, toppcbnum, leftpcbnum;
    int32_t bottomrecvnum, rightrecvnum, toprecvnum, leftrecvnum;
    int32_t bottompcbstart[KP_MULTIIR_PCBS], bottompcbend[KP_MULTIIR_PCBS];
    int32_t rightpcbstart[KP_MULTIIR_PCBS], rightpcbend[KP_MULTIIR_PCBS];
    int32_t toppcbstart[KP_MULTIIR_PCBS], toppcbend[KP_MULTIIR_PCBS];
    int32_t leftpcbstart[KP_MULTIIR_PCBS], leftpcbend[KP_MULTIIR_PCBS];
};
extern MULTIIRINFO g_stMultiIRInfo[KP_MULTIIR_RECORDS];
extern int g_nMultiIRInfoNum;
void ReadMultiIRDat();

// ---- light.dat --------------------------------------------------------------
struct LIGHTLIMIT {
    int32_t sendmaxvalue, sendminvalue, sendminangle, recvmaxvalue, recvminvalue, recvminangle;
};
extern LIGHTLIMIT g_stLightLimit[2]; // 0 Board, 1 Screen
void ReadLightDat();

// ---- commpcb.dat and pcbdesign.dat -----------------------------------------
constexpr int KP_COMMPCB_RECORDS = 10;
constexpr int KP_PCBDESIGN_RECORDS = 40;

struct COMMPCBRECORD {
    QString name;
    double interval;
    int32_t rcvnum, sndnum;
};

struct PCBDESIGNRECORD {
    double maxx, maxy, offsetx, offsety;
    char commonpcb[20];
    int32_t pcbflag, scandir, pcbcombine;
    char finishdt[20];
    int32_t sndScanSide[4], sndScandir[4], rcvScanSide[4], rcvScandir[4];
    int32_t pcbmode, algmethod;
};

// Records read by the last ReadCommPcbDat / ReadPcbDesignDat, in file order.
extern COMMPCBRECORD g_stCommPcbRecord[KP_COMMPCB_RECORDS];
extern int g_nCommPcbRecordNum;
extern PCBDESIGNRECORD g_stPcbDesignRecord[KP_PCBDESIGN_RECORDS];
extern QString g_strPcbDesignName[KP_PCBDESIGN_RECORDS];
extern int g_nPcbDesignRecordNum;

// Where the IR frame tables take each record (the engine installs these).
using CommonPcbSink = std::function<void(const QString& name, double interval, int rcvNum, int sndNum)>;
using PcbDesignSink = std::function<void(const PCBDESIGNRECORD& design, const QString& name)>;
void SetCommonPcbSink(CommonPcbSink sink);
void SetPcbDesignSink(PcbDesignSink sink);

void ReadCommPcbDat();
void ReadPcbDesignDat();

// ---- about.dat --------------------------------------------------------------
void AboutDatToLog();
QString GetAboutData();

// ---- UnifiedDevice.xml ------------------------------------------------------
constexpr int KP_SOLUTIONS = 40;
constexpr int KP_SOLUTION_BUTTONS = 150;
struct SOLUTIONBUTTONINFO {
    int32_t SolutionID, ButtonNum, Type, Function;
};
extern SOLUTIONBUTTONINFO g_stSolutionButtons[KP_SOLUTIONS][KP_SOLUTION_BUTTONS];
extern int g_nXMLSolutionNum;
// Reads the button solutions; the number of solutions (1 when none), -1 for
// a missing path, 100 when the file cannot be opened.
int GetXMLInfo(const char* path);
// Code of a button function text (200 NULL, 0 UNDO, ...); -1 when unknown.
int SolutionFunctionCode(const QString& content);
