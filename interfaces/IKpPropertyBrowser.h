// The property browser control: the stock properties of a control, then the
// object whose properties the browser shows.
#pragma once

#include "platform/com/KpDispatchTypes.h"

#include <QString>

using OLE_COLOR = uint32_t;

// The long run of stock properties comes first in the vtable and the browser's own three methods
// last, so a property inserted among them would shift SetObject, SetObjects and Update for callers
// already built. In use, SetObject comes before Update, which rereads the object chosen there.
struct IKpPropertyBrowser : IDispatch {
    // Stock properties, in their order.
    virtual HRESULT put_AutoSize(VARIANT_BOOL value) = 0;
    virtual HRESULT get_AutoSize(VARIANT_BOOL* value) = 0;
    // By the OLE convention a colour is 0x00BBGGRR, so pure red is 0x000000FF, and a top byte of
    // 0x80 marks a system colour index. The ARGB values used by IKpRenderProperty have red and
    // blue the other way round and must be converted first.
    virtual HRESULT put_BackColor(OLE_COLOR value) = 0;
    virtual HRESULT get_BackColor(OLE_COLOR* value) = 0;
    virtual HRESULT put_BackStyle(LONG value) = 0;
    virtual HRESULT get_BackStyle(LONG* value) = 0;
    virtual HRESULT put_BorderColor(OLE_COLOR value) = 0;
    virtual HRESULT get_BorderColor(OLE_COLOR* value) = 0;
    virtual HRESULT put_BorderStyle(LONG value) = 0;
    virtual HRESULT get_BorderStyle(LONG* value) = 0;
    virtual HRESULT put_BorderWidth(LONG value) = 0;
    virtual HRESULT get_BorderWidth(LONG* value) = 0;
    virtual HRESULT put_DrawMode(LONG value) = 0;
    virtual HRESULT get_DrawMode(LONG* value) = 0;
    virtual HRESULT put_DrawStyle(LONG value) = 0;
    virtual HRESULT get_DrawStyle(LONG* value) = 0;
    virtual HRESULT put_DrawWidth(LONG value) = 0;
    virtual HRESULT get_DrawWidth(LONG* value) = 0;
    virtual HRESULT put_FillColor(OLE_COLOR value) = 0;
    virtual HRESULT get_FillColor(OLE_COLOR* value) = 0;
    virtual HRESULT put_FillStyle(LONG value) = 0;
    virtual HRESULT get_FillStyle(LONG* value) = 0;
    // Font, MouseIcon and Picture each have two setters. Automation tells them apart by the invoke
    // flag: putref assigns the object reference itself, while put is the plain value assignment.
    virtual HRESULT putref_Font(IDispatch* font) = 0;
    virtual HRESULT put_Font(IDispatch* font) = 0;
    virtual HRESULT get_Font(IDispatch** font) = 0;
    virtual HRESULT put_ForeColor(OLE_COLOR value) = 0;
    virtual HRESULT get_ForeColor(OLE_COLOR* value) = 0;
    virtual HRESULT put_Enabled(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Enabled(VARIANT_BOOL* value) = 0;
    // The window handle has no setter, so it can only be read through this interface.
    virtual HRESULT get_HWND(LONG* window) = 0;
    virtual HRESULT put_TabStop(VARIANT_BOOL value) = 0;
    virtual HRESULT get_TabStop(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_Text(const QString& value) = 0;
    virtual HRESULT get_Text(QString* value) = 0;
    virtual HRESULT put_Caption(const QString& value) = 0;
    virtual HRESULT get_Caption(QString* value) = 0;
    virtual HRESULT put_BorderVisible(VARIANT_BOOL value) = 0;
    virtual HRESULT get_BorderVisible(VARIANT_BOOL* value) = 0;
    // Appearance is 16 bits wide, unlike the LONG used by the neighbouring style properties, so a
    // getter's variable must be an int16_t.
    virtual HRESULT put_Appearance(int16_t value) = 0;
    virtual HRESULT get_Appearance(int16_t* value) = 0;
    virtual HRESULT put_MousePointer(LONG value) = 0;
    virtual HRESULT get_MousePointer(LONG* value) = 0;
    virtual HRESULT putref_MouseIcon(IDispatch* picture) = 0;
    virtual HRESULT put_MouseIcon(IDispatch* picture) = 0;
    virtual HRESULT get_MouseIcon(IDispatch** picture) = 0;
    virtual HRESULT putref_Picture(IDispatch* picture) = 0;
    virtual HRESULT put_Picture(IDispatch* picture) = 0;
    virtual HRESULT get_Picture(IDispatch** picture) = 0;
    virtual HRESULT put_Valid(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Valid(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_ReadyState(LONG value) = 0;
    virtual HRESULT get_ReadyState(LONG* value) = 0;

    // Shows the properties of the object; null empties the browser.
    virtual HRESULT SetObject(IUnknown* object) = 0;
    // Several objects at once are not supported: always E_FAIL.
    virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
    // Reads the shown object again.
    virtual HRESULT Update() = 0;
};
KP_DECLARE_IID(IKpPropertyBrowser, "D55FAD5A-944E-4FC8-8FF3-F524016181CE")

// The browser's event interface: it has no events.
struct _IKpPropertyBrowserEvents : IDispatch {};
// Even without events the interface needs its own id, because a client looks up a connection point
// by the IID of the event interface.
KP_DECLARE_IID(_IKpPropertyBrowserEvents, "1B780B4D-50DC-4674-98C4-4A2437B9CCAC")

inline constexpr CLSID CLSID_KpPropertyBrowser = kp::guid("826C5304-0EB1-4B09-ACB8-F4356CA75A85");

namespace kp::property_browser {
// The three ids run from 0x65 to 0x67 in the order the methods are declared. Their own namespace
// keeps these short, general names out of kp, where the ids of other interfaces live.
constexpr DISPID DISPID_SetObject = 0x65;
constexpr DISPID DISPID_SetObjects = 0x66;
constexpr DISPID DISPID_Update = 0x67;
} // namespace kp::property_browser
