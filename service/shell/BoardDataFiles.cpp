/*
 * Fills global tables from the data files under g_szConfigPath, plus the solution XML whose path
 * the caller passes in. The .dat readers share one pattern: build the path with dataFile, ask for
 * numbered keys such as "3/width", and store record n in a fixed-size array with a separate count.
 * When its file is missing, a reader logs this and returns with the earlier table intact, except
 * that ReadLightDat then falls back to defaults if no limits were ever stored. The PCB readers
 * also pass each accepted record to an installed sink, so a sink has to be set before the reading
 * it should see. GetXMLInfo is a line-by-line state machine and SolutionFunctionCode supplies its
 * function codes.
 */
#include "service/shell/BoardDataFiles.h"

#include "service/pen/ServiceLog.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/LangInfo.h"
#include "service/shell/ServerConfig.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>

#include <cstring>

IRUSBINFO g_stIRUSBInfo[KP_IRUSB_RECORDS] = {};
int g_nIRUSBInfoNum = 0;
// Holds a QStringList in each element, so this table has to be reset by assignment and never by
// memset, unlike the plain tables beside it.
MULTIIRINFO g_stMultiIRInfo[KP_MULTIIR_RECORDS];
int g_nMultiIRInfoNum = 0;
LIGHTLIMIT g_stLightLimit[2] = {};
COMMPCBRECORD g_stCommPcbRecord[KP_COMMPCB_RECORDS];
int g_nCommPcbRecordNum = 0;
// Runs parallel to g_strPcbDesignName: the design and its name share one index, and only the first
// g_nPcbDesignRecordNum entries belong to the last reading.
PCBDESIGNRECORD g_stPcbDesignRecord[KP_PCBDESIGN_RECORDS] = {};
QString g_strPcbDesignName[KP_PCBDESIGN_RECORDS];
int g_nPcbDesignRecordNum = 0;
SOLUTIONBUTTONINFO g_stSolutionButtons[KP_SOLUTIONS][KP_SOLUTION_BUTTONS] = {};
int g_nXMLSolutionNum = 0;

namespace {

// The sink lives in a function-local static, which is constructed on first use. SetCommonPcbSink
// therefore works even when it is called from another unit's static initialisation. An empty
// std::function means that no sink is installed, and the readers test for that before calling.
CommonPcbSink& commonPcbSink() {
    static CommonPcbSink s;
    return s;
}
PcbDesignSink& pcbDesignSink() {
    static PcbDesignSink s;
    return s;
}

// Reads g_szConfigPath on each call, so the folder has to be set before a reader runs. The result
// is in the local 8-bit encoding, which is why callers decode it with fromLocal8Bit before asking
// QFileInfo.
QByteArray dataFile(const char* name) {
    return (QString::fromLocal8Bit(g_szConfigPath) + QLatin1Char('/') + QLatin1String(name)).toLocal8Bit();
}

// Builds "group/key" names with the record number as the group: key(3, "type") gives "3/type". The
// overload below appends an index, so key(2, "startid", 1) gives "2/startid1".
QByteArray key(int record, const char* name) { return QByteArray::number(record) + '/' + name; }
QByteArray key(int record, const char* name, int index) {
    return QByteArray::number(record) + '/' + name + QByteArray::number(index);
}

bool g_irUsbWarningShown = false;

} // namespace

void SetCommonPcbSink(CommonPcbSink sink) { commonPcbSink() = std::move(sink); }
void SetPcbDesignSink(PcbDesignSink sink) { pcbDesignSink() = std::move(sink); }

// ---- ir_usb.dat -----------------------------------------------------------

