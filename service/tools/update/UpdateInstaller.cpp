#include "service/tools/update/UpdateInstaller.h"
#include "service/pen/ServiceLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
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

int fail(QString* error, int code, QString why) {
    // A refusal always says why, even where the system gave no words.
    if (why.trimmed().isEmpty()) why = QStringLiteral("the update was refused (code %1)").arg(code);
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

// Why the archive reader stopped: its own words where it has some, always
// with what was being read (a package cut short leaves the reader silent).
QString archiveReason(archive* a, const QString& what) {
    const char* said = archive_error_string(a);
    const QString text = said ? QString::fromLocal8Bit(said).trimmed() : QString();
    return QStringLiteral("the package is damaged or cut short (%1)%2").arg(what, text.isEmpty() ? QString() : QStringLiteral(": ") + text);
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
        return fail(error, -2, archiveReason(a, QStringLiteral("opening it")));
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
            return fail(error, -5, QStringLiteral("%1 cannot be staged: %2").arg(name, out.errorString()));
        qint64 total = 0;
        char buf[64 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(a, buf, sizeof buf);
            if (n < 0) return fail(error, -2, archiveReason(a, QStringLiteral("reading ") + name));
            if (n == 0) break;
            total += n;
            if (total > maxBytes) return fail(error, -4, name + QStringLiteral(" is too large"));
            if (out.write(buf, n) != n) return fail(error, -5, QStringLiteral("%1 cannot be staged: %2").arg(name, out.errorString()));
        }
        if (!out.flush() || ::fsync(out.handle()) != 0) return fail(error, -5, QStringLiteral("%1 cannot be staged: %2").arg(name, out.errorString()));
    }
    if (r != ARCHIVE_EOF) return fail(error, -2, archiveReason(a, QStringLiteral("reading its list of files")));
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

// SHA-256 of a file, hex; empty when it cannot be read.
QByteArray fileDigest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f)) return {};
    return h.result().toHex();
}

QString journalPath(const QString& programDir) { return programDir + QStringLiteral("/Gallion.update-journal"); }

// One file of an install as the journal records it: the target, the file
// beside it (the new version until the exchange, the old one after), and
// the new version's digest, by which a target is known to be swapped.
struct JournalEntry {
    QString target;
    QString beside;
    QByteArray digest;
};

bool writeJournal(const QString& path, const std::vector<JournalEntry>& entries) {
    QJsonArray files;
    for (const JournalEntry& e : entries)
        files.append(QJsonObject{{QStringLiteral("target"), e.target},
                                 {QStringLiteral("beside"), e.beside},
                                 {QStringLiteral("sha256"), QString::fromLatin1(e.digest)}});
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("files"), files}}).toJson());
    return f.commit();
}

bool readJournal(const QString& path, std::vector<JournalEntry>* entries) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024) return false;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    const QJsonArray files = doc.object().value(QStringLiteral("files")).toArray();
    if (files.size() != kCount) return false;
    for (const QJsonValue& v : files) {
        const QJsonObject o = v.toObject();
        JournalEntry e{o.value(QStringLiteral("target")).toString(), o.value(QStringLiteral("beside")).toString(),
                       o.value(QStringLiteral("sha256")).toString().toLatin1()};
        if (!QFileInfo(e.target).isAbsolute() || e.beside != e.target + QStringLiteral(".new") || e.digest.size() != 64)
            return false;
        entries->push_back(e);
    }
    return true;
}

