#include "service/tools/update/UpdateInstaller.h"
#include "service/pen/ServiceLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#define INS_LOG(level, ...) WriteDebugLog(LOG_CHANNEL_GUI, __func__, (level), __VA_ARGS__)

namespace kp::update {

namespace {

const char* const kNames[] = {"Gallion", "UnifiedDevice.xml", "lang.dat"};
constexpr int kCount = 3;

QByteArray local(const QString& s) { return QFile::encodeName(s); }

int fail(QString* error, int code, const QString& why) {
    if (error) *error = why;
    INS_LOG(3, "update not installed: %s", why.toLocal8Bit().constData());
    return code;
}

bool syncPath(const QString& path) {
    const int fd = ::open(local(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Reads the wanted top-level regular files of the archive into `stage`.
int unpack(const QString& package, const QString& stage, qint64 maxBytes, QString* error) {
    archive* a = archive_read_new();
    archive_read_support_format_7zip(a);
    archive_read_support_filter_all(a);
    struct Closer {
        archive* a;
        ~Closer() { archive_read_free(a); }
    } closer{a};
    if (archive_read_open_filename(a, local(package).constData(), 64 * 1024) != ARCHIVE_OK)
        return fail(error, -2, QStringLiteral("package unreadable: %1").arg(QString::fromLocal8Bit(archive_error_string(a))));
    bool seen[kCount] = {};
    archive_entry* e = nullptr;
    int r;
    while ((r = archive_read_next_header(a, &e)) == ARCHIVE_OK) {
        const QString name = QString::fromUtf8(archive_entry_pathname_utf8(e) ? archive_entry_pathname_utf8(e)
                                                                                : archive_entry_pathname(e));
        int which = -1;
        for (int i = 0; i < kCount; ++i)
            if (name == QLatin1String(kNames[i])) which = i;
        if (which < 0) continue; // anything else in the package is not taken
        if (archive_entry_filetype(e) != AE_IFREG || archive_entry_hardlink(e) || archive_entry_symlink(e))
            return fail(error, -3, name + QStringLiteral(" is not a plain file"));
        if (seen[which]) return fail(error, -3, name + QStringLiteral(" is in the package twice"));
        seen[which] = true;
        if (archive_entry_size_is_set(e) && archive_entry_size(e) > maxBytes)
            return fail(error, -4, name + QStringLiteral(" is too large"));
        QFile out(stage + QLatin1Char('/') + name);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(error, -5, out.errorString());
        qint64 total = 0;
        char buf[64 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(a, buf, sizeof buf);
            if (n < 0) return fail(error, -2, QString::fromLocal8Bit(archive_error_string(a)));
            if (n == 0) break;
            total += n;
            if (total > maxBytes) return fail(error, -4, name + QStringLiteral(" is too large"));
            if (out.write(buf, n) != n) return fail(error, -5, out.errorString());
        }
        if (!out.flush() || ::fsync(out.handle()) != 0) return fail(error, -5, out.errorString());
    }
    if (r != ARCHIVE_EOF) return fail(error, -2, QString::fromLocal8Bit(archive_error_string(a)));
    for (int i = 0; i < kCount; ++i)
        if (!seen[i]) return fail(error, -3, QStringLiteral("%1 is missing at the top of the package").arg(QLatin1String(kNames[i])));
    return 0;
}

// Copies `from` to `to` (beside its target) and flushes it to disk.
bool placeBeside(const QString& from, const QString& to, QFileDevice::Permissions perms) {
    QFile::remove(to);
    if (!QFile::copy(from, to)) return false;
    QFile::setPermissions(to, perms);
    return syncPath(to);
}

bool exchange(const QString& a, const QString& b) {
    return ::renameat2(AT_FDCWD, local(a).constData(), AT_FDCWD, local(b).constData(), RENAME_EXCHANGE) == 0;
}

} // namespace

int InstallPackage(const QString& package, const InstallTargets& t, QString* error) {
    QDir().mkpath(t.stagingParent);
    QTemporaryDir stage(t.stagingParent + QStringLiteral("/update-XXXXXX"));
    if (!stage.isValid()) return fail(error, -5, QStringLiteral("no staging folder: %1").arg(stage.errorString()));
    QFile::setPermissions(stage.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (const int rc = unpack(package, stage.path(), t.maxFileBytes, error); rc != 0) return rc;

    QFile program(stage.filePath(QStringLiteral("Gallion")));
    if (!program.open(QIODevice::ReadOnly) || program.read(4) != QByteArray("\x7f" "ELF"))
        return fail(error, -3, QStringLiteral("Gallion in the package is no program"));
    program.close();

    const QString targets[kCount] = {t.programDir + QStringLiteral("/Gallion"),
                                     t.configDir + QStringLiteral("/UnifiedDevice.xml"),
                                     t.configDir + QStringLiteral("/lang.dat")};
    const QString old = t.programDir + QStringLiteral("/old_Gallion");
    if (QFileInfo::exists(old) && !QFile::remove(old))
        return fail(error, -6, QStringLiteral("%1 cannot be removed").arg(old));

    // Every new file beside its target first; nothing has changed yet.
    std::vector<QString> beside;
    auto dropBeside = [&] {
        for (const QString& b : beside) QFile::remove(b);
    };
    for (int i = 0; i < kCount; ++i) {
        const QString next = targets[i] + QStringLiteral(".new");
        beside.push_back(next);
        const auto perms = i == 0 ? QFileDevice::Permissions(0x7755) : QFileDevice::Permissions(0x6644);
        if (!placeBeside(stage.filePath(QLatin1String(kNames[i])), next, perms)) {
            dropBeside();
            return fail(error, -7, QStringLiteral("%1 cannot be written").arg(next));
        }
        if (t.afterStep) t.afterStep(1 + i);
    }
    // A target that does not exist yet is simply renamed into place.
    std::vector<int> swapped;
    for (int i = 0; i < kCount; ++i) {
        const bool ok = QFileInfo::exists(targets[i]) ? exchange(targets[i], beside[i])
                                                      : ::rename(local(beside[i]).constData(), local(targets[i]).constData()) == 0;
        if (!ok) {
            const int err = errno;
            for (auto it = swapped.rbegin(); it != swapped.rend(); ++it) exchange(targets[*it], beside[*it]);
            dropBeside();
            return fail(error, -8, QStringLiteral("%1 cannot be replaced: %2").arg(targets[i], QString::fromLocal8Bit(std::strerror(err))));
        }
        swapped.push_back(i);
        if (t.afterStep) t.afterStep(4 + i);
    }
    // The old program stays as old_Gallion; the old data files go.
    if (QFileInfo::exists(beside[0]) && ::rename(local(beside[0]).constData(), local(old).constData()) != 0)
        QFile::remove(beside[0]);
    if (t.afterStep) t.afterStep(7);
    QFile::remove(beside[1]);
    QFile::remove(beside[2]);
    syncPath(t.programDir);
    syncPath(t.configDir);
    INS_LOG(6, "update installed into %s", local(t.programDir).constData());
    return 0;
}

int RestartProgram(const QString& program, const std::function<bool()>& quitSteps, const ExecFunction& exec) {
    const QString path = QFileInfo(program).absoluteFilePath();
    if (quitSteps && !quitSteps()) return -1;
    INS_LOG(6, "Will run %s which is get by autoupdate", local(path).constData());
    const int rc = exec(path, {path});
    INS_LOG(3, "exec function errno:%d", errno);
    return rc;
}

int ExecProgram(const QString& program, const QStringList& args) {
    std::vector<QByteArray> bytes;
    for (const QString& a : args) bytes.push_back(local(a));
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    ::execv(local(program).constData(), argv.data());
    return -1;
}

} // namespace kp::update