void ReadIRUSBDat() {
    // Records must be numbered from 1 without gaps, because the first empty type ends the reading.
    // A damaged value does not end it: the field gets a fallback, the record still counts, and the
    // user is warned once at the end.
    const char* tag = "ReadIRUSBDat";
    const QByteArray path = dataFile("ir_usb.dat");
    if (!QFileInfo::exists(QString::fromLocal8Bit(path))) {
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "file:%s not exists", path.constData());
        return;
    }
    // The table is cleared only after the file is known to exist, so a missing file leaves the
    // records of an earlier reading in use.
    std::memset(g_stIRUSBInfo, 0, sizeof g_stIRUSBInfo);
    g_nIRUSBInfoNum = 0;
    bool error = false;
    for (int n = 1; n <= KP_IRUSB_RECORDS; ++n) {
        const QByteArray typeKey = key(n, "type");
        const QString type = GetNoteCfgString(typeKey.constData(), path.constData());
        if (type.isEmpty()) {
            WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "no %s in ir_usb.dat", typeKey.constData());
            break;
        }
        IRUSBINFO& rec = g_stIRUSBInfo[n - 1];
        bool ok = false;
        // The type is written in hexadecimal: "1A" is stored as 26. Text that is not a hexadecimal
        // number gives type 0, but the rest of the record is still read.
        rec.type = int32_t(type.toUInt(&ok, 16));
        if (!ok) {
            WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "Get %s error!!", typeKey.constData());
            rec.type = 0;
            error = true;
        }
        // Pairs each key with its target field and the value used when the key is absent or empty:
        // 60 for width and height, 10 for the interval and 0 for the others. A new numeric key
        // needs only a row here.
        struct {
            const char* name;
            int32_t* field;
            int onError;
        } keys[] = {{"expresskey", &rec.hot.expressKey, 0},  {"lefthotkeynum", &rec.hot.nHasLeftKey, 0},
                    {"righthotkeynum", &rec.hot.nHasRightKey, 0}, {"levelhotkeynum", &rec.hot.nHasLevelKey, 0},
                    {"width", &rec.hot.nWidth, 60},          {"height", &rec.hot.nHeight, 60},
                    {"interval", &rec.hot.nInterval, 10}};
        for (const auto& k : keys) {
            const QByteArray kk = key(n, k.name);
            const int v = GetNoteCfgValue(kk.constData(), path.constData());
            // An empty hotkey count is an error too: counts are 0 or more.
            if (v == KP_CFG_ABSENT || v == KP_CFG_EMPTY) {
                WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "Get %s error!!", kk.constData());
                *k.field = k.onError;
                error = true;
            } else {
                *k.field = v;
            }
        }
        // Set at the end of each pass, so the count equals the last record completed: with types
        // for 1 and 2 but none for 3, it stays at 2.
        g_nIRUSBInfoNum = n;
    }
    // A full table does not by itself mean that data was lost, so the next record number, 101, is
    // probed before the log says that some were left out.
    if (g_nIRUSBInfoNum == KP_IRUSB_RECORDS &&
        !GetNoteCfgString(key(KP_IRUSB_RECORDS + 1, "type").constData(), path.constData()).isEmpty())
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "ir_usb.dat holds more than %d records; the rest is not read",
                      KP_IRUSB_RECORDS);
    if (error && !g_irUsbWarningShown) {
        // The flag is set before the box is opened, so a further reading of a damaged file does
        // not open another one, even if it starts while this box is still up.
        g_irUsbWarningShown = true;
        const QString title = GetLocalStr(671);
        const QString first = GetLocalStr(563);
        const QString last = GetLocalStr(405);
        ShowWarningBox(title, first + QStringLiteral(": ir_usb.dat") + last);
    }
}

// Only re-arms the warning; the records already read stay as they are.
void ResetIRUSBWarning() { g_irUsbWarningShown = false; }

// ---- multi_ir.dat ---------------------------------------------------------

