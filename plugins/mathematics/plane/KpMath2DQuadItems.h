// The four-sided figures with fixed shapes: the rectangle (square or
// rounded corners), the parallelogram with horizontal sides, the rhombus and
// the isosceles trapezoid (four integers each), and the plane figure (a
// parallelogram slid about by whole sides through five points).
#pragma once

#include "plugins/mathematics/plane/KpMath2DFilledFigure.h"

// --- rectangle -----------------------------------------------------------------------------
// Its top-left corner is the item origin; it spans |Mw| across and |Mh| down.
class CKpMath2DRectangle
    : public CKpMath2DFilledFigure<CKpMath2DRectangle, kp::numerion::KindInterface<u"KpMath2DRectangle">> {
public:
    enum : DISPID { DispLineWidth = 5201, DispLineMode, DispW, DispH, DispColor, DispIsFill, DispFrame, DispMr, DispP0,
                    DispLineColor };

    CKpMath2DRectangle();
    ~CKpMath2DRectangle() override;
    static const kp::DispatchTable<CKpMath2DRectangle>& dispatchTable();

    bool initObject() override;
    void releaseObject() override;
    int32_t getControlCount() override { return 2; }
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override;
    KpArtRect getMinRect() override;
    void serialize(KpArchive& ar) override;

    ArtVpath* InteriorPath() override;
    std::vector<int32_t> ShapeKey() override { return {m_mh, m_mw, m_radius, m_frame}; }
    void PreparePickRegions() override;
    // Only region 1, the interior, carries the fill flag.
    int32_t GetRegionFillState(int32_t region) override { return region == 1 ? m_fill : region == 0 ? 1 : region; }
    void SetRegionFillState(int32_t region, int32_t state) override {
        if (region == 1) m_fill = state != 0 ? 1 : 0;
    }

    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;
    // A place set by RectLeft or RectTop is where the next height puts the corner.
    HRESULT put_RectLeft(float v) override;
    HRESULT put_RectTop(float v) override;

    HRESULT get_w(int32_t* v) { return give(v, m_mw); }
    HRESULT put_w(int32_t v) { return PutSharedInt(DispW, m_mw, v); }
    HRESULT get_h(int32_t* v) { return give(v, m_mh); }
    HRESULT put_h(int32_t v);
    HRESULT get_buttontype(int32_t* v) { return give(v, m_frame); }
    HRESULT put_buttontype(int32_t v) { return PutSharedInt(DispFrame, m_frame, v); }
    HRESULT get_mr(int32_t* v) { return give(v, m_radius); }
    HRESULT put_mr(int32_t v) { return PutSharedInt(DispMr, m_radius, v); }
    HRESULT get_p0(IKpPoint** v);
    HRESULT put_p0(IKpPoint* v) { return PutSharedPointToMoveHandle(DispP0, v); }

    int32_t m_mw = 70, m_mh = 70, m_frame = 0, m_radius = 10;
    IPoint* m_p0 = nullptr;
    // RectLeft / RectTop were set since the last height: the corner goes there.
    bool m_placed = false;

private:
    void rewriteHandles();
};

// --- parallelogram --------------------------------------------------------------------------
// Centred on the item origin: half length Mw, half height Mh, the top side's
// middle d right of the centre and the bottom side's d left of it.
class CKpMath2DParallelogram
    : public CKpMath2DFilledFigure<CKpMath2DParallelogram, kp::numerion::KindInterface<u"KpMath2DParallelogram">> {
public:
    enum : DISPID { DispLineWidth = 5201, DispLineMode, DispW, DispH, DispD, DispColor, DispIsFill, DispCenter,
                    DispLineColor };

    CKpMath2DParallelogram();
    ~CKpMath2DParallelogram() override;
    static const kp::DispatchTable<CKpMath2DParallelogram>& dispatchTable();

    bool initObject() override;
    void releaseObject() override { ReleaseFigure(); }
    int32_t getControlCount() override { return 3; }
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override;
    KpArtRect getMinRect() override;
    void serialize(KpArchive& ar) override;

    QList<QPoint> Corners() override;
    std::vector<int32_t> ShapeKey() override { return {m_mh, m_mw, m_d}; }

    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;

    HRESULT get_w(int32_t* v) { return give(v, m_mw); }
    HRESULT put_w(int32_t v) { return PutSharedIntWithBounds(DispW, m_mw, v); }
    HRESULT get_h(int32_t* v) { return give(v, m_mh); }
    HRESULT put_h(int32_t v) { return PutSharedIntWithBounds(DispH, m_mh, v); }
    HRESULT get_d(int32_t* v) { return give(v, m_d); }
    HRESULT put_d(int32_t v);
    HRESULT get_CenterPoint(IKpPoint** v);
    HRESULT put_CenterPoint(IKpPoint* v) { return PutSharedPointToMoveHandle(DispCenter, v); }

    int32_t m_mw = 70, m_mh = 70, m_d = 20;
};

