// Shared helpers of the picture and media server Stowery: its data folder,
// the reader of resource-container pictures, widget hooks chained per
// widget, the naming and temporary folders of media items, the one-time
// import of the video codec settings file and small text routines.
#pragma once

#include "platform/win/KpRegistry.h"

#include <QDateTime>
#include <QImage>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QEvent;

namespace kp::stowery {

Q_DECLARE_LOGGING_CATEGORY(lcStowery)

// The shared application-data folder followed by "Nuvaroom/" and, when the
// sub-folder is not empty, by it and a separator; created with its parents.
// Empty when it cannot be created.
QString GetDataFolder(const QString& subFolder);

// The program folder (of the running program) followed by a separator.
QString ProgramFolderWithSeparator();

// --- resource containers ------------------------------------------------------------
// A container: the 12-byte tag "TEVRESOURCE\0", bytes 12..31 not read, the
// version "1" and a zero byte at 32, 94 bytes not read, then from byte 128
// a picture file whose first min(size, 1024) bytes are scrambled byte by
// byte (see docs/resource-container.md).
constexpr int kContainerHeader = 128;
constexpr int kScrambledSpan = 1024;
uint8_t ScrambleByte(uint8_t plain);
uint8_t UnscrambleByte(uint8_t scrambled);
// The container's bytes for a picture file's bytes (used by the tools that
// make containers and by tests).
QByteArray MakeTevResource(const QByteArray& picture);
// The picture of a container file; a null image when the file is no
// container (short, wrong tag or version) or its payload does not decode.
// The payload is decoded under Qt's image allocation limit.
QImage LoadTevResourceImage(const QString& path);
// The unscrambled payload of a container, or nothing.
std::optional<QByteArray> ReadTevResourcePayload(const QString& path);

// --- names and folders of media items -----------------------------------------------
// "%d%d%d%d%d%d_%d.jpg" of year, month, day, hour, minute, second (no zero
// padding) and the item's id.
QString MakeTimeStampJpgName(const QDateTime& when, uint32_t itemId);
// The item temp folder for an item's base folder: base + "Temp/" when the
// base is set; otherwise the server's "Temp" data folder, which becomes the
// base (returned as it is).
QString GetItemTempFolder(QString& baseFolder);
// A stored path beginning with ".\" (or "./") inside the item temp folder.
// Nothing when the rest would leave that folder (".." parts, an absolute
// rest): the caller logs and shows its default.
std::optional<QString> ResolveTempRelativePath(const QString& path, QString& baseFolder);
// A file path a media item reads from a lesson (its clip or movie, or its
// still picture). The ".\" form is taken inside the item temp folder as
// ResolveTempRelativePath does; any other path must be absolute, have no
// ".." part (with either separator) and name a regular file that `isOfKind`
// accepts (a clip by its name, a movie whose header reads, a picture that
// decodes). Anything else names a file outside the lesson: nothing, with a
// log line naming `what`. An empty path stays empty (no file stored).
std::optional<QString> ResolveStoredMediaPath(const QString& path, QString& baseFolder, const char* what,
                                              const std::function<bool(const QString&)>& isOfKind);
// Whether the name ends in the extension of a clip or a sound the media
// items play (compared ignoring case).
bool IsMediaClipName(const QString& path);
// Whether the file's bytes are a picture Qt reads (its header only).
bool IsPictureFile(const QString& path);
// True for a bare file name: not empty, not "." or "..", no separator.
bool IsBareFileName(const QString& name);
// A peer's file name as it may stand in a stored item: a bare name, or a
// bare name in the network folder "Temp" below the data folder (the form
// the canvas's network channel sends), with forward slashes; nothing for
// any other (".." parts, absolute or nested paths).
std::optional<QString> PeerFileName(const QString& stored);

// --- the video codec settings ------------------------------------------------------
// Imports a ".reg" settings file into the current user's hive once per
// process (a missing file leaves the flag clear so a later call tries again).
void ImportRegFileOnce(const QString& path);
// The import itself (no once-flag): answers false when the file cannot be
// opened. Key lines "[HKEY_CURRENT_USER\...]", value lines "name"="text" or
// "name"=dword:hex; a value line after a key that could not be made stops
// the reading, one before any key line writes nothing.
bool ImportRegFile(const QString& path, kp::win::RegistryHive& hive);
// "ffdshow.reg" beside the program, once per process.
void ImportFfdshowRegFile();
// For tests: forget that the import ran.
void ResetRegImportFlag();

// --- small routines ----------------------------------------------------------------
int64_t StringToInt64Safe(const QString& text);
// The first four comma-separated numbers as alpha, red, green, blue; fewer
// numbers leave the missing channels 0 (alpha 255 when none is given).
uint32_t ParseColorARGB(const QString& text);

// --- widget hooks ----------------------------------------------------------------------
// One hook on one widget, as an event filter: the hook installed last sees
// an event first and passes it on (WindowProc's base) to the hook installed
// before it, and at the end to the widget itself. Removing a hook keeps the
// others; the widget's destruction removes them all.
class CSubclassWnd : public QObject {
public:
    CSubclassWnd();
    ~CSubclassWnd() override;
    // A widget: hooks it (from another widget first). Null: unhooks. TRUE always.
    bool HookWindow(QObject* window);
    QObject* hookedWindow() const { return m_window; }
    // The hook's view of an event: true stops it. The base passes it on.
    virtual bool WindowProc(QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QObject> m_window;  // cleared by the widget's destruction
};

} // namespace kp::stowery
