// The straight-edged solids: the pyramid (a right pyramid on an a x b base,
// apex over the base centre), the prism (a x b base, height h), the cube
// (edge a) and the frustum of a prism (top face the base scaled by a
// ratio), all in the fixed solid view.
//
// KpStraightSolid holds a solid's stored fields and does its geometry on the
// item data it is handed (SolidRecords): vertices, face rings, edge
// outlines, handles and their drags, the outline box, the pick slots, fill
// states and the archive. KpStraightSolidArt<Frame> is the art object over a
// frame that has the framework's item data and operations (KpSolidFrame, or
// the discipline item base); KpSolidPyramid<Frame> .. KpSolidFrustumOfPrism
// name the four kinds.
//
// Handle drags: the edge handles (0 and 1, the cube's 0) and the rotate
// handle move their parameter by the change of the rule's value from where
// the handle was grabbed (its stored position), so a press and release
// without moving leaves the solid as it was; the height handle, once moved
// off the point where it was grabbed, sets h = -y for a drag above the base
// centre, as a write of h does.
#pragma once

#include "art/ArtInnerObj.h"
#include "art/ArtValues.h"
#include "art/KpArchive.h"
#include "plugins/mathematics/framework/KpFillRegion.h"
#include "plugins/mathematics/framework/KpValueManager.h"
#include "plugins/mathematics/solids/KpSolidFrame.h"
#include "plugins/mathematics/solids/KpSolidProject.h"

#include <QList>

#include <vector>

namespace kp::solids {

// The item data a solid's operations work on.
struct SolidRecords {
    float& originX;
    float& originY;
    std::vector<FillRegion>& regions;
    QList<int32_t>& controlX;
    QList<int32_t>& controlY;
    FillPickSlot* pickSlots;
};

enum class StraightKind { Pyramid, Prism, Cube, FrustumOfPrism };

class KpStraightSolid {
public:
    explicit KpStraightSolid(StraightKind kind);
    KpStraightSolid(const KpStraightSolid&) = delete;
    KpStraightSolid& operator=(const KpStraightSolid&) = delete;
    ~KpStraightSolid();

    StraightKind kind() const { return m_kind; }
    // Faces: 5 for the pyramid, else 6. Region records: 7, 10 (prism), 8.
    int32_t FaceCount() const { return m_kind == StraightKind::Pyramid ? 5 : 6; }
    int32_t RecordCount() const;
    int32_t VisibleRecord() const { return FaceCount(); }
    int32_t HiddenRecord() const { return FaceCount() + 1; }
    int32_t ControlCount() const { return m_kind == StraightKind::Cube ? 2 : 4; }

    // The initial values, the colour objects (made bound to the owner) and
    // the region records. True.
    bool Init(CArtInnerObj* owner, SolidRecords r);
    // Gives back the colour objects; the records no longer name them.
    void Release(SolidRecords r);

    // Extents as the geometry uses them: the cube's a stands for b and h.
    int32_t extentB() const { return m_kind == StraightKind::Cube ? m_mw : m_mh; }
    int32_t extentH() const { return m_kind == StraightKind::Cube ? m_mw : m_mz; }
    double ratio() const { return m_kind == StraightKind::FrustumOfPrism ? m_scale : 1.0; }

    // Projected vertices: P0..P3 and the apex (5) or T0..T3 (8). The count.
    int32_t Vertices(KpArtPoint out[8]) const;
    // P of handle n's solid point; false for an n without one.
    bool HandleOffset(int32_t n, KpArtPoint* out) const;

    // n = -1 moves the creation point; n = -2 re-places every stored handle;
    // a handle row applies its rule and re-places the handles it moves.
    void SetControl(SolidRecords r, int32_t n, int32_t x, int32_t y);
    // Ends the current drag: the next drag grabs its handle afresh.
    void EndHandleDrag() { m_grab.handle = -1; }
    // Begins a drag of handle n from where it is stored now, before the item
    // moves the stored point to the pointer.
    void BeginHandleDrag(SolidRecords r, int32_t n);
    // A write of h: the height row's rule for the point (0, -h), whatever
    // drag is under way (none for the cube).
    void PutHeight(SolidRecords r, int32_t h);

    KpArtRect MinRect();
    void Serialize(KpArchive& ar);

    // The edge paths as two-point subpaths (malloc'd): visible and hidden.
    void EdgePaths(ArtVpath** visible, ArtVpath** hidden) const;
    void BuildRegionPaths(SolidRecords r, CArt2D& art);
    bool GeometryChanged();
    void SetFillRegions(SolidRecords r, bool extendHatch);
    // The fill state of region n (asking changes nothing).
    int32_t RegionFillState(int32_t n, bool extendHatch) const;
    void SetRegionFilled(int32_t n, int32_t value, bool extendHatch);
    // The drawing's first step: each face record takes the fill flag and the
    // colour the pick slots give it.
    void RefreshFaces(SolidRecords r, bool extendHatch);

