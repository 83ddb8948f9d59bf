/*
 * Fills the data folder's libraries once with the content that lies beside the program.
 * SeedShippedLibraries looks for the marker file, has copyMissing walk each of the two library
 * trees, and writes the marker at the end.
 */
#include "frame/young/YoungContent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(youngContentLog, "kp.frame.young.content")

namespace kp::young {

namespace {

// Copies the tree below `from` into `to`, leaving what is there; regular
// files and folders only (no links are followed out of the program folder).
int copyMissing(const QString& from, const QString& to) {
    int copied = 0;
    const QDir source(from);
    // Tested before the target is made, so a library that was not shipped leaves no empty folder
    // behind.
    if (!source.exists()) return 0;
    QDir().mkpath(to);
    for (const QFileInfo& entry : source.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            // A folder is entered even when the target already has it, so files missing deeper
            // down are still added. Only files are counted.
            copied += copyMissing(entry.absoluteFilePath(), target);
        } else if (!QFileInfo::exists(target)) {
            if (QFile::copy(entry.absoluteFilePath(), target)) {
                // The copy takes over the source's permissions, and a read-only program file would
                // otherwise give the user a library file that cannot be changed.
                QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther);
                ++copied;
            } else {
                qCWarning(youngContentLog) << "the shipped library file" << entry.absoluteFilePath() << "cannot be copied";
            }
        }
    }
    return copied;
}

} // namespace

int SeedShippedLibraries(const QString& programFolder, const QString& imageLibFolder, const QString& boutiqueFlashFolder,
                         const QString& marker) {
    // Without a marker path nothing could record that the copying was done, so nothing is copied.
    if (marker.isEmpty() || QFileInfo::exists(marker)) return 0;
    const QString shipped = QDir(programFolder).filePath(QStringLiteral("Library"));
    int copied = 0;
    if (!imageLibFolder.isEmpty()) copied += copyMissing(shipped + QStringLiteral("/ImageLib"), imageLibFolder);
    if (!boutiqueFlashFolder.isEmpty()) copied += copyMissing(shipped + QStringLiteral("/BoutiqueFlash"), boutiqueFlashFolder);
    // Written last: a run that is broken off leaves no marker, and the next one fills in what is
    // missing.
    QFile done(marker);
    if (done.open(QIODevice::WriteOnly | QIODevice::Truncate)) done.write("The shipped library content was copied here once.\n");
    qCInfo(youngContentLog) << copied << "shipped library files copied into the data folder";
    return copied;
}

} // namespace kp::young
