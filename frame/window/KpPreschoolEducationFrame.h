// The young-pupil frame: a caption-less window over the whole primary screen
// with no menu bar, toolbars, side bars or status bar. Its controls are the
// animation panels: the full-screen Window panel ("Window.swf", big buttons
// on the screen's edges), the pen tube ("Pentube.swf"), the palette
// ("Palette.swf") and the material panel ("material.swf", the page effects
// that reach the plug-ins as PluginNotify 100 append, 101 remove all and 102
// remove). A shaped recycle-bin button stands near the bottom-right corner.
//
// Two user-interface states: the write panel (35340), in which the frame
// covers the screen, and the desktop (35334), in which the frame is
// minimised and only the Window panel stays over the desktop. A 500 ms
// timer keeps the frame and the Window panel above other programs' windows
// and brings a restored frame back to the write panel.
#pragma once

#include "frame/library/frames/ResourceLibFrame.h"
#include "frame/window/KpCommandControls.h"
#include "frame/window/KpFrameWnd.h"
#include "frame/window/KpPlaybackWatch.h"
#include "frame/window/KpSystemSetupPage6.h"
#include "frame/young/YoungBarControls.h"
#include "frame/young/YoungCommandRouting.h"

#include <QImage>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class CFlashControlHost;
struct IKpItemTextBox;
struct IKpItemVideo;
class QDialog;
class QDockWidget;
class QTimer;

namespace kp::ui {
class WindowStacking;
}

namespace kp::frame {

class CommandFrame;

class KpPen;

constexpr int32_t IDR_SLIDES_EFFECTS = 12279;

// PluginNotify codes of the material panel.
enum MaterialNotifyCode : int32_t {
    materialAppendEffect = 100,
    materialRemoveAllEffects = 101,
    materialRemoveEffect = 102,
};

// The frame's timers.
enum YoungTimer : int32_t {
    timerKeepOnTop = 35029,   // 500 ms from creation
    timerFrameRequest = 35011, // 500 ms while switched on by the frame request 15
    timerItemBars = 35027,     // 300 ms while item toolbars are in use
    timerMediaSliders = 35028, // 100 ms while item toolbars are in use
};

// The colour texts the movies exchange with the frame. To a movie: "0X" and
// red, green, blue as two upper-case hex digits each, from 0x00BBGGRR. From
// a movie: a base-16 number 0xRRGGBB ("0x"/"0X" allowed) as 0x00BBGGRR;
// none for a text that is no such number.
QString ColorToMovieText(uint32_t colorRef);
// The filter of the media file dialog (37693): every supported extension
// first, then the media, audio, picture, bitmap, icon and metafile groups.
QString youngMediaFilter();
std::optional<uint32_t> ColorFromMovieText(const QString& text);

class YoungFrameCommands;

class CPreschoolEducationFrame : public CKpFrameWnd, private kp::young::YoungCommandTarget {
public:
    CPreschoolEducationFrame();
    ~CPreschoolEducationFrame() override;

    // The base frame, then the full-screen look, the Window panel (no frame
    // without it), the devices, the recycle bin, the timer, the write panel
    // and the frame shown with its panels.
    bool create() override;

