// The three plot items of the maths bar: a small coordinate system with a
// curve on a slide.
// - CKpMathToolCoordinateFunct: y = f(x);
// - CKpMathToolCoordinatePolar: the radius as a function of the angle;
// - CKpMathToolCoordinateParam: x(t) and y(t).
// Each has two regions: 0 the axes, 1 the curve, rebuilt (KpPlotGeometry.h)
// at the first paint after a field they depend on changed. The centre of
// the coordinate system is the item origin; the three control points are
// the right end of the x axis, the top of the y axis and the unit mark
// (twice the scale along the x axis).
#pragma once

#include "interfaces/IKpMathematicsBase.h"
#include "plugins/mathematics/framework/KpDisciplineObject.h"
#include "plugins/mathematics/plots/KpPlotGeometry.h"

#include <QFont>
#include <QPainter>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace kp::numerion::plots {

inline constexpr double kTenPi = 31.41592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
// The marker that opens the current form of the archived record.
inline constexpr int32_t kArchiveMarker = -2000;

// Caption of a property browsing id (197 "Coordinate width", ...), empty for none.
QString PlotPropertyCaption(int id);
// The item name of the tool id 40123..40125 in the interface language.
QString PlotItemName(int id);
// Draws the tick labels and the axis names on a painter in item coordinates.
void DrawPlotLabels(QPainter& painter, const std::vector<TickLabel>& xLabels, const std::vector<TickLabel>& yLabels,
                    const QColor& labelColor, double cx, double cy, int32_t halfWidth, int32_t halfHeight);

} // namespace kp::numerion::plots

// The shared part of the three plots. T supplies:
//   BuildCurve() (region 1's unstroked path), CurveChanged() (its own
//   rebuild copies), AxesOf() (the axes input), and for storage its own
//   attributes and archive fields.
template <class T, class I>
class CKpMathPlotItem : public CDisciplineObject<T, I> {
public:
    using Plot = CKpMathPlotItem;
    using Base = CDisciplineObject<T, I>;
    using Base::m_controlX;
    using Base::m_controlY;
    using Base::m_fillRegions;
    using Base::m_originX;
    using Base::m_originY;

    ~CKpMathPlotItem() override { this->DestroyItem(); }

    // --- art part ----------------------------------------------------------------
    int32_t getControlCount() override { return 3; }
    // The shared initial values; the kind sets its own after calling this.
    bool initPlot(uint8_t r, uint8_t g, uint8_t b) {
        CArtInnerObj::initObject();
        m_halfWidth = m_halfHeight = 150;
        m_scale = kp::numerion::plots::kInitialScale;
        m_kind = 1;
        m_hideAxes = false;
        m_lineWidth = 1;
        m_xStep = kp::numerion::plots::kInitialStep;
        m_minRect = {};
        m_copyHalfWidth = m_copyHalfHeight = 0;
        m_copyLineWidth = -1;
        m_copyScale = kp::numerion::plots::kInitialScale;
        m_changed = false;
        m_fillRegions.assign(2, FillRegion{});
        this->InitFillRegions();
        m_curveColor = this->CreateColorValue();
        m_axesColor = this->CreateColorValue();
        if (m_curveColor) m_curveColor->setr(r), m_curveColor->setg(g), m_curveColor->setb(b);
        if (m_axesColor) m_axesColor->setr(0), m_axesColor->setg(0), m_axesColor->setb(0);
        m_fillRegions[0].m_color = m_axesColor;
        m_fillRegions[1].m_color = m_curveColor;
        m_fillRegions[0].m_outlineWidth = m_fillRegions[1].m_outlineWidth = std::max(1, m_lineWidth);
        updateControlPoints();
        this->UpdateBoundPoints();
        return true;
    }
    void releaseObject() override { this->ClearFillData(); }

