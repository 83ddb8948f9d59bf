/*
 * Adapts the main frame to the CommandFrame interface that the command handlers work against.
 * Calls go on to m_frame, or to the shared builder and main frame object from state(), with a
 * fallback when those are null. Registered handlers reach the adapter through commandFrameOf,
 * which keeps one per window, and run with the board flags set for the call. In the other
 * direction, UpdateCommandActions wraps each command's action in a request object, through which
 * the update handlers set its enabled state, check mark, text and picture.
 */
#include "frame/window/StandardFrameCommands.h"

#include "interfaces/IKpDocumentServices.h"

#include "frame/KpConfigUser.h"
#include "frame/KpMail.h"
#include "frame/KpMainFrame.h"
#include "frame/KpNotice.h"
#include "frame/ShellwardState.h"
#include "frame/LanguageManager.h"
#include "frame/commands/CommandUpdate.h"
#include "frame/commands/FileCommands.h"
#include "frame/commands/ItemCommands.h"
#include "frame/commands/ItemToolbars.h"
#include "frame/commands/PrintDialogs.h"
#include "frame/commands/PenCommands.h"
#include "frame/commands/RenderPropertyCommands.h"
#include "frame/commands/SlideCommands.h"
#include "frame/commands/SmallCommands.h"
#include "frame/window/KpCommandDispatch.h"
#include "frame/window/KpFrameBars.h"
#include "frame/window/KpMFCMainFrame.h"
#include "frame/window/KpToolCommands.h"
#include "frame/users/KpUserDialogs.h"
#include "frame/users/KpUserManagerFrame.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTabBar>
#include <QToolBar>

