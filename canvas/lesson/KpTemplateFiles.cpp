/*
 * Looks after the files behind the templates: the user's temporary folder, the unpacking folders
 * in it, bounded unpacking, the path checks that guard deletion, and readers for a template's
 * version and attachment names. The folder from TemplatesTempFolder feeds MakeExtractionFolder,
 * whose result is the target for ExtractTemplate and is later handed to RemoveExtractionFolder.
 * The path checks compare resolved paths component by component, and DeleteTemplateFile relies on
 * them before it touches the disk. Functions that return a path report failure as an empty string.
 */
#include "canvas/lesson/KpTemplateFiles.h"

#include "canvas/document/KpPresentation.h"
#include "canvas/storage/KpHelperArchiveFiles.h"
#include "canvas/storage/KpOpenFolders.h"
#include "helpers/KpHelperPath.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/xml/KpXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTemplateFiles, "kp.canvas.templates")

namespace kp::templates {

namespace {

// The path with both separators, made absolute and cleaned; its nearest
// existing folder canonical (links resolved), the rest appended.
QString canonicalForm(const QString& path) {
    if (path.isEmpty()) return {};
    QString p = QDir::cleanPath(QFileInfo(KpHelperPath::ToNativeSeparators(path)).absoluteFilePath());
    QStringList rest;
    QFileInfo info(p);
    // Climbs to the nearest thing that exists: with only "/data" present, "/data/Users/a.kit"
    // leaves "/data" and the rest "Users", "a.kit". The link test stops the climb at a dangling
    // link, which exists() reports as missing, so that it is not taken for a name still to be
    // made.
    while (!info.exists() && !info.isSymLink()) {
        rest.prepend(info.fileName());
        const QString up = info.absolutePath();
        // The root is its own parent; without this test the climb would not end there.
        if (up == info.absoluteFilePath()) return {};
        info = QFileInfo(up);
    }
    const QString base = info.canonicalFilePath();
    if (base.isEmpty()) return {};  // a dangling link
    return rest.isEmpty() ? base : QDir::cleanPath(base + QLatin1Char('/') + rest.join(QLatin1Char('/')));
}

} // namespace

QString TemplatesTempFolder() {
    const QString local = kp::win::knownFolder(kp::win::KnownFolder::LocalAppData);
    if (local.isEmpty()) return {};
    const QString folder = QDir::cleanPath(local + QStringLiteral("/TemplatesTempPath"));
    const QByteArray native = QFile::encodeName(folder);
    struct stat st {};
    // lstat looks at the entry itself, not at what a link points to, so a link under this name
    // fails the folder test below.
    if (::lstat(native.constData(), &st) != 0) {
        QDir().mkpath(local);
        // mkdir creates the folder with its final rights in one step and fails if the name has
        // appeared meanwhile. The second lstat fills st, so a new folder goes through the same
        // checks as an old one.
        if (::mkdir(native.constData(), 0700) != 0 || ::lstat(native.constData(), &st) != 0) {
            qCWarning(lcTemplateFiles).noquote() << "no templates folder" << folder;
            return {};
        }
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        qCWarning(lcTemplateFiles).noquote() << "templates folder" << folder << "refused: not a folder of this user";
        return {};
    }
    ::chmod(native.constData(), 0700);
    return folder + QLatin1Char('/');
}

QString MakeExtractionFolder(const QString& tempFolder) {
    if (tempFolder.isEmpty()) return {};
    // The clock never repeats, so a clash means someone made the name first.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString folder =
            tempFolder + QString::number(KpHelperSystem::GetTimeNanoseconds()) + QStringLiteral(".Directory");
        if (kp::storage::MakePrivateFolder(folder)) {
            // Noted before the caller gets the path, so the folder is on record before anything is
            // unpacked into it.
            kp::storage::NoteOpenFolder(folder);
            return folder + QLatin1Char('/');
        }
    }
    qCWarning(lcTemplateFiles).noquote() << "no unpacking folder below" << tempFolder;
    return {};
}

void RemoveExtractionFolder(const QString& folder) { kp::storage::RemoveOpenFolder(folder); }

bool ExtractTemplate(const QString& file, const QString& folder) {
    KpHelperArchiveFiles archive;
    KpArchiveLimits limits;
    limits.maxEntries = kMaxTemplateEntries;
    limits.maxTotalBytes = kMaxTemplateBytes;
    // The limits have to be set before ExtractAll, which works under them: 4096 entries and 1 GiB
    // in total.
    archive.SetLimits(limits);
    if (archive.ExtractAll(file, folder)) return true;
    qCWarning(lcTemplateFiles).noquote() << "template" << file << "not unpacked:" << archive.lastError();
    return false;
}

// Whole components are compared, so "/data/Users2/a.kit" is not inside "/data/Users", though the
// text begins the same. A path that cannot be resolved is inside nothing.
bool IsInsideFolder(const QString& path, const QString& folder) {
    const QString p = canonicalForm(path), f = canonicalForm(folder);
    if (p.isEmpty() || f.isEmpty()) return false;
    const QStringList pp = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList fp = f.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A folder does not count as inside itself. The test also keeps pp[i] within range in the
    // loop.
    if (pp.size() <= fp.size()) return false;
    for (qsizetype i = 0; i < fp.size(); ++i)
        if (pp[i] != fp[i]) return false;
    return true;
}