    // Handles: -1 moves the centre; 0 the half width, 1 the half height, 2
    // the scale (twice the scale at x); other handles change nothing but
    // the control points. Points of handles 0 to 2 are relative to the
    // centre (the item origin), as the framework's handle drag gives them.
    void setControlEvent(int32_t handle, int32_t x, int32_t y) override {
        if (handle == CArtInnerObj::HandleCenter) {
            m_originX = float(x);
            m_originY = float(y);
            // The art part's own centre follows (not virtually: its setters
            // come back here).
            CArtInnerObj::setControlEvent(CArtInnerObj::HandleCenter, x, y);
            return;
        }
        const int64_t rx = x, ry = y;
        if (handle == 0 && rx > 2 && rx <= INT32_MAX) m_halfWidth = int32_t(rx);
        else if (handle == 1 && -ry > 2 && -ry <= INT32_MAX) m_halfHeight = int32_t(-ry);
        else if (handle == 2 && (T::kUnitHandleAnySign || rx > 0)) applyUnitHandle(rx);
        updateControlPoints();
    }
    void getControlEvent(int32_t handle, int32_t* x, int32_t* y) override {
        if (handle != CArtInnerObj::HandleCenter) return;
        if (x) *x = centreX();
        if (y) *y = centreY();
    }
    // The axes' extent, and the labels' while the axes are shown: the
    // bounds hold everything the item paints.
    KpArtRect getMinRect() override {
        const int64_t w = int64_t(m_halfWidth) + m_lineWidth;
        auto clampI = [](double v) { return int32_t(std::clamp<double>(v, INT32_MIN, INT32_MAX)); };
        double left = double(-w), top = -double(m_halfHeight), right = double(w), bottom = double(m_halfHeight);
        if (!m_hideAxes) {
            const kp::numerion::plots::LabelBox labels = labelBox();
            left = std::min(left, std::floor(labels.left));
            top = std::min(top, std::floor(labels.top));
            right = std::max(right, std::ceil(labels.right));
            bottom = std::max(bottom, std::ceil(labels.bottom));
        }
        m_minRect = KpArtRect{clampI(left), clampI(top), clampI(right), clampI(bottom)};
        return m_minRect;
    }
    // The regions are painted by the item after this; here region 0 takes
    // the hide flag, a pending rebuild is made (so the labels are current)
    // and the labels are drawn on the art surface's graphics.
    bool drawObject(int32_t, int32_t, KpArtRect*) override {
        if (m_fillRegions.size() < 2) return false;
        updateControlPoints();
        m_fillRegions[0].m_active = !m_hideAxes;
        if (IsGeometryChanged()) UpdateFillRegions();
        QPainter* painter = this->GetArtGraphics();
        if (m_hideAxes || !painter || !painter->isActive()) return true;
        painter->save();
        painter->setWorldTransform(this->m_matrix * painter->worldTransform());
        QColor labels(Qt::black);
        if (IColor* c = m_fillRegions[0].m_color) labels = QColor(c->getr(), c->getg(), c->getb());
        kp::numerion::plots::DrawPlotLabels(*painter, m_xLabels, m_yLabels, labels, centreX(), centreY(),
                                            m_halfWidth, m_halfHeight);
        painter->restore();
        return true;
    }

    // --- rebuild ------------------------------------------------------------------
    bool IsGeometryChanged() override {
        bool changed = m_changed;
        changed |= m_copyHalfWidth != m_halfWidth || m_copyHalfHeight != m_halfHeight;
        changed |= m_copyLineWidth != m_lineWidth || m_copyScale != m_scale;
        changed |= m_copyCentreX != centreX() || m_copyCentreY != centreY();
        changed |= self().CurveChanged();
        m_copyHalfWidth = m_halfWidth;
        m_copyHalfHeight = m_halfHeight;
        m_copyLineWidth = m_lineWidth;
        m_copyScale = m_scale;
        m_copyCentreX = centreX();
        m_copyCentreY = centreY();
        m_changed = false;
        return changed;
    }
    void UpdateFillRegions() override {
        this->ClearFillRegionBuffers();
        if (m_fillRegions.size() < 2) return;
        CArt2D* art = this->GetArt();
        ArtVpath* axes = kp::numerion::plots::BuildAxesPath(self().AxesOf(), m_xLabels, m_yLabels);
        m_fillRegions[0].m_shape = art->Stroke(axes, m_lineWidth, 0);
        std::free(axes);
        ArtVpath* curve = self().BuildCurve();
        m_fillRegions[1].m_shape = art->Stroke(curve, m_lineWidth, 0);
        std::free(curve);
        // A stored width below 1 paints as 1 (a pen has no negative width).
        for (FillRegion& r : m_fillRegions)
            r.m_outlineWidth = std::max(1, m_lineWidth);
        ++m_rebuilds;
    }
    bool KeepsProportions() override { return true; }

