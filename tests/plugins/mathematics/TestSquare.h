// A small discipline kind built only from the maths item framework: a square
// of side `x` of its one control point, whose `y` is a level. Its regions:
// 0 the square's area, 1 the inner half square (conditional, filled while the
// fill flag is set), 2 the square below the level (a band region linked to
// the control point); with more regions asked for, further inner squares
// drawn as outlines. Regions 1 and 2 share one colour object.
#pragma once

#include "plugins/mathematics/framework/KpDisciplineObject.h"

#include <cstdlib>
#include <vector>

// Its one declaration: the base clause names its type name and, as it has
// no row in the maths class table, its interface id.
class CKpTestSquare
    : public CDisciplineObject<CKpTestSquare, kp::numerion::KindInterface<u"KpTestSquare", IKpItemProperties,
                                                                          kp::guid("6E8B1D43-2C57-4A0E-9F61-3B7A5C0D2E94")>> {
public:
    // The number of regions the next square made gets (at least 3).
    static inline int s_regionCount = 3;

    CKpTestSquare() {
        m_typeName = QString::fromUtf16(kTypeName);
        InitArt();
    }
    ~CKpTestSquare() override { releaseObject(); }

    // --- art part --------------------------------------------------------------------
    int32_t getControlCount() override { return 1; }
    bool initObject() override {
        CArtInnerObj::initObject();
        m_fillRegions.assign(size_t(std::max(3, s_regionCount)), FillRegion{});
        InitFillRegions();
        m_controlX[0] = 100;
        m_controlY[0] = 60;
        m_areaColor = CreateColorValue();
        m_sharedColor = CreateColorValue();
        m_areaColor->setr(0), m_areaColor->setg(0), m_areaColor->setb(255), m_areaColor->seta(255);
        m_sharedColor->setr(0), m_sharedColor->setg(255), m_sharedColor->setb(0), m_sharedColor->seta(255);
        for (size_t i = 0; i < m_fillRegions.size(); ++i) {
            FillRegion& r = m_fillRegions[i];
            r.m_color = i == 0 ? m_areaColor : m_sharedColor;
            r.m_outlineWidth = i < 3 ? 0 : 2;
        }
        m_fillRegions[1].m_conditional = true;
        m_fillRegions[1].m_filled = m_fill != 0;
        m_fillRegions[2].m_linkedControlPoint = 0;
        return true;
    }
    void releaseObject() override { ClearFillData(); }
    void getControlEvent(int32_t handle, int32_t* x, int32_t* y) override {
        if (handle == 0) {
            if (x) *x = m_controlX.value(0);
            if (y) *y = m_controlY.value(0);
            return;
        }
        Discipline::getControlEvent(handle, x, y);
    }
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override {
        if (handle == 0 && !m_controlX.isEmpty()) {
            m_controlX[0] = x;
            m_controlY[0] = y;
            return;
        }
        CArtInnerObj::setControlEvent(handle, x, y);
    }
    KpArtRect getMinRect() override {
        return m_noExtent ? CArtInnerObj::getMinRect() : KpArtRect{0, 0, side(), side()};
    }
    // The geometry: side and level.
    void serialize(KpArchive& ar) override {
        if (ar.IsStoring()) {
            ar.writeI32(m_controlX.value(0));
            ar.writeI32(m_controlY.value(0));
            return;
        }
        const int32_t x = ar.readI32(), y = ar.readI32();
        if (!ar.ok() || m_controlX.isEmpty()) return;
        m_controlX[0] = x;
        m_controlY[0] = y;
    }

    // --- the kind's operations ------------------------------------------------------
    void OnBeginFillRegion(int32_t region) override { hooks.push_back(region); }
    void OnEndFillRegion(int32_t region) override { hooks.push_back(-1 - region); }
    void UpdateFillRegions() override {
        ClearFillRegionBuffers();
        const int s = side();
        for (size_t i = 0; i < m_fillRegions.size(); ++i) {
            if (i < m_withoutShape.size() && m_withoutShape[i]) continue;
            const int inset = i == 1 ? s / 4 : i >= 3 ? int(i - 2) * s / 16 : 0;
            m_fillRegions[i].m_shape = square(inset, inset, s - inset, s - inset);
        }
        ++rebuilds;
    }
    bool IsGeometryChanged() override {
        const QPoint now(m_controlX.value(0), m_controlY.value(0));
        const bool changed = !m_built || now != m_builtFrom;
        m_built = true;
        m_builtFrom = now;
        return changed;
    }
    void PreparePickRegions() override {
        Discipline::PreparePickRegions();
        for (size_t i = 0; i < m_fillRegions.size() && i < size_t(kFillPickSlots); ++i)
            m_pickSlots[i] = FillPickSlot{m_fillRegions[i].m_shape, m_fillRegions[i].m_color};
    }
    bool KeepsProportions() override { return m_keepsProportions; }
    int32_t GetRegionFillState(int32_t) override { return GetSingleFillFlag(m_fill); }
    void SetRegionFillState(int32_t, int32_t state) override {
        SetSingleFillFlag(m_fill, state);
        m_fillRegions[1].m_filled = m_fill != 0;
    }

    // Own attribute "ArtObj_Fill", read only when the base says S_OK.
    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override {
        Discipline::ItemToXmlElement(d, e, o);
        KpHelperXml::SetAttrInt(e, "ArtObj_Fill", m_fill, 0);
        return S_OK;
    }
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override {
        const HRESULT hr = Discipline::ItemFromXmlElement(d, e, o);
        if (hr == S_FALSE) return hr;
        KpHelperXml::GetAttrInt(e, "ArtObj_Fill", m_fill, 0);
        m_fillRegions[1].m_filled = m_fill != 0;
        return hr;
    }

    // --- framework ------------------------------------------------------------------------
    int side() const { return m_controlX.value(0) > 0 ? m_controlX.value(0) : 100; }
    static ArtVpath* square(int l, int t, int r, int b) {
        auto* p = static_cast<ArtVpath*>(std::malloc(6 * sizeof(ArtVpath)));
        p[0] = {ART_MOVETO, double(l), double(t)};
        p[1] = {ART_LINETO, double(r), double(t)};
        p[2] = {ART_LINETO, double(r), double(b)};
        p[3] = {ART_LINETO, double(l), double(b)};
        p[4] = {ART_LINETO, double(l), double(t)};
        p[5] = {ART_END, 0, 0};
        return p;
    }

    IColor* m_areaColor = nullptr;
    IColor* m_sharedColor = nullptr;
    int32_t m_fill = 0;
    bool m_noExtent = false;
    bool m_keepsProportions = false;
    std::vector<bool> m_withoutShape; // regions the rebuild leaves without a shape
    std::vector<int32_t> hooks;       // begin i as i, end i as -1 - i
    int rebuilds = 0;

private:
    bool m_built = false;
    QPoint m_builtFrom;
};