// The lesson's own folder wins; the main frame is asked only when that is empty. A null
// presentation or a failure along the chain gives an empty string.
QString TemplateDataFolder(CKpPresentation* presentation) {
    if (!presentation) return {};
    if (!presentation->dataFolder().isEmpty()) return presentation->dataFolder();
    kp::ComPtr<IKpApplication> application;
    kp::ComPtr<IKpMainFrame> frame;
    QString folder;
    // Each step runs only if the one before handed out an object. Text left behind by a failed
    // GetDiverseInfo is dropped.
    if (SUCCEEDED(presentation->get_Application(application.put())) && application &&
        SUCCEEDED(application->get_MainFrame(frame.put())) && frame && FAILED(frame->GetDiverseInfo(4, &folder)))
        folder.clear();
    return folder;
}

bool IsInTemplateArea(const QString& path, const QString& dataFolder, bool orShared) {
    // With a data folder the answer is settled here; the shared application-data folder is not
    // tried as a second chance.
    if (!dataFolder.isEmpty())
        return IsInsideFolder(path, UsersFolderOf(dataFolder)) ||
               (orShared && IsInsideFolder(path, QDir::cleanPath(dataFolder + QStringLiteral("/Template"))));
    const QString root = canonicalForm(kp::win::knownFolder(kp::win::KnownFolder::CommonAppData));
    const QString p = canonicalForm(path);
    if (root.isEmpty() || !IsInsideFolder(p, root)) return false;
    // A "Users" (or "Template") folder at most two levels below the shared
    // folder, and the path below it.
    const QStringList below = p.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The last component is left out, so a file that is itself called "Users" does not match.
    // Below the root, "A/B/Users/x.kit" matches at index 2, while "A/B/C/Users/x.kit" is too deep.
    for (qsizetype i = 0; i < below.size() - 1 && i < 3; ++i)
        if (below[i] == QLatin1String("Users") || (orShared && below[i] == QLatin1String("Template"))) return true;
    return false;
}

QString UsersFolderOf(const QString& dataFolder) {
    if (dataFolder.isEmpty()) return {};
    return QDir::cleanPath(KpHelperPath::ToNativeSeparators(dataFolder) + QStringLiteral("/Users"));
}

HRESULT DeleteTemplateFile(const QString& dataFolder, const QString& file) {
    const QString extension = KpHelperPath::GetExtension(file).toLower();
    const bool templateKind = extension == QLatin1String("kit") || extension == QLatin1String("kst") ||
                              extension == QLatin1String("png");
    // Kind and place are checked before existence, so a path outside the template folders is
    // refused whether or not a file is there.
    if (!templateKind || !IsInTemplateArea(file, dataFolder, true)) {
        qCWarning(lcTemplateFiles).noquote() << "deleting" << file << "refused: it is no file of the template folders";
        return E_ACCESSDENIED;
    }
    const QString native = KpHelperPath::ToNativeSeparators(file);
    const QFileInfo info(native);
    // A missing file counts as deleted, so deleting twice succeeds.
    if (!info.exists() && !info.isSymLink()) return S_OK;
    // A link to a folder may go on, since removing it takes away the link and not the folder.
    if (info.isDir() && !info.isSymLink()) {
        qCWarning(lcTemplateFiles).noquote() << "deleting" << file << "refused: it is a folder";
        return E_ACCESSDENIED;
    }
    if (!QFile::remove(native)) {
        qCWarning(lcTemplateFiles).noquote() << "template file" << file << "could not be deleted";
        return E_FAIL;
    }
    return S_OK;
}

QString SiblingPath(const QString& file, const char* ext) {
    // Cuts exactly three characters and keeps the dot: "a/b.kit" with "png" gives "a/b.png". The
    // extension must therefore have three letters.
    if (file.size() < 3) return {};
    return file.left(file.size() - 3) + QLatin1String(ext);
}

LoadFileOption LoadOptionsOfVersion(int version) {
    // Version 0, which TemplateVersionOf gives for a missing or unreadable number, lands here with
    // the oldest templates.
    if (version < 3) return loadBaseInformation | loadUnicodeVersion;
    if (version < 5) return loadBaseInformation | loadMultiSubjectVersion;
    if (version == 5) return loadBaseInformation | loadPrepareShowClassVersion;
    return loadBaseInformation;
}

int TemplateVersionOf(const kp::xml::Element& dataManager) {
    const std::optional<QString> text = dataManager.attribute(QStringLiteral("Tev-Version"));
    // A missing attribute is read as 0 without a log line; only text that is no integer, such as
    // "4.0", is logged.
    if (!text) return 0;
    bool ok = false;
    const int version = text->trimmed().toInt(&ok);
    if (!ok) {
        qCWarning(lcTemplateFiles).noquote() << "template version" << *text << "is no number; read as 0";
        return 0;
    }
    return version;
}

bool AttachmentNamesArePlain(const kp::xml::Element& element) {
    static const QString names[] = {QStringLiteral("MultiMediaFile"), QStringLiteral("DrawTexture"),
                                    QStringLiteral("FillTexture")};
    // Walks the tree with its own stack instead of recursion, so deep nesting does not use up the
    // call stack. The order of visits has no effect, as one bad name settles the result.
    std::vector<kp::xml::Element> pending{element};
    while (!pending.empty()) {
        const kp::xml::Element e = pending.back();
        pending.pop_back();
        if (e.isNull()) continue;
        for (const QString& name : names) {
            const std::optional<QString> value = e.attribute(name);
            if (!value) continue;
            // One attribute can hold several names: "a.png|media/b.png" is checked as "a.png" and
            // "b.png". Empty parts are skipped, so an empty attribute passes.
            for (const QString& part : value->split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
                const QString bare = KpHelperPath::GetFileName(part, true);
                if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String("..")) return false;
            }
        }
        for (kp::xml::Element c = e.firstChildElement(); c; c = c.nextSiblingElement()) pending.push_back(c);
    }
    return true;
}

} // namespace kp::templates
