// CKpActionButton: a small picture item whose purpose is to carry actions:
// the teacher places it on a slide and gives it actions; in the lesson a
// click on it runs them. It has no attributes of its own: it is stored as
// the common item element with its "ActionSettings".
#pragma once

#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/KpComItemControl.h"

#include <QPainterPath>
#include <QRectF>

#include <memory>

class QSvgRenderer;

struct IKpActionButton : IKpItemProperties {};
KP_DECLARE_IID(IKpActionButton, "9C33F2A4-3291-41A7-B429-E6DE0AC16DA3")

inline constexpr CLSID CLSID_KpActionButton = kp::guid("222D7AF1-4776-4D96-A552-FA967FF0AC0B");

class CKpActionButton
    : public CKpComItemControl<CKpActionButton, IKpActionButton, IKpRenderPropertyImpl<CKpActionButton, false>> {
public:
    static constexpr const char* kTypeName = "KpActionButton";

    CKpActionButton();
    ~CKpActionButton() override;

    // The picture drawn in the button's rectangle: "Image/ActionButton.svg"
    // beside the canvas server.
    static QString PicturePath();
    // Another picture file for buttons made from now on (empty: the default).
    static void SetPicturePath(const QString& path);

    HRESULT GetBoundRect(QRectF* result) override;
    HRESULT Initialization(float x, float y, float width, float height) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override;
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;
    HRESULT Clone(float dx, float dy, IKpPrimitiveItem** copy) override;
    HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) override;
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override;
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) override;

    // The rectangle (left, top, right - left, bottom - top).
    void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Whether the picture was found at the first paint (false before it).
    bool HasPicture() const { return m_picture != nullptr; }

private:
    // The rectangle of the stored corner points, in item coordinates.
    QRectF itemRect() const;
    QPainterPath placedRect() const;
    HRESULT copyThroughXml(CKpActionButton** copy);

    std::unique_ptr<QSvgRenderer> m_picture;
    bool m_pictureTried = false;
};
