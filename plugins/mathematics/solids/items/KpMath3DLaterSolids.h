// The four later solids as maths items: the tetrahedron with four free
// corners (CKpMath3DTetrahedral) and the multi-surface pyramid, prism and
// frustum of a pyramid with 3 to 14 base sides (CKpMath3DMultiSurfacePyramid,
// CKpMath3DMultiSurfacePrism, CKpMath3DMultiSurfaceFrustumofPrism), each on
// the discipline item base over its geometry (KpSolidTetrahedron.h,
// KpSolidMultiSurface.h).
//
// Their own properties: 5201 linemode, 5202 color (fill), 5203 IsFill,
// 5204 lineColor (hidden), 5205 sideNum (the multi-surface solids). The
// property map (what a property bag save writes, under these names) holds the
// extent, the shared item properties and these five under their stored names.
// Regions: the faces, then the visible and the hidden edges (tetrahedron 6
// records: faces 0-3, edges 4 and 5; pyramid 17: faces 0 to N, edges 15 and
// 16; prism and frustum 18: faces 0 to N+1, edges 16 and 17). Hidden edges
// are always dotted; the visible ones take the line style.
#pragma once

#include "interfaces/KpPropertyBrowsing.h"
#include "plugins/mathematics/framework/KpDisciplineObject.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "plugins/mathematics/plane/KpPlaneItem.h"
#include "plugins/mathematics/solids/KpSolidCopy.h"
#include "plugins/mathematics/solids/KpSolidMultiSurface.h"
#include "plugins/mathematics/solids/KpSolidProject.h"
#include "plugins/mathematics/solids/KpSolidTetrahedron.h"

#include <QList>
#include <QPolygonF>
#include <QString>

#include <span>
#include <utility>

namespace kp::solids {

// One entry of the later solids' property map.
struct LaterSolidMapEntry {
    const char16_t* name;
    // DISPID_UNKNOWN for the two extent data entries "_cx" and "_cy".
    DISPID dispid;
};
// The map in its order; the tetrahedron's ends with 5204.
std::span<const LaterSolidMapEntry> LaterSolidPropertyMap(bool withSides);

// What a property bag save writes: each map name with its value.
using SolidPropertyBag = QList<std::pair<QString, KpVariant>>;

// The browsing answers the four classes share: the stored texts of the line
// styles (what the display string shows), their captions in the list, the
// item names (the string table's, empty for these tools).
QString LaterSolidLineModeText(int32_t mode);
QString LaterSolidLineModeCaption(int32_t mode);
QString LaterSolidName(int32_t toolId);
HRESULT LaterSolidDisplayName(bool withSides, DISPID dispid, QString* name);
HRESULT LaterSolidPredefinedStrings(DISPID dispid, CALPOLESTR* strings, CADWORD* cookies);

// Edges and faces as art paths (malloc'd): open polylines, or closed rings.
ArtVpath* PolylinesPath(const QList<QPolygonF>& lines);
ArtVpath* RingsPath(const QPolygonF& ring);

// The base of the four classes: the five properties, browsing, the map and
// its bag save, the face regions and click-to-fill. T gives LineWidth(),
// LineMode(), FillFlag() (int32_t&), kWithSides and, with sides, Sides().
template <class T, class I>
class CKpMath3DLaterSolid : public CDisciplineObject<T, I> {
public:
    using Discipline = CDisciplineObject<T, I>;
    enum : DISPID { DispLineMode = 5201, DispColor, DispIsFill, DispLineColor, DispSideNum };

    static const kp::DispatchTable<T>& dispatchTable() {
        static const kp::DispatchTable<T> table = [] {
            kp::DispatchTable<T> t;
            T::AddItemProperties(t);
            using B = CKpMath3DLaterSolid;
            t.property(DispLineMode, u"linemode", &B::get_linemode, &B::put_linemode)
                .property(DispColor, u"color", &B::get_color, &B::put_color)
                .property(DispIsFill, u"IsFill", &B::get_IsFill, &B::put_IsFill)
                .property(DispLineColor, u"lineColor", &B::get_lineColor, &B::put_lineColor);
            if constexpr (T::kWithSides) t.property(DispSideNum, u"sideNum", &B::get_sideNum, &B::put_sideNum);
            return t;
        }();
        return table;
    }

