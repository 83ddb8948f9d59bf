// The class templates between the item template framework and the maths item
// classes:
// - CDisciplineObject<T, I>: the base of the discipline items (plane figures,
//   solids and function plots);
// - CArtObject<T, I>: the base of the formula item and, through
//   CIWBBaseObject<T, I>, of the whiteboard shapes.
//
// Each joins to the framework item an art part (CArtInnerObj, a base of the
// item class, whose virtual operations every kind overrides for its own
// geometry: handle -4 zoom, -3 rotate, -2 rotation centre, -1 move, 0 and up
// the control points), the render property, and the data the shared item
// behaviour works on: the item origin (the canvas point where the item was
// created; the fill-region shapes are relative to it), control points, fill
// regions with their painted paths and six pick slots, and the storage bodies
// every kind's IKpStorage begins with.
//
//   class CKpMathCircle : public CDisciplineObject<CKpMathCircle, IKpMathCircle> {
//       int32_t getControlCount() override { return 1; }            // art part
//       bool initObject() override { ...; m_fillRegions.resize(2); InitFillRegions(); ... }
//       void UpdateFillRegions() override;                          // region shapes
//       bool IsGeometryChanged() override;
//       HRESULT ItemFromXmlElement(doc, e, o) override {
//           if (Discipline::ItemFromXmlElement(doc, e, o) == S_FALSE) return S_OK;
//           ... "ArtObj_" attributes ...
//       }
//   };
//
// The art part and the framework both have ToXmlElement / FromXmlElement:
// kinds override ItemToXmlElement / ItemFromXmlElement (the storage bodies
// below) and call the art part's as CArtInnerObj::FromXmlElement.
//
// Other names met for the kinds' operations: OnBeginFillRegion and
// OnEndFillRegion are also BeforeRegionPaint / AfterRegionPaint and
// BeforeDrawRecord / AfterDrawRecord; UpdateFillRegions is RebuildRegionPaths
// and BuildRegionPaths; IsGeometryChanged is ShapeChanged and
// GeometryChanged; PreparePickRegions is PublishFillPaths and SetFillRegions;
// GetRegionFillState is QueryRegionFill and FillRegion; SetRegionFillState is
// SetRegionFill and SetRegionFilled; KeepsProportions is IsUniformScale.
#pragma once

#include "art/ArtInnerObj.h"
#include "art/ArtValues.h"
#include "helpers/KpHelperGeometry.h"
#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/IKpValueTypes.h"
#include "interfaces/KpComItemControl.h"
#include "plugins/mathematics/framework/KpFillRegion.h"
#include "plugins/mathematics/framework/KpMathLog.h"
#include "plugins/mathematics/framework/KpMathRoutines.h"
#include "plugins/mathematics/framework/KpMathStorage.h"
#include "plugins/mathematics/framework/KpValueManager.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace kp::numerion {

// The item attributes every discipline item carries.
inline constexpr const char* kAttrIntelligent = "Discipline_isIntelligentObj";
inline constexpr const char* kAttrOriginX = "Discipline_xCreate";
inline constexpr const char* kAttrOriginY = "Discipline_yCreate";
inline constexpr const char* kAttrArtObject = "artobject";

// "Discipline_xControl<i>" / "Discipline_yControl<i>".
inline void ControlAttributeNames(int i, char (&x)[40], char (&y)[40]) {
    std::snprintf(x, sizeof x, "Discipline_xControl%d", i);
    std::snprintf(y, sizeof y, "Discipline_yControl%d", i);
}

// The shared body of the framework's puts with notification; Item is the
// item class (a CKpComItemControl). `apply` returns S_OK to go on, anything
// else to stop without a change notification.
template <class Item, class Apply>
HRESULT NotifiedPut(Item& item, DISPID dispid, bool itemEvent, Apply&& apply) {
    if (item.m_freezeEvents == 0 && !item.RequestEdit(dispid)) return E_FAIL;
    const HRESULT hr = apply();
    if (hr != S_OK) return hr;
    item.m_requiresSave = true;
    if (item.m_freezeEvents == 0) item.NotifyChanged(dispid);
    if (itemEvent) item.FireItemChanged();
    static_cast<IKpPrimitiveItem*>(&item)->Refresh();
    return S_OK;
}

} // namespace kp::numerion

