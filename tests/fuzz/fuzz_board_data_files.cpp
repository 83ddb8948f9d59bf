// The board data files of the configuration folder (ir_usb.dat, multi_ir.dat,
// light.dat, commpcb.dat, pcbdesign.dat, about.dat, UnifiedDevice.xml) with
// any content: every reader takes it; record counts stay within their
// tables; every text field stays terminated inside its field; the records
// handed to the frame tables are the ones counted.
#include "service/pen/ServiceLog.h"
#include "service/shell/BoardDataFiles.h"
#include "service/shell/ConfigDir.h"
#include "FuzzCheck.h"

#include <QDir>
#include <QFile>

namespace {

QString g_cfgDir;
// Counts of the records handed to the sinks. They must be zeroed before each read: the process
// handles many inputs, and two reads of 3 records would otherwise give 6 against a record count of
// 3.
int g_commonSunk = 0, g_designSunk = 0;

// Truncating keeps the tail of a longer earlier input out of this one. The file is closed on
// return, so the bytes are written out before a reader opens it.
void writeFile(const QString& name, const std::string& bytes) {
    QFile f(g_cfgDir + QLatin1Char('/') + name);
    KP_FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), qint64(bytes.size()));
}

} // namespace

// Runs once, before the inputs, and sets the process-wide state they share: the folders, the log
// level and the two sinks.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QDir root(kpfuzz::temporaryDataRoot());
    g_cfgDir = root.filePath(QStringLiteral("cfg"));
    QDir().mkpath(g_cfgDir);
    SetServiceAppDir(root.filePath(QStringLiteral("app")));
    g_nDebugLevel = 0;
    // The copy below brings no terminator of its own; the zeros written here end the path,
    // provided it is shorter than the array.
    std::memset(g_szConfigPath, 0, sizeof g_szConfigPath);
    const QByteArray dir = g_cfgDir.toLocal8Bit();
    std::memcpy(g_szConfigPath, dir.constData(), size_t(dir.size()));
    SetCommonPcbSink([](const QString&, double, int, int) { ++g_commonSunk; });
    SetPcbDesignSink([](const PCBDESIGNRECORD& d, const QString&) {
        KP_FUZZ_CHECK(kpfuzz::terminated(d.commonpcb) && kpfuzz::terminated(d.finishdt));
        ++g_designSunk;
    });
    return 0;
}

// The first byte picks the file and the rest becomes its content: 10 % 7 is 3, so commpcb.dat is
// written and read. An empty input has no such byte and is passed over, while a single byte gives
// an empty file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 15)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 7) {
    case 0:
        writeFile(QStringLiteral("ir_usb.dat"), bytes);
        ReadIRUSBDat();
        KP_FUZZ_CHECK(g_nIRUSBInfoNum >= 0 && g_nIRUSBInfoNum <= KP_IRUSB_RECORDS);
        break;
    case 1:
        writeFile(QStringLiteral("multi_ir.dat"), bytes);
        ReadMultiIRDat();
        KP_FUZZ_CHECK(g_nMultiIRInfoNum >= 0 && g_nMultiIRInfoNum <= KP_MULTIIR_RECORDS);
        // Walks the whole table, not just the counted records, so entries this read did not fill
        // must be terminated too.
        for (const MULTIIRINFO& m : g_stMultiIRInfo)
            KP_FUZZ_CHECK(kpfuzz::terminated(m.subtype));
        break;
    case 2:
        writeFile(QStringLiteral("light.dat"), bytes);
        // No result is compared here or for about.dat; those readers only have to get through the
        // content without stopping the program.
        ReadLightDat();
        break;
    case 3:
        g_commonSunk = 0;
        writeFile(QStringLiteral("commpcb.dat"), bytes);
        ReadCommPcbDat();
        KP_FUZZ_CHECK(g_nCommPcbRecordNum >= 0 && g_nCommPcbRecordNum <= KP_COMMPCB_RECORDS);
        // Every counted record must have reached the sink exactly once, so a full table gives
        // KP_COMMPCB_RECORDS calls.
        KP_FUZZ_CHECK(g_commonSunk == g_nCommPcbRecordNum);
        break;
    case 4:
        g_designSunk = 0;
        writeFile(QStringLiteral("pcbdesign.dat"), bytes);
        ReadPcbDesignDat();
        KP_FUZZ_CHECK(g_nPcbDesignRecordNum >= 0 && g_nPcbDesignRecordNum <= KP_PCBDESIGN_RECORDS);
        KP_FUZZ_CHECK(g_designSunk == g_nPcbDesignRecordNum);
        for (int i = 0; i < KP_PCBDESIGN_RECORDS; ++i)
            KP_FUZZ_CHECK(kpfuzz::terminated(g_stPcbDesignRecord[i].commonpcb) &&
                          kpfuzz::terminated(g_stPcbDesignRecord[i].finishdt));
        break;
    case 5:
        writeFile(QStringLiteral("about.dat"), bytes);
        GetAboutData();
        AboutDatToLog();
        break;
    default: {
        writeFile(QStringLiteral("UnifiedDevice.xml"), bytes);
        const QByteArray path = (g_cfgDir + QStringLiteral("/UnifiedDevice.xml")).toLocal8Bit();
        const int n = GetXMLInfo(path.constData());
        // The accepted results are 1 to KP_SOLUTIONS, and 100 apart from that range; zero or a
        // negative number breaks the property.
        KP_FUZZ_CHECK((n >= 1 && n <= KP_SOLUTIONS) || n == 100);
        break;
    }
    }
    return 0;
}
