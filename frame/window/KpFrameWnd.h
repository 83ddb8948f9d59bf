// The frame window both main frames build on: the top-level window (a
// message window of class "TevMainFrame" stands for it towards other
// windows and processes), the workspace that hosts the documents' canvases
// (one, or one per tab when MultiFile is set), the current presentation and
// the user-interface state file.
//
// The frame is made of owned parts, and each window it shows has one owner
// that closes it:
//   CKpFrameWnd: the top-level window (deleted last) and its message window;
//     FrameDocuments (the documents, the tab row and the stack of canvases,
//     the recently used documents); FrameBarSet (every toolbar and item
//     toolbar by id); FramePaneSet (the panes by name, in making order);
//     FrameUIStates (the state, the previous state, F11 and Escape, and the
//     current mode's one guard: full screen, desktop, or the slide show's
//     SlideShowChrome made by the standard frame).
//   CKpMFCMainFrame adds KpFrameBars (subject, category and toggle bars, the
//     galleries), KpFrameTimers, and the item toolbars in the bar set (one
//     shown at a time, only while its item is selected or edited).
//   The tools plug-in's instrument and shade windows belong to their tool; its
//     ToolWindowCloser closes them with Escape.
// create() builds the window, the workspace and the message window as locals
// and hands them over once; from then a failed create is taken down through
// releaseParts(), as the destructor does. Windows are found by their handle
// in the process's window table (platform/ui/KpWindowRegistry.h), never by
// walking every widget.
#pragma once

#include "frame/KpFrameWindowSeam.h"
#include "frame/window/KpCanvasHost.h"
#include "frame/window/KpFrameBarSet.h"
#include "frame/window/KpFrameDocuments.h"
#include "frame/window/KpFramePaneSet.h"
#include "frame/window/KpFrameSeams.h"
#include "frame/window/KpFrameUIStates.h"
#include "interfaces/IKpDeviceFrame.h"
#include "platform/com/KpUnknown.h"
#include "platform/ui/KpUiWidgets.h"
#include "platform/win/KpWindowMessages.h"

#include <QIcon>
#include <QTabWidget>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <vector>
#include <functional>
#include <optional>

class QStackedWidget;
class QTabBar;
class QLabel;
class QMenu;
class CUIBuilder;
class CKpDevices;
namespace kp::panes { class CPaneAction; class CPaneAnimation; struct PaneHost; }
namespace kp::frame { class KpUniFKCmdDlg; class KpUniFunctionKeyEditor; }
namespace kp::panes { class CKpPaneFrame; }
namespace kp::xml {
class Element;
}

namespace kp::frame {

constexpr uint32_t kWmCommand = 0x0111;
constexpr uint32_t kWmAppRequest = 0x8000 + 1000;   // application requests (launcher, other processes)
constexpr uint32_t kWmFrameRequest = 0x8000 + 1010; // frame requests (main-frame object, UI builder, text tool)
constexpr uint32_t kWmHideTextToolbar = 0x8000 + 1013; // the text-box toolbar goes
constexpr uint32_t kWmRepaintCanvas = 0x8000 + 1014;  // the lesson's canvas is painted again
constexpr uint32_t kWmPluginCommandRequest = 3027;  // a plug-in command named in the user's registry
constexpr uint32_t kWmOpenFileRequest = 3028;       // a document to open named in the user's registry
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmActivate = 0x0006;

// The index 0..5 of a state and back (-1 / 0 for none).
int32_t UIStateToIndex(int32_t state);
int32_t IndexToUIState(int32_t index);

// The scalable picture of a command in the icon set of the picture folder
// ("<command name>.svg"), or empty when the set has none.
QString scalableCommandPicture(int32_t id);
// A command's picture on the frame's bars: the icon set's picture of that
// size, the set's scalable picture, the desktop theme's, or a drawn tile.
QIcon frameCommandIcon(int32_t id, int size);
// Whether a command has a picture of its own (icon set, scalable picture or
// desktop theme), not only the drawn tile frameCommandIcon falls back to.
bool hasCommandPicture(int32_t id, int size);

// A rectangle of the screen in the page pixels of the canvas under it.
QRectF canvasPageRect(QWidget* canvas, const QRect& screen);

class CKpFrameWnd : public KpFrameWindow, public IKpDeviceFrame, protected UIStateHost {
public:
    explicit CKpFrameWnd(FrameWindowKind kind);
    ~CKpFrameWnd() override;

