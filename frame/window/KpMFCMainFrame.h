// The standard main frame: menu bar, main toolbar, the side bars "LeftBar"
// and "RightBar", the docking panes (slide thumbnails, properties, subject
// tools) and the status bar around the workspace.
#pragma once

#include "frame/KpMail.h"
#include "frame/commands/FrameCommandHost.h"
#include "frame/commands/SmallCommands.h"
#include "frame/library/panes/KpPropertyBrowser.h"
#include "frame/window/KpCommandDispatch.h"
#include "frame/window/KpFrameWnd.h"
#include "frame/window/StandardFrameQuestions.h"

#include <functional>

#include <QColor>
#include <QHash>
#include <QList>
#include <QListWidget>
#include <QPointer>
#include <QTimer>

#include "frame/window/KpPlaybackWatch.h"

#include <memory>

class QLabel;
class QMenu;
class QMessageBox;
class QShortcut;
class QSlider;
class QToolButton;
struct IKpPrimitiveItem;
struct IKpModules;
struct IKpSelection;

namespace kp::frame {
class CPaneResource;
class CPaneSubject;
class CResourceSlideTemplateFrame;
struct SlideTemplateHost;
class CResourceLibFrame;
class CResourceObjectListFrame;
class CResourceObjectTemplateFrame;
class CResourceTreeFrame;
class CSubjectToolFrame;
}

namespace kp::voting {
struct CVotingHolder;
class CKpVotingPane;
}

namespace kp::frame::tray {
class KpTrayRules;
}
namespace kp::frame {
class KpFrameBars;
class KpFrameTrayPart;
class KpFrameTimers;
class CPaneShapeWnd;
class PaneShapeHost;

struct ControlNotification;

// The buttons of one toolbar (0 stands for a separator).

struct ToolBarResource {
    int32_t id;
    const char* objectName; // the name the bar is kept and stored by
    QList<int32_t> commands;
};
// The toolbars the standard frame builds, with their commands.
const QList<ToolBarResource>& standardToolBars();
// The popups of the menu bar: the popup's command id and its items.
struct MenuResource {
    int32_t id;
    QList<int32_t> commands;
};
const QList<MenuResource>& standardMenus();

constexpr int32_t ID_TABS_THUMBNAIL = 38429;
constexpr int32_t ID_TABS_PROPERTY_BROWSER = 38443;
constexpr int32_t ID_SUBJECT_PANE = 12044;
constexpr int32_t ID_KP_FILE_SAVEALL = 35375;

// The text a command without a handler shows as its tooltip's end.
QString notAvailableTip();

class CKpMFCMainFrame : public CKpFrameWnd, public FrameCommandHost {
public:
    CKpMFCMainFrame() : CKpMFCMainFrame(FrameWindowKind::Standard) {}
    // The young-pupil frame builds on the same window.
    explicit CKpMFCMainFrame(FrameWindowKind kind);
    ~CKpMFCMainFrame() override;
    static CKpMFCMainFrame* standardFrame();

    QToolBar* toolBar(int32_t id) const { return m_toolbars.value(id); }
    QDockWidget* pane(const QString& name) const { return m_panes.value(name); }
    QLabel* pageLabel() const { return m_pageLabel; }
    // The pens carried from one document to the next by the module rule:
    // the module each document's pens last held (index = document).
    QString statusText() const;

