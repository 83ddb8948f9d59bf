// IKpRenderProperty: how an item is drawn (pen and fill), with ready-made
// Qt pen and brush objects and its "RenderProperty" XML form.
#pragma once

#include "interfaces/KpEnumerations.h"
#include "platform/com/KpUnknown.h"
#include "platform/xml/KpXml.h"

#include <QString>

class QBrush;
class QImage;
class QPen;

// Colours are 32-bit ARGB (alpha in the top byte). Pen and brush results are
// the property's own objects: the caller draws with them and never deletes
// them. A brush pointer stays valid until the next operation that replaces
// that brush; the pen pointer for the life of the property.
struct IKpRenderProperty : IUnknown {
    virtual HRESULT CopyFrom(IKpRenderProperty* source) = 0;
    virtual HRESULT RenderPropertyToString(SaveFileOption option, QString* text) = 0;
    virtual HRESULT RenderPropertyFromString(const QString& text, LoadFileOption option) = 0;
    virtual HRESULT RenderPropertyToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                               SaveFileOption option) = 0;
    virtual HRESULT RenderPropertyFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                                 LoadFileOption option) = 0;
    virtual HRESULT SetDrawColor(ULONG color) = 0;
    virtual HRESULT SetDrawColorTransparency(int32_t transparency) = 0;
    virtual HRESULT SetDrawTexture(const QString& path) = 0;
    virtual HRESULT SetDrawTextureBitmap(const QImage* bitmap) = 0;
    virtual HRESULT SetWidth(float width) = 0;
    virtual HRESULT SetDashStyle(int32_t style) = 0;
    virtual HRESULT SetStartCap(int32_t cap) = 0;
    virtual HRESULT SetEndCap(int32_t cap) = 0;
    virtual HRESULT SetFillColor(ULONG color) = 0;
    virtual HRESULT SetFillColorTransparency(int32_t transparency) = 0;
    virtual HRESULT SetFillTexture(const QString& path) = 0;
    virtual HRESULT SetHatchStyle(int32_t style) = 0;
    virtual HRESULT SetHatchBackColor(ULONG color) = 0;
    virtual HRESULT SetHatchForeColor(ULONG color) = 0;
    virtual HRESULT GetPenType(int32_t* type) = 0;
    virtual HRESULT GetDrawColor(ULONG* color) = 0;
    virtual HRESULT GetDrawColorTransparency(int32_t* transparency) = 0;
    virtual HRESULT GetDrawTexture(QString* path) = 0;
    virtual HRESULT GetDrawPen(QPen** pen) = 0;
    virtual HRESULT GetDrawBrush(QBrush** brush) = 0;
    virtual HRESULT GetWidth(float* width) = 0;
    virtual HRESULT GetDashStyle(int32_t* style) = 0;
    virtual HRESULT GetStartCap(int32_t* cap) = 0;
    virtual HRESULT GetEndCap(int32_t* cap) = 0;
    virtual HRESULT GetBrushType(int32_t* type) = 0;
    virtual HRESULT GetFillColor(ULONG* color) = 0;
    virtual HRESULT GetFillColorTransparency(int32_t* transparency) = 0;
    virtual HRESULT GetFillTexture(QString* path) = 0;
    virtual HRESULT GetFillBrush(QBrush** brush) = 0;
    virtual HRESULT GetHatchStyle(int32_t* style) = 0;
    virtual HRESULT GetHatchBackColor(ULONG* color) = 0;
    virtual HRESULT GetHatchForeColor(ULONG* color) = 0;
};
KP_DECLARE_IID(IKpRenderProperty, "687D10D2-E3A1-4FA2-877E-D467C80DD85A")

namespace kp {

// Pen types.
constexpr int32_t kPenTypeSolidColor = 0;
constexpr int32_t kPenTypeTextureFill = 2;

// Brush types.
constexpr int32_t kBrushTypeSolidColor = 0;
constexpr int32_t kBrushTypeHatchFill = 1;
constexpr int32_t kBrushTypeTextureFill = 2;
constexpr int32_t kBrushTypePathGradient = 3;
constexpr int32_t kBrushTypeLinearGradient = 4;

// Dash styles.
constexpr int32_t kDashStyleSolid = 0;
constexpr int32_t kDashStyleDash = 1;
constexpr int32_t kDashStyleDot = 2;
constexpr int32_t kDashStyleDashDot = 3;
constexpr int32_t kDashStyleDashDotDot = 4;
constexpr int32_t kDashStyleCustom = 5;

// Line caps.
constexpr int32_t kLineCapFlat = 0;
constexpr int32_t kLineCapSquare = 1;
constexpr int32_t kLineCapRound = 2;
constexpr int32_t kLineCapTriangle = 3;
constexpr int32_t kLineCapNoAnchor = 16;
constexpr int32_t kLineCapSquareAnchor = 17;
constexpr int32_t kLineCapRoundAnchor = 18;
constexpr int32_t kLineCapDiamondAnchor = 19;
constexpr int32_t kLineCapArrowAnchor = 20;
constexpr int32_t kLineCapCustom = 255;

} // namespace kp
