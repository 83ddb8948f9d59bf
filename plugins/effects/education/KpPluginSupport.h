// The effects plug-in's small shared routines: lookups on the open
// presentation by NetID, the document's version, the pictures handed to the
// workspace movie (slide snapshots and item pictures, PNG files in the
// frame's temp folder), the movie call text, a wait that keeps the user
// interface running, and a few text and number conversions. The conversions
// the suite shares live in helpers/ and are used from there. All run on the
// user-interface thread and keep no state.
#pragma once

#include "interfaces/IKpApplication.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpSlide.h"
#include "platform/com/KpUnknown.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <span>

struct IKpPresentation;
class QObject;
class QWidget;

namespace kp::glamorel {
class KpResetEvent;
}

namespace KpHelperSlide {
// The active slide; true when the slide list could be reached (the slide may
// still be none), false without application, presentation or slide list.
bool GetActiveSlide(IKpApplication* application, kp::ComPtr<IKpSlide>& slide);
// The active slide's NetID as decimal text; empty without one.
QString GetActiveSlideNetId(IKpApplication* application);
// The first slide of the presentation with the NetID; true when found.
bool FindSlideByNetId(IKpApplication* application, uint64_t netId, kp::ComPtr<IKpSlide>& slide);
// The first of the active slide's shown items with the NetID and its
// position; -1 when there is none or no active slide.
int32_t FindItemByNetId(IKpApplication* application, uint64_t netId, kp::ComPtr<IKpPrimitiveItem>& item);
// Writes the active slide's interaction tag (removed first when present);
// false without an active slide.
bool SetInteractiveXml(IKpApplication* application, const QString& xml);
// "Tev-Version" of the document's "DataManager": 0 when the attribute is
// missing (a document of the old format), -1 without presentation, root or
// element.
int32_t GetDocumentVersion(IKpApplication* application);
int32_t GetDocumentVersion(IKpPresentation* presentation);
// The canvas widget of a canvas window handle (the one the canvas registered
// under it in the process's window table); null for 0 or when none has it.
QWidget* FindCanvasWidget(LONG canvasWnd);
// The canvas widget of the open presentation, or null.
QWidget* CanvasWidgetOf(IKpApplication* application);
} // namespace KpHelperSlide

namespace KpHelperGraphics {
// The frame's temp folder (diverse information 5) with a closing "/";
// empty when the frame does not answer.
QString TempFolder(IKpApplication* application);
// Writes the picture to the file whole or not at all (a temporary file
// beside it renamed over it; not forced to the disk: these pictures live
// only while the workspace shows them). False on any failure.
// A file that holds the same picture already is left untouched. With
// `replaced`, a file that is replaced trades places with the new one, and
// `replaced` names the old file for the caller to remove (empty when nothing
// was replaced that way).
bool WritePictureFile(const QImage& picture, const QString& file, const char* format, int quality,
                      QString* replaced = nullptr);
// The same for bytes already encoded.
bool WriteFileBytes(const QByteArray& bytes, const QString& file, QString* replaced = nullptr);
// Saves the picture as "<number>Glamorel.png" in the temp folder (made when
// missing; the number in signed decimal, all 64 bits); its path, or empty
// when there is no picture, no folder, or the file cannot be written.
QString SaveSnapshotPng(IKpApplication* application, const QImage& picture, int64_t number);
// Paints the active slide's items with the NetIDs, in the order given (later
// ones over earlier ones), into one picture of their common box and saves it
// as "<number>.png" in the temp folder. 0 with the path and the box (x, y,
// width, height) written; E_FAIL when `rect` holds fewer than four values;
// 1 when the list is empty, an item is not on the active slide or is being
// edited, the box is empty or larger than a picture may be, or the file
// cannot be written (the path then stays empty).
HRESULT CaptureItemsToPng(IKpApplication* application, QString& path, std::span<float> rect,
                          const QList<uint64_t>& ids, int64_t number);
// Removes every picture CaptureItemsToPng wrote in this process (they are
// made again when a slide is entered): the temp folder keeps none of them
// after the slide, the lesson or the program ends.
void RemoveItemPictures();
// The side a snapshot or item picture may have at most.
inline constexpr int kMostPictureSide = 8192;
} // namespace KpHelperGraphics

namespace KpHelperFlash {
// "<invoke name="F" returntype="xml"><arguments><string>A</string></arguments></invoke>";
// neither text is escaped, so an argument that is XML nests in `string`.
QString MakeInvokeXml(const QString& function, const QString& argument);
} // namespace KpHelperFlash

namespace KpHelperSystem {
// A point in time `ms` milliseconds (at least 0) after its making, on the
// suite's monotonic clock (kp::win::currentClock(), which tests may replace).
class Deadline {
public:
    explicit Deadline(int ms);
    // Milliseconds until the deadline, rounded up; 0 once it has passed.
    qint64 remainingMs() const;
    bool hasExpired() const { return remainingMs() == 0; }

private:
    uint64_t m_endNs;
};

// Runs the thread's events until the event is signalled or the deadline has
// passed (whatever the events do meanwhile); true when the event was
// signalled. An event signalled already returns at once. With an owner (the
// object holding the event), the wait ends, false, when the owner is
// destroyed during it, and the event is not touched again.
bool WaitWithMessages(kp::glamorel::KpResetEvent& event, const Deadline& deadline, const QObject* owner = nullptr);
} // namespace KpHelperSystem

namespace KpHelperString {
// Decimal text to a signed 64-bit number; 0 when it is no such number.
int64_t StringToInt64Safe(const QString& text);
// "%f": six decimals, whatever the locale.
QString FormatFloat(float value);
// Case-sensitive comparison with a Latin-1 text.
bool EqualsAnsi(const QString& text, const char* ansi);
// Four integers separated by ",": (first << 24) | (second << 16) |
// (third << 8) | fourth, each taken modulo 256; missing numbers count 0.
uint32_t ParseColor4(const QString& text);
// Appends the non-empty parts of the text, split at any of the delimiter
// characters, to the list; how many were appended.
int TokenizeAppend(const QString& text, const QString& delimiters, QStringList& list);
} // namespace KpHelperString