    // --- command dispatch: the gate, the pre-handler, then the table of id ranges.
    bool OnFrameCommand(int32_t id) override;
    // Buttons plug-ins add: at the end of a toolbar (on a tab toolbar, of the
    // tab whose command name is tabName) or of a popup control's menu.
    bool addToolBarButton(int32_t toolbarId, int32_t commandId, const QString& name, const QString& caption,
                          const QString& tabName) override;
    bool hasPopupControl(int32_t commandId) const override;
    bool addMenuButton(int32_t popupId, int32_t commandId, const QString& caption) override;
    // A plug-in's subject tools on the subject tool bar its first category
    // names (the plug-in's list replaces the bar's own buttons), each with
    // the caption and pictures the plug-in's proxy gives.
    bool addSubjectTools(IKpUIElmentProxy* proxy, const QString& tools) override;
    // Plug-in panels and tabs (KpPluginPanes.cpp): a panel is a pane of
    // 200 x 600 docked left and tabbed with the last pane; a tab of the slide
    // pane stands beside the thumbnails, in the pane's tab control (made with
    // the first plug-in tab). A resource-pane tab joins the subject pane's material tab.
    bool addPanel(const QString& name, int32_t id, const QString& caption, const QImage& icon, intptr_t child) override;
    int addPaneTab(TabPane pane, int32_t id, const QString& caption, const QImage& icon, intptr_t child) override;
    // The slide pane's tab control, null before a plug-in added a tab.
    QTabWidget* slidePaneTabs() const;
    // The slide pane's tab whose id is `id` (-1: none); a plug-in's tab that
    // exists already is not added again.
    int FindSlidePaneTab(int32_t id) const;
    // The slide pane's "Slide template" tab (null when hidden or when its folders cannot be made).
    CResourceSlideTemplateFrame* slideTemplates() const;
    // Shows the slide pane on its "Slide template" tab, the keyboard in the
    // library's tree; false without that tab.
    bool showSlideTemplates();
    // The answer the template library's delete question gets (tests; null: a message box).
    std::function<bool(const QString& question)> slideTemplateConfirm;
    // The resource strip (KpFrameResourceLib.cpp): mode 0 hides, a positive
    // mode shows, a negative one toggles (Insert > Resource Library); the path
    // (when given) is opened, else the folder it showed last, else the
    // annotation folder of the picture library.
    void showResourceLibrary(bool show, const QString& path) override;
    void ShowResourceLibrary(int mode, const QString& path);
    // The strip's window, null before its first show.
    CResourceLibFrame* resourceLibFrame() const;
    // The position test: the strip and the material tab lie above the canvas
    // and answer 12047 (a drag released there changes nothing).
    bool canvasUnderPoint(QPoint screen) const override;
    int32_t controlAt(QPoint screen) const override;
    // The subject pane (KpFrameSubjectPane.cpp): its tabs and the subject tools, null when hidden.
    CPaneSubject* subjectPane() const;
    CSubjectToolFrame* subjectToolFrame() const;
    // The resource pane: the subject pane's material tab, or the pane docked
    // on its own when the subject pane is hidden (null without either).
    CPaneResource* resourcePane() const;
    // The template tab's frame and the local resource tree (null without them).
    CResourceObjectTemplateFrame* templateFrame() const;
    CResourceTreeFrame* localResourceFrame() const;
    bool addResourceFolder(int32_t category, const QString& folder) override;
    bool currentResourceFolder(int32_t category, QString* folder) const override;
    bool selectResourceTab(int32_t id) override;
    bool selectSubjectTool(const QString& command) override;
    // Insert > Picture from Library: the subject pane's material tab.
    void ShowMaterialTab();
    bool IsCommandAllowed(int32_t id) override;
    bool hiddenForTheShow(const QWidget* part) const override;
    bool PreprocessCommand(int32_t id) override;
    // 1 when the id lies in a row of the dispatch table (whatever its handler did).
    bool OnCommandRange(int32_t id);
    // Whether a handler does what the command says: its family has one in the
    // frame's registry and that handler serves the id. The bars and menus grey
    // a command without one.
    bool hasCommandHandler(int32_t id);
    // The frame's handlers by family: its own and those of the command
    // families, registered when the frame is made.
    FrameCommandRegistry& commandHandlers() { return m_commandHandlers; }
    // Whether the plug-in manager has connected any plug-in.
    // Whether a plug-in is connected: any one, or the one of that name.
    bool pluginsConnected(const QString& name = {}) const;
    void OnPopupCommand(int32_t id);
    // The zoom the bars show: the canvas's view of the page, else the lesson's zoom.
    float displayedZoom();
    // Fit Page: the canvas shows the whole page again (false without a canvas view).
    bool fitPageInView();
    // A user-interface state command; full screen chosen while full screen leaves it.
    void OnUIStateCommand(int32_t id);
    // Switches the user-interface state: 1 when the frame is in that state
    // afterwards, 0 for an id it does not offer (nothing changed). The same
    // state again is left alone unless forced; a real switch tells the
    // listeners (UIModeChanged with the new state's index). The write panel
    // is no state of its own: it returns to the state before the desktop
    // (the current one outside the desktop), and the desktop-return command
    // toggles between the desktop and the write panel.
    int SetUIState(int32_t id, bool force);
    // Brings the teacher to a state: the write panel (or a negative id)
    // leaves the desktop for the state before it, elsewhere it only shows
    // and activates the window as it is; the desktop while in the desktop
    // does nothing; any other id is SetUIState.
    void ActivateUIState(int32_t id);
    // The slide show takes the window (its own state, outside those offered).
    void enterSlideShowState();
    // The index form (put_UIState, the launcher's start state) goes through SetUIState.
    void switchUIStateByIndex(int32_t index) override;
    // What the frame asks the teacher (pop-up entries, the setup sheet, the
    // annotation's keeping, the about box, mail, lesson files, a refused
    // close); not owned. Without one the system's dialogs ask.
    void setQuestions(StandardFrameQuestions* questions) { m_questions = questions; }
    StandardFrameQuestions* questions() const { return m_questions; }
    // The selection tool command (37371) puts every pen of the current lesson on the selection tool.
    void OnSelectTool(int32_t id);
    bool ExecuteCommandAt(int32_t id, const QString& text, int kind, QPoint point) override;
    // The device-only commands of the main board (pen widths, colour and width pop-ups).
    bool ExecuteCommandWithArguments(int32_t id, const QString& text, int kind, QPoint point);
    // A key command with a board side (0, 1, 2: the main board; others: the second board).
    bool ExecuteDeviceCommandEx(int32_t id, const QString& text, int kind, QPoint point, int32_t side);
    // The device-only commands of the second board: the pen widths, the
    // colour pop-up at the cursor and the width pop-up at the point, whose
    // choice goes to the aid presentation's pen (or its selection) as well.
    bool ExecuteAidCommandWithArguments(int32_t id, int kind, QPoint point);
    // --- the second board (KpDualBoard.cpp). Dual-board mode: the UI
    // builder's dual-board flag or the option BO_Twinpane "1".
    bool dualBoardMode();
    // The aid presentation the main-frame object holds (null without one).
    kp::ComPtr<IKpPresentation> aidPresentation() const;
    // True without an aid presentation, or unless the cursor lies inside its
    // visible canvas window.
    bool IsCursorOutsideAidCanvas();
    // The presentation under the cursor: the aid one (isAid true) over its
    // canvas, else the frame's own. No reference for the caller.
    IKpPresentation* GetActivePresentation(bool* isAid);
    // A pen's selection: of the module list given, else of the presentation
    // under the cursor (dual-board mode) or the frame's; false without one.
    bool GetPenSelection(IKpSelection** selection, int32_t penId, IKpModules* modules);
    // A dual-board hot key of the board: offered to the plug-ins first; only
    // when one takes it its command runs as a device command (kind 5).
    bool OnDualBoardHotKey(int32_t id, int32_t type, uint32_t flag, uint32_t keyId, QPoint point);
    // A key of one board of a dual-board setup (board 0 or 1 the main
    // board's sides, 3 or 4 the second board's): it enters as a dual-board
    // hot key, the board its side and flag, the command its key id.
    void ExecuteTwinBoardCommand(int commandId, int board, int x, int y) override;
    // The aid slide's background colour, chosen in a colour dialog owned by
    // the aid canvas with red preselected (cancel changes nothing).
    void ChooseAidSlideColor();
    // The side panel against the aid canvas on its side, the pane given
    // shown, the cursor on the panel's centre.
    void PlaceTabsManagerPanel(int32_t paneId);
    // The displays changed: in dual-board mode the window goes onto the
    // primary screen (frameRectAfterDisplayChange).
    void OnDisplayChange();
    // Message 1424: the frame's pen-state value (its first number) is kept
    // and the pen-state strip of the canvases (the frame's and the aid one)
    // shown while it is not 0; the message goes on to the aid presentation.
    void forwardPenState(const QString& parameter) override;
    int64_t penStateValue() const { return m_penState; }
    // Puts the strip on the canvases of the current and the aid presentation.
    void updatePenStateStrips();
    // The side panel's handle (null before the bars are built or without pictures).
    CPaneShapeWnd* paneShapeWindow() const;
    // The side panel's auto-hide button (a property of the floating pane).
    static bool sidePanelAutoHide(const QWidget* panel);
    static void setSidePanelAutoHide(QWidget* panel, bool pressed);
    // The floating side panel's auto-hide button.
    void giveSidePanelAutoHide();
    // The side panel: the first pane of the frame (null without panes).
    QDockWidget* sidePanel() const;
    // The side panel's side: 1 left, 3 right.
    int sidePanelSide() const { return m_sidePanelSide; }
    void setSidePanelSide(int side) { m_sidePanelSide = side == 1 ? 1 : 3; }
    // The cursor position, the colour dialog and the cursor move (tests answer in their place).
    std::function<QPoint()> cursorAt;
    std::function<QColor(QWidget* owner, const QColor& initial)> chooseAidColor;
    std::function<void(QPoint)> moveCursor;
    // Tray mode with the dual-board option of the configuration on.
    bool IsTrayModeInDualBoard();
    // ID_SYSTEM_*: about, help, the setup sheet, pen or mouse input,
    // mouse mode, exit, online update (minimise, maximise, close: nothing).
    void OnSystemCommand(int32_t id);
    void OnSystemSetup();