// --- rhombus and trapezoid: four integers T, B, L, R -------------------------------------------------
// The shared layout, storage and properties; the kinds give the corners,
// the handles and the bounds.
template <class T, class I>
class CKpMath2DBoxQuad : public CKpMath2DFilledFigure<T, I> {
public:
    enum : DISPID { DispLineMode = 5201, DispColor, DispIsFill, DispLineColor };
    static kp::DispatchTable<T>& AddBoxProperties(kp::DispatchTable<T>& t);

    void releaseObject() override { this->ReleaseFigure(); }
    int32_t getControlCount() override { return 4; }
    // The archive form carries nothing of these kinds.
    void serialize(KpArchive&) override {}
    std::vector<int32_t> ShapeKey() override { return {m_top, m_bottom, m_left, m_right}; }
    // The handle lists from the four corners-or-handles of the kind.
    virtual QList<QPoint> HandlePoints() { return this->Corners(); }
    void rewriteHandles();

    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;
    void getControlEvent(int32_t handle, int32_t* x, int32_t* y) override;

    int32_t m_top = 0, m_bottom = 0, m_left = 0, m_right = 0;
};

class CKpMath2DRhombus : public CKpMath2DBoxQuad<CKpMath2DRhombus, kp::numerion::KindInterface<u"KpMath2DRhombus">> {
public:
    CKpMath2DRhombus();
    ~CKpMath2DRhombus() override;
    static const kp::DispatchTable<CKpMath2DRhombus>& dispatchTable();
    bool initObject() override;
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override;
    KpArtRect getMinRect() override;
    QList<QPoint> Corners() override;
};

class CKpMath2DTrapezoid
    : public CKpMath2DBoxQuad<CKpMath2DTrapezoid, kp::numerion::KindInterface<u"KpMath2DTrapezoid">> {
public:
    CKpMath2DTrapezoid();
    ~CKpMath2DTrapezoid() override;
    static const kp::DispatchTable<CKpMath2DTrapezoid>& dispatchTable();
    bool initObject() override;
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override;
    KpArtRect getMinRect() override;
    QList<QPoint> Corners() override;
    // Middle of the top side, top-right, bottom-right, middle of the bottom side.
    QList<QPoint> HandlePoints() override;
};

// --- plane figure ------------------------------------------------------------------------------------
// P0 top-left, P1 top-right, P2 middle of the right side, P3 bottom-right,
// P4 bottom-left; the outline runs P0, P1, P3, P4.
class CKpMath2DPlane : public CKpMath2DFilledFigure<CKpMath2DPlane, kp::numerion::KindInterface<u"KpMath2DPlane">> {
public:
    enum : DISPID { DispLineMode = 5201, DispColor, DispIsFill, DispLineColor };

    CKpMath2DPlane();
    ~CKpMath2DPlane() override;
    static const kp::DispatchTable<CKpMath2DPlane>& dispatchTable();

    bool initObject() override;
    void releaseObject() override;
    int32_t getControlCount() override { return 5; }
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override;
    void getControlEvent(int32_t handle, int32_t* x, int32_t* y) override;
    KpArtRect getMinRect() override;
    void serialize(KpArchive&) override {}

    QList<QPoint> Corners() override { return {pt(0), pt(1), pt(3), pt(4)}; }
    std::vector<int32_t> ShapeKey() override;
    void AfterFillChange() override;

    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;

    QPoint pt(int i) const { return kp::plane::RawPoint(m_pt[i]); }
    void setPt(int i, const QPoint& p) { kp::plane::SetRawPoint(m_pt[i], p); }

    IPoint* m_pt[5] = {};

private:
    void rewriteHandles();
};
