/*
 * Runs the launcher from its arguments to an exit code. InitInstance parses the command line and
 * takes the single-instance mutex, which decides between two paths: a second start hands its
 * document to the running window or raises that window, a first start loads the application
 * module, gets the frame and works through the start-up steps. Those steps share m_cmdInfo and
 * m_restoreAccepted, so restoreAutoSaved has to run before openCommandLineDocument and
 * addStartPages, which choose their branch by its answer.
 */
#include "launcher/BrevBoardApp.h"

#include "interfaces/IKpApplication.h"
#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSlides.h"
#include "interfaces/IKpSlide.h"
#include "launcher/KpCrashReporter.h"
#include "launcher/KpHandOver.h"
#include "launcher/KpLauncherStrings.h"
#include "platform/win/KpKnownFolders.h"
#include "platform/win/KpModuleLoader.h"
#include "platform/win/KpThreadLocale.h"
#include "platform/xml/KpXml.h"
#include "platform/xml/KpXmlFastPath.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QProcess>
#include <QThread>

Q_DECLARE_LOGGING_CATEGORY(marmaloLog)
Q_LOGGING_CATEGORY(marmaloReadyLog, "kp.marmalo.ready")

namespace kp::launcher {

namespace {

QString extensionOf(const QString& path) { return QFileInfo(path).suffix().toLower(); }

// The cast to an unsigned 32-bit value keeps failure codes, which are negative, from printing with
// a sign; E_FAIL prints as 0x80004005.
QString hr(HRESULT value) { return QStringLiteral("0x%1").arg(quint32(value), 8, 16, QLatin1Char('0')); }

} // namespace

QStringList autoSavedNames(const QString& folder, bool skipFolders) {
    // Hidden entries count too, and QDir compares the name filter without regard to case, so
    // "A.TEV" is found. A folder that does not exist gives an empty list.
    QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden;
    if (!skipFolders) filters |= QDir::Dirs;
    return QDir(folder).entryList({QStringLiteral("*.tev")}, filters, QDir::Name | QDir::IgnoreCase);
}

CBrevBoardApp::CBrevBoardApp(StartUpOptions options) : m_options(std::move(options)) {}
CBrevBoardApp::~CBrevBoardApp() = default;

QString CBrevBoardApp::dataFolder() {
    return kp::win::knownFolder(kp::win::KnownFolder::CommonAppData) + QStringLiteral("/Orvane/Marmalo");
}

QString CBrevBoardApp::autoSaveFolder() { return dataFolder() + QStringLiteral("/AutoSave"); }

void CBrevBoardApp::takeSingleInstanceMutex() {
    // A caller may take the mutex before InitInstance does. Without this check the second call
    // would replace the held mutex and overwrite m_bAnotherInstance with a new answer.
    if (m_hMutex) return;
    m_hMutex = std::make_unique<kp::win::NamedMutex>(QString::fromLatin1(kSingleInstanceMutex));
    m_bAnotherInstance = m_hMutex->alreadyExists();
}

// m_options.messageBox, when set, stands in for the dialogs and its answer is returned unchanged.
// Otherwise MB_YESNO asks a question, and anything but Yes counts as IDNO; other button values
// show a warning and give IDOK.
int CBrevBoardApp::messageBox(const QString& text, unsigned buttons) {
    if (m_options.messageBox) return m_options.messageBox(text, m_caption, buttons);
    if (buttons == MB_YESNO)
        return QMessageBox::question(nullptr, m_caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes
                   ? IDYES
                   : IDNO;
    QMessageBox::warning(nullptr, m_caption, text);
    return IDOK;
}

QString CBrevBoardApp::startLine() const {
    return QStringLiteral("Marmalo starting (product mode %1); %2").arg(m_cmdInfo.m_mode).arg(kp::xml::readingPathLine());
}

// The crash reporter goes in first and comes out just before the single return, so it covers
// parsing and the application's loop. A refused mode is tested before the branch on
// m_bAnotherInstance: such a start neither hands over a document nor creates the application, and
// returns 5.
int CBrevBoardApp::InitInstance(const QStringList& arguments) {
    kp::crash::InstallCrashReporter();
    m_cmdInfo = parseCommandLine(arguments);
    // The start line says how lessons are read: a library whose records are
    // laid out otherwise is read the slow way and said so here.
    if (kp::xml::readingPath().checkedAtStart)
        qCInfo(marmaloLog).noquote() << startLine();
    else
        qCWarning(marmaloLog).noquote() << startLine();
    takeSingleInstanceMutex();
    int code = exitOk;
    if (!m_cmdInfo.m_modeError.isEmpty()) {
        qCCritical(marmaloLog).noquote() << "cannot start:" << m_cmdInfo.m_modeError;
        code = exitBadCommandLine;
    } else {
        code = m_bAnotherInstance ? secondInstance() : firstInstance();
    }
    kp::crash::RemoveCrashReporter();
    return code;
}

HWND CBrevBoardApp::waitForRunningWindow() {
    // The instance that holds the lock may still be starting (its frame
    // window comes with the frame) or already closing: wait a little for its
    // window, and stop as soon as the lock is free, because then it is gone.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // The window is looked for before the time is checked, so a windowWaitMs of 0 still gets
        // one look. With 5000 and the 50 ms pause there are about 100 looks at most.
        if (HWND frame = findAppWindow()) return frame;
        if (waited.elapsed() >= m_options.windowWaitMs) return nullptr;
        kp::win::NamedMutex probe(QString::fromLatin1(kSingleInstanceMutex));
        if (probe.isOwned()) {
            qCWarning(marmaloLog) << "the running whiteboard ended before it could take the request";
            return nullptr;
        }
        QThread::msleep(50);
    }
}

// Of this command line only the document path reaches the running instance; pens, pages, window
// state, cloud text and mode are not passed on. An argument that ParseParam dropped for its
// extension leaves the path empty, so the running window is just raised.
int CBrevBoardApp::secondInstance() {
    int code = exitOk;
    const HWND frame = waitForRunningWindow();
    if (!m_cmdInfo.m_strFilePath.isEmpty()) {
        // The running instance has its own working folder: it gets the full path.
        const QString path = QFileInfo(m_cmdInfo.m_strFilePath).absoluteFilePath();
        if (handOverDocument(frame, path) != HandOverResult::Delivered) code = exitHandOverFailed;
        else qCInfo(marmaloLog).noquote() << "the document" << path << "was handed to the running whiteboard";
    } else if (!raiseWindow(frame)) {
        qCWarning(marmaloLog) << "another whiteboard instance holds the start lock, but no window of it was found";
        code = exitHandOverFailed;
    }
    startUpdater();
    return code;
}

// Each stage needs the one before it: module, creation entry, application object, InitApplication,
// main frame, window. A failed stage logs its cause and returns at once, with exitNoApplication up
// to the object's creation and exitNoFrame from InitApplication on.
int CBrevBoardApp::firstInstance() {
    const int mode = m_cmdInfo.m_mode;
    const QString keystane = kp::win::programFolder() + QStringLiteral("/Keystane.dll");
    HMODULE module = kp::win::loadLibrary(keystane);
    using Create = HRESULT (*)(const char16_t*, void**);
    auto create = reinterpret_cast<Create>(kp::win::getProcAddress(module, "DllGetClassObject2"));
    if (!create) {
        qCCritical(marmaloLog).noquote() << "cannot start: the application module" << kp::win::mapLibraryName(keystane)
                                         << "is missing or has no creation entry";
        return exitNoApplication;
    }
    IKpApplication* rawApp = nullptr;
    HRESULT result = E_FAIL;
    try {
        // An exception thrown by the module becomes E_UNEXPECTED, so it ends in the same logged
        // exit as a failed result instead of leaving InitInstance before RemoveCrashReporter has
        // run.
        result = create(u"Keystane.Application", reinterpret_cast<void**>(&rawApp));
    } catch (...) {
        result = E_UNEXPECTED;
    }
    if (FAILED(result) || !rawApp) {
        qCCritical(marmaloLog).noquote() << "cannot start: the application object was not created" << hr(result);
        return exitNoApplication;
    }
    auto app = kp::ComPtr<IKpApplication>::adopt(rawApp);

    result = app->InitApplication(0);
    if (FAILED(result)) {
        qCCritical(marmaloLog).noquote() << "cannot start: the frame for product mode" << mode
                                         << "is not built (the main frame server Shellward.so is missing or refused,"
                                         << hr(result) << ")";
        return exitNoFrame;
    }
    kp::ComPtr<IKpMainFrame> frame;
    app->get_MainFrame(frame.put());
    if (!frame) {
        qCCritical(marmaloLog).noquote() << "cannot start: the application has no main frame";
        return exitNoFrame;
    }
    frame->CreateMainFrame(FrameMode(mode)); // the answer is not looked at: the window decides
    intptr_t handle = 0;
    frame->get_FrameWindow(&handle);
    const HWND frameWindow = reinterpret_cast<HWND>(handle);
    if (!frameWindow) {
        qCCritical(marmaloLog).noquote() << "cannot start: the frame for product mode" << mode
                                         << "is not built or could not be created";
        return exitNoFrame;
    }

    // The steps below can show message boxes, which take m_caption as their title, so it is read
    // before them.
    m_caption = kp::win::GetWindowText(frameWindow);
    // For a dpb recording the restore question is skipped and m_restoreAccepted stays false. An
    // empty path has an empty extension, so a start without a document does look for auto-saved
    // lessons.
    if (extensionOf(m_cmdInfo.m_strFilePath) != QLatin1String("dpb")) restoreAutoSaved(app.get(), frame.get());
    if (!m_cmdInfo.m_strFilePath.isEmpty()) openCommandLineDocument(app.get(), frame.get(), frameWindow);
    // Pens and pages work on the presentation the application gives at that moment, so they follow
    // the two steps above; a page added earlier could be closed away with the frame's first
    // document.
    applyPens(app.get());
    addStartPages(app.get(), frame.get());
    if (m_cmdInfo.m_bCloud) frame->FileOpen(m_cmdInfo.m_strCloud);
    applyStartUpWindowState(frame.get(), frameWindow);
    startUpdater();
    qCInfo(marmaloReadyLog).noquote() << QStringLiteral("ready: window \"%1\", data folder %2")
                                             .arg(m_caption, QDir::toNativeSeparators(dataFolder()));
    if (m_options.runLoop) app->AppRun();
    frame.reset();
    app.reset();
    return exitOk;
}

void CBrevBoardApp::restoreAutoSaved(IKpApplication* app, IKpMainFrame* frame) {
    const QString folder = autoSaveFolder() + QLatin1Char('/');
    QStringList names = autoSavedNames(autoSaveFolder(), false);
    if (names.isEmpty()) return;
    m_restoreAccepted = messageBox(launcherString(kRestoreQuestion, userInterfaceLanguageId()), MB_YESNO) == IDYES;
    if (!m_restoreAccepted) return;

    kp::ComPtr<IKpPresentation> current;
    if (FAILED(app->get_Presentation(current.put())) || !current) return;
    // Taking the first name off the list leaves the rest for the loop below. With a.tev, b.tev and
    // c.tev, a goes into the frame's first document, b and c are opened through the frame, and
    // DocumentsSwitch at the end goes back to a.
    const QString first = names.takeFirst();
    if (QFileInfo::exists(folder + first)) {
        // The lesson replaces the frame's first document and its first page.
        current->FileClose();
        current->FileOpen(folder + first);
        current->put_PathName(QString());
    }
    current->get_NetID(&m_firstRestoredNetId);
    for (const QString& name : names) frame->FileOpen(folder + name);
    LONG count = 0;
    frame->get_PresentationCount(&count);
    for (LONG i = 0; i < count; ++i) {
        kp::ComPtr<IKpPresentation> p;
        if (SUCCEEDED(frame->get_Presentation(i, p.put())) && p) p->put_PathName(QString());
    }
    frame->DocumentsSwitch(m_firstRestoredNetId);
}

namespace {
LONG slideCount(IKpPresentation* presentation) {
    kp::ComPtr<IKpSlides> slides;
    LONG count = 0;
    if (presentation && SUCCEEDED(presentation->get_Slides(slides.put())) && slides) slides->get_SlideCount(&count);
    return count;
}
} // namespace

// Adds one white page and clears the dirty mark. SetDirty comes last so that it also covers a mark
// left by adding the page or setting the ratio.
void CBrevBoardApp::addFreshPage(IKpPresentation* presentation) {
    if (!presentation) return;
    kp::ComPtr<IKpSlides> slides;
    if (FAILED(presentation->get_Slides(slides.put())) || !slides) return;
    kp::ComPtr<IKpSlide> slide;
    slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFF, QString(), slide.put());
    slides->put_SlideRatioSize(-10000.0f);
    presentation->SetDirty(VARIANT_FALSE); // the start's page is no change of the teacher's
}

