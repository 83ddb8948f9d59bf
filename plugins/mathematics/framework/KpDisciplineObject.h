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
#include "interfaces/IKpAdjustments.h"
#include "interfaces/IKpRenderPropertyImpl.h"
#include "interfaces/IKpValueTypes.h"
#include "interfaces/KpComItemControl.h"
#include "plugins/mathematics/framework/KpFillRegion.h"
#include "plugins/mathematics/framework/KpMathFillClicks.h"
#include "plugins/mathematics/framework/KpMathLog.h"
#include "plugins/mathematics/framework/KpMathRoutines.h"
#include "plugins/mathematics/framework/KpMathStorage.h"
#include "plugins/mathematics/framework/KpValueManager.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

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

// The art part reads a missing "ArtInner_HorzFlip" or "ArtInner_VertFlip" as
// set; a maths item without them is not mirrored (a discipline item of a
// current document carries none of the art attributes).
inline void ClearMissingFlips(CArtInnerObj& art, const kp::xml::Element& element) {
    auto missing = [&](const char* name) {
        const char* text = element.attributeUtf8(name);
        return !text || !*text;
    };
    if (missing("ArtInner_HorzFlip") && art.isHorzFlip()) art.FilpMatrix(1);
    if (missing("ArtInner_VertFlip") && art.isVertFlip()) art.FilpMatrix(0);
}

// The art surface items draw on, in art units.
inline constexpr int32_t kArtSpaceWidth = 12800;
inline constexpr int32_t kArtSpaceHeight = 10240;
// The starting size of the memory archive of a content update.
inline constexpr qsizetype kContentArchiveSize = 16384;

// The property pages of the geometric segment's "detail" and the formula's content.
inline constexpr CLSID kGeoSegmentPropertyPage = kp::guid("290FAC86-3D6E-4E5D-AC09-43AA20F80272");
inline constexpr CLSID kExpressionsPropertyPage = kp::guid("21C5A9A6-B8D9-4CB8-ABEC-1B81F4704253");
// No page is available for the property (CTL_E_NOPAGEAVAILABLE).
inline constexpr HRESULT kNoPageAvailable = HRESULT(0x80040200L);

// The page of a property of the item's table, none of which names one: a
// zero CLSID and kNoPageAvailable; E_INVALIDARG for a DISPID not in the table.
inline HRESULT MapTablePropertyToPage(bool inTable, CLSID* page) {
    if (!page) return E_POINTER;
    *page = CLSID{};
    return inTable ? kNoPageAvailable : E_INVALIDARG;
}

// Whether a lasso region picks an item with bounds `box`: the region meets it.
inline HRESULT PickBoundsByRegion(const QRectF& box, const QPainterPath* region, VARIANT_BOOL* picked) {
    if (!picked) return E_POINTER;
    *picked = VARIANT_FALSE;
    if (!region) return E_POINTER;
    if (!region->intersects(box)) return S_OK;
    QPainterPath boxPath;
    boxPath.addRect(box);
    if (!region->intersected(boxPath).isEmpty()) *picked = VARIANT_TRUE;
    return S_OK;
}

// The largest width or height a scale put may give a maths item, in canvas
// pixels (the plane figures refuse stored sizes beyond it too).
inline constexpr double kMaxItemExtent = 1000000.0;

// The adjustments part of an item: IKpAdjustments over the item's own
// members, counted with the item. The item's QueryInterface answers it (the
// canvas's selection and its adjust command drag the handles through it).
template <class Owner>
class MathAdjustmentsPart final : public IKpAdjustments {
public:
    explicit MathAdjustmentsPart(Owner* owner) : m_owner(owner) {}
    // The item's answer for an interface its map does not hold: this part
    // for IKpAdjustments, E_NOINTERFACE for anything else.
    HRESULT Answer(const IID& iid, void** out) {
        if (iid != kp::iidOf<IKpAdjustments>()) return E_NOINTERFACE;
        AddRef();
        *out = static_cast<IKpAdjustments*>(this);
        return S_OK;
    }
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == kp::iidOf<IKpAdjustments>()) {
            *out = static_cast<IKpAdjustments*>(this);
            AddRef();
            return S_OK;
        }
        return primitive()->QueryInterface(iid, out);
    }
    ULONG AddRef() override { return primitive()->AddRef(); }
    ULONG Release() override { return primitive()->Release(); }
    HRESULT GetAdjusterCount(int32_t* count) override { return m_owner->GetAdjusterCount(count); }
    HRESULT FindAdjuster(float x, float y, int32_t* index) override { return m_owner->FindAdjuster(x, y, index); }
    HRESULT BeginAdjust(int32_t flags, float x, float y, int32_t reserved) override {
        return m_owner->StartAdjust(flags, x, y, reserved);
    }
    HRESULT Adjust(int32_t index, float dx, float dy, int32_t update) override {
        return m_owner->Adjust(index, dx, dy, update);
    }
    HRESULT EndAdjust(int32_t flags, float x, float y, int32_t reserved) override {
        return m_owner->EndAdjust(flags, x, y, reserved);
    }

