// IKpMainFrame: the main frame as the application object, the launcher and
// the plug-ins drive it: creating the frame for a product mode, reaching its
// window, documents, commands, panes and panels, and sending it requests.
// IKpCommandBars: the frame's command bars as plug-ins see them.
#pragma once

#include "platform/com/KpDispatch.h"
#include "platform/com/KpVariant.h"

#include <QString>

#include <cstdint>

// Declares the contract between the main frame and the code that drives it, with no
// implementation. Calls go in through IKpMainFrame, and news comes back through the event
// interface at the end, whose ids a sink receives in IDispatch::Invoke. Most other types appear
// only as pointers, so forward declarations are enough and users include the full headers they
// need. Documents are addressed by index or NetID, commands and panes mainly by name, and tool
// bars by number.
class QObject;
class QEvent;
class QImage;

struct IKpApplication;
struct IKpPresentation;
struct IKpCommandBar;
struct IKpPane;
struct IKpUIElmentProxy;

// The product mode a frame is built for.
enum FrameMode : int32_t {
    // The values are written out so that adding or moving a name does not renumber the others.
    // CreateMainFrame takes this number, while CreateFrame takes a mode name as text.
    modeMultiSubjects = 0,
    modePreschoolEducation = 1,
    modeEngineeringConference = 2,
    modeBrevBoard = 3,
    modeBrevPanel = 4,
    modeLummBoard = 5,
    modePlentor = 6,
    modeSparkDesk = 7,
    modeTottSparkDesk = 8,
    modeDualBoard = 9,
    modeBrevBoardMS = 10,
    modeBrevPanelMS = 11,
    modeMovapWendimarProBoard = 12,
    modeMovapWendimarProPanel = 13,
    modeMovapWhiteBoardBoard = 14,
    modeMovapWhiteBoardPanel = 15,
    modeMovapTottBoard = 16,
};

// These code enums have a fixed 32-bit base, which fits the VT_INT in which the events carry
// codes.
enum ExecuteCode : int32_t { executeQuit = 0, executeChangeParameter = 1 };
enum PluginNotifyCode : int32_t { pluginUpdateUI = 0, pluginExecute = 1 };
enum PaneNotifyCode : int32_t {
    // Each movement has a code for its start and one for its end: 1 then 2 for expanding, 3 then 4
    // for collapsing.
    PaneNotifyNull = 0,
    PaneActionExpanding = 1,
    PaneActionExpanded = 2,
    PaneActionCollapsing = 3,
    PaneActionCollapsed = 4,
};

// One message of the application's event loop, as the loop offers it to the
// frame before it is delivered (PreTranslateMessageFilter).
struct KpLoopMessage {
    // Plain pointers that own nothing. Both start as null, so a filter has to test them before
    // use.
    QObject* receiver = nullptr;
    QEvent* event = nullptr;
};

// Obtained from the frame through get_CommandBars.
struct IKpCommandBars : IDispatch {
    virtual HRESULT get_Application(IKpApplication** application) = 0;
    virtual HRESULT put_Application(IKpApplication* application) = 0;
    virtual HRESULT AddToolBar(IKpUIElmentProxy* proxy, LONG toolbarId, LONG barPosition, VARIANT_BOOL loadIcons,
                               IKpCommandBar** bar) = 0;
};
// The IID stands for the exact order and signatures of the methods above; by COM's rules a changed
// layout needs a new IID, or callers built against the old one would call the wrong slot.
KP_DECLARE_IID(IKpCommandBars, "D8641752-10EC-48DC-B7B2-E973021FF455")