    // Every command: the filter, the preparation (back from the desktop, the
    // quick pens) and the dispatch table (frame/young/YoungCommandRouting.h).
    bool OnFrameCommand(int32_t id) override;
    bool IsCommandAllowed(int32_t id) override { return kp::young::IsYoungCommandAllowed(*this, id); }
    // Whether a command has a working handler in this frame (the popups grey the others).
    bool hasYoungHandler(int32_t id) const;
    // Opens the popup of 12272, 12275 or 12276 at the screen point (a tear-off menu).
    void OpenCommandPopup(int32_t popupId, QPoint at);
    QMenu* commandPopup() const { return m_popup; }
    // The resource and puzzle library windows (made on first use).
    const LibraryWindows& libraryWindows() const { return m_libraryWindows; }
    // The tool of the pen in use checked among the tool commands (none
    // while an Office document is in mouse mode, which checks 38627); the
    // Window panel marks the button of that tool.
    void idleUpdate() override;
    // The Window panel's button that stands for the tool of an ink module:
    // the Pen button for the smooth pen, Select, the Eraser for the
    // erasers, Pens for the tube's other pen kinds; empty for other tools.
    static QString activeToolButton(uint32_t module);
    // Tells the Window panel the button to mark ("onActiveTool"), when it changed.
    void MarkActiveTool(uint32_t module);
    // Tells the Window panel the number of the page on show and the page
    // count ("onPageNumber", "2 / 5"), when they changed.
    void ShowPageNumber();
    // A command from a board key or pen button: filter, preparation, the
    // commands at a point, then the dispatch.
    void ExecuteInputCommand(int32_t id, QPoint point);
    bool ExecuteDeviceCommand(int commandId, const QString& parameter, int mode, QPoint point) override;
    // 12279 from a board key or pen button toggles the material panel at the key's point.
    bool ExecuteCommandAt(int32_t id, const QString& text, int kind, QPoint point) override;
    QString activeSlideType() const override;
    // The recycle bin stands over the canvas: a point over the shown bin is
    // the bin's command (35543, where dropped items go), not the canvas.
    bool canvasUnderPoint(QPoint screen) const override;
    int32_t controlAt(QPoint screen) const override;
    // "disableUI" and "enableUI" of the main-frame object.
    void setEnabled(bool enabled) override { EnableFrameUI(enabled); }
    // Board pens and board messages are ignored while the interface is disabled.
    bool IsBoardInputSuspended() override { return m_inputLock; }
    // A loaded layout leaves the Window panel as the permission says.
    bool loadUIState(const QString& file, const QString& section) override;
    // The layout file's states (and put_UIState) go through SetUIState.
    void switchUIStateByIndex(int32_t index) override;

    // --- the command bars (frame/young/YoungBarControls.h)
    // A bar control's notification: the command filter and the preparation
    // first (a refused or prepared id is answered as handled); then the
    // pairs the frame takes run on the shared handlers. False for the others.
    bool OnControlNotify(const ControlNotification& note);
    // Puts the control of a command into a bar (a QToolBar) or a popup (a
    // QMenu): sliders and combo boxes, colour, line and table popups, button
    // popups of the menu ids, else the command's action, greyed without a
    // handler in this frame. False when the command has neither a control nor a string.
    bool OnCreateControl(QWidget* bar, int32_t toolbarId, int32_t id);
    // A popup 12052..12199 as a tear-off popup under its caption, filled with
    // its commands; null for other ids and for a popup with no commands.
    QMenu* OnCreateCommandBar(int32_t popupId);
    // 0 or 13027: the language popups; 0 or 12009: the pane list, when there are panes.
    void RefreshPopupMenus(int32_t id);
    // The floating item toolbar of that id, made from its resource with this
    // frame's controls on first use (null when it has none or `create` is false).
    QToolBar* itemToolBar(int32_t toolbarId, bool create);

