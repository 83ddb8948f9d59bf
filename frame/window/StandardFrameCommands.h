// The standard frame as the command handlers of frame/commands see it, and
// the registration of those handlers with the frame's dispatcher.
#pragma once

#include "frame/commands/CommandFrame.h"
#include "frame/commands/FrameScreenRecording.h"
#include "frame/window/KpCommandDispatch.h"
#include "interfaces/IKpPrimitiveItem.h"

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QAction;

namespace kp::frame {

class CKpMFCMainFrame;

class StandardFrameCommands : public QObject, public CommandFrame {
public:
    explicit StandardFrameCommands(CKpMFCMainFrame& frame, QObject* parent = nullptr);

    IKpPresentation* currentPresentation() override;
    QWidget* frameWindow() const override;
    void showStatusNotice(const QString& text) override;
    IKpPresentation* aidPresentation() override;
    bool dualBoard() const override;
    bool multiDocument() const override;
    IKpPresentation* targetPresentation(bool* aid) override;
    bool aidTargetFlag() const override;
    void setAidTargetFlag(bool raised) override;
    bool refreshPenState() override;
    void firePluginNotify(int32_t code, const QString& text) override;
    bool hasDockingPanes() const override;
    void placeSidePanel(int32_t paneId) override;

    CUIManager& uiManager() override;
    QString tempFolder() const override;
    QString configFolder() const override;
    QString imageFolder() const override;
    KpConfigUser* currentUser() override;
    int lineWidthRange() const override;
    QString queryOption(const QString& name) override;
    int32_t uiState() const override;
    int32_t displayedUIState() const override;
    void setUIState(int32_t state) override;
    void returnToRememberedUIState() override;
    void sendDeviceCommand(int32_t code, intptr_t value) override;
    bool hasTray() const override;
    void invokeTray(const QString& function, const QString& argument) override;
    bool isToolBarVisible(int32_t toolbarId) const override;
    bool hasToolBar(int32_t toolbarId) const override;
    bool canMakeToolBar(int32_t toolbarId) const override;
    FrameCommandHost& pluginHost() override;
    void showToolBar(int32_t toolbarId, bool show) override;
    bool trackPopupAtCursor(int32_t controlId) override;
    void enterRecordingPlayback(bool nextCommandButton) override;
    void showPasteToolbar() override;
    bool hasFramePane(const QString& name) const override;
    // The item toolbars (KpItemToolBars.cpp).
    void showItemToolbar(IKpPrimitiveItem* item) override;
    std::optional<QPoint> canvasScreenOrigin(IKpPresentation* presentation) override;
    std::optional<QRectF> canvasBoxOnScreen(IKpPresentation* presentation, const QRectF& box) override;
    std::optional<QRect> rootWindowScreenRect(IKpPresentation* presentation) override;
    bool openItemToolBar(int32_t toolbarId) override;
    void placeToolBar(int32_t toolbarId, QPoint screen) override;
    void raiseToolBar(int32_t toolbarId) override;
    void enableToolBar(int32_t toolbarId, bool enable) override;
    int toolBarControlCount(int32_t toolbarId) const override;
    void removeToolBarControl(int32_t toolbarId, int index) override;
    void setBarSlider(int32_t controlId, int32_t position) override;
    std::optional<int32_t> barSlider(int32_t controlId) const override;
    void setBarSliderSelection(int32_t controlId, int32_t start, int32_t end) override;
    std::optional<std::pair<int32_t, int32_t>> barSliderSelection(int32_t controlId) const override;
    void focusCanvas(IKpPresentation* presentation) override;
    void postFrameRequest(int32_t code, intptr_t value) override;
    std::optional<std::pair<QString, QString>> playRangeDialog(const QString& start, const QString& end) override;
    int32_t trackItemMenu(const QList<int32_t>& entries) override;
    IKpPrimitiveItem* editedTextBox() override;
    void setPropertyBrowserObjectIfShown(IUnknown* object) override;
    void runFrameCommand(int32_t id) override;
    // The canvas's own operations menu of the selection (its actions and
    // effects), shown by the canvas with the same request: the item menu
    // takes it in as its last submenu, so one menu stands at the cursor.
    QPointer<QMenu> adoptedSelectionMenu;
    void rebuildCommandMenu(int32_t menuId) override;

