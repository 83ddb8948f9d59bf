#include "service/pen/ServiceLog.h"

#include "platform/win/KpKnownFolders.h"
#include "service/pen/VOS.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

std::atomic<int> g_nDebugLevel{0};
std::atomic<int> g_nPortable{0};

namespace {

std::mutex& logLock() {
    static std::mutex m;
    return m;
}

struct LogChannel {
    std::unique_ptr<QFile> file;
    QString folder;
};

LogChannel g_channels[3];

std::mutex& appDirLock() {
    static std::mutex m;
    return m;
}

QString& appDirValue() {
    static QString dir;
    return dir;
}

// Formats a printf text of any length.
std::string formatText(const char* format, va_list args) {
    char small[512];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return {};
    if (n < int(sizeof small)) return std::string(small, size_t(n));
    std::string out(size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(size_t(n));
    return out;
}

} // namespace

void SetServiceAppDir(const QString& dir) {
    std::lock_guard<std::mutex> g(appDirLock());
    appDirValue() = QDir::fromNativeSeparators(dir);
    while (appDirValue().size() > 1 && appDirValue().endsWith(QLatin1Char('/')))
        appDirValue().chop(1);
}

QString ServiceAppDir() {
    {
        std::lock_guard<std::mutex> g(appDirLock());
        if (!appDirValue().isEmpty()) return appDirValue();
    }
    return kp::win::programFolder();
}

int Pub_GetUserDataPath(QString* path) {
    const QString appDir = ServiceAppDir();
    QString result;
    int code = 0;

    // 1. A folder named in configpos.dat: the first line of at least three
    //    characters that is no "//" comment and whose second character is no
    //    slash (an absolute path here begins with one slash).
    QFile pos(appDir + QStringLiteral("/Config/configpos.dat"));
    if (pos.open(QIODevice::ReadOnly)) {
        while (!pos.atEnd()) {
            QByteArray line = pos.readLine(KP_USERDATA_PATH_MAX);
            // A line longer than the buffer cannot name a folder: skip it whole.
            if (!line.endsWith('\n') && !pos.atEnd()) {
                while (!pos.atEnd() && !line.endsWith('\n')) line = pos.readLine(KP_USERDATA_PATH_MAX);
                continue;
            }
            int start = 0, end = int(line.size());
            while (start < end && uchar(line[start]) <= 32) ++start;
            while (end > start && uchar(line[end - 1]) <= 32) --end;
            const QByteArray t = line.mid(start, end - start);
            if (t.size() >= 3 && !t.startsWith("//") && t[1] != '/') {
                result = QDir::fromNativeSeparators(QString::fromLocal8Bit(t));
                code = 1;
                break;
            }
        }
    }

    if (code == 0 && g_nPortable.load() == 1) {
        result = appDir + QStringLiteral("/Config");
        code = 3;
    }
    if (code == 0) {
        const QString folder =
            kp::win::knownFolder(kp::win::KnownFolder::UserAppData) + QStringLiteral("/TevDriver");
        QDir().mkpath(folder);
        if (QFileInfo(folder).isDir()) {
            result = folder;
            code = 2;
        } else {
            result = appDir + QStringLiteral("/Config");
            code = 3;
        }
    }
    if (path) *path = result.left(KP_USERDATA_PATH_MAX - 1);
    return code;
}

QString DebugLogFolder() {
    QString folder;
    const int code = Pub_GetUserDataPath(&folder);
    if (code == 3) return ServiceAppDir() + QStringLiteral("/log");
    return folder;
}

QString DebugLogFileName(int channel) {
    switch (channel) {
    case LOG_CHANNEL_GUI: return QStringLiteral("debug_gui.txt");
    case LOG_CHANNEL_PUB: return QStringLiteral("debug_pub.txt");
    case LOG_CHANNEL_COM: return QStringLiteral("debug_com.txt");
    default: return {};
    }
}

namespace {
std::atomic<ServiceNoticeSink> g_noticeSink{nullptr};
} // namespace

void SetServiceNoticeSink(ServiceNoticeSink sink) { g_noticeSink.store(sink); }

void ServiceNotice(const char* function, const char* format, ...) {
    if (format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    const std::string text = formatText(format, args);
    va_end(args);
    if (ServiceNoticeSink sink = g_noticeSink.load())
        sink(text.c_str());
    WriteDebugLog(LOG_CHANNEL_GUI, function ? function : "ServiceNotice", 3, "%s", text.c_str());
}

void WriteDebugLog(int channel, const char* function, int level, const char* format, ...) {
    // The level test comes before any other work: detail lines cost nothing
    // when the configured level does not ask for them.
    const int configured = g_nDebugLevel.load(std::memory_order_relaxed);
    if (configured <= 0 || level > configured || function == nullptr || format == nullptr) return;
    if (channel < 0 || channel > 2) return;

    va_list args;
    va_start(args, format);
    const std::string text = formatText(format, args);
    va_end(args);

    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    char prefix[96];
    const std::string fn(function);
    std::snprintf(prefix, sizeof prefix, "[%02d-%02d-%02d %02d:%02d:%02d %7d][", d.year(), d.month(),
                  d.day(), t.hour(), t.minute(), t.second(), int(VOS_GetTickCount()));
    std::string line;
    line.reserve(std::strlen(prefix) + fn.size() + text.size() + 4);
    line += prefix;
    line += fn;
    line += "()]";
    line += text;
    line += '\n';

    std::lock_guard<std::mutex> g(logLock());
    LogChannel& ch = g_channels[channel];
    // The folder is checked for every line, so a log folder removed while
    // the service runs is made again and its file reopened.
    if (ch.file && !QFileInfo(ch.folder).isDir()) ch.file.reset();
    if (!ch.file) {
        const QString folder = DebugLogFolder();
        if (folder.isEmpty()) return;
        if (!QDir().mkpath(folder)) return;
        auto f = std::make_unique<QFile>(folder + QLatin1Char('/') + DebugLogFileName(channel));
        if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        ch.file = std::move(f);
        ch.folder = folder;
    }
    ch.file->write(line.data(), qint64(line.size()));
    ch.file->flush();
}

void CloseDebugLogs() {
    std::lock_guard<std::mutex> g(logLock());
    for (LogChannel& ch : g_channels) {
        if (ch.file) ch.file->close();
        ch.file.reset();
        ch.folder.clear();
    }
}
