/*
 * Keeps the recent-file list as a fixed number of slots, newest first, in one section of an XML
 * file. recentFilesPath names the file, readRecentFiles fills a list from it, withRecentFile puts
 * a path in front and writeRecentFiles stores the result. Paths are compared as normalised text,
 * without regard to case. The remaining functions use the same comparison to recognise auto-save
 * and mail copies under the data folder.
 */
#include "frame/KpRecentFiles.h"

#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "platform/xml/KpXml.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(recentFilesLog, "kp.frame.recent")

namespace kp::frame {

namespace {
const QString kRoot = QStringLiteral("RecentUseFile");
const QString kSection = QStringLiteral("File");

// Both separators, no doubled ones, no "." steps: the form two paths are compared in.
QString comparable(const QString& path) {
    QString p = path;
    // Must come before cleanPath, which outside Windows takes a backslash for an ordinary
    // character.
    p.replace(u'\\', u'/');
    return QDir::cleanPath(p);
}
QString folderOf(const QString& path) {
    const QString p = comparable(path);
    const qsizetype slash = p.lastIndexOf(u'/');
    return slash < 0 ? QString() : p.left(slash);
}
// Compares text only: the files need not exist, and links are not resolved.
bool samePath(const QString& a, const QString& b) { return comparable(a).compare(comparable(b), Qt::CaseInsensitive) == 0; }
} // namespace

// The order is the rank: list entry i is stored under key i. writeRecentFiles indexes this list up
// to kRecentFileCount, so there must be at least that many keys.
const QStringList& recentFileKeys() {
    static const QStringList keys{QStringLiteral("FileOne"), QStringLiteral("FileTwo"), QStringLiteral("FileThree"),
                                  QStringLiteral("FileFour"), QStringLiteral("FileFive")};
    return keys;
}

QString recentFilesPath() {
    const CUIBuilder* builder = state().builder;
    if (!builder || builder->configFolder.isEmpty()) return {};
    return QDir(builder->configFolder).filePath(QStringLiteral("RecentUseFile.xml"));
}

// The answer has kRecentFileCount entries, blank ones last. An empty path, an unreadable file or
// another root element leaves the section null and gives a list of blanks.
QStringList readRecentFiles(const QString& file) {
    QStringList list;
    kp::xml::Document doc;
    const kp::xml::Result loaded = file.isEmpty() ? kp::xml::Result{} : doc.loadFile(file);
    const kp::xml::Element section =
        loaded && doc.documentElement().tagName() == kRoot ? doc.documentElement().firstChildElement(kSection)
                                                           : kp::xml::Element();
    // A file that does not exist is no event worth logging, for instance before the first save.
    if (!loaded && QFileInfo::exists(file))
        qCInfo(recentFilesLog).noquote() << "recent-file list" << file << "not readable:" << loaded.message;
    bool cleaned = false;
    for (const QString& key : recentFileKeys()) {
        if (section.isNull()) break;
        // The toolkit's exchange keeps a text as an attribute; a child element is read too.
        QString value = section.attributeOr(key, QString());
        if (value.isEmpty()) value = section.firstChildElement(key).text();
        if (value.isEmpty()) {
            // Blank slots are skipped, so later paths move up: with FileOne empty, the path in
            // FileTwo becomes entry 0.
            continue;
        }
        // Keys are read newest first, so the entry already in the list is the newer one.
        // D:/L/a.tev in FileOne makes d:/l/A.tev in FileTwo a repeat. The file itself is not
        // rewritten here.
        const bool repeated = std::any_of(list.cbegin(), list.cend(), [&](const QString& e) { return samePath(e, value); });
        if (repeated) {
            cleaned = true;
            continue;
        }
        if (list.size() < kRecentFileCount) list << value;
    }
    if (cleaned) qCInfo(recentFilesLog).noquote() << "recent-file list" << file << "held a path twice; kept the newest";
    while (list.size() < kRecentFileCount) list << QString();
    return list;
}

bool writeRecentFiles(const QString& file, const QStringList& list) {
    if (file.isEmpty()) {
        qCInfo(recentFilesLog) << "no configuration folder: the recent-file list is not stored";
        return false;
    }
    kp::xml::Document doc;
    kp::xml::Element root;
    // A readable document with the right root is reused, so its other content survives the save;
    // otherwise a fresh one replaces it.
    if (doc.loadFile(file) && doc.documentElement().tagName() == kRoot) {
        root = doc.documentElement();
    } else {
        doc = kp::xml::Document();
        root = doc.setDocumentElement(doc.createElement(kRoot));
    }
    kp::xml::Element section = root.firstChildElement(kSection);
    if (section.isNull()) section = root.appendChildElement(kSection);
    // Every slot is written, so a shorter list blanks the remaining ones and no old path stays
    // behind.
    for (int i = 0; i < kRecentFileCount; ++i) {
        const QString& key = recentFileKeys()[i];
        section.setAttribute(key, i < list.size() ? list[i] : QString());
        // One form only: a child element of the same name would be read in place of an empty attribute.
        for (kp::xml::Element child = section.firstChildElement(key); !child.isNull(); child = section.firstChildElement(key))
            section.removeChild(child);
    }
    // The folder may not exist yet. The result is not tested here; a failure shows in the save
    // below.
    QDir().mkpath(QFileInfo(file).absolutePath());
    const kp::xml::Result saved = doc.saveFile(file);
    if (!saved) qCWarning(recentFilesLog).noquote() << "recent-file list not written to" << file << saved.message;
    return bool(saved);
}

// Works on its own copy of the list. From a, b, c and two blanks, adding b gives b, a, c and two
// blanks. The old entry has to go before the new one is put in front, or the search would find the
// new one. The new spelling of the path is the one kept.
QStringList withRecentFile(QStringList list, const QString& path) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (samePath(list[i], path)) {
            list.removeAt(i);
            break;
        }
    }
    list.prepend(path);
    while (list.size() > kRecentFileCount) list.removeLast();
    return list;
}

bool isInAutoSaveFolder(const QString& path, const QString& dataFolder) {
    if (path.isEmpty() || dataFolder.isEmpty()) return false;
    return folderOf(path).compare(comparable(dataFolder + QStringLiteral("/AutoSave")), Qt::CaseInsensitive) == 0;
}

// Only builds the path; nothing is created. An empty data folder would give a path at the root,
// which is why isMailAttachmentPath rules that case out first.
QString mailAttachmentPath(const QString& dataFolder) {
    return comparable(dataFolder + QStringLiteral("/EMAILWithTev.tev"));
}

bool isMailAttachmentPath(const QString& path, const QString& dataFolder) {
    // The mail commands write the copy into the data folder's Temp folder; an
    // older frame wrote it into the data folder itself.
    return !dataFolder.isEmpty() && (samePath(path, mailAttachmentPath(dataFolder)) ||
                                     samePath(path, comparable(dataFolder + QStringLiteral("/Temp/EMAILWithTev.tev"))));
}

} // namespace kp::frame