    FrameWindowKind kind() const override { return m_kind; }
    bool create() override;
    intptr_t handle() const override { return reinterpret_cast<intptr_t>(m_hwnd); }
    // The handle as a 32-bit window number (what `RootWnd` holds).
    LONG rootWindowNumber() const { return LONG(uint32_t(reinterpret_cast<uintptr_t>(m_hwnd))); }
    IKpPresentation* presentationAt(QPoint screen, intptr_t* canvasWindow) override;
    QPoint screenToClient(intptr_t window, QPoint screen) const override;
    IKpPresentation* currentPresentation() const override;
    intptr_t sendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    bool postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void setEnabled(bool enabled) override;
    bool canvasUnderPoint(QPoint screen) const override;
    QRect canvasScreenRect() const override;
    bool multiDocument() const override { return m_multiFile; }
    int32_t uiStateIndex() const override { return UIStateToIndex(m_states->state()); }
    int32_t uiStateCommand() const override { return m_states->state(); }
    void switchUIStateByIndex(int32_t index) override;
    bool loadUIState(const QString& file, const QString& section) override;
    bool readUIStateFile(const QString& file, const QString& section);
    void notifyPluginsOfNewUI();
    bool saveUIState(const QString& file, const QString& section) override;
    // Whether the UI-state file keeps the panes' layout ("DockingPane"): the
    // base frame keeps it; the standard frame leaves its panes as it lays
    // them out and neither writes nor reads that section.
    virtual bool keepsPaneLayout() const { return true; }
    bool hasPane(const QString& name) const override;
    bool paneAction(const QString& name, const QString& action, const QVariantList& args) override;
    QVariant paneProperty(const QString& name, const QString& property) const override;
    bool hasToolBar(int32_t toolbarId) const override;
    void setToolBarVisible(int32_t toolbarId, bool visible) override;
    void setCommandVisible(int32_t id, bool visible) override;
    void languageChanged(uint16_t languageId) override;
    QString deviceKindName() const override;
    void reloadDeviceSolutions() override;
    void sendDeviceCommand(int32_t code, intptr_t value) override;
    QString activeSlideType() const override { return {}; }
    // The action pane follows the presentation's property owner and the
    // effects pane every activated slide (both only once their windows exist).
    void onPropertyOwnerChanged(IUnknown* owner) override;
    void onSlideActivated(IUnknown* slide) override;
    // The action pane (38444) and the effects pane (38445) of the frame; null
    // until the derived frame made their windows.
    kp::panes::CPaneAction* actionPane() const;
    kp::panes::CPaneAnimation* effectsPane() const;
    // Makes the pane's window (once) for the derived frame to dock.
    QWidget* makeActionPane();
    QWidget* makeEffectsPane();