    // --- the windows of the states (KpUIStateWindows.cpp)
    // The bars each state shows and hides: the desktop mode bar, the
    // category bar, the toggle trios, the tray, the main toolbar and the
    // menu bar (nothing for the write panel).
    void ApplyUIStateWindows();
    // Shows (1) or hides (0) the frame, -1 the opposite of IsFrameShown;
    // with apply (or when showing) the state's bars follow.
    void ShowMainWindow(int show, bool apply);
    // In the desktop state: shown and the desktop mode bar visible; else shown and the window visible.
    bool IsFrameShown() const;
    // A lesson asks for the screen under the frame (a screen annotation page
    // takes its picture, a picture goes into an office document): the frame
    // and its floating bars go out of the way (false) and come back (true).
    void showFrameBars(bool show) override;
    // The bar rules of every 200 ms tick: the window over a transparent
    // page kept on top, the main trio shown, the desktop mode bar and the
    // desktop trio shown, kept on the screen and on top in the desktop
    // state and hidden in the others, the floating bars kept on the screen.
    void KeepBarsInPlace();
    // In full screen the floating main toolbar is moved off the bars it covers.
    void keepMainBarClear();
    // The minimise and restore rule of every tick: the devices and the
    // plug-ins hear when the window was minimised and when it came back.
    void WatchMinimiseRestore();
    // A picture waiting to be placed (Insert > Picture, a screen capture
    // imported: the pen holds the picture tool until the click on the page)
    // is told in the status bar on every tick; Escape drops it.
    bool PictureWaiting() const;
    void WatchWaitingPicture();
    bool takesEscape() override { return PictureWaiting(); }
    void escapeTaken() override;
    // The lesson under a screen point (the canvas of this frame or of
    // another open lesson; over another program's window only a visible
    // canvas showing a transparent page); the canvas window through canvasWindow.
    IKpPresentation* presentationAt(QPoint screen, intptr_t* canvasWindow) override;
    // Moving and sizing the window by its frame: the press on the frame is
    // noted; the end of the move releases it as the bottom-left corner's
    // button-up (posted), which fits the page to the window again.
    static constexpr int kHtBottomLeft = 16;
    void OnNonClientPress() { m_nonClientPress = true; }
    bool nonClientPressSeen() const { return m_nonClientPress; }
    void OnExitSizeMove();
    void OnNonClientButtonUp(int hitTest);
    // The floating main toolbar is parked while the desktop toggle hid it.
    bool mainBarParked() const { return m_mainBarParked; }
    // Toggle-bar style: the desktop toggle hides the floating main toolbar
    // (parked, the tick leaves it hidden) or shows it again.
    void parkMainBar(bool park);
    // The Office document's mouse mode while the tray state shows a
    // see-through page over it; 0 in any other case.
    LONG GetOfficeMouseModeOnTransparentSlide();
    // The Office document's mode noted when the desktop was entered.
    LONG savedOfficeMouseMode() const { return m_savedOfficeMouseMode; }
    // Office annotation is built with the Office document layer; until then no annotation runs.
    bool IsOfficeAnnotating() const { return false; }