private:
    IKpPrimitiveItem* primitive() { return static_cast<IKpPrimitiveItem*>(m_owner); }
    Owner* m_owner;
};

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
    // A drag of control point index begins: the point still stands where it
    // was grabbed (the kind's handle rules that count from there read it now).
    virtual void OnAdjustBegin(int32_t /*index*/) {}
    // The drag that OnAdjustBegin announced has ended.
    virtual void OnAdjustEnd() {}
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
            m_regionMatrix = this->m_matrix;
            OnBeginFillRegion(int32_t(i));
            context.matrix = m_regionMatrix;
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
    // Called from OnBeginFillRegion: the region being painted goes through
    // this matrix in place of the item matrix (the next region has the item
    // matrix again).
    void SetRegionMatrix(const QTransform& m) { m_regionMatrix = m; }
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
        kp::numerion::ClearMissingFlips(*this, element);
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
                // The art part's reader gives the centre to the kind's own
                // setter, which many kinds take for their geometry: the
                // conversion reads it from the element.
                ConvertMultiSubjectItem(KpHelperXml::GetAttrInt(element, "ArtInner_CenterPointX", 0),
                                        KpHelperXml::GetAttrInt(element, "ArtInner_CenterPointY", 0));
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

    // --- transforms (IKpTransform) --------------------------------------------------------
    // A locked item refuses every transform. A factor, angle or offset that
    // is not finite, and a transform that would leave the item matrix not
    // invertible or not finite, is refused (E_INVALIDARG) with nothing changed.
    HRESULT BeginTransform(TransformType, LONG) override { return this->m_lockIn ? S_FALSE : S_OK; }
    HRESULT EndTransform(TransformType, LONG) override { return this->m_lockIn ? S_FALSE : S_OK; }
    HRESULT Translate(float dx, float dy, int32_t update) override {
        if (this->m_lockIn) return S_FALSE;
        return applyMatrix(QTransform::fromTranslate(dx, dy), update);
    }
    HRESULT Scale(float cx, float cy, float sx, float sy, int32_t update) override {
        if (this->m_lockIn) return S_FALSE;
        if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0.0f || sy == 0.0f) return E_INVALIDARG;
        const HRESULT hr = applyMatrix(QTransform::fromTranslate(-cx, -cy) * QTransform::fromScale(sx, sy) *
                                           QTransform::fromTranslate(cx, cy),
                                       update);
        if (hr != S_OK) return hr;
        const double g = std::sqrt(std::fabs(double(sx) * double(sy)));
        if (g > 1e-6 && g > 1.0 && this->m_factor > 0.0001f) this->m_factor = float(this->m_factor / g);
        m_strokeScale *= std::max(std::fabs(sx), std::fabs(sy));
        return S_OK;
    }
    HRESULT Rotate(float cx, float cy, float angle, int32_t update) override {
        if (this->m_lockIn) return S_FALSE;
        if (!std::isfinite(angle)) return E_INVALIDARG;
        QTransform rotation;
        rotation.rotate(double(angle) * 180.0 / kp::kPi);
        const HRESULT hr =
            applyMatrix(QTransform::fromTranslate(-cx, -cy) * rotation * QTransform::fromTranslate(cx, cy), update);
        if (hr == S_OK) this->m_rotateAngle += angle;
        return hr;
    }
    // A mirror about the bounds' own centre line, or (not in place) about
    // x = xr or y = yr. The area repainted is the bounds before.
    HRESULT Flip(VARIANT_BOOL horizontal, VARIANT_BOOL inPlace, float xr, float yr, int32_t update) override {
        if (this->m_lockIn) return S_FALSE;
        const QRectF b = ItemBounds();
        QTransform mirror = horizontal ? QTransform(-1, 0, 0, 1, 2 * b.x() + b.width(), 0)
                                       : QTransform(1, 0, 0, -1, 0, 2 * b.y() + b.height());
        if (inPlace != VARIANT_TRUE)
            mirror = mirror * (horizontal ? QTransform::fromTranslate(2.0 * xr - 2 * b.x() - b.width(), 0)
                                          : QTransform::fromTranslate(0, 2.0 * yr - 2 * b.y() - b.height()));
        const QTransform next = this->m_matrix * mirror;
        if (!usableItemMatrix(next)) return E_INVALIDARG;
        this->m_matrix = next;
        if (update && this->m_defaultCreatingPainter)
            this->m_defaultCreatingPainter->UpdateScreen(this->m_canvasWnd, float(b.x()), float(b.y()),
                                                         float(b.width()), float(b.height()));
        return S_OK;
    }
    HRESULT GetTransformFlag(VARIANT_BOOL* flag) override {
        if (!flag) return E_POINTER;
        *flag = VARIANT_TRUE;
        return S_OK;
    }

    // The bounding rectangle of the bound points under the item matrix, at
    // least 2 wide and high.
    QRectF ItemBounds() {
        QRectF b;
        GetBoundRect(&b);
        if (b.width() < 2) b.setWidth(2);
        if (b.height() < 2) b.setHeight(2);
        return b;
    }

    // --- picking (IKpPickOperation) ---------------------------------------------------------
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) override {
        return kp::numerion::PickBoundsByRegion(ItemBounds(), region, picked);
    }
    // In the bounds, and on a line region (widened by the item pen, at least
    // 10) or inside an area region's box; the whole box when the kind asks.
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override {
        if (!result) return E_POINTER;
        *result = VARIANT_FALSE;
        const QRectF b = ItemBounds();
        const bool inBounds = x >= b.left() && x <= b.right() && y >= b.top() && y <= b.bottom();
        if (!inBounds) return S_OK;
        if (m_wholeBox) {
            *result = VARIANT_TRUE;
            return S_OK;
        }
        QPen pen(Qt::black, 10);
        if (auto render = this->template facet<IKpRenderProperty>()) {
            QPen* itemPen = nullptr;
            render->GetDrawPen(&itemPen);
            if (itemPen && itemPen->widthF() >= 10) pen = *itemPen;
            else if (itemPen && itemPen->style() != Qt::SolidLine) {
                pen.setStyle(itemPen->style());
                if (itemPen->style() == Qt::CustomDashLine) pen.setDashPattern(itemPen->dashPattern());
            }
        }
        const QPointF point(x, y);
        for (size_t i = 0; i < m_fillRegions.size(); ++i) {
            const QPainterPath* path = RegionPath(i);
            if (!path || !m_fillRegions[i].m_active) continue;
            const QPainterPath placed = this->m_matrix.map(*path);
            if (m_fillRegions[i].m_outlineWidth != 0) {
                QPainterPathStroker stroker(pen);
                stroker.setCurveThreshold(0.25);
                if (stroker.createStroke(placed).contains(point)) {
                    *result = VARIANT_TRUE;
                    return S_OK;
                }
            } else {
                const QRect box = placed.boundingRect().toAlignedRect();
                if (x >= box.left() && x <= box.left() + box.width() && y >= box.top() &&
                    y <= box.top() + box.height()) {
                    *result = VARIANT_TRUE;
                    return S_OK;
                }
            }
        }
        return S_OK;
    }

    // --- adjusters (IKpAdjustments, through Adjustments() and QueryInterface) ---------------
    IKpAdjustments* Adjustments() { return &m_adjustments; }
    HRESULT queryInterfaceFallback(const IID& iid, void** out) { return m_adjustments.Answer(iid, out); }
    HRESULT GetAdjusterCount(int32_t* count) {
        if (!count) return E_POINTER;
        *count = getControlCount();
        return S_OK;
    }
    // The first control point within 10 pixels both ways of (x, y) on the canvas.
    HRESULT FindAdjuster(float x, float y, int32_t* index) {
        if (!index) return E_POINTER;
        *index = -1;
        if (this->m_lockIn) return E_FAIL;
        for (qsizetype i = 0; i < m_controlX.size() && i < m_controlY.size(); ++i) {
            const QPointF p = this->m_matrix.map(QPointF(m_controlX[i], m_controlY[i]));
            const int32_t px = kp::art::truncToInt(p.x()), py = kp::art::truncToInt(p.y());
            if (std::fabs(px - x) < 10 && std::fabs(py - y) < 10) {
                *index = int32_t(i);
                return S_OK;
            }
        }
        return S_OK;
    }
    HRESULT StartAdjust(int32_t /*flags*/, float x, float y, int32_t /*reserved*/) {
        int32_t index = -1;
        FindAdjuster(x, y, &index);
        m_pickedControl = index;
        m_firstMove = true;
        return S_OK;
    }
    // Moves control point `index` by (dx, dy) on the canvas. E_INVALIDARG for
    // an index that names no control point, E_FAIL for an item matrix that
    // cannot be inverted (nothing changes).
    HRESULT Adjust(int32_t index, float dx, float dy, int32_t update) {
        if (index < 0 || index >= m_controlX.size() || index >= m_controlY.size()) return E_INVALIDARG;
        if (!std::isfinite(dx) || !std::isfinite(dy)) return E_INVALIDARG;
        bool invertible = false;
        const QTransform inverse = this->m_matrix.inverted(&invertible);
        if (!invertible) {
            qCWarning(kp::numerion::mathLog) << "item matrix cannot be inverted; the control point stays";
            return E_FAIL;
        }
        const QRectF before = ItemBounds();
        const QPointF screen = this->m_matrix.map(QPointF(m_controlX[index], m_controlY[index]));
        m_screenX.resize(m_controlX.size(), 0);
        m_screenY.resize(m_controlY.size(), 0);
        m_screenX[index] = kp::art::truncToInt(screen.x() + dx);
        m_screenY[index] = kp::art::truncToInt(screen.y() + dy);
        if (m_firstMove) {
            m_adjustPoint = screen;
            m_firstMove = false;
            OnAdjustBegin(index);
        }
        m_adjustPoint += QPointF(dx, dy);
        const QPointF item = inverse.map(m_adjustPoint);
        const int32_t ix = kp::art::truncToInt(item.x()), iy = kp::art::truncToInt(item.y());
        // The control point takes the pointer, then the art part gets it (kinds
        // take their control points relative to the item origin), so that a
        // kind which holds its handles to a line or a shape has the last word.
        m_controlX[index] = ix;
        m_controlY[index] = iy;
        setControlEvent(index, ix - kp::art::truncToInt(m_originX), iy - kp::art::truncToInt(m_originY));
        UpdateBoundPoints();
        repaintWide(before, update);
        return S_OK;
    }
    HRESULT EndAdjust(int32_t, float, float, int32_t) {
        if (!m_firstMove) OnAdjustEnd();
        m_firstMove = true;
        return S_OK;
    }

    // --- creation by pen (IKpCreator) ----------------------------------------------------------
    HRESULT CreateStart(float x, float y, uint64_t, float, LONG) override {
        m_originX = x;
        m_originY = y;
        m_createRect = m_previousCreateRect = creationRect();
        UpdateBoundPoints();
        return S_OK;
    }
    HRESULT CreateDrag(float x, float y, uint64_t, float, LONG) override {
        if (!(std::fabs(x - m_originX) > 0.001f && std::fabs(y - m_originY) > 0.001f)) return S_OK;
        setRotateCentreForCreation();
        stretchTo(x, y);
        const QRectF area = m_createRect.united(m_previousCreateRect).united(ItemBounds());
        if (auto painter = this->m_defaultCreatingPainter) {
            painter->UpdateScreen(this->m_canvasWnd, float(area.x()), float(area.y()), float(area.width()),
                                  float(area.height()));
            painter->PaintScreen(static_cast<IKpPrimitiveItem*>(this), this->m_canvasWnd, float(area.x()),
                                 float(area.y()), float(area.width()), float(area.height()));
        }
        m_previousCreateRect = m_createRect;
        m_createRect = area;
        return S_OK;
    }
    HRESULT CreateEnd(float x, float y, uint64_t, float, LONG) override {
        m_createRect = m_previousCreateRect = creationRect();
        UpdateBoundPoints();
        setRotateCentreForCreation();
        if (std::fabs(x - m_originX) > 0.1f && std::fabs(y - m_originY) > 0.1f) stretchTo(x, y);
        return S_OK;
    }

    // --- common properties ----------------------------------------------------------------------
    // A scale that is not a positive finite number is refused, and so is one
    // the item's transform would refuse: an item matrix beyond its limits,
    // or bounds wider or higher than kMaxItemExtent.
    HRESULT put_XScale(float v) override {
        if (!scaleTaken(v, this->m_xScale, true)) return E_INVALIDARG;
        return this->IKpItemPropertiesImpl<T, I>::put_XScale(v);
    }
    HRESULT put_YScale(float v) override {
        if (!scaleTaken(v, this->m_yScale, false)) return E_INVALIDARG;
        return this->IKpItemPropertiesImpl<T, I>::put_YScale(v);
    }
    // No property of the table names a page (0x80040200); other DISPIDs E_INVALIDARG.
    HRESULT MapPropertyToPage(DISPID dispid, CLSID* page) override {
        return kp::numerion::MapTablePropertyToPage(T::dispatchTable().find(dispid) != nullptr, page);
    }
    HRESULT GetPropertyRange(DISPID, double* minimum, double* maximum, float* step) override {
        if (!minimum && !maximum && !step) return E_POINTER;
        return E_FAIL;
    }

    // --- fill clicks (IKpClickToChangeProperty) ------------------------------------------------
    HRESULT QueryPropertyAt(float x, float y, const QString&, QString* name) override {
        return kp::numerion::FillRegionAtPoint(self(), x, y, name);
    }
    HRESULT ApplyProperty(const QString& name, const QString& brushType, const QString& parameter,
                          const QBrush* brush) override {
        return kp::numerion::ChangeFillRegion(self(), name, brushType, parameter, brush);
    }
    HRESULT CopyProperty(const QString& name, QString* shownName, QString* brushType, QString*,
                         QBrush* brush) override {
        return kp::numerion::FillRegionValue(self(), name, shownName, brushType, brush, m_documentFolder);
    }

    // --- painting (IKpPrimitiveItem) ---------------------------------------------------------------
    // A hidden item draws nothing (S_FALSE).
    HRESULT PerformItemPaint(QPainter* graphics, float, float, float, float) override {
        if (!this->m_visible) return S_FALSE;
        if (!graphics) return E_POINTER;
        PaintItem(graphics);
        return S_OK;
    }
    // Thumbnails show hidden items too.
    HRESULT PaintThumbnailImage(QPainter* graphics, float x, float y, float width, float height) override {
        const VARIANT_BOOL visible = this->m_visible;
        this->m_visible = VARIANT_TRUE;
        const HRESULT hr = PerformItemPaint(graphics, x, y, width, height);
        this->m_visible = visible;
        return hr;
    }
    // The art part and the regions on the art surface of the graphics, then
    // (selected) the control-point handles.
    void PaintItem(QPainter* graphics) {
        const QPainter::RenderHints hints = graphics->renderHints();
        const QTransform world = graphics->worldTransform();
        const float surface[6] = {float(world.m11()), float(world.m12()), float(world.m21()),
                                  float(world.m22()), float(world.dx()),  float(world.dy())};
        GetArt()->InitArt2D(graphics, surface, kp::numerion::kArtSpaceWidth, kp::numerion::kArtSpaceHeight);
        graphics->save();
        graphics->setRenderHints(hints);
        drawObject(0, 0, nullptr);
        // The regions leave their transform and clip on the graphics.
        graphics->save();
        DrawFillRegions(graphics);
        graphics->restore();
        PreparePickRegions();
        if (this->m_state == StateSelect) DrawHandles(graphics);
        graphics->restore();
        // The surface does not outlive the painting.
        GetArt()->ReleaseArt2D();
    }
    // Green 12 x 12 squares on the control points no inactive region hides,
    // drawn without the item matrix so that they keep their size.
    void DrawHandles(QPainter* graphics) {
        graphics->save();
        graphics->setRenderHint(QPainter::Antialiasing, false);
        m_screenX.resize(m_controlX.size(), 0);
        m_screenY.resize(m_controlY.size(), 0);
        const int32_t count = std::min<int32_t>(getControlCount(), int32_t(std::min(m_controlX.size(), m_controlY.size())));
        for (int32_t i = 0; i < count; ++i) {
            const bool hidden = std::any_of(m_fillRegions.begin(), m_fillRegions.end(), [i](const FillRegion& r) {
                return !r.m_active && r.m_linkedControlPoint == i;
            });
            if (hidden) continue;
            const QPointF p = this->m_matrix.map(QPointF(m_controlX[i], m_controlY[i]));
            m_screenX[i] = kp::art::truncToInt(p.x());
            m_screenY[i] = kp::art::truncToInt(p.y());
            graphics->fillRect(QRectF(m_screenX[i] - 6, m_screenY[i] - 6, 12, 12), QColor::fromRgba(0xFF008000u));
        }
        graphics->restore();
    }

    // --- content update ---------------------------------------------------------------------------
    // Takes the geometry of another item of the same type through the art
    // archive. S_FALSE for none or another type; S_OK with nothing changed
    // when its object cannot be had or its archive cannot be read.
    HRESULT ItemUpdateContent(IKpPrimitiveItem* other) override {
        if (!other) return S_FALSE;
        QString type;
        other->get_Type(&type);
        if (type != this->m_typeName) return S_FALSE;
        void* object = nullptr;
        other->GetCOMObj(&object);
        if (!object) return S_OK;
        T* source = static_cast<T*>(object);
        // An item of the same type name made by another class is not read.
        if (static_cast<IKpPrimitiveItem*>(source) != kp::query<IKpPrimitiveItem>(other).get()) return S_OK;
        if (source == &self()) return S_OK;
        QByteArray bytes;
        bytes.reserve(kp::numerion::kContentArchiveSize);
        const float originX = source->m_originX, originY = source->m_originY;
        {
            const int32_t cx = source->getCenterPointX(), cy = source->getCenterPointY();
            source->setCenterPointX(kp::art::truncToInt(source->m_originX));
            source->setCenterPointY(kp::art::truncToInt(source->m_originY));
            KpArchive store(&bytes);
            source->serializeClass(store);
            source->serialize(store);
            source->setCenterPointX(cx);
            source->setCenterPointY(cy);
            source->m_originX = originX;
            source->m_originY = originY;
        }
        if (!kp::numerion::ReadArtArchive(*this, bytes)) return S_OK;
        // A kind whose centre handle is its origin took the archive's centre
        // as its place: the place is the other item's.
        m_originX = originX;
        m_originY = originY;
        UpdateBoundPoints();
        static_cast<IKpPrimitiveItem*>(this)->Refresh();
        getMinRect();
        setControlEvent(HandleRotateCenter, 0, 0);
        return S_OK;
    }

