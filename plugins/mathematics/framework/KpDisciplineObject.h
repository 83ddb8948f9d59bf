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
// in KpDisciplineStorage.h) and call the art part's as CArtInnerObj::FromXmlElement.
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
#include "plugins/mathematics/framework/KpPaintedLayer.h"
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

    CDisciplineObject() { kp::numerion::TouchMathKindRegistration<T>(); }
    ~CDisciplineObject() override { DestroyItem(); }

    // Copies: a plane figure's are new items of its own type read from its
    // stored text; the solids and plots give their own, other classes none.
    HRESULT Clone(float dx, float dy, IKpPrimitiveItem** copy) override {
        if constexpr (kp::numerion::CopiesThroughStoredText<T>())
            return kp::numerion::CopyThroughStoredText(this, this->m_typeName, false, Left, dx, dy, copy);
        if (copy) *copy = nullptr;
        return E_NOTIMPL;
    }
    HRESULT Mirror(DirectionType type, float xr, float yr, IKpPrimitiveItem** copy) override {
        if constexpr (kp::numerion::CopiesThroughStoredText<T>())
            return kp::numerion::CopyThroughStoredText(this, this->m_typeName, true, type, xr, yr, copy);
        if (copy) *copy = nullptr;
        return E_NOTIMPL;
    }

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
    bool InitFillRegions();
    // Frees every record's shape (before the kind computes new ones).
    void ClearFillRegionBuffers();
    // Paints the regions on the graphics bound to the art part.
    bool DrawFillRegions() { return DrawFillRegions(GetArtGraphics()); }
    bool DrawFillRegions(QPainter* painter);
    // Called from OnBeginFillRegion: the region being painted goes through
    // this matrix in place of the item matrix (the next region has the item
    // matrix again).
    void SetRegionMatrix(const QTransform& m) { m_regionMatrix = m; }
    // The drawing of the kinds whose region 1 shows their fill flag (the arc
    // sector, the rectangle, the ellipse, the parallelogram): region 1's
    // filled byte takes the flag, the regions are painted. True.
    bool DrawFilledRegionOne(int32_t fillFlag);
    // The first pick slot (0 to 5) whose shape the canvas point touches: the
    // point mapped by the inverse item matrix, less the item origin. -1 for
    // none, and for an item matrix that cannot be inverted.
    int32_t FindPickSlot(float canvasX, float canvasY) const;
    // Gives back the regions' colour objects (each distinct one once), the
    // region paths and the shapes. A second release finds nothing to free.
    void ReleaseFillData();
    void ClearFillData() { ReleaseFillData(); }
    // The destructor body of the discipline classes that keep no values of
    // their own.
    void DestroyItem() { ClearFillData(); }

    // The path a region was last painted with (null before), for picking.
    const QPainterPath* RegionPath(size_t i) const;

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
                             SaveFileOption option) override;
    // The common first step of every discipline kind's reader. S_FALSE when
    // the item came from the legacy "artobject" archive (the kind reads none
    // of its own attributes then), else S_OK.
    HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) override;

    // --- transforms (IKpTransform) --------------------------------------------------------
    // A locked item refuses every transform. A factor, angle or offset that
    // is not finite, and a transform that would leave the item matrix not
    // invertible or not finite, is refused (E_INVALIDARG) with nothing changed.
    HRESULT BeginTransform(TransformType, LONG) override { return this->m_lockIn ? S_FALSE : S_OK; }
    HRESULT EndTransform(TransformType, LONG) override { return this->m_lockIn ? S_FALSE : S_OK; }
    HRESULT Translate(float dx, float dy, int32_t update) override;
    HRESULT Scale(float cx, float cy, float sx, float sy, int32_t update) override;
    HRESULT Rotate(float cx, float cy, float angle, int32_t update) override;
    // A mirror about the bounds' own centre line, or (not in place) about
    // x = xr or y = yr. The area repainted is the bounds before.
    HRESULT Flip(VARIANT_BOOL horizontal, VARIANT_BOOL inPlace, float xr, float yr, int32_t update) override;
    HRESULT GetTransformFlag(VARIANT_BOOL* flag) override;

    // The bounding rectangle of the bound points under the item matrix, at
    // least 2 wide and high.
    QRectF ItemBounds();

    // --- picking (IKpPickOperation) ---------------------------------------------------------
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) override;
    // In the bounds, and on a line region (widened by the item pen, at least
    // 10) or inside an area region's box; the whole box when the kind asks.
    HRESULT HitTest(float x, float y, VARIANT_BOOL* result) override;

    // --- adjusters (IKpAdjustments, through Adjustments() and QueryInterface) ---------------
    IKpAdjustments* Adjustments() { return &m_adjustments; }
    HRESULT queryInterfaceFallback(const IID& iid, void** out) { return m_adjustments.Answer(iid, out); }
    HRESULT GetAdjusterCount(int32_t* count);
    // The first control point within 10 pixels both ways of (x, y) on the canvas.
    HRESULT FindAdjuster(float x, float y, int32_t* index);
    HRESULT StartAdjust(int32_t /*flags*/, float x, float y, int32_t /*reserved*/);
    // Moves control point `index` by (dx, dy) on the canvas. E_INVALIDARG for
    // an index that names no control point, E_FAIL for an item matrix that
    // cannot be inverted (nothing changes).
    HRESULT Adjust(int32_t index, float dx, float dy, int32_t update);
    HRESULT EndAdjust(int32_t, float, float, int32_t);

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
    // (selected) the control-point handles. On a raster image a painting
    // that is met again unchanged is kept as a layer and later placed
    // (KpPaintedLayer.h).
    void PaintItem(QPainter* graphics) {
        using kp::numerion::PaintedLayer;
        if (PaintedLayer::Accepts(*graphics)) {
            kp::numerion::PaintKey key;
            if (PaintKeyOf(*graphics, key)) {
                switch (m_paintedLayer.Next(key.value())) {
                case PaintedLayer::Step::Show:
                    PreparePickRegions();
                    m_paintedLayer.Show(*graphics);
                    return;
                case PaintedLayer::Step::Record: {
                    const QRect area = kp::numerion::LayerArea(graphics->worldTransform(), PaintedShapesBounds());
                    if (QPainter* layer = m_paintedLayer.Begin(*graphics, area)) {
                        PaintDirectly(layer);
                        if (m_paintedLayer.End()) {
                            m_paintedLayer.Show(*graphics);
                            return;
                        }
                    }
                    break;
                }
                case PaintedLayer::Step::Direct: break;
                }
            }
        }
        PaintDirectly(graphics);
    }
    // Adds to the key what the kind's paint step draws itself (its labels)
    // and answers whether the key then holds everything its painting
    // depends on; a kind that does not answer is always painted directly.
    virtual bool AddPaintKey(kp::numerion::PaintKey& /*key*/) { return false; }
    // The key of the painting onto the graphics: the kind's part, then the
    // paint step run without a painter (it sets the regions' flags), the
    // regions rebuilt when the geometry changed, the item's placement,
    // handles and every region. False when the painting cannot be kept.
    bool PaintKeyOf(QPainter& graphics, kp::numerion::PaintKey& key) {
        if (m_fillRegions.empty() || !AddPaintKey(key)) return false;
        const QTransform world = graphics.worldTransform();
        const float surface[6] = {float(world.m11()), float(world.m12()), float(world.m21()),
                                  float(world.m22()), float(world.dx()),  float(world.dy())};
        GetArt()->InitArt2D(nullptr, surface, kp::numerion::kArtSpaceWidth, kp::numerion::kArtSpaceHeight);
        drawObject(0, 0, nullptr);
        GetArt()->ReleaseArt2D();
        if (IsGeometryChanged()) UpdateFillRegions();
        key.addPlacement(world);
        key.add(int32_t(graphics.renderHints()));
        const QTransform& m = this->m_matrix;
        const double placement[] = {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()};
        key.add(placement);
        const float item[] = {m_originX, m_originY, this->m_factor};
        key.add(item);
        const int32_t flags[] = {int32_t(this->m_state), m_intelligent, m_outlineStyleA, m_outlineStyleB,
                                 int32_t(m_controlX.size()), int32_t(m_controlY.size())};
        key.add(flags);
        for (const QList<int32_t>* list : {&m_controlX, &m_controlY})
            if (!list->isEmpty()) key.addBytes(list->constData(), size_t(list->size()) * sizeof(int32_t));
        for (const FillRegion& r : m_fillRegions) {
            const int32_t record[] = {r.m_outlineWidth, r.m_linkedControlPoint, r.m_active, r.m_bandX1, r.m_bandY1,
                                      r.m_bandX2, r.m_bandY2, r.m_conditional, r.m_filled, r.m_color != nullptr};
            key.add(record);
            key.add(r.m_shape);
            if (r.m_color && !key.add(*r.m_color)) return false;
        }
        return true;
    }
    // The canvas box of the region shapes (what the painting draws; the
    // labels and handles stand beside them).
    QRectF PaintedShapesBounds() const {
        double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
        for (const FillRegion& r : m_fillRegions)
            for (const ArtVpath* p = r.m_shape; p && p->code != ART_END; ++p) {
                left = std::min(left, p->x), right = std::max(right, p->x);
                top = std::min(top, p->y), bottom = std::max(bottom, p->y);
            }
        if (!(left <= right && top <= bottom)) return QRectF();
        return this->m_matrix.mapRect(QRectF(QPointF(left, top), QPointF(right, bottom)).translated(m_originX, m_originY));
    }
    void PaintDirectly(QPainter* graphics) {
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
        // An item of the same type name made by another class is not read:
        // only this class answers its own dual interface.
        if (!kp::query<I>(other)) return S_OK;
        void* object = nullptr;
        other->GetCOMObj(&object);
        if (!object) return S_OK;
        T* source = static_cast<T*>(object);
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
    // The painting kept for the next paints (PaintItem).
    kp::numerion::PaintedLayer m_paintedLayer;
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

// The base's facets, each in a file of its own.
#include "plugins/mathematics/framework/KpDisciplineFillRegions.h"
#include "plugins/mathematics/framework/KpDisciplineStorage.h"
#include "plugins/mathematics/framework/KpDisciplineTransforms.h"
#include "plugins/mathematics/framework/KpDisciplinePicking.h"
#include "plugins/mathematics/framework/KpDisciplineAdjusters.h"

// The art-object bases of the formula item and the whiteboard shapes.
#include "plugins/mathematics/framework/KpArtObject.h"