// Chooses by extension, by a file of the same name in the auto-save folder and by
// m_restoreAccepted. A dpb goes to the hand-over. A name match switches to a presentation already
// open, or opens the path in the current one if nothing was restored. Without a match the document
// is added beside the restored lessons or replaces the frame's first document.
void CBrevBoardApp::openCommandLineDocument(IKpApplication* app, IKpMainFrame* frame, HWND frameWindow) {
    const QString path = m_cmdInfo.m_strFilePath;
    if (extensionOf(path) == QLatin1String("dpb")) {
        // A dual-board recording reaches the frame the way a hand-over does.
        handOverDocument(findAppWindow(), QFileInfo(path).absoluteFilePath());
        return;
    }
    const QString fileName = QFileInfo(path).fileName();
    const QStringList files = autoSavedNames(autoSaveFolder(), true);
    int match = -1;
    for (int i = 0; i < files.size(); ++i) {
        // Only the file names are compared, so /home/t/Lesson.tev matches an auto-saved lesson.tev
        // whatever folder the document lies in.
        if (files[i].compare(fileName, Qt::CaseInsensitive) == 0) {
            match = i;
            break;
        }
    }
    auto opened = [&](const QString& title) {
        kp::win::SetWindowText(frameWindow, title);
        kp::win::PostMessage(frameWindow, kRequestMessage, kRequestOpenDocument, kDocumentOpened);
    };
    auto cannotOpen = [&] {
        qCWarning(marmaloLog).noquote() << "the document" << path << "cannot be opened";
        messageBox(launcherString(kCannotOpen, userInterfaceLanguageId()), MB_OK);
    };

    if (match >= 0 && m_restoreAccepted) {
        kp::ComPtr<IKpPresentation> restored;
        if (SUCCEEDED(frame->get_Presentation(match, restored.put())) && restored) {
            uint64_t netId = 0;
            restored->get_NetID(&netId);
            restored->put_PathName(QString());
            frame->DocumentsSwitch(netId);
        }
        return;
    }
    kp::ComPtr<IKpPresentation> current;
    app->get_Presentation(current.put());
    if (match >= 0) {
        if (!current) return;
        current->FileOpen(path);
        current->put_PathName(QString());
        return;
    }
    // The presentations already open are restored lessons, so the document is opened through the
    // frame instead of replacing one of them.
    if (m_restoreAccepted) {
        if (SUCCEEDED(frame->FileOpen(path))) {
            opened(path);
            return;
        }
        cannotOpen();
        LONG count = 0;
        frame->get_PresentationCount(&count);
        kp::ComPtr<IKpPresentation> last;
        if (count > 0 && SUCCEEDED(frame->get_Presentation(count - 1, last.put())) && last) {
            addFreshPage(last.get());
            last->put_PathName(QString());
        }
        return;
    }
    if (!current) return;
    // The frame's first document starts with a page of its own; the lesson
    // replaces it instead of being added behind it.
    current->FileClose();
    if (SUCCEEDED(current->FileOpen(path))) {
        current->put_PathName(path);
        opened(path);
        return;
    }
    cannotOpen();
    // FileClose has already dropped the document's own page, so after a failed open a white page
    // is put in its place.
    addFreshPage(current.get());
    current->put_PathName(QString());
}

