// IKpStroke: the dual interface every ink stroke answers: its input points,
// its outline path, the fit error of its curve fitting and its pen and fill
// properties. IKpStrokeSmooth adds the dash style and the two caps of the
// smoothed strokes; the pen, combined and pixel-eraser strokes add nothing.
#pragma once

#include "interfaces/IKpItemProperties.h"
#include "interfaces/IKpValueTypes.h"

class QPainterPath;

namespace kp {
constexpr DISPID DISPID_StrokeWidth = 5001;
constexpr DISPID DISPID_StrokeDrawColor = 5002;
constexpr DISPID DISPID_StrokeDrawRGBColor = 5003;
constexpr DISPID DISPID_StrokeDrawTransparency = 5004;
constexpr DISPID DISPID_StrokeFillColor = 5005;
constexpr DISPID DISPID_StrokeFillRGBColor = 5006;
constexpr DISPID DISPID_StrokeFillTransparency = 5007;
constexpr DISPID DISPID_StrokeDrawTexture = 5008;
constexpr DISPID DISPID_StrokeFillTexture = 5009;
constexpr DISPID DISPID_StrokeDashStyle = 5010;
constexpr DISPID DISPID_StrokeStartCap = 5011;
constexpr DISPID DISPID_StrokeEndCap = 5012;
constexpr DISPID DISPID_StrokeIsFill = 5013;
} // namespace kp

struct IKpStroke : IKpItemProperties {
    // The stroke's own outline path object (not a copy), in item coordinates.
    virtual HRESULT GetPointsGdiplusPath(QPainterPath** path) = 0;
    virtual HRESULT GetPointsCount(LONG* count) = 0;
    // E_FAIL for an index outside 0 .. count - 1, outputs untouched.
    virtual HRESULT GetIndexPoint(LONG index, float* x, float* y) = 0;
    virtual HRESULT put_FitError(float error) = 0;
    virtual HRESULT get_width(float* width) = 0;
    virtual HRESULT put_width(float width) = 0;
    virtual HRESULT get_DrawColor(IKpColor** color) = 0;
    virtual HRESULT put_DrawColor(IKpColor* color) = 0;
    virtual HRESULT get_DrawRGBColor(IKpColor** color) = 0;
    virtual HRESULT put_DrawRGBColor(IKpColor* color) = 0;
    virtual HRESULT get_DrawTransparency(LONG* transparency) = 0;
    virtual HRESULT put_DrawTransparency(LONG transparency) = 0;
    virtual HRESULT get_FillColor(IKpColor** color) = 0;
    virtual HRESULT put_FillColor(IKpColor* color) = 0;
    virtual HRESULT get_FillRGBColor(IKpColor** color) = 0;
    virtual HRESULT put_FillRGBColor(IKpColor* color) = 0;
    virtual HRESULT get_FillTransparency(LONG* transparency) = 0;
    virtual HRESULT put_FillTransparency(LONG transparency) = 0;
    virtual HRESULT get_FillTexture(QString* path) = 0;
    virtual HRESULT put_FillTexture(const QString& path) = 0;
    virtual HRESULT get_IsFill(VARIANT_BOOL* fill) = 0;
    virtual HRESULT put_IsFill(VARIANT_BOOL fill) = 0;
};
KP_DECLARE_IID(IKpStroke, "C42E4257-C51E-498C-AE15-8D4F21020F6A")

struct IKpStrokeSmooth : IKpStroke {
    virtual HRESULT get_DashStyle(int32_t* style) = 0;
    virtual HRESULT put_DashStyle(int32_t style) = 0;
    virtual HRESULT get_StartCap(int32_t* cap) = 0;
    virtual HRESULT put_StartCap(int32_t cap) = 0;
    virtual HRESULT get_EndCap(int32_t* cap) = 0;
    virtual HRESULT put_EndCap(int32_t cap) = 0;
};
KP_DECLARE_IID(IKpStrokeSmooth, "85EFD022-9AAB-48AC-9242-7E3383929060")

struct IKpStrokeBrush : IKpStroke {};
KP_DECLARE_IID(IKpStrokeBrush, "BB54DE5F-DA89-453B-A1EF-0F8342346337")

struct IKpStrokeCombine : IKpStroke {};
KP_DECLARE_IID(IKpStrokeCombine, "06F398AE-83DD-4406-BE8A-5AE88A8364C5")

struct IKpStrokeDeletePixel : IKpStroke {};
KP_DECLARE_IID(IKpStrokeDeletePixel, "EA87C1AC-E492-48C7-A6B1-F4B6BFB236E4")

// The texture pen's stroke: the draw texture file (DISPID 5008) and the
// dash style and caps of the smoothed strokes.
struct IKpStrokeTexture : IKpStrokeSmooth {
    virtual HRESULT put_DrawTexture(const QString& path) = 0;
    virtual HRESULT get_DrawTexture(QString* path) = 0;
};
KP_DECLARE_IID(IKpStrokeTexture, "A5741F24-90A1-4773-BA46-3580126D3985")