void ReadMultiIRDat() {
    // Numbering works as in ir_usb.dat: the first record without a subtype ends the list. Missing
    // numbers are only logged and show no warning box, and they leave the zero set by the reset.
    const char* tag = "ReadMultiIRDat";
    const QByteArray path = dataFile("multi_ir.dat");
    if (!QFileInfo::exists(QString::fromLocal8Bit(path))) {
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "   file:%s not exists!!!", path.constData());
        return;
    }
    g_nMultiIRInfoNum = 0;
    for (MULTIIRINFO& r : g_stMultiIRInfo) r = MULTIIRINFO{};
    // p points into path, so path must stay alive and unchanged until the last lookup below.
    const char* p = path.constData();
    for (int n = 1; n <= KP_MULTIIR_RECORDS; ++n) {
        const QByteArray subKey = key(n, "subtype");
        const QString subtype = GetNoteCfgString(subKey.constData(), p);
        if (subtype.isEmpty()) {
            WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "no %s in multi_ir.dat", subKey.constData());
            break;
        }
        MULTIIRINFO& r = g_stMultiIRInfo[n - 1];
        ++g_nMultiIRInfoNum;
        CopyConfigText(r.subtype, sizeof r.subtype, subtype, subKey.constData(), tag, true);
        // The list is split at each single space. Two spaces in a row give an empty entry, and an
        // empty value gives a list with one empty string rather than an empty list.
        r.supportlist = GetNoteCfgString(key(n, "supportlist").constData(), p).split(QLatin1Char(' '));

        // Leaves the field untouched when the key is absent, so the fallback is whatever the field
        // held before the call, which is zero after the reset above. It must therefore not be used
        // on a field that still holds data of another record.
        const auto num = [&](const QByteArray& k, int32_t* field) {
            const int v = GetNoteCfgValue(k.constData(), p);
            if (v == KP_CFG_ABSENT) WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, "Get %s error", k.constData());
            else *field = v;
        };
        num(key(n, "totalrecvnum"), &r.totalrecvnum);
        num(key(n, "totalsendnum"), &r.totalsendnum);
        r.mirroring = 0;
        num(key(n, "mirroring"), &r.mirroring);
        struct {
            const char* name;
            int32_t* field;
        } edges[] = {{"bottomstart", &r.bottomstart}, {"bottomend", &r.bottomend}, {"rightstart", &r.rightstart},
                     {"rightend", &r.rightend},       {"topstart", &r.topstart},   {"topend", &r.topend},
                     {"leftstart", &r.leftstart},     {"leftend", &r.leftend},     {"bottomrecvnum", &r.bottomrecvnum},
                     {"rightrecvnum", &r.rightrecvnum}, {"toprecvnum", &r.toprecvnum}, {"leftrecvnum", &r.leftrecvnum},
                     {"bottompcbnum", &r.bottompcbnum}, {"rightpcbnum", &r.rightpcbnum}, {"toppcbnum", &r.toppcbnum},
                     {"leftpcbnum", &r.leftpcbnum}};
        for (const auto& e : edges) num(key(n, e.name), e.field);

        // Copies the four module counts out of r when it is built, so it has to come after the
        // loop over edges that reads them. Built earlier, it would hold zeros and no module range
        // would be read.
        struct {
            const char* start;
            const char* end;
            int32_t count;
            int32_t* starts;
            int32_t* ends;
        } pcbs[] = {{"bottompcbstart", "bottompcbend", r.bottompcbnum, r.bottompcbstart, r.bottompcbend},
                    {"rightpcbstart", "rightpcbend", r.rightpcbnum, r.rightpcbstart, r.rightpcbend},
                    {"toppcbstart", "toppcbend", r.toppcbnum, r.toppcbstart, r.toppcbend},
                    {"leftpcbstart", "leftpcbend", r.leftpcbnum, r.leftpcbstart, r.leftpcbend}};
        for (const auto& e : pcbs) {
            // Only this local copy is limited to the array size; the field in the record keeps the
            // number from the file. A count of zero or below skips the loop.
            int count = e.count;
            if (count > KP_MULTIIR_PCBS) {
                WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "record %d: %d PCB modules on one edge, only %d are read", n,
                              count, KP_MULTIIR_PCBS);
                count = KP_MULTIIR_PCBS;
            }
            for (int k = 0; k < count; ++k) {
                // File keys count from 1 and the arrays from 0: for record 2, "2/bottompcbstart1"
                // goes to bottompcbstart[0].
                num(key(n, e.start, k + 1), &e.starts[k]);
                num(key(n, e.end, k + 1), &e.ends[k]);
            }
        }
        // There is one id pair for each of the totalrecvnum units, so that value must have been
        // read by now. As with the modules, the limit applies to the local copy alone.
        int ids = r.totalrecvnum;
        if (ids > KP_MULTIIR_IDS) {
            WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "record %d: totalrecvnum %d, only %d id pairs are read", n, ids,
                          KP_MULTIIR_IDS);
            ids = KP_MULTIIR_IDS;
        }
        for (int j = 1; j <= ids; ++j) {
            num(key(n, "startid", j), &r.startid[j - 1]);
            num(key(n, "endid", j), &r.endid[j - 1]);
            // Both ends of the range belong to it, hence the + 1: ids 17 to 32 give 16.
            r.count[j - 1] = r.endid[j - 1] - r.startid[j - 1] + 1;
        }
        r.totalsendnum2 = r.totalsendnum;
    }
    // Reached with a full table only when all 50 passes found a subtype; record 51 is then probed
    // to tell an exact fit from a file that holds more.
    if (g_nMultiIRInfoNum == KP_MULTIIR_RECORDS &&
        !GetNoteCfgString(key(KP_MULTIIR_RECORDS + 1, "subtype").constData(), p).isEmpty())
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "multi_ir.dat holds more than %d models; the rest is not read",
                      KP_MULTIIR_RECORDS);
}