    // IKpDeviceFrame: what the board devices ask of the frame.
    bool IsBoardInputSuspended() override { return false; }
    KpFrameKind FrameKind() override {
        return m_kind == FrameWindowKind::YoungPupil ? KpFrameKind::YoungPupil : KpFrameKind::Standard;
    }
    bool IsDesktopMouseMode() override { return false; }
    bool IsDesktopAnnotating() override { return m_states->state() == ID_UISTATE_DESKTOP; }
    bool IsOfficeAnnotating() override { return false; }
    bool IsOfficeMouseMode() override { return false; }
    bool IsRecordingPlayback() override { return false; }
    bool HasOfficeDocument() override { return false; }
    bool IsMessageBoxShown() override;
    bool IsTwinBoardLayout() override { return false; }
    QString QueryFunFromConf(const QString& name) override;
    int GetUIStateId() override { return m_states->state(); }
    void SwitchUIState(int stateId) override { switchUIStateByIndex(UIStateToIndex(stateId)); }
    QString GetActiveSlideType() override { return activeSlideType(); }
    bool ExecuteDeviceCommand(int commandId, const QString& parameter, int mode, QPoint point) override;
    void ExecuteTwinBoardCommand(int commandId, int board, int x, int y) override;
    bool PresentationFromPoint(QPoint point) override { return canvasUnderPoint(point); }
    HRESULT GetPresentation(IKpPresentation** presentation) override;
    void BringToForeground() override;
    void ShowKeyTip(const QString& text, QPoint point) override;
    void ShowNotice(const QString& text) override;
    int GetCommandIdByName(const QString& name) override;
    bool LoadCommandStrings(const QString& name, QString* caption, QString* tooltip) override;
    void ExecuteShortcutText(const QString& action) override;
    bool OpenExternal(const QString& target) override;
    bool ChoosePenButtonAction(const QString& current, QString* chosen) override;
    void ShowFunctionKeyEditor(KpUnifiedDevice* device) override;
    // The function-key editor while one is open (or kept after closing).
    KpUniFunctionKeyEditor* keyEditor() const { return m_keyEditor.get(); }
    // The dialogs that ask the user (null: the frame's own); not owned.
    void setDialogs(FrameDialogs* dialogs) { m_dialogs = dialogs; }
    FrameDialogs* dialogs() const { return m_dialogs; }
    // The tray's movie (null while there is no tray); not owned.
    void setTray(FrameTray* tray) { m_tray = tray; }
    FrameTray* tray() const { return m_tray; }
    // The part that keeps further keys of the layout file's "Options" (null: none); not owned.
    void setOptionsPart(FrameOptionsPart* part) { m_optionsPart = part; }
    QString ConfigFolder() override;
    QString CurrentUserConfigPath() override;
    CKpDevices* devices() const { return m_devices.get(); }
    // The board devices: the list is emptied (each device closed) or made
    // with the main-frame object, then opens its devices for the frame's
    // message window. True when a board or tablet device was opened.
    bool StartDevices();

    // The documents (the frame owns their presentations).
    int documentCount() const override { return m_workspace ? m_workspace->count() : 0; }
    IKpPresentation* documentPresentation(int index) const override {
        return m_workspace ? m_workspace->presentation(index) : nullptr;
    }
    QStringList documentTitles() const;
    int currentDocument() const { return m_workspace ? m_workspace->current() : -1; }
    // The view of the current document (null: none).
    KpCanvasView* currentView() const { return m_workspace ? m_workspace->view(m_workspace->current()) : nullptr; }
    // The widget the current document is drawn on (null without one).
    QWidget* currentCanvasWidget() const;
    // A new document in the workspace (a new tab with MultiFile); its index, -1 on failure.
    int newDocument() override;
    // A document for a presentation made elsewhere (a new tab with MultiFile,
    // else it takes the place of the one document); its index, -1 without a workspace.
    int addDocument(IKpPresentation* presentation);
    bool closeDocument(int index) override;
    bool activateDocument(int index) override;

    // Document operations on a presentation (null: the current one). Each
    // answers the presentation's result (E_POINTER without a presentation)
    // and, on success, tells the plug-ins with FileOperateEvent and keeps
    // the recent-file list.
    HRESULT FileNew();
    HRESULT FileOpen(IKpPresentation* presentation, const QString& path);
    // Saves under the presentation's own path; the recent list gets the given one.
    HRESULT FileSave(IKpPresentation* presentation, const QString& path);
    HRESULT FileSaveAs(IKpPresentation* presentation, const QString& path);
    // Closes (multi-document frame or force) or empties the document; always S_FALSE.
    HRESULT FileClose(IKpPresentation* presentation, bool force);
    HRESULT FileCloseLast(IKpPresentation* presentation);
    // "FileChange" for the current presentation: 0, E_POINTER without one.
    HRESULT FireFileChange();
    // The recent-file list: load replaces it by the file's, save stores it,
    // get answers a copy (callers that need the file's state load first).
    void LoadRecentFiles();
    void SaveRecentFiles();
    QStringList GetRecentFiles() const;
    // Records one use of a path (reload, move to the front, store) and has
    // the recent-file menu rebuilt.
    void addRecentFile(const QString& path);
    // Asks the frame to rebuild the popup of a command (the recent-file menu 35377).
    virtual void RefreshCommandPopup(int32_t id) { (void)id; }
    // The main-frame object's document events: a document opened from outside the auto-save folder.
    void documentOpened(const QString& path) override { addRecentFile(path); }
    void setDocumentTitle(const QString& fileName) override;

