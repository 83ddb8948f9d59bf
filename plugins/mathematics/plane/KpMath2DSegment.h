// The segment items: a straight line between two points with a filled dot
// at each end (arrow type 0), or an open arrow head at point 1 (type 1) or
// at both points (type 2), and a name beside each end point.
#pragma once

#include "plugins/mathematics/plane/KpPlaneItem.h"

class CKpMath2DSegment : public CDisciplineObject<CKpMath2DSegment, kp::numerion::KindInterface<u"KpMath2DSegment">> {
public:
    enum : DISPID { DispP0 = 5201, DispP1, DispColor, DispWidth, DispType, DispTextA, DispTextB, DispPSize };

    CKpMath2DSegment();
    // Gives the segment the arrow type and type name of an arrow class.
    void MakeArrowClass(int32_t arrows);
    // A copy is a plain segment read from this one's stored text: it keeps
    // the arrow type (and draws the heads) and answers the plain segment's
    // type name, whichever kind this one is.
    HRESULT Clone(float dx, float dy, IKpPrimitiveItem** copy) override;
    ~CKpMath2DSegment() override;
    static const kp::DispatchTable<CKpMath2DSegment>& dispatchTable();

    // --- art part ----------------------------------------------------------------------
    bool initObject() override;
    void releaseObject() override;
    int32_t getControlCount() override { return 2; }
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override;
    bool drawObject(int32_t, int32_t, KpArtRect*) override;
    KpArtRect getMinRect() override;
    bool mouseMove(KpArtPoint point, uint32_t flags) override;
    bool mouseDown(KpArtPoint point, uint32_t flags) override;
    bool mouseUp(KpArtPoint, uint32_t) override { return true; }
    void serialize(KpArchive& ar) override;

    // --- the kind's operations --------------------------------------------------------
    void UpdateFillRegions() override;
    bool IsGeometryChanged() override;
    void PreparePickRegions() override;
    void OnBeginFillRegion(int32_t region) override;
    void OnEndFillRegion(int32_t region) override;

    // --- creation by pen ------------------------------------------------------------------
    HRESULT CreateStart(float x, float y, uint64_t, float, LONG) override;
    HRESULT CreateDrag(float x, float y, uint64_t, float, LONG) override;
    HRESULT CreateEnd(float x, float y, uint64_t, float, LONG) override;

    // --- storage, copies ------------------------------------------------------------------
    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;

    // --- properties -----------------------------------------------------------------------
    HRESULT get_p0(IKpPoint** v) { return kp::plane::GivePoint(m_p1, v); }
    HRESULT put_p0(IKpPoint* v);
    HRESULT get_p1(IKpPoint** v) { return kp::plane::GivePoint(m_p2, v); }
    HRESULT put_p1(IKpPoint* v);
    HRESULT get_color(IKpColor** v) { return GetSharedColor(m_color, v); }
    HRESULT put_color(IKpColor* v) { return PutSharedColor(DispColor, m_color, v); }
    HRESULT get_width(int32_t* v) { return give(v, m_width); }
    HRESULT put_width(int32_t v);
    HRESULT get_Type(int32_t* v) { return give(v, m_style); }
    HRESULT put_Type(int32_t v) { return PutSharedInt(DispType, m_style, v); }
    HRESULT get_texta(QString* v) { return give(v, m_nameA); }
    HRESULT put_texta(const QString& v) { return putText(DispTextA, m_nameA, v); }
    HRESULT get_textb(QString* v) { return give(v, m_nameB); }
    HRESULT put_textb(const QString& v) { return putText(DispTextB, m_nameB, v); }
    HRESULT get_psize(int32_t* v) { return give(v, m_dotRadius); }
    HRESULT put_psize(int32_t v) { return PutSharedInt(DispPSize, m_dotRadius, v); }

    // Geometry in item space, centre-relative.
    QPoint point1() const { return kp::plane::RawPoint(m_p1); }
    QPoint point2() const { return kp::plane::RawPoint(m_p2); }
    void setPoints(const QPoint& a, const QPoint& b) {
        kp::plane::SetRawPoint(m_p1, a);
        kp::plane::SetRawPoint(m_p2, b);
    }
    // The wing ends of the arrow head at tip T pointing away from O.
    static void ArrowWings(const QPointF& tip, const QPointF& other, QPointF* left, QPointF* right);

    IPoint* m_p1 = nullptr;
    IPoint* m_p2 = nullptr;
    IColor* m_color = nullptr;
    int32_t m_width = 1;
    int32_t m_style = 0;
    int32_t m_dotRadius = 5;
    int32_t m_arrowType = 0;
    int32_t m_finished = 0;
    int32_t m_presses = 0;
    QString m_nameA, m_nameB;

protected:
    HRESULT putText(DISPID id, QString& stored, const QString& value);
    void rewriteHandles();

private:
    struct Built {
        QPoint a, b;
        int32_t width = 0, style = 0, radius = 0, arrows = 0;
        QTransform linear; // the item matrix's linear part, which the end dots follow
        bool operator==(const Built&) const = default;
    };
    bool m_built = false;
    Built m_cache;
    QTransform m_paintBase;
};

// The one-arrow and two-arrow segments are segments of the same class with
// their own type name, display name and arrow type.
inline constexpr char16_t kSegmentWith1ArrowType[] = u"KpMath2DSegmentWith1Arrow";
inline constexpr char16_t kSegmentWith2ArrowType[] = u"KpMath2DSegmentWith2Arrow";