// ---- light.dat --------------------------------------------------------------

void ReadLightDat() {
    // Works in three cases. With the file present, each limit is read and absent ones take their
    // default. Without it, limits stored earlier are kept. Without it and with both groups still
    // zero, the code falls through and fills in every default.
    const QByteArray path = dataFile("light.dat");
    const bool present = QFileInfo::exists(QString::fromLocal8Bit(path));
    if (!present) {
        WriteDebugLog(LOG_CHANNEL_GUI, "ReadLightDat", 3, "file:%s not exists!!!", path.constData());
        // Limits read before stay; never read, every limit takes its default
        // (zero limits would pass almost any tube).
        static const LIGHTLIMIT zero{};
        // A byte comparison is enough because LIGHTLIMIT is six int32_t values with no padding.
        // One non-zero value in either group counts as limits already read.
        if (std::memcmp(&g_stLightLimit[0], &zero, sizeof zero) || std::memcmp(&g_stLightLimit[1], &zero, sizeof zero))
            return;
    }
    std::memset(g_stLightLimit, 0, sizeof g_stLightLimit);
    // The order fixes the index in g_stLightLimit: Board is 0 and Screen is 1, as the header
    // promises. Keys look like "Board/sendmaxvalue".
    const char* groups[2] = {"Board", "Screen"};
    for (int g = 0; g < 2; ++g) {
        LIGHTLIMIT& l = g_stLightLimit[g];
        struct {
            const char* name;
            int32_t* field;
            int def;
        } keys[] = {{"sendmaxvalue", &l.sendmaxvalue, 2500}, {"sendminvalue", &l.sendminvalue, 800},
                    {"sendminangle", &l.sendminangle, 16},   {"recvmaxvalue", &l.recvmaxvalue, 2500},
                    {"recvminvalue", &l.recvminvalue, 800},  {"recvminangle", &l.recvminangle, 16}};
        for (const auto& k : keys) {
            const QByteArray kk = QByteArray(groups[g]) + '/' + k.name;
            // With no file the lookup is skipped and the key is treated as absent, so the same
            // line below applies the defaults in both cases.
            const int v = present ? GetConfigValue(kk.constData(), path.constData()) : KP_CFG_ABSENT;
            *k.field = v == KP_CFG_ABSENT ? k.def : v;
        }
    }
}