    // --- properties ---------------------------------------------------------------------------
    HRESULT get_linemode(int32_t* v) { return give(v, self().LineMode()); }
    HRESULT put_linemode(int32_t v) { return this->PutSharedInt(DispLineMode, self().LineMode(), v); }
    HRESULT get_color(IKpColor** v) { return this->GetSharedColor(m_fillColor, v); }
    HRESULT put_color(IKpColor* v) { return this->PutSharedColor(DispColor, m_fillColor, v); }
    HRESULT get_IsFill(VARIANT_BOOL* v) { return give(v, VARIANT_BOOL(self().FillFlag() ? VARIANT_TRUE : VARIANT_FALSE)); }
    HRESULT put_IsFill(VARIANT_BOOL v) {
        int32_t& f = self().FillFlag();
        if ((f != 0) == (v != 0)) return E_FAIL;
        return kp::numerion::NotifiedPut(self(), DispIsFill, true, [&] {
            f = v ? 1 : 0;
            return S_OK;
        });
    }
    HRESULT get_lineColor(IKpColor** v) { return this->GetSharedColor(m_lineColor, v); }
    HRESULT put_lineColor(IKpColor* v) { return this->PutSharedColor(DispLineColor, m_lineColor, v); }
    HRESULT get_sideNum(int32_t* v) {
        if constexpr (T::kWithSides) return give(v, self().Sides());
        return DISP_E_MEMBERNOTFOUND;
    }
    // An unchanged count answers E_FAIL; a count the faces cannot hold (below
    // 3, above 14) E_INVALIDARG, before any sink is asked.
    HRESULT put_sideNum(int32_t v) {
        if constexpr (T::kWithSides) {
            if (v == self().Sides()) return E_FAIL;
            if (v < kMinSides || v > kMaxSides) return E_INVALIDARG;
            return kp::numerion::NotifiedPut(self(), DispSideNum, true, [&] {
                self().Sides() = v;
                self().OnSidesPut();
                return S_OK;
            });
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    // --- browsing -----------------------------------------------------------------------------
    // The stored text of the current line style (S_FALSE for any other
    // property, and for a style outside 0 to 3).
    HRESULT GetDisplayString(DISPID dispid, QString* text) override {
        if (!text) return E_POINTER;
        text->clear();
        if (dispid != DispLineMode) return S_FALSE;
        KpVariant value;
        DISPPARAMS none;
        if (dispatchTable().invoke(self(), dispid, GUID_NULL, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr) !=
            S_OK)
            return S_FALSE;
        const std::optional<int32_t> mode = value.toInt32();
        if (!mode || *mode < 0 || *mode > 3) return S_FALSE;
        *text = LaterSolidLineModeText(*mode);
        return S_OK;
    }
    // A property of the map: the null page and S_OK; anything else the null
    // page and E_INVALIDARG.
    HRESULT MapPropertyToPage(DISPID dispid, CLSID* page) override {
        if (!page) return E_POINTER;
        *page = CLSID{};
        for (const LaterSolidMapEntry& e : LaterSolidPropertyMap(T::kWithSides))
            if (e.dispid != DISPID_UNKNOWN && e.dispid == dispid) return S_OK;
        return E_INVALIDARG;
    }
    HRESULT GetPredefinedStrings(DISPID dispid, CALPOLESTR* strings, CADWORD* cookies) override {
        return LaterSolidPredefinedStrings(dispid, strings, cookies);
    }
    HRESULT GetPredefinedValue(DISPID, DWORD cookie, KpVariant* value) override {
        if (!value) return E_POINTER;
        if (cookie > 3) return E_INVALIDARG;
        *value = KpVariant(int32_t(cookie));
        return S_OK;
    }
    HRESULT SetLocaleID(LCID) override { return S_OK; }
    HRESULT Reserved1() override { return E_FAIL; }
    HRESULT Reserved2() override { return E_FAIL; }
    HRESULT GetPropertyDisplayName(DISPID dispid, QString* name) override {
        return LaterSolidDisplayName(T::kWithSides, dispid, name);
    }
    // With an icon list every value is 0.
    HRESULT GetPredefinedStringsWithIcons(DISPID dispid, CALPOLESTR* strings, CADWORD* cookies,
                                          QList<intptr_t>* icons) override {
        const HRESULT hr = GetPredefinedStrings(dispid, strings, cookies);
        if (icons) {
            icons->clear();
            if (hr == S_OK) icons->fill(0, strings->elems.size());
        }
        return hr;
    }
    // sideNum 3 to 14 by 1; the tetrahedron has no range.
    HRESULT GetPropertyRange(DISPID dispid, double* minimum, double* maximum, float* step) override {
        if (!T::kWithSides) return E_NOTIMPL;
        if (!minimum && !maximum && !step) return E_POINTER;
        if (dispid != DispSideNum) return E_FAIL;
        if (minimum) *minimum = 3.0;
        if (maximum) *maximum = 14.0;
        if (step) *step = 1.0f;
        return S_OK;
    }
    HRESULT CreatePropertyValue(DISPID dispid, IUnknown** value) override {
        if (!value) return E_POINTER;
        *value = nullptr;
        if (dispid != DispColor && dispid != DispLineColor) return E_FAIL;
        return kp::plane::FreshValue(kp::numerion::kValueColor, value);
    }
    HRESULT Reserved3() override { return S_OK; }
    HRESULT Reserved4() override { return S_OK; }
    // The display text of a predefined value: the line styles' captions.
    QString PredefinedValueText(DISPID dispid, int32_t value) const {
        return dispid == DispLineMode ? LaterSolidLineModeCaption(value) : QString();
    }

    // --- property bag -------------------------------------------------------------------------
    // Writes every entry of the map under its name, the values read through
    // the item's own dispatch; with clearDirty a successful save clears the
    // needs-saving mark.
    HRESULT SavePropertyBag(SolidPropertyBag* bag, bool clearDirty) {
        if (!bag) return E_POINTER;
        const QRectF box = this->ItemBounds();
        for (const LaterSolidMapEntry& e : LaterSolidPropertyMap(T::kWithSides)) {
            const QString name = QString::fromUtf16(e.name);
            if (e.dispid == DISPID_UNKNOWN) {
                const double extent = name == u"_cx" ? box.width() : box.height();
                bag->append({name, KpVariant::fromUI4(uint32_t(std::clamp(extent, 0.0, 4294967295.0)))});
                continue;
            }
            KpVariant value;
            DISPPARAMS none;
            const HRESULT hr =
                dispatchTable().invoke(self(), e.dispid, GUID_NULL, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
            if (FAILED(hr)) return hr;
            bag->append({name, value});
        }
        if (clearDirty) this->m_requiresSave = false;
        return S_OK;
    }
    HRESULT InitNewPropertyBag() {
        this->m_requiresSave = true;
        return S_OK;
    }

    // --- regions and click-to-fill ---------------------------------------------------------
    // Faces filled in the fill colour while the fill flag is set; the edges
    // in the line colour.
    bool drawObject(int32_t, int32_t, KpArtRect*) override {
        const int32_t faces = self().FaceRecords();
        for (int32_t i = 0; i < faces && size_t(i) < this->m_fillRegions.size(); ++i) {
            FillRegion& r = this->m_fillRegions[size_t(i)];
            r.m_outlineWidth = 0;
            r.m_color = m_fillColor;
            r.m_conditional = true;
            r.m_filled = self().FillFlag() != 0;
        }
        return true;
    }
    // Nothing is drawn but the regions and handles: the base's key holds
    // all the painting depends on.
    bool AddPaintKey(kp::numerion::PaintKey&) override { return true; }
    // The first six faces, each with the fill colour.
    void PreparePickRegions() override {
        const int32_t faces = self().FaceRecords();
        for (int32_t i = 0; i < kFillPickSlots; ++i) {
            if (i < faces && size_t(i) < this->m_fillRegions.size() && this->m_fillRegions[size_t(i)].m_shape)
                this->m_pickSlots[i] = FillPickSlot{this->m_fillRegions[size_t(i)].m_shape, m_fillColor};
            else
                this->m_pickSlots[i] = FillPickSlot{};
        }
    }
    int32_t GetRegionFillState(int32_t) override { return this->GetSingleFillFlag(self().FillFlag()); }
    void SetRegionFillState(int32_t, int32_t state) override { this->SetSingleFillFlag(self().FillFlag(), state); }

    // Copies go through the item's stored text (the solids' one copy body).
    HRESULT Clone(float dx, float dy, IKpPrimitiveItem** copy) override {
        return kp::solids::CloneSolid(self(), dx, dy, copy);
    }
    HRESULT Mirror(DirectionType direction, float x, float y, IKpPrimitiveItem** copy) override {
        return kp::solids::MirrorSolid(self(), direction, x, y, copy);
    }

    IColor* m_fillColor = nullptr;
    IColor* m_lineColor = nullptr;

protected:
    // Sizes the region table and gives the records their colours: faces the
    // fill colour (area, shown while filled), the edge records the line
    // colour and width 1.
    void initRegions(int32_t records, int32_t faces) {
        if (!m_fillColor) m_fillColor = this->CreateColorValue();
        if (!m_lineColor) m_lineColor = this->CreateColorValue();
        setArgb(m_fillColor, 0, 0, 255, 143);
        setArgb(m_lineColor, 0, 0, 0, 255);
        this->m_fillRegions.assign(size_t(records), FillRegion{});
        this->InitFillRegions();
        for (int32_t i = 0; i < records; ++i) {
            FillRegion& r = this->m_fillRegions[size_t(i)];
            const bool face = i < faces;
            r.m_color = face ? m_fillColor : m_lineColor;
            r.m_outlineWidth = face ? 0 : 1;
            r.m_conditional = face;
            r.m_filled = face && self().FillFlag() != 0;
        }
    }
    // The edge records' shapes: the visible edges dashed by the line style
    // (solid for 0), the hidden ones dotted.
    void setEdgeShapes(int32_t visibleRecord, int32_t hiddenRecord, const QList<QPolygonF>& visible,
                       const QList<QPolygonF>& hidden) {
        auto& regions = this->m_fillRegions;
        if (size_t(std::max(visibleRecord, hiddenRecord)) >= regions.size()) return;
        CArt2D& art = *this->GetArt();
        ArtVpath* shown = PolylinesPath(visible);
        ArtVpath* behind = PolylinesPath(hidden);
        std::free(regions[size_t(visibleRecord)].m_shape);
        std::free(regions[size_t(hiddenRecord)].m_shape);
        regions[size_t(visibleRecord)].m_shape = VisibleOutline(art, shown, self().LineWidth(), self().LineMode());
        regions[size_t(hiddenRecord)].m_shape = HiddenOutline(art, behind, self().LineWidth());
        std::free(shown);
        std::free(behind);
    }
    void setFaceShapes(const QList<QPolygonF>& faces) {
        auto& regions = this->m_fillRegions;
        for (qsizetype i = 0; i < faces.size() && size_t(i) < regions.size(); ++i) {
            std::free(regions[size_t(i)].m_shape);
            regions[size_t(i)].m_shape = RingsPath(faces[i]);
        }
    }
    static void setArgb(IColor* c, int r, int g, int b, int a) {
        if (!c) return;
        c->setr(r);
        c->setg(g);
        c->setb(b);
        c->seta(a);
    }
    using CDisciplineObject<T, I>::give;
    T& self() { return *static_cast<T*>(this); }
};

} // namespace kp::solids


// The tetrahedron: corners P1 to P4 (handles 0 to 3, item-local integers).
class CKpMath3DTetrahedral
    : public kp::solids::CKpMath3DLaterSolid<CKpMath3DTetrahedral, kp::numerion::KindInterface<u"KpMath3DTetrahedral">> {
public:
    static constexpr bool kWithSides = false;
    enum Region { Faces = 4, VisibleEdges = 4, HiddenEdges = 5, RegionCount = 6 };

    CKpMath3DTetrahedral();
    ~CKpMath3DTetrahedral() override;

    bool initObject() override;
    void releaseObject() override;
    int32_t getControlCount() override { return 4; }
    void setControlEvent(int32_t n, int32_t x, int32_t y) override;
    void getControlEvent(int32_t n, int32_t* x, int32_t* y) override;
    KpArtRect getMinRect() override;
    void serialize(KpArchive&) override {}
    void UpdateFillRegions() override;
    bool IsGeometryChanged() override;
    HRESULT get_Name(QString* name) override;
    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;

    int32_t& LineWidth() { return m_width; }
    int32_t& LineMode() { return m_mode; }
    int32_t& FillFlag() { return m_fill; }
    int32_t FaceRecords() const { return Faces; }
    kp::solids::TetraCorners Corners() const;
    void SetCorner(int32_t n, const QPoint& p);

    int32_t m_width = 1, m_mode = 0, m_fill = 0;
    IPoint* m_corner[4] = {};
    // The values at the last rebuild.
    kp::solids::TetraCorners m_cornerCopy{};
    int32_t m_widthCopy = -1, m_modeCopy = 0;
    KpArtRect m_minRect{};
    // The last rebuild's edges (for tests).
    kp::solids::TetraEdges m_edges;

private:
    void publish(int32_t n);
};

// The three multi-surface solids over their geometry.
template <class T, class I, kp::solids::MultiSurfaceKind Kind>
class CKpMath3DMultiSurfaceItem : public kp::solids::CKpMath3DLaterSolid<T, I> {
public:
    static constexpr bool kWithSides = true;
    using Discipline = CDisciplineObject<T, I>;
    CKpMath3DMultiSurfaceItem() : m_solid(Kind) {}

    bool initObject() override;
    void releaseObject() override;
    int32_t getControlCount() override { return 2; }
    void setControlEvent(int32_t n, int32_t x, int32_t y) override;
    void getControlEvent(int32_t n, int32_t* x, int32_t* y) override;
    KpArtRect getMinRect() override { return m_solid.MinRect(); }
    void serialize(KpArchive&) override {}
    void UpdateFillRegions() override;
    bool IsGeometryChanged() override { return m_solid.GeometryChanged(); }
    HRESULT get_Name(QString* name) override;
    HRESULT CreateStart(float x, float y, uint64_t time, float pressure, LONG flags) override;
    HRESULT CreateDrag(float x, float y, uint64_t time, float pressure, LONG flags) override;
    HRESULT CreateEnd(float x, float y, uint64_t time, float pressure, LONG flags) override;
    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;

    int32_t& LineWidth() { return m_solid.m_width; }
    int32_t& LineMode() { return m_solid.m_mode; }
    int32_t& FillFlag() { return m_solid.m_fill; }
    int32_t& Sides() { return m_solid.m_sides; }
    int32_t FaceRecords() const { return m_solid.FaceCount(); }
    // The prism publishes its handles and rebuilds its bounds at once; the
    // others take the count at the next update.
    void OnSidesPut();
    // Control-point entries from the handles and the item origin.
    void publish();

    kp::solids::KpMultiSurfaceSolid m_solid;
    // The handles as value objects, for the stored form.
    IPoint* m_point[2] = {};
    // Whether the last update built the shapes (tests).
    bool m_lastUpdateOk = false;

private:
    void notifyCanvas();
};

#define KP_MULTI_SURFACE_CLASS(Class, Kind, Type, Tool)                                                              \
    class Class                                                                                                      \
        : public CKpMath3DMultiSurfaceItem<Class, kp::numerion::KindInterface<Type>, kp::solids::MultiSurfaceKind::Kind> { \
    public:                                                                                                          \
        static constexpr int32_t kToolId = Tool;                                                                     \
        Class();                                                                                                     \
        ~Class() override;                                                                                           \
    };
KP_MULTI_SURFACE_CLASS(CKpMath3DMultiSurfacePyramid, Pyramid,
                       u"KpMath3DMultiSurfacePyramid", 33924)
KP_MULTI_SURFACE_CLASS(CKpMath3DMultiSurfacePrism, Prism, u"KpMath3DMultiSurfacePrism",
                       33923)
KP_MULTI_SURFACE_CLASS(CKpMath3DMultiSurfaceFrustumofPrism, Frustum,
                       u"KpMath3DMultiSurfaceFrustumofPrism", 33922)
#undef KP_MULTI_SURFACE_CLASS