    kp::ui::MainWindow* window() const { return m_window; }
    // The pane names in the order the panes were made.
    QStringList paneOrder() const { return m_panes.order(); }
    QTabBar* tabBar() const { return m_workspace ? m_workspace->tabs() : nullptr; }
    // The document workspace (null before create() and after a failed one).
    FrameDocuments* workspace() const { return m_workspace.get(); }
    // Runs a frame command; false for a command the frame does not know or refuses.
    virtual bool OnFrameCommand(int32_t id);
    // The gate every command passes (false refuses it) and the pre-handler
    // that may take a command whole (true: taken, nothing else runs).
    virtual bool IsCommandAllowed(int32_t id) { (void)id; return true; }
    // Whether a bar or pane is hidden only while the slide show covers the screen.
    virtual bool hiddenForTheShow(const QWidget* part) const { (void)part; return false; }
    virtual bool PreprocessCommand(int32_t id) { (void)id; return false; }
    // A command from a board key or pen button (text: the key's name, kind 5
    // for keys, the pen's screen point); true only when a device-only
    // command took it.
    virtual bool ExecuteCommandAt(int32_t id, const QString& text, int kind, QPoint point) {
        (void)text; (void)kind; (void)point; return OnFrameCommand(id);
    }
    // --- requests of other processes
    // WM_COPYDATA 27: the path a second launcher hands over (opened by request 27).
    LRESULT OnCopyData(const COPYDATASTRUCT* data);
    // Message 3027: the plug-in command text of "SOFTWARE\kpmsg" "msgbody" to every plug-in; answers 1.
    LRESULT OnPluginCommandRequest();
    // Message 3028: opens the document of "SOFTWARE\BrevCloud" "FilePath"; answers 0.
    LRESULT OnOpenFileRequest();
    QString passedPath() const { return m_passedPath; }
    // Board keys, pen buttons and function keys are ignored while this is set (request 36).
    bool deviceCommandsBlocked() const { return m_deviceCommandBlock; }
    void setDeviceCommandsBlocked(bool on) { m_deviceCommandBlock = on; }
    // The text tools' font: face name (at most 31 characters) and height.
    QString frameFontName() const { return m_fontName; }
    int frameFontHeight() const { return m_fontHeight; }
    void setFrameFontName(const QString& name) { m_fontName = name.left(31); }
    void setFrameFontHeight(int height) { m_fontHeight = height; }
    // Shows or hides a toolbar by id; a missing one is made floating (empty
    // until its commands are added). False when it cannot be made.
    bool ShowToolBar(int32_t toolbarId, bool show);
    // The same with 1 show, 0 hide, -1 toggle (a toolbar that is not there
    // yet is made and shown); with `place` the bar then stands at the middle
    // of the screen near its bottom and on top. False when it cannot be made.
    bool ShowToolBar(int show, int32_t toolbarId, bool place);
    // Shows (1), hides (0) or toggles (-1) a floating bar; with `place` it is
    // moved to 50 % across and 91 % down the room the screen leaves beside
    // and below it. Answers whether the bar is visible afterwards.
    static bool ShowFloatingBar(int show, QWidget* bar, bool place);
    // A popup of every pane (title, pane command id) that shows the chosen
    // one; null when there is no pane or a pane has no title.
    QMenu* BuildPaneListMenu();
    // Puts a window into a pane's frame (made with the first window; the
    // window shown before is hidden and stays with its owner); false for an
    // empty name, no window or an unknown pane.
    bool AttachWindowToPane(const QString& name, QWidget* content);
    // The pane frame of a pane name (null before its first window).
    kp::panes::CKpPaneFrame* paneFrame(const QString& name) const;
    // What a pane shows (its pane frame's content); null for an unknown pane.
    QWidget* paneContent(const QString& name) const;
    void EnablePaneByName(const QString& name, bool enable);
    // A docking pane's notification (code 1: to be shown; 4: an action,
    // 10 collapsing, 11 collapsed, 12 expanding, 13 expanded, 16 detaching;
    // 5: a query). Collapse and expand go to the plug-ins as pane events
    // with the pane's name; a collapsed pane repaints the board under it; a
    // pane is never detached (the cancel flag is set). Answers as the toolkit expects.
    LRESULT OnDockingPaneNotify(int code, int action, const QString& paneName, bool* cancel = nullptr, int value = 0);
    // Lets the frame's panes report their showing and hiding as pane actions.
    void watchPaneActions(QDockWidget* pane);
    // The language-select control (IDR_LANG_MANAGER): a popup of every
    // language the language manager offers (the language's command, its
    // name); shown with its caption when there is a choice, else hidden.
    void FillLanguageSelectControl(QAction* control);
    // The control's caption: with `ownLanguage` the phrase of the current
    // language (English for others); without it the phrase of a few
    // languages, English on a Korean system.
    static QString languageSelectCaption(uint16_t current, uint16_t systemDefault, bool ownLanguage);
    // A tabbed toolbar's request for a tab: a collapsed bar opens on that
    // tab; an open bar asked for its current tab collapses to its tab row.
    // 1 when the bar changed, else 0. Double-clicking a tab asks the same.
    static LRESULT OnTabToolBarRequest(QTabWidget* bar, int index);
    static bool tabToolBarCollapsed(const QTabWidget* bar);
    static void watchTabToolBar(QTabWidget* bar);
    // The bars ask for a command's picture at a width: the large size (32)
    // for a width of 32 or more, else the normal size (24); the icon set's
    // file of that size, else of the medium and then the large size, else
    // the set's scalable picture. 1 when the command's control got one.
    // For a command a plug-in brought, the picture is the one its proxy
    // answers ("Image_Large" or "Image_Small"); none answers 0.
    LRESULT OnCommandIconRequest(int32_t id, int width);
    // Message 10436: the caption a plug-in's element proxy answers for its
    // command ("Caption"), 1 with it; 0 for a command without a plug-in
    // element, which keeps its own text.
    LRESULT OnCommandCaptionRequest(int32_t id, QString* text);
    // The screen keyboard's button at the right end of the frame's caption row.
    void AddScreenKeyboardCaptionButton();
    // Removes the pane and its window.
    void DestroyPaneByName(const QString& name);