namespace kp::frame {

StandardFrameCommands::StandardFrameCommands(CKpMFCMainFrame& frame, QObject* parent) : QObject(parent), m_frame(frame) {
    // commandFrameOf finds the adapter by this name. The two strings must stay equal, or each
    // lookup would miss it and create another adapter under the window.
    setObjectName(QStringLiteral("StandardFrameCommands"));
}

IKpPresentation* StandardFrameCommands::currentPresentation() { return m_frame.currentPresentation(); }
QWidget* StandardFrameCommands::frameWindow() const { return m_frame.window(); }
// The result is borrowed: m_aid holds the reference, and the next call drops it. Clearing m_aid
// first means that a missing main frame object gives null and not the presentation of an earlier
// call.
IKpPresentation* StandardFrameCommands::aidPresentation() {
    m_aid = nullptr;
    if (CKpMainFrame* object = state().mainFrame) object->GetAidPresentation(m_aid.put());
    return m_aid.get();
}
bool StandardFrameCommands::dualBoard() const { return state().builder && state().builder->dualBoard; }
bool StandardFrameCommands::multiDocument() const { return m_frame.multiDocument(); }
IKpPresentation* StandardFrameCommands::targetPresentation(bool* aid) { return m_frame.targetPresentation(aid); }
bool StandardFrameCommands::aidTargetFlag() const { return m_frame.aidTargetFlag(); }
void StandardFrameCommands::setAidTargetFlag(bool raised) { m_frame.setAidTargetFlag(raised); }
bool StandardFrameCommands::refreshPenState() { return m_frame.RefreshPenState(); }
void StandardFrameCommands::firePluginNotify(int32_t code, const QString& text) { m_frame.firePluginNotify(code, text); }
bool StandardFrameCommands::hasDockingPanes() const { return m_frame.hasDockingPanes(); }
void StandardFrameCommands::placeSidePanel(int32_t paneId) { m_frame.placeSidePanel(paneId); }

// The builder itself serves as the manager when there is one; otherwise the base class supplies
// its own.
CUIManager& StandardFrameCommands::uiManager() {
    if (CUIBuilder* builder = state().builder) return *builder;
    return CommandFrame::uiManager();
}
// Without a builder the three folders come back as empty strings and the user as null, so a caller
// has to test them before building a path or reading a setting.
QString StandardFrameCommands::tempFolder() const { return state().builder ? state().builder->tempFolder : QString(); }
QString StandardFrameCommands::configFolder() const { return state().builder ? state().builder->configFolder : QString(); }
QString StandardFrameCommands::imageFolder() const { return state().builder ? state().builder->imageFolder : QString(); }
KpConfigUser* StandardFrameCommands::currentUser() { return state().builder ? state().builder->currentUser() : nullptr; }
int StandardFrameCommands::lineWidthRange() const {
    const KpConfigUser* user = state().builder ? state().builder->currentUser() : nullptr;
    return user ? int(user->lineWidthRange) : CommandFrame::lineWidthRange();
}
QString StandardFrameCommands::queryOption(const QString& name) { return m_frame.QueryFunFromConf(name); }
int32_t StandardFrameCommands::uiState() const { return m_frame.uiStateCommand(); }
// Desktop mode is reported as the state that was active before it, so callers see the state the
// frame would return to. Any other state is reported unchanged.
int32_t StandardFrameCommands::displayedUIState() const {
    const int32_t current = m_frame.uiStateCommand();
    return current == ID_UISTATE_DESKTOP ? m_frame.previousUIState() : current;
}
// The slide show has its own way in and never goes through the index. For the other states the id
// must map to an index; one that gives a negative index is ignored and the current state stays.
void StandardFrameCommands::setUIState(int32_t state) {
    if (state == ID_UISTATE_SLIDESHOW) {
        m_frame.enterSlideShowState();
        return;
    }
    if (UIStateToIndex(state) >= 0) m_frame.switchUIStateByIndex(UIStateToIndex(state));
}
// Going through setUIState matters when the remembered state is the slide show, which must take
// the special path there.
void StandardFrameCommands::returnToRememberedUIState() { setUIState(m_frame.previousUIState()); }
void StandardFrameCommands::sendDeviceCommand(int32_t code, intptr_t value) { m_frame.sendDeviceCommand(code, value); }
bool StandardFrameCommands::hasTray() const { return m_frame.trayWindow() != nullptr; }
void StandardFrameCommands::invokeTray(const QString& function, const QString& argument) { m_frame.invokeTray(function, argument); }
bool StandardFrameCommands::isToolBarVisible(int32_t id) const {
    QToolBar* bar = m_frame.toolBar(id);
    return bar && bar->isVisible();
}
bool StandardFrameCommands::hasToolBar(int32_t id) const { return m_frame.toolBar(id) != nullptr; }
// Needs a builder in orvaneMode as well as a resource for the id; without a builder the answer is
// false.
bool StandardFrameCommands::canMakeToolBar(int32_t id) const {
    const CUIBuilder* builder = state().builder;
    return builder && builder->orvaneMode && resourceOf(id);
}
FrameCommandHost& StandardFrameCommands::pluginHost() { return m_frame; }
void StandardFrameCommands::showToolBar(int32_t id, bool show) { m_frame.setToolBarVisible(id, show); }
bool StandardFrameCommands::trackPopupAtCursor(int32_t id) {
    QAction* action = m_frame.commandAction(id);
    if (!action || !action->menu()) return false;
    // popup() returns at once, unlike exec(), so true tells that the menu was opened and not that
    // an entry was chosen.
    action->menu()->popup(QCursor::pos() + QPoint(5, 5));
    return true;
}
void StandardFrameCommands::enterRecordingPlayback(bool next) {
    CommandFrame::enterRecordingPlayback(next);
    m_frame.ShowRecordPlaybackToolbar(next);
}
void StandardFrameCommands::showPasteToolbar() { ShowPasteToolbar(*this); }
bool StandardFrameCommands::hasFramePane(const QString& name) const { return m_frame.hasPane(name); }
void StandardFrameCommands::rebuildCommandMenu(int32_t id) { m_frame.RefreshCommandPopup(id); }

void StandardFrameCommands::showStatusNotice(const QString& text) { m_frame.ShowNotice(text); }

void StandardFrameCommands::fireProjectChanged(int32_t code) {
    // The lesson shown learns first whether it is projected (a click on an
    // item runs its action only in the slide show), then the plug-ins.
    if (IKpPresentation* current = m_frame.currentPresentation())
        if (kp::ComPtr<IKpDocumentServices> document = kp::query<IKpDocumentServices>(current))
            document->FrameProjectChanged(code);
    if (CKpMainFrame* object = state().mainFrame) object->Fire_ProjectChanged(code);
}
// Without a main frame object nothing is written to the answer, so the caller must give it a
// starting value.
void StandardFrameCommands::fireDualBoardSlideRange(int32_t* answer, uint32_t flag, uint32_t id) {
    if (CKpMainFrame* object = state().mainFrame) object->Fire_OnDualBoardSlideRange(answer, flag, id);
}
void StandardFrameCommands::fireDualBoardShapWndEvent(int32_t position, uint32_t flag, const QString& type) {
    if (CKpMainFrame* object = state().mainFrame) object->Fire_OnDualBoardShapWndEvent(position, flag, type);
}
void StandardFrameCommands::fireShowAidTools(int32_t show, const QString& text) {
    if (CKpMainFrame* object = state().mainFrame) object->Fire_ShowAidTools(show, text);
}
void StandardFrameCommands::fireChangeActivePresentation(const QString& type) {
    if (CKpMainFrame* object = state().mainFrame) object->Fire_ChangeActivePresentation(type);
}

// The presentation argument is dropped here: a new file does not depend on the lesson the command
// came from.
HRESULT StandardFrameCommands::FileNew(IKpPresentation*) { return m_frame.FileNew(); }
HRESULT StandardFrameCommands::FileOpen(IKpPresentation* p, const QString& path) { return m_frame.FileOpen(p, path); }
HRESULT StandardFrameCommands::FileSave(IKpPresentation* p, const QString& path) { return m_frame.FileSave(p, path); }
HRESULT StandardFrameCommands::FileSaveAs(IKpPresentation* p, const QString& path) { return m_frame.FileSaveAs(p, path); }
HRESULT StandardFrameCommands::FileClose(IKpPresentation* p, bool flag) { return m_frame.FileClose(p, flag); }
HRESULT StandardFrameCommands::FileCloseLast(IKpPresentation* p) { return m_frame.FileCloseLast(p); }
void StandardFrameCommands::setDocumentTitle(const QString& path) {
    // The window receives the full path, while the title below uses only its last part.
    if (m_frame.window()) m_frame.window()->setWindowFilePath(path);
    // The title names the lesson's file; without one, the product.
    m_frame.setDocumentTitle(path.isEmpty() ? QString() : QFileInfo(path).fileName());
}
int StandardFrameCommands::documentCount() const { return m_frame.documentCount(); }
int StandardFrameCommands::activeDocument() const { return m_frame.currentDocument(); }
// value() gives an empty string for an index outside the list, where a plain subscript would be
// invalid.
QString StandardFrameCommands::documentTabText(int index) const { return m_frame.documentTitles().value(index); }
void StandardFrameCommands::setActiveDocumentTabText(const QString& text) {
    // With no document open the current index is negative, and there is no tab to rename.
    if (QTabBar* tabs = m_frame.tabBar(); tabs && m_frame.currentDocument() >= 0)
        tabs->setTabText(m_frame.currentDocument(), text);
}
bool StandardFrameCommands::activateDocument(int index) { return m_frame.activateDocument(index); }
// A negative index from newDocument means that no child was made.
bool StandardFrameCommands::createDocumentChild() { return m_frame.newDocument() >= 0; }
void StandardFrameCommands::destroyActiveDocument() { m_frame.closeDocument(m_frame.currentDocument()); }
// The answer is true on both ways out and says only that the mail was handed on. The outcome is
// told separately, by the message box or through the two callbacks.
bool StandardFrameCommands::sendFileByMail(const QString& path) {
    StandardFrameQuestions* questions = m_frame.questions();
    if (!questions) {
        SendDocumentByMail(m_frame.window(), path); // the frame's message box tells of a failure
        return true;
    }
    // Both callbacks hold the bare questions pointer, so that object has to outlive the last of
    // them.
    SendDocumentByMail(
        m_frame.window(), path, [questions](MailResult result) { questions->mailDone(result); },
        [questions](const QString& text) { questions->mailNotify(text); });
    return true;
}

int StandardFrameCommands::question(const QString& text, uint32_t buttons) {
    return ShowNotice(state().builder, m_frame.window(), text, QString(), buttons);
}
std::optional<FileChoice> StandardFrameCommands::saveFileDialog(const QString& filter, const QString& extension,
                                                                const QString& proposed) {
    // When a questions object is present it takes the dialog's place. It is asked with the
    // proposed name only, so filter and extension play no part, the filter index is fixed at 1,
    // and an empty path counts as cancelled.
    if (StandardFrameQuestions* questions = m_frame.questions()) {
        const QString path = questions->chooseFile(true, proposed);
        if (path.isEmpty()) return std::nullopt;
        return FileChoice{path, 1};
    }
    return CommandFrame::saveFileDialog(filter, extension, proposed);
}
std::optional<QString> StandardFrameCommands::openFileDialog(const QString& filter) {
    // As with saving, an empty path means cancelled; the false argument marks the question as one
    // for opening.
    if (StandardFrameQuestions* questions = m_frame.questions()) {
        const QString path = questions->chooseFile(false, QString());
        if (path.isEmpty()) return std::nullopt;
        return path;
    }
    return CommandFrame::openFileDialog(filter);
}

bool StandardFrameCommands::chooseAidSlideColor() {
    m_frame.ChooseAidSlideColor();
    return true;
}

QRect StandardFrameCommands::printPartDialog() { return ShowPrintHelpDialog(m_frame.currentCanvasWidget()); }

ScreenRecorder& StandardFrameCommands::screenRecorder() { return m_recording.recorder(); }

bool StandardFrameCommands::startScreenRecorder() {
    const CUIBuilder* builder = state().builder;
    // Without a builder the recorder is started with an empty program folder, and its own answer
    // is passed back.
    return m_recording.start(*this, builder ? builder->programFolder : QString());
}

void StandardFrameCommands::stopScreenRecorder() {
    const CUIBuilder* builder = state().builder;
    // Stays an empty function when there is no questions object, so whoever receives it must test
    // it before calling. The captured pointer has to remain valid for as long as the function is
    // kept.
    std::function<QString(const QString&)> choose;
    if (StandardFrameQuestions* questions = m_frame.questions())
        choose = [questions](const QString& suggested) { return questions->chooseFile(true, suggested); };
    m_recording.stop(*this, builder ? builder->programFolder : QString(), m_frame.window(), std::move(choose));
}

namespace {

// An update request on one command action.
class ActionCommandUI final : public CommandUI {
public:
    // The action is borrowed and must not be null, since the methods use it without a test.
    // UpdateCommandActions skips null entries before making a request.
    ActionCommandUI(QAction* action, int32_t id) : CommandUI(id), m_action(action) {}
    bool isEnabled() const override { return m_action->isEnabled(); }
    bool isChecked() const override { return m_action->isChecked(); }
    void Enable(bool enable) override {
        // A command nothing would run stays greyed (see greyCommandsWithoutHandler),
        // and so does the tray state without its tool tray (updateCommandStates):
        // enabling it here only for the idle pass to grey it again would change
        // the action on every pass, and every change asks for another pass.
        if (enable && (m_action->property("kpNotAvailable").toBool() || m_action->property("kpNoTray").toBool()))
            enable = false;
        if (m_action->isEnabled() != enable) m_action->setEnabled(enable);
    }
    void SetCheck(bool check) override {
        // An action that is not checkable cannot show as checked, so it is made checkable first.
        // Clearing the mark leaves a plain action plain, which spares ordinary commands a check
        // box.
        if (check && !m_action->isCheckable()) m_action->setCheckable(true);
        if (m_action->isCheckable() && m_action->isChecked() != check) m_action->setChecked(check);
    }
    void SetText(const QString& text) override {
        if (m_action->text() != text) m_action->setText(text);
    }
    void SetIconID(int32_t iconId) override {
        // A property never set reads as 0, so the validity test is needed to tell icon id 0 from
        // no icon yet.
        if (m_action->property("kpIconId").toInt() == iconId && m_action->property("kpIconId").isValid()) return;
        // The id is noted before the picture is looked for, so a missing picture is searched for
        // once and not again on each pass with the same id.
        m_action->setProperty("kpIconId", iconId);
        // A borrowed picture that does not exist would replace the command's
        // own with a drawn tile: the command keeps what it shows.
        if (iconId == id() || hasCommandPicture(iconId, 32)) m_action->setIcon(frameCommandIcon(iconId, 32));
    }
    void SetColor(uint32_t colorRef) override {
        // Black is the value 0, which an unset property also reads as; the validity test lets a
        // first black through.
        if (m_action->property("kpColor").isValid() && m_action->property("kpColor").toUInt() == colorRef) return;
        m_action->setProperty("kpColor", colorRef);
        QPixmap swatch(16, 16);
        // The lowest byte is red, then green, then blue: 0xFF8000 gives red 0, green 128 and blue
        // 255.
        swatch.fill(QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF)));
        QPainter frame(&swatch);
        frame.setPen(Qt::darkGray);
        // With a one-pixel pen the outline runs through pixels 0 to 15, hence 15 and not 16 for
        // the swatch's size.
        frame.drawRect(0, 0, 15, 15);
        // Painting has to end before the pixmap is copied into the icon.
        frame.end();
        m_action->setIcon(QIcon(swatch));
    }
    void SetSlider(int32_t minimum, int32_t maximum, int32_t position) override {
        // The three numbers travel as one list, so a change of range and position together is a
        // single property change and watchers never see half of it.
        const QVariantList value{minimum, maximum, position};
        if (m_action->property("kpSlider").toList() != value) m_action->setProperty("kpSlider", value);
    }
    void SetTexture(const QString& path) override {
        // An empty path on an action that never had one is still stored, so that "no texture" can
        // be told from "not yet asked".
        if (m_action->property("kpTexture").toString() != path || !m_action->property("kpTexture").isValid())
            m_action->setProperty("kpTexture", path);
    }

private:
    QAction* m_action;
};

} // namespace

