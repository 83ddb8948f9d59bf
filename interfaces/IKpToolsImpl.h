// The part every on-screen tool shares, whichever plug-in carries it
// (IKpToolsImpl): its state, origin, reset range, topmost flag, language,
// event message and window, the frame-event sink it connects on request,
// and the showing and hiding rules. A tool derives from it over its default
// interface, keeps its window in m_window and writes its own CreateTool; a
// plug-in that has texts of its own gives its tools an applyToolLanguage.
#pragma once

#include "interfaces/IKpMainFrame.h"
#include "interfaces/IKpTools.h"
#include "platform/com/KpEventSink.h"
#include "platform/ui/KpWindowRegistry.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cstdint>

namespace kp {

// The widget of a tool's parent window, known by its 32-bit handle: the
// widget registered under it in the process's window table (a canvas
// widget under its canvas window, the frame window under its root window),
// else the widget of that native window; null for 0 or without a widget
// application.
inline QWidget* toolWindowWidget(LONG window) {
    if (window == 0 || !qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    if (QWidget* registered = kp::ui::registeredWindow(intptr_t(window))) return registered;
    return QWidget::find(WId(uint32_t(window)));
}

template <class Derived, class Interface>
class IKpToolsImpl : public kp::DispatchImpl<Derived, Interface> {
public:
    // What a language change does to the tool's texts; nothing unless the
    // plug-in says.
    void applyToolLanguage(uint16_t) {}

    ~IKpToolsImpl() {
        m_sink->Disconnect();
        // A window outlives no application (the last tools go at process end).
        if (QCoreApplication::instance()) delete m_window.data();
    }

    HRESULT ShowTool(LONG nShow) override {
        QWidget* window = m_window.data();
        if (!window) return E_FAIL;
        if (m_state != ToolsState_Show) return S_FALSE;
        if (nShow != 0) {
            if (!window->isVisible()) window->show();
        } else if (window->isVisible()) {
            window->hide();
        }
        return S_OK;
    }
    HRESULT AdviseEventsSource(IUnknown* source, GUID* iid) override {
        if (m_sink->connected()) return E_FAIL;
        // The connection's own result is not passed on.
        m_sink->Connect(source, iid ? *iid : kp::iidOf<_IMainFrameWindowEvents>());
        return S_OK;
    }
    HRESULT UnAdviseEventsSource(IUnknown*, GUID*) override {
        m_sink->Disconnect();
        return S_OK;
    }
    HRESULT SetResetRange(LONG x, LONG y, LONG width, LONG height) override {
        m_resetRange = QRect(x, y, width, height);
        return S_OK;
    }
    HRESULT IsHide(VARIANT_BOOL* hidden) override {
        if (!hidden) return E_POINTER;
        *hidden = VARIANT_BOOL(m_state); // 1 when hidden, not -1
        return S_OK;
    }
    HRESULT SetLocaleID(ULONG lcid) override {
        // The tool's own texts follow (a plug-in gives its tools its language).
        static_cast<Derived*>(this)->applyToolLanguage(uint16_t(lcid & 0xFFFFu));
        return S_OK;
    }
    HRESULT get_ToolsState(ToolsStateType* state) override {
        if (!state) return E_POINTER;
        *state = m_state;
        return S_OK;
    }
    HRESULT put_ToolsState(ToolsStateType state) override {
        // Through the interface, so that a tool's own ShowTool runs.
        Interface* self = static_cast<Derived*>(this);
        if (state == ToolsState_Hide) {
            self->ShowTool(0);
            m_state = ToolsState_Hide;
        } else {
            m_state = state;
            self->ShowTool(1);
        }
        return S_OK;
    }

    QWidget* toolWindow() const { return m_window.data(); }
    const QRect& resetRange() const { return m_resetRange; }
    DWORD sinkCookie() const { return m_sink->cookie(); }
    bool topmost() const { return m_topmost; }

protected:
    kp::ComPtr<kp::CKpEventSink> m_sink = kp::CKpEventSink::create(); // takes no action on frame events
    ToolsStateType m_state = ToolsState_Show;
    QPoint m_origin;
    QRect m_resetRange;
    bool m_topmost = false;
    ULONG m_locale = 0;
    UINT m_eventMessage = 0;
    int32_t m_eventWindow = 0;
    QPointer<QWidget> m_window;
};

} // namespace kp