    // --- shared properties ----------------------------------------------------------
    HRESULT get_width(int32_t* v) { return give(v, m_halfWidth); }
    HRESULT put_width(int32_t v) { return this->PutSharedInt(5201, m_halfWidth, v); }
    HRESULT get_heigh(int32_t* v) { return give(v, m_halfHeight); }
    HRESULT put_heigh(int32_t v) { return this->PutSharedInt(5202, m_halfHeight, v); }
    HRESULT get_linewidth(int32_t* v) { return give(v, m_lineWidth); }
    HRESULT put_linewidth(int32_t v) { return this->PutSharedInt(T::kDispLineWidth, m_lineWidth, v); }
    HRESULT get_color(IKpColor** out) { return Base::GetSharedColor(m_curveColor, out); }
    HRESULT put_color(IKpColor* v) { return this->PutSharedColor(T::kDispColor, m_curveColor, v); }
    HRESULT get_hideframe(VARIANT_BOOL* v) { return give(v, VARIANT_BOOL(m_hideAxes ? -1 : 0)); }
    HRESULT put_hideframe(VARIANT_BOOL v) { return this->PutSharedBool(T::kDispHide, m_hideAxes, v); }
    HRESULT get_StepUnit(int32_t* v) {
        return give(v, int32_t(std::isfinite(m_xStep) ? std::clamp(m_xStep, -2.0e9, 2.0e9) : 0));
    }
    // An expression put: a null string is the empty string; equal text E_FAIL.
    HRESULT PutExpression(DISPID dispid, QString& stored, const QString& value) {
        if (value == stored) return E_FAIL;
        return kp::numerion::NotifiedPut(self(), dispid, true, [&] {
            stored = value;
            return S_OK;
        });
    }
    // A range put taken only inside its bounds: E_INVALIDARG, nothing
    // stored and nothing notified, outside them.
    HRESULT PutRange(DISPID dispid, double& stored, double value, bool inside) {
        if (!std::isfinite(value) || !inside) return E_INVALIDARG;
        return kp::numerion::NotifiedPut(self(), dispid, true, [&] {
            stored = value;
            return S_OK;
        });
    }

    // --- property browsing -----------------------------------------------------------
    HRESULT GetPropertyDisplayName(DISPID dispid, QString* name) override {
        const int id = T::CaptionId(dispid);
        if (id == 0) return E_FAIL;
        if (!name) return E_POINTER;
        *name = kp::numerion::plots::PlotPropertyCaption(id);
        return S_OK;
    }
    HRESULT CreatePropertyValue(DISPID dispid, IUnknown** value) override {
        if (value) *value = nullptr;
        if (dispid != T::kDispColor) return E_FAIL;
        if (!value) return E_POINTER;
        IColor* color = this->CreateColorValue();
        auto face = kp::numerion::ColorInterface(color);
        if (!face) return E_FAIL;
        *value = face.detach();
        return S_OK;
    }
    HRESULT get_Name(QString* name) override {
        if (!name) return E_POINTER;
        *name = kp::numerion::plots::PlotItemName(T::kToolId);
        return S_OK;
    }

    // --- clone and mirror ---------------------------------------------------------------
    HRESULT Clone(float dx, float dy, IKpPrimitiveItem** copy) override {
        kp::ComPtr<IKpPrimitiveItem> made;
        const HRESULT hr = copyItem(copy, made);
        if (hr != S_OK) return hr;
        auto transform = kp::query<IKpTransform>(made.get());
        if (!transform) return E_FAIL;
        transform->Translate(dx, dy, 0);
        made->put_StateType(StateType(0));
        *copy = made.detach();
        return S_OK;
    }
    HRESULT Mirror(DirectionType kind, float x, float y, IKpPrimitiveItem** copy) override {
        kp::ComPtr<IKpPrimitiveItem> made;
        const HRESULT hr = copyItem(copy, made);
        if (hr != S_OK) return hr;
        auto transform = kp::query<IKpTransform>(made.get());
        if (!transform) return E_FAIL;
        const int k = int(kind);
        if (k == 0 || k == 1) transform->Flip(VARIANT_TRUE, VARIANT_FALSE, x, y, 0);
        else if (k == 2 || k == 3) transform->Flip(VARIANT_FALSE, VARIANT_FALSE, x, y, 0);
        *copy = made.detach();
        return S_OK;
    }

