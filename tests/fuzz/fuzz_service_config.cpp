// The service's settings file and the calibration records kept in it, as a
// user or a damaged disk may leave them: any bytes are read; every text
// field of the settings and records stays terminated inside its field; the
// settings read, once saved, read back the same.
#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"
#include "service/shell/CalibrateInfo.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/ServerConfig.h"
#include "FuzzCheck.h"

#include <QDir>
#include <QFile>

#include <cstddef>

namespace {

// Set once in LLVMFuzzerInitialize and unchanged from then on; g_szConfigPath gets the same path
// in its local 8-bit form.
QString g_cfgDir;

// Truncating keeps the tail of a longer earlier input out of a shorter one. The file closes when f
// goes out of scope, so the bytes are there for readers that open it next.
void writeFile(const QString& path, const std::string& bytes) {
    QFile f(path);
    KP_FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), qint64(bytes.size()));
}

// Looks at the global state, so it means something only after a read. In the record arrays every
// slot is checked, whether or not this input filled it.
void checkTerminated() {
    const SERVERCONFIGINFO& c = ServerConfig;
    using kpfuzz::terminated;
    KP_FUZZ_CHECK(terminated(c.appPath) && terminated(c.PqDriverPath) && terminated(c.MultiIRImgPath));
    KP_FUZZ_CHECK(terminated(c.LightImgPath) && terminated(c.DutchAppPath) && terminated(c.email));
    KP_FUZZ_CHECK(terminated(c.sendemail) && terminated(c.sendpwd) && terminated(c.mailserver) &&
                  terminated(c.mailcafile));
    KP_FUZZ_CHECK(terminated(g_stEMIRParam.subtype) && terminated(g_stEMIRParam.serialnum) &&
                  terminated(g_stEMIRParam.bomno));
    KP_FUZZ_CHECK(terminated(g_stLanParam.IP));
    for (const BOARDCALINFO& r : g_stBoardCalInfo)
        KP_FUZZ_CHECK(terminated(r.SN));
    for (const BOARDCALINFO& r : g_stAutoCalInfo)
        KP_FUZZ_CHECK(terminated(r.SN));
    for (const BOARDPOSINFO& r : g_stBoardPos)
        KP_FUZZ_CHECK(terminated(r.SN));
    for (const BOARDPOSINFO& r : g_stBoardScr)
        KP_FUZZ_CHECK(terminated(r.SN));
}

void readEverything(const QByteArray& user) {
    ReadCfgValue();
    GetCalibrateInfo(user.constData());
    ReadBoardCalInfo();
    ReadAutoCalInfo();
    ReadBoardPosInfo();
    ReadBoardScrInfo();
    ReadScanSetField(user.constData());
    ReadLanParamField(user.constData());
    ReadConnectionInfo();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QDir root(kpfuzz::temporaryDataRoot());
    const QString appDir = root.filePath(QStringLiteral("app"));
    g_cfgDir = root.filePath(QStringLiteral("cfg"));
    QDir().mkpath(appDir + QStringLiteral("/Config"));
    QDir().mkpath(g_cfgDir);
    SetServiceAppDir(appDir);
    g_nDebugLevel = 0;
    // The memcpy below brings no terminator; these zeros end the string.
    std::memset(g_szConfigPath, 0, sizeof g_szConfigPath);
    const QByteArray dir = g_cfgDir.toLocal8Bit();
    std::memcpy(g_szConfigPath, dir.constData(), size_t(dir.size()));
    WriteDefaultCfgFile(DefaultCfgFilePath().toLocal8Bit().constData());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // 1 << 15 is 32768: an input of exactly that size still runs, one byte more is passed over.
    if (size > 1 << 15)
        return 0;
    const QByteArray user = UserCfgFilePath().toLocal8Bit();
    // The settings are global and outlive a run, so without this reset a value from the previous
    // input could show up in this one.
    ServerConfig = SERVERCONFIGINFO{};
    writeFile(UserCfgFilePath(), std::string(reinterpret_cast<const char*>(data), size));
    readEverything(user);
    checkTerminated();

    // What was read saves, and reads back as itself.
    const SERVERCONFIGINFO first = ServerConfig;
    // Saving takes its values from the global state, so it has to come before the reset below.
    // That reset makes sure that equal values come from the file and are not left over in memory.
    SaveConfigToFile();
    ServerConfig = SERVERCONFIGINFO{};
    ReadCfgValue();
    checkTerminated();
    const SERVERCONFIGINFO& again = ServerConfig;
    // Covers all bytes ahead of appPath, so a member added there is compared without further work,
    // while one placed after it needs a check of its own.
    KP_FUZZ_CHECK(std::memcmp(&first, &again, offsetof(SERVERCONFIGINFO, appPath)) == 0);
    // Text is compared only up to its terminator, since the bytes behind it may differ. Both
    // checkTerminated calls must come first, or strcmp could run past a field.
    for (auto field : {&SERVERCONFIGINFO::appPath, &SERVERCONFIGINFO::PqDriverPath,
                       &SERVERCONFIGINFO::MultiIRImgPath, &SERVERCONFIGINFO::LightImgPath, &SERVERCONFIGINFO::email,
                       &SERVERCONFIGINFO::sendemail, &SERVERCONFIGINFO::sendpwd, &SERVERCONFIGINFO::mailserver,
                       &SERVERCONFIGINFO::mailcafile})
        KP_FUZZ_CHECK(std::strcmp(first.*field, again.*field) == 0);
    KP_FUZZ_CHECK(first.mailtls == again.mailtls);
    KP_FUZZ_CHECK(std::strcmp(first.DutchAppPath, again.DutchAppPath) == 0);
    QFile::remove(UserCfgFilePath());
    return 0;
}
