// Handing a document from a second start of the whiteboard to the instance
// that already runs, over the window-message layer.
//
// The sender finds the running frame window, sends it the path with
// WM_COPYDATA (dwData 27, a 520-byte block holding the path as zero-terminated
// UTF-16 of at most 259 characters, the rest zero), and then posts the request
// WM_APP+1000 with wParam 27 and lParam 0 that asks the frame to open it.
// The frame takes a path from another process only through
// readHandedOverPath(), which accepts nothing but an existing regular file
// with a document extension.
#pragma once

#include "platform/win/KpWindowMessages.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kp::launcher {

// The window class and the marker property of the running frame window.
inline constexpr const char* kFrameWindowClass = "TevMainFrame";
inline constexpr const char* kFrameMarkerProperty = "Tev_Brevvision";
// The single-instance mutex.
inline constexpr const char* kSingleInstanceMutex = "__BrevBoard_NameOfMutexObject__";

constexpr UINT WM_APP = 0x8000;
constexpr UINT kRequestMessage = WM_APP + 1000; // 0x83E8, the request code in wParam
constexpr WPARAM kRequestOpenDocument = 27;     // lParam 0: open the handed-over path
constexpr LPARAM kDocumentOpened = 27;          // with request 27: the titled document is open
constexpr WPARAM kRequestOfficeMode = 34;       // lParam 1
constexpr ULONG_PTR kCopyDataDocumentPath = 27;
constexpr DWORD kHandOverBytes = 520;
constexpr int kMaxHandOverChars = 259;

// Bringing a window to the front: the window receives WM_ACTIVATE with
// WA_ACTIVE, as after SetForegroundWindow, and raises itself.
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr WPARAM WA_ACTIVE = 1;

// How long a sender waits for the running frame to take the path; a frame
// that is closing or hangs must not keep the second start waiting for ever.
inline constexpr int kHandOverTimeoutMs = 5000;

// The 520-byte block for a path; nullopt for an empty path, a path longer than
// 259 UTF-16 units or one holding a zero character.
std::optional<QByteArray> handOverBlock(const QString& path);

// Why a handed-over block or path is refused.
enum class HandOverRefusal {
    None,
    WrongKind,        // dwData is not 27
    WrongSize,        // cbData is not 520, or no data
    NotTerminated,    // no zero within the first 260 characters
    BadText,          // not valid UTF-16 (a lone surrogate)
    WrongExtension,   // not .tev, .dpb or .kpe
    NotARegularFile,  // missing, a folder, a device ...
    NotAbsolute,      // relative paths mean nothing to another process
};
const char* refusalText(HandOverRefusal refusal);

// The extension rule of the command line: the part after the last full stop
// of the file name, lower-cased, is "tev", "dpb" or "kpe".
bool hasDocumentExtension(const QString& path);

// Checks a path another process handed over: absolute, a document extension,
// and an existing regular file (after links are resolved).
HandOverRefusal checkHandedOverPath(const QString& path);

// The path in a WM_COPYDATA block received by the frame, or nullopt (with the
// reason) when the block or the path is refused.
std::optional<QString> readHandedOverPath(const COPYDATASTRUCT* data, HandOverRefusal* refusal = nullptr);

// The running frame window: a window of the frame class, and when it is one
// of this process, one that carries the marker property. Null when none.
HWND findAppWindow();

enum class HandOverResult { Delivered, NoWindow, PathRefused, NotAnswered };
// Sends the path and posts the open request. Logs what went wrong.
HandOverResult handOverDocument(HWND frame, const QString& path, int timeoutMs = kHandOverTimeoutMs);
// Brings the window to the front; false when it does not exist.
bool raiseWindow(HWND frame);

} // namespace kp::launcher
