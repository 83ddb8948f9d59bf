// IKpSlide: one page of a presentation: its item list, background, type,
// identity and the page operations. Changes the user can undo become commands.
#pragma once

#include "platform/com/KpDispatchTypes.h"
#include "platform/com/KpVariant.h"

#include <QString>
#include <cstdint>

class QImage;
class QPainter;
struct IKpPrimitiveItems;
struct IKpItemEffectInfos;

enum BackgroundTextureLineType : int32_t {
    DRAWBACKGROUND_NONE = 0,
    DRAWBACKGROUND_HORIZONLINE = 1,
    DRAWBACKGROUND_VERTICALLINE = 2,
    DRAWBACKGROUND_TRELLIS = 3,
    DRAWBACKGROUND_GRID_TIAN = 4,
    DRAWBACKGROUND_GRID_MI = 5,
    DRAWBACKGROUND_GRID_PY = 6,
    DRAWBACKGROUND_GRID_PY_TIAN = 7,
    DRAWBACKGROUND_GRID_PY_MI = 8,
    DRAWBACKGROUND_GRID_STAFF = 9,
    DRAWBACKGROUND_GRID_LETTER = 10,
};

enum ImageDisplayType : int32_t {
    DisplayCenter = 0,
    DisplayUnChanged = 1,
    DisplayStretchWhole = 2,
    DisplayBySlideRange = 3,
};

struct IKpSlide : IDispatch {
    // E_FAIL when the slide has no item list.
    virtual HRESULT get_PrimitiveItems(IKpPrimitiveItems** items) = 0;
    virtual HRESULT get_NeedUpdateRect(VARIANT_BOOL* value) = 0;
    virtual HRESULT put_NeedUpdateRect(VARIANT_BOOL value) = 0;
    // Address of the cache picture (null before the first paint); the slide keeps it.
    virtual HRESULT get_ContentImage(QImage** image) = 0;
    virtual HRESULT get_SlideID(ULONG* id) = 0;
    // Colour reference (red in the low byte), alpha dropped.
    virtual HRESULT get_SlideColor(uint32_t* color) = 0;
    virtual HRESULT put_SlideColor(uint32_t color) = 0;
    virtual HRESULT get_SlideBackFile(QString* file) = 0;
    virtual HRESULT put_SlideBackFile(const QString& file) = 0;
    // The out value is left unchanged for a stored value outside 0 to 10.
    virtual HRESULT get_SlideBackgroundTextureLine(BackgroundTextureLineType* type) = 0;
    virtual HRESULT put_SlideBackgroundTextureLine(BackgroundTextureLineType type) = 0;
    virtual HRESULT get_NetID(uint64_t* netId) = 0;
    virtual HRESULT get_BackFileDisplayType(ImageDisplayType* type) = 0;
    virtual HRESULT put_BackFileDisplayType(ImageDisplayType type) = 0;
    virtual HRESULT get_SlideType(QString* type) = 0;
    virtual HRESULT get_ItemEffectInfos(IKpItemEffectInfos** effects) = 0;
    // A new picture of the canvas client size with the layers in flags.
    virtual HRESULT get_SpecifiedImage(LONG flags, QImage* image) = 0;
    virtual HRESULT get_SlideParameter(const QString& name, KpVariant* value) = 0;
    virtual HRESULT Copy() = 0;
    virtual HRESULT Cut() = 0;
    virtual HRESULT Delete() = 0;
    virtual HRESULT Translate(float dx, float dy, VARIANT_BOOL wantTransformBack) = 0;
    virtual HRESULT TranslateAndScale(float dx, float dy, float cx, float cy, float rx, float ry,
                                      VARIANT_BOOL wantTransformBack) = 0;
    virtual HRESULT Scale(float cx, float cy, float rx, float ry, VARIANT_BOOL wantTransformBack) = 0;
    virtual HRESULT ChangeBackFile(const QString& path) = 0;
    virtual HRESULT SlideAllItemsVisible() = 0;
    virtual HRESULT GetBackgroundImage(float x, float y, float width, float height, QImage* image) = 0;
    virtual HRESULT SlideClearUp() = 0;
    virtual HRESULT PrintSlide(QPainter* painter) = 0;
    virtual HRESULT SlideTypeIsPPT(VARIANT_BOOL* value) = 0;
    virtual HRESULT DrawPrintViewThumbnail(QPainter* painter, float x, float y, float width, float height) = 0;
    virtual HRESULT ClonedEffectInfos(IKpItemEffectInfos** effects) = 0;
    virtual HRESULT EffectsPlayer(const KpVariant& netIds, const KpVariant& executeTypes) = 0;
    virtual HRESULT GetFlashEffectInterface(IUnknown** flash) = 0;
    // Undoable: the page colour gets the colour and transparency as alpha.
    virtual HRESULT PutTransparentColor(uint32_t color, LONG transparency) = 0;
};
KP_DECLARE_IID(IKpSlide, "DD7ECAE4-0B23-4942-9E5B-712DD78CDAA1")