    // --- desktop mode: in mouse mode the teacher works on the desktop; a
    // drawing command starts an annotation on a transparent page over it.
    bool IsDesktopMouseMode() override;
    bool IsDesktopAnnotating() override;
    bool StartDesktopAnnotation();
    // Asks whether an annotation with content is kept; false when the teacher cancels.
    bool EndDesktopAnnotation();
    // Ends any annotation and gives the desktop back; false when cancelled.
    bool ReturnToMouseMode();
    bool IsAnnotationSlideActive();
    // Pens, subjects, subject toolbars, erasers, undo, redo and select.
    static bool IsDrawingCommand(int32_t id);
    // The desktop-mode rule run before every command: true when it took the command.
    bool desktopModeRule(int32_t id);
    // WM_APP+1000 and WM_APP+1010 (both answer 0; dropped while the gate refuses commands).
    LRESULT OnAppRequest(WPARAM code, LPARAM argument);
    LRESULT OnFrameRequest(WPARAM code, LPARAM argument);
    // Closes every document (the file commands bring the routine that asks
    // whether to save); 1 closed, 2 cancelled or no document.
    int CloseAllDocuments(bool fullClose, bool force);
    // The text box being edited (request 39; no reference held), and whether it is in editing.
    IKpPrimitiveItem* editedTextBox() const { return m_editedTextBox; }
    // The frame's toolbars and item toolbars.
    FrameBarSet& itemBars() { return m_toolbars; }
    // The further bars and galleries, and the frame's timers (null before they are built).
    KpFrameBars* frameBars() const { return m_frameBars.get(); }
    void takeFrameBars(std::unique_ptr<KpFrameBars> bars);
    KpFrameTimers* frameTimers() const;
    void setFrameTimers(KpFrameTimers* timers);
    // An item toolbar shows only while its item is selected or edited: hides
    // it otherwise (and lets the item go), else keeps it under its item.
    void syncItemToolBars(bool selectionChanged = false);
    // The 200 ms tick's rule for the item context bars: the edited item's
    // bar goes once its item is no longer edited or selected (a clip's
    // position slider follows it meanwhile); without an edited item every
    // context bar goes but the text bar the text tool keeps.
    void UpdateItemContextToolbars();
    // Whether the text tool keeps the text bar (cleared once another tool is the pen).
    bool keepsTextBar();
    bool itemToolBarHeld(IKpPrimitiveItem* item);
    bool textBoxEditing() const { return m_textBoxEditing; }
    // A notification of a command-bar control (code, id, the control's value:
    // a colour, a position or a scroll code with the position). Unknown ones
    // answer false; refused or pre-handled ones are eaten (true).
    bool OnControlCommand(int32_t code, int32_t id, int32_t value, int32_t position = 0);
    // The same with the whole notification (a text for combo boxes and palettes).
    bool OnControlCommand(const ControlNotification& note);
    // The value of the control whose notification is being handled (for the family handlers).
    int32_t controlValue() const { return m_controlValue; }
    // The zoom controls: a scroll code of the toolbar scroll bar or the
    // status-bar slider at a position; the update sets them from the slide zoom.
    void OnZoomScrollBar(int32_t code, int32_t position);
    void OnZoomSliderPane(int32_t code, int32_t position);
    void UpdateZoomSliderPane();
    QSlider* zoomSlider() const { return m_zoomSlider; }
    QLabel* zoomPercent() const { return m_zoomPercent; }
    // The idle update (also as a menu opens): every command action through the
    // update-UI dispatcher, then the enabled state of paging and undo/redo and
    // the check of the active tool (UpdateToolChecks).
    void idleUpdate() override;
    void updateCommandStates();
    void UpdateToolChecks();
    // Greys every command action whose command has no handler (tooltip: not available).
    void greyCommandsWithoutHandler();
    // The status bar's red "Recording" mark while the screen recorder runs.
    void updateRecordingIndicator();
    // The command checked for the active pen tool (module, branch); 0 for none.
    static QList<int32_t> toolCommandsOfModule(ULONG module, ULONG branch);
    // 43044..43074: the document-camera tool (43045) for every pen.
    void OnVisualizerCommand(int32_t id);
    // Opens the recent file of a command 35602.. (its index in the list).
    void OpenRecentFile(int32_t id);