// Asks the update handlers for the state of each given command. Menus are hooked first, so those
// created since the last pass are covered too.
void UpdateCommandActions(CKpMFCMainFrame& frame, const QList<QAction*>& actions) {
    WatchFrameMenus(frame);
    StandardFrameCommands& commands = commandFrameOf(frame);
    for (QAction* action : actions) {
        bool ok = false;
        // The command id is carried in the action's data. A null action leaves ok false, and data
        // that is no number or not above zero is skipped as well, so separators and foreign
        // actions are left alone.
        const int32_t id = action ? action->data().toInt(&ok) : 0;
        if (!ok || id <= 0) continue;
        ActionCommandUI request(action, id);
        OnUpdateCommandRange(commands, request);
    }
}

void WatchFrameMenus(CKpMFCMainFrame& frame) {
    QWidget* window = frame.window();
    if (!window) return;
    CKpMFCMainFrame* target = &frame;
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        // This runs on every update pass, so the mark keeps a menu from being connected again each
        // time; otherwise one opening would start as many idle passes as there had been updates.
        if (menu->property("kpUpdateWatched").toBool()) continue;
        menu->setProperty("kpUpdateWatched", true);
        // The whole pass, so the frame's own refinements (paging, undo, the
        // active tool) follow the handlers' states as on idle.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [target] { target->idleUpdate(); });
    }
}

