// The geometric segment: a segment that can also show a parallel line, its
// perpendicular bisector, the midpoint, end marks, names at the auxiliary
// points and its own length in metric units measured on the screen.
#pragma once

#include "plugins/mathematics/plane/KpPlaneItem.h"

class CKpMath2DGeoSegment
    : public CDisciplineObject<CKpMath2DGeoSegment, kp::numerion::KindInterface<u"KpMath2DGeoSegment">> {
public:
    enum : DISPID {
        DispP0 = 5201, DispP1, DispColor, DispWidth, DispType, DispP3, DispP31, DispP32, DispP4, DispP41, DispP42,
        DispDetail
    };
    // The points, in storage order.
    enum Pt { P1, P2, P3, P31, P32, P4, P41, P42, PointCount };

    CKpMath2DGeoSegment();
    ~CKpMath2DGeoSegment() override;
    static const kp::DispatchTable<CKpMath2DGeoSegment>& dispatchTable();

    // --- art part ----------------------------------------------------------------------
    bool initObject() override;
    void releaseObject() override;
    int32_t getControlCount() override;
    void getControlEvent(int32_t handle, int32_t* x, int32_t* y) override;
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override;
    bool drawObject(int32_t, int32_t, KpArtRect*) override;
    KpArtRect getMinRect() override;
    bool mouseMove(KpArtPoint point, uint32_t flags) override;
    bool mouseDown(KpArtPoint point, uint32_t flags) override;
    bool mouseUp(KpArtPoint, uint32_t) override { return true; }
    void serialize(KpArchive& ar) override;

    void UpdateFillRegions() override;
    bool IsGeometryChanged() override;
    void PreparePickRegions() override;

    HRESULT CreateStart(float x, float y, uint64_t, float, LONG) override;
    HRESULT CreateDrag(float x, float y, uint64_t, float, LONG) override;
    HRESULT CreateEnd(float x, float y, uint64_t, float, LONG) override;

    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;
    HRESULT GetEditModuleInfo(ULONG* module, ULONG* branch, KpVariant* param) override;
    HRESULT MapPropertyToPage(DISPID dispid, CLSID* page) override;

    // --- properties -----------------------------------------------------------------------
    HRESULT get_p0(IKpPoint** v) { return kp::plane::GivePoint(m_pt[P1], v); }
    HRESULT put_p0(IKpPoint* v);
    HRESULT get_p1(IKpPoint** v) { return kp::plane::GivePoint(m_pt[P2], v); }
    HRESULT put_p1(IKpPoint* v);
    HRESULT get_color(IKpColor** v) { return GetSharedColor(m_colors[0], v); }
    HRESULT put_color(IKpColor* v) { return PutSharedColor(DispColor, m_colors[0], v); }
    HRESULT get_width(int32_t* v) { return give(v, m_width); }
    HRESULT put_width(int32_t v);
    HRESULT get_Type(int32_t* v) { return give(v, m_style); }
    HRESULT put_Type(int32_t v) { return PutSharedInt(DispType, m_style, v); }
    template <int Index>
    HRESULT getPoint(IKpPoint** v) { return kp::plane::GivePoint(m_pt[Index], v); }
    template <int Index, DISPID Id>
    HRESULT putPoint(IKpPoint* v) { return putCanvasPoint(Id, m_pt[Index], v); }
    HRESULT get_detail(QString* v) {
        if (v) v->clear();
        return S_OK;
    }
    HRESULT put_detail(const QString&) { return S_OK; }

    // Geometry, centre-relative.
    QPoint pt(int i) const { return kp::plane::RawPoint(m_pt[i]); }
    void setPt(int i, const QPoint& p) { kp::plane::SetRawPoint(m_pt[i], p); }
    // The length text as drawn now (screen length through the item matrix).
    double ScreenLength() const;
    QString LengthLabel() const;
    static bool shown(int32_t flag) { return flag != 0; }

    IPoint* m_pt[PointCount] = {};
    IColor* m_colors[4] = {};
    int32_t m_width = 1, m_style = 0;
    int32_t m_finished = 0, m_presses = 0;
    QString m_names[5];
    // Display flags: midpoint name, parallel names, perpendicular names,
    // parallel line, perpendicular, midpoint dot, length, end marks.
    int32_t m_drawP1 = 0, m_drawP2 = 0, m_drawP3 = 0, m_drawPx = 0, m_drawCz = 0, m_drawZd = 0, m_drawCd = 0;
    int32_t m_unit = 2, m_prec = 1, m_designVisible = 0, m_endMarks = 0;

protected:
    HRESULT putCanvasPoint(DISPID id, IPoint* target, IKpPoint* value);
    // The point of handle n (null for none).
    int handlePoint(int32_t handle);
    void rewriteHandles();
    void placeAuxiliaryLines();
    void resizeHandleLists();

private:
    struct Built {
        QPoint p[PointCount];
        int32_t width = 0, style = 0, marks = 0, px = 0, cz = 0, zd = 0;
        QTransform linear; // the item matrix's linear part, which the midpoint dot follows
        bool operator==(const Built&) const = default;
    };
    bool m_built = false;
    Built m_cache;
};