template <class T, class I, class... Own>
class CDisciplineObject : public CKpComItemControl<T, I, IKpRenderPropertyImpl<T, false>, Own...>, public CArtInnerObj {
public:
    using Item = CKpComItemBase<T>;
    using Discipline = CDisciplineObject;
    // The framework's names, where the art part has members of the same name.
    using Item::m_visible;

    CDisciplineObject() = default;
    ~CDisciplineObject() override { DestroyItem(); }

    // --- the kinds' virtual operations ------------------------------------------
    virtual void OnBeginFillRegion(int32_t /*region*/) {}
    virtual void OnEndFillRegion(int32_t /*region*/) {}
    // Whether the kind keeps its proportions when the pen stretches it while
    // it is created (the circle, the regular polygons, the cube, the sphere,
    // the plots).
    virtual bool KeepsProportions() { return false; }
    virtual void InitArt() { initObject(); }
    // Rebuilds the region shapes from the current geometry.
    virtual void UpdateFillRegions() {}
    // Compares the geometry the regions depend on with the copy of the last
    // rebuild, takes a new copy and answers whether they differed.
    virtual bool IsGeometryChanged() { return false; }
    // Fills the six pick slots; the base empties them.
    virtual void PreparePickRegions() {
        for (FillPickSlot& slot : m_pickSlots)
            slot = FillPickSlot{};
    }
    virtual int32_t GetRegionFillState(int32_t /*region*/) { return 1; }
    virtual void SetRegionFillState(int32_t /*region*/, int32_t /*state*/) {}

    // The single-flag pair of the kinds that keep one fill flag for every
    // region: the getter answers the flag and leaves it as it is (asking
    // never turns a fill on); the setter stores the state.
    static int32_t GetSingleFillFlag(const int32_t& flag) { return flag; }
    static void SetSingleFillFlag(int32_t& flag, int32_t state) { flag = state; }

    // --- art part operations the kinds share -------------------------------------
    // Handle -1 gives the item origin, truncated toward zero; other handles
    // leave the outputs as they are.
    void getControlEvent(int32_t handle, int32_t* x, int32_t* y) override {
        if (handle != HandleCenter) return;
        if (x) *x = kp::art::truncToInt(m_originX);
        if (y) *y = kp::art::truncToInt(m_originY);
    }

    // --- value objects -----------------------------------------------------------------
    // A new colour (or point) value bound to the art part, for the kind's
    // regions and properties; give it back with ValueManager().ReleaseValue
    // (the fill data release does so for the regions' colours).
    IColor* CreateColorValue() {
        return static_cast<IColor*>(ValueManager().CreateValue(this, kp::numerion::kValueColor));
    }
    IPoint* CreatePointValue() {
        return static_cast<IPoint*>(ValueManager().CreateValue(this, kp::numerion::kValuePoint));
    }

    // --- bounds ------------------------------------------------------------------------
    // The art part's minimum rectangle moved by the origin and grown by 6 on
    // each side, as the item's bound points. 0.
    int32_t UpdateBoundPoints() {
        kp::numerion::BoundPointsOf(getMinRect(), m_originX, m_originY, this->m_boundPoints);
        return 0;
    }
    HRESULT GetBoundRect(QRectF* result) override {
        if (!result) return E_POINTER;
        QList<QPointF> mapped;
        mapped.reserve(this->m_boundPoints.size());
        for (const QPointF& p : this->m_boundPoints)
            mapped.append(this->m_matrix.map(p));
        *result = KpHelperGeometry::BoundingRect(mapped);
        return S_OK;
    }

