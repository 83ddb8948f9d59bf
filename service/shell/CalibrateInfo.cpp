/*
 * Moves calibration points and board positions between global tables and INI-style settings.
 * GetCalibrateInfo and ChangeCalibrateInfo work on g_pCalibratePoints and take the file path from
 * their caller, while the other functions use the user's own file through userPath. Class and Auto
 * records share readCalTable, and SaveAutoCalInfo writes the Auto table back under the same keys.
 * Tables are read and written as a whole, so one should be loaded before it is saved.
 */
#include "service/shell/CalibrateInfo.h"

#include "service/pen/ServiceLog.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/ServerConfig.h"

#include <QFileInfo>
#include <QSettings>

#include <cstring>

// Indexed by group, then point. Both match the numbers in the keys directly: [1][2] belongs to
// PointInfo1/px2 and PointInfo1/py2.
CALPOINT g_pCalibratePoints[KP_POINTINFO_RECORDS][KP_CALINFO_POINTS] = {};
BOARDCALINFO g_stBoardCalInfo[KP_CALINFO_RECORDS] = {};
BOARDCALINFO g_stAutoCalInfo[KP_CALINFO_RECORDS] = {};
BOARDPOSINFO g_stBoardPos[2] = {};
BOARDPOSINFO g_stBoardScr[2] = {};

namespace {

QByteArray userPath() { return UserCfgFilePath().toLocal8Bit(); }

// Replaces only an absent key by def; whatever else GetConfigValue returns is passed on.
int numOr(const QByteArray& key, const char* path, int def) {
    const int v = GetConfigValue(key.constData(), path);
    return v == KP_CFG_ABSENT ? def : v;
}

// A negative b means that the format has a single number, so real indexes must be 0 or more. The
// text is cut to fit 64 bytes, which is ample for the short keys built here.
QByteArray fmt(const char* f, int a, int b = -1) {
    char buf[64];
    if (b < 0) std::snprintf(buf, sizeof buf, f, a);
    else std::snprintf(buf, sizeof buf, f, a, b);
    return QByteArray(buf);
}

// Records are numbered from 1 in the file but points from 0: Class1/px0 fills
// table[0].points[0].x. nameLog is used as a log format and must hold exactly one %s. Absent
// coordinates become 0, so every record is overwritten and nothing of an earlier reading remains.
void readCalTable(BOARDCALINFO* table, const char* group, const char* nameLog, const char* tableName,
                  const char* tag) {
    const QByteArray p = userPath();
    for (int n = 1; n <= KP_CALINFO_RECORDS; ++n) {
        BOARDCALINFO& rec = table[n - 1];
        const QByteArray nameKey = QByteArray(group) + QByteArray::number(n) + "/name";
        const QString name = GetConfigString(nameKey.constData(), p.constData());
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 8, nameLog, name.toLocal8Bit().constData());
        CopyConfigText(rec.SN, sizeof rec.SN, name, nameKey.constData(), tag, true);
        for (int i = 0; i < KP_CALINFO_POINTS; ++i) {
            const QByteArray g = QByteArray(group) + QByteArray::number(n);
            rec.points[i].x = numOr(g + "/px" + QByteArray::number(i), p.constData(), 0);
            rec.points[i].y = numOr(g + "/py" + QByteArray::number(i), p.constData(), 0);
        }
    }
    // A second pass logs the table as stored, so the log shows the SN after CopyConfigText has put
    // it in its field, not the text from the file.
    for (int n = 0; n < KP_CALINFO_RECORDS; ++n) {
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 8, "%s[%d].SN == %s", tableName, n, table[n].SN);
        for (int i = 0; i < KP_CALINFO_POINTS; ++i) {
            WriteDebugLog(LOG_CHANNEL_GUI, tag, 8, "%s[%d].points[%d].x == %d", tableName, n, i, table[n].points[i].x);
            WriteDebugLog(LOG_CHANNEL_GUI, tag, 8, "%s[%d].points[%d].y == %d", tableName, n, i, table[n].points[i].y);
        }
    }
}

} // namespace

void GetCalibrateInfo(const char* path) {
    if (path == nullptr) {
        WriteDebugLog(LOG_CHANNEL_GUI, "GetCalibrateInfo", 0, "szConfigFilePath == NULL");
        return;
    }
    for (int n = 0; n < KP_POINTINFO_RECORDS; ++n) {
        for (int i = 0; i < KP_CALINFO_POINTS; ++i) {
            g_pCalibratePoints[n][i].x = GetConfigValue(fmt("PointInfo%d/px%d", n, i).constData(), path);
            g_pCalibratePoints[n][i].y = GetConfigValue(fmt("PointInfo%d/py%d", n, i).constData(), path);
        }
    }
}

