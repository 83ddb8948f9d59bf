// IKpItemTextBox: the text box item's own dual interface. The selection
// meant is that of the box's editor; the operations answer E_POINTER for a
// null out pointer and E_FAIL while the box has no editor.
#pragma once

#include "interfaces/IKpItemProperties.h"

#include <QString>

struct IKpPresentation;

namespace kp {
constexpr DISPID DISPID_TextGetFont = 0x3C;
constexpr DISPID DISPID_TextPutFont = 0x3D;
constexpr DISPID DISPID_TextGetSize = 0x3E;
constexpr DISPID DISPID_TextPutSize = 0x3F;
constexpr DISPID DISPID_TextGetBold = 0x40;
constexpr DISPID DISPID_TextPutBold = 0x41;
constexpr DISPID DISPID_TextGetItalic = 0x42;
constexpr DISPID DISPID_TextPutItalic = 0x43;
constexpr DISPID DISPID_TextGetUnderline = 0x44;
constexpr DISPID DISPID_TextPutUnderline = 0x45;
constexpr DISPID DISPID_TextGetLeft = 0x46;
constexpr DISPID DISPID_TextPutLeft = 0x47;
constexpr DISPID DISPID_TextGetCenter = 0x48;
constexpr DISPID DISPID_TextPutCenter = 0x49;
constexpr DISPID DISPID_TextGetRight = 0x4A;
constexpr DISPID DISPID_TextPutRight = 0x4B;
constexpr DISPID DISPID_TextGetFrontColor = 0x4C;
constexpr DISPID DISPID_TextPutFrontColor = 0x4D;
constexpr DISPID DISPID_TextGetString = 0x4E;
constexpr DISPID DISPID_TextPutString = 0x4F;
constexpr DISPID DISPID_TextSetSelect = 0x50;
constexpr DISPID DISPID_TextSetSelectAll = 0x51;
constexpr DISPID DISPID_TextGetItemFlag = 0x52;
constexpr DISPID DISPID_TextSetPresentation = 0x53;
constexpr DISPID DISPID_BACKCOLOR = -501;
constexpr DISPID DISPID_TextTransparency = 0x206D;
} // namespace kp

struct IKpItemTextBox : IKpItemProperties {
    virtual HRESULT GetFont(QString* face) = 0;
    virtual HRESULT PutFont(const QString& face) = 0;
    virtual HRESULT GetSize(LONG* points) = 0;
    virtual HRESULT PutSize(LONG points) = 0;
    virtual HRESULT GetBold(VARIANT_BOOL* on) = 0;
    virtual HRESULT PutBold(VARIANT_BOOL on) = 0;
    virtual HRESULT GetItalic(VARIANT_BOOL* on) = 0;
    virtual HRESULT PutItalic(VARIANT_BOOL on) = 0;
    virtual HRESULT GetUnderline(VARIANT_BOOL* on) = 0;
    virtual HRESULT PutUnderline(VARIANT_BOOL on) = 0;
    virtual HRESULT GetLeft(VARIANT_BOOL* on) = 0;
    virtual HRESULT PutLeft(VARIANT_BOOL unused) = 0;
    virtual HRESULT GetCenter(VARIANT_BOOL* on) = 0;
    virtual HRESULT PutCenter(VARIANT_BOOL unused) = 0;
    virtual HRESULT GetRight(VARIANT_BOOL* on) = 0;
    virtual HRESULT PutRight(VARIANT_BOOL unused) = 0;
    // The selection's text colour (0x00BBGGRR), handed out by address: the
    // value lives in the item and stays until the next call.
    virtual HRESULT GetFrontColor(uint32_t** color) = 0;
    virtual HRESULT PutFrontColor(const uint32_t* color) = 0;
    virtual HRESULT GetString(QString* text) = 0;
    // Sets the whole text, or runs one of the command words "second"
    // (handwriting into the box), "%&-PASTE-&%" (paste), "HANDLERECOGNIZE"
    // (recognise the selected ink into the box), "fayin" (read aloud).
    virtual HRESULT PutString(const QString& text) = 0;
    virtual HRESULT SetSelect(LONG start, LONG end) = 0;
    virtual HRESULT SetSelectAll() = 0;
    // 1 (uniform scaling) unless the box is being edited, then 0.
    virtual HRESULT GetItemFlag(const QString& type, LONG* flag) = 0;
    // Binds the text box to the presentation it works in.
    virtual HRESULT SetPresentation(IKpPresentation* presentation) = 0;
    virtual HRESULT get_BackColor(uint32_t* color) = 0;
    virtual HRESULT put_BackColor(uint32_t color) = 0;
    virtual HRESULT get_Transparency(VARIANT_BOOL* transparent) = 0;
    virtual HRESULT put_Transparency(VARIANT_BOOL transparent) = 0;
};
KP_DECLARE_IID(IKpItemTextBox, "874D401E-60CD-4CEF-A81A-04407B0E2F6D")
