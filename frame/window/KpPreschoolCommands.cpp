// The commands the young-pupil frame serves itself: the about box, help,
// update and exit; the slide commands and new-slide kinds of the edition;
// the page property, pen property and pen list dialogs; media insertion.
// The single steps are the shared ones (frame/KpHelp.h, frame/commands/).
#include "frame/KpConfigUser.h"
#include "frame/KpHelp.h"
#include "frame/KpNotice.h"
#include "frame/KpPenTube.h"
#include "frame/LanguageManager.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/CommandFrame.h"
#include "frame/commands/ItemToolbars.h"
#include "frame/commands/PenCommands.h"
#include "frame/commands/SlideCommands.h"
#include "frame/window/KpPreschoolEducationFrame.h"
#include "frame/window/KpToolCommands.h"
#include "frame/window/YoungFrameCommands.h"
#include "frame/young/dialogs/PageBackgroundSettings.h"
#include "frame/young/dialogs/PagePropertyDlgNew.h"
#include "frame/young/dialogs/PenKinds.h"
#include "frame/young/dialogs/PenPropertySetting.h"
#include "frame/KpCommandNames.h"
#include "frame/KpMainFrame.h"
#include "interfaces/IKpItemTextBox.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "platform/flash/KpFlashControlHost.h"
#include "platform/flash/KpFlashInvoke.h"

#include <QAction>
#include <QCursor>
#include <QDialog>
#include <QMenu>
#include <QDockWidget>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(youngFrameLog)