    // --- the commands the frame serves itself (KpPreschoolCommands.cpp)
    // 35303 the about box, 35304 help (a notice without one), 35311 and
    // 35310 the close, 35312 the updater (absent: a log line).
    void OnSystemCommand(int32_t id);
    static bool servesSystemCommand(int32_t id);
    // 36311 a "Transparent" page (the material panel goes), every other kind
    // an "EarlyChildhoodEducationSlide"; then back to the write panel.
    void OnNewSlideKind(int32_t id);
    // Previous, next, copy, paste, delete and the finger; nothing on an empty lesson but paste.
    void OnYoungSlideCommand(int32_t id);
    static bool servesSlideCommand(int32_t id);
    // 12278: the page property dialog over the active page.
    void ShowPageProperty();
    // 35545: the pen of pen -1 edited alone; OK gives the pens the edited property.
    void EditCurrentPen();
    // 35548: the pen list of the current user's tube, the Window panel disabled meanwhile.
    void EditPenList();
    // The tools: the plug-ins hear each named one; the screen keyboard, the
    // handwriting text tool, the calculator (a configured absolute path, else
    // the system's), the sibling tools beside the program (Lexibox, Glotto,
    // Tonewheel; Glotto and Tonewheel once, a running one raised by the
    // process this frame started) and the text bar's recognised text.
    void OnToolCommand(int32_t id);
    bool servesToolCommand(int32_t id) const;
    // A sibling tool's program beside this one; empty when it is not there.
    static QString siblingTool(int32_t id);
    // What goes with the lesson when it closes: the item bars' timers, and
    // the Glotto tool this frame started, ended by its process (only while
    // that process still runs Glotto; another program's window or process
    // is never touched).
    void forgetDocumentParts();
    QString calculatorProgram() const;
    // 37693: a media file chosen in the file dialog, inserted by the base.
    void OnMediaCommand(int32_t id);
    // 38428..38457: the docking pane of that id shown, floated 300 x 400 over
    // the frame's middle; nothing without such a pane.
    void ShowFloatingPane(int32_t id);
    QDockWidget* paneOfCommand(int32_t id) const;
    // Tests look at (and answer) the dialogs as they open.
    std::function<void(QDialog* dialog)> pageDialogShown, penDialogShown;

    // --- the panels
    // Shows (1), hides (0) or toggles (-1) the material panel next to the
    // point (null: the cursor). A panel made by this call is always shown.
    // On a screen-annotation page no panel is shown: the user is told why.
    void ShowMaterialPanel(const QPoint* point, int show);
    void ShowPenTubePanel(int show);
    void ShowPalettePanel(int show);
    // "onSetCurrentColor" on the palette (when it exists).
    void SendPaletteColor(uint32_t colorRef);
    // The pen's drawing colour to the palette; nothing for a null pen or without palette.
    void SendPenColorToPalette(const KpPen* pen);
    // Selects the pen of the current user's pen tube at the index (a visible
    // palette first gets its colour); an index outside the tube does nothing.
    void SelectPen(int index);
    bool IsWindowPanelShown() const;
    // Shows (1), hides (0) or toggles (-1) the Window panel's window.
    void ShowWindowPanel(int show);
    // 38062: the handwriting recognition page alone, modal, with its own OK
    // and Cancel in the young-pupil modes; each run reads the tool's file again.
    void ShowHandwritingSettings();
    CSystemSetupPage6* handwritingPage() const { return m_handwritingPage; }

    // The panels' places on a screen of that size (screen coordinates from its top left).
    static QRect materialPanelRect(QPoint point, QSize screen);
    static QRect penTubePanelRect(QSize screen);
    static QRect palettePanelRect(QSize screen);
    static QPoint recycleBinPoint(QSize screen);
    // The argument of "onInteractive": "<data folder>Flash/|<interface
    // folder>Neutrality/64_64/" (48_48 below 1440 pixels); both folders end with "/".
    static QString interactiveArgument(const QString& dataFolder, const QString& interfaceFolder, int screenWidth);
    // The movie of a panel: the edition's interface folder, else the one shipped with the program.
    static QString panelMovie(const QString& fileName);
    static QString materialMovie() { return panelMovie(QStringLiteral("material.swf")); }
    static QString materialRefusedText();

    CFlashControlHost* windowPanel() const { return m_windowPanel.get(); }
    CFlashControlHost* materialPanel() const { return m_materialPanel.get(); }
    CFlashControlHost* penTubePanel() const { return m_penTubePanel.get(); }
    CFlashControlHost* palettePanel() const { return m_palettePanel.get(); }
    QWidget* recycleBin() const { return m_recycleBin; }
    // Starts the screen recorder, or stops it while it runs; while it runs
    // the recording mark shows at the top of the screen (a tap stops it).
    void ToggleRecording();
    // "Pen": the pens write solid in the colour chosen, at the user's pen
    // width (not the width or texture of the tube's pen picked before).
    void TakePlainPen();
    QWidget* recordingMark() const { return m_recordingMark; }
    bool materialPanelVisible() const;