void ChangeCalibrateInfo(const char* path) {
    const char* tag = "ChangeCalibrateInfo";
    // Writes every point in the table, so it must have been filled before; a table never loaded
    // would put zeros in the file.
    if (path == nullptr) {
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 0, "szConfigFilePath == NULL");
        return;
    }
    WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, "server.dat file full path == %s", path);
    const QString file = QString::fromLocal8Bit(path);
    {
        // An existing file QSettings cannot read is not rewritten: that would
        // replace every other setting of the user.
        QSettings probe(file, QSettings::IniFormat);
        // A file that does not exist yet passes this test and is created by the write below. The
        // probe sits in its own block, so it is gone before the second QSettings opens the same
        // file.
        if (QFileInfo::exists(file) && (!QFileInfo(file).isReadable() || probe.status() != QSettings::NoError)) {
            WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "%s cannot be read, calibration not written", path);
            return;
        }
    }
    QSettings s(file, QSettings::IniFormat);
    for (int n = 0; n < KP_POINTINFO_RECORDS; ++n)
        for (int i = 0; i < KP_CALINFO_POINTS; ++i)
            WriteDebugLog(LOG_CHANNEL_GUI, tag, 7,
                          "(g_pCalibratePoints[%d][%d].x=%6d,    g_pCalibratePoints[%d][%d].y=%6d)!!!!", n, i,
                          g_pCalibratePoints[n][i].x, n, i, g_pCalibratePoints[n][i].y);
    for (int n = 0; n < KP_POINTINFO_RECORDS; ++n) {
        for (int i = 0; i < KP_CALINFO_POINTS; ++i) {
            s.setValue(QString::fromLatin1(fmt("PointInfo%d/px%d", n, i)), g_pCalibratePoints[n][i].x);
            s.setValue(QString::fromLatin1(fmt("PointInfo%d/py%d", n, i)), g_pCalibratePoints[n][i].y);
        }
    }
    // setValue only changes the values in memory; sync writes them out. The status has to be read
    // after it, or a failed write would go unnoticed.
    s.sync();
    if (s.status() != QSettings::NoError) WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "writing %s failed", path);
}

void ReadBoardCalInfo() {
    readCalTable(g_stBoardCalInfo, "Class", "classname == %s", "g_stBoardCalInfo", "ReadBoardCalInfo");
}

void ReadAutoCalInfo() {
    readCalTable(g_stAutoCalInfo, "Auto", "autoCal classname == %s", "g_stAutoCalInfo", "ReadAutoCalInfo");
}

void ReadBoardPosInfo() {
    // The positions are fixed by the slot, 1 for left and 2 for right, and are set even when no SN
    // is stored. An entry is therefore in use only if its SN is not empty.
    const QByteArray p = userPath();
    std::memset(g_stBoardPos, 0, sizeof g_stBoardPos);
    g_stBoardPos[0].position = 1;
    CopyConfigText(g_stBoardPos[0].SN, sizeof g_stBoardPos[0].SN, GetConfigString("BoardPosition/LeftSN", p.constData()),
                   "BoardPosition/LeftSN", "ReadBoardPosInfo", false);
    g_stBoardPos[1].position = 2;
    CopyConfigText(g_stBoardPos[1].SN, sizeof g_stBoardPos[1].SN, GetConfigString("BoardPosition/RightSN", p.constData()),
                   "BoardPosition/RightSN", "ReadBoardPosInfo", false);
}

void ReadBoardScrInfo() {
    const QByteArray p = userPath();
    std::memset(g_stBoardScr, 0, sizeof g_stBoardScr);
    // Unlike ReadBoardPosInfo, the position comes from the file here, with 0 when it is absent.
    // Slot 0 is read from BoardScreen1 and slot 1 from BoardScreen2.
    for (int b = 0; b < 2; ++b) {
        const QByteArray g = "BoardScreen" + QByteArray::number(b + 1);
        CopyConfigText(g_stBoardScr[b].SN, sizeof g_stBoardScr[b].SN, GetConfigString((g + "/SN").constData(), p.constData()),
                       (g + "/SN").constData(), "ReadBoardScrInfo", false);
        g_stBoardScr[b].position = numOr(g + "/position", p.constData(), 0);
    }
}

void SaveAutoCalInfo() {
    WriteDebugLog(LOG_CHANNEL_GUI, "SaveAutoCalInfo", 6, "SaveAutoCalInfo!!!!");
    const QByteArray p = userPath();
    // Writes all records, including empty ones, so a record cleared in memory also replaces its
    // old values in the file. The keys must stay the same as those readCalTable builds for "Auto".
    for (int n = 1; n <= KP_CALINFO_RECORDS; ++n) {
        const BOARDCALINFO& rec = g_stAutoCalInfo[n - 1];
        const QByteArray g = "Auto" + QByteArray::number(n);
        // strnlen stops at the end of the field, so an SN that fills it without a terminating zero
        // is not read past its last byte.
        ChangeConfigInfo((g + "/name").constData(),
                         QString::fromLocal8Bit(rec.SN, int(strnlen(rec.SN, sizeof rec.SN))), p.constData());
        for (int i = 0; i < KP_CALINFO_POINTS; ++i) {
            ChangeConfigInfo((g + "/px" + QByteArray::number(i)).constData(), rec.points[i].x, p.constData());
            ChangeConfigInfo((g + "/py" + QByteArray::number(i)).constData(), rec.points[i].y, p.constData());
        }
    }
}
