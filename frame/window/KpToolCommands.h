// The tools of the standard frame (commands 37926..38426 and the music
// block's handwriting command 42428): every named tool is announced to the
// plug-ins by its bare command name, then the frame does the few things it
// does itself - the on-screen keyboard, the screen recorder, the
// calculator, the dictionary, the handwriting text tool, the shortcuts
// popup and the user's external programs and folders (37957..38056, edited
// with ID_EDIT_TOOLS). Programs are started by an absolute path with an
// argument list, never through a shell.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>

class CKpMainFrame;
class QAction;
class QWidget;

namespace kp::frame {

class CKpMFCMainFrame;
class CommandFrame;
class KpConfigUser;

constexpr int32_t ID_EDIT_TOOLS = 37927;
constexpr int32_t ID_TOOL_SCREENKEYBOARD = 37929;
constexpr int32_t ID_TOOL_SCREENRECORDER = 37931;
constexpr int32_t ID_TOOL_HANDWRITINGRECO = 37949;
constexpr int32_t ID_TOOL_COMPUTER = 37952;
constexpr int32_t ID_TOOL_DICTIONARY = 37954;
constexpr int32_t ID_FIRST_EXTERNAL_RESOURCE = 37957;
constexpr int32_t ID_LAST_EXTERNAL_RESOURCE = 38056;
constexpr int32_t IDR_SHORTCUTS_BIN = 38057;
constexpr int32_t ID_TOOL_HANDWRITINGRECO_TOOLBARITEM = 38060;

// How the tools reach the world outside the frame (tests put recorders in
// their place). start: a program by its absolute path with its arguments
// (true when the process was created); openUrl: a folder, a document or a
// web address opened by the desktop; notice: a line the teacher reads;
// editList: the list editor over a list (false when cancelled).
struct ToolLauncher {
    std::function<bool(const QString& program, const QStringList& arguments)> start;
    std::function<bool(const QUrl& url)> openUrl;
    std::function<void(const QString& text)> notice;
    std::function<bool(QWidget* owner, const QString& title, QStringList* list)> editList;
    // Where the system's programs are looked for (systemProgramFolders()).
    QStringList programFolders;
    // A tool the frame keeps track of by the process it started (never by a
    // window title): started with its process id, asked whether that process
    // still runs, and its window brought to the front.
    std::function<bool(const QString& program, const QStringList& arguments, qint64* pid)> startTracked;
    std::function<bool(qint64 pid)> running;
    std::function<bool(qint64 pid)> raise;
    // A process of this user that runs the program file (0: none).
    std::function<qint64(const QString& program)> findRunning;
    // Ends the tool the frame started: the process of that id, only while it
    // still runs that program (endStartedProgram); true when it was asked to end.
    std::function<bool(qint64 pid, const QString& program)> end;
};
// The process-wide launcher (defaults: QProcess::startDetached, the system's folders,
// QDesktopServices::openUrl, the frame's status line, the list dialog).
ToolLauncher& toolLauncher();
// Puts the defaults back.
void resetToolLauncher();

// The calculators looked for, in order.
const QStringList& calculatorNames();
// Whether the process runs (and has not ended unreaped).
bool processRunning(qint64 pid);

// The folders searched for the system's programs, in order: never the
// current folder, never a relative one.
QStringList systemProgramFolders();
// The first of the names that is an executable file in one of the folders
// (names with a folder part are refused); empty when none is installed.
QString findSystemProgram(const QStringList& names, const QStringList& folders = systemProgramFolders());
// The screen recorder's one argument "a,b": a is 1 when the watermark
// option is "1" (any case), b when the more-formats option is.
QString screenRecorderArgument(const QString& watermarkOption, const QString& moreFormatOption);

// A process of the current user whose program file (/proc/<pid>/exe) is the
// program's canonical path; 0 when none runs it.
qint64 findRunningProgram(const QString& program);
// Whether the process of this user runs the program: its program file
// (/proc/<pid>/exe) is the program's canonical path, or, for a script, its
// interpreter runs with the script's path among its first arguments.
bool processRunsProgram(qint64 pid, const QString& program);
// Asks the process to end (SIGTERM) when it is this user's and still runs
// the program; a process that took over a freed id is left alone (the id is
// held through a pidfd from before the check to the signal). False when
// nothing was sent.
bool endStartedProgram(qint64 pid, const QString& program);

// How an external resource was opened.
enum class ResourceOpening { Started, Opened, Missing, Failed, Raised, Refused };
// Opens one entry of the external-resource list: a web address (http,
// https) or a folder by the desktop, an executable file started with no
// arguments - or, while this user already runs it, its window brought to
// the front -, any other file by the desktop; a path that does not exist is
// reported, and a Windows program (".exe", any case) is refused as it cannot
// run here. The stored text is never handed to a shell.
ResourceOpening openExternalResource(const QString& entry, ToolLauncher& launcher);

// The Tool family's handler: the bare-name notification, then the frame's own action.
void OnToolCommand(CKpMFCMainFrame& frame, int32_t id);
// Whether a tool command does something now: the frame's own tools, the
// user's existing resource entries, and the plug-in tools whose element a
// connected plug-in has put up (it takes the notification).
bool toolCommandWorks(CKpMFCMainFrame& frame, int32_t id);
// Whether a connected plug-in says it acts on the command name it is told
// by name (PluginNotify), through IKpPluginCommands.
bool pluginAnswersCommand(const CKpMainFrame* object, const QString& name);
// ID_EDIT_TOOLS: the current user's list in the list editor; on OK stored
// in the user's file and the shortcuts popup rebuilt. Nothing without a user.
void OnEditExternalResources(CKpMFCMainFrame& frame);
// The shortcuts popup (38057): an entry per resource (37957.., its file
// name) and the edit command at the end.
void FillExternalResourcePopup(CKpMFCMainFrame& frame, QAction* control);
// The same popup for any frame: owned by owner, its entries' commands handed to run.
void FillExternalResourcePopup(QWidget* owner, const std::function<void(int32_t)>& run, QAction* control);
// The edit list of any frame over owner; rebuilt runs after an OK.
void EditExternalResources(QWidget* owner, const std::function<void()>& rebuilt);
// Whether an external-resource command (an entry 37957.., the edit command,
// the shortcuts popup) does something now: the entry exists, a user is signed in.
bool ExternalResourceCommandWorks(int32_t id);
// Opens the user's entry of the command (37957..); a notice says what failed.
void OpenExternalResourceCommand(int32_t id);
// The screen recorder tool (37931) of any frame: the sibling recorder
// program Capturel when it stands in the program folder, else the frame's
// own recorder, started, or stopped and saved when it records.
void ToggleScreenRecorder(CommandFrame& commands);
// The icon of an external resource entry: the file's own (QFileIconProvider),
// else the application icon.
QIcon resourceIcon(const QString& path);

} // namespace kp::frame
