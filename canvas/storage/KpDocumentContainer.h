// The document container: one zip archive holding the document XML
// ("WorkSpace" > "DataManager"), the recorded commands (".cnd"), and every
// file the slides use, each under its own file name or, when that name
// clashes with another attachment's path, under the MD5 of its path.
//
// Saving is split in two so that the zip work can leave the user-interface
// thread: PrepareSave (user-interface thread) writes the XML and command
// files of a snapshot into a private working folder and lists the
// attachments; WriteSnapshot (any thread) builds the archive from them and
// puts it in place atomically. Where no attachment name clashes, the XML
// is not written as a file: its text is deflated on a thread of its own
// while the slides are written (each slide in a document of its own), and
// the commands beside its end; the archive stores those streams as they
// are, the entries the zip layer makes of the files (a large one deflated
// in pieces side by side, see kp::zip::DeflatingWriter).
#pragma once

#include "platform/xml/KpXml.h"
#include "platform/zip/KpZip.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <memory>

class CKpPresentation;
class QTemporaryDir;

namespace kp::storage {

// Save and open options of the container (bits of SaveFileOption / LoadFileOption).
constexpr int32_t kOptionsTev = 1;
constexpr int32_t kOptionsDpb = 17;
constexpr int32_t kOptionsAutoSave = 49;

struct SaveSnapshot {
    QString target;
    std::shared_ptr<QTemporaryDir> workFolder; // the XML and command files
    QStringList coreFiles;                     // always written anew
    QStringList files;                         // the attachments
    std::map<QString, QString> entryNames;     // attachment path -> clash name
    // Core files deflated while they were made, by their path in the work
    // folder (where such a file is not written).
    std::map<QString, kp::zip::DeflatedEntry> deflated;
};

// True for "dpb" in any letter case.
bool IsDualBoardPath(const QString& path);
// "tev" or "dpb" (letter case ignored).
bool IsContainerPath(const QString& path);
// The container path with ".Directory/" appended.
QString ExtractionFolderOf(const QString& containerPath);
// 32 lower-case hexadecimal digits of the MD5 of the path's UTF-8 bytes, a
// full stop and the path's extension.
QString ClashName(const QString& path);
// The paths of a sorted list whose file name (letter case ignored) occurs in
// an earlier path of the list, or is one of the reserved names.
QStringList ClashingPaths(const QStringList& sorted, const QStringList& reservedNames = {});
// "name|$|value|$|" for each tag in key order, and the reader of that text.
QString FormatTagList(const std::map<QString, QString>& tags);
std::vector<std::pair<QString, QString>> ParseTagList(const QString& text);
// Every attachment attribute below (and on) the element pointed into the folder.
void ResolveAttachmentPaths(const kp::xml::Element& element, const QString& folder);
// A copy of a read document's root without what its slides hold: the root,
// "DataManager" and its other children as they are, "Slides" with its
// attributes only. What an opened presentation keeps of its document.
kp::xml::Element DocumentHeader(const kp::xml::Element& workSpace);
// Each attachment attribute value equal to oldPath gets its file-name part
// replaced by newName.
void RenameAttachmentReferences(const kp::xml::Element& element, const QString& oldPath, const QString& newName);

// The document XML as the container stores it; the one place it is turned
// into a file and read back.
bool WriteDocumentXml(const kp::xml::Document& document, const QString& path, QString* error);
bool ReadDocumentXml(const QString& path, kp::xml::Document* document, QString* error);

// User-interface thread: the snapshot of the presentation for a save to
// `target` with the options. For an auto-save the commands are collected
// without the save flag and attachments above 5,242,880 bytes are left out.
bool PrepareSave(CKpPresentation& presentation, const QString& target, int32_t options, bool autoSave,
                 SaveSnapshot* snapshot, QString* error);
// Any thread: the archive from the snapshot, replacing `target` atomically.
// A `cancel` that turns true stops the write with `target` as it was.
bool WriteSnapshot(const SaveSnapshot& snapshot, QString* error, const std::atomic<bool>* cancel = nullptr);

namespace testing {
// Whether a save deflates the document XML and the commands on a thread of
// their own while they are written (on unless turned off), or writes them
// as files for the archive to read and deflate.
bool deflatesWhileWriting();
void setDeflatesWhileWriting(bool on);
} // namespace testing

// Reads the container into the presentation. Nothing of the presentation
// changes and no folder is left behind when the container is refused. The
// archive and its document XML are read as a long step (interfaces/KpLongSteps.h).
// `folderUsed` names the extraction folder on success.
bool OpenDocument(CKpPresentation& presentation, const QString& path, int32_t options, QString* folderUsed,
                  QString* error);

} // namespace kp::storage