    // --- storage ---------------------------------------------------------------------------
    HRESULT ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) override {
        Base::ItemToXmlElement(d, e, o);
        if (e.isNull()) return S_OK;
        if (m_curveColor) {
            kp::xml::Element color = d.createElement("ArtObj_Color");
            e.appendChild(color);
            m_curveColor->ToXmlElement(d, color, o);
        }
        using namespace KpHelperXml;
        SetAttrFloat(e, "ArtObj_MathStrech", m_scale, 1.0f);
        SetAttrInt(e, "ArtObj_Mw", m_halfWidth, -1);
        SetAttrInt(e, "ArtObj_Mh", m_halfHeight, -1);
        self().WriteExpressions(e);
        SetAttrInt(e, "ArtObj_Type", m_kind, -1);
        SetAttrInt(e, "ArtObj_Width", m_lineWidth, -1);
        SetAttrBoolDefault(e, "ArtObj_Hide", m_hideAxes, false);
        self().WriteRanges(e);
        SetAttrFloat(e, "ArtObj_ShowUnit", float(m_xStep), 1.0f);
        self().WriteRadian(e);
        return S_OK;
    }
    // The attributes after the shared part (none when the item came from
    // the archived record).
    HRESULT ReadPlotAttributes(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) {
        const HRESULT hr = Base::ItemFromXmlElement(d, e, o);
        if (hr == S_FALSE || e.isNull()) return hr;
        kp::xml::Element color = e.firstChildElement("ArtObj_Color");
        if (!color.isNull() && m_curveColor) m_curveColor->FromXmlElement(d, color, o);
        using namespace KpHelperXml;
        float scale = 1.0f;
        GetAttrFloat(e, "ArtObj_MathStrech", scale, 1.0f);
        m_scale = SoundScale(scale);
        GetAttrInt(e, "ArtObj_Mw", m_halfWidth, -1);
        GetAttrInt(e, "ArtObj_Mh", m_halfHeight, -1);
        self().ReadExpressions(e);
        GetAttrInt(e, "ArtObj_Type", m_kind, -1);
        GetAttrInt(e, "ArtObj_Width", m_lineWidth, -1);
        GetAttrBoolDefault(e, "ArtObj_Hide", m_hideAxes, false);
        self().ReadRanges(e);
        float step = 1.0f;
        GetAttrFloat(e, "ArtObj_ShowUnit", step, 1.0f);
        m_xStep = SoundStep(step);
        self().ReadRadian(e);
        // The centre is the item origin, which the shared part has read.
        CArtInnerObj::setControlEvent(CArtInnerObj::HandleCenter, centreX(), centreY());
        return hr;
    }
    void WriteRanges(const kp::xml::Element&) {}
    void ReadRanges(const kp::xml::Element&) {}
    void WriteRadian(const kp::xml::Element&) {}
    void ReadRadian(const kp::xml::Element&) {}

    // A stored scale or step that is not a positive number reads as the initial one.
    static float SoundScale(double v) {
        return std::isfinite(v) && v > 0 && v < 1e30 ? float(v) : kp::numerion::plots::kInitialScale;
    }
    static double SoundStep(double v) {
        return std::isfinite(v) && v > 0 && v < 1e30 ? v : kp::numerion::plots::kInitialStep;
    }

    // The shared head of the archived record: marker, scale, half sizes.
    void StoreHead(KpArchive& ar) {
        ar.writeI32(kp::numerion::plots::kArchiveMarker);
        float s = m_scale;
        uint32_t bits = 0;
        std::memcpy(&bits, &s, 4);
        ar.writeU32(bits);
        ar.writeI32(m_halfWidth);
        ar.writeI32(m_halfHeight);
    }
    // Reads the head into (scale, w, h): the scale only after the marker.
    void LoadHead(KpArchive& ar, float& scale, int32_t& w, int32_t& h) {
        const int32_t first = ar.readI32();
        scale = m_scale;
        if (first == kp::numerion::plots::kArchiveMarker) {
            const uint32_t bits = ar.readU32();
            float s = 0;
            std::memcpy(&s, &bits, 4);
            scale = SoundScale(s);
            w = ar.readI32();
        } else {
            w = first;
        }
        h = ar.readI32();
    }
    void StoreColor(KpArchive& ar) {
        IColor fallback;
        (m_curveColor ? m_curveColor : &fallback)->serialize(ar);
    }
    // Reads the colour's archive; taken by the caller only when all was read.
    static void LoadColor(KpArchive& ar, IColor& into) { into.serialize(ar); }
    void TakeColor(const IColor& c) {
        if (!m_curveColor) return;
        m_curveColor->setr(c.getr()), m_curveColor->setg(c.getg()), m_curveColor->setb(c.getb()),
            m_curveColor->seta(c.geta());
    }
    // The archived record of every plot kind: the shared head, the kind's
    // own fields, the curve colour. writeFields writes the kind's fields;
    // readFields reads them and returns what takes them into the item, run
    // only when the whole record was read, so a short record changes nothing.
    template <class Write, class Read>
    void SerializeRecord(KpArchive& ar, Write&& writeFields, Read&& readFields) {
        if (ar.IsStoring()) {
            StoreHead(ar);
            writeFields();
            StoreColor(ar);
            return;
        }
        float scale = m_scale;
        int32_t w = 0, h = 0;
        LoadHead(ar, scale, w, h);
        auto take = readFields();
        IColor color;
        LoadColor(ar, color);
        if (!ar.ok()) return;
        m_scale = scale;
        m_halfWidth = w;
        m_halfHeight = h;
        take();
        TakeColor(color);
        m_originX = float(this->getCenterPointX());
        m_originY = float(this->getCenterPointY());
        m_changed = true;
    }
    // The axes of the item's size, scale and one step on both axes.
    kp::numerion::plots::AxesInput PlainAxes() const {
        kp::numerion::plots::AxesInput in;
        in.halfWidth = m_halfWidth;
        in.halfHeight = m_halfHeight;
        in.scale = m_scale;
        in.xStep = in.yStep = m_xStep;
        in.cx = centreX();
        in.cy = centreY();
        return in;
    }
    // Reading from the lesson's XML for the kinds without a radian mode:
    // the shared attributes, then the handles and bounds follow the centre.
    HRESULT ReadPlotItem(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) {
        const HRESULT hr = ReadPlotAttributes(d, e, o);
        this->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
        this->UpdateBoundPoints();
        return hr == S_FALSE ? S_OK : hr;
    }

    // --- helpers -------------------------------------------------------------------------
    int32_t centreX() const { return kp::art::truncToInt(m_originX); }
    int32_t centreY() const { return kp::art::truncToInt(m_originY); }
    void updateControlPoints() {
        if (m_controlX.size() < 3 || m_controlY.size() < 3) {
            m_controlX.resize(3, 0);
            m_controlY.resize(3, 0);
        }
        auto t = [](double v) { return kp::art::truncToInt(v); };
        m_controlX[0] = t(double(centreX()) + m_halfWidth);
        m_controlY[0] = centreY();
        m_controlX[1] = centreX();
        m_controlY[1] = t(double(centreY()) - m_halfHeight);
        m_controlX[2] = t(double(centreX()) + 2.0 * double(m_scale));
        m_controlY[2] = centreY();
    }
    // Twice the scale at x (integer division); a result of 0 keeps the
    // previous scale, which would leave the axes without tick spacing.
    void applyUnitHandle(int64_t x) {
        const int64_t half = x / 2;
        if (half == 0) return;
        m_scale = float(half);
        const double w = m_halfWidth;
        if (std::fabs(w) > 20 && std::fabs(2.0 * double(m_scale)) > std::fabs(w - 1e-6)) {
            const double twice = (x < 0 ? -1.0 : 1.0) * 0.75 * w;
            m_scale = float(twice / 2.0);
        }
    }
    using CDisciplineObject<T, I>::give;
    T& self() { return *static_cast<T*>(this); }

    // --- data ------------------------------------------------------------------------------
    int32_t m_halfWidth = 150, m_halfHeight = 150;
    float m_scale = kp::numerion::plots::kInitialScale;
    int32_t m_kind = 1;
    IColor* m_curveColor = nullptr;
    IColor* m_axesColor = nullptr;
    bool m_hideAxes = false;
    int32_t m_lineWidth = 1;
    double m_xStep = kp::numerion::plots::kInitialStep;
    KpArtRect m_minRect{};
    // The labels' box, measured again only when what places them changes.
    struct LabelKey {
        int32_t halfWidth = 0, halfHeight = 0;
        double scale = 0, xStep = 0, yStep = 0;
        bool radian = false;
        bool operator==(const LabelKey&) const = default;
    };
    std::optional<std::pair<LabelKey, kp::numerion::plots::LabelBox>> m_labelBox;
    kp::numerion::plots::LabelBox labelBox() {
        const kp::numerion::plots::AxesInput in = self().AxesOf();
        const LabelKey key{in.halfWidth, in.halfHeight, in.scale, in.xStep, in.yStep, in.radian};
        if (!m_labelBox || !(m_labelBox->first == key)) m_labelBox.emplace(key, kp::numerion::plots::PlotLabelBox(in));
        return m_labelBox->second;
    }
    int32_t m_copyHalfWidth = 0, m_copyHalfHeight = 0, m_copyLineWidth = -1;
    float m_copyScale = kp::numerion::plots::kInitialScale;
    int32_t m_copyCentreX = 0, m_copyCentreY = 0;
    bool m_changed = false;
    std::vector<kp::numerion::plots::TickLabel> m_xLabels, m_yLabels;
    int m_rebuilds = 0;