    // --- stored fields ----------------------------------------------------------
    int32_t m_width = 1;   // ArtObj_Width: line width of the edges
    int32_t m_mode = 0;    // ArtObj_Mode: dash style of the visible edges
    int32_t m_mw = 100;    // ArtObj_Mw: a, the extent along u
    int32_t m_mh = 100;    // ArtObj_Mh: b, the extent along v
    int32_t m_mz = 100;    // ArtObj_Mz: h, the height
    double m_scale = 0.5;  // ArtObj_Scale: the frustum's top ratio
    KpArtRect m_box;       // the outline box, as getMinRect left it
    // ArtObj_Color / ArtObj_Color0 .. ArtObj_Color5: face colours (the pyramid
    // has the first only); ArtObj_Fill / ArtObj_Fill1 .. ArtObj_Fill5: flags.
    IColor* m_color[6] = {};
    int32_t m_fill[6] = {};
    int32_t m_angle = 0;   // ArtObj_Angle: whole degrees, never reduced
    IColor* m_lineColor = nullptr;

private:
    struct Saved {
        int32_t width = -1, mode = 0, a = 0, b = 0, h = 0, angle = 0;
        double s = 0;
    };
    // The drag under way: the handle, where it was grabbed (an offset from
    // the creation point), the parameter then and the value the last step
    // set (a parameter changed elsewhere starts a new grab).
    struct Grab {
        int32_t handle = -1;
        KpArtPoint at;
        int32_t value = 0;
        int32_t lastSet = 0;
    };
    void resetValues();
    bool applyRow(SolidRecords r, int32_t n, int32_t x, int32_t y);
    int32_t* rowParameter(int32_t n);
    int32_t grabbedStep(SolidRecords r, int32_t n, int32_t x, int32_t y, int32_t& param, bool rotate);
    void placeHandle(SolidRecords r, int32_t n);
    void grabPoint(SolidRecords r, int32_t n, KpArtPoint* at) const;
    int32_t faceColorIndex(int32_t face, bool extendHatch) const;
    // The record faces of each kind: vertex indices into Vertices().
    int32_t faceVertices(int32_t face, int32_t out[4]) const;

    StraightKind m_kind;
    Saved m_saved;
    Grab m_grab;
};

template <class Frame>
class KpStraightSolidArt : public Frame {
public:
    explicit KpStraightSolidArt(StraightKind kind) : m_solid(kind) {}
    ~KpStraightSolidArt() override { m_solid.Release(records()); }

    kp::solids::SolidRecords records() {
        return {this->m_originX, this->m_originY, this->m_fillRegions, this->m_controlX, this->m_controlY,
                this->m_pickSlots};
    }
    // The extended-hatch switch, asked at every use (off here; the maths item
    // asks the application's configuration).
    virtual bool ExtendHatchOn() { return m_extendHatch; }
    bool m_extendHatch = false;

    bool initObject() override {
        this->m_fillRegions.resize(size_t(m_solid.RecordCount()));
        this->InitFillRegions();
        return m_solid.Init(this, records());
    }
    int32_t getControlCount() override { return m_solid.ControlCount(); }
    void setControlEvent(int32_t n, int32_t x, int32_t y) override { m_solid.SetControl(records(), n, x, y); }
    // Called by the maths item base when a handle drag begins.
    void OnAdjustBegin(int32_t n) { m_solid.BeginHandleDrag(records(), n); }
    void OnAdjustEnd() { m_solid.EndHandleDrag(); }
    void getControlEvent(int32_t n, int32_t* x, int32_t* y) override {
        KpArtPoint p;
        if (m_solid.kind() == StraightKind::Pyramid && m_solid.HandleOffset(n, &p)) {
            if (x) *x = p.x;
            if (y) *y = p.y;
            return;
        }
        Frame::getControlEvent(n, x, y);
    }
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
    // Refreshes the face records and paints them on the painter.
    void Paint(QPainter* painter) {
        m_solid.RefreshFaces(records(), ExtendHatchOn());
        this->DrawFillRegions(painter);
    }

    void UpdateFillRegions() override { m_solid.BuildRegionPaths(records(), *this->GetArt()); }
    bool IsGeometryChanged() override { return m_solid.GeometryChanged(); }
    void PreparePickRegions() override { m_solid.SetFillRegions(records(), ExtendHatchOn()); }
    int32_t GetRegionFillState(int32_t n) override { return m_solid.RegionFillState(n, ExtendHatchOn()); }
    void SetRegionFillState(int32_t n, int32_t v) override { m_solid.SetRegionFilled(n, v, ExtendHatchOn()); }

    KpStraightSolid m_solid;
};

template <class Frame = KpSolidFrame>
class KpSolidPyramid : public KpStraightSolidArt<Frame> {
public:
    KpSolidPyramid() : KpStraightSolidArt<Frame>(StraightKind::Pyramid) {}
};
template <class Frame = KpSolidFrame>
class KpSolidPrism : public KpStraightSolidArt<Frame> {
public:
    KpSolidPrism() : KpStraightSolidArt<Frame>(StraightKind::Prism) {}
};
template <class Frame = KpSolidFrame>
class KpSolidCube : public KpStraightSolidArt<Frame> {
public:
    KpSolidCube() : KpStraightSolidArt<Frame>(StraightKind::Cube) {}
};
template <class Frame = KpSolidFrame>
class KpSolidFrustumOfPrism : public KpStraightSolidArt<Frame> {
public:
    KpSolidFrustumOfPrism() : KpStraightSolidArt<Frame>(StraightKind::FrustumOfPrism) {}
};

} // namespace kp::solids
