#include "frame/window/StandardFrameCommands.h"

#include "frame/KpConfigUser.h"
#include "frame/KpMail.h"
#include "frame/KpMainFrame.h"
#include "frame/KpNotice.h"
#include "frame/ShellwardState.h"
#include "frame/commands/FileCommands.h"
#include "frame/commands/ItemCommands.h"
#include "frame/commands/PenCommands.h"
#include "frame/commands/RenderPropertyCommands.h"
#include "frame/commands/SlideCommands.h"
#include "frame/commands/SmallCommands.h"
#include "frame/window/KpCommandDispatch.h"
#include "frame/window/KpMFCMainFrame.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>

namespace kp::frame {

StandardFrameCommands::StandardFrameCommands(CKpMFCMainFrame& frame, QObject* parent) : QObject(parent), m_frame(frame) {
    setObjectName(QStringLiteral("StandardFrameCommands"));
}

IKpPresentation* StandardFrameCommands::currentPresentation() { return m_frame.currentPresentation(); }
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

CUIManager& StandardFrameCommands::uiManager() {
    if (CUIBuilder* builder = state().builder) return *builder;
    return CommandFrame::uiManager();
}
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
void StandardFrameCommands::setUIState(int32_t state) {
    if (UIStateToIndex(state) >= 0) m_frame.switchUIStateByIndex(UIStateToIndex(state));
}
void StandardFrameCommands::returnToRememberedUIState() { setUIState(m_frame.previousUIState()); }
void StandardFrameCommands::sendDeviceCommand(int32_t code, intptr_t value) { m_frame.sendDeviceCommand(code, value); }
bool StandardFrameCommands::isToolBarVisible(int32_t id) const {
    QToolBar* bar = m_frame.toolBar(id);
    return bar && bar->isVisible();
}
void StandardFrameCommands::showToolBar(int32_t id, bool show) { m_frame.setToolBarVisible(id, show); }
bool StandardFrameCommands::trackPopupAtCursor(int32_t id) {
    QAction* action = m_frame.commandAction(id);
    if (!action || !action->menu()) return false;
    action->menu()->popup(QCursor::pos() + QPoint(5, 5));
    return true;
}
void StandardFrameCommands::enterRecordingPlayback(bool next) {
    CommandFrame::enterRecordingPlayback(next);
    m_frame.setPlaybackMode(true);
}
void StandardFrameCommands::showPasteToolbar() { m_frame.setToolBarVisible(13024, true); }
bool StandardFrameCommands::hasFramePane(const QString& name) const { return m_frame.hasPane(name); }
void StandardFrameCommands::rebuildCommandMenu(int32_t id) { m_frame.RefreshCommandPopup(id); }

void StandardFrameCommands::fireProjectChanged(int32_t code) {
    if (CKpMainFrame* object = state().mainFrame) object->Fire_ProjectChanged(code);
}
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

HRESULT StandardFrameCommands::FileNew(IKpPresentation*) { return m_frame.FileNew(); }
HRESULT StandardFrameCommands::FileOpen(IKpPresentation* p, const QString& path) { return m_frame.FileOpen(p, path); }
HRESULT StandardFrameCommands::FileSave(IKpPresentation* p, const QString& path) { return m_frame.FileSave(p, path); }
HRESULT StandardFrameCommands::FileSaveAs(IKpPresentation* p, const QString& path) { return m_frame.FileSaveAs(p, path); }
HRESULT StandardFrameCommands::FileClose(IKpPresentation* p, bool flag) { return m_frame.FileClose(p, flag); }
HRESULT StandardFrameCommands::FileCloseLast(IKpPresentation* p) { return m_frame.FileCloseLast(p); }
void StandardFrameCommands::setDocumentTitle(const QString& path) {
    if (m_frame.window()) m_frame.window()->setWindowFilePath(path);
}
int StandardFrameCommands::documentCount() const { return m_frame.documentCount(); }
int StandardFrameCommands::activeDocument() const { return m_frame.currentDocument(); }
QString StandardFrameCommands::documentTabText(int index) const { return m_frame.documentTitles().value(index); }
void StandardFrameCommands::setActiveDocumentTabText(const QString& text) {
    if (QTabBar* tabs = m_frame.tabBar(); tabs && m_frame.currentDocument() >= 0)
        tabs->setTabText(m_frame.currentDocument(), text);
}
bool StandardFrameCommands::activateDocument(int index) { return m_frame.activateDocument(index); }
bool StandardFrameCommands::createDocumentChild() { return m_frame.newDocument() >= 0; }
void StandardFrameCommands::destroyActiveDocument() { m_frame.closeDocument(m_frame.currentDocument()); }
bool StandardFrameCommands::sendFileByMail(const QString& path) {
    SendDocumentByMail(m_frame.window(), path, m_frame.mailDone, m_frame.mailNotify);
    return true;
}

int StandardFrameCommands::question(const QString& text, uint32_t buttons) {
    return ShowNotice(state().builder, m_frame.window(), text, QString(), buttons);
}
std::optional<FileChoice> StandardFrameCommands::saveFileDialog(const QString& filter, const QString& extension,
                                                                const QString& proposed) {
    if (m_frame.chooseFile) {
        const QString path = m_frame.chooseFile(true, proposed);
        if (path.isEmpty()) return std::nullopt;
        return FileChoice{path, 1};
    }
    return CommandFrame::saveFileDialog(filter, extension, proposed);
}
std::optional<QString> StandardFrameCommands::openFileDialog(const QString& filter) {
    if (m_frame.chooseFile) {
        const QString path = m_frame.chooseFile(false, QString());
        if (path.isEmpty()) return std::nullopt;
        return path;
    }
    return CommandFrame::openFileDialog(filter);
}

StandardFrameCommands& commandFrameOf(CKpMFCMainFrame& frame) {
    if (QObject* window = frame.window()) {
        if (auto* own = window->findChild<StandardFrameCommands*>(QStringLiteral("StandardFrameCommands"),
                                                                  Qt::FindDirectChildrenOnly))
            return *own;
        return *new StandardFrameCommands(frame, window);
    }
    // A frame without a window (never created) shares one adapter, made
    // again only for another frame, so a nested command keeps its caller's.
    static std::unique_ptr<StandardFrameCommands> loose;
    static CKpMFCMainFrame* looseFrame = nullptr;
    if (!loose || looseFrame != &frame) {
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
    lesson->IsDirty(&dirty);
    const QString own = frame.currentDocumentPath();
    if (dirty != VARIANT_FALSE && !own.isEmpty()) {
        if (SUCCEEDED(frame.FileSave(nullptr, own))) dirty = VARIANT_FALSE;
        else frame.ShowNotice(QStringLiteral("The lesson could not be saved."));
    }
    OnFileCommand(commandFrameOf(frame), 35363);
    if (dirty != VARIANT_FALSE) lesson->SetDirty(VARIANT_TRUE);
}

void registerStandardCommandHandlers() {
    using F = CommandFamily;
    auto on = [](F family, void (*handler)(CommandFrame&, int32_t)) {
        setFrameCommandHandler(family, [handler](CKpMFCMainFrame& frame, int32_t id) { handler(commandFrameOf(frame), id); });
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
    setFrameCommandHandler(F::File, [](CKpMFCMainFrame& frame, int32_t id) {
        if (id == 35363) mailLessonKeepingItsFile(frame);
        else OnFileCommand(commandFrameOf(frame), id);
    });
    on(F::PasteTool, [](CommandFrame& frame, int32_t) { OnItemPasteTool(frame); });
    on(F::PasteClear, [](CommandFrame& frame, int32_t) { OnItemPasteClear(frame); });
    on(F::RecycleBin, [](CommandFrame& frame, int32_t) { OnRecycleBin(frame); });
    on(F::TextKeyboard, [](CommandFrame& frame, int32_t) { SelectTextTool(frame); });
    on(F::ThumbnailMultiSelect, [](CommandFrame& frame, int32_t) { ToggleThumbnailMultiSelect(frame); });
    for (F pen : {F::BrushPen, F::LaserPen, F::HighlighterPen, F::TexturePen, F::BambooPen, F::ShapeRecognizer,
                  F::GestureTool, F::PresetPen})
        on(pen, [](CommandFrame& frame, int32_t id) { OnPenCommand(frame, id); });
}

} // namespace kp::frame