    // --- fill regions -----------------------------------------------------------------
    // Sizes the control-point and screen-position lists to the control count
    // and the region paths to the records, and gives every record its fresh
    // values (the conditional and filled bytes are the kind's). True.
    bool InitFillRegions() {
        const qsizetype count = std::max<int32_t>(0, getControlCount());
        for (QList<int32_t>* list : {&m_controlX, &m_controlY, &m_screenX, &m_screenY})
            list->resize(count, 0);
        m_regionPaths.clear();
        m_regionPaths.resize(m_fillRegions.size());
        for (FillRegion& r : m_fillRegions) {
            r.m_shape = nullptr;
            r.m_color = nullptr;
            r.m_outlineWidth = 1;
            r.m_linkedControlPoint = -1;
            r.m_active = true;
            r.m_bandX1 = r.m_bandY1 = r.m_bandX2 = r.m_bandY2 = 0;
        }
        m_fillDataReleased = false;
        return true;
    }
    // Frees every record's shape (before the kind computes new ones).
    void ClearFillRegionBuffers() {
        for (FillRegion& r : m_fillRegions) {
            std::free(r.m_shape);
            r.m_shape = nullptr;
        }
    }
    // Paints the regions on the graphics bound to the art part.
    bool DrawFillRegions() { return DrawFillRegions(GetArtGraphics()); }
    bool DrawFillRegions(QPainter* painter) {
        if (m_fillRegions.empty()) return false;
        if (IsGeometryChanged()) UpdateFillRegions();
        if (!m_fillRegions[0].m_shape) return true;
        if (!painter || !painter->isActive()) return true;
        if (m_regionPaths.size() < m_fillRegions.size()) m_regionPaths.resize(m_fillRegions.size());
        const QTransform base = painter->worldTransform();
        const bool entryHasClip = painter->hasClipping();
        const QPainterPath entryClip = entryHasClip ? painter->clipPath() : QPainterPath();
        kp::numerion::RegionPaintContext context = paintContext();
        painter->setWorldTransform(this->m_matrix * base);
        for (size_t i = 0; i < m_fillRegions.size(); ++i) {
            const FillRegion& region = m_fillRegions[i];
            if (region.m_conditional && !region.m_filled) continue;
            OnBeginFillRegion(int32_t(i));
            if (region.m_shape) {
                if (!region.m_active) {
                    m_regionPaths[i] = std::make_unique<QPainterPath>();
                } else {
                    m_regionPaths[i] = std::make_unique<QPainterPath>(
                        kp::numerion::PaintRegion(*painter, region, context, base, entryHasClip, entryClip));
                }
            }
            OnEndFillRegion(int32_t(i));
        }
        return true;
    }
    // The drawing of the kinds whose region 1 shows their fill flag (the arc
    // sector, the rectangle, the ellipse, the parallelogram): region 1's
    // filled byte takes the flag, the regions are painted. True.
    bool DrawFilledRegionOne(int32_t fillFlag) {
        if (m_fillRegions.size() > 1) m_fillRegions[1].m_filled = fillFlag != 0;
        DrawFillRegions();
        return true;
    }
    // The first pick slot (0 to 5) whose shape the canvas point touches: the
    // point mapped by the inverse item matrix, less the item origin. -1 for
    // none, and for an item matrix that cannot be inverted.
    int32_t FindPickSlot(float canvasX, float canvasY) const {
        bool invertible = false;
        const QTransform inverse = this->m_matrix.inverted(&invertible);
        if (!invertible) {
            qCWarning(kp::numerion::mathLog) << "item matrix cannot be inverted; no fill region is picked";
            return -1;
        }
        const QPointF p = inverse.map(QPointF(canvasX, canvasY));
        const float x = float(p.x()) - m_originX, y = float(p.y()) - m_originY;
        for (int32_t i = 0; i < kFillPickSlots; ++i)
            if (m_pickSlots[i].m_shape && KpHelperGeometry::ArtPathContains(m_pickSlots[i].m_shape, x, y)) return i;
        return -1;
    }
    // Gives back the regions' colour objects (each distinct one once), the
    // region paths and the shapes. A second release finds nothing to free.
    void ReleaseFillData() {
        if (m_fillDataReleased) return;
        m_fillDataReleased = true;
        const size_t n = std::min(m_regionPaths.size(), m_fillRegions.size());
        m_fillValues.clear();
        for (size_t i = 0; i < n; ++i) {
            IColor* c = m_fillRegions[i].m_color;
            if (c && std::find(m_fillValues.begin(), m_fillValues.end(), c) == m_fillValues.end())
                m_fillValues.push_back(c);
        }
        for (IColor* c : m_fillValues)
            ValueManager().ReleaseValue(c);
        for (size_t i = 0; i < n; ++i) {
            m_regionPaths[i].reset();
            std::free(m_fillRegions[i].m_shape);
            m_fillRegions[i].m_shape = nullptr;
        }
        // Records whose colour was given back no longer point at it; the
        // pick slots neither.
        for (FillRegion& r : m_fillRegions)
            if (std::find(m_fillValues.begin(), m_fillValues.end(), r.m_color) != m_fillValues.end())
                r.m_color = nullptr;
        for (FillPickSlot& slot : m_pickSlots)
            slot = FillPickSlot{};
        m_fillValues.clear();
    }
    void ClearFillData() { ReleaseFillData(); }
    // The destructor body of the discipline classes that keep no values of
    // their own.
    void DestroyItem() { ClearFillData(); }