// Finds the adapter belonging to the frame's window, or makes it on first use. Reusing the same
// one matters because it carries state between commands, such as the running screen recording and
// the held aid presentation.
StandardFrameCommands& commandFrameOf(CKpMFCMainFrame& frame) {
    if (QObject* window = frame.window()) {
        if (auto* own = window->findChild<StandardFrameCommands*>(QStringLiteral("StandardFrameCommands"),
                                                                  Qt::FindDirectChildrenOnly))
            return *own;
        // The window becomes the parent and deletes the adapter with itself, so callers must not
        // delete it or keep the reference beyond the window's life.
        return *new StandardFrameCommands(frame, window);
    }
    // A frame without a window (never created) shares one adapter, made
    // again only for another frame, so a nested command keeps its caller's.
    static std::unique_ptr<StandardFrameCommands> loose;
    static CKpMFCMainFrame* looseFrame = nullptr;
    if (!loose || looseFrame != &frame) {
        // Replacing the shared adapter destroys the previous one, so a reference obtained for
        // another windowless frame ends here.
        loose = std::make_unique<StandardFrameCommands>(frame);
        looseFrame = &frame;
    }
    return *loose;
}

void mailLessonKeepingItsFile(CKpMFCMainFrame& frame) {
    IKpPresentation* lesson = frame.currentPresentation();
    if (!lesson) return;
    // Saving the copy marks the lesson as saved: unsaved work is saved under
    // its own name first, and a lesson without a file still asks to be saved.
    VARIANT_BOOL dirty = VARIANT_FALSE;
    // The flag starts as false, so a lesson that fails to answer counts as unchanged.
    lesson->IsDirty(&dirty);
    const QString own = frame.currentDocumentPath();
    if (dirty != VARIANT_FALSE && !own.isEmpty()) {
        if (SUCCEEDED(frame.FileSave(nullptr, own))) dirty = VARIANT_FALSE;
        else frame.ShowNotice(QStringLiteral("The lesson could not be saved."));
    }
    OnFileCommand(commandFrameOf(frame), 35363);
    // Still set only when the lesson had no file or its save failed. Example: a changed lesson
    // with a file is saved above and stays clean, while one without a file is mailed as a copy and
    // then marked changed again.
    if (dirty != VARIANT_FALSE) lesson->SetDirty(VARIANT_TRUE);
}