protected:
    // A property's value into the caller's out pointer (E_POINTER without one).
    template <class V, class S>
    static HRESULT give(V* out, const S& value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }

public:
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
    // The current adjuster point on the canvas.
    QPointF m_adjustPoint;
    // The only folder from which texture fills read pictures: the
    // extraction folder of the item's document (none: no picture is read).
    QString m_documentFolder;

protected:
    // Multiplies the item matrix by `step` (applied after it) and repaints.
    HRESULT applyMatrix(const QTransform& step, int32_t update) {
        const QTransform next = this->m_matrix * step;
        if (!usableItemMatrix(next)) return E_INVALIDARG;
        const QRectF before = ItemBounds();
        this->m_matrix = next;
        repaintWide(before, update);
        return S_OK;
    }
    static bool usableItemMatrix(const QTransform& m) {
        for (double v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()})
            if (!std::isfinite(v) || std::fabs(v) > 1e30) return false;
        return std::fabs(m.determinant()) > 1e-12;
    }
    // Whether the scale put from `old` to `value` along one axis gives an
    // item the transform takes (about the bounds' corner, as the put scales).
    bool scaleTaken(float value, float old, bool horizontal) {
        if (!std::isfinite(value) || !(value > 0.0f)) return false;
        if (!(std::fabs(old) > 1e-6f)) return true; // the shared put answers that itself
        const double factor = double(value) / double(old);
        const QRectF box = ItemBounds();
        const QTransform step = QTransform::fromTranslate(-box.x(), -box.y()) *
                                QTransform::fromScale(horizontal ? factor : 1.0, horizontal ? 1.0 : factor) *
                                QTransform::fromTranslate(box.x(), box.y());
        if (!usableItemMatrix(this->m_matrix * step)) return false;
        const QRectF scaled = step.mapRect(box);
        return scaled.width() <= kp::numerion::kMaxItemExtent && scaled.height() <= kp::numerion::kMaxItemExtent;
    }
    // The union of the bounds before and after, widened left and right by
    // the width of the bound points times the stroke scale.
    void repaintWide(const QRectF& before, int32_t update) {
        if (!update || !this->m_defaultCreatingPainter) return;
        QRectF area = before.united(ItemBounds());
        const double margin = KpHelperGeometry::BoundingRect(this->m_boundPoints).width() * m_strokeScale;
        if (std::isfinite(margin)) area.adjust(-margin, 0, margin, 0);
        this->m_defaultCreatingPainter->UpdateScreen(this->m_canvasWnd, float(area.x()), float(area.y()),
                                                     float(area.width()), float(area.height()));
    }
    QRectF creationRect() {
        const KpArtRect r = getMinRect();
        return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom))
            .translated(m_originX, m_originY)
            .adjusted(-6, -6, 6, 6);
    }
    void setRotateCentreForCreation() {
        const KpArtRect r = getMinRect();
        setControlEvent(HandleRotateCenter, r.left - 6, r.top - 6);
    }
    // Stretches the minimum rectangle from the origin to (x, y); an axis
    // without extent keeps its size.
    void stretchTo(float x, float y) {
        const KpArtRect r = getMinRect();
        const double w = double(r.right) - r.left, h = double(r.bottom) - r.top;
        double sx = w != 0 ? (x - m_originX) / w : 1.0;
        double sy = h != 0 ? (y - m_originY) / h : 1.0;
        if (w == 0 || h == 0)
            qCWarning(kp::numerion::mathLog) << "figure without extent along an axis; that axis keeps its size";
        if (KeepsProportions()) sx = sy = std::min(sx, sy);
        if (sx == 0 || sy == 0) return;
        QTransform m = QTransform::fromTranslate(-m_originX, -m_originY) * QTransform::fromScale(sx, sy) *
                       QTransform::fromTranslate(m_originX, m_originY);
        this->m_matrix = m;
        const QRectF b = ItemBounds();
        const double tx = w != 0 ? (sx < 0 ? -1 : 1) * (-r.left / w) * b.width() : 0.0;
        const double ty = h != 0 ? (sy < 0 ? -1 : 1) * (-r.top / h) * b.height() : 0.0;
        this->m_matrix = m * QTransform::fromTranslate(tx, ty);
        const double g = std::sqrt(std::fabs(sx * sy));
        this->m_factor = g > 1e-6 ? float(1.0 / g) : 1.0f;
    }
    // The matrix of the region being painted (SetRegionMatrix).
    QTransform m_regionMatrix;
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
    // The item matrix takes the placement of an art part centred at (cx, cy);
    // the art part and the item origin stay at (0, 0).
    void ConvertMultiSubjectItem(int32_t cx, int32_t cy) {
        CArtInnerObj::setControlEvent(HandleCenter, cx, cy);
        this->m_matrix = kp::numerion::MultiSubjectMatrix(*this, m_zoomMode);
        CArtInnerObj::setControlEvent(HandleCenter, 0, 0);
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
    kp::numerion::MathAdjustmentsPart<CDisciplineObject> m_adjustments{this};
};