// Window handles travel as pointer-sized integers (a window handle is a
// pointer on this system and does not fit a 32-bit long).
struct IKpMainFrame : IDispatch {
    // Methods take their vtable slots in the order written here, so inserting or reordering one
    // shifts all that follow for every caller compiled earlier.
    virtual HRESULT get_Application(IKpApplication** application) = 0;
    virtual HRESULT put_Application(IKpApplication* application) = 0;
    virtual HRESULT get_FrameWindow(intptr_t* window) = 0;
    virtual HRESULT get_CommandBars(IKpCommandBars** bars) = 0;
    virtual HRESULT get_UIState(LONG* state) = 0;
    virtual HRESULT put_UIState(LONG state) = 0;
    virtual HRESULT get_UILanguage(uint16_t* language) = 0;
    virtual HRESULT get_PresentationCount(LONG* count) = 0;
    // Takes a position in the list, whereas FileClose and DocumentsSwitch take a document's NetID;
    // the two are not interchangeable.
    virtual HRESULT get_Presentation(LONG index, IKpPresentation** presentation) = 0;
    virtual HRESULT get_SystemEnable(VARIANT_BOOL* enabled) = 0;
    virtual HRESULT put_SystemEnable(VARIANT_BOOL enabled) = 0;
    virtual HRESULT IdleHandler() = 0;
    // Whether the message was consumed is told by the out flag, not by the HRESULT, which only
    // reports whether the call itself worked.
    virtual HRESULT PreTranslateMessageFilter(KpLoopMessage* message, VARIANT_BOOL* filtered) = 0;
    virtual HRESULT AddExtraSupportLang(uint16_t languageId, const QString& languageText) = 0;
    // The switch here and in SetToolBarVisable_ID is a LONG, not the VARIANT_BOOL used by the
    // other show and enable methods.
    virtual HRESULT ShowSubjectToolbars(LONG show, int32_t subjects) = 0;
    virtual HRESULT SetToolBarVisable_ID(LONG toolbarId, LONG visible) = 0;
    virtual HRESULT CreateMainFrame(FrameMode mode) = 0;
    // Loading and saving take the same pair of profile name and layout.
    virtual HRESULT LoadUIState(const QString& profileName, LONG layout) = 0;
    virtual HRESULT SaveUIState(const QString& profileName, LONG layout) = 0;
    virtual HRESULT TotalHitTest(LONG x, LONG y, LONG* code, LONG* value) = 0;
    virtual HRESULT GetDiverseInfo(LONG category, QString* text) = 0;
    virtual HRESULT AddToResource(LONG category, const QString& file) = 0;
    // The path is a pointer, unlike the other text parameters, so a caller can pass null to give
    // none.
    virtual HRESULT ShowResourceLib(VARIANT_BOOL show, const QString* path) = 0;
    virtual HRESULT FileOpen(const QString& fileName) = 0;
    virtual HRESULT FileClose(uint64_t netId) = 0;
    virtual HRESULT DocumentsSwitch(uint64_t netId) = 0;
    virtual HRESULT SetUIState(const QString& commandIds, const QString& paneIds, const QString& state) = 0;
    // The parameter is a reference without a default, so callers have to supply a variant even
    // though its name marks it as unused.
    virtual HRESULT FileNew(const KpVariant& unused) = 0;
    virtual HRESULT CreateFrame(const QString& modeName, const QString& configurationPath) = 0;
    virtual HRESULT ShowUserCommands(const QString& commandNames, VARIANT_BOOL show) = 0;
    virtual HRESULT ShowTabbedDocTabButton(VARIANT_BOOL show) = 0;
    virtual HRESULT GetIconSize(VARIANT_BOOL large, LONG* x, LONG* y) = 0;
    virtual HRESULT SetCommandIcon(const QString& commandName, QImage* bitmap) = 0;
    virtual HRESULT EnableCommand(const QString& commandName, VARIANT_BOOL enable) = 0;
    virtual HRESULT ExecuteCommand(const QString& commandName, VARIANT_BOOL asynchronous) = 0;
    virtual HRESULT GetCommandString(const QString& commandName, QString* text) = 0;
    // A pane gets both a number and a name here, but the pane methods that follow find it by name
    // alone, so the name is what a caller has to keep. The neighbour is also given by name.
    virtual HRESULT AddPane(IKpUIElmentProxy* proxy, LONG id, LONG direction, LONG width, LONG height,
                            const QString& name, const QString& neighbour, VARIANT_BOOL attachNeighbour,
                            IKpPane** pane) = 0;
    virtual HRESULT FindPane(const QString& name, IKpPane** pane) = 0;
    virtual HRESULT DockPane(const QString& name, LONG direction, const QString& neighbour) = 0;
    virtual HRESULT AttachPane(const QString& name, const QString& neighbour) = 0;
    virtual HRESULT ShowPane(const QString& name, VARIANT_BOOL setFocus) = 0;
    virtual HRESULT FloatPane(const QString& name, LONG x, LONG y, LONG width, LONG height) = 0;
    virtual HRESULT ToggleDockingPane(const QString& name) = 0;
    virtual HRESULT ClosePane(const QString& name) = 0;
    virtual HRESULT HidePane(const QString& name) = 0;
    virtual HRESULT DestroyPane(const QString& name) = 0;
    virtual HRESULT EnablePane(const QString& name, VARIANT_BOOL enable) = 0;
    virtual HRESULT AddWritingPanel(IKpPresentation* presentation) = 0;
    // The child window arrives as intptr_t, as in AddResourceTab and AddSildePaneTab; passing it
    // through a LONG would cut off the upper half of a 64-bit handle.
    virtual HRESULT AddPanel(IKpUIElmentProxy* proxy, intptr_t childWindow) = 0;
    virtual HRESULT AddResourceTab(IKpUIElmentProxy* proxy, intptr_t childWindow) = 0;
    virtual HRESULT AddSubjectTools(IKpUIElmentProxy* proxy, const QString& subjectTools) = 0;
    virtual HRESULT AddSildePaneTab(IKpUIElmentProxy* proxy, intptr_t childWindow) = 0;
    virtual HRESULT AddToolbarButton(IKpUIElmentProxy* proxy, const QString& toolbarName, const QString& tabName) = 0;
    virtual HRESULT AddMenuButton(IKpUIElmentProxy* proxy, const QString& menuCommandName) = 0;
    virtual HRESULT SetAidPresentation(IKpPresentation* presentation) = 0;
    virtual HRESULT GetAidPresentation(IKpPresentation** presentation) = 0;
    virtual HRESULT Require(const QString& request) = 0;
};
KP_DECLARE_IID(IKpMainFrame, "6BF155B1-DC5C-47CB-ADDE-1A45E06979B5")