private:
    HRESULT copyItem(IKpPrimitiveItem** copy, kp::ComPtr<IKpPrimitiveItem>& made) {
        if (!copy) return E_FAIL;
        *copy = nullptr;
        auto storage = this->template facet<IKpStorage>();
        if (!storage) return E_FAIL;
        QString xml;
        storage->ToString(SaveFileOption(3), &xml);
        T* object = nullptr;
        if (FAILED(kp::numerion::CreateMathObject(&object)) || !object) return E_FAIL;
        made = kp::ComPtr<IKpPrimitiveItem>(static_cast<IKpPrimitiveItem*>(object));
        object->Release();
        object->m_canvasWnd = this->m_canvasWnd;
        object->m_defaultCreatingPainter = this->m_defaultCreatingPainter;
        object->m_documentFolder = this->m_documentFolder;
        auto target = kp::query<IKpStorage>(made.get());
        if (!target) return E_FAIL;
        target->FromString(xml, LoadFileOption(1));
        return S_OK;
    }
};

// y = f(x).
class CKpMathToolCoordinateFunct
    : public CKpMathPlotItem<CKpMathToolCoordinateFunct,
                             kp::numerion::KindInterface<u"KpMathToolCoordinateFunct", IKpMathematicsBase>> {
public:
    static constexpr int kToolId = 40123;
    static constexpr DISPID kDispLineWidth = 5204, kDispColor = 5205, kDispHide = 5206;
    static constexpr bool kUnitHandleAnySign = true;

    CKpMathToolCoordinateFunct() {
        m_typeName = QString::fromUtf16(kTypeName);
        InitArt();
    }
    static const kp::DispatchTable<CKpMathToolCoordinateFunct>& dispatchTable();
    static int CaptionId(DISPID id);

    bool initObject() override {
        initPlot(0, 0, 255);
        m_expression = QStringLiteral("3*sin(x/3)");
        m_initialScale = kp::numerion::plots::kInitialScale;
        m_storedStep = kp::numerion::plots::kInitialStep;
        m_radian = false;
        m_copyExpression.clear();
        return true;
    }
    void serialize(KpArchive& ar) override;

    HRESULT get_fx(QString* v) { return give(v, m_expression); }
    HRESULT put_fx(QString v) { return PutExpression(5203, m_expression, v); }
    HRESULT put_StepUnit(int32_t v);
    HRESULT get_ShowRad(VARIANT_BOOL* v) { return give(v, VARIANT_BOOL(m_radian ? -1 : 0)); }
    HRESULT put_ShowRad(VARIANT_BOOL v);
    // Radian mode: x ticks pi/2 apart; off, the stored step and the initial scale.
    void ApplyRadianMode(bool keepScale);

    bool CurveChanged() {
        const bool changed = m_copyExpression != m_expression;
        m_copyExpression = m_expression;
        return changed;
    }
    kp::numerion::plots::AxesInput AxesOf() const;
    ArtVpath* BuildCurve();

    void WriteExpressions(const kp::xml::Element& e) { KpHelperXml::SetAttrString(e, "ArtObj_Fx", m_expression, {}); }
    void ReadExpressions(const kp::xml::Element& e) { KpHelperXml::GetAttrString(e, "ArtObj_Fx", m_expression, {}); }
    void WriteRadian(const kp::xml::Element& e) {
        KpHelperXml::SetAttrFloat(e, "ArtObj_ShowOldUnit", float(m_storedStep), 1.0f);
        KpHelperXml::SetAttrBoolDefault(e, "ArtObj_ShowRad", m_radian, false);
    }
    void ReadRadian(const kp::xml::Element& e) {
        float step = 1.0f;
        KpHelperXml::GetAttrFloat(e, "ArtObj_ShowOldUnit", step, 1.0f);
        m_storedStep = SoundStep(step);
        KpHelperXml::GetAttrBoolDefault(e, "ArtObj_ShowRad", m_radian, false);
    }
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;
    // An older document's simple-function shape read as a function plot.
    HRESULT ReadSimpleFunction(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o);

    QString m_expression;
    float m_initialScale = kp::numerion::plots::kInitialScale;
    double m_storedStep = kp::numerion::plots::kInitialStep;
    bool m_radian = false;
    QString m_copyExpression;
};

