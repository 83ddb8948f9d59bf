// IKpCommandBar and IKpPane: a toolbar and a docking pane of the main frame
// as plug-ins see them. A pane object holds only the pane's name and finds
// the pane again on every call.
#pragma once

#include "platform/com/KpDispatch.h"

#include <QString>

#include <cstdint>

struct IKpApplication;
struct IKpUIElmentProxy;

struct IKpCommandBar : IDispatch {
    virtual HRESULT get_Application(IKpApplication** application) = 0;
    virtual HRESULT put_Application(IKpApplication* application) = 0;
    virtual HRESULT get_Position(LONG* position) = 0;
    virtual HRESULT put_Position(LONG position) = 0;
};
KP_DECLARE_IID(IKpCommandBar, "5EFB54C6-5FA3-4B5E-8D1E-7E26264DAFAC")

struct IKpPane : IDispatch {
    virtual HRESULT get_Application(IKpApplication** application) = 0;
    virtual HRESULT put_Application(IKpApplication* application) = 0;
    virtual HRESULT get_Name(QString* name) = 0;
    virtual HRESULT put_Name(const QString& name) = 0;
    virtual HRESULT get_Title(QString* title) = 0;
    virtual HRESULT put_Title(const QString& title) = 0;
    virtual HRESULT get_Enable(int16_t* state) = 0;
    virtual HRESULT put_Enable(int16_t state) = 0;
    virtual HRESULT get_Options(LONG* options) = 0;
    virtual HRESULT put_Options(LONG options) = 0;
    virtual HRESULT get_Focus(VARIANT_BOOL* focus) = 0;
    virtual HRESULT get_Hide(VARIANT_BOOL* hidden) = 0;
    virtual HRESULT get_Close(VARIANT_BOOL* closed) = 0;
    virtual HRESULT get_Select(VARIANT_BOOL* selected) = 0;
    virtual HRESULT get_Floating(VARIANT_BOOL* floating) = 0;
    virtual HRESULT Attach(intptr_t window) = 0;
    virtual HRESULT HidePane() = 0;
    virtual HRESULT SetFocus() = 0;
    virtual HRESULT ClosePane() = 0;
    virtual HRESULT SelectPane() = 0;
    virtual HRESULT AddToolBar(IKpUIElmentProxy* proxy, LONG toolbarId, LONG barPosition, VARIANT_BOOL loadIcons,
                               IKpCommandBar** bar) = 0;
};
KP_DECLARE_IID(IKpPane, "FCFE6B90-42BD-41EA-A6A8-05ABB481EFF1")