    void fireProjectChanged(int32_t code) override;
    void fireDualBoardSlideRange(int32_t* answer, uint32_t flag, uint32_t id) override;
    void fireDualBoardShapWndEvent(int32_t position, uint32_t flag, const QString& type) override;
    void fireShowAidTools(int32_t show, const QString& text) override;
    void fireChangeActivePresentation(const QString& type) override;

    HRESULT FileNew(IKpPresentation* presentation) override;
    HRESULT FileOpen(IKpPresentation* presentation, const QString& path) override;
    HRESULT FileSave(IKpPresentation* presentation, const QString& path) override;
    HRESULT FileSaveAs(IKpPresentation* presentation, const QString& path) override;
    HRESULT FileClose(IKpPresentation* presentation, bool closeFlag) override;
    HRESULT FileCloseLast(IKpPresentation* presentation) override;
    void setDocumentTitle(const QString& path) override;
    int documentCount() const override;
    int activeDocument() const override;
    QString documentTabText(int index) const override;
    void setActiveDocumentTabText(const QString& text) override;
    bool activateDocument(int index) override;
    bool createDocumentChild() override;
    void destroyActiveDocument() override;
    bool sendFileByMail(const QString& path) override;

    int question(const QString& text, uint32_t buttons) override;
    std::optional<FileChoice> saveFileDialog(const QString& filter, const QString& defaultExtension,
                                             const QString& proposedName) override;
    std::optional<QString> openFileDialog(const QString& filter) override;
    bool chooseAidSlideColor() override;
    QRect printPartDialog() override;
    bool startScreenRecorder() override;
    void stopScreenRecorder() override;
    ScreenRecorder& screenRecorder();
    bool screenRecording() const override { return m_recording.recording(); }

private:
    CKpMFCMainFrame& m_frame;
    kp::ComPtr<IKpPresentation> m_aid; // the main-frame object's aid presentation, as last asked
    FrameScreenRecording m_recording;
};

// The update-UI pass over command actions of the frame: each action's id
// goes through the update dispatcher, and the action shows what it answers
// (enabled, checked, caption, icon; colour, slider and texture values are
// kept as the action's properties "kpColor", "kpSlider" and "kpTexture", and a
// colour selector's icon becomes a swatch of its colour). Actions without a
// command id are left alone.
void UpdateCommandActions(CKpMFCMainFrame& frame, const QList<QAction*>& actions);
// Makes every menu of the frame's window run the frame's idle update as it
// opens, so its entries show the current states (a menu made later is
// taken on the next pass).
void WatchFrameMenus(CKpMFCMainFrame& frame);

// The command handlers of one standard frame (made with its window on first use).
StandardFrameCommands& commandFrameOf(CKpMFCMainFrame& frame);

// The lesson mailed as a copy (ID_KP_FILE_EMAIL_TEV), its own file saved first.
void mailLessonKeepingItsFile(CKpMFCMainFrame& frame);
// Hands the slide, item, pen, render-property, file, undo and small commands
// to the frame's registry.
void registerStandardCommandHandlers(FrameCommandRegistry& registry);
// The handlers of the item toolbars' id blocks (text, table, audio, video, Flash, picture).
void registerItemToolbarHandlers(FrameCommandRegistry& registry);
// Tests answer the play-range dialog and the colour dialog of the item bars.
extern std::function<std::optional<std::pair<QString, QString>>(const QString&, const QString&)> itemPlayRangeAnswer;

} // namespace kp::frame
