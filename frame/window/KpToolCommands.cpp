/*
 * Carries out the tool commands: starting installed programs, opening the user's external
 * resources, toggling the screen recorder, switching to handwriting and telling the plug-ins.
 * OnToolCommand is the way in, and toolCommandWorks tells beforehand whether a command would do
 * something. Programs, web addresses and notices go through the one shared ToolLauncher, whose
 * functions can be replaced. The resource list belongs to the current user, and a command id is a
 * position in it, so the popup, the opening and the editing of entries must count alike.
 */
#include "frame/window/KpToolCommands.h"
#include "platform/ui/KpWindowStacking.h"

#include "frame/KpCommandNames.h"
#include "frame/KpConfigUser.h"
#include "frame/KpMainFrame.h"
#include "frame/LanguageManager.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/window/KpMFCMainFrame.h"
#include "frame/window/StandardFrameCommands.h"
#include "interfaces/KpToolModuleIds.h"
#include "interfaces/IKpItemTextBox.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPluginCommands.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "platform/ui/KpEditListDialog.h"

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QLoggingCategory>
#include <QFileIconProvider>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

namespace {

bool editListDialog(QWidget* owner, const QString& title, QStringList* list) {
    return kp::ui::EditListDialog(owner, title, list);
}

ToolLauncher defaultLauncher() {
    ToolLauncher l;
    // Started detached, so the program goes on running when this application ends.
    l.start = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    l.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    // Without a standard frame there is nowhere to show a notice, so it goes to the log.
    l.notice = [](const QString& text) {
        if (CKpMFCMainFrame* frame = CKpMFCMainFrame::standardFrame()) frame->ShowNotice(text);
        else qCInfo(frameWindowLog).noquote() << text;
    };
    l.editList = &editListDialog;
    l.programFolders = systemProgramFolders();
    // Also hands back the process id, which running, raise and end take later.
    l.startTracked = [](const QString& program, const QStringList& arguments, qint64* pid) {
        return QProcess::startDetached(program, arguments, QString(), pid);
    };
    l.running = &processRunning;
    l.raise = [](qint64 pid) { return kp::ui::desktopStacking().activateWindowOf(pid); };
    l.findRunning = &findRunningProgram;
    l.end = &endStartedProgram;
    return l;
}

// Asked for anew at each use, since the builder or its user may be absent; callers must expect
// null.
KpConfigUser* currentUser() {
    CUIBuilder* builder = state().builder;
    return builder ? builder->currentUser() : nullptr;
}

// The resource entry of a command id (null when the user has no such entry).
const QString* resourceEntryOf(int32_t id) {
    const KpConfigUser* user = currentUser();
    // The first id of the range is entry 0. The pointer returned leads into the user's own list,
    // so it holds only until that list changes.
    const int index = id - ID_FIRST_EXTERNAL_RESOURCE;
    if (!user || index < 0 || index >= user->externalResource.size()) return nullptr;
    return &user->externalResource.at(index);
}

QString programLabel(int32_t id) {
    QString text, tip;
    LoadCommandString(&text, &tip, id);
    return text.isEmpty() ? GetCommandNameById(id) : text;
}

// Starts the first installed program of the names that starts; a notice when none is installed or none started.
bool startSystemProgram(int32_t id, const QStringList& names) {
    ToolLauncher& launcher = toolLauncher();
    bool found = false;
    for (const QString& name : names) {
        // Looked up one name at a time: given the whole list, findSystemProgram would stop at the
        // first installed program, and the next name would get no chance when that one does not
        // start.
        const QString program = findSystemProgram({name}, launcher.programFolders);
        if (program.isEmpty()) continue;
        found = true;
        if (launcher.start && launcher.start(program, {})) return true;
        qCInfo(frameWindowLog).noquote() << "tool" << id << ":" << program << "did not start";
    }
    // found separates the two failures: installed but not starting, or not installed, where the
    // notice lists the names tried.
    if (launcher.notice)
        launcher.notice(found ? QStringLiteral("%1 could not be started.").arg(programLabel(id))
                              : QStringLiteral("%1: no program for it is installed (%2).")
                                    .arg(programLabel(id), names.join(QStringLiteral(", "))));
    return false;
}

void startScreenRecorderTool(CKpMFCMainFrame& frame) {
    ToggleScreenRecorder(commandFrameOf(frame));
    // Updated after the toggle, because only then is it settled whether the frame's recorder runs.
    frame.updateRecordingIndicator();
}

void switchToHandwriting(CKpMFCMainFrame& frame) {
    IKpPresentation* p = frame.currentPresentation();
    kp::ComPtr<IKpModules> modules;
    // Does nothing when no presentation is open or it gives no modules.
    if (!p || FAILED(p->get_Modules(modules.put())) || !modules) return;
    modules->ProcessSwitchModule(kp::modules::kModuleText, 0, KpVariant(QStringLiteral("first")), -1);
}

void recogniseIntoToolbarItem(CKpMFCMainFrame& frame) {
    IKpPrimitiveItem* item = commandFrameOf(frame).toolbarItem();
    kp::ComPtr<IKpItemTextBox> text;
    // An item that is not a text box fails this query and is left as it is.
    if (!item || FAILED(item->QueryInterface(kp::iidOf<IKpItemTextBox>(), text.putVoid())) || !text) return;
    text->PutString(QStringLiteral("second"));
}

// An entry as a notice names it: a stored path of any length is cut short.
QString shownEntry(const QString& entry) {
    constexpr qsizetype kMost = 260;
    // An entry of 260 characters is shown whole; one of 300 becomes its first 260 and an ellipsis,
    // 261 in all.
    return entry.size() <= kMost ? entry : entry.left(kMost) + QChar(0x2026);
}

void openResourceCommand(int32_t id) {
    const QString* entry = resourceEntryOf(id);
    ToolLauncher& launcher = toolLauncher();
    if (!entry) {
        qCInfo(frameWindowLog) << "external resource" << id << "is not in the user's list";
        return;
    }
    // Success is silent; the other results each have a notice, so that the user learns why nothing
    // opened.
    switch (openExternalResource(*entry, launcher)) {
    case ResourceOpening::Started: case ResourceOpening::Opened: case ResourceOpening::Raised: return;
    case ResourceOpening::Refused:
        if (launcher.notice)
            launcher.notice(QStringLiteral("%1 is a Windows program; it cannot run here.").arg(shownEntry(*entry)));
        return;
    case ResourceOpening::Missing:
        if (launcher.notice) launcher.notice(QStringLiteral("The resource %1 does not exist.").arg(shownEntry(*entry)));
        return;
    case ResourceOpening::Failed:
        if (launcher.notice) launcher.notice(QStringLiteral("The resource %1 could not be opened.").arg(shownEntry(*entry)));
        return;
    }
}

// The tools OnToolCommand handles itself. A tool added to its switch belongs here too, or
// toolCommandWorks will make it depend on a plug-in.
bool isOwnTool(int32_t id) {
    switch (id) {
    case ID_TOOL_SCREENKEYBOARD: case ID_TOOL_SCREENRECORDER: case ID_TOOL_HANDWRITINGRECO: case ID_TOOL_COMPUTER:
    case ID_TOOL_DICTIONARY: case IDR_SHORTCUTS_BIN: case ID_EDIT_TOOLS:
        return true;
    default:
        return false;
    }
}

// A connected plug-in that says it acts on the command (IKpPluginCommands).
bool anyPluginAnswers(const CKpMainFrame* object, const QString& name) {
    IKpPluginMgr* manager = object ? object->pluginManager() : nullptr;
    kp::ComPtr<IKpPlugins> plugins;
    LONG count = 0;
    if (!manager || FAILED(manager->get_Plugins(plugins.put())) || !plugins || FAILED(plugins->get_Count(&count)))
        return false;
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPlugin> plugin;
        // Compared with S_OK rather than tested with FAILED, so a success code such as S_FALSE is
        // skipped as well.
        if (plugins->get_pLugin(i, plugin.put()) != S_OK || !plugin) continue;
        VARIANT_BOOL answers = VARIANT_FALSE;
        // A plug-in without this interface is passed over. One plug-in answering VARIANT_TRUE
        // settles the question and ends the loop.
        if (kp::ComPtr<IKpPluginCommands> commands = kp::query<IKpPluginCommands>(plugin.get());
            commands && SUCCEEDED(commands->AnswersCommand(name, &answers)) && answers == VARIANT_TRUE)
            return true;
    }
    return false;
}

} // namespace