// ---- commpcb.dat and pcbdesign.dat -----------------------------------------

void ReadCommPcbDat() {
    // Gaps in the numbering are allowed here: all 10 numbers are tried and the records found are
    // packed together. With names at 1, 2 and 4, the entries are 0, 1 and 2 and the count is 3.
    // Entries past the count are not cleared.
    const char* tag = "ReadCommPcbDat";
    const QByteArray path = dataFile("commpcb.dat");
    if (!QFileInfo::exists(QString::fromLocal8Bit(path))) {
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "file:%s not exists!!!", path.constData());
        return;
    }
    WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, "  COMMON PCB Info:");
    g_nCommPcbRecordNum = 0;
    const char* p = path.constData();
    for (int n = 1; n <= KP_COMMPCB_RECORDS; ++n) {
        const QString name = GetNoteCfgString(key(n, "name").constData(), p);
        if (name.isEmpty()) continue;
        COMMPCBRECORD& r = g_stCommPcbRecord[g_nCommPcbRecordNum++];
        r.name = name;
        r.interval = GetNoteCfgDoubleValue(key(n, "interval").constData(), p);
        r.rcvnum = GetNoteCfgValue(key(n, "rcvnum").constData(), p);
        r.sndnum = GetNoteCfgValue(key(n, "sndnum").constData(), p);
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, "      Num%d, CommPcbName:%s, Interval:%f, RcvNum:%d, SndNum:%d", n,
                      name.toLocal8Bit().constData(), r.interval, r.rcvnum, r.sndnum);
        // Called during the reading, once per record and in file order, so the sink sees this
        // record before the later ones have been read.
        if (commonPcbSink()) commonPcbSink()(r.name, r.interval, r.rcvnum, r.sndnum);
    }
}

