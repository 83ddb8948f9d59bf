// The solids with round parts and the intersecting planes: cylinder, cone
// and frustum of a cone (base circles drawn as axis-parallel ellipses whose
// vertical half-axis is a parameter of its own), sphere and half sphere (a
// circle, with its equator or the dome over a cutting plane and the
// section's ellipse), and two parallelograms sharing the edge O-H.
//
// KpRoundSolid holds the fields and does the geometry on the item data it
// is handed (SolidRecords, as the straight solids); KpRoundSolidArt<Frame>
// is the art object over a frame with the framework's item data;
// KpSolidCylinder<Frame> .. KpSolidIntersectingPlanes<Frame> name the kinds.
//
// Radii are used by magnitude. The front arc of an ellipse ends before its
// rightmost point, found by index. The cone keeps the extended-hatch switch
// it saw when it was initialised (3 or 4 records) for its whole life, so no
// build addresses a record the list lacks. Sphere and half sphere pair
// region 0 with record 4 (equator or section, inside the other, tested
// first), colour c2 and fill2, and region 1 with record 1 (disc or dome),
// c1 and fill1, in the pick slots and in the drawing alike.
#pragma once

#include "art/ArtInnerObj.h"
#include "art/ArtValues.h"
#include "plugins/mathematics/solids/KpSolidStraight.h"

#include <QPainter>
#include <QTransform>

namespace kp::solids {

enum class RoundKind { Cylinder, Cone, FrustumOfCone, Sphere, HalfSphere, IntersectingPlanes };

// The points of the ellipse path after its first one, up to and not
// including its rightmost point (the first entry of the largest x).
// Malloc'd, ended; `count` gets the number of points.
ArtVpath* FrontArc(const ArtVpath* ellipse, int32_t* count);

class KpRoundSolid {
public:
    explicit KpRoundSolid(RoundKind kind);
    KpRoundSolid(const KpRoundSolid&) = delete;
    KpRoundSolid& operator=(const KpRoundSolid&) = delete;

    RoundKind kind() const { return m_kind; }
    int32_t RecordCount() const;
    int32_t ControlCount() const;
    bool sphereLike() const { return m_kind == RoundKind::Sphere || m_kind == RoundKind::HalfSphere; }

    // Initial values, colour and point objects and region records. The cone
    // takes `extendHatch` as its record layout for good. True.
    bool Init(CArtInnerObj* owner, SolidRecords r, bool extendHatch);
    void Release(SolidRecords r);

    void SetControl(SolidRecords r, int32_t n, int32_t x, int32_t y);
    KpArtRect MinRect();
    void Serialize(KpArchive& ar);

    void BuildRegionPaths(SolidRecords r, CArt2D& art);
    bool GeometryChanged();
    void SetFillRegions(SolidRecords r, bool extendHatch);
    int32_t RegionFillState(int32_t n, bool extendHatch) const;
    void SetRegionFilled(int32_t n, int32_t value, bool extendHatch);
    // The drawing's first step: the fill records take their flags (sphere
    // and half sphere also their colours).
    void RefreshFaces(SolidRecords r, bool extendHatch);

    // The half sphere's section radius sqrt(r^2 - h^2); 0 when |h| >= |r|.
    double SectionRadius() const;
    // The frustum's top half-axis |a0 * a1 / b0| (0 for b0 = 0).
    int32_t FrustumTopAxis() const;
    // The cone's record layout: with the base as a fill region.
    bool coneHatch() const { return m_coneHatch; }

    // --- stored fields ----------------------------------------------------------
    int32_t m_width = 1; // linewidth
    int32_t m_mode = 0;  // linemode
    // Cylinder, cone: a (radius), b (vertical half-axis), h (height).
    int32_t m_a = 50, m_b = 25, m_h = 100;
    // Frustum of a cone: a0 (upper radius), a1 (lower vertical half-axis),
    // b0 (lower radius); its height is m_h.
    int32_t m_a0 = 60, m_a1 = 20, m_b0 = 90;
    // Sphere, half sphere: r; b is m_b (10), the half sphere's plane height m_h (0).
    int32_t m_r = 50;
    // Cylinder, cone, frustum: color / IsFill (side), color1 / isfill1 (top or base).
    IColor* m_color = nullptr;
    IColor* m_color1 = nullptr;
    int32_t m_isFill = 0, m_isfill1 = 0;
    // Sphere, half sphere, planes: c1 / fill1, c2 / fill2.
    IColor* m_c1 = nullptr;
    IColor* m_c2 = nullptr;
    int32_t m_fill1 = 0, m_fill2 = 0;
    // Planes: A, B and H relative to the common vertex O.
    IPoint* m_pa = nullptr;
    IPoint* m_pb = nullptr;
    IPoint* m_ph = nullptr;
    IColor* m_lineColor = nullptr;
    KpArtRect m_box;

private:
    struct Saved {
        int32_t width = -1, mode = 0, p[6] = {};
    };
    Saved current() const;
    void resetValues();
    void placeHandles(SolidRecords r, int32_t only = -1, bool xOnly = false, bool yOnly = false);
    bool handlePoint(int32_t n, KpArtPoint* out) const;
    void planesPaths(SolidRecords r, CArt2D& art);
    void spherePaths(SolidRecords r, CArt2D& art);
    void halfSpherePaths(SolidRecords r, CArt2D& art);
    void ellipseSolidPaths(SolidRecords r, CArt2D& art);