// The order is the preference: startSystemProgram tries them from the left.
const QStringList& calculatorNames() {
    static const QStringList names{QStringLiteral("galculator"), QStringLiteral("gnome-calculator"), QStringLiteral("kcalc")};
    return names;
}

bool processRunning(qint64 pid) {
    if (pid <= 0) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    // "pid (name) state ...": the state follows the last ")"; Z and X have ended.
    const QByteArray line = stat.readAll();
    // The name may itself hold spaces and brackets, so the last ")" is searched. In "812 (a) b) S"
    // it stands at index 9 and the state S at 11.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size()) return false;
    const char state = line.at(close + 2);
    // An ended process keeps its /proc entry as a zombie until its parent collects it, so the file
    // being there is not enough.
    return state != 'Z' && state != 'X';
}

bool pluginAnswersCommand(const CKpMainFrame* object, const QString& name) { return anyPluginAnswers(object, name); }

// Built on the first call and shared from then on. The reference lets callers replace single
// functions, and everyone sees the change.
ToolLauncher& toolLauncher() {
    static ToolLauncher launcher = defaultLauncher();
    return launcher;
}

// Assigns into the same object, so references taken earlier stay valid.
void resetToolLauncher() { toolLauncher() = defaultLauncher(); }

// A fixed list searched from the left; the PATH variable is not consulted.
QStringList systemProgramFolders() {
    return {QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin")};
}

// Names are the outer loop: an earlier name in the last folder wins over a later name in the
// first. The result is empty when nothing matches.
QString findSystemProgram(const QStringList& names, const QStringList& folders) {
    for (const QString& name : names) {
        // Only a plain file name is taken; a separator or ".." would lead out of the folders
        // given.
        if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u"." || name == u"..") continue;
        for (const QString& folder : folders) {
            // A relative folder would depend on the current directory.
            if (!QDir::isAbsolutePath(folder)) continue;
            const QFileInfo file(QDir(folder).filePath(name));
            if (file.isFile() && file.isExecutable()) return file.absoluteFilePath();
        }
    }
    return {};
}