void ReadPcbDesignDat() {
    // Tries all 40 numbers and skips those without a name, so a design's index in the tables can
    // be lower than its number in the file minus one. The log shows the file number.
    const char* tag = "ReadPcbDesignDat";
    const QByteArray path = dataFile("pcbdesign.dat");
    if (!QFileInfo::exists(QString::fromLocal8Bit(path))) {
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "file:%s not exists!!!", path.constData());
        return;
    }
    WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, "  PcbDesign Info:");
    g_nPcbDesignRecordNum = 0;
    const char* p = path.constData();
    // A generic lambda, because the values logged below are of different types: double, int and
    // char pointer. Each format must match its argument, as with a direct call.
    const auto log = [tag](const char* fmt, auto... v) { WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, fmt, v...); };
    for (int n = 1; n <= KP_PCBDESIGN_RECORDS; ++n) {
        const QString name = GetNoteCfgString(key(n, "name").constData(), p);
        if (name.isEmpty()) continue;
        // The design is built in a local and copied to the table only when complete. A design
        // skipped halfway thus leaves no partial entry, does not raise the count and never reaches
        // the sink.
        PCBDESIGNRECORD d = {};
        const auto dbl = [&](const char* k) { return GetNoteCfgDoubleValue(key(n, k).constData(), p); };
        const auto num = [&](const char* k) { return GetNoteCfgValue(key(n, k).constData(), p); };
        d.maxx = dbl("maxx");
        d.maxy = dbl("maxy");
        d.offsetx = dbl("offsetx");
        d.offsety = dbl("offsety");
        // A module name or date that does not fit its field would name the
        // wrong module: the design is skipped.
        const QByteArray commonKey = key(n, "commonpcb"), dateKey = key(n, "finishdt");
        if (!CopyConfigText(d.commonpcb, sizeof d.commonpcb, GetNoteCfgString(commonKey.constData(), p),
                            commonKey.constData(), tag, false) ||
            !CopyConfigText(d.finishdt, sizeof d.finishdt, GetNoteCfgString(dateKey.constData(), p),
                            dateKey.constData(), tag, false)) {
            WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "design %d (%s) skipped", n, name.toLocal8Bit().constData());
            continue;
        }
        d.pcbflag = num("pcbflag");
        d.scandir = num("scandir");
        d.pcbcombine = num("pcbcombine");
        for (int i = 0; i < 4; ++i) {
            // One number packs two values: the remainder by 4 is the side and the quotient is the
            // direction. A value of 6 gives side 2 and direction 1. The keys run from sndseq0 to
            // sndseq3, from 0 unlike the record numbers.
            const int s = GetNoteCfgValue(key(n, "sndseq", i).constData(), p);
            d.sndScanSide[i] = s % 4;
            d.sndScandir[i] = s / 4;
            const int r = GetNoteCfgValue(key(n, "rcvseq", i).constData(), p);
            d.rcvScanSide[i] = r % 4;
            d.rcvScandir[i] = r / 4;
        }
        d.pcbmode = num("pcbmode");
        // The two modes may be left out of a design: pcbmode then becomes 1 and algmethod 0.
        if (d.pcbmode == KP_CFG_ABSENT) d.pcbmode = 1;
        d.algmethod = num("algmethod");
        if (d.algmethod == KP_CFG_ABSENT) d.algmethod = 0;

        log("      Num%d", n);
        log("          PcbDesignName:%s", name.toLocal8Bit().constData());
        log("          maxx:%f", d.maxx);
        log("          maxy:%f", d.maxy);
        log("          offsetx:%f", d.offsetx);
        log("          offsety:%f", d.offsety);
        log("          commonpcb:%s", d.commonpcb);
        log("          pcbflag:%d", d.pcbflag);
        log("          scandir:%d", d.scandir);
        log("          pcbcombine:%d", d.pcbcombine);
        log("          finishdt:%s", d.finishdt);
        for (int i = 0; i < 4; ++i) {
            log("          sndScanSide[%d]:%d", i, d.sndScanSide[i]);
            log("          sndScandir[%d]:%d", i, d.sndScandir[i]);
            log("          rcvScanSide[%d]:%d", i, d.rcvScanSide[i]);
            log("          rcvScandir[%d]:%d", i, d.rcvScandir[i]);
        }
        log("          pcbmode:%d", d.pcbmode);
        log("          algmethod:%d", d.algmethod);
        // Record and name go to the same index before the count is raised, which keeps the two
        // arrays in step. The loop makes at most 40 passes, so the index stays within the table.
        g_stPcbDesignRecord[g_nPcbDesignRecordNum] = d;
        g_strPcbDesignName[g_nPcbDesignRecordNum] = name;
        ++g_nPcbDesignRecordNum;
        if (pcbDesignSink()) pcbDesignSink()(d, name);
    }
}

// ---- about.dat --------------------------------------------------------------

namespace {
// Writes *out only after a complete read, so on failure the caller's string keeps its value. Both
// users below pass an empty string.
bool readAbout(const char* tag, QString* out) {
    const QString file = QString::fromLocal8Bit(g_szConfigPath) + QStringLiteral("/about.dat");
    if (!QFileInfo::exists(file)) {
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, "file:%s not exists", file.toLocal8Bit().constData());
        return false;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, "aboutInfoFile open error !");
        return false;
    }
    // The file is not plain text but a QString serialised by QDataStream, with a length in front
    // of the characters. A file cut short shows up in the stream status, which is therefore
    // checked before the text is used.
    QDataStream in(&f);
    QString text;
    in >> text;
    if (in.status() != QDataStream::Ok) {
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, "about.dat holds no complete text");
        return false;
    }
    *out = text;
    return true;
}
} // namespace

