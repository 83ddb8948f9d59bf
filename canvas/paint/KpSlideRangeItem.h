// The slide-range frame: the picture that marks a lecture page's rectangle
// on the canvas. The slide owns it (it is not in the item list), sets its
// corners to the page rectangle whenever it paints the page, and shares the
// frame picture with it. It is picked only near its border.
#pragma once

#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/IKpSlideRange.h"
#include "interfaces/KpComItemControl.h"

#include <QImage>

class CKpPresentation;

// {2C27FBCB-FEFC-4D60-BDD8-59BD913CEE09}
constexpr CLSID CLSID_KpSlideRangeItem = kp::guid("2C27FBCB-FEFC-4D60-BDD8-59BD913CEE09");

class CKpSlideRangeItem
    : public CKpComItemControl<CKpSlideRangeItem, IKpSlideRangeItem, IKpRenderPropertyImpl<CKpSlideRangeItem, false>> {
public:
    CKpSlideRangeItem() { m_typeName = QStringLiteral("KpSlideRangeItem"); }

    // A new frame for the presentation (may be null) with one reference.
    static HRESULT CreateSlideRangeItem(CKpPresentation* presentation, IKpPrimitiveItem** item);

    // The four corners become those of the rectangle.
    HRESULT SetFrameRect(float x, float y, float width, float height);
    // The picture drawn over the box; not owned (the slide keeps it).
    void SetFramePicture(const QImage* picture) { m_picture = picture; }

    HRESULT GetBoundRect(QRectF* result) override;
    HRESULT PerformItemPaint(QPainter* painter, float, float, float, float) override;
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override;
    HRESULT Scale(float cx, float cy, float fx, float fy, int32_t update) override;
    HRESULT Translate(float, float, int32_t) override { return S_OK; }
    HRESULT Rotate(float, float, float, int32_t) override { return S_OK; }
    HRESULT BeginTransform(TransformType, LONG) override { return S_OK; }
    HRESULT EndTransform(TransformType, LONG) override { return S_OK; }
    HRESULT Clone(float dx, float dy, IKpPrimitiveItem** copy) override;
    HRESULT Mirror(DirectionType type, float x, float y, IKpPrimitiveItem** copy) override;
    // Only the attributes every item writes; nothing is read.
    HRESULT ItemFromXmlElement(const kp::xml::Document&, const kp::xml::Element&, LoadFileOption) override { return S_OK; }

private:
    // A frame prepared from this one (window, painter, storage text).
    HRESULT copyFrame(kp::ComPtr<CKpSlideRangeItem>* out);
    void rebuildOutline();

    CKpPresentation* m_presentation = nullptr;
    const QImage* m_picture = nullptr;
};