    // --- slides of the current presentation (nothing without one)
    // Shows the slide of a show id and tells the tray when it is there.
    void ShowSlide(int32_t showId);
    void MoveSlide(int32_t current, int32_t target);
    // The selected slides in multi-select mode, else the active one.
    void DeleteSlides();
    void CopySlides();
    void CutSlides();
    // Pastes the clipboard's slides at the end.
    void PasteSlides();
    // The colour dialog (red first); the chosen colour becomes the active slide's.
    void ChooseSlideColor();
    // Gives every pen the picture or media tool for the file (by its kind); the user then places it.
    void InsertMediaFile(const QString& path);
    // Insert Picture (37210): a picture file chosen in the file dialog goes to
    // the picture tool through InsertMediaFile; a cancel changes nothing.
    void InsertPictureFromFile();
    // Page > Use a Template (36605): a slide template (kst) chosen in the file
    // dialog gives the current page its background, an object template (kit)
    // puts its items on the page near its top left corner, as a dropped
    // template file does; a cancel changes nothing, a file that is no
    // template, or one that cannot be read, says so in the status bar.
    void UseTemplateFromFile();
    // Places a resource-library entry dropped on the canvas: a picture
    // ("KpImagePic"), animation ("KpMediaFlash"), video ("KpMediaVideo") or
    // sound with its play button ("KpMediaAudio") in the screen rectangle,
    // selected alone; 1 when something was placed, else 0. A slide template
    // ("KpSlideTemplates") gives the background to the active slide, or to
    // every slide when slideTemplateCurrentOnly is off; an items template
    // ("KpItemsTemplates") goes to the document's templates operation.
    int InsertResourceItem(const QString& path, const QString& itemType, float x, float y, float width, float height);
    // Insert > Action button (37480): a new action button in the middle of the
    // page the canvas shows, one undo step, selected alone with the select
    // tool so that the action panel gives it its actions; false without a page.
    bool PlaceActionButton();
    // Whether there is a page on the canvas to put one on.
    bool CanPlaceActionButton();
    bool slideTemplateCurrentOnly = true;