void AboutDatToLog() {
    QString text;
    if (!readAbout("AboutDatToLog", &text)) return;
    WriteDebugLog(LOG_CHANNEL_GUI, "AboutDatToLog", 6, "  about.dat:%s", text.toLocal8Bit().constData());
    WriteDebugLog(LOG_CHANNEL_GUI, "AboutDatToLog", 6, "    ");
}

QString GetAboutData() {
    QString text;
    // The result can be ignored because text stays empty on failure: callers get an empty string
    // when the file is missing, unreadable or incomplete.
    readAbout("GetAboutData", &text);
    return text;
}

// ---- UnifiedDevice.xml ------------------------------------------------------

int SolutionFunctionCode(const QString& content) {
    // Comparison is exact and case-sensitive, so the text must already be in upper case;
    // GetXMLInfo does this for the whole line. "NULL" is a known text with code 200, distinct from
    // the -1 for unknown ones.
    static const struct {
        const char* text;
        int code;
    } table[] = {{"NULL", 200},     {"UNDO", 0},         {"PAGEDOWN", 1},     {"PAGEUP", 2},     {"COPY", 3},
                 {"CUT", 4},        {"PASTE", 5},        {"ENTER", 6},        {"TAB", 7},        {"ESC", 8},
                 {"BACKSPACE", 9},  {"ALT+F4", 10},      {"CALIBRATE", 11},   {"REDO", 12},      {"STARTAPP", 13},
                 {"DOUBLECLICK", 14}, {"RIGHTCLICK", 15}, {"WINDOWONOFF", 16}, {"WINDOWSWITCH", 17}};
    for (const auto& e : table)
        if (content == QLatin1String(e.text)) return e.code;
    return -1;
}

namespace {

// Characters of a line beyond this many are dropped before matching, so an attribute that lies
// further right is not found.
constexpr int kLineMax = 289;
constexpr int kQuotedMax = 19;

// The text between the first pair of double quotes at or after from; false
// when there is no closing quote or the value is longer than 19 characters.
bool quotedAfter(const QString& line, int from, QString* out) {
    // Accepts the -1 that indexOf returns for a missing name, so callers can pass its result
    // straight in.
    if (from < 0) return false;
    const int open = line.indexOf(QLatin1Char('"'), from);
    if (open < 0) return false;
    const int close = line.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0) return false;
    if (close - open - 1 > kQuotedMax) return false;
    *out = line.mid(open + 1, close - open - 1);
    return true;
}

// Takes the quoted value after the first equals sign of the line, whatever attribute that is, so
// ID has to come first: a line starting <BUTTON ID="5" TYPE="APPONLY" gives 5. Quoted text that is
// not a number gives 0 and still returns true.
bool numberAfterEquals(const QString& line, int* value) {
    QString t;
    if (!quotedAfter(line, line.indexOf(QLatin1Char('=')), &t)) return false;
    *value = t.trimmed().toInt();
    return true;
}

} // namespace