    RoundKind m_kind;
    bool m_coneHatch = false;
    Saved m_saved;
};

template <class Frame>
class KpRoundSolidArt : public Frame {
public:
    explicit KpRoundSolidArt(RoundKind kind) : m_solid(kind) {}
    ~KpRoundSolidArt() override { m_solid.Release(records()); }

    SolidRecords records() {
        return {this->m_originX, this->m_originY, this->m_fillRegions, this->m_controlX, this->m_controlY,
                this->m_pickSlots};
    }
    virtual bool ExtendHatchOn() { return m_extendHatch; }
    bool m_extendHatch = false;

    bool initObject() override {
        const bool hatch = ExtendHatchOn();
        KpRoundSolid probe(m_solid.kind());
        this->m_fillRegions.resize(size_t(m_solid.kind() == RoundKind::Cone ? (hatch ? 4 : 3) : probe.RecordCount()));
        this->InitFillRegions();
        return m_solid.Init(this, records(), hatch);
    }
    int32_t getControlCount() override { return m_solid.ControlCount(); }
    void setControlEvent(int32_t n, int32_t x, int32_t y) override { m_solid.SetControl(records(), n, x, y); }
    KpArtRect getMinRect() override { return m_solid.MinRect(); }
    void serialize(KpArchive& ar) override { m_solid.Serialize(ar); }
    // The paint step. Over the maths item base, whose painting draws the
    // regions itself right after this step, only the faces are refreshed
    // (painting them here too drew the solid twice, the second time through
    // the item matrix the first left on the painter).
    bool drawObject(int32_t, int32_t, KpArtRect*) override {
        if constexpr (requires(Frame& f, QPainter* p) { f.PaintItem(p); })
            m_solid.RefreshFaces(records(), ExtendHatchOn());
        else
            Paint(this->GetArtGraphics());
        return true;
    }
    void Paint(QPainter* painter) {
        m_solid.RefreshFaces(records(), ExtendHatchOn());
        this->DrawFillRegions(painter);
    }
    // The centre dot (record 5 of sphere and half sphere) is drawn at the
    // placed centre without the item's rotation and zoom: radius 2 always.
    void OnBeginFillRegion(int32_t region) override {
        if (region != 5 || !m_solid.sphereLike() || this->m_fillRegions.size() < 6) return;
        const QPointF origin(this->m_originX, this->m_originY);
        const QPointF d = this->m_matrix.map(origin) - origin;
        // A frame without a region matrix of its own paints every region
        // through the item matrix.
        if constexpr (requires(Frame& f) { f.SetRegionMatrix(QTransform()); })
            this->SetRegionMatrix(QTransform::fromTranslate(d.x(), d.y()));
    }

    void UpdateFillRegions() override { m_solid.BuildRegionPaths(records(), *this->GetArt()); }
    bool IsGeometryChanged() override { return m_solid.GeometryChanged(); }
    void PreparePickRegions() override { m_solid.SetFillRegions(records(), ExtendHatchOn()); }
    int32_t GetRegionFillState(int32_t n) override { return m_solid.RegionFillState(n, ExtendHatchOn()); }
    void SetRegionFillState(int32_t n, int32_t v) override { m_solid.SetRegionFilled(n, v, ExtendHatchOn()); }

    KpRoundSolid m_solid;
};

#define KP_ROUND_SOLID(Name, Kind)                                                                                   \
    template <class Frame = KpSolidFrame>                                                                           \
    class Name : public KpRoundSolidArt<Frame> {                                                                    \
    public:                                                                                                          \
        Name() : KpRoundSolidArt<Frame>(RoundKind::Kind) {}                                                          \
    };
KP_ROUND_SOLID(KpSolidCylinder, Cylinder)
KP_ROUND_SOLID(KpSolidCone, Cone)
KP_ROUND_SOLID(KpSolidFrustumOfCone, FrustumOfCone)
KP_ROUND_SOLID(KpSolidSphere, Sphere)
KP_ROUND_SOLID(KpSolidHalfSphere, HalfSphere)
KP_ROUND_SOLID(KpSolidIntersectingPlanes, IntersectingPlanes)
#undef KP_ROUND_SOLID

} // namespace kp::solids
