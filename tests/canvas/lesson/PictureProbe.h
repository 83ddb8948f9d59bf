// A picture probe: an item that shows the picture file it names, stored as
// "MultiMediaFile" and reported as its attached file, and a builder that
// makes it by its type name "KpPictureProbe".
#pragma once

#include "interfaces/IKpItemBuilder.h"
#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/KpComItemControl.h"

#include <QImage>
#include <QPainter>

// Adds no methods to IKpItemProperties; it gives the probe an interface type of its own to carry
// the IID declared below.
struct IKpPictureProbe : IKpItemProperties {};
KP_DECLARE_IID(IKpPictureProbe, "3C6B8E0A-5C5E-4D39-8C0B-2E0E7D3B6A11")

class CKpPictureProbe
    : public CKpComItemControl<CKpPictureProbe, IKpPictureProbe, IKpRenderPropertyImpl<CKpPictureProbe, false>,
                               IKpAttachFileInfoImpl<CKpPictureProbe>> {
public:
    // The builder below compares against this same string, so the two must change together.
    CKpPictureProbe() { m_typeName = QStringLiteral("KpPictureProbe"); }
    // Empty means no picture: no attribute is saved and no attached file is counted.
    QString file;

    // The upright rectangle around the transformed bound points, or an empty one when there are
    // none. A 10 by 10 square turned by 45 degrees gives a box about 14.1 wide.
    QRectF box() const {
        return m_boundPoints.isEmpty() ? QRectF() : m_matrix.map(QPolygonF(QList<QPointF>(m_boundPoints))).boundingRect();
    }
    HRESULT GetBoundRect(QRectF* r) override {
        *r = box();
        return S_OK;
    }
    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override {
        // The result of the shared attributes is what the caller gets; the picture name is written
        // whatever that result is.
        const HRESULT hr = SaveItemAttributes(d, e, o);
        if (!file.isEmpty()) e.setAttribute(QStringLiteral("MultiMediaFile"), file);
        return hr;
    }
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override {
        const HRESULT hr = LoadItemAttributes(d, e, o);
        // A missing attribute resets the name to empty, which matches saving, where an empty name
        // writes no attribute.
        file = e.attributeOr(QStringLiteral("MultiMediaFile"), QString());
        return hr;
    }
    // The picture scaled into the box; nothing without a readable picture.
    HRESULT PerformItemPaint(QPainter* painter, float, float, float, float) override {
        // The file is read again on each paint, so a changed path shows at the next paint with no
        // cache to refresh.
        QImage picture(file);
        // S_FALSE still counts as success to callers that test with SUCCEEDED.
        if (picture.isNull()) return S_FALSE;
        painter->drawImage(box(), picture);
        return S_OK;
    }
    HRESULT Clone(float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    HRESULT Mirror(DirectionType, float, float, IKpPrimitiveItem** c) override { *c = nullptr; return E_NOTIMPL; }
    // Tests the upright box, so the empty corners around a turned item count as hits too.
    HRESULT HitTest(float x, float y, VARIANT_BOOL* r) override {
        *r = box().contains(x, y) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    int32_t AttachFileCount() { return file.isEmpty() ? 0 : 1; }
    HRESULT AttachFile(int32_t index, QString* path) {
        // Any other index leaves the caller's string as it was and still returns S_OK.
        if (index == 0) *path = file;
        return S_OK;
    }
    HRESULT SetAttachFileLocation(int32_t, const QString& folder, const QString& name) {
        // The two parts are joined as they are, so folder has to end with its separator: "media/"
        // and "map.png" give "media/map.png".
        file = folder + name;
        return S_OK;
    }
};

class CKpPictureProbeBuilder : public kp::ComObject<CKpPictureProbeBuilder, IKpItemBuilder> {
public:
    // The output is cleared first, so an unknown name returns E_FAIL with a null item. For the
    // known name, detach() passes the new object's reference to the caller, who must release it.
    HRESULT GetSupportItem(const QString& typeName, IKpPrimitiveItem** item) override {
        *item = nullptr;
        if (typeName != QLatin1String("KpPictureProbe")) return E_FAIL;
        *item = static_cast<IKpPrimitiveItem*>(CKpPictureProbe::create().detach());
        return S_OK;
    }
    HRESULT GetSupportPPTShapeItem(IUnknown*, IKpPrimitiveItem** item) override {
        if (item) *item = nullptr;
        return S_OK;
    }
};

