// A stand-in for the main frame: every operation answers E_NOTIMPL, so a test
// frame overrides only the ones the code under test calls.
#pragma once

#include "interfaces/IKpMainFrame.h"

namespace kptest {

class MainFrameStub : public IKpMainFrame {
public:
    using KpImplementedInterface = IKpMainFrame;
    HRESULT GetTypeInfoCount(UINT* /*count*/) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT /*index*/, LCID /*lcid*/, ITypeInfo** /*out*/) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID& /*iid*/, const QString* /*names*/, UINT /*count*/, LCID /*lcid*/, DISPID* /*ids*/) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID /*id*/, const IID& /*iid*/, LCID /*lcid*/, WORD /*flags*/, DISPPARAMS* /*params*/, KpVariant* /*result*/, EXCEPINFO* /*excepInfo*/, UINT* /*argErr*/) override { return E_NOTIMPL; }
    HRESULT get_Application(IKpApplication** /*application*/) override { return E_NOTIMPL; }
    HRESULT put_Application(IKpApplication* /*application*/) override { return E_NOTIMPL; }
    HRESULT get_FrameWindow(intptr_t* /*window*/) override { return E_NOTIMPL; }
    HRESULT get_CommandBars(IKpCommandBars** /*bars*/) override { return E_NOTIMPL; }
    HRESULT get_UIState(LONG* /*state*/) override { return E_NOTIMPL; }
    HRESULT put_UIState(LONG /*state*/) override { return E_NOTIMPL; }
    HRESULT get_UILanguage(uint16_t* /*language*/) override { return E_NOTIMPL; }
    HRESULT get_PresentationCount(LONG* /*count*/) override { return E_NOTIMPL; }
    HRESULT get_Presentation(LONG /*index*/, IKpPresentation** /*presentation*/) override { return E_NOTIMPL; }
    HRESULT get_SystemEnable(VARIANT_BOOL* /*enabled*/) override { return E_NOTIMPL; }
    HRESULT put_SystemEnable(VARIANT_BOOL /*enabled*/) override { return E_NOTIMPL; }
    HRESULT IdleHandler() override { return E_NOTIMPL; }
    HRESULT PreTranslateMessageFilter(KpLoopMessage* /*message*/, VARIANT_BOOL* /*filtered*/) override { return E_NOTIMPL; }
    HRESULT AddExtraSupportLang(uint16_t /*languageId*/, const QString& /*languageText*/) override { return E_NOTIMPL; }
    HRESULT ShowSubjectToolbars(LONG /*show*/, int32_t /*subjects*/) override { return E_NOTIMPL; }
    HRESULT SetToolBarVisable_ID(LONG /*toolbarId*/, LONG /*visible*/) override { return E_NOTIMPL; }
    HRESULT CreateMainFrame(FrameMode /*mode*/) override { return E_NOTIMPL; }
    HRESULT LoadUIState(const QString& /*profileName*/, LONG /*layout*/) override { return E_NOTIMPL; }
    HRESULT SaveUIState(const QString& /*profileName*/, LONG /*layout*/) override { return E_NOTIMPL; }
    HRESULT TotalHitTest(LONG /*x*/, LONG /*y*/, LONG* /*code*/, LONG* /*value*/) override { return E_NOTIMPL; }
    HRESULT GetDiverseInfo(LONG /*category*/, QString* /*text*/) override { return E_NOTIMPL; }
    HRESULT AddToResource(LONG /*category*/, const QString& /*file*/) override { return E_NOTIMPL; }
    HRESULT ShowResourceLib(VARIANT_BOOL /*show*/, const QString* /*path*/) override { return E_NOTIMPL; }
    HRESULT FileOpen(const QString& /*fileName*/) override { return E_NOTIMPL; }
    HRESULT FileClose(uint64_t /*netId*/) override { return E_NOTIMPL; }
    HRESULT DocumentsSwitch(uint64_t /*netId*/) override { return E_NOTIMPL; }
    HRESULT SetUIState(const QString& /*commandIds*/, const QString& /*paneIds*/, const QString& /*state*/) override { return E_NOTIMPL; }
    HRESULT FileNew(const KpVariant& /*unused*/) override { return E_NOTIMPL; }
    HRESULT CreateFrame(const QString& /*modeName*/, const QString& /*configurationPath*/) override { return E_NOTIMPL; }
    HRESULT ShowUserCommands(const QString& /*commandNames*/, VARIANT_BOOL /*show*/) override { return E_NOTIMPL; }
    HRESULT ShowTabbedDocTabButton(VARIANT_BOOL /*show*/) override { return E_NOTIMPL; }
    HRESULT GetIconSize(VARIANT_BOOL /*large*/, LONG* /*x*/, LONG* /*y*/) override { return E_NOTIMPL; }
    HRESULT SetCommandIcon(const QString& /*commandName*/, QImage* /*bitmap*/) override { return E_NOTIMPL; }
    HRESULT EnableCommand(const QString& /*commandName*/, VARIANT_BOOL /*enable*/) override { return E_NOTIMPL; }
    HRESULT ExecuteCommand(const QString& /*commandName*/, VARIANT_BOOL /*asynchronous*/) override { return E_NOTIMPL; }
    HRESULT GetCommandString(const QString& /*commandName*/, QString* /*text*/) override { return E_NOTIMPL; }
    HRESULT AddPane(IKpUIElmentProxy* /*proxy*/, LONG /*id*/, LONG /*direction*/, LONG /*width*/, LONG /*height*/, const QString& /*name*/, const QString& /*neighbour*/, VARIANT_BOOL /*attachNeighbour*/, IKpPane** /*pane*/) override { return E_NOTIMPL; }
    HRESULT FindPane(const QString& /*name*/, IKpPane** /*pane*/) override { return E_NOTIMPL; }
    HRESULT DockPane(const QString& /*name*/, LONG /*direction*/, const QString& /*neighbour*/) override { return E_NOTIMPL; }
    HRESULT AttachPane(const QString& /*name*/, const QString& /*neighbour*/) override { return E_NOTIMPL; }
    HRESULT ShowPane(const QString& /*name*/, VARIANT_BOOL /*setFocus*/) override { return E_NOTIMPL; }
    HRESULT FloatPane(const QString& /*name*/, LONG /*x*/, LONG /*y*/, LONG /*width*/, LONG /*height*/) override { return E_NOTIMPL; }
    HRESULT ToggleDockingPane(const QString& /*name*/) override { return E_NOTIMPL; }
    HRESULT ClosePane(const QString& /*name*/) override { return E_NOTIMPL; }
    HRESULT HidePane(const QString& /*name*/) override { return E_NOTIMPL; }
    HRESULT DestroyPane(const QString& /*name*/) override { return E_NOTIMPL; }
    HRESULT EnablePane(const QString& /*name*/, VARIANT_BOOL /*enable*/) override { return E_NOTIMPL; }
    HRESULT AddWritingPanel(IKpPresentation* /*presentation*/) override { return E_NOTIMPL; }
    HRESULT AddPanel(IKpUIElmentProxy* /*proxy*/, intptr_t /*childWindow*/) override { return E_NOTIMPL; }
    HRESULT AddResourceTab(IKpUIElmentProxy* /*proxy*/, intptr_t /*childWindow*/) override { return E_NOTIMPL; }
    HRESULT AddSubjectTools(IKpUIElmentProxy* /*proxy*/, const QString& /*subjectTools*/) override { return E_NOTIMPL; }
    HRESULT AddSildePaneTab(IKpUIElmentProxy* /*proxy*/, intptr_t /*childWindow*/) override { return E_NOTIMPL; }
    HRESULT AddToolbarButton(IKpUIElmentProxy* /*proxy*/, const QString& /*toolbarName*/, const QString& /*tabName*/) override { return E_NOTIMPL; }
    HRESULT AddMenuButton(IKpUIElmentProxy* /*proxy*/, const QString& /*menuCommandName*/) override { return E_NOTIMPL; }
    HRESULT SetAidPresentation(IKpPresentation* /*presentation*/) override { return E_NOTIMPL; }
    HRESULT GetAidPresentation(IKpPresentation** /*presentation*/) override { return E_NOTIMPL; }
    HRESULT Require(const QString& /*request*/) override { return E_NOTIMPL; }
};

} // namespace kptest
