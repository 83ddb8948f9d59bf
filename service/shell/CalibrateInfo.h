// Calibrations and board assignments kept in serverconfig.dat: the PointInfo
// records (current calibration of each board family), the Class records
// (classroom slots a teacher fills), the Auto records (calibrations stored by
// board serial number), BoardPosition (left and right board of a pair) and
// BoardScreen (which board serves which screen).
#pragma once

#include <cstdint>

constexpr int KP_POINTINFO_RECORDS = 6;
constexpr int KP_CALINFO_RECORDS = 8;
constexpr int KP_CALINFO_POINTS = 17;
constexpr int KP_CALINFO_SN = 32; // 31 bytes of text and the zero

struct CALPOINT {
    int32_t x;
    int32_t y;
};

struct BOARDCALINFO {
    char SN[KP_CALINFO_SN];
    int32_t hasCal;
    int32_t seqNo;
    CALPOINT points[KP_CALINFO_POINTS];
};

struct BOARDPOSINFO {
    char SN[KP_CALINFO_SN];
    int32_t position;
};

extern CALPOINT g_pCalibratePoints[KP_POINTINFO_RECORDS][KP_CALINFO_POINTS];
extern BOARDCALINFO g_stBoardCalInfo[KP_CALINFO_RECORDS];
extern BOARDCALINFO g_stAutoCalInfo[KP_CALINFO_RECORDS];
extern BOARDPOSINFO g_stBoardPos[2];
extern BOARDPOSINFO g_stBoardScr[2];

// PointInfo0..5 from the file; absent keys load as -100.
void GetCalibrateInfo(const char* path);
// Writes all PointInfo records with one opening of the file (created when missing).
void ChangeCalibrateInfo(const char* path);
void ReadBoardCalInfo();
void ReadAutoCalInfo();
void ReadBoardPosInfo();
void ReadBoardScrInfo();
void SaveAutoCalInfo();