    // The path a region was last painted with (null before), for picking.
    const QPainterPath* RegionPath(size_t i) const {
        return i < m_regionPaths.size() ? m_regionPaths[i].get() : nullptr;
    }

    // --- the seven shared puts ------------------------------------------------------
    HRESULT PutSharedInt(DISPID dispid, int32_t& stored, int32_t value) {
        if (value == stored) return E_FAIL;
        return kp::numerion::NotifiedPut(self(), dispid, true, [&] {
            stored = value;
            return S_OK;
        });
    }
    HRESULT PutSharedIntWithBounds(DISPID dispid, int32_t& stored, int32_t value) {
        if (value == stored) return E_FAIL;
        return kp::numerion::NotifiedPut(self(), dispid, true, [&] {
            stored = value;
            setControlEvent(HandleRotateCenter, 0, 0);
            UpdateBoundPoints();
            return S_OK;
        });
    }
    HRESULT PutSharedIntControlPoint(DISPID dispid, int32_t& stored, int32_t value) {
        if (value == stored) return E_FAIL;
        return kp::numerion::NotifiedPut(self(), dispid, true, [&] {
            stored = value;
            setControlEvent(2, 0, -value);
            return S_OK;
        });
    }
    HRESULT PutSharedBool(DISPID dispid, bool& stored, VARIANT_BOOL value) {
        if ((value != 0) == stored) return E_FAIL;
        return kp::numerion::NotifiedPut(self(), dispid, true, [&] {
            stored = value != 0;
            return S_OK;
        });
    }
    HRESULT PutSharedColor(DISPID dispid, IColor* target, IKpColor* value) {
        return kp::numerion::NotifiedPut(self(), dispid, false, [&] {
            if (value && target) {
                unsigned char r = 0, g = 0, b = 0, a = 0;
                value->get_Red(&r);
                value->get_Green(&g);
                value->get_Blue(&b);
                value->get_Alpha(&a);
                target->setr(r);
                target->setg(g);
                target->setb(b);
                target->seta(a);
            }
            return S_OK;
        });
    }
    HRESULT PutSharedPointFromOrigin(DISPID dispid, IPoint* target, IKpPoint* value) {
        return kp::numerion::NotifiedPut(self(), dispid, true, [&] {
            if (value && target) {
                float x = 0, y = 0;
                value->get_X(&x);
                value->get_Y(&y);
                target->setx(kp::art::truncToInt(double(x) - m_originX));
                target->sety(kp::art::truncToInt(double(y) - m_originY));
                setControlEvent(HandleRotateCenter, 0, 0);
                UpdateBoundPoints();
            }
            return S_OK;
        });
    }
    HRESULT PutSharedPointToMoveHandle(DISPID dispid, IKpPoint* value) {
        return kp::numerion::NotifiedPut(self(), dispid, true, [&] {
            if (value) {
                float x = 0, y = 0;
                value->get_X(&x);
                value->get_Y(&y);
                setControlEvent(HandleCenter, kp::art::truncToInt(x), kp::art::truncToInt(y));
            }
            return S_OK;
        });
    }
    // The shared colour getter: the colour object as IKpColor (output
    // untouched without one).
    static HRESULT GetSharedColor(IColor* color, IKpColor** out) {
        if (!out) return E_POINTER;
        if (auto c = kp::numerion::ColorInterface(color)) *out = c.detach();
        return S_OK;
    }