    // The panels' callback: the movies' commands as plug-in notices, frame
    // commands, pen and colour changes. Always answers 0.
    static int OnPanelCallback(int code, const wchar_t* text, void* frame);

    // --- the user-interface state
    // 35340 the write panel, 35334 the desktop, 35333 from one to the other;
    // other ids answer false and change nothing. Without force the current state answers true.
    bool SetUIState(int32_t id, bool force);
    // The frame (on the desktop: the Window panel) is shown.
    bool IsFrameShown() const;
    // Shows maximised (1), minimises (0) or toggles (-1) the frame with its panels.
    void ShowFrame(int show);
    // For 35340 (or below 0): back to the write panel only from the desktop;
    // answers the state then. Otherwise SetUIState.
    int32_t RequestUIState(int32_t id);
    // The Window panel may not show with the unified board of solution 104.
    void StartDevices();
    bool windowPanelAllowed() const { return m_windowPanelAllowed; }
    // The panels and the recycle bin take clicks and the boards write only while enabled.
    void EnableFrameUI(bool enable);
    // The timer's work: the frame and the Window panel above other programs' windows.
    void KeepOnTop();
    // The bar over a running Office document; there is none without an Office viewer.
    void UpdateOfficeToolbar();
    // One tick of a timer (what the timer runs; tests call it directly).
    void OnTimer(int32_t id);
    bool timerRunning(int32_t id) const;
    // An item playback begins: the interface takes no commands until it
    // ends, and the playback bar 13023 (play, pause, stop, next command)
    // shows; its buttons act on the lesson's player while the interface is
    // off. Each tick of the 500 ms timer puts the bar near the screen's
    // bottom right once, follows play and pause, and looks whether the
    // playback ended (the lesson's player stopped, or no lesson): then the
    // bar goes and the interface comes back.
    void StartItemPlayback(bool nextCommand = true);
    void CheckItemPlaybackEnd();
    QToolBar* playbackToolBar() const;
    bool itemPlayback() const { return m_itemPlayback; }
    // The shown item bar goes once its item is no longer selected (on every
    // selection change and every 300 ms tick); an item no longer on the
    // active page is let go then, its bar shown or not.
    void HideItemBarOfDeselectedItem();
    // The 100 ms tick: the shown sound or video bar's sliders follow its item
    // (frame/young/YoungBarControls.h, mediaSlidersOf).
    void OnMediaSliderTick();
    // The media item of the shown sound or video bar (null otherwise).
    kp::ComPtr<IKpItemVideo> barMedia(int32_t toolbarId);
    // Starts or stops the item toolbars' timers 35027 and 35028.
    void setItemBarTimers(bool on);
    // The text bar's font record: the format last chosen in its font and size boxes.
    const kp::young::YoungFontRecord& fontRecord() const { return m_fontRecord; }
    // The text bar's boxes follow the box it edits (its face; its size as x 10 twips).
    void UpdateTextBarBoxes();
    // The item the bars hold a reference to, as held (null once let go): an
    // item that left its page, the page's change and the lesson's close let it go.
    IKpPrimitiveItem* heldBarItem();
    bool closing() const { return m_closing; }

