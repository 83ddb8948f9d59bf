// Common set-up of the shell tests: a temporary data root, a program folder
// with its Config folder, a configuration folder, the log on at detail level
// and a recorder for the service's warning box.
#pragma once

#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"
#include "service/shell/BoardDataFiles.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/LangInfo.h"
#include "service/shell/ServerConfig.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>

namespace shelltest {

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

inline void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

inline QString fixture(const char* name) { return QStringLiteral(KP_SERVICE_TEST_DATA "/") + QLatin1String(name); }

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        CloseDebugLogs();
        appDir = root.file("app");
        cfgDir = root.file("cfg");
        QDir().mkpath(appDir + "/Config");
        QDir().mkpath(cfgDir);
        SetServiceAppDir(appDir);
        g_nPortable = 0;
        g_nDebugLevel = 8;
        setConfigPath(cfgDir);
        warnings.clear();
        // Each case starts with the language and the once-shown warnings of a fresh service.
        ResetLanguage();
        ResetIRUSBWarning();
        SetWarningBoxHandler([this](const QString& title, const QString& text) { warnings << title + "|" + text; });
    }
    void TearDown() override {
        SetWarningBoxHandler(nullptr);
        CloseDebugLogs();
        g_nDebugLevel = 0;
        g_nPortable = 0;
        std::memset(g_szConfigPath, 0, sizeof g_szConfigPath);
        SetServiceAppDir(QString());
    }
    static void setConfigPath(const QString& dir) {
        std::memset(g_szConfigPath, 0, sizeof g_szConfigPath);
        const QByteArray b = dir.toLocal8Bit();
        std::memcpy(g_szConfigPath, b.constData(), size_t(b.size()));
    }
    // The GUI channel of the log written so far.
    QByteArray guiLog() const { return readAll(DebugLogFolder() + "/debug_gui.txt"); }
    QByteArray userFile() const { return cfgDir.toLocal8Bit() + "/serverconfig.dat"; }
    // The default settings file the service reads (made by CheckDefaultCfgFile when the program has none).
    QByteArray defaultFile() const { return DefaultCfgFilePath().toLocal8Bit(); }
    void copyFixture(const char* name) {
        QFile::remove(cfgDir + "/" + name);
        ASSERT_TRUE(QFile::copy(fixture(name), cfgDir + "/" + name)) << name;
    }

    kptest::TempRoot root;
    QString appDir, cfgDir;
    QStringList warnings;
};

} // namespace shelltest