    // --- storage ----------------------------------------------------------------------
    // The common first step of every discipline kind's writer: the shared
    // item attributes, the control points (x before y, default -1), the
    // intelligent flag and the item origin.
    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override {
        this->SaveItemAttributes(document, element, option);
        if (element.isNull()) return S_OK;
        using namespace KpHelperXml;
        for (qsizetype i = 0; i < m_controlX.size(); ++i) {
            char x[40], y[40];
            kp::numerion::ControlAttributeNames(int(i), x, y);
            SetAttrInt(element, x, m_controlX[i], -1);
            SetAttrInt(element, y, i < m_controlY.size() ? m_controlY[i] : -1, -1);
        }
        SetAttrBoolDefault(element, kp::numerion::kAttrIntelligent, m_intelligent, false);
        SetAttrFloat(element, kp::numerion::kAttrOriginX, m_originX, 0.0f);
        SetAttrFloat(element, kp::numerion::kAttrOriginY, m_originY, 0.0f);
        return S_OK;
    }
    // The common first step of every discipline kind's reader. S_FALSE when
    // the item came from the legacy "artobject" archive (the kind reads none
    // of its own attributes then), else S_OK.
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override {
        using namespace kp::numerion;
        this->LoadItemAttributes(document, element, option);
        if (element.isNull()) return S_OK;
        const char* artObject = element.attributeUtf8(kAttrArtObject);
        if (artObject && *artObject) {
            QByteArray bytes;
            if (DecodeArtObject(QString::fromUtf8(artObject), bytes)) {
                m_intelligent = readBool(element, kAttrIntelligent);
                if (ReadArtArchive(*this, bytes)) {
                    UpdateBoundPoints();
                    setControlEvent(HandleRotateCenter, 0, 0);
                    return S_FALSE;
                }
            }
            // An archive that cannot be read: the item is read as a current
            // one, with the defaults of everything it does not carry.
        }
        CArtInnerObj::FromXmlElement(document, element, option);
        for (qsizetype i = 0; i < m_controlX.size(); ++i) {
            char x[40], y[40];
            ControlAttributeNames(int(i), x, y);
            m_controlX[i] = ReadIntText(element.attributeUtf8(x), -1, x);
            if (i < m_controlY.size()) m_controlY[i] = ReadIntText(element.attributeUtf8(y), -1, y);
        }
        m_intelligent = readBool(element, kAttrIntelligent);
        const int32_t bits = int32_t(option);
        bool converted = false;
        if (bits & (loadBaseInformation | loadDPBInformation)) {
            const bool originMissing = RealTextMissing(element.attributeUtf8(kAttrOriginX));
            const bool centrePresent = !RealTextMissing(element.attributeUtf8("ArtInner_CenterPointX")) ||
                                       !RealTextMissing(element.attributeUtf8("ArtInner_CenterPointY"));
            if ((bits & loadMultiSubjectVersion) && originMissing && centrePresent) {
                ConvertMultiSubjectItem();
                converted = true;
            }
        }
        if (!converted) {
            m_originX = ReadRealText(element.attributeUtf8(kAttrOriginX), 0.0f, kAttrOriginX);
            m_originY = ReadRealText(element.attributeUtf8(kAttrOriginY), 0.0f, kAttrOriginY);
        }
        setControlEvent(HandleRotateCenter, 0, 0);
        return S_OK;
    }