// The base of the formula item and the whiteboard shapes: an art part without
// fill regions.
template <class T, class I, class... Own>
class CArtObject : public CKpComItemControl<T, I, IKpRenderPropertyImpl<T, false>, Own...>, public CArtInnerObj {
public:
    using Item = CKpComItemBase<T>;
    using Item::m_visible;

    virtual void InitArt() { initObject(); }
    // The art part's screen rectangle.
    HRESULT GetBoundRect(QRectF* result) override {
        if (!result) return E_POINTER;
        const KpArtRect r = GetObjectRECT();
        *result = QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
        return S_OK;
    }
    QPoint MoveHandle() {
        int32_t x = 0, y = 0;
        getControlEvent(CArtInnerObj::HandleCenter, &x, &y);
        return QPoint(x, y);
    }
    void SetMoveHandle(double x, double y) {
        setControlEvent(CArtInnerObj::HandleCenter, kp::art::truncToInt(x), kp::art::truncToInt(y));
    }

    // --- transforms (IKpTransform): handle -1 places, the zoom sizes, the art angle turns
    HRESULT BeginTransform(TransformType flags, LONG) override {
        if (this->m_lockIn) return S_FALSE;
        if (flags & 1) {
            m_zoomX = m_zoomY = getScale();
            m_zoomAtBegin = float(getScale());
            m_beginTransformA = m_beginTransformB = true;
        }
        return S_OK;
    }
    HRESULT EndTransform(TransformType flags, LONG) override {
        if (this->m_lockIn) return S_FALSE;
        if (flags & 1) {
            m_beginTransformA = m_beginTransformB = false;
            this->FireItemContentChanged();
        }
        return S_OK;
    }
    HRESULT Translate(float dx, float dy, int32_t update) override {
        if (this->m_lockIn) return S_FALSE;
        if (!std::isfinite(dx) || !std::isfinite(dy)) return E_INVALIDARG;
        const QRectF before = boundRect();
        const QPoint h = MoveHandle();
        SetMoveHandle(h.x() + double(dx), h.y() + double(dy));
        this->repaint(before, update);
        return S_OK;
    }
    // Uniform scaling by the smaller factor. A zoom outside 0.1 to 10 is
    // refused (S_FALSE) before the zoom memory takes it, so that later steps
    // start from the zoom the item has.
    HRESULT Scale(float cx, float cy, float sx, float sy, int32_t update) override {
        if (this->m_lockIn) return S_FALSE;
        if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(cx) || !std::isfinite(cy))
            return E_INVALIDARG;
        const double zx = m_zoomX * sx, zy = m_zoomY * sy;
        const double z = std::min(zx, zy);
        if (!(z >= 0.1 && z <= 10.0)) return S_FALSE;
        m_zoomX = zx;
        m_zoomY = zy;
        const QRectF b = boundRect();
        if (m_beginTransformA) {
            if (m_beginTransformB) {
                m_anchorX = float(b.x() + b.width() - cx);
                m_anchorY = float(b.y() + b.height() - cy);
                m_beginTransformB = false;
            }
            setScale(z);
            const double u = m_zoomAtBegin > 0 ? z / m_zoomAtBegin : 1.0;
            const QRectF n = boundRect();
            const QPoint h = MoveHandle();
            SetMoveHandle(h.x() + kp::art::truncToInt(cx + m_anchorX * u - (n.x() + n.width())),
                          h.y() + kp::art::truncToInt(cy + m_anchorY * u - (n.y() + n.height())));
        } else {
            const QPoint h = MoveHandle();
            const double d = std::hypot(double(cx) - h.x(), double(cy) - h.y());
            const double s = (getScale() > 0 ? z / getScale() : z) * d;
            double nx = h.x(), ny = h.y();
            if (d > 0.001) {
                nx = cx + s * (h.x() - cx) / d;
                ny = cy + s * (h.y() - cy) / d;
            }
            setScale(z);
            SetMoveHandle(nx, ny);
        }
        this->repaint(b, update);
        return S_OK;
    }
    HRESULT Rotate(float cx, float cy, float angle, int32_t update) override {
        if (this->m_lockIn) return S_FALSE;
        if (!std::isfinite(angle) || !std::isfinite(cx) || !std::isfinite(cy)) return E_INVALIDARG;
        const QRectF before = boundRect();
        m_rotation += angle;
        const QPoint h = MoveHandle();
        setControlEvent(CArtInnerObj::HandleRotateCenter, kp::art::truncToInt(cx - h.x()),
                        kp::art::truncToInt(cy - h.y()));
        setRotateV(kp::art::truncToInt(double(m_rotation) * (-180.0 / kp::kPi)));
        this->repaint(before, update);
        return S_OK;
    }
    HRESULT Flip(VARIANT_BOOL horizontal, VARIANT_BOOL, float xr, float yr, int32_t update) override {
        if (this->m_lockIn) return S_FALSE;
        if (!std::isfinite(xr) || !std::isfinite(yr)) return E_INVALIDARG;
        const QRectF b = boundRect();
        FilpMatrix(horizontal ? 1 : 0);
        m_rotation = -m_rotation;
        const QRectF n = boundRect();
        const QPoint h = MoveHandle();
        if (xr == 0.0f) {
            SetMoveHandle(h.x(), h.y() - kp::art::truncToInt(n.y() - (2.0 * yr - (b.y() + b.height()))));
        } else if (yr != 0.0f) {
            SetMoveHandle(h.x() - kp::art::truncToInt(n.x() - b.x()), h.y() - kp::art::truncToInt(n.y() - b.y()));
        } else {
            SetMoveHandle(h.x() - kp::art::truncToInt(n.x() - (2.0 * xr - (b.x() + b.width()))), h.y());
        }
        this->repaint(b, update);
        return S_OK;
    }
    HRESULT GetTransformFlag(VARIANT_BOOL* flag) override {
        if (!flag) return E_POINTER;
        *flag = VARIANT_TRUE;
        return S_OK;
    }

    // --- picking ---------------------------------------------------------------------------------
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) override {
        return kp::numerion::PickBoundsByRegion(boundRect(), region, picked);
    }
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override {
        if (!result) return E_POINTER;
        *result = VARIANT_FALSE;
        if (!std::isfinite(x) || !std::isfinite(y)) return S_OK;
        const QPoint h = MoveHandle();
        if (ptInObject_A(KpArtPoint{kp::art::truncToInt(x - h.x()), kp::art::truncToInt(y - h.y())}))
            *result = VARIANT_TRUE;
        return S_OK;
    }

    // --- adjusters (IKpAdjustments, through Adjustments() and QueryInterface) -----------------------
    IKpAdjustments* Adjustments() { return &m_adjustments; }
    HRESULT queryInterfaceFallback(const IID& iid, void** out) { return m_adjustments.Answer(iid, out); }
    HRESULT GetAdjusterCount(int32_t* count) {
        if (!count) return E_POINTER;
        *count = getControlCount();
        return S_OK;
    }
    HRESULT FindAdjuster(float x, float y, int32_t* index) {
        if (!index) return E_POINTER;
        *index = -1;
        if (this->m_lockIn) return E_FAIL;
        if (!std::isfinite(x) || !std::isfinite(y)) return S_OK;
        const QPoint h = MoveHandle();
        const KpArtPoint p{kp::art::truncToInt(x), kp::art::truncToInt(y)};
        for (int32_t i = 0; i < getControlCount(); ++i) {
            int32_t px = 0, py = 0;
            getControlEvent_A(i, &px, &py);
            if (ptInCenterPoint(p, h.x() + px, h.y() + py)) {
                *index = i;
                return S_OK;
            }
        }
        return S_OK;
    }
    HRESULT StartAdjust(int32_t, float x, float y, int32_t) {
        int32_t index = -1;
        FindAdjuster(x, y, &index);
        m_pickedControl = index;
        m_firstMove = true;
        m_adjustPoint = QPointF(x, y);
        return S_OK;
    }
    HRESULT Adjust(int32_t index, float dx, float dy, int32_t update) {
        if (index < 0 || index >= getControlCount()) return E_INVALIDARG;
        if (!std::isfinite(dx) || !std::isfinite(dy)) return E_INVALIDARG;
        const QRectF before = boundRect();
        const QPoint h = MoveHandle();
        if (m_firstMove) {
            int32_t px = 0, py = 0;
            getControlEvent_A(index, &px, &py);
            m_adjustPoint = QPointF(h.x() + px, h.y() + py);
            m_firstMove = false;
        }
        m_adjustPoint += QPointF(dx, dy);
        setControlEvent_A(index, kp::art::truncToInt(m_adjustPoint.x() - h.x()),
                          kp::art::truncToInt(m_adjustPoint.y() - h.y()));
        this->repaint(before, update);
        return S_OK;
    }
    HRESULT EndAdjust(int32_t, float, float, int32_t) {
        m_firstMove = true;
        return S_OK;
    }

    // --- creation by pen ------------------------------------------------------------------------------
    HRESULT CreateStart(float x, float y, uint64_t, float, LONG) override {
        m_originX = x;
        m_originY = y;
        setScale(0.4);
        const KpArtRect r = getMinRect();
        SetMoveHandle(x - 0.4 * r.left, y - 0.4 * r.top);
        return S_OK;
    }
    // The zoom that fits the figure to the drag (0.4 to 10); a figure without
    // extent along an axis is sized by the other.
    HRESULT CreateDrag(float x, float y, uint64_t, float, LONG) override {
        const KpArtRect r = getMinRect();
        const double w = double(r.right) - r.left, h = double(r.bottom) - r.top;
        double z = 0;
        if (w > 0 && h > 0) z = std::min(std::fabs(y - m_originY) / h, std::fabs(x - m_originX) / w);
        else if (w > 0) z = std::fabs(x - m_originX) / w;
        else if (h > 0) z = std::fabs(y - m_originY) / h;
        if (!(z >= 0.4 && z <= 10.0)) return S_OK;
        const QRectF before = boundRect();
        SetMoveHandle(m_originX - z * r.left, m_originY - z * r.top);
        setScale(z);
        if (auto painter = this->m_defaultCreatingPainter) {
            const QRectF area = before.united(boundRect());
            painter->PaintScreen(static_cast<IKpPrimitiveItem*>(this), this->m_canvasWnd, float(area.x()),
                                 float(area.y()), float(area.width()), float(area.height()));
        }
        return S_OK;
    }
    HRESULT CreateEnd(float, float, uint64_t, float, LONG) override {
        m_zoomX = m_zoomY = getScale();
        m_beingCreated = false;
        return S_OK;
    }

    // --- common properties: the art part's place, angle and zoom -------------------------------
    HRESULT put_RectLeft(float x) override { return putRectSide(kp::DISPID_RectLeft, x); }
    HRESULT put_RectTop(float y) override { return putRectSide(kp::DISPID_RectTop, y); }
    HRESULT put_RotateAngle(float degrees) override {
        if (!std::isfinite(degrees)) return E_INVALIDARG;
        return kp::numerion::NotifiedPut(self(), kp::DISPID_RotateAngle, true, [&] {
            setRotateV(kp::art::truncToInt(degrees));
            m_rotation = float(-double(degrees) * kp::kPi / 180.0);
            return S_OK;
        });
    }
    HRESULT get_RotateAngle(float* v) override {
        if (!v) return E_POINTER;
        *v = float(getRotateV());
        return S_OK;
    }
    // The item scales uniformly: both puts set the zoom, which ignores values
    // outside 0.1 to 10.
    HRESULT put_XScale(float x) override { return putZoom(kp::DISPID_XScale, x); }
    HRESULT put_YScale(float y) override { return putZoom(kp::DISPID_YScale, y); }
    HRESULT get_XScale(float* v) override {
        if (!v) return E_POINTER;
        *v = float(getScale());
        return S_OK;
    }
    HRESULT get_YScale(float* v) override { return get_XScale(v); }
    HRESULT MapPropertyToPage(DISPID dispid, CLSID* page) override {
        return kp::numerion::MapTablePropertyToPage(T::dispatchTable().find(dispid) != nullptr, page);
    }
    HRESULT GetPropertyRange(DISPID, double* minimum, double* maximum, float* step) override {
        if (!minimum && !maximum && !step) return E_POINTER;
        return E_FAIL;
    }

    // --- fill clicks: the six slots stay empty unless a kind fills them -----------------------
    int32_t FindPickSlot(float x, float y) const {
        for (int32_t i = 0; i < kFillPickSlots; ++i)
            if (m_pickSlots[i].m_shape && KpHelperGeometry::ArtPathContains(m_pickSlots[i].m_shape, x - m_originX,
                                                                            y - m_originY))
                return i;
        return -1;
    }
    HRESULT QueryPropertyAt(float x, float y, const QString&, QString* name) override {
        return kp::numerion::FillRegionAtPoint(self(), x, y, name);
    }
    HRESULT ApplyProperty(const QString& name, const QString& brushType, const QString& parameter,
                          const QBrush* brush) override {
        return kp::numerion::ChangeFillRegion(self(), name, brushType, parameter, brush);
    }
    HRESULT CopyProperty(const QString& name, QString* shownName, QString* brushType, QString*,
                         QBrush* brush) override {
        return kp::numerion::FillRegionValue(self(), name, shownName, brushType, brush, QString());
    }

    // --- painting ------------------------------------------------------------------------------------------
    HRESULT PerformItemPaint(QPainter* graphics, float, float, float, float) override {
        if (!this->m_visible) return S_FALSE;
        if (!graphics) return E_POINTER;
        PaintItem(graphics);
        return S_OK;
    }
    HRESULT PaintThumbnailImage(QPainter* graphics, float, float, float, float) override {
        if (!graphics) return E_POINTER;
        PaintItem(graphics);
        return S_OK;
    }
    void PaintItem(QPainter* graphics) {
        const QPainter::RenderHints hints = graphics->renderHints();
        graphics->save();
        const QTransform world = graphics->worldTransform();
        const float surface[6] = {float(world.m11()), float(world.m12()), float(world.m21()),
                                  float(world.m22()), float(world.dx()),  float(world.dy())};
        GetArt()->InitArt2D(graphics, surface, kp::numerion::kArtSpaceWidth, kp::numerion::kArtSpaceHeight);
        graphics->setRenderHints(hints);
        drawObject(getCenterPointX(), getCenterPointY(), nullptr);
        if (!m_pickSlots[0].m_shape) PreparePickRegions();
        if (this->m_state == StateSelect) DrawControlHandles(graphics);
        graphics->restore();
        GetArt()->ReleaseArt2D();
    }
    // The green handle squares of a selected item: handle -1 plus each
    // control point's screen offset.
    virtual void DrawControlHandles(QPainter* graphics) {
        graphics->save();
        graphics->setRenderHint(QPainter::Antialiasing, false);
        const QPoint h = MoveHandle();
        for (int32_t i = 0; i < getControlCount(); ++i) {
            int32_t px = 0, py = 0;
            getControlEvent_A(i, &px, &py);
            graphics->fillRect(QRectF(h.x() + px - 6, h.y() + py - 6, 12, 12), QColor::fromRgba(0xFF008000u));
        }
        graphics->restore();
    }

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
            kp::numerion::ClearMissingFlips(*this, element);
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
    int32_t m_pickedControl = -1;
    bool m_firstMove = false;
    QPointF m_adjustPoint;