namespace {
// A command runs knowing which board it came from: while a key of the
// second board is being handled the handlers see the aid-board and aid-side
// flags raised (the background colour then goes to the aid slide). Both are
// down once it returns; the frame lowers its own flag after the command
// (ExecuteDeviceCommandEx).
template <typename Run> void runForItsBoard(CKpMFCMainFrame& frame, Run run) {
    CommandFrame& commands = commandFrameOf(frame);
    commands.aidCommand = commands.aidSide = frame.secondBoardCommand();
    // The flags hold only until this call returns. A handler that puts work off until later has to
    // copy them first.
    run(commands);
    commands.aidCommand = commands.aidSide = false;
}
} // namespace

void registerStandardCommandHandlers(FrameCommandRegistry& registry) {
    using F = CommandFamily;
    // Takes a plain function pointer, so the lambdas passed below can capture nothing. The stored
    // lambda copies that pointer, while the registry reference is used only during registration.
    auto on = [&registry](F family, void (*handler)(CommandFrame&, int32_t)) {
        registry.set(family, [handler](CKpMFCMainFrame& frame, int32_t id) {
            runForItsBoard(frame, [&](CommandFrame& commands) { handler(commands, id); });
        });
    };
    on(F::SlideNew, &OnSlideNew);
    on(F::SlideBackground, &OnSlideBackgroundLines);
    on(F::Slide, &OnSlideCommand);
    on(F::SlideShow, &OnSlideShowCommand);
    on(F::ItemEdit, &OnItemCommand);
    on(F::ItemDelete, &OnItemDelete);
    on(F::Geometry2D, &OnGeometryShapeTool);
    on(F::RenderProperty, &OnRenderPropertyCommand);
    on(F::Record, &OnRecordCommand);
    on(F::DocProcess, &OnDocProcessCommand);
    on(F::UndoRedo, &OnUndoRedo);
    // Mailing the lesson: the copy in the Temp folder goes as the attachment; the lesson keeps its own file.
    registry.set(F::File, [](CKpMFCMainFrame& frame, int32_t id) {
        // Mailing bypasses runForItsBoard and so does not touch the board flags; the other file
        // commands go through it.
        if (id == 35363) mailLessonKeepingItsFile(frame);
        else runForItsBoard(frame, [id](CommandFrame& commands) { OnFileCommand(commands, id); });
    });
    on(F::PasteTool, [](CommandFrame& frame, int32_t) { OnItemPasteTool(frame); });
    on(F::PasteClear, [](CommandFrame& frame, int32_t) { OnItemPasteClear(frame); });
    on(F::RecycleBin, [](CommandFrame& frame, int32_t) { OnRecycleBin(frame); });
    on(F::TextKeyboard, [](CommandFrame& frame, int32_t) { SelectTextTool(frame); });
    on(F::ElectromagneticPenStyle, &OnElectromagneticPenStyle);
    // Tool commands take the main frame itself, so they are registered directly and get no board
    // flags from here.
    registry.set(F::Tool, &OnToolCommand);
    // The user manager: the users with their pictures and the commands on them.
    registry.set(F::UserManager, [](CKpMFCMainFrame& frame, int32_t id) {
        // The dialogs are installed before the manager opens, so that its commands find them from
        // the start.
        installUserDialogs(state().builder);
        QAction* own = frame.commandAction(id);
        KpUserManagerFrame::Open(own ? own->icon() : QIcon());
    });
    on(F::ThumbnailMultiSelect, [](CommandFrame& frame, int32_t) { ToggleThumbnailMultiSelect(frame); });
    registerItemToolbarHandlers(registry);
    // These families share one handler, which receives the command id to tell the pens apart.
    for (F pen : {F::BrushPen, F::LaserPen, F::HighlighterPen, F::TexturePen, F::BambooPen, F::ShapeRecognizer,
                  F::GestureTool, F::PresetPen})
        on(pen, [](CommandFrame& frame, int32_t id) { OnPenCommand(frame, id); });
}

} // namespace kp::frame
