// The command-bar and pane objects plug-ins see. A pane object holds only the
// pane's name and looks the pane up again on every call, so it stays valid
// when the pane is re-created under the same name and fails cleanly once the
// pane is gone. Command-bar objects are only creatable; no toolbar is ever
// attached to one.
#pragma once

#include "interfaces/IKpPane.h"
#include "platform/com/KpObject.h"

#include <QVariant>

// {1E64ACD1-BABC-4B45-9580-8781B5FEC6F4}
constexpr CLSID CLSID_KpCommandBar = kp::guid("1E64ACD1-BABC-4B45-9580-8781B5FEC6F4");
// {C7050269-DC58-4BF0-9516-D5E998836E00}
constexpr CLSID CLSID_KpPane = kp::guid("C7050269-DC58-4BF0-9516-D5E998836E00");

class CKpCommandBar
    : public kp::ComObject<CKpCommandBar, kp::DispatchImpl<CKpCommandBar, IKpCommandBar>, kp::Via<IDispatch, IKpCommandBar>> {
public:
    static constexpr bool aggregatable = true;
    static const kp::DispatchTable<CKpCommandBar>& dispatchTable();
    HRESULT get_Application(IKpApplication** application) override;
    HRESULT put_Application(IKpApplication* application) override;
    HRESULT get_Position(LONG* position) override;
    HRESULT put_Position(LONG position) override;

private:
    IKpApplication* m_application = nullptr;
};

class CKpPane : public kp::ComObject<CKpPane, kp::DispatchImpl<CKpPane, IKpPane>, kp::Via<IDispatch, IKpPane>> {
public:
    static constexpr bool aggregatable = true;
    static const kp::DispatchTable<CKpPane>& dispatchTable();
    void setPaneName(const QString& name) { m_name = name; }

    HRESULT get_Application(IKpApplication** application) override;
    HRESULT put_Application(IKpApplication* application) override;
    HRESULT get_Name(QString* name) override;
    HRESULT put_Name(const QString& name) override;
    HRESULT get_Title(QString* title) override;
    HRESULT put_Title(const QString& title) override;
    HRESULT get_Enable(int16_t* state) override;
    HRESULT put_Enable(int16_t state) override;
    HRESULT get_Options(LONG* options) override;
    HRESULT put_Options(LONG options) override;
    HRESULT get_Focus(VARIANT_BOOL* focus) override;
    HRESULT get_Hide(VARIANT_BOOL* hidden) override;
    HRESULT get_Close(VARIANT_BOOL* closed) override;
    HRESULT get_Select(VARIANT_BOOL* selected) override;
    HRESULT get_Floating(VARIANT_BOOL* floating) override;
    HRESULT Attach(intptr_t window) override;
    HRESULT HidePane() override;
    HRESULT SetFocus() override;
    HRESULT ClosePane() override;
    HRESULT SelectPane() override;
    HRESULT AddToolBar(IKpUIElmentProxy* proxy, LONG toolbarId, LONG barPosition, VARIANT_BOOL loadIcons,
                       IKpCommandBar** bar) override;

private:
    HRESULT flag(const char16_t* property, VARIANT_BOOL* out) const;
    HRESULT action(const char16_t* name, const QVariantList& args = {});
    IKpApplication* m_application = nullptr;
    QString m_name;
};