    // The window that has the user's attention: "CanvasWindow", "MainToolbar", "ThumbNail" or "NULL".
    QString focusArea() const { return m_focusArea; }
    void setFocusArea(const QString& area) { m_focusArea = area; }
    // Recording playback lets every command pass.
    bool playbackMode() const { return m_playback; }
    void setPlaybackMode(bool on) { m_playback = on; }
    // Set while a key command of the second board is being handled.
    bool secondBoardCommand() const { return m_secondBoardCommand; }

    // The standard close road: refused while a lesson recording runs; every
    // document is closed (asking to save changed ones), the UI builder saves
    // the user's layout, the quit event goes out, and the multi-subject
    // edition closes the board service with it.
    bool OnClose() override;
    // The status bar: with the normal order the panes stand left to right as
    // listed (the frame state's bar buttons and popups, the document name,
    // the page, the switches, the zoom percent and slider, the frame state's
    // tools, recycle bin and bar button); otherwise the other way round.
    void BuildStatusBar(bool normalOrder);
    // Puts a pane on the status bar for every command of a toolbar resource,
    // from `insertIndex` on: a menu (12001..13000) or a toolbar (13001..14000)
    // becomes a popup pane with its commands, any other id a button pane;
    // hidden commands and commands without a string are left out. Answers
    // how many panes were added (0 for an unknown resource).
    int AddStatusIndicators(int32_t resourceId, int insertIndex);
    // The status bar's panes by name, left to right (tests and screenshots).
    QStringList statusPaneNames() const;
    // The role of a window of the frame: "CanvasWindow" (the current
    // lesson's canvas), "MainToolbar" (the category bar), "ThumbNail" (the
    // slide thumbnails) or "NULL". The focus area follows the window the
    // teacher last clicked or focused.
    QString GetWindowRoleName(const QWidget* window) const;
    // The picture of each command that borrows another's (menus, media
    // commands), recorded with the UI builder; "WindowClose.png" of the
    // picture folder becomes the close command's picture when it loads.
    void AssignCommandIcons();
    // The frame's chrome: caption and sizing border, the status bar (shown
    // in the window state, or with the bars in the layout variant), and the
    // side bars (shown with the bars while the frame bar is visible).
    void ApplyFrameChrome(bool barsShown, bool caption);
    // Until the customisation sheet brings its own road: the interface
    // customisation command switches the side bars' customising on and off
    // (buttons are dragged between them, the layout file keeps the result).
    void ToggleBarsCustomizing();
    bool barsCustomizing() const { return m_customizing; }
    // ID_STRETCH_TOOLBAR: wraps the floating toggle set the teacher sees.
    void StretchToggleToolBar();
    // --- radio groups of command states: checking one member unchecks the
    // others, in the UI builder's state and on the bars' controls.
    // Group 12007 holds the tools (mouse modes, select, pens, erasers, ...),
    // group 12206 the subjects. Names the command table does not know are left out.
    void CreateCmdUIStateGroup(int32_t group, const QList<int32_t>& members);
    QList<int32_t> cmdUIStateGroup(int32_t group) const { return m_stateGroups.value(group); }
    // Checks `id` in every group that holds it; false when no group does.
    bool CheckInGroup(int32_t id);
    // A subject command: the subject's toolbar is remembered and the command
    // checked (in the desktop state the toolbar is shown at once).
    void SelectSubjectToolbar(int32_t id);
    // A subject toolbar command (13051-13100): with OrvaneMode the floating
    // subject bar toggled (made from its resource when missing), else the
    // side panel on the subject pane's subject-tools tab and tree entry.
    void ShowSubjectTools(int32_t toolbar);
    // The subject-tools tree entry of a subject toolbar ("" for ids without one).
    static QString subjectToolsEntry(int32_t toolbar);
    // Message 10438, posted by the frame's own parts: 34 the language, 12009
    // one more (value non-zero) or one less (0) user of the side panel's tab
    // manager (all panes close when none is left), 37203 the side panel on
    // the material tab. Answers 0.
    LRESULT OnFramePostRequest(WPARAM code, LPARAM value);
    static int tabManagerUserCount();
    // Message 1354: a text box entered editing; the text bar shows under it.
    LRESULT OnTextEditStart(WPARAM, LPARAM);
    // The bar commands 35524-35541: 35531 main bar, 35530 frame bars, 35529
    // frame-bar rebuild, every other id the side swap.
    void OnToggleBarCommand(int32_t id);
    // Swaps the frame's sides; the side panel's tabs and the main bar follow
    // the half of the frame the cursor is in.
    void SwapFrameSides(QPoint cursor);
    bool frameSidesNormal() const { return m_frameBarNormalState; }
    int32_t selectedSubjectToolbar() const { return m_subjectToolbar; }
    // The subject toolbar of a subject command (the maths toolbar for ids outside the table).
    static int32_t subjectToolbarOf(int32_t id);
    // The window's system commands (SC_CLOSE, SC_MINIMIZE, SC_MAXIMIZE,
    // SC_RESTORE, the Windows values): true when the frame took the command
    // and the window's own handling is not to run. Minimising while commands
    // are allowed switches to the desktop state instead; restoring and
    // maximising fit the slide to the window; the close box while a window
    // fills the frame leaves that view.
    bool OnSysCommand(uint32_t command);
    static constexpr uint32_t kScMinimize = 0xF020, kScMaximize = 0xF030, kScClose = 0xF060, kScRestore = 0xF120;
    // Set while the tray host shows the frame: restoring keeps the slide zoom.
    void setTrayMode(bool on) { m_trayMode = on; }
    // A child window that covers the frame below the menu bar and above the
    // status bar while it is set (the thumbnails' multi-select view); 0 and
    // null end it.
    void SetFillingWindow(int32_t id, QWidget* child);
    int32_t fillingWindowId() const { return m_fillingId; }
    // Lays the frame out again; a filling window takes the whole remaining client area.
    void RecalcLayout();
    // Rebuilds the recent-file menu (command 35377).
    void RefreshCommandPopup(int32_t id) override;
    void setFavouritesMenu(const QStringList& favourites) override;

