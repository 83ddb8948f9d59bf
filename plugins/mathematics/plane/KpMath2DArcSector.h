// The arc and sector item: a circular arc around the item origin, given by a
// radius and two direction angles (degrees, counter-clockwise on screen from
// the positive x axis, the end kept above the start), drawn as an open arc,
// a chord figure or a sector, in one colour, optionally filled. Handles: 0
// the start end, 1 the middle (the radius), 2 the end.
//
// Regions: 0 the hairline outline of the arc path (dashed by the line mode),
// 1 the arc path itself, filled while `IsFill` is set.
#pragma once

#include "interfaces/IKpMathematicsBase.h"
#include "plugins/mathematics/plane/KpPlaneItem.h"

#include <QPointF>
#include <QPolygonF>

class CKpMath2DArcSector
    : public CDisciplineObject<CKpMath2DArcSector, kp::numerion::KindInterface<u"KpMath2DArcSector", IKpMathematicsBase>> {
public:
    enum : DISPID { DispLineWidth = 5201, DispLineMode, DispColor, DispType, DispIsFill, DispAngle1, DispAngle2, DispP0, DispR };
    // The marker that opens the archived record with a kind.
    static constexpr int32_t kArchiveMarker = -100;

    CKpMath2DArcSector();
    ~CKpMath2DArcSector() override;
    static const kp::DispatchTable<CKpMath2DArcSector>& dispatchTable();

    // --- art part ------------------------------------------------------------------------
    bool initObject() override;
    void releaseObject() override;
    int32_t getControlCount() override { return 3; }
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override;
    bool drawObject(int32_t, int32_t, KpArtRect*) override;
    KpArtRect getMinRect() override;
    void serialize(KpArchive& ar) override;

    // --- the kind's operations ----------------------------------------------------------
    void UpdateFillRegions() override;
    bool IsGeometryChanged() override;
    void PreparePickRegions() override;
    int32_t GetRegionFillState(int32_t) override { return GetSingleFillFlag(m_fill); }
    void SetRegionFillState(int32_t, int32_t state) override { SetSingleFillFlag(m_fill, state); }

    // --- storage, copies -----------------------------------------------------------------
    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;

    // --- property browsing ------------------------------------------------------------------
    HRESULT GetPropertyDisplayName(DISPID id, QString* name) override;
    HRESULT GetPredefinedStrings(DISPID id, CALPOLESTR* strings, CADWORD* cookies) override;
    HRESULT GetPredefinedValue(DISPID id, DWORD cookie, KpVariant* value) override;
    HRESULT CreatePropertyValue(DISPID id, IUnknown** value) override;

    // --- properties -------------------------------------------------------------------------
    HRESULT get_linewidth(int32_t* v) { return kp::plane::Give(v, m_lineWidth); }
    HRESULT put_linewidth(int32_t v);
    HRESULT get_linemode(int32_t* v) { return kp::plane::Give(v, m_lineMode); }
    HRESULT put_linemode(int32_t v) { return PutSharedInt(DispLineMode, m_lineMode, v); }
    HRESULT get_color(IKpColor** v) { return GetSharedColor(m_color, v); }
    HRESULT put_color(IKpColor* v) { return PutSharedColor(DispColor, m_color, v); }
    HRESULT get_Type(int32_t* v) { return kp::plane::Give(v, m_type); }
    HRESULT put_Type(int32_t v) { return PutSharedInt(DispType, m_type, v); }
    HRESULT get_IsFill(VARIANT_BOOL* v) { return kp::plane::Give(v, VARIANT_BOOL(m_fill ? VARIANT_TRUE : VARIANT_FALSE)); }
    HRESULT put_IsFill(VARIANT_BOOL v);
    HRESULT get_angle1(double* v) { return kp::plane::Give(v, m_angle1); }
    HRESULT put_angle1(double v);
    HRESULT get_angle2(double* v) { return kp::plane::Give(v, m_angle2); }
    HRESULT put_angle2(double v);
    HRESULT get_p0(IKpPoint** v);
    HRESULT put_p0(IKpPoint* v) { return PutSharedPointToMoveHandle(DispP0, v); }
    HRESULT get_r(double* v) { return kp::plane::Give(v, m_radius); }
    HRESULT put_r(double v);

    // The point at `degrees` on the circle of `radius` (centre-relative, truncated).
    static QPoint PointAt(double degrees, double radius);
    // The sampled points of the arc path (centre-relative), as the kind places them.
    QPolygonF ArcPoints() const;
    // Reads the stored angles and radius into the ranges the item draws:
    // 0 <= start < end <= 360 and 0 <= radius <= 100000; values that are no
    // numbers keep what the item has. True when anything was changed.
    bool ClampStoredGeometry();

    QPoint startPoint() const { return kp::plane::RawPoint(m_start); }
    QPoint middlePoint() const { return kp::plane::RawPoint(m_middle); }
    QPoint endPoint() const { return kp::plane::RawPoint(m_end); }

    int32_t m_lineWidth = 1;
    int32_t m_lineMode = 0;
    IPoint* m_start = nullptr;
    IPoint* m_middle = nullptr;
    IPoint* m_end = nullptr;
    IColor* m_color = nullptr;
    int32_t m_fill = 0;
    double m_angle1 = 0;
    double m_angle2 = 180;
    double m_radius = 100;
    int32_t m_type = 0;
    IPoint* m_centerAnswer = nullptr;

private:
    void rewriteHandles();
    void placeMiddleAtBisector();
    struct Built {
        QPoint a, b, c;
        int32_t width = 0, mode = 0, type = 0;
        double angle1 = 0, angle2 = 0, radius = 0;
        bool operator==(const Built&) const = default;
    };
    bool m_built = false;
    Built m_cache;
};