namespace kp::frame {

namespace {
// A null presentation gives an empty pointer, as does one that hands out no slides, so callers
// make one test of the result in place of two.
kp::ComPtr<IKpSlides> slidesOf(IKpPresentation* p) {
    kp::ComPtr<IKpSlides> slides;
    if (p) p->get_Slides(slides.put());
    return slides;
}
} // namespace

// hasYoungHandler asks this for the System family before a command is offered. The list must hold
// the same ids as the switch in OnSystemCommand: an id added only there would count as having no
// handler.
bool CPreschoolEducationFrame::servesSystemCommand(int32_t id) {
    switch (id) {
    case cmd::ID_SYSTEM_ABOUT: case cmd::ID_SYSTEM_HELP: case cmd::ID_SYSTEM_EXIT: case cmd::ID_SYSTEM_CLOSE:
    case cmd::ID_SYSTEM_AUTO_UPDATE:
        return true;
    default:
        return false;
    }
}

// The builder may be null here; the update branch then passes an empty data folder. The launcher
// supplies the functions that open a URL or start a program, so the branches start nothing
// themselves.
void CPreschoolEducationFrame::OnSystemCommand(int32_t id) {
    const CUIBuilder* builder = state().builder;
    const uint16_t language = languageManager().GetLangID();
    ToolLauncher& launcher = toolLauncher();
    switch (id) {
    case cmd::ID_SYSTEM_ABOUT: {
        // exec() blocks until the box is closed, and the unique_ptr then deletes it, although
        // m_window was handed over as its owner. Without that, one more box would stay with the
        // window after each call.
        std::unique_ptr<QDialog> about(MakeAboutBox(m_window, builder, language));
        about->exec();
        return;
    }
    case cmd::ID_SYSTEM_HELP:
        // The teacher asked: without a user guide she is told so.
        if (!OpenHelp(programFolder(), language, launcher.openUrl))
            kp::frame::ShowNotice(state().builder, m_window,
                       QStringLiteral("No user guide is installed (looked in %1)")
                           .arg(QDir::toNativeSeparators(QDir(programFolder()).filePath(QStringLiteral("Help")))),
                       ProductName(builder), MB_OK | MB_ICONINFORMATION);
        return;
    case cmd::ID_SYSTEM_EXIT: case cmd::ID_SYSTEM_CLOSE:
        // close() only asks: a window whose close event is ignored stays open. Code after this
        // call may not assume that the frame is gone.
        if (m_window) m_window->close();
        return;
    case cmd::ID_SYSTEM_AUTO_UPDATE:
        // Absent or not a program: nothing, a log line.
        StartUpdater(programFolder(), language, builder ? builder->dataFolder : QString(),
                     launcher.start);
        return;
    default:
        return;
    }
}

// Besides the new-slide commands, runFamily calls this with ID_SLIDE_NEW_WHITE when the new-slide
// menu command itself arrives. Without a lesson nothing changes, not even the button's picture.
void CPreschoolEducationFrame::OnNewSlideKind(int32_t id) {
    IKpPresentation* p = currentPresentation();
    kp::ComPtr<IKpSlides> slides = slidesOf(p);
    if (!slides) return;
    CommandFrame& shared = commands();
    // The kind is remembered in the shared command frame, not in this window, and before the slide
    // is added.
    shared.lastNewSlideKind = id;
    shared.uiManager().SetIconID(36303, id); // the new-page button shows the kind
    // The screen annotation is a transparent page; every other kind the edition's own page.
    const bool transparent = id == cmd::ID_SLIDE_NEW_TRANSPARENT;
    kp::ComPtr<IKpSlide> added;
    slides->AddSlide(-1, transparent ? QStringLiteral("Transparent") : QStringLiteral("EarlyChildhoodEducationSlide"),
                     0xFFFFFFFFu, QString(), added.put());
    // An annotation takes no page effects, so an open material panel goes. The 0 matters:
    // ShowMaterialPanel refuses a showing or a toggle on an annotation with a notice, but lets a
    // hide pass.
    if (transparent && materialPanelVisible()) ShowMaterialPanel(nullptr, 0);
    // This only has an effect on the desktop, from where it brings the frame back so that the new
    // page is seen. In the write panel RequestUIState returns without a change.
    RequestUIState(ID_UISTATE_WRITE_PANEL);
}

bool CPreschoolEducationFrame::servesSlideCommand(int32_t id) {
    switch (id) {
    case cmd::ID_SLIDE_PRE: case cmd::ID_SLIDE_NEXT: case cmd::ID_SLIDE_COPY: case cmd::ID_SLIDE_PASTE: case cmd::ID_SLIDE_DELETE: case cmd::ID_SLIDE_TRANSFORMER_ROVE_FINGER: return true;
    default: return false;
    }
}

// Two things are added around the shared OnSlideCommand: the finger tool, which is handled here
// entirely, and the tidying up after a copy. The remaining commands pass through unchanged.
void CPreschoolEducationFrame::OnYoungSlideCommand(int32_t id) {
    if (!servesSlideCommand(id)) return;
    IKpPresentation* p = currentPresentation();
    kp::ComPtr<IKpSlides> slides = slidesOf(p);
    if (!slides) return;
    LONG count = 0;
    // count starts at 0 and the result of the call is not looked at, so a count that cannot be
    // read is treated like an empty lesson: paste goes through, the rest stops.
    slides->get_SlideCount(&count);
    if (count == 0 && id != cmd::ID_SLIDE_PASTE) return; // only paste works on an empty lesson
    if (id == cmd::ID_SLIDE_TRANSFORMER_ROVE_FINGER) {
        // The finger is a pen switch, not a slide step, and must return before OnSlideCommand.
        // RefreshPenState follows the switch, as it does after the other pen switches of this
        // frame.
        SwitchAllPens(p, 16, 1, QStringLiteral("PreSchoolEdu_Finger"));
        RefreshPenState();
        return;
    }
    OnSlideCommand(commands(), id);
    if (id == cmd::ID_SLIDE_COPY) {
        // Copied: the paste bar goes, and the pens select.
        if (QToolBar* paste = itemToolBar(kPasteToolBar, false); paste && paste->isVisible()) {
            paste->hide();
            SwitchAllPens(p, 6, 0);
            RefreshPenState();
        }
    }
}

// Needs a lesson with an active slide, otherwise no dialog opens. The environment struct carries
// the folders, the user's name and the callbacks the dialog works with, so the dialog gets them
// from here.
void CPreschoolEducationFrame::ShowPageProperty() {
    IKpPresentation* p = currentPresentation();
    kp::ComPtr<IKpSlides> slides = slidesOf(p);
    kp::ComPtr<IKpSlide> active;
    if (!slides || FAILED(slides->get_ActiveSlide(active.put())) || !active) return;
    const CUIBuilder* builder = state().builder;
    kp::young::PageBackgroundEnv env;
    env.presentation = p;
    env.configFolder = builder ? builder->configFolder : QString();
    // The folder names are appended as they are, so imageFolder and programFolder() must end in a
    // slash: "/a/Image/" gives "/a/Image/Background/" and then
    // "/a/Image/Background/Backgroundflash/".
    const QString images = builder && !builder->imageFolder.isEmpty() ? builder->imageFolder
                                                                     : programFolder() + QStringLiteral("Image/");
    env.backgroundFolder = images + QStringLiteral("Background/");
    env.backgroundFlashFolder = env.backgroundFolder + QStringLiteral("Backgroundflash/");
    const KpConfigUser* user = builder ? builder->currentUser() : nullptr;
    env.userName = user ? user->GetName() : QString();
    // The lambda holds this frame's pointer. It is used while the dialog lives, and the dialog is
    // a local that ends with this method.
    env.pluginNotify = [this](int32_t code, const QString& text) { commands().firePluginNotify(code, text); };
    env.folderCaption = &kp::young::PageBackgroundEnv::commandCaption;
    // "More colours", an empty custom cell and Browse ask the system's dialogs.
    env.chooseColor = &kp::young::PageBackgroundEnv::systemColorDialog;
    env.choosePicture = &kp::young::PageBackgroundEnv::systemPictureDialog;
    kp::young::CPagePropertyDlgNew dialog(env, m_window);
    // The hook, when set, runs before exec(), which returns only when the dialog has closed. A
    // call placed after it would come too late to reach the open dialog.
    if (pageDialogShown) pageDialogShown(&dialog);
    dialog.exec();
}

// Takes the render property of the current pen, lets the dialog edit a KpPen made from it, and
// writes the result back with CopyFrom after acceptance. The two panels and the pen state are then
// told, in that order.
void CPreschoolEducationFrame::EditCurrentPen() {
    IKpPresentation* p = currentPresentation();
    kp::ComPtr<IKpModules> modules;
    kp::ComPtr<IKpRenderProperty> pens;
    if (!p || FAILED(p->get_Modules(modules.put())) || !modules || FAILED(modules->GetPenRenderProperty(-1, pens.put())) || !pens)
        return;
    ULONG module = 0, branch = 0;
    modules->GetPenModuleID(-1, &module, &branch);
    // The tool's pen kind; a tool that is no pen edits the smooth pen.
    uint32_t kind = kp::young::PenKindFromModuleId(module);
    // Kind 0 means that the module is no pen, for example the selection tool; kind 1 stands in so
    // that the dialog has a pen to show.
    if (!kind) kind = 1;
    KpPen pen(kp::young::PenCommandNameFromKind(kind), pens.get());
    kp::young::CPenPropertySetting dialog(&pen, m_window);
    if (penDialogShown) penDialogShown(&dialog);
    if (dialog.DoModal() != QDialog::Accepted || !pen.renderProperty()) return;
    pens->CopyFrom(pen.renderProperty());
    // A hidden palette needs no message, because ShowPalettePanel sends the current colour on its
    // next showing. The pen tube below is told even when hidden, since its list is otherwise sent
    // only when the panel is made.
    if (m_palettePanel && m_palettePanel->GetHwnd() && m_palettePanel->GetHwnd()->isVisible()) SendPenColorToPalette(&pen);
    if (m_penTubePanel) m_penTubePanel->CallFunction(kp::flash::FormatInvoke(QStringLiteral("onUpdatePen"), pen.ToString()));
    RefreshPenState();
}

// The pen tube is hidden and the Window panel disabled while the list is edited, so neither can
// start another command under the dialog. Both steps are undone on the same path for OK and
// Cancel.
void CPreschoolEducationFrame::EditPenList() {
    ShowPenTubePanel(0);
    QWidget* panel = m_windowPanel ? m_windowPanel->GetHwnd() : nullptr;
    if (panel) panel->setEnabled(false);
    int answer = QDialog::Rejected;
    {
        // The inner block destroys the dialog before the Window panel is enabled and the tube
        // comes back.
        kp::young::CPenPropertySetting dialog(m_window);
        if (penDialogShown) penDialogShown(&dialog);
        answer = dialog.DoModal();
    }
    if (panel) panel->setEnabled(true);
    const CUIBuilder* builder = state().builder;
    const KpConfigUser* user = builder ? builder->currentUser() : nullptr;
    // m_penTubePanel is null when the tube has not been opened before; ShowPenTubePanel(1) then
    // makes it and sends the list itself. An empty tube is not sent at all.
    if (answer == QDialog::Accepted && user && m_penTubePanel && user->penTube.count() > 0)
        m_penTubePanel->CallFunction(kp::flash::FormatInvoke(QStringLiteral("setPenList"), user->penTube.ToString()));
    ShowPenTubePanel(1); // after Cancel as well
}

// Tells whether OnToolCommand could do something for the id now. The programs are looked up at the
// time of the call, so one installed later counts without a restart.
bool CPreschoolEducationFrame::servesToolCommand(int32_t id) const {
    switch (id) {
    case cmd::ID_TOOL_SCREENKEYBOARD: return !findSystemProgram({QStringLiteral("onboard")}, toolLauncher().programFolders).isEmpty();
    case cmd::ID_TOOL_HANDWRITINGRECO: case cmd::ID_TOOL_HANDWRITINGRECO_TOOLBARITEM: return true;
    case cmd::ID_TOOL_COMPUTER: return !calculatorProgram().isEmpty();
    case cmd::ID_TOOL_DICTIONARY: case cmd::ID_TOOL_GLOTTO: case cmd::ID_TOOL_TONEWHEEL: return !siblingTool(id).isEmpty();
    case cmd::ID_TOOL_SCREENRECORDER: return true; // the standard frame's recorder; it says why when it cannot start
    case cmd::ID_EDIT_TOOLS: case cmd::IDR_SHORTCUTS_BIN: return ExternalResourceCommandWorks(id);
    default:
        // The range holds the user's own external resources, one id for each entry, so its ids
        // cannot be listed as cases.
        if (id >= ID_FIRST_EXTERNAL_RESOURCE && id <= ID_LAST_EXTERNAL_RESOURCE) return ExternalResourceCommandWorks(id);
        // A plug-in's tool (the screen capture among them) works once a
        // connected plug-in says it acts on the command's name.
        if (const QString name = GetCommandNameById(id); !name.isEmpty())
            if (const CKpMainFrame* object = state().mainFrame)
                return object->pluginElementProxy(name) || pluginAnswersCommand(object, name);
        return false;
    }
}

// Gives the absolute path of a tool that lies beside the program, or an empty string when the id
// is not one of the three or the file is not executable. The name is appended directly, so
// programFolder() must end in a slash.
QString CPreschoolEducationFrame::siblingTool(int32_t id) {
    const char* name = id == cmd::ID_TOOL_DICTIONARY ? "Lexibox" : id == cmd::ID_TOOL_GLOTTO ? "Glotto" : id == cmd::ID_TOOL_TONEWHEEL ? "Tonewheel" : nullptr;
    if (!name) return {};
    const QFileInfo program(programFolder() + QString::fromLatin1(name));
    return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
}

// Passed as a callback to the file commands and to CloseDocument in OnClose, so that what hangs on
// the lesson ends with it: the item bars' timers and a Glotto started from here.
void CPreschoolEducationFrame::forgetDocumentParts() {
    setItemBarTimers(false);
    if (m_glottoPid > 0) {
        ToolLauncher& launcher = toolLauncher();
        const QString program = siblingTool(cmd::ID_TOOL_GLOTTO);
        if (!program.isEmpty() && launcher.end && launcher.end(m_glottoPid, program))
            qCInfo(youngFrameLog) << "Glotto" << m_glottoPid << "ended with the lesson";
        // Forgotten whether or not the process could be ended. The next Glotto command then starts
        // a new one instead of looking for this pid.
        m_glottoPid = 0;
    }
}

// A configured path counts only when it is absolute and names an executable file; a bare name such
// as "calc" falls through to the search. The const_cast is there because QueryFunFromConf is not a
// const method.
QString CPreschoolEducationFrame::calculatorProgram() const {
    // A configured calculator by its absolute path, else the system's.
    const QString configured = const_cast<CPreschoolEducationFrame*>(this)->QueryFunFromConf(QStringLiteral("CalculatorProgram"));
    const QFileInfo file(configured);
    if (!configured.isEmpty() && file.isAbsolute() && file.isFile() && file.isExecutable()) return file.absoluteFilePath();
    return findSystemProgram(calculatorNames(), toolLauncher().programFolders);
}

void CPreschoolEducationFrame::OnToolCommand(int32_t id) {
    // The plug-ins hear every named tool first.
    if (const QString name = GetCommandNameById(id); !name.isEmpty()) commands().firePluginNotify(pluginExecute, name);
    ToolLauncher& launcher = toolLauncher();
    // One place for the untracked starts: an empty path is logged as not installed, a failed start
    // with its path. A launcher without a start function counts as a failed start.
    const auto start = [&](const QString& program) {
        if (program.isEmpty() || !launcher.start || !launcher.start(program, {}))
            qCInfo(youngFrameLog).noquote() << "tool" << id << (program.isEmpty() ? QStringLiteral("is not installed") : program + QStringLiteral(" did not start"));
    };
    switch (id) {
    case cmd::ID_TOOL_SCREENKEYBOARD: start(findSystemProgram({QStringLiteral("onboard")}, launcher.programFolders)); return;
    case cmd::ID_TOOL_HANDWRITINGRECO: // every pen writes text, read from the handwriting
        // The pen state is refreshed only when the switch succeeded.
        if (SwitchAllPens(currentPresentation(), 9, 0, QStringLiteral("first"))) RefreshPenState();
        return;
    case cmd::ID_TOOL_COMPUTER: start(calculatorProgram()); return;
    case cmd::ID_TOOL_DICTIONARY: start(siblingTool(id)); return;
    case cmd::ID_TOOL_GLOTTO: case cmd::ID_TOOL_TONEWHEEL: {
        // One process per tool: a running one is brought to the front instead of a second start.
        qint64& pid = id == cmd::ID_TOOL_GLOTTO ? m_glottoPid : m_tonewheelPid;
        // A reference is used so that the writes below reach the right member. A launcher that
        // cannot tell whether a process runs counts as "not running", and the tool is started.
        if (pid > 0 && launcher.running && launcher.running(pid)) {
            // A process that runs but shows no window is left alone: the method returns here as
            // well, so there is no second start.
            if (!launcher.raise || !launcher.raise(pid)) qCInfo(youngFrameLog) << "tool" << id << "shows no window to raise";
            return;
        }
        // The old pid is dropped before the start, so a start that fails leaves 0 and not the
        // number of a process that has ended.
        pid = 0;
        const QString program = siblingTool(id);
        qint64 started = 0;
        if (program.isEmpty() || !launcher.startTracked || !launcher.startTracked(program, {}, &started)) {
            qCInfo(youngFrameLog) << "tool" << id << "did not start";
            return;
        }
        pid = started;
        return;
    }
    case cmd::ID_TOOL_HANDWRITINGRECO_TOOLBARITEM: // the text bar's box takes the recognised text
        // Works on the item the toolbar is holding. With no item, or one that is not a text box,
        // nothing happens.
        if (IKpPrimitiveItem* item = commands().toolbarItem())
            if (kp::ComPtr<IKpItemTextBox> text = kp::query<IKpItemTextBox>(item)) text->PutString(QStringLiteral("second"));
        return;
    case cmd::ID_TOOL_SCREENRECORDER: ToggleRecording(); return;
    case cmd::IDR_SHORTCUTS_BIN: // the shortcuts popup at the cursor
        if (QAction* control = commandAction(id)) {
            // The menu is filled on its first opening and kept from then on, which is why
            // ID_EDIT_TOOLS has to refill it.
            if (!control->menu()) FillExternalResourcePopup(m_window, [this](int32_t c) { OnFrameCommand(c); }, control);
            control->menu()->popup(QCursor::pos() + QPoint(5, 5));
        }
        return;
    case cmd::ID_EDIT_TOOLS:
        // The callback fills the shortcuts popup anew after an edit; otherwise the menu made
        // earlier would go on showing the old entries.
        EditExternalResources(m_window, [this] {
            if (QAction* control = commandAction(cmd::IDR_SHORTCUTS_BIN))
                FillExternalResourcePopup(m_window, [this](int32_t c) { OnFrameCommand(c); }, control);
        });
        return;
    default:
        if (id >= ID_FIRST_EXTERNAL_RESOURCE && id <= ID_LAST_EXTERNAL_RESOURCE) OpenExternalResourceCommand(id);
        return; // otherwise the plug-in that owns the tool acts on the notification
    }
}

// Builds the filter as label and patterns, each closed by a bar: "Bitmap
// Files(*.bmp;*.dib)|*.bmp;*.dib|". The first entry joins the patterns of the groups, so the
// dialog opens with the supported files listed together.
QString youngMediaFilter() {
    struct Group {
        const char* label;
        const char* patterns;
    };
    static const Group groups[] = {
        {"Media Files", "*.wmv;*.avi;*.mov;*.mpeg;*.mpg;*.rm;*.rmvb;*.asf;*.mp4;*.flv;*.mkv;*.vob;*.swf"},
        {"Audio Files", "*.mp3;*.wav;*.wma;*.mid;*.ra"},
        {"Image Files", "*.bmp;*.cur;*.dib;*.emf;*.ico;*.wmf;*.gif;*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.tif;*.tiff;*.image"},
        {"Bitmap Files", "*.bmp;*.dib"},
        {"Icon/Cursor Files", "*.ico;*.cur"},
        {"Metafiles", "*.wmf;*.emf"},
    };
    // First every extension of the groups, each once.
    QStringList all;
    // The groups overlap: bitmaps, icons and metafiles are already among the images. The first
    // three groups give 13 + 5 + 15 = 33 patterns and the last three add none.
    for (const Group& g : groups)
        for (const QString& pattern : QString::fromLatin1(g.patterns).split(u';'))
            if (!all.contains(pattern)) all << pattern;
    QString filter = QStringLiteral("All Support Files(Media/Audio/Image)|") + all.join(u';') + u'|';
    for (const Group& g : groups)
        filter += QStringLiteral("%1(%2)|%2|").arg(QString::fromLatin1(g.label), QString::fromLatin1(g.patterns));
    // The last bar closes the list: the text ends in "||", an empty entry after the last pair.
    return filter + u'|';
}

// No choice and an empty path are both taken as a cancel. The lesson is tested before the dialog,
// so the teacher is not asked for a file that has nowhere to go.
void CPreschoolEducationFrame::OnMediaCommand(int32_t id) {
    if (id != cmd::ID_MEDIASTREAM_START || !currentPresentation()) return;
    const std::optional<QString> chosen = commands().openFileDialog(youngMediaFilter());
    if (!chosen || chosen->isEmpty()) return;
    InsertMediaFile(*chosen);
}

// Panes are stored under their command's name, apart from the action pane, which SetupActionPane
// stores as "ActionPane". An unknown name gives null, and hasYoungHandler takes that as "not
// served".
QDockWidget* CPreschoolEducationFrame::paneOfCommand(int32_t id) const {
    const QString name = GetCommandNameById(id);
    if (id == cmd::ID_TABS_ACTION) return m_panes.value(QStringLiteral("ActionPane"));
    return name.isEmpty() ? nullptr : m_panes.value(name);
}

void CPreschoolEducationFrame::ShowFloatingPane(int32_t id) {
    QDockWidget* pane = paneOfCommand(id);
    if (!pane) return; // no pane of that id: nothing
    pane->show();
    // The size is set only when a docked pane is taken out. One that already floats keeps the size
    // the teacher gave it, though it is centred again below.
    if (!pane->isFloating()) {
        pane->setFloating(true);
        pane->resize(300, 400);
    }
    // Floating over the middle of the frame.
    if (m_window) pane->move(m_window->geometry().center() - QPoint(pane->width() / 2, pane->height() / 2));
    pane->raise();
}

} // namespace kp::frame
