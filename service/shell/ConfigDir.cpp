#include "service/shell/ConfigDir.h"

#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"
#include "service/shell/ServerConfig.h"
#include "service/tools/update/XmlFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#define DIR_LOG(level, ...) WriteDebugLog(LOG_CHANNEL_GUI, __func__, (level), __VA_ARGS__)

char g_szConfigPath[KP_CONFIG_PATH_MAX] = {};
int g_nConfigDirMode = 0;

namespace {

QByteArray local(const QString& s) { return s.toLocal8Bit(); }

// Owner may read and write; group and others may never write.
bool makeOwnerWritable(const QString& path, bool folder) {
    QFile::Permissions p = QFile::permissions(path);
    p |= QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    if (folder) p |= QFile::ExeOwner | QFile::ExeUser;
    p &= ~(QFile::WriteGroup | QFile::WriteOther);
    return QFile::setPermissions(path, p);
}

// Two paths of one file or folder (one device, one node), however spelled
// or linked. A copy onto itself would remove its own source.
bool sameNode(const QString& a, const QString& b) {
    struct stat sa {}, sb {};
    return ::stat(local(a).constData(), &sa) == 0 && ::stat(local(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace

void InitCodecAndAppDir(const QString& appDir) { SetServiceAppDir(appDir); }

void InitCodecAndAppDir() {
    // C strings of the service are in the local 8-bit code page, which is
    // what QString::fromLocal8Bit and toLocal8Bit use throughout.
    InitCodecAndAppDir(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : ServiceAppDir());
}

int SetConfigDirPath() {
    std::memset(g_szConfigPath, 0, sizeof g_szConfigPath);
    const int portable = GetConfigValue("COMMON/portable", local(DefaultCfgFilePath()).constData());
    g_nPortable = portable == KP_CFG_ABSENT ? 0 : portable;

    QString folder;
    const int code = Pub_GetUserDataPath(&folder);
    DIR_LOG(6, "Pub_GetUserDataPath : nRet == %d", code);
    g_nConfigDirMode = code;
    if (folder.isEmpty()) {
        DIR_LOG(3, "strlen(szCfgPath) == 0)");
        return -1;
    }
    const QByteArray bytes = local(folder);
    if (bytes.size() >= KP_CONFIG_PATH_MAX) {
        DIR_LOG(3, "configuration folder longer than %d characters: %s", KP_CONFIG_PATH_MAX - 1, bytes.constData());
        return -1;
    }
    if (!QFileInfo::exists(folder + QStringLiteral("/serverconfig.dat"))) {
        if (!CopyDefaultConfig(folder))
            DIR_LOG(3, "copy of the default folder to %s incomplete", bytes.constData());
        if (code == 2) {
            // The folder and its files are made writable for their owner only.
            if (!makeOwnerWritable(folder, true)) {
                DIR_LOG(3, "set owner permission to Dir:%s error", bytes.constData());
                return -1;
            }
            DIR_LOG(6, "set owner permission to Dir:%s ok!!", bytes.constData());
            SetFilesPermission(folder);
        }
    }
    if (code == 2) {
        // The user's settings hold the mail password (only scrambled): the
        // file is readable by its owner alone. Rewrites keep the permissions.
        const QString file = folder + QStringLiteral("/serverconfig.dat");
        if (!QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser))
            DIR_LOG(3, "cannot make %s readable by its owner only", local(file).constData());
    }
    std::memcpy(g_szConfigPath, bytes.constData(), size_t(bytes.size()));
    DIR_LOG(6, "g_szConfigPath == %s", g_szConfigPath);
    return 0;
}

bool CopyConfigDir(const QString& source, const QString& target, bool replace) {
    // A folder copied onto itself already holds what it should (a portable
    // start keeps the settings in the program's Config folder).
    if (sameNode(source, target)) {
        DIR_LOG(6, "%s is the default folder itself; nothing copied", local(target).constData());
        return true;
    }
    QDir targetDir(target);
    if (!targetDir.exists() && !QDir().mkpath(target)) return false;
    const QFileInfoList entries = QDir(source).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& e : entries) {
        const QString to = target + QLatin1Char('/') + e.fileName();
        if (e.isDir()) {
            if (!CopyConfigDir(e.absoluteFilePath(), to, replace)) return false;
            continue;
        }
        if (sameNode(e.absoluteFilePath(), to)) continue;
        if (replace && QFileInfo::exists(to)) QFile::remove(to);
        if (!QFile::copy(e.absoluteFilePath(), to)) return false;
        makeOwnerWritable(to, false);
    }
    return true;
}

bool CopyDefaultConfig(const QString& target) {
    bool copied = CopyConfigDir(ServiceAppDir() + QStringLiteral("/Config"), target, true);
    // Defaults made outside the program folder come along as the user's first settings.
    const QString defaults = DefaultCfgFilePath();
    const QString to = target + QStringLiteral("/serverconfig.dat");
    if (defaults != ShippedCfgFilePath() && QFileInfo::exists(defaults) && !sameNode(defaults, to)) {
        QFile::remove(to);
        copied = QFile::copy(defaults, to) && copied;
        makeOwnerWritable(to, false);
    }
    return copied;
}

int SetFilesPermission(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists()) {
        DIR_LOG(3, "dir not exits");
        return -1;
    }
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString file = dir.absolutePath() + QLatin1Char('/') + name;
        DIR_LOG(6, "szFile == %s", local(file).constData());
        if (!makeOwnerWritable(file, QFileInfo(file).isDir())) {
            DIR_LOG(3, "set owner write permission to %s error", local(file).constData());
            return -1;
        }
        DIR_LOG(6, "set owner write permission to %s OK", local(file).constData());
    }
    return 0;
}

