// Window messages between windows of one process and of different processes.
//
// A window here is a handle with a class name, a title, properties and a
// window procedure; it belongs to the thread that created it, and its
// procedure always runs on that thread's Qt event loop. Messages keep their
// Windows numbers and meanings:
//  - SendMessage runs the procedure and answers its result; the procedure may
//    answer early with ReplyMessage. From another thread or process the caller
//    waits for the answer (SendMessageTimeout: at most the given time).
//  - PostMessage queues the message and returns at once.
//  - WM_COPYDATA carries a block of bytes; the receiver sees a COPYDATASTRUCT.
//  - FindWindow finds a window by class name and/or title in this process and
//    in every other process of the same user.
//
// Between processes, every process that has a window listens on a Unix
// socket in an owner-only folder of the user's runtime folder; each message is
// one packet. A peer is served only when its user id passes the peer check
// (the same user unless a test installs another check), and every packet is
// checked against its own length before anything in it is used.
//
// The layer lives in one shared library (libkp_win_messages.so), so a program
// and the modules it loads share one window table and one socket: the
// launcher finds, titles and posts to the frame window the frame module made.
#pragma once

#include "platform/win/KpWinTypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <sys/types.h>

struct HWND__;
using HWND = HWND__*;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using DWORD_PTR = uintptr_t;
using ULONG_PTR = uintptr_t;

constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_USER = 0x0400;

// Flags of SendMessageTimeout (only the waiting limit matters here).
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

struct COPYDATASTRUCT {
    ULONG_PTR dwData = 0;
    DWORD cbData = 0;
    void* lpData = nullptr;
};

namespace kp::win {

using WindowProc = std::function<LRESULT(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)>;

// Largest WM_COPYDATA block carried between processes.
constexpr DWORD kMaxCopyDataBytes = 60000;

// Creates a window owned by the calling thread (which must run a Qt event
// loop for messages from elsewhere to arrive). Null without a procedure.
KP_EXPORT HWND CreateMessageWindow(const QString& className, const QString& title, WindowProc proc);
// Destroys a window of this process; messages still queued for it are dropped.
KP_EXPORT bool DestroyWindow(HWND hwnd);
// True while the window exists (asks the owning process for another's window).
KP_EXPORT bool IsWindow(HWND hwnd);

KP_EXPORT bool SetWindowText(HWND hwnd, const QString& title);
// The title (also of another process's window); empty when there is none.
KP_EXPORT QString GetWindowText(HWND hwnd);
KP_EXPORT QString GetClassName(HWND hwnd);

// Properties of a window of this process.
KP_EXPORT bool SetProp(HWND hwnd, const QString& name, quintptr value);
KP_EXPORT quintptr GetProp(HWND hwnd, const QString& name);
KP_EXPORT quintptr RemoveProp(HWND hwnd, const QString& name);

// The first window whose class name and title match; an empty text matches
// any. Windows of this process come first. Null when none matches.
KP_EXPORT HWND FindWindow(const QString& className, const QString& title);

// The process id of the window's process (0 for an invalid handle).
KP_EXPORT DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

KP_EXPORT LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Nonzero when the message was delivered and answered within timeoutMs; the
// answer goes to *result. 0 on time-out or for a window that does not exist.
KP_EXPORT LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags,
                           UINT timeoutMs, DWORD_PTR* result);
// False when the window does not exist or its queue cannot take the message.
KP_EXPORT bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Inside a procedure running for a sent message: answers the sender now.
// False outside a sent message or when it was answered already.
KP_EXPORT bool ReplyMessage(LRESULT result);
// True inside a procedure running for a message sent from another thread or process.
KP_EXPORT bool InSendMessage();
// True inside a procedure running for a message (sent or posted) that came
// from another process: only outside one may a parameter be taken as an
// address of this process.
KP_EXPORT bool InMessageFromOtherProcess();

// SendMessage that also tells whether the procedure answered with
// ReplyMessage (replied) or only returned (its return value is the answer).
struct SendOutcome {
    bool delivered = false; // the window existed and the procedure ran in time
    bool replied = false;   // the procedure called ReplyMessage
    LRESULT result = 0;
};
// timeoutMs < 0 waits without limit.
KP_EXPORT SendOutcome SendMessageEx(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, int timeoutMs);

// The check applied to the user id of every peer process (both when it
// connects and when this process connects to it). The default accepts only
// this process's own user; null restores it.
using PeerUidCheck = std::function<bool(uid_t peerUid, uid_t ownUid)>;
KP_EXPORT void setPeerUidCheck(PeerUidCheck check);

// The folder of the per-process sockets (owner-only, below the runtime folder).
KP_EXPORT QString messageFolder();
// Stops listening for other processes and forgets connections; the next
// window created starts again (with the runtime folder of that moment).
KP_EXPORT void shutdownMessageBus();
// The path of this process's listening socket; empty while other processes
// cannot reach its windows (no window made yet, or the runtime folder cannot
// be used). The socket file is removed at shutdownMessageBus and at exit.
KP_EXPORT QString messageBusSocketPath();

// Counters for diagnosis and tests.
struct MessageBusStats {
    uint64_t packetsIn = 0;
    uint64_t rejectedPackets = 0; // malformed or unknown packets dropped
    uint64_t rejectedPeers = 0;   // connections refused by the peer check
    uint64_t droppedPeers = 0;    // connections dropped (not reading, errors)
};
KP_EXPORT MessageBusStats messageBusStats();

} // namespace kp::win