// The main frame's outgoing events (dispatch only; DISPIDs below). Integers,
// codes and interface pointers travel as VT_INT, texts as VT_BSTR.
struct _IMainFrameWindowEvents : IDispatch {};
// With no methods of its own, the interface gives the compiler nothing to check: sender and sink
// must agree on each event's id and argument types by hand.
KP_DECLARE_IID(_IMainFrameWindowEvents, "ECE79097-B165-4360-923D-ABC78FBA8FAE")

namespace kp::mainframe_events {
// An unscoped enum based on DISPID, so its names can be passed to and compared with a dispatch id
// without a cast.
enum : DISPID {
    ShowMainFrame = 1,
    Execute = 2,
    ChangeLanguage = 3,
    PluginNotify = 4,
    UIModeChanged = 5,
    ApplicationClosed = 6,
    ChangeActivePresentation = 7,
    PaneNotify = 8,
    FileOperateEvent = 9,
    ProjectChanged = 10,
    // The numbering jumps from 10 to 30. Sinks recognise events by number, so existing values must
    // stay, and a new event needs one outside 1 to 10 and 30 to 37.
    OnTextInfor = 30,
    FirstCreateNewChild = 31,
    OnDualBoardHotKeyEvent = 32,
    OnDualBoardShapWndEvent = 33,
    ShowAidTools = 34,
    OnDualBoardSlideRange = 35,
    AddPluginModule = 36,
    SwitchPluginModule = 37,
};
} // namespace kp::mainframe_events
