// CKpPropertyBrowser ("Shellward.KpPropertyBrowser"): the property browser
// control. Its window holds the grid pane (CPanePropertyGrid), which shows
// and edits the object given with SetObject; the control listens to the
// object's property-change notifications and rebuilds the grid on each.
#pragma once

#include "frame/library/panes/PanePropertyGrid.h"
#include "interfaces/IKpPropertyBrowser.h"
#include "platform/com/KpConnectionPoint.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"

#include <QPointer>

class QWidget;

// Two kinds of state live here: the window, pane and subscription that do the work, and a set of
// stock property values that are mostly just stored and handed back. Among the property setters,
// put_Enabled is the one that also reaches the pane.
class CKpPropertyBrowser
    : public kp::ComObject<CKpPropertyBrowser, kp::DispatchImpl<CKpPropertyBrowser, IKpPropertyBrowser>,
                           kp::Via<IDispatch, IKpPropertyBrowser>, IPropertyNotifySink,
                           kp::ConnectionPointContainerImpl> {
public:
    // Ends the subscription, so that the shown object does not keep a cookie for a sink that is
    // going away.
    ~CKpPropertyBrowser();
    static const kp::DispatchTable<CKpPropertyBrowser>& dispatchTable();

    // The control's window with its grid pane inside (made once; the control
    // does not own it: the parent does, or the caller). Without it SetObject
    // answers E_FAIL and Update S_OK.
    QWidget* CreateControlWindow(QWidget* parent = nullptr);
    // Null before CreateControlWindow and again after the window has been destroyed.
    QWidget* controlWindow() const { return m_window; }
    // The pane is a child of the window and dies with it, so callers must check for null on each
    // use rather than keep the pointer.
    CPanePropertyGrid* gridPane() const { return m_pane; }
    // The interface language the grid asks its object for.
    void setLanguageId(uint16_t id);

    // Answers E_FAIL while the grid is busy; otherwise the pane's own result is passed on, whether
    // or not the subscription succeeded.
    HRESULT SetObject(IUnknown* object) override;
    HRESULT SetObjects(ULONG count, IUnknown** objects) override;
    // E_FAIL means the pane refused to refresh, and the refusal is counted in m_refusedRebuilds.
    HRESULT Update() override;

    // IPropertyNotifySink of the shown object.
    HRESULT OnChanged(DISPID id) override;
    HRESULT OnRequestEdit(DISPID id) override;
    // Rebuilds the grid may not do now (busy or empty): the notifications it refused.
    int refusedRebuilds() const { return m_refusedRebuilds; }

    // Stock properties.
    HRESULT put_AutoSize(VARIANT_BOOL v) override { return set(m_autoSize, v); }
    HRESULT get_AutoSize(VARIANT_BOOL* v) override { return give(v, m_autoSize); }
    HRESULT put_BackColor(OLE_COLOR v) override { return set(m_backColor, v); }
    HRESULT get_BackColor(OLE_COLOR* v) override { return give(v, m_backColor); }
    HRESULT put_BackStyle(LONG v) override { return set(m_backStyle, v); }
    HRESULT get_BackStyle(LONG* v) override { return give(v, m_backStyle); }
    HRESULT put_BorderColor(OLE_COLOR v) override { return set(m_borderColor, v); }
    HRESULT get_BorderColor(OLE_COLOR* v) override { return give(v, m_borderColor); }
    HRESULT put_BorderStyle(LONG v) override { return set(m_borderStyle, v); }
    HRESULT get_BorderStyle(LONG* v) override { return give(v, m_borderStyle); }
    HRESULT put_BorderWidth(LONG v) override { return set(m_borderWidth, v); }
    HRESULT get_BorderWidth(LONG* v) override { return give(v, m_borderWidth); }
    HRESULT put_DrawMode(LONG v) override { return set(m_drawMode, v); }
    HRESULT get_DrawMode(LONG* v) override { return give(v, m_drawMode); }
    HRESULT put_DrawStyle(LONG v) override { return set(m_drawStyle, v); }
    HRESULT get_DrawStyle(LONG* v) override { return give(v, m_drawStyle); }
    HRESULT put_DrawWidth(LONG v) override { return set(m_drawWidth, v); }
    HRESULT get_DrawWidth(LONG* v) override { return give(v, m_drawWidth); }
    HRESULT put_FillColor(OLE_COLOR v) override { return set(m_fillColor, v); }
    HRESULT get_FillColor(OLE_COLOR* v) override { return give(v, m_fillColor); }
    HRESULT put_FillStyle(LONG v) override { return set(m_fillStyle, v); }
    HRESULT get_FillStyle(LONG* v) override { return give(v, m_fillStyle); }
    // Both forms store the given pointer in the same field, so setting by value makes no copy of
    // the font.
    HRESULT putref_Font(IDispatch* v) override { return setObject(m_font, v); }
    HRESULT put_Font(IDispatch* v) override { return setObject(m_font, v); }
    // With no font set the caller gets a null pointer and S_OK, not an error.
    HRESULT get_Font(IDispatch** v) override { return giveObject(v, m_font); }
    HRESULT put_ForeColor(OLE_COLOR v) override { return set(m_foreColor, v); }
    HRESULT get_ForeColor(OLE_COLOR* v) override { return give(v, m_foreColor); }
    // Defined in the source file because it normalises the value and forwards it to the pane,
    // unlike the setters that go through set().
    HRESULT put_Enabled(VARIANT_BOOL v) override;
    HRESULT get_Enabled(VARIANT_BOOL* v) override { return give(v, m_enabled); }
    HRESULT get_HWND(LONG* v) override { return give(v, LONG(0)); }
    HRESULT put_TabStop(VARIANT_BOOL v) override { return set(m_tabStop, v); }
    HRESULT get_TabStop(VARIANT_BOOL* v) override { return give(v, m_tabStop); }
    HRESULT put_Text(const QString& v) override { return set(m_text, v); }
    HRESULT get_Text(QString* v) override { return give(v, m_text); }
    HRESULT put_Caption(const QString& v) override { return set(m_caption, v); }
    HRESULT get_Caption(QString* v) override { return give(v, m_caption); }
    HRESULT put_BorderVisible(VARIANT_BOOL v) override { return set(m_borderVisible, v); }
    HRESULT get_BorderVisible(VARIANT_BOOL* v) override { return give(v, m_borderVisible); }
    HRESULT put_Appearance(int16_t v) override { return set(m_appearance, v); }
    HRESULT get_Appearance(int16_t* v) override { return give(v, m_appearance); }
    HRESULT put_MousePointer(LONG v) override { return set(m_mousePointer, v); }
    HRESULT get_MousePointer(LONG* v) override { return give(v, m_mousePointer); }
    HRESULT putref_MouseIcon(IDispatch* v) override { return setObject(m_mouseIcon, v); }
    HRESULT put_MouseIcon(IDispatch* v) override { return setObject(m_mouseIcon, v); }
    HRESULT get_MouseIcon(IDispatch** v) override { return giveObject(v, m_mouseIcon); }
    HRESULT putref_Picture(IDispatch* v) override { return setObject(m_picture, v); }
    HRESULT put_Picture(IDispatch* v) override { return setObject(m_picture, v); }
    HRESULT get_Picture(IDispatch** v) override { return giveObject(v, m_picture); }
    HRESULT put_Valid(VARIANT_BOOL v) override { return set(m_valid, v); }
    HRESULT get_Valid(VARIANT_BOOL* v) override { return give(v, m_valid); }
    HRESULT put_ReadyState(LONG v) override { return set(m_readyState, v); }
    HRESULT get_ReadyState(LONG* v) override { return give(v, m_readyState); }

    // Others listen to the control here; m_advised and m_cookie are the opposite direction, where
    // the control listens to the shown object.
    kp::DispatchConnectionPoint m_events{this, kp::iidOf<_IKpPropertyBrowserEvents>()};

private:
    // Shared body of the value getters. The source is a const reference, so a temporary such as
    // LONG(0) can be given as well as a field.
    template <class V, class S>
    static HRESULT give(V* out, const S& value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    // Stores the value as it comes, without a range check or a repaint. A put_TabStop of 1
    // therefore reads back as 1, while put_Enabled turns it into -1. V is deduced from both
    // arguments, so a field and a value of different types do not compile.
    template <class V>
    static HRESULT set(V& field, const V& value) {
        field = value;
        return S_OK;
    }
    // Null is accepted and empties the field; the matching getter then gives null.
    static HRESULT setObject(kp::ComPtr<IDispatch>& field, IDispatch* value) {
        field = value;
        return S_OK;
    }
    // The out pointer is cleared first, so the caller never reads a stale pointer when the field
    // is empty.
    static HRESULT giveObject(IDispatch** out, const kp::ComPtr<IDispatch>& field) {
        if (!out) return E_POINTER;
        *out = nullptr;
        return field ? field.copyTo(out) : S_OK;
    }
    // May be called with or without a subscription; afterwards m_advised is null and m_cookie is
    // zero.
    void unadvise();

    // The control does not own these widgets, so QPointer is used to notice when Qt deletes them;
    // a raw pointer would dangle after the parent is destroyed.
    QPointer<QWidget> m_window;
    QPointer<CPanePropertyGrid> m_pane;
    kp::ComPtr<IUnknown> m_advised; // the object the cookie belongs to
    // Belongs together with m_advised: both are set after a successful Advise and cleared
    // together.
    DWORD m_cookie = 0;
    // Counted in Update, so a refused direct call to Update raises it just like a refused
    // notification. It is not reset when another object is set.
    int m_refusedRebuilds = 0;
    // Kept apart from the pane so that a language chosen before the window exists still reaches
    // the grid.
    uint16_t m_languageId = 0x0409;

    // VARIANT_TRUE is -1, not 1, which is why m_enabled is compared with VARIANT_FALSE. Of these
    // flags it is the one used beyond its own getter and setter.
    VARIANT_BOOL m_autoSize = VARIANT_FALSE, m_enabled = VARIANT_TRUE, m_tabStop = VARIANT_TRUE,
                 m_borderVisible = VARIANT_FALSE, m_valid = VARIANT_TRUE;
    // In an OLE_COLOR the high bit marks a system colour index: 0x80000005 means system colour 5,
    // not an RGB value, and has to be translated before painting.
    OLE_COLOR m_backColor = 0x80000005, m_borderColor = 0x80000012, m_fillColor = 0, m_foreColor = 0x80000008;
    // Starting values the getters report until a put replaces them; nothing in this class draws
    // with them.
    LONG m_backStyle = 1, m_borderStyle = 0, m_borderWidth = 1, m_drawMode = 13, m_drawStyle = 0, m_drawWidth = 1,
         m_fillStyle = 1, m_mousePointer = 0, m_readyState = 4;
    int16_t m_appearance = 0;
    QString m_text, m_caption;
    // Empty at first, so the three getters give null until an object is put.
    kp::ComPtr<IDispatch> m_font, m_mouseIcon, m_picture;
};