    // --- the current style: the pens' render property and, when items are
    // selected, the selection's item properties. Colours are 0x00BBGGRR.
    virtual void SetPenColor(uint32_t colorRef);
    void SetPenTransparency(int32_t value);
    // The pens when nothing is selected, else only the selected items.
    void SetPenWidth(int32_t width);
    void SetPenTexture(const QString& path);
    virtual void SetFillColor(uint32_t colorRef);
    void SetFillTransparency(int32_t value);
    void SetFillTexture(const QString& path);
    // The pens' draw colour as 0x00BBGGRR; red (255) without pens.
    virtual uint32_t GetPenColor();
    // Every pen takes the current user's predefined pen of the index: its
    // tool and its render property. Nothing for an index outside the list
    // or a pen kind without a tool.
    virtual void SelectUserPen(int32_t index);

    // Pen input (true) or mouse input for the canvas: every device is told
    // (101 or 102 with the canvas window); false without a document, canvas or devices.
    bool SetDeviceMode(bool penInput);
    bool deviceMode() const { return m_deviceMode; }
    // Every pen of the current presentation back to the default pen (module 1).
    void SwitchPensToDefaultModule();
    // Repaints the pen-state overlay; false without a module list.
    bool RefreshPenState();
    // The documents' file names (the current one's path, empty for a new document).
    QString currentDocumentPath() const;
    // The layout section and file (as the last load set them).
    QString layoutSection() const { return m_layoutSection; }
    QString layoutFile() const { return m_layoutFile; }
    // MultiFile as Configure.xml set it (read at create).
    void setMultiFile(bool on) { m_multiFile = on; }
    // The command actions by id (menus and toolbars share one action a command).
    // A command a plug-in brought has no string of its own: its action takes
    // the plug-in's caption (text and tooltip) and picture.
    QAction* commandAction(int32_t id);
    // Takes a bar made elsewhere into the frame's toolbars under its id.
    void adoptToolBar(int32_t toolbarId, QToolBar* bar) { if (bar) m_toolbars.insert(toolbarId, bar); }
    int32_t previousUIState() const { return m_states->previous(); }
    // The user-interface states: state, previous state, the mode guards and the state keys.
    FrameUIStates& uiStates() const { return *m_states; }

protected:
    // The derived frame builds its bars, panes and status bar here.
    virtual bool buildBars() { return true; }
    // Run once while the frame is made, after its window, documents and
    // bars exist: starts the devices (the standard frame adds classroom voting).
    virtual bool InitDevices() { return StartDevices(); }
    // The close road of the window's close box, WM_CLOSE and the exit
    // command: false keeps the frame open. The base frame only saves the
    // user's layout through the UI builder.
    virtual bool OnClose();
    // The common end of every close road: the application-closed event goes
    // out, the plug-ins' interface elements are let go and the plug-ins are
    // shut down.
    void CloseFrame();
    // Called after the user-interface state or the layout file changed the state.
    virtual void onUIStateChanged() {}
    // UIStateHost: the base frame's modes use the state machine's own guards.
    std::unique_ptr<FrameModeGuard> makeModeGuard(int32_t state) override { (void)state; return nullptr; }
    void runStateCommand(int32_t command) override { OnFrameCommand(command); }
    void stateChanged() override { onUIStateChanged(); }
    virtual void onDocumentSwitched(int previous, int current) { (void)previous; (void)current; }
    // The current document's content or name changed (status bar, thumbnails).
    virtual void onDocumentChanged() {}
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // Messages the derived frame serves first (handled true: its answer is taken).
    virtual LRESULT frameMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
        (void)msg; (void)wParam; (void)lParam; *handled = false; return 0;
    }