    // --- what tests and the platform replace
    // The box telling the user that a screen annotation takes no page effects.
    std::function<void(const QString& text)> showRefusal;
    // The close's document question: 1 goes on, anything else keeps the frame.
    std::function<int()> closeDocuments;
    // The recycle bin's picture (64 x 64); a null picture leaves the frame without a bin.
    std::function<QImage()> recycleBinPicture;
    // Answers the item menu instead of the user (tests): the id chosen, 0
    // when dismissed. Unset, the menu opens at the point and waits.
    std::function<int32_t(QMenu* menu, QPoint at)> choosePopupEntry;
    // Where the stacking of windows is asked and changed (default: the display's).
    kp::ui::WindowStacking* stacking = nullptr;
    // This process's id as the windows name it.
    int64_t processId = 0;

protected:
    bool buildBars() override { return true; }
    bool OnClose() override;
    void onSlideActivated(IUnknown* slide) override;
    // The canvas asks for the item menu of the selection: menu 12280 at the
    // cursor, once the canvas's mouse handling is done.
    void onBuildMenus(IUnknown* selection) override;
    // A single video or a text box shows its bar by itself; once the bar's
    // item is no longer selected its bar goes.
    void onSelectionChanged(IUnknown* selection, IUnknown* presentation) override;
    LRESULT frameMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) override;

private:
    // The command road's view of the frame.
    kp::young::YoungFilterState filterState() override;
    bool inDesktopState() override { return m_states->state() == ID_UISTATE_DESKTOP; }
    void returnToWritePanel() override { RequestUIState(ID_UISTATE_WRITE_PANEL); }
    bool runQuickPen(kp::young::QuickPen pen) override;
    bool hasPresentation() override { return currentPresentation() != nullptr; }
    void runFamily(kp::young::YoungFamily family, int32_t id) override;
    void postToFrame(uint32_t message, uintptr_t wParam, intptr_t lParam) override { postMessage(message, wParam, lParam); }
    std::unique_ptr<YoungFrameCommands> m_commands;
    QPointer<CSystemSetupPage6> m_handwritingPage; // lives with the frame's window
    CommandFrame& commands();
    ControlSinks controlSinks();
    friend class YoungFrameCommands;
    kp::young::YoungFontRecord m_fontRecord;
    KpPlaybackWatch m_playbackWatch;
    PlaybackToolBar playbackBar();
    // The text box of the shown text bar (null without one).
    kp::ComPtr<IKpItemTextBox> barTextBox();
    QPointer<QMenu> m_popup;
    std::map<int32_t, QPointer<QMenu>> m_popups;
    // The resource library (37209) and the puzzle library (37211) along the bottom of the screen.
    LibraryWindows m_libraryWindows;
    void ToggleLibraryWindow(int32_t id);
    void runVisualizerCommand(int32_t id);

    bool CreateWindowPanel();
    void createRecycleBin();
    // The closed pane "ActionPane" holding the frame's action pane (unless the builder hides 38444).
    void SetupActionPane();
    void panelCommand(int code, const QString* text);
    void openColorDialog(const QString& text);
    void sendDeviceCodes(int code, intptr_t value);
    QRect screen() const;
    // Makes a panel's host or shows / hides the one there is (show: 1, 0, -1).
    bool showPanel(std::unique_ptr<CFlashControlHost>& host, const QString& movie, QWidget* owner, bool topmost,
                   const QRect& rect, int show, bool* created);
    void startTimer(int32_t id, int ms);
    void stopTimer(int32_t id);
    void hidePanelsForClose();

    std::unique_ptr<CFlashControlHost> m_windowPanel;
    std::unique_ptr<CFlashControlHost> m_penTubePanel;
    std::unique_ptr<CFlashControlHost> m_palettePanel;
    std::unique_ptr<CFlashControlHost> m_materialPanel;
    QPointer<QWidget> m_recycleBin;
    QPointer<QWidget> m_recordingMark; // shown while the screen recorder runs
    std::map<int32_t, QTimer*> m_timers;
    bool m_windowPanelAllowed = true;
    bool m_placeOfficeBar = true;
    bool m_itemPlayback = false;
    int m_officeDocMode = 0;
    bool m_shown = false;
    bool m_inputLock = false;
    bool m_closing = false;
    QString m_markedTool, m_pageNumber;
    qint64 m_glottoPid = 0, m_tonewheelPid = 0;
};

} // namespace kp::frame