int CopyFileW(const QString& target, const QString& source, const QString& name) {
    const char* tag = "CopyFileW";
    if (!QFileInfo(source).isDir()) {
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, "dir:%s does not exist", local(source).constData());
        return -1;
    }
    QDir().mkpath(target);
    const QString to = target + QLatin1Char('/') + name;
    if (QFileInfo::exists(to)) {
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, "%s already exists, will remove it\n", local(to).constData());
        if (!QFile::remove(to)) {
            WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, "remove %s  Error", local(to).constData());
            return -2;
        }
    }
    if (!QFile::copy(source + QLatin1Char('/') + name, to)) {
        WriteDebugLog(LOG_CHANNEL_GUI, tag, 6, "copy error!!!\n");
        return -3;
    }
    return 0;
}

int MakeLogPackage() {
    const QString folder = DebugLogFolder();
    const QString zipPath = folder + QStringLiteral("/debug.zip");
    static const char* const names[3] = {"debug_pub.txt", "debug_com.txt", "debug_gui.txt"};

    // The lines are flushed one by one, so the open files can be read whole.
    std::vector<QByteArray> data;
    std::vector<const char*> packed;
    for (const char* n : names) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(n));
        if (!f.open(QIODevice::ReadOnly)) continue;
        data.push_back(f.readAll());
        packed.push_back(n);
    }
    if (packed.empty()) {
        // An archive without entries is never written (libzip would remove the file).
        DIR_LOG(3, "no log file in %s to pack", local(folder).constData());
        return -8;
    }
    QFile::remove(zipPath);
    int err = 0;
    zip_t* za = zip_open(local(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (za == nullptr) {
        DIR_LOG(3, "cannot create %s (libzip error %d)", local(zipPath).constData(), err);
        return -5;
    }
    for (size_t i = 0; i < packed.size(); ++i) {
        zip_source_t* src = zip_source_buffer(za, data[i].constData(), zip_uint64_t(data[i].size()), 0);
        if (src == nullptr || zip_file_add(za, packed[i], src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (src) zip_source_free(src);
            DIR_LOG(3, "cannot add %s: %s", packed[i], zip_strerror(za));
            zip_discard(za);
            return -6;
        }
    }
    if (zip_close(za) != 0) {
        DIR_LOG(3, "cannot write %s: %s", local(zipPath).constData(), zip_strerror(za));
        zip_discard(za);
        return -6;
    }
    // libzip renames its temporary file into place without flushing it.
    const int fd = ::open(local(zipPath).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    DIR_LOG(6, "log package %s made", local(zipPath).constData());
    return 0;
}

void SetDriverVerisonInClientXml() {
    const QString file = QString::fromLocal8Bit(g_szConfigPath) + QStringLiteral("/ClientUpdate.xml");
    XmlFiles xml(file);
    if (xml.documentElement().isNull()) {
        // Missing or no XML document: left as it is.
        DIR_LOG(3, "g_updateConfigXml == NULL");
        return;
    }
    const QDomElement version = xml.documentElement().elementsByTagName(QStringLiteral("Version")).item(0).toElement();
    const QString text = QStringLiteral("3.") + DriverVersionText();
    if (version.isNull() || version.text() == text) return;
    QSaveFile out(file);
    if (!xml.WriteValue(QStringLiteral("Version"), text, out))
        DIR_LOG(3, "cannot save %s", local(file).constData());
}
