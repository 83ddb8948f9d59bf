// The list of recently used documents, kept in "RecentUseFile.xml" of the
// configuration folder: section "File" with the five texts "FileOne" (the
// most recent) to "FileFive". The file is the truth: every update reloads
// it first, so the frame's file operations and the main-frame object's
// document events never lose each other's entries.
#pragma once

#include <QString>
#include <QStringList>

namespace kp::frame {

constexpr int kRecentFileCount = 5;
// The command whose popup lists the recent files.
constexpr int32_t ID_KP_FILE_RECENT_USE = 35377;

// The property names in file order.
const QStringList& recentFileKeys();

// The file of the frame (the UI builder's configuration folder), empty
// without a builder.
QString recentFilesPath();

// Reads the list: always five texts, the used ones first. A missing or
// unreadable file reads as five empty texts. Empty entries between used
// ones and repeated entries (same path without regard to case; the first,
// most recent one stays) are dropped with a log line.
QStringList readRecentFiles(const QString& file);
// Stores the first five texts (fewer are padded with empty texts) over the
// file's section "File"; the file's other content stays. False (with a log
// line) when it cannot be written.
bool writeRecentFiles(const QString& file, const QStringList& list);

// One use of a path: the first entry equal to it without regard to case
// goes, the path goes to the front, and five entries are kept.
QStringList withRecentFile(QStringList list, const QString& path);

// The path's folder is the data folder's "AutoSave" folder (either
// separator, without regard to case).
bool isInAutoSaveFolder(const QString& path, const QString& dataFolder);
// The path is the attachment that the mail commands save before mailing
// ("EMAILWithTev.tev" in the data folder's Temp folder, or in the data folder).
bool isMailAttachmentPath(const QString& path, const QString& dataFolder);
// The attachment file of the data folder.
QString mailAttachmentPath(const QString& dataFolder);

} // namespace kp::frame