    // --- the interface language and fonts
    // Switches the interface language (the value: a language-menu command id
    // or an offered language id; anything else names the current language,
    // which changes nothing): the bar layout is saved, the language made
    // current (string tables, locale), the fonts set when Tibetan is
    // involved, the plug-ins and the devices (228) told, the layout loaded
    // again and every bar, menu, tab and pane retitled.
    virtual void ChangeLanguage(int32_t value);
    // Sets the interface font of the bars, menus, status bar, tooltips and
    // pane tabs for the current language; unforced, only when the language
    // changed to or from Tibetan.
    void ApplyInterfaceFonts(bool force);
    // The panes' and menus' captions from their command strings again.
    void RelabelPanes();
    // The tray's items retitled (nothing while the frame has no tray).
    void ReloadTrayItems();
    // --- the tool tray over the desktop (KpFrameTray.cpp): made on the
    // first entry into the tray state, kept until the frame goes.
    // 1 when a tray exists afterwards, 0 when no tray could be made.
    int CreateTray();
    // Whether the tray state can be entered: the tray is there or its movie is installed.
    bool TrayOffered() const;
    // Hides and deletes the tool tray (the frame closes); the next tray state makes a new one.
    void DestroyTray();
    // 0 hides the tray, -1 toggles, any other value shows it over the primary screen.
    void ShowTray(int show);
    QWidget* trayWindow() const;
    // Calls a movie function of the tray; nothing without a tray.
    void invokeTray(const QString& function, const QString& argument);
    kp::frame::tray::KpTrayRules* trayRules() const;
    // Asks the tray for its layout, keeps it in Tray.xml when it is an items
    // document and ends the slide show (ID_SLIDE_SHOW_OVER posted in every case).
    void SaveTrayFromMovie();
    // The plug-in requests the standard frame serves itself.
    void frameRequest(const QString& request) override;
    // Escape while the playback runs stops it; in the tray state it gives
    // the state before the tray back. What the key would do now (0: nothing).
    int32_t escapeCommand() const;
    // Takes Escape for that in the frame's windows (once).
    void watchEscapeKey();
    // --- the watchers of the 200 ms tick (KpFrameWatch.cpp)
    // Enters recording playback: the main interface off, the playback bar shown.
    void ShowRecordPlaybackToolbar(bool nextCommand);
    // Places the bar, follows play and pause, ends playback when it stopped.
    void UpdatePlaybackToolbar();
    void KeepTrayInFront();
    QToolBar* playbackToolBar() const;
    // The slide-show bar and the embed bar of an Office document under the canvas.
    void UpdateOfficeDocumentToolbars();
    // Back to mouse mode with the annotation page kept without a question
    // (the slide show under it ended).
    bool ReturnToMouseModeKeepingAnnotation();
    // WM_APP+1013: the text-box toolbar hidden (made when missing).
    void OnHideTextToolbar();
    // WM_APP+1014: the whole canvas of the lesson painted again.
    void OnRepaintCanvas();
    // --- the item toolbars (KpItemToolBars.cpp): floating bars under the
    // selected item, made from their resources on first use; the selection
    // hook and the item context menu.
    QToolBar* itemToolBar(int32_t toolbarId, bool create);
    void onSelectionChanged(IUnknown* selection, IUnknown* presentation) override;
    void onBuildMenus(IUnknown* selection) override;
    // --- the property pane (KpFramePropertyBrowser.cpp): the browser shows the property owner.
    void onPropertyOwnerChanged(IUnknown* owner) override;
    QWidget* makePropertyBrowser();
    CKpPropertyBrowser* propertyBrowser() const { return m_propertyBrowser.get(); }
    // The text bar's font and size boxes show the edited text box's values.
    void updateItemToolBars();
    void hideItemBarsButTheKeptTextBar();
    // The text bar 25 pixels under the text box being edited.
    void showTextBarUnder(IKpPrimitiveItem* item);