    // --- data --------------------------------------------------------------------------
    float m_originX = 0.0f, m_originY = 0.0f;
    std::vector<FillRegion> m_fillRegions;
    QList<int32_t> m_controlX, m_controlY;
    QList<int32_t> m_screenX, m_screenY;
    bool m_intelligent = false;
    float m_strokeScale = 1.0f;
    std::vector<std::unique_ptr<QPainterPath>> m_regionPaths;
    // The distinct colour objects of the regions, gathered at release.
    std::vector<IColor*> m_fillValues;
    int32_t m_zoomMode = 0;
    QRectF m_createRect, m_previousCreateRect;
    uint8_t m_outlineStyleA = 0, m_outlineStyleB = 1;
    bool m_wholeBox = false;
    FillPickSlot m_pickSlots[kFillPickSlots] = {};
    // The adjustments: the control point picked for dragging and the first move.
    int32_t m_pickedControl = -1;
    bool m_firstMove = false;
    // The only folder from which texture fills read pictures: the
    // extraction folder of the item's document (none: no picture is read).
    QString m_documentFolder;

protected:
    kp::numerion::RegionPaintContext paintContext() const {
        kp::numerion::RegionPaintContext c;
        c.matrix = this->m_matrix;
        c.originX = m_originX;
        c.originY = m_originY;
        c.controlX = &m_controlX;
        c.controlY = &m_controlY;
        c.intelligent = m_intelligent;
        c.outlineStyleA = m_outlineStyleA == 1;
        c.outlineStyleB = m_outlineStyleB == 1;
        c.penWidthFactor = this->m_factor;
        c.documentFolder = m_documentFolder;
        return c;
    }
    // The item matrix takes the art part's placement; the origin becomes
    // (0, 0) and the bound points follow the minimum rectangle.
    void ConvertMultiSubjectItem() {
        this->m_matrix = kp::numerion::MultiSubjectMatrix(*this, m_zoomMode);
        m_originX = m_originY = 0.0f;
        setControlEvent(HandleRotateCenter, 0, 0);
        kp::numerion::BoundPointsOf(getMinRect(), 0.0f, 0.0f, this->m_boundPoints);
    }
    static bool readBool(const kp::xml::Element& element, const char* name) {
        bool v = false;
        KpHelperXml::GetAttrBoolDefault(element, name, v, false);
        return v;
    }
    T& self() { return *static_cast<T*>(this); }

private:
    bool m_fillDataReleased = false;
};

// The base of the formula item and the whiteboard shapes: an art part without
// fill regions.
template <class T, class I, class... Own>
class CArtObject : public CKpComItemControl<T, I, IKpRenderPropertyImpl<T, false>, Own...>, public CArtInnerObj {
public:
    using Item = CKpComItemBase<T>;
    using Item::m_visible;

    virtual void InitArt() { initObject(); }
    // The green handle squares of a selected item.
    virtual void DrawControlHandles(QPainter* /*graphics*/) {}
    virtual void PreparePickRegions() {
        for (FillPickSlot& slot : m_pickSlots)
            slot = FillPickSlot{};
    }
    virtual int32_t GetRegionFillState(int32_t /*region*/) { return 1; }
    virtual void SetRegionFillState(int32_t /*region*/, int32_t /*state*/) {}

    // The shared item attributes, then the art part's "ArtInner_" attributes.
    HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                             SaveFileOption option) override {
        this->SaveItemAttributes(document, element, option);
        if (!element.isNull()) CArtInnerObj::ToXmlElement(document, element, option);
        return S_OK;
    }
    // S_FALSE when read from the legacy "artobject" archive, else S_OK.
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override {
        using namespace kp::numerion;
        this->LoadItemAttributes(document, element, option);
        if (element.isNull()) return S_OK;
        HRESULT answer = S_OK;
        const char* artObject = element.attributeUtf8(kAttrArtObject);
        QByteArray bytes;
        if (artObject && *artObject && DecodeArtObject(QString::fromUtf8(artObject), bytes) &&
            ReadArtArchive(*this, bytes)) {
            answer = S_FALSE;
        } else {
            CArtInnerObj::FromXmlElement(document, element, option);
        }
        m_rotation = float(-double(getRotateV()) * kp::kPi / 180.0);
        const double zoom = std::min(getXScale(), getYScale());
        setXScale(zoom);
        setYScale(zoom);
        m_zoomX = m_zoomY = getScale();
        m_zoomAtBegin = float(getScale());
        return answer;
    }

    bool m_beingCreated = true;
    float m_originX = 0.0f, m_originY = 0.0f;
    double m_zoomX = 1.0, m_zoomY = 1.0;
    float m_rotation = 0.0f;
    float m_anchorX = 0.0f, m_anchorY = 0.0f;
    bool m_beginTransformA = false, m_beginTransformB = false;
    float m_zoomAtBegin = 1.0f;
    FillPickSlot m_pickSlots[kFillPickSlots] = {};
};

// The whiteboard shapes: an art object with an interface it holds, a text
// and the shape's path.
template <class T, class I, class... Own>
class CIWBBaseObject : public CArtObject<T, I, Own...> {
public:
    bool initObject() override {
        m_text.clear();
        m_shapeValue = 0;
        return CArtInnerObj::initObject();
    }

    kp::ComPtr<IUnknown> m_held;
    QString m_text;
    QPainterPath m_shapePath;
    int32_t m_shapeValue = 0;
};