QString screenRecorderArgument(const QString& watermark, const QString& moreFormat) {
    // Only the text "1" switches an option on. "1" and "0" give "1,0"; a text such as "true"
    // counts as 0.
    auto on = [](const QString& v) { return v.compare(u"1", Qt::CaseInsensitive) == 0 ? u'1' : u'0'; };
    return QString(on(watermark)) + u',' + on(moreFormat);
}

qint64 findRunningProgram(const QString& program) {
    // The exe link in /proc names the resolved file, so a program reached through a symbolic link
    // must be resolved too or it would not match. A file that does not exist gives an empty path
    // and the answer 0.
    const QString wanted = QFileInfo(program).canonicalFilePath();
    if (wanted.isEmpty()) return 0;
    const uint me = uint(::getuid());
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : pids) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        // /proc also holds folders that are not processes; their names are not numbers. This
        // application itself is never the answer.
        if (!number || pid <= 0 || pid == QCoreApplication::applicationPid()) continue;
        const QString folder = QStringLiteral("/proc/") + name;
        // Only this user's processes: another user's program is never raised.
        if (QFileInfo(folder).ownerId() != me) continue;
        // The link reads as empty when the process has just ended. A script is not found here,
        // since its link names the interpreter.
        const QString exe = QFileInfo(folder + QStringLiteral("/exe")).symLinkTarget();
        if (!exe.isEmpty() && exe == wanted) return pid;
    }
    return 0;
}