    // --- what the command routines need of the frame
    void firePluginNotify(int32_t code, const QString& text) override;
    void fireSwitchPluginModule(int32_t code, const QString& text, IKpPresentation* presentation) override;
    IKpPresentation* targetPresentation(bool* aid) override;
    bool refreshPenState() override { return RefreshPenState(); }
    bool isCommandHidden(int32_t id) const override;
    bool hasDockingPanes() const override { return !m_panes.isEmpty(); }
    void placeSidePanel(int32_t paneId) override;
    // Reads a layout (the base frame's file) and brings the frame back into
    // the shape it expects after it: floating bars left visible are hidden
    // until the state's rules show them, panes the frame does not know are
    // closed, the current state is applied again (forced) while the window
    // is on the screen, and on a board of type 2 the bars take the sizes of
    // the screen's width. An empty file name does nothing at all.
    bool loadUIState(const QString& file, const QString& section) override;
    bool keepsPaneLayout() const override { return false; }

protected:
    bool buildBars() override;
    void onDocumentSwitched(int previous, int current) override;
    void onDocumentChanged() override { updateStatus(); }
    // Another page became the active one (a thumbnail, a key, a command):
    // the status bar and the canvas follow once the change is done.
    void onSlideActivated(IUnknown* slide) override;
    // The status bar follows the frame state and the frame bar's order.
    void onUIStateChanged() override;
    // The slide show's guard is its look (SlideShowChrome); the other modes use the state machine's.
    std::unique_ptr<FrameModeGuard> makeModeGuard(int32_t state) override;
    LRESULT frameMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) override;

public:
    // Classroom voting (KpFrameVoting.cpp): the holder made with the frame,
    // the voting commands that work, the answer control's messages 2025 and
    // 2027, the question manager's refresh and its language.
    void CreateVoting();
    void showVotingNotice(const QString& text);
    // The devices, then the classroom-voting controls unless the voting menu is hidden.
    bool InitDevices() override;
    void DestroyVoting();
    bool votingCommandWorks(int32_t id) const;
    void OnVotingCommand(int32_t id);
    bool votingMessage(UINT msg, WPARAM wParam);
    void refreshVoting(bool force = false);
    void relabelVoting(int32_t language);
    kp::voting::CVotingHolder* votingHolder() const { return m_voting.get(); }
    // The "Voting" pane: the voting commands beside the lesson.
    QWidget* makeVotingPane();
    kp::voting::CKpVotingPane* votingPane() const;

private:
    std::unique_ptr<kp::voting::CVotingHolder> m_voting;
    QPointer<QWidget> m_votingPane;
    QPointer<QMessageBox> m_votingNotice; // the voting's notice while it stands
    std::pair<qint64, ULONG> m_votingSeen{-1, 0};
    StandardFrameQuestions* m_questions = nullptr;
    // The frame's own page list, shown in the slide pane while the current
    // document has no thumbnail board of its canvas.
    QPointer<QListWidget> m_pageList;
    // Shows the thumbnails (board or page list) in the slide pane: as the
    // pane's content, or as the first tab once plug-ins added tabs.
    void showInSlidePane(QDockWidget* pane, QWidget* thumbnails);
    // The thumbnails the slide pane shows (its content or its first tab).
    QWidget* slidePaneThumbnails(const QDockWidget* pane) const;
    kp::ComPtr<CKpPropertyBrowser> m_propertyBrowser;
    void buildMenus();
    bool buildToolBars();
    void buildPanes();
    void buildStatusBar();
    QToolButton* statusButton(int32_t id, bool switchButton, int iconSize);
    // The remembered subject toolbar's buttons as one pane of the frame bar (null without buttons).
    QWidget* subjectStrip(QWidget* bar);
    std::pair<bool, bool> m_statusBuiltFor{false, true}; // frame state, normal order
    bool m_customizing = false;
    void updateStatus();
    void runFamily(const struct CommandRange& row, int32_t id);
    // Registers the families the frame serves itself.
    void registerOwnCommandHandlers();
    void logNoHandler(CommandFamily family, int32_t id);
    FrameCommandRegistry m_commandHandlers;
    bool copyOrCut(bool cut);
    void pasteQuick();
    void selectAllQuick();
    void previousTool(int32_t id);
    void showPasteBar();
    void openPassedPath();
    enum class OpenResult { Opened, Cancelled, Failed };
    // Opens a file as the user's "open" does: a new tab, or in the one document after closing it.
    OpenResult openIntoFrame(const QString& path);
    void finishLauncherOpen();
    void showOpenedDocument(const QString& path);
    IKpPrimitiveItem* m_editedTextBox = nullptr;
    bool m_itemBarServed = false; // the item bar shown serves a selected or edited item
    std::unique_ptr<KpFrameBars> m_frameBars;
    KpFrameTimers* m_frameTimers = nullptr; // a child of the window
    QPointer<QObject> m_frameTimersAlive;   // the same, null once the window let it go
    bool m_textBoxEditing = false;
    bool m_keepTextBar = false; // the text tool keeps the text bar open (for its box, or the next one)
    QTimer m_watchTimer;
    QTimer m_idleTimer;
    int32_t m_slidePosition = 0;
    int32_t m_controlValue = 0;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_stateLabel = nullptr;
    QMenu* m_recentMenu = nullptr;
    QStringList m_recentShown; // the lessons of the recent-file menu's entries, by place
    QSlider* m_zoomSlider = nullptr;
    QLabel* m_zoomPercent = nullptr;
    // The zoom controls follow the canvas's view of the page.
    void followCanvasZoom();
    QPointer<QObject> m_zoomFollower; // a child of the window
    bool applyZoom(int32_t control, int32_t code, int32_t position);
    QString m_focusArea = QStringLiteral("NULL");
    bool m_playback = false;
    bool m_secondBoardCommand = false;
    bool m_desktopAnnotation = false;
    ULONG m_annotationSlideId = ULONG(-1);
    bool frameWindowHidden() const;
    QHash<int32_t, QList<int32_t>> m_stateGroups;
    int32_t m_subjectToolbar = 0;
    bool m_trayMode = false;
    std::shared_ptr<KpFrameTrayPart> m_trayPart;
    KpPlaybackWatch m_playbackWatch;
    KpOfficeBarsWatch m_officeBarsWatch;
    bool m_shown = true;         // ShowMainWindow last showed the frame
    bool m_mainBarParked = false;
    bool m_keptAbove = false;  // the frame asked to stay above while over a transparent page
    LONG m_savedOfficeMouseMode = 0;
    // Full screen floats the docked main toolbar; the window state docks it
    // back where it was, on its side.
    void floatMainBar(QToolBar* bar);
    void dockMainBarBack(QToolBar* bar);
    // The status bar goes in full screen and the tray state and comes back
    // in the states after them.
    void putStatusBarAway(bool away);
    bool m_mainBarFloating = false;
    bool m_statusBarPutAway = false; // full screen or the tray state hid the status bar
    bool m_pictureWaitShown = false; // the status bar tells of a picture waiting to be placed
    bool m_askedDesktopMinimised = false; // the asked desktop state was seen minimised (a restore ends it)
    Qt::ToolBarArea m_mainBarSide = Qt::TopToolBarArea;
    bool m_restored = false;     // the window was last seen not minimised
    int m_sidePanelSide = 1;
    int64_t m_penState = 0;
    std::unique_ptr<PaneShapeHost> m_paneShapeHost;
    QPointer<QWidget> m_paneShape; // the handle, a window of the frame's window
    void createPaneShapeWindow();
    QPoint cursorPosition() const;
    void watchDisplays();
    int32_t m_fillingId = 0;
    QPointer<QWidget> m_filling;
    bool m_inLayout = false;
    void fitSlideToWindow();
    bool m_nonClientPress = false; // a left press on the frame's frame (move or size) not yet released
    void leaveFillingView();
    void createStateGroups();
    void OnOtherSystemCommand(int32_t id);
    void showMainWindow(bool show);
    ResourceStripState m_resourceStrip;
    QPointer<CPaneSubject> m_subjectPane;
    QWidget* makeSubjectPane();
    QPointer<CResourceSlideTemplateFrame> m_slideTemplates;
    SlideTemplateHost slideTemplateHost();
    void makeSlideTemplateTab();
    QPointer<CPaneResource> m_resourcePane; // docked on its own (subject pane hidden)
    QWidget* makeResourcePane();
    void bindResourcePane(CPaneResource& pane);
    void bindTemplateList(CResourceObjectListFrame& list);
    void dropSubjectTool(const QString& name, int32_t id, QPoint screen);
};

} // namespace kp::frame
