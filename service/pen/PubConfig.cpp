/*
 * Moves values between the service configuration in memory and the pen layer. PubLoadSettings is a
 * one-way copy of plain values, so a later configuration change reaches the pen layer after
 * another call; the touch switch is the exception, bound by address and shared live. The
 * calibration store copies nothing to keep: its accessors read and write the global records
 * directly, and only saveAuto puts the Auto records into the file. Bad indexes yield neutral
 * values instead of errors.
 */
#include "service/pen/PubConfig.h"

#include "service/shell/CalibrateInfo.h"
#include "service/shell/ServerConfig.h"

#include <cstdio>
#include <cstring>

void PubLoadSettings(Pub& pub) {
    PubSettings& s = pub.settings();
    const SERVERCONFIGINFO& c = ServerConfig;
    s.rover = c.rover;
    s.filterRate = c.filterrate;
    s.emirTogether = g_nEMIRTogether;
    s.phdLevel = c.PHD;
    s.slowSmooth = g_stIRParam.slowsmooth;
    s.howToStartApp = c.howtostartapp;
    s.threshold = c.threshold;
    s.manufacture = c.manufacture;
    s.supportOEMSoftware = c.oemsoftware;
    s.totalConnect = c.totalconnect;
    s.enableMT = c.enableMT;
    PoolSettings& p = pub.pool().settings();
    p.hotkeyFlag = g_strForceKey.hotkeyFlag;
    p.expressKey = g_strForceKey.expressKey;
    p.leftKey = g_strForceKey.leftkey;
    p.rightKey = g_strForceKey.rightkey;
    p.levelKey = g_strForceKey.levelkey;
    p.height = g_strForceKey.height;
    p.width = g_strForceKey.width;
    p.interval = g_strForceKey.interval;
    p.dualMode = c.DUAL;
    // The tray's touch switch and the dispatcher share ServerConfig's value.
    pub.bindEnableTouch(&g_nEnableTouch);
}

namespace {

bool validRecord(int i) {
    return i >= 0 && i < KP_CALINFO_RECORDS;
}

// Serial numbers compare as the records hold them: at most 31 bytes.
bool sameSerial(const char* stored, const char* serial) {
    // A null or empty serial matches no record. The length test refuses an overlong serial that
    // would otherwise match on its first bytes alone.
    return serial && serial[0] && std::strncmp(stored, serial, KP_CALINFO_SN - 1) == 0 &&
           std::strlen(serial) < size_t(KP_CALINFO_SN);
}

} // namespace

bool PubConfigCalibrations::familyPoints(int n, POINT* points) {
    if (n < 0 || n >= KP_POINTINFO_RECORDS || !points)
        return false;
    for (int i = 0; i < KP_CAL_POINTS; ++i)
        points[i] = POINT{g_pCalibratePoints[n][i].x, g_pCalibratePoints[n][i].y};
    return true;
}

void PubConfigCalibrations::setFamilyPoints(int n, const POINT* points) {
    if (n < 0 || n >= KP_POINTINFO_RECORDS || !points)
        return;
    for (int i = 0; i < KP_CAL_POINTS; ++i)
        g_pCalibratePoints[n][i] = CALPOINT{points[i].x, points[i].y};
}

int PubConfigCalibrations::autoCount() {
    return KP_CALINFO_RECORDS;
}

// The pointer leads into the record itself, so a later setAuto changes the text behind it. A bad
// index gives an empty string, which callers can pass to strcmp without a null check.
const char* PubConfigCalibrations::autoSerial(int i) {
    return validRecord(i) ? g_stAutoCalInfo[i].SN : "";
}

int PubConfigCalibrations::autoHasCal(int i) {
    return validRecord(i) ? g_stAutoCalInfo[i].hasCal : 0;
}

int PubConfigCalibrations::autoSeq(int i) {
    return validRecord(i) ? g_stAutoCalInfo[i].seqNo : -1;
}

void PubConfigCalibrations::setAutoSeq(int i, int seq) {
    if (validRecord(i))
        g_stAutoCalInfo[i].seqNo = seq;
}

void PubConfigCalibrations::setAutoHasCal(int i, int hasCal) {
    if (validRecord(i))
        g_stAutoCalInfo[i].hasCal = hasCal;
}

void PubConfigCalibrations::autoPoints(int i, POINT* points) {
    if (!validRecord(i) || !points)
        return;
    for (int k = 0; k < KP_CAL_POINTS; ++k)
        points[k] = POINT{g_stAutoCalInfo[i].points[k].x, g_stAutoCalInfo[i].points[k].y};
}

// Leaves seqNo alone and writes no file: SaveCalibrateParm follows with setAutoSeq and saveAuto.
void PubConfigCalibrations::setAuto(int i, const char* serial, const POINT* points) {
    if (!validRecord(i) || !points)
        return;
    BOARDCALINFO& r = g_stAutoCalInfo[i];
    // Cuts a long serial to the field and still terminates it.
    std::snprintf(r.SN, sizeof r.SN, "%s", serial ? serial : "");
    for (int k = 0; k < KP_CAL_POINTS; ++k)
        r.points[k] = CALPOINT{points[k].x, points[k].y};
    r.hasCal = 1;
}

void PubConfigCalibrations::saveAuto() {
    SaveAutoCalInfo();
}

int PubConfigCalibrations::boardPosition(const char* serial) {
    for (const BOARDPOSINFO& r : g_stBoardPos)
        if (sameSerial(r.SN, serial))
            return r.position;
    // BoardConnected accepts just 1 and 2, so 0 leaves the board's mapType as it was.
    return 0;
}

int PubConfigCalibrations::boardScreen(const char* serial) {
    for (const BOARDPOSINFO& r : g_stBoardScr)
        if (sameSerial(r.SN, serial))
            return r.position;
    // Callers test for pos >= 0, so -1 means no stored choice, while 0 is a stored value.
    return -1;
}