    using Document = FrameDocuments::Document;
    FrameWindowKind m_kind;
    kp::ui::MainWindow* m_window = nullptr;
    HWND m_hwnd = nullptr;
    // The documents with their tabs and canvases: made with the window in create().
    std::unique_ptr<FrameDocuments> m_workspace;
    bool m_multiFile = false;
    // Made with the frame (states are loaded before the window is shown);
    // it serves the window once create() made it.
    std::unique_ptr<FrameUIStates> m_states;
    bool m_frameBarNormalState = true, m_frameBarVisible = true, m_mainTabBarVisible = true;
    int m_paneDirection = 0;
    QString m_layoutSection = QStringLiteral("NormalLayout");
    QString m_layoutFile;
    QHash<int32_t, QAction*> m_actions;
    FrameBarSet m_toolbars; // every toolbar and item toolbar of the frame, by id
    FramePaneSet m_panes; // every docking pane of the frame, by name, in the order they were made
    // The pane frames that carry the panes' windows, by pane name.
    QHash<QString, QPointer<kp::panes::CKpPaneFrame>> m_paneFrames;
    bool m_launchStateApplied = false;
    // The first run's start-up state (and its return state), stored for the
    // next start while this run has not switched its own state.
    std::optional<std::pair<int32_t, int32_t>> m_launchState;
    // A state asked for by index (the launcher's switches, IKpMainFrame's
    // UIState) that the frame serves without becoming it: the desktop of the
    // edition that only minimises the frame, and the write panel, which
    // shows the state before it. It is what the layout file keeps until the
    // frame switches its state (or comes back from being minimised).
    std::optional<int32_t> m_askedState;
    std::unique_ptr<CKpDevices> m_devices;
    std::unique_ptr<KpUniFunctionKeyEditor> m_keyEditor;
    // The recent-file list as last read from its file (kept without a window too).
    QString m_passedPath;
    bool m_deviceCommandBlock = false;
    FrameDialogs* m_dialogs = nullptr;
    FrameTray* m_tray = nullptr;
    FrameOptionsPart* m_optionsPart = nullptr;
    // The panes of the item actions and the slide's item effects (their docks own them).
    QPointer<QWidget> m_actionPane, m_effectsPane;
    kp::panes::PaneHost paneHost();
    bool m_deviceMode = false;
    QString m_fontName;
    int m_fontHeight = 0;
    // Above 0 while a message of this process's own frame parts is delivered.
    // A request's argument may be taken as an address only for a message of
    // this process (the frame's parts, the modules it loaded), never for one
    // that came from another process.
    int m_ownRequests = 0;
    bool ownRequest() const { return m_ownRequests > 0 || !kp::win::InMessageFromOtherProcess(); }

private:
    // The placed item selected alone; the pens go to the select tool when toSelectTool says so of their module.
    void selectPlacedItem(IKpPresentation* p, IKpPrimitiveItem* item, const std::function<bool(ULONG)>& toSelectTool);
    class CreateCommit;
    // Takes down what create() made, in the order the parts depend on each
    // other (devices, message window, documents, mode guard, window): the
    // destructor and a create() that fails both end here.
    void releaseParts();
    void fireFileOperation(const QString& type, const QString& names, IKpPresentation* presentation);
    IKpPresentation* presentationOr(IKpPresentation* given) const { return given ? given : currentPresentation(); }
    void refreshViewOf(IKpPresentation* presentation);
    // The configured launch state at the process's first exchange of the
    // user-interface state (load or save); true when this call was that one.
    bool applyLaunchUIState(int32_t& state, int32_t& previous);
    // Shows a made document in a new tab named "NewN"; its index.
    int appendDocument(Document&& d);
};

// Carries the pens of the document left to the document activated: every
// device pen keeps its module, branch and render property, except the
// modules that belong to one document (text, tables and the like), which
// become the select tool. Nothing is carried when the pen counts differ.
// Answers the number of pens carried.
int carryPens(IKpPresentation* from, IKpPresentation* to);

// The folder for saved annotation pictures below the picture library.
QString GetAnnotationFolder(const QString& imageLibFolder);
// The tool module and branch that place a file of a kind (CUIManager file type); false for other kinds.
bool mediaModuleOf(int32_t fileType, ULONG* module, ULONG* branch);

// A new document of the canvas server (Slatewell), loaded from the program folder.
HRESULT createPresentation(IKpPresentation** out);
// The file filter of Insert Picture: pictures, videos and sounds, each kind on its own too.
QString InsertMediaFilter();

// The start-up picture archive's password: ParametersInfo/@SplashPassword
// of the builder's Configure.xml, else the shipped default.
QByteArray splashPassword(const CUIBuilder* builder);

// Reads ParametersInfo/@MultiFile of a Configure.xml ("1" or "true" turn it on).
bool readMultiFileOption(const QString& configureFile);

} // namespace kp::frame
