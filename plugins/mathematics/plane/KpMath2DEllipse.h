// The ellipse item: an ellipse about its centre with two signed semi-axes
// along the item's own axes and an optional filled interior; it turns only
// through the item matrix.
#pragma once

#include "plugins/mathematics/plane/KpMath2DFigureParts.h"

// Keeps line, size, colour and fill as plain members that the property accessors read and write in
// place. The line width and fill flag puts answer E_FAIL for a state that is already there, and
// otherwise make the change inside a notified put. The line width also reaches the pen of drawing
// record 0 in that same step, when there are records.
class CKpMath2DEllipse : public CDisciplineObject<CKpMath2DEllipse, kp::numerion::KindInterface<u"KpMath2DEllipse">> {
public:
    // The ids count up from 5201 in this order, so DispW is 5203 and DispLineColor 5208. A name
    // inserted in the middle would shift all ids after it.
    enum : DISPID { DispLineWidth = 5201, DispLineMode, DispW, DispH, DispColor, DispIsFill, DispP0, DispLineColor };

    CKpMath2DEllipse();
    ~CKpMath2DEllipse() override;
    static const kp::DispatchTable<CKpMath2DEllipse>& dispatchTable();

    bool initObject() override;
    void releaseObject() override;
    int32_t getControlCount() override { return 2; }
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override;
    bool drawObject(int32_t, int32_t, KpArtRect*) override;
    KpArtRect getMinRect() override;
    void serialize(KpArchive& ar) override;

    void UpdateFillRegions() override;
    bool IsGeometryChanged() override;
    void PreparePickRegions() override;
    int32_t GetRegionFillState(int32_t region) override;
    void SetRegionFillState(int32_t region, int32_t state) override;

    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override;
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;
    // The macro ends in the declaration of the static BrowsedProperties(), which this semicolon
    // closes. The class has to define that function, since the four browsing overrides look up
    // their table through it.
    KP_FIGURE_PROPERTY_BROWSING;

    HRESULT get_linewidth(int32_t* v) { return give(v, m_lineWidth); }
    // The value is stored as given, but the pen of record 0 is held to at least 1: putting 0
    // stores 0 and gives a pen of 1.
    HRESULT put_linewidth(int32_t v) { return kp::plane::PutLineWidth(*this, DispLineWidth, m_lineWidth, v); }
    HRESULT get_linemode(int32_t* v) { return give(v, m_lineMode); }
    HRESULT put_linemode(int32_t v) { return PutSharedInt(DispLineMode, m_lineMode, v); }
    HRESULT get_w(int32_t* v) { return give(v, m_w); }
    HRESULT put_w(int32_t v) { return PutSharedIntWithBounds(DispW, m_w, v); }
    HRESULT get_h(int32_t* v) { return give(v, m_h); }
    HRESULT put_h(int32_t v) { return PutSharedIntWithBounds(DispH, m_h, v); }
    HRESULT get_color(IKpColor** v) { return GetSharedColor(m_fillColor, v); }
    HRESULT put_color(IKpColor* v) { return PutSharedColor(DispColor, m_fillColor, v); }
    // True is answered as -1, the VARIANT_BOOL convention, while the flag itself is kept as 0 or 1
    // by the put.
    HRESULT get_IsFill(VARIANT_BOOL* v) { return give(v, VARIANT_BOOL(m_fill ? -1 : 0)); }
    HRESULT put_IsFill(VARIANT_BOOL v) { return kp::plane::PutIntFlag(*this, DispIsFill, m_fill, v); }
    HRESULT get_p0(IKpPoint** v);
    HRESULT put_p0(IKpPoint* v);
    HRESULT get_lineColor(IKpColor** v) { return GetSharedColor(m_lineColor, v); }
    HRESULT put_lineColor(IKpColor* v) { return PutSharedColor(DispLineColor, m_lineColor, v); }

    int32_t m_lineWidth = 1, m_lineMode = 0;
    IColor* m_fillColor = nullptr;
    IColor* m_lineColor = nullptr;
    int32_t m_w = 100, m_h = 100;
    int32_t m_fill = 0;
    IPoint* m_centreAnswer = nullptr;
    ArtVpath* m_widthPath = nullptr;

protected:
    void rewriteHandles();

private:
    struct Built {
        // The width of -1 makes a fresh Built differ from a state with a line width of 0 or more,
        // even if its other three values are 0.
        int32_t width = -1, mode = 0, h = 0, w = 0;
        bool operator==(const Built&) const = default;
    };
    Built m_cache;
};