int GetXMLInfo(const char* path) {
    // States: 0 waits for <SOLUTIONS>, 1 for a solution line, 2 for the buttons of that solution,
    // 3 for the function of the button just read. Each line is handled in one state only, so
    // elements must stand on separate lines.
    const char* tag = "GetXMLInfo";
    if (path == nullptr) {
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 0, "szXmlFilePath == NULL");
        return -1;
    }
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) {
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 0, "open File:%s error", path);
        // Cannot be mistaken for a number of solutions, which is at most 40. The table is cleared
        // only after this point, so it survives a failed opening.
        return 100;
    }
    std::memset(g_stSolutionButtons, 0, sizeof g_stSolutionButtons);
    int state = 0, index = -1, count = 0, button = -1;
    // ButtonNum is known only when a solution has ended, so it is filled in afterwards: before the
    // next solution starts and once after the loop. It goes into the first count entries; with 3
    // buttons, entries 0 to 2 get the value 3.
    const auto storeCount = [&] {
        if (index < 0) return;
        for (int b = 0; b < count && b < KP_SOLUTION_BUTTONS; ++b) g_stSolutionButtons[index][b].ButtonNum = count;
    };
    bool done = false;
    while (!done && !f.atEnd()) {
        // Upper case makes tags, attributes and values match in whatever case the file uses.
        QString line = QString::fromUtf8(f.readLine()).left(kLineMax).toUpper();
        if (line.trimmed().isEmpty()) continue;
        switch (state) {
        case 0:
            if (line.contains(QLatin1String("<SOLUTIONS>"))) state = 1;
            break;
        case 1:
            if (line.contains(QLatin1String("<SOLUTION")) && line.contains(QLatin1String("ID"))) {
                int id = 0;
                if (!numberAfterEquals(line, &id)) {
                    WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "solution line without a valid ID skipped");
                    break;
                }
                // A solution with ID 0 is passed over whole: the state stays 1, where its button
                // lines match nothing.
                if (id == 0) break;
                // Must run before index and count change, since it writes the total of the
                // previous solution. For the first solution index is still -1 and it does nothing.
                storeCount();
                if (index + 1 >= KP_SOLUTIONS) {
                    WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "more than %d solutions; the rest is not read", KP_SOLUTIONS);
                    done = true;
                    // The last solution's total was stored just above, so a zero count turns the
                    // call after the loop into a no-op.
                    count = 0;
                    break;
                }
                ++index;
                for (auto& e : g_stSolutionButtons[index]) e.SolutionID = id;
                count = 0;
                state = 2;
            }
            break;
        case 2:
            if (!line.contains(QLatin1String("<BUTTON")) && line.contains(QLatin1String("</SOLUTION"))) {
                state = 1;
            } else if (line.contains(QLatin1String("<BUTTON")) && line.contains(QLatin1String("ID")) &&
                       line.contains(QLatin1String("TYPE"))) {
                int id = 0;
                QString type;
                if (!numberAfterEquals(line, &id) || !quotedAfter(line, line.indexOf(QLatin1String("TYPE")), &type)) {
                    WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "button line without a valid ID or TYPE skipped");
                    break;
                }
                // The id is used directly as the column of the table, so it must lie between 0 and
                // 149. The check on count separately bounds the number of accepted lines, as a
                // repeated id is counted again.
                if (id < 0 || id >= KP_SOLUTION_BUTTONS || count >= KP_SOLUTION_BUTTONS) {
                    WriteDebugLog(LOG_CHANNEL_GUI, tag, 3, "button %d of solution %d outside the table, skipped", id,
                                  g_stSolutionButtons[index][0].SolutionID);
                    break;
                }
                ++count;
                // Any type other than the three named ones is stored as 3. Only codes 1 and 2 go
                // on to state 3 to pick up a function; after the others the next button line is
                // expected.
                int code = 3;
                if (type == QLatin1String("APPONLY")) code = 0;
                else if (type == QLatin1String("SERVERONLY")) code = 1;
                else if (type == QLatin1String("COMPOUND")) code = 2;
                g_stSolutionButtons[index][id].Type = code;
                if (code == 1 || code == 2) {
                    button = id;
                    state = 3;
                }
            }
            break;
        case 3:
            if (!line.contains(QLatin1String("<FUNCTION")) && line.contains(QLatin1String("</SOLUTION"))) {
                done = true;
            } else if (line.contains(QLatin1String("CONTENT"))) {
                QString content;
                // Content that is too long or unknown leaves Function as it was. Either way the
                // state goes back to 2 for the next button.
                if (quotedAfter(line, line.indexOf(QLatin1String("CONTENT")), &content)) {
                    const int code = SolutionFunctionCode(content);
                    if (code >= 0) g_stSolutionButtons[index][button].Function = code;
                }
                state = 2;
            }
            break;
        }
    }
    storeCount();
    return index < 0 ? 1 : index + 1;
}