// Brings an interrupted install to one whole set. The program file decides:
// if the new program is already in place (it is the one that runs after a
// restart) the install is finished, otherwise it is undone. Swapped targets
// are recognised by the new version's digest.
bool settle(const std::vector<JournalEntry>& entries, const QString& programDir) {
    // A new program still beside the target means the exchange has not
    // happened (the package may carry the same program as before).
    const bool forward = fileDigest(entries[0].target) == entries[0].digest &&
                         !(QFileInfo::exists(entries[0].beside) && fileDigest(entries[0].beside) == entries[0].digest);
    bool ok = true;
    for (const JournalEntry& e : entries) {
        const bool isNew = fileDigest(e.target) == e.digest;
        if (forward == isNew) continue;
        const bool besideThere = QFileInfo::exists(e.beside);
        if (forward) {
            // Only a complete new file is moved in.
            if (!besideThere || fileDigest(e.beside) != e.digest) { ok = false; continue; }
            ok &= QFileInfo::exists(e.target) ? exchange(e.target, e.beside)
                                              : ::rename(local(e.beside).constData(), local(e.target).constData()) == 0;
        } else if (besideThere) {
            ok &= exchange(e.target, e.beside);
        } else {
            // The target did not exist before this install.
            ok &= QFile::remove(e.target);
        }
    }
    if (!ok) return false;
    // What is left beside the targets is the other set: the old program is
    // kept as old_Gallion after a finished install, the rest goes.
    const QString old = programDir + QStringLiteral("/old_Gallion");
    if (forward && QFileInfo::exists(entries[0].beside)) {
        QFile::remove(old);
        if (::rename(local(entries[0].beside).constData(), local(old).constData()) != 0) QFile::remove(entries[0].beside);
    }
    for (const JournalEntry& e : entries) QFile::remove(e.beside);
    for (const JournalEntry& e : entries) syncPath(QFileInfo(e.target).absolutePath());
    return true;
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
    if (SettleInterruptedInstall(t.programDir) < 0)
        return fail(error, -6, QStringLiteral("an earlier interrupted update in %1 cannot be settled").arg(t.programDir));
    if (QFileInfo::exists(old) && !QFile::remove(old))
        return fail(error, -6, QStringLiteral("%1 cannot be removed").arg(old));

    // The journal names every file before anything changes, so that a start
    // after a kill part-way can finish or undo the install as a whole.
    const QString journal = journalPath(t.programDir);
    std::vector<JournalEntry> entries;
    for (int i = 0; i < kCount; ++i)
        entries.push_back({targets[i], targets[i] + QStringLiteral(".new"), fileDigest(stage.filePath(QLatin1String(kNames[i])))});
    if (!writeJournal(journal, entries)) return fail(error, -7, QStringLiteral("%1 cannot be written").arg(journal));
    syncPath(t.programDir);
    if (t.afterStep) t.afterStep(0);

    // Every new file beside its target first; nothing has changed yet.
    auto dropBeside = [&] {
        for (const JournalEntry& e : entries) QFile::remove(e.beside);
        QFile::remove(journal);
    };
    for (int i = 0; i < kCount; ++i) {
        const auto perms = i == 0 ? QFileDevice::Permissions(0x7755) : QFileDevice::Permissions(0x6644);
        if (!placeBeside(stage.filePath(QLatin1String(kNames[i])), entries[i].beside, perms)) {
            dropBeside();
            return fail(error, -7, QStringLiteral("%1 cannot be written").arg(entries[i].beside));
        }
        if (t.afterStep) t.afterStep(1 + i);
    }
    // The program first: once it is new, an interrupted install is finished
    // at the next start rather than undone. A target that does not exist yet
    // is simply renamed into place.
    for (int i = 0; i < kCount; ++i) {
        const bool ok = QFileInfo::exists(targets[i]) ? exchange(targets[i], entries[i].beside)
                                                      : ::rename(local(entries[i].beside).constData(), local(targets[i]).constData()) == 0;
        if (!ok) {
            const int err = errno;
            // Undo, whatever the program file says: it may be new already.
            for (int j = i - 1; j >= 0; --j) {
                if (QFileInfo::exists(entries[j].beside)) exchange(targets[j], entries[j].beside);
                else QFile::remove(targets[j]);
            }
            dropBeside();
            return fail(error, -8, QStringLiteral("%1 cannot be replaced: %2").arg(targets[i], QString::fromLocal8Bit(std::strerror(err))));
        }
        if (t.afterStep) t.afterStep(4 + i);
    }
    // The old program stays as old_Gallion; the old data files go.
    if (QFileInfo::exists(entries[0].beside) && ::rename(local(entries[0].beside).constData(), local(old).constData()) != 0)
        QFile::remove(entries[0].beside);
    if (t.afterStep) t.afterStep(7);
    QFile::remove(entries[1].beside);
    QFile::remove(entries[2].beside);
    syncPath(t.programDir);
    syncPath(t.configDir);
    QFile::remove(journal);
    syncPath(t.programDir);
    if (t.afterStep) t.afterStep(8);
    INS_LOG(6, "update installed into %s", local(t.programDir).constData());
    return 0;
}

int SettleInterruptedInstall(const QString& programDir, QString* problem) {
    const QString journal = journalPath(programDir);
    if (!QFileInfo::exists(journal)) return 0;
    std::vector<JournalEntry> entries;
    if (!readJournal(journal, &entries)) {
        INS_LOG(3, "%s is unreadable; left as it is", local(journal).constData());
        if (problem) *problem = QStringLiteral("its record %1 cannot be read").arg(journal);
        return -1;
    }
    if (!settle(entries, programDir)) {
        INS_LOG(3, "the interrupted update in %s could not be settled", local(programDir).constData());
        if (problem) *problem = QStringLiteral("the files its record %1 names cannot be put back").arg(journal);
        return -1;
    }
    QFile::remove(journal);
    syncPath(programDir);
    INS_LOG(6, "an interrupted update in %s was settled", local(programDir).constData());
    return 1;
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
