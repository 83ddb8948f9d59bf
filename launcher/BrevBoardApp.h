// The launcher's work from start to end: one instance at a time, a document
// handed to the instance that runs, or the application object, its main frame
// and the start-up documents, pens, pages and window state, then the
// application's event loop.
#pragma once

#include "launcher/KpCommandLine.h"
#include "platform/win/KpNamedMutex.h"
#include "platform/win/KpWindowMessages.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct IKpApplication;
struct IKpMainFrame;
struct IKpPresentation;

namespace kp::launcher {

// Exit codes of the launcher.
enum LauncherExit : int {
    exitOk = 0,
    exitNoApplication = 2,   // Keystane missing or refusing, or its initialisation failed
    exitNoFrame = 3,         // the main frame for the mode is not built or was not created
    exitHandOverFailed = 4,  // a second start could not hand its document over
    exitBadCommandLine = 5,
};

// Button answers as message boxes give them.
constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_YESNO = 0x4;

// A modal message box: text, caption, buttons; answers the pressed button.
using MessageBoxFunction = std::function<int(const QString& text, const QString& caption, unsigned buttons)>;

struct StartUpOptions {
    MessageBoxFunction messageBox;   // null: the real dialog
    bool startUpdater = true;        // start the outside updater program
    bool runLoop = true;             // run the application's loop (tests stop before it)
    int windowWaitMs = 5000;         // how long a second start waits for the running frame window
};

class CBrevBoardApp {
public:
    explicit CBrevBoardApp(StartUpOptions options = {});
    ~CBrevBoardApp();

    // The single-instance mutex is taken here, as the program starts.
    void takeSingleInstanceMutex();
    bool anotherInstance() const { return m_bAnotherInstance; }

    // The whole launcher; answers the process's exit code.
    int InitInstance(const QStringList& arguments);
    // The first line the program logs: the product mode and the way the XML
    // layer reads lessons in this process.
    QString startLine() const;

    const CMyCommandLineInfo& commandLine() const { return m_cmdInfo; }
    // Parses a command line without starting anything.
    void parseArguments(const QStringList& arguments) { m_cmdInfo = parseCommandLine(arguments); }
    // The caption of the launcher's messages (the frame window's title).
    void setCaption(const QString& caption) { m_caption = caption; }
    // Whether the restoring of auto-saved documents was accepted.
    bool restoreAccepted() const { return m_restoreAccepted; }

    // The steps of the first start after the frame exists, for an
    // application object and frame given from outside.
    void restoreAutoSaved(IKpApplication* app, IKpMainFrame* frame);
    void openCommandLineDocument(IKpApplication* app, IKpMainFrame* frame, HWND frameWindow);
    void applyPens(IKpApplication* app);
    void addStartPages(IKpApplication* app, IKpMainFrame* frame);
    void applyStartUpWindowState(IKpMainFrame* frame, HWND frameWindow);

    // The data folder and the auto-save folder.
    static QString dataFolder();
    static QString autoSaveFolder();

private:
    int secondInstance();
    HWND waitForRunningWindow();
    int firstInstance();
    int messageBox(const QString& text, unsigned buttons);
    void startUpdater();
    static void addFreshPage(IKpPresentation* presentation);

    StartUpOptions m_options;
    bool m_bAnotherInstance = false;
    std::unique_ptr<kp::win::NamedMutex> m_hMutex;
    CMyCommandLineInfo m_cmdInfo;
    QString m_caption;
    bool m_restoreAccepted = false;
    uint64_t m_firstRestoredNetId = 0;
};

// The names of the auto-saved documents ("*.tev" in the auto-save folder, in
// name order without regard to case; folders included unless skipped).
QStringList autoSavedNames(const QString& folder, bool skipFolders);

} // namespace kp::launcher