// r = r(x), x the angle in radians.
class CKpMathToolCoordinatePolar
    : public CKpMathPlotItem<CKpMathToolCoordinatePolar,
                             kp::numerion::KindInterface<u"KpMathToolCoordinatePolar", IKpMathematicsBase>> {
public:
    static constexpr int kToolId = 40124;
    static constexpr DISPID kDispLineWidth = 5204, kDispColor = 5206, kDispHide = 5207;
    static constexpr bool kUnitHandleAnySign = false;
    static constexpr double kMaxDegrees = 3600.0;

    CKpMathToolCoordinatePolar() {
        m_typeName = QString::fromUtf16(kTypeName);
        InitArt();
    }
    static const kp::DispatchTable<CKpMathToolCoordinatePolar>& dispatchTable();
    static int CaptionId(DISPID id);

    bool initObject() override {
        initPlot(255, 0, 0);
        m_expression = QStringLiteral("x");
        m_degrees = 720.0;
        m_copyDegrees = 0.0;
        m_copyExpression.clear();
        return true;
    }
    void serialize(KpArchive& ar) override;

    HRESULT get_r(QString* v) { return give(v, m_expression); }
    HRESULT put_r(QString v) { return PutExpression(5203, m_expression, v); }
    HRESULT get_du(double* v) { return give(v, m_degrees); }
    HRESULT put_du(double v) { return PutRange(5205, m_degrees, v, v >= 0 && v <= kMaxDegrees); }
    HRESULT put_StepUnit(int32_t v);

    bool CurveChanged() {
        const bool changed = m_copyExpression != m_expression || m_copyDegrees != m_degrees;
        m_copyExpression = m_expression;
        m_copyDegrees = m_degrees;
        return changed;
    }
    kp::numerion::plots::AxesInput AxesOf() const;
    ArtVpath* BuildCurve();

    void WriteExpressions(const kp::xml::Element& e) { KpHelperXml::SetAttrString(e, "ArtObj_Fx", m_expression, {}); }
    void ReadExpressions(const kp::xml::Element& e) { KpHelperXml::GetAttrString(e, "ArtObj_Fx", m_expression, {}); }
    void WriteRanges(const kp::xml::Element& e) { KpHelperXml::SetAttrDouble(e, "ArtObj_Du", m_degrees, 1.0); }
    void ReadRanges(const kp::xml::Element& e);
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;

    QString m_expression;
    double m_degrees = 720.0;
    double m_copyDegrees = 0.0;
    QString m_copyExpression;
};