void CBrevBoardApp::applyPens(IKpApplication* app) {
    const bool anyPen = m_cmdInfo.m_bBlackPen || m_cmdInfo.m_bBluePen || m_cmdInfo.m_bRedPen;
    if (!anyPen && !m_cmdInfo.m_bRubber) return;
    kp::ComPtr<IKpPresentation> current;
    if (FAILED(app->get_Presentation(current.put())) || !current) return;
    kp::ComPtr<IKpModules> modules;
    if (FAILED(current->get_Modules(modules.put())) || !modules) return;
    if (anyPen) {
        // With several pen switches black wins over blue, and blue over red: "-redpen -bluepen"
        // gives 0xFF0000FF.
        const ULONG color = m_cmdInfo.m_bBlackPen ? 0xFF000000u : m_cmdInfo.m_bBluePen ? 0xFF0000FFu : 0xFFFF0000u;
        kp::ComPtr<IKpRenderProperty> property;
        if (SUCCEEDED(modules->GetPenRenderProperty(-1, property.put())) && property) property->SetDrawColor(color);
    }
    if (m_cmdInfo.m_bRubber) modules->ProcessSwitchModule(7, 244, KpVariant(QString()), -1);
}

// Gives a plain start its white page, or adds the page that a page switch asks for. After an
// accepted restore neither happens. With a page switch the page is also added when a document was
// named on the command line.
void CBrevBoardApp::addStartPages(IKpApplication* app, IKpMainFrame* frame) {
    kp::ComPtr<IKpPresentation> current;
    app->get_Presentation(current.put());
    const bool pageSwitch = m_cmdInfo.m_bMaxNote || m_cmdInfo.m_bMaxBlackPage || m_cmdInfo.m_bMaxWhitePage;
    if (!pageSwitch) {
        // A plain start begins with one white page: the frame's new document
        // may have made it already.
        if (m_cmdInfo.m_strFilePath.isEmpty() && !m_restoreAccepted && slideCount(current.get()) == 0)
            addFreshPage(current.get());
        return;
    }
    if (m_restoreAccepted || !current) return;
    kp::ComPtr<IKpSlides> slides;
    if (FAILED(current->get_Slides(slides.put())) || !slides) return;
    // If get_UIState fails without writing, state stays -1 and counts like 0, the value
    // applyStartUpWindowState sets for the min switch. In both cases the frame goes to 4, the
    // value of the max switch; a positive state is left alone.
    auto stateCheck = [frame] {
        LONG state = -1;
        frame->get_UIState(&state);
        if (state <= 0) frame->put_UIState(4);
    };
    kp::ComPtr<IKpSlide> slide;
    if (m_cmdInfo.m_bMaxWhitePage) {
        slides->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFF, QString(), slide.put());
        stateCheck();
    } else if (m_cmdInfo.m_bMaxBlackPage) {
        slides->AddSlide(-1, QStringLiteral("Normal"), 0xFF000000, QString(), slide.put());
        stateCheck();
    } else {
        slides->AddSlide(-1, QStringLiteral("Transparent"), 0xFFFFFFFF, QString(), slide.put());
    }
    slides->put_SlideRatioSize(-10000.0f);
    current->SetDirty(VARIANT_FALSE); // the start's page is no change of the teacher's
}

