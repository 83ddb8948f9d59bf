#include "service/tools/boardinfo/BoardInfoRecord.h"

#include "service/pen/ServiceLog.h"
#include "service/shell/ServerConfig.h"

#include <QFileInfo>
#include <QStringList>

#include <cstring>

BoardSubtypeTables g_stSubtypeTables{};

namespace {

const char* const kTag = "ReadBoardSubtypes";

void recLog(int level, const char* fmt, auto... v) { WriteDebugLog(LOG_CHANNEL_GUI, kTag, level, fmt, v...); }

struct Reader {
    QByteArray path;
    QByteArray section;

    QByteArray key(const char* name) const { return section + '/' + name; }
    bool has(const char* name) const { return !GetNoteCfgString(key(name).constData(), path.constData()).isEmpty(); }
    QString text(const char* name) const { return GetNoteCfgString(key(name).constData(), path.constData()); }
    // A number; absent keys give 0 quietly, other texts give 0 with a log line.
    int32_t num(const char* name) const {
        const QString t = text(name);
        if (t.isEmpty()) return 0;
        bool ok = false;
        const int v = t.toInt(&ok, 0);
        if (!ok) {
            recLog(3, "%s: \"%s\" is not a number, 0 is used", key(name).constData(), t.toLocal8Bit().constData());
            return 0;
        }
        return v;
    }
    // Up to n unsigned bytes, separated by blanks.
    int bytes(const char* name, uint8_t* out, int n) const {
        const QStringList parts = text(name).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() > n) recLog(3, "%s: %d values, only %d are read", key(name).constData(), int(parts.size()), n);
        int i = 0;
        for (; i < parts.size() && i < n; ++i) {
            bool ok = false;
            const uint v = parts[i].toUInt(&ok, 0);
            if (!ok || v > 255) {
                recLog(3, "%s: value %d is not a byte, 0 is used", key(name).constData(), i + 1);
                out[i] = 0;
            } else {
                out[i] = uint8_t(v);
            }
        }
        return i;
    }
};

void readRecord(const Reader& r, int family, BOARDFLASHINFO& b) {
    b = BOARDFLASHINFO{};
    CopyConfigText(b.acSubType, sizeof b.acSubType, r.text("subtype"), r.key("subtype").constData(), kTag, true);
    static const int kFirstType[kBoardFamilies] = {0, 1, 2, 3, 7, 8, 11, 13};
    b.nBoardType = r.has("boardtype") ? r.num("boardtype") : kFirstType[family];
    CopyConfigText(b.acSN, sizeof b.acSN, r.text("serialnum"), r.key("serialnum").constData(), kTag, true);
    CopyConfigText(b.acBomNo, sizeof b.acBomNo, r.text("bomno"), r.key("bomno").constData(), kTag, true);
    struct {
        const char* name;
        int32_t* field;
    } nums[] = {{"expresskey", &b.nExpressKey},       {"lefthotkeynum", &b.nLeftHotkeyNum},
                {"righthotkeynum", &b.nRightHotkeyNum}, {"bottomhotkeynum", &b.nBottomHotkeyNum},
                {"hotkeywidth", &b.nHotkeyWidth},     {"hotkeyheight", &b.nHotkeyHeight},
                {"hotkeyinterval", &b.nHotkeyInterval}, {"hardkeynum", &b.nHardKeyNum},
                {"keytype", &b.nKeyType},             {"scrx0", &b.nScrX0},
                {"scry0", &b.nScrY0},                 {"scrx1", &b.nScrX1},
                {"scry1", &b.nScrY1},                 {"hotlx0", &b.nHotLX0},
                {"hotly0", &b.nHotLY0},               {"hotlx1", &b.nHotLX1},
                {"hotly1", &b.nHotLY1},               {"hotrx0", &b.nHotRX0},
                {"hotry0", &b.nHotRY0},               {"hotrx1", &b.nHotRX1},
                {"hotry1", &b.nHotRY1},               {"hotbx0", &b.nHotBX0},
                {"hotby0", &b.nHotBY0},               {"hotbx1", &b.nHotBX1},
                {"hotby1", &b.nHotBY1},               {"parmnum", &b.nParmNum},
                {"leftgain", &b.nLeftGain},           {"topgain", &b.nTopGain},
                {"rightgain", &b.nRightGain},         {"bottomgain", &b.nBottomGain},
                {"parmnum2", &b.nParmNum2},           {"specialkey", &b.nSpecialKey},
                {"pentraynum", &b.nPenTrayNum}};
    for (const auto& n : nums) *n.field = r.num(n.name);
    // 28 family parameter bytes, then the private value the list does not name.
    r.bytes("params", b.acPrivateParam, 28);
    r.bytes("params2", b.acEmPrivateParam, 28);
    uint8_t keys[9] = {};
    r.bytes("specialkeys", keys, 9);
    std::memcpy(b.acLeftKey, keys, 3);
    std::memcpy(b.acRightKey, keys + 3, 3);
    std::memcpy(b.acBottomKey, keys + 6, 3);
}