// x = x(t), y = y(t).
class CKpMathToolCoordinateParam
    : public CKpMathPlotItem<CKpMathToolCoordinateParam,
                             kp::numerion::KindInterface<u"KpMathToolCoordinateParam", IKpMathematicsBase>> {
public:
    static constexpr int kToolId = 40125;
    static constexpr DISPID kDispLineWidth = 5207, kDispColor = 5208, kDispHide = 5209;
    static constexpr bool kUnitHandleAnySign = false;

    CKpMathToolCoordinateParam() {
        m_typeName = QString::fromUtf16(kTypeName);
        InitArt();
    }
    static const kp::DispatchTable<CKpMathToolCoordinateParam>& dispatchTable();
    static int CaptionId(DISPID id);

    bool initObject() override {
        initPlot(255, 0, 255);
        m_xExpression = QStringLiteral("8*cos(t)");
        m_yExpression = QStringLiteral("4*sin(t)");
        m_minT = 0.0;
        m_maxT = kp::numerion::plots::kTwoPi;
        m_copyMinT = m_copyMaxT = 0.0;
        m_copyX.clear();
        m_copyY.clear();
        return true;
    }
    void serialize(KpArchive& ar) override;

    HRESULT get_tx(QString* v) { return give(v, m_xExpression); }
    HRESULT put_tx(QString v) { return PutExpression(5203, m_xExpression, v); }
    HRESULT get_ty(QString* v) { return give(v, m_yExpression); }
    HRESULT put_ty(QString v) { return PutExpression(5204, m_yExpression, v); }
    HRESULT get_mint(double* v) { return give(v, m_minT); }
    HRESULT put_mint(double v) {
        return PutRange(5205, m_minT, v, v < m_maxT && v >= -kp::numerion::plots::kTenPi);
    }
    HRESULT get_maxt(double* v) { return give(v, m_maxT); }
    HRESULT put_maxt(double v) {
        return PutRange(5206, m_maxT, v, v > m_minT && v <= kp::numerion::plots::kTenPi);
    }
    HRESULT put_StepUnit(int32_t v);

    bool CurveChanged() {
        const bool changed =
            m_copyX != m_xExpression || m_copyY != m_yExpression || m_copyMinT != m_minT || m_copyMaxT != m_maxT;
        m_copyX = m_xExpression;
        m_copyY = m_yExpression;
        m_copyMinT = m_minT;
        m_copyMaxT = m_maxT;
        return changed;
    }
    kp::numerion::plots::AxesInput AxesOf() const;
    ArtVpath* BuildCurve();

    void WriteExpressions(const kp::xml::Element& e) {
        KpHelperXml::SetAttrString(e, "ArtObj_Fx1", m_xExpression, {});
        KpHelperXml::SetAttrString(e, "ArtObj_Fx2", m_yExpression, {});
    }
    void ReadExpressions(const kp::xml::Element& e) {
        KpHelperXml::GetAttrString(e, "ArtObj_Fx1", m_xExpression, {});
        KpHelperXml::GetAttrString(e, "ArtObj_Fx2", m_yExpression, {});
    }
    void WriteRanges(const kp::xml::Element& e) {
        KpHelperXml::SetAttrDouble(e, "ArtObj_MinT", m_minT, 0.0);
        KpHelperXml::SetAttrDouble(e, "ArtObj_MaxT", m_maxT, 0.0);
    }
    void ReadRanges(const kp::xml::Element& e);
    HRESULT ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) override;

    QString m_xExpression, m_yExpression;
    double m_minT = 0.0, m_maxT = kp::numerion::plots::kTwoPi;
    double m_copyMinT = 0.0, m_copyMaxT = 0.0;
    QString m_copyX, m_copyY;
};
