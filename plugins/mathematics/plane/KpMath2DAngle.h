// The angle item: two arms from a vertex, with the size of the angle as seen
// on the canvas written at the vertex in degrees or radians. The vertex is
// the item origin plus p0; the arm ends p1 and p2 are handles 0 and 1.
// Region 0 is the outline of the arms.
#pragma once

#include "interfaces/IKpMathematicsBase.h"
#include "plugins/mathematics/plane/KpPlaneItem.h"

class CKpMath2DAngle
    : public CDisciplineObject<CKpMath2DAngle, kp::numerion::KindInterface<u"KpMath2DAngle", IKpMathematicsBase>> {
public:
    enum : DISPID { DispLineWidth = 5201, DispLineMode, DispDisplay, DispP1, DispP2, DispP0, DispUnit, DispPrec, DispLineColor };

    CKpMath2DAngle();
    ~CKpMath2DAngle() override;
    static const kp::DispatchTable<CKpMath2DAngle>& dispatchTable();

    // --- art part ------------------------------------------------------------------------
    bool initObject() override;
    void releaseObject() override;
    int32_t getControlCount() override { return 2; }
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override;
    bool drawObject(int32_t, int32_t, KpArtRect*) override;
    KpArtRect getMinRect() override;
    void serialize(KpArchive& ar) override;

    // --- the kind's operations ----------------------------------------------------------
    void UpdateFillRegions() override;
    bool IsGeometryChanged() override;
    void PreparePickRegions() override;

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
    HRESULT get_displayangle(VARIANT_BOOL* v) { return kp::plane::Give(v, VARIANT_BOOL(m_display ? VARIANT_TRUE : VARIANT_FALSE)); }
    HRESULT put_displayangle(VARIANT_BOOL v) { return PutSharedBool(DispDisplay, m_display, v); }
    HRESULT get_p1(IKpPoint** v) { return kp::plane::GivePoint(m_p1, v); }
    HRESULT put_p1(IKpPoint* v) { return putArmEnd(DispP1, m_p1, v); }
    HRESULT get_p2(IKpPoint** v) { return kp::plane::GivePoint(m_p2, v); }
    HRESULT put_p2(IKpPoint* v) { return putArmEnd(DispP2, m_p2, v); }
    HRESULT get_p0(IKpPoint** v) { return kp::plane::GivePoint(m_p0, v); }
    HRESULT put_p0(IKpPoint* v);
    HRESULT get_unit(int32_t* v) { return kp::plane::Give(v, m_unit); }
    HRESULT put_unit(int32_t v) { return PutSharedInt(DispUnit, m_unit, v); }
    HRESULT get_prec(int32_t* v) { return kp::plane::Give(v, m_prec); }
    HRESULT put_prec(int32_t v);
    HRESULT get_lineColor(IKpColor** v) { return GetSharedColor(m_lineColor, v); }
    HRESULT put_lineColor(IKpColor* v) { return PutSharedColor(DispLineColor, m_lineColor, v); }

    // The angle at the vertex as seen through the item matrix, in radians
    // (0 for an arm of length 0).
    double MeasuredAngle() const;
    // The label drawn at the vertex: the angle in the unit with the precision.
    QString Label() const;

    QPoint vertex() const { return kp::plane::RawPoint(m_p0); }
    QPoint arm1() const { return kp::plane::RawPoint(m_p1); }
    QPoint arm2() const { return kp::plane::RawPoint(m_p2); }

    int32_t m_lineWidth = 1;
    int32_t m_lineMode = 0;
    IPoint* m_p0 = nullptr;
    IPoint* m_p1 = nullptr;
    IPoint* m_p2 = nullptr;
    bool m_display = true;
    bool m_display2 = true;
    int32_t m_prec = 0;
    int32_t m_unit = 0;
    IColor* m_lineColor = nullptr;
    // The text the last paint drew (empty when none was drawn).
    QString m_drawnLabel;

private:
    HRESULT putArmEnd(DISPID id, IPoint* target, IKpPoint* value);
    void rewriteHandles();
    struct Built {
        QPoint a, b, c;
        int32_t width = 0, mode = 0;
        bool operator==(const Built&) const = default;
    };
    bool m_built = false;
    Built m_cache;
};