// One layout: id, then per edge "left1".."left50" (and right, bottom) as
// "x0 y0 x1 y1 k0 k1 k2"; the count of each edge is the number of keys read.
void readLayout(const Reader& r, KEYINFO& k) {
    k = KEYINFO{};
    k.nExpressKey = r.num("id");
    static const char* const kEdge[3] = {"left", "right", "bottom"};
    for (int e = 0; e < 3; ++e) {
        int n = 0;
        for (int i = 1;; ++i) {
            const QByteArray name = QByteArray(kEdge[e]) + QByteArray::number(i);
            if (!r.has(name.constData())) break;
            if (i > kEdgeKeys) {
                recLog(3, "%s: more than %d keys on the %s edge, the rest is not read", r.section.constData(), kEdgeKeys,
                       kEdge[e]);
                break;
            }
            const QStringList v = r.text(name.constData()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const int slot = e * kEdgeKeys + n;
            int32_t f[7] = {};
            for (int j = 0; j < 7 && j < v.size(); ++j) f[j] = v[j].toInt();
            k.nSeqNo[slot] = n + 1;
            k.X0[slot] = f[0], k.Y0[slot] = f[1], k.X1[slot] = f[2], k.Y1[slot] = f[3];
            k.K0[slot] = uint8_t(f[4]), k.K1[slot] = uint8_t(f[5]), k.K3[slot] = uint8_t(f[6]);
            ++n;
        }
        k.reserved[e] = n;
        k.nKeyNum += n;
    }
}

} // namespace

int BoardFamilyOf(int boardType) {
    switch (boardType) {
    case 0: return 0;
    case 1:
    case 10:
    case 12: return 1;
    case 2: return 2;
    case 3: return 3;
    case 7: return 4;
    case 8: return 5;
    case 11: return 6;
    case 13: return 7;
    default: return -1;
    }
}

const char* BoardFamilySection(int family) {
    static const char* const kNames[kBoardFamilies] = {"type0", "type1", "type2", "type3",
                                                       "type7", "type8", "type11", "type13"};
    return family >= 0 && family < kBoardFamilies ? kNames[family] : "";
}

QString BoardSubtypesPath() { return ServiceAppDir() + QStringLiteral("/Config/boardsubtypes.dat"); }

int ReadBoardSubtypes(const QString& path) {
    BoardSubtypeTables& t = g_stSubtypeTables;
    std::memset(t.count, 0, sizeof t.count);
    t.layoutCount = 0;
    t.problem.clear();
    if (!QFileInfo(path).isFile()) {
        t.problem = QStringLiteral("no subtype defaults: %1 is missing").arg(path);
        recLog(3, "file:%s not exists", path.toLocal8Bit().constData());
        return 0;
    }
    const QByteArray p = path.toLocal8Bit();
    int total = 0;
    for (int f = 0; f < kBoardFamilies; ++f) {
        for (int n = 1;; ++n) {
            Reader r{p, QByteArray(BoardFamilySection(f)) + '_' + QByteArray::number(n)};
            if (!r.has("subtype")) break;
            if (n > kFamilyRecords) {
                recLog(3, "%s: more than %d subtypes, the rest is not read", BoardFamilySection(f), kFamilyRecords);
                t.problem = QStringLiteral("%1 holds more than %2 subtypes of one family; the rest is not read")
                                .arg(QFileInfo(path).fileName())
                                .arg(kFamilyRecords);
                break;
            }
            readRecord(r, f, t.records[f][n - 1]);
            t.count[f] = n;
            ++total;
        }
    }
    for (int n = 1;; ++n) {
        Reader r{p, "layout_" + QByteArray::number(n)};
        if (!r.has("id")) break;
        if (n > kHotkeyLayouts) {
            recLog(3, "more than %d hotkey layouts, the rest is not read", kHotkeyLayouts);
            break;
        }
        readLayout(r, t.layouts[n - 1]);
        t.layoutCount = n;
    }
    if (total == 0) t.problem = QStringLiteral("no subtype defaults: %1 holds no subtype").arg(path);
    recLog(6, "%d subtypes and %d hotkey layouts read from %s", total, t.layoutCount, p.constData());
    return total;
}