// A state from Configure.xml wins over the command line, and -1 means that none was found. "2"
// sets 2, " 4 " sets 4 and "abc" counts as 0; an empty or missing value, an unreadable file or a
// negative number leaves the choice to the switches.
void CBrevBoardApp::applyStartUpWindowState(IKpMainFrame* frame, HWND frameWindow) {
    const QString file = dataFolder() + QStringLiteral("/Config/Configure.xml");
    int state = -1;
    kp::xml::Document doc;
    const kp::xml::Result loaded = doc.loadFile(file);
    if (!loaded) {
        qCInfo(marmaloLog).noquote() << "start-up window state: configuration" << file << "not read:" << loaded.message;
    } else {
        const kp::xml::Element info = doc.documentElement().firstChildElement(QStringLiteral("ParametersInfo"));
        const std::optional<QString> value =
            info.isNull() ? std::nullopt : info.attribute(QStringLiteral("LaunchUIState"));
        if (value && !value->isEmpty()) {
            bool ok = false;
            const int parsed = value->trimmed().toInt(&ok, 10);
            state = ok ? parsed : 0;
        }
    }
    if (state >= 0) {
        frame->put_UIState(state);
        return;
    }
    // Office mode comes before min, and min before max. ParseParam also sets m_bMax for a plain
    // argument without min or office mode, so a start with a document ends here with state 4 when
    // the configuration gives none.
    if (m_cmdInfo.m_bOfficeMode) kp::win::PostMessage(frameWindow, kRequestMessage, kRequestOfficeMode, 1);
    else if (m_cmdInfo.m_bMin) frame->put_UIState(0);
    else if (m_cmdInfo.m_bMax) frame->put_UIState(4);
}

void CBrevBoardApp::startUpdater() {
    if (!m_options.startUpdater) return;
    const QString updater = kp::win::programFolder() + QStringLiteral("/Updater");
    // A missing updater does not count as a failure: it is noted at debug level and the start goes
    // on.
    if (!QFileInfo(updater).isExecutable()) {
        qCDebug(marmaloLog).noquote() << "no updater program at" << updater;
        return;
    }
    if (!QProcess::startDetached(updater, {QString::number(kp::win::GetThreadLocale())}))
        qCInfo(marmaloLog).noquote() << "the updater" << updater << "could not be started";
}

} // namespace kp::launcher