protected:
    QRectF boundRect() {
        QRectF r;
        GetBoundRect(&r);
        return r;
    }
    // Moves the item so that its screen rectangle's side takes the value.
    HRESULT putRectSide(DISPID dispid, float value) {
        if (!std::isfinite(value)) return E_INVALIDARG;
        this->refreshPosition();
        float& stored = dispid == kp::DISPID_RectLeft ? this->m_rectLeft : this->m_rectTop;
        if (std::fabs(double(value) - double(stored)) <= 1e-6) return E_FAIL;
        return kp::numerion::NotifiedPut(self(), dispid, true, [&] {
            const QPoint h = MoveHandle();
            const KpArtRect r = GetObjectRECT();
            if (dispid == kp::DISPID_RectLeft) SetMoveHandle(double(value) - r.left + h.x(), h.y());
            else SetMoveHandle(h.x(), double(value) - r.top + h.y());
            stored = value;
            return S_OK;
        });
    }
    // A zoom the art part does not take (outside 0.1 to 10) is refused.
    HRESULT putZoom(DISPID dispid, float value) {
        if (!std::isfinite(value) || !(value >= 0.1f && value <= 10.0f)) return E_INVALIDARG;
        return kp::numerion::NotifiedPut(self(), dispid, true, [&] {
            setScale(value);
            return S_OK;
        });
    }
    T& self() { return *static_cast<T*>(this); }

private:
    kp::numerion::MathAdjustmentsPart<CArtObject> m_adjustments{this};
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

    // No property of a whiteboard shape has a page.
    HRESULT MapPropertyToPage(DISPID, CLSID* page) override {
        if (!page) return E_POINTER;
        return E_FAIL;
    }

    kp::ComPtr<IUnknown> m_held;
    QString m_text;
    QPainterPath m_shapePath;
    int32_t m_shapeValue = 0;
};