bool processRunsProgram(qint64 pid, const QString& program) {
    const QString wanted = QFileInfo(program).canonicalFilePath();
    if (pid <= 0 || wanted.isEmpty() || !processRunning(pid)) return false;
    const QString folder = QStringLiteral("/proc/%1").arg(pid);
    if (QFileInfo(folder).ownerId() != uint(::getuid())) return false;
    if (QFileInfo(folder + QStringLiteral("/exe")).symLinkTarget() == wanted) return true;
    // A script runs as its interpreter: "interpreter [option] script ...".
    QFile script(wanted);
    // A binary is judged by its exe link alone. Only a file that begins with "#!" goes on to the
    // command line, so a viewer that was merely given the path of a binary does not count as
    // running it.
    if (!script.open(QIODevice::ReadOnly) || script.read(2) != "#!") return false;
    QFile commandLine(folder + QStringLiteral("/cmdline"));
    if (!commandLine.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> arguments = commandLine.readAll().split('\0');
    // Argument 0 is the interpreter, so 1 and 2 are compared: in "sh -e /opt/tool" the script is
    // argument 2, in "sh /opt/tool" argument 1.
    for (qsizetype i = 1; i < std::min<qsizetype>(arguments.size(), 3); ++i)
        if (!arguments[i].isEmpty() && QFileInfo(QString::fromLocal8Bit(arguments[i])).canonicalFilePath() == wanted)
            return true;
    return false;
}

bool endStartedProgram(qint64 pid, const QString& program) {
    // kill() takes 0 and negative ids as process groups, which would reach far more than one
    // program.
    if (pid <= 0 || pid == QCoreApplication::applicationPid()) return false;
    // The pidfd names this one process: should it end and its id go to
    // another between the check and the signal, the signal goes nowhere.
    const int handle = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    // Checked after the handle is opened, so that the process checked is the one the handle names.
    const bool runs = processRunsProgram(pid, program);
    bool sent = false;
    // A negative handle means no pidfd could be had, and plain kill() is used. SIGTERM is a
    // request: true says that it was sent, not that the program has ended.
    if (runs) sent = handle >= 0 ? ::syscall(SYS_pidfd_send_signal, handle, SIGTERM, nullptr, 0) == 0
                                 : ::kill(pid_t(pid), SIGTERM) == 0;
    if (handle >= 0) ::close(handle);
    if (!runs) qCInfo(frameWindowLog) << "process" << pid << "no longer runs" << program << ": left alone";
    return sent;
}

// The order of the tests decides: web address, missing path, Windows program, program to run, and
// whatever remains goes to the desktop's own handler.
ResourceOpening openExternalResource(const QString& entry, ToolLauncher& launcher) {
    const QString text = entry.trimmed();
    if (text.isEmpty()) return ResourceOpening::Missing;
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https"))
        return launcher.openUrl && launcher.openUrl(url) ? ResourceOpening::Opened : ResourceOpening::Failed;
    // Stored paths may carry backslashes; only absolute paths are taken, so nothing is looked up in the current folder.
    const QString path = QDir::cleanPath(QString(text).replace(u'\\', u'/'));
    const QFileInfo file(path);
    if (!QDir::isAbsolutePath(path) || !file.exists()) return ResourceOpening::Missing;
    // Tested before the executable bit, as an .exe file may carry that bit and would otherwise be
    // started.
    if (file.isFile() && file.suffix().compare(u"exe", Qt::CaseInsensitive) == 0) return ResourceOpening::Refused;
    // Folders usually have the execute permission as well, so isFile keeps them for the desktop to
    // open.
    if (file.isFile() && file.isExecutable()) {
        // A program this user runs already comes to the front instead of starting again
        // (one without a window is left as it is).
        if (const qint64 pid = launcher.findRunning ? launcher.findRunning(file.absoluteFilePath()) : 0; pid > 0) {
            if (launcher.raise && !launcher.raise(pid))
                qCInfo(frameWindowLog) << "the running program" << pid << "has no window to bring forward";
            // Raised is returned even when no window came forward; the program is running, and a
            // second copy is not wanted.
            return ResourceOpening::Raised;
        }
        return launcher.start && launcher.start(file.absoluteFilePath(), {}) ? ResourceOpening::Started
                                                                              : ResourceOpening::Failed;
    }
    return launcher.openUrl && launcher.openUrl(QUrl::fromLocalFile(file.absoluteFilePath())) ? ResourceOpening::Opened
                                                                                            : ResourceOpening::Failed;
}

void ToggleScreenRecorder(CommandFrame& commands) {
    const QString folder = programFolder();
    // An empty folder name would make QDir mean the current directory, so a path stands in for it.
    const QFileInfo own(QDir(folder.isEmpty() ? QStringLiteral("/nonexistent") : folder).filePath(QStringLiteral("Capturel")));
    if (!folder.isEmpty() && own.isFile() && own.isExecutable()) {
        const QString argument = screenRecorderArgument(commands.queryOption(QStringLiteral("BO_Capturel_Enable_WaterMark")),
                                                        commands.queryOption(QStringLiteral("BO_Capturel_More_Format")));
        ToolLauncher& launcher = toolLauncher();
        // A failed start is only logged; the frame's own recorder does not take over.
        if (!launcher.start || !launcher.start(own.absoluteFilePath(), {argument}))
            qCInfo(frameWindowLog).noquote() << own.absoluteFilePath() << "did not start";
        return;
    }
    // The frame's own recorder: pressed again while it records, it stops and offers the video.
    if (commands.screenRecording()) commands.stopScreenRecorder();
    else commands.startScreenRecorder();
}

void OnToolCommand(CKpMFCMainFrame& frame, int32_t id) {
    // The editing command and the resource entries return before the plug-ins are notified; they
    // concern the user's list alone.
    if (id == ID_EDIT_TOOLS) {
        OnEditExternalResources(frame);
        return;
    }
    if (id >= ID_FIRST_EXTERNAL_RESOURCE && id <= ID_LAST_EXTERNAL_RESOURCE) {
        openResourceCommand(id);
        return;
    }
    // The plug-ins hear the command by its bare name first (no plug-in prefix).
    if (const QString name = GetCommandNameById(id); !name.isEmpty()) frame.firePluginNotify(pluginExecute, name);
    // Whatever the plug-ins did with the notification, the tools below still run.
    switch (id) {
    case ID_TOOL_SCREENKEYBOARD:
        startSystemProgram(id, {QStringLiteral("onboard")});
        return;
    case ID_TOOL_SCREENRECORDER:
        startScreenRecorderTool(frame);
        return;
    case ID_TOOL_HANDWRITINGRECO:
        switchToHandwriting(frame);
        return;
    case ID_TOOL_COMPUTER:
        startSystemProgram(id, calculatorNames());
        return;
    case ID_TOOL_DICTIONARY:
        startSystemProgram(id, {QStringLiteral("goldendict")});
        return;
    case IDR_SHORTCUTS_BIN:
        commandFrameOf(frame).trackPopupAtCursor(IDR_SHORTCUTS_BIN);
        return;
    case ID_TOOL_HANDWRITINGRECO_TOOLBARITEM:
        recogniseIntoToolbarItem(frame);
        return;
    default:
        return; // the plug-in that owns the tool acts on the notification
    }
}

bool toolCommandWorks(CKpMFCMainFrame& frame, int32_t id) {
    // These depend on the current user's list and not on a plug-in.
    if ((id >= ID_FIRST_EXTERNAL_RESOURCE && id <= ID_LAST_EXTERNAL_RESOURCE) || id == ID_EDIT_TOOLS || id == IDR_SHORTCUTS_BIN)
        return ExternalResourceCommandWorks(id);
    // True even when the program is not installed; pressing the button then brings the notice from
    // startSystemProgram.
    if (isOwnTool(id) || id == ID_TOOL_HANDWRITINGRECO_TOOLBARITEM) return true;
    // A plug-in's tool works once a connected plug-in has put up the tool's
    // element or says it acts on the command.
    const QString name = GetCommandNameById(id);
    const CKpMainFrame* object = state().mainFrame;
    // Plug-ins know a command by its name, so an id without one cannot be theirs. The query of
    // every plug-in comes last, after the cheaper tests.
    return !name.isEmpty() && frame.pluginsConnected() && object &&
           (object->pluginElementProxy(name) || anyPluginAnswers(object, name));
}

void OnEditExternalResources(CKpMFCMainFrame& frame) {
    CKpMFCMainFrame* target = &frame;
    // The callback runs before EditExternalResources returns and is not kept, so the captured
    // frame pointer is used only during this call.
    EditExternalResources(frame.window(), [target] { target->RefreshCommandPopup(IDR_SHORTCUTS_BIN); });
}

void EditExternalResources(QWidget* owner, const std::function<void()>& rebuilt) {
    KpConfigUser* user = currentUser();
    ToolLauncher& launcher = toolLauncher();
    if (!user || !launcher.editList) return;
    // The dialog edits a copy, so cancelling leaves the user's list untouched.
    QStringList working = user->externalResource;
    QString title, tip;
    LoadCommandString(&title, &tip, 29186);
    if (title.isEmpty()) title = QStringLiteral("Customize the resource path");
    if (!launcher.editList(owner, title, &working)) return;
    user->externalResource = working;
    // When saving fails the new list still holds in memory, and the popup is rebuilt from it.
    if (!user->Save()) qCWarning(frameWindowLog) << "the external resources could not be stored in the user's file";
    if (rebuilt) rebuilt();
}

bool ExternalResourceCommandWorks(int32_t id) {
    // With three entries the first three ids of the range work and the fourth does not.
    if (id >= ID_FIRST_EXTERNAL_RESOURCE && id <= ID_LAST_EXTERNAL_RESOURCE) return resourceEntryOf(id) != nullptr;
    if (id == ID_EDIT_TOOLS || id == IDR_SHORTCUTS_BIN) return currentUser() != nullptr;
    return false;
}

void OpenExternalResourceCommand(int32_t id) { openResourceCommand(id); }

QIcon resourceIcon(const QString& path) {
    // A file without an icon of its own (or one that is gone) shows the application icon.
    static const QIcon application = [] {
        // Looked up once, on the first call; the theme's icon is preferred to the general file
        // icon.
        QIcon themed = QIcon::fromTheme(QStringLiteral("application-x-executable"));
        return themed.isNull() ? QFileIconProvider().icon(QAbstractFileIconProvider::File) : themed;
    }();
    const QFileInfo file(path);
    // Expects forward slashes: a stored path with backslashes is not absolute here and would get
    // the application icon, so the popup converts it first.
    if (!QDir::isAbsolutePath(path) || !file.exists()) return application;
    const QIcon icon = QFileIconProvider().icon(file);
    return icon.isNull() ? application : icon;
}

void FillExternalResourcePopup(CKpMFCMainFrame& frame, QAction* control) {
    CKpMFCMainFrame* target = &frame;
    FillExternalResourcePopup(frame.window(), [target](int32_t id) { target->OnFrameCommand(id); }, control);
}

void FillExternalResourcePopup(QWidget* owner, const std::function<void(int32_t)>& run, QAction* control) {
    if (!control) return;
    QMenu* menu = control->menu();
    // The menu and its connection are made on the first call only; a connection per call would
    // refill the popup several times at each opening. The handler holds a copy of run, because the
    // caller's function may be gone by then.
    if (!menu) {
        menu = new QMenu(owner);
        menu->setObjectName(QStringLiteral("ShortcutsPopup"));
        control->setMenu(menu);
        // The list is the current user's: read again each time the popup opens.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [owner, run, control] { FillExternalResourcePopup(owner, run, control); });
    }
    // Deletes the old entries together with their connections, as the menu owns them.
    menu->clear();
    const KpConfigUser* user = currentUser();
    const QStringList entries = user ? user->externalResource : QStringList();
    // Entries beyond the id range get no menu item, since their ids would belong to other
    // commands.
    for (int i = 0; i < entries.size() && ID_FIRST_EXTERNAL_RESOURCE + i <= ID_LAST_EXTERNAL_RESOURCE; ++i) {
        const QString path = QString(entries.at(i)).replace(u'\\', u'/');
        // A path that ends in a slash has no file name, so the whole path is shown.
        const QString name = QFileInfo(path).fileName();
        QAction* entry = menu->addAction(resourceIcon(path), shownEntry(name.isEmpty() ? path : name));
        entry->setToolTip(shownEntry(entries.at(i)));
        // The id is the position, counted as in resourceEntryOf; pressing the item opens what
        // stands there at that moment.
        const int32_t id = ID_FIRST_EXTERNAL_RESOURCE + i;
        entry->setData(id);
        QObject::connect(entry, &QAction::triggered, menu, [run, id] { run(id); });
    }
    if (!entries.isEmpty()) menu->addSeparator();
    QAction* edit = menu->addAction(programLabel(ID_EDIT_TOOLS));
    edit->setData(ID_EDIT_TOOLS);
    // Without a user there is no list to edit, in line with ExternalResourceCommandWorks.
    edit->setEnabled(user != nullptr);
    QObject::connect(edit, &QAction::triggered, menu, [run] { run(ID_EDIT_TOOLS); });
}

} // namespace kp::frame
