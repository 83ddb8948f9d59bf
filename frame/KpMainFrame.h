// The main-frame object: what the application object creates by name
// ("Shellward.MainFrame") and then drives. It chooses the UI builder for the
// product mode, loads the product configuration, has the frame window built,
// starts the plug-in manager and announces the new frame to plug-ins through
// its event interface. Afterwards it is the object through which the
// application and the plug-ins reach the frame, and the router that hands
// board pen messages to the canvas under each pen.
#pragma once

#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpPluginMgr.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpUIElmentProxy.h"
#include "platform/com/KpConnectionPoint.h"
#include "platform/com/KpObject.h"

#include <QImage>
#include <QList>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <set>

// {D3599458-F1C4-4882-A45B-E7848880D4B8}
constexpr CLSID CLSID_KpMainFrame = kp::guid("D3599458-F1C4-4882-A45B-E7848880D4B8");

namespace kp::frame { class KpFrameWindow; struct SubjectToolList; }
class CKpPresentationEventSink;

// IKpMainFrame comes first in the interface map: creation by name hands out
// the object's main interface, and callers take it as an IKpMainFrame.
class CKpMainFrame
    : public kp::ComObject<CKpMainFrame, kp::DispatchImpl<CKpMainFrame, IKpMainFrame>, IKpMessageMgr,
                           kp::DispatchImpl<CKpMainFrame, IKpCommandBars>, kp::ConnectionPointContainerImpl,
                           kp::Via<IDispatch, IKpMainFrame>> {
public:
    static constexpr bool aggregatable = true;
    static constexpr int kPenSlots = 10;

    CKpMainFrame();
    ~CKpMainFrame();
    HRESULT finalConstruct();
    void finalRelease();
    static const kp::DispatchTable<CKpMainFrame>& dispatchTable();

    // IKpMessageMgr
    HRESULT MessageRouting(UINT message, const QString& parameter) override;

    // IKpMainFrame (and IKpCommandBars' Application)
    HRESULT get_Application(IKpApplication** application) override;
    HRESULT put_Application(IKpApplication* application) override;
    HRESULT get_FrameWindow(intptr_t* window) override;
    HRESULT get_CommandBars(IKpCommandBars** bars) override;
    HRESULT get_UIState(LONG* state) override;
    HRESULT put_UIState(LONG state) override;
    HRESULT get_UILanguage(uint16_t* language) override;
    HRESULT get_PresentationCount(LONG* count) override;
    HRESULT get_Presentation(LONG index, IKpPresentation** presentation) override;
    HRESULT get_SystemEnable(VARIANT_BOOL* enabled) override;
    HRESULT put_SystemEnable(VARIANT_BOOL enabled) override;
    HRESULT IdleHandler() override;
    HRESULT PreTranslateMessageFilter(KpLoopMessage* message, VARIANT_BOOL* filtered) override;
    HRESULT AddExtraSupportLang(uint16_t languageId, const QString& languageText) override;
    HRESULT ShowSubjectToolbars(LONG show, int32_t subjects) override;
    HRESULT SetToolBarVisable_ID(LONG toolbarId, LONG visible) override;
    HRESULT CreateMainFrame(FrameMode mode) override;
    HRESULT LoadUIState(const QString& profileName, LONG layout) override;
    HRESULT SaveUIState(const QString& profileName, LONG layout) override;
    HRESULT TotalHitTest(LONG x, LONG y, LONG* code, LONG* value) override;
    HRESULT GetDiverseInfo(LONG category, QString* text) override;
    HRESULT AddToResource(LONG category, const QString& file) override;
    HRESULT ShowResourceLib(VARIANT_BOOL show, const QString* path) override;
    HRESULT FileOpen(const QString& fileName) override;
    HRESULT FileClose(uint64_t netId) override;
    HRESULT DocumentsSwitch(uint64_t netId) override;
    // The tab of the document with that NetID, -1 for none.
    int documentIndexOf(uint64_t netId) const;
    HRESULT SetUIState(const QString& commandIds, const QString& paneIds, const QString& state) override;
    HRESULT FileNew(const KpVariant& unused) override;
    HRESULT CreateFrame(const QString& modeName, const QString& configurationPath) override;
    HRESULT ShowUserCommands(const QString& commandNames, VARIANT_BOOL show) override;
    HRESULT ShowTabbedDocTabButton(VARIANT_BOOL show) override;
    HRESULT GetIconSize(VARIANT_BOOL large, LONG* x, LONG* y) override;
    HRESULT SetCommandIcon(const QString& commandName, QImage* bitmap) override;
    HRESULT EnableCommand(const QString& commandName, VARIANT_BOOL enable) override;
    HRESULT ExecuteCommand(const QString& commandName, VARIANT_BOOL asynchronous) override;
    HRESULT GetCommandString(const QString& commandName, QString* text) override;
    HRESULT AddPane(IKpUIElmentProxy* proxy, LONG id, LONG direction, LONG width, LONG height, const QString& name,
                    const QString& neighbour, VARIANT_BOOL attachNeighbour, IKpPane** pane) override;
    HRESULT FindPane(const QString& name, IKpPane** pane) override;
    HRESULT DockPane(const QString& name, LONG direction, const QString& neighbour) override;
    HRESULT AttachPane(const QString& name, const QString& neighbour) override;
    HRESULT ShowPane(const QString& name, VARIANT_BOOL setFocus) override;
    HRESULT FloatPane(const QString& name, LONG x, LONG y, LONG width, LONG height) override;
    HRESULT ToggleDockingPane(const QString& name) override;
    HRESULT ClosePane(const QString& name) override;
    HRESULT HidePane(const QString& name) override;
    HRESULT DestroyPane(const QString& name) override;
    HRESULT EnablePane(const QString& name, VARIANT_BOOL enable) override;
    HRESULT AddWritingPanel(IKpPresentation* presentation) override;
    HRESULT AddPanel(IKpUIElmentProxy* proxy, intptr_t childWindow) override;
    HRESULT AddResourceTab(IKpUIElmentProxy* proxy, intptr_t childWindow) override;
    HRESULT AddSubjectTools(IKpUIElmentProxy* proxy, const QString& subjectTools) override;
    HRESULT AddSildePaneTab(IKpUIElmentProxy* proxy, intptr_t childWindow) override;
    HRESULT AddToolbarButton(IKpUIElmentProxy* proxy, const QString& toolbarName, const QString& tabName) override;
    HRESULT AddMenuButton(IKpUIElmentProxy* proxy, const QString& menuCommandName) override;
    HRESULT SetAidPresentation(IKpPresentation* presentation) override;
    HRESULT GetAidPresentation(IKpPresentation** presentation) override;
    HRESULT Require(const QString& request) override;

    // IKpCommandBars
    HRESULT AddToolBar(IKpUIElmentProxy* proxy, LONG toolbarId, LONG barPosition, VARIANT_BOOL loadIcons,
                       IKpCommandBar** bar) override;

    // Fire routines of the outgoing events: each answers the last sink's
    // result, 0 without sinks.
    HRESULT Fire_ShowMainFrame(int32_t show);
    HRESULT Fire_Execute(ExecuteCode code, IKpMainFrame* frame);
    HRESULT Fire_ChangeLanguage(int32_t previous, int32_t current);
    HRESULT Fire_PluginNotify(int32_t code, const QString& text);
    HRESULT Fire_UIModeChanged(int32_t mode);
    HRESULT Fire_ApplicationClosed();
    HRESULT Fire_ChangeActivePresentation(const QString& type);
    HRESULT Fire_PaneNotify(int32_t code, intptr_t nameAddress);
    HRESULT Fire_FileOperateEvent(const QString& type, const QString& fileNames, const QString& netId);
    HRESULT Fire_ProjectChanged(int32_t code);
    HRESULT Fire_OnTextInfor(int32_t type, int32_t number);
    HRESULT Fire_FirstCreateNewChild(int32_t previous, int32_t current);
    HRESULT Fire_OnDualBoardHotKeyEvent(int32_t* answer, uint32_t flag, uint32_t keyId);
    HRESULT Fire_OnDualBoardShapWndEvent(int32_t paddingPosition, uint32_t flag, const QString& type);
    HRESULT Fire_ShowAidTools(int32_t show, const QString& text);
    HRESULT Fire_OnDualBoardSlideRange(int32_t* answer, uint32_t flag, uint32_t keyId);
    HRESULT Fire_AddPluginModule(IKpPresentation* presentation);
    HRESULT Fire_SwitchPluginModule(int32_t code, const QString& text, IKpPresentation* presentation);

    IKpApplication* application() const { return m_application; }
    IKpPluginMgr* pluginManager() const { return m_pluginMgr.get(); }
    int proxyCount() const { return static_cast<int>(m_proxies.size()); }
    bool holdsProxy(const QString& name, IKpUIElmentProxy* proxy) const;
    // The proxy of the toolbar or menu button a plug-in added under this
    // name (the frame asks it for the button's state); null for none.
    IKpUIElmentProxy* pluginButtonProxy(const QString& name) const;
    // The proxy of any interface element (button, menu entry, panel, tab) a
    // plug-in added under this command name; null for none.
    IKpUIElmentProxy* pluginElementProxy(const QString& name) const;
    void releaseProxies();
    // A pen slot: true when it holds a presentation; the window handle.
    bool penSlotHeld(int pen, intptr_t* window = nullptr) const;
    // The writing panels' presentations, each held with a reference.
    const QList<kp::ComPtr<IKpPresentation>>& aidPresentations() const { return m_aid; }

    // Listens to a document's events with sink 0 (the current document) or
    // sink 1 (a second one); null leaves the document the sink listened to.
    HRESULT advisePresentationEvents(int sink, IKpPresentation* presentation);

    int32_t userSwitched = 0;
    int32_t handwritingTool = 0;

    kp::DispatchConnectionPoint events{this, kp::iidOf<_IMainFrameWindowEvents>()};

private:
    HRESULT buildFrame(bool youngPupilWindow);
    void endFrameCreation();
    HRESULT routeTo(IKpPresentation* presentation, UINT message, const QString& text);
    HRESULT addTab(int pane, IKpUIElmentProxy* proxy, intptr_t childWindow);
    kp::frame::KpFrameWindow* frame() const;
    bool standardFrame() const;

    IKpApplication* m_application = nullptr;
    kp::ComPtr<IKpPluginMgr> m_pluginMgr;
    void registerSubjectTools(IKpUIElmentProxy* proxy, const kp::frame::SubjectToolList& list);
    std::map<QString, kp::ComPtr<IKpUIElmentProxy>> m_proxies;
    std::set<QString> m_buttons; // the names in m_proxies that are buttons
    // Held with a reference: the dual-board plug-in may let its document go
    // while the frame still routes pens and commands to it.
    QList<kp::ComPtr<IKpPresentation>> m_aid;
    kp::ComPtr<IKpPresentation> m_aidPresentation;
    struct PenSlot {
        kp::ComPtr<IKpPresentation> presentation;
        intptr_t window = 0;
    };
    std::array<PenSlot, kPenSlots> m_pens;
    std::unique_ptr<kp::frame::KpFrameWindow> m_frameWindow;
    std::array<kp::ComPtr<CKpPresentationEventSink>, 2> m_presentationSinks;
};

namespace kp::frame {
// What a plug-in's element proxy answers: the text of "ID" or "Caption"
// (false when it fails or answers nothing), the picture of "Image_Small" or
// "Image_Large" (null when it has none).
bool proxyText(IKpUIElmentProxy* proxy, const char16_t* index, QString* out);
QImage proxyImage(IKpUIElmentProxy* proxy, const char16_t* index = u"Image_Small");
} // namespace kp::frame
