// IKpRenderPropertyImpl<T>: the render property behaviour shared by every
// item (mixed into each item class) and by the stand-alone render property
// object. T is the class that mixes it in; it supplies the COM identity.
//
// CopiesPenType selects what CopyFrom takes over: the stand-alone object
// copies everything, items keep their own pen type and pen texture.
#pragma once

#include "interfaces/IKpRenderProperty.h"
#include "interfaces/KpRenderPropertyDrawing.h"
#include "helpers/KpHelperString.h"

#include <QBrush>
#include <QImage>
#include <QPen>

#include <cmath>
#include <memory>

namespace kp {
// A brush that may be absent, kept inside its owner: it reads and is set as
// a std::unique_ptr<QBrush> is (reset, assignment of a unique_ptr, test,
// * and ->, get), without a heap block of its own. A brush handed out by
// get() stays at its address and shows the brush set later.
class OptionalBrush {
public:
    OptionalBrush() = default;
    explicit OptionalBrush(const QBrush& brush) : m_brush(brush), m_set(true) {}
    OptionalBrush& operator=(std::unique_ptr<QBrush> brush) {
        if (!brush) {
            reset();
            return *this;
        }
        m_brush = std::move(*brush);
        m_set = true;
        return *this;
    }
    void reset() {
        m_brush = QBrush();
        m_set = false;
    }
    explicit operator bool() const { return m_set; }
    QBrush* get() { return m_set ? &m_brush : nullptr; }
    const QBrush* get() const { return m_set ? &m_brush : nullptr; }
    QBrush& operator*() { return m_brush; }
    const QBrush& operator*() const { return m_brush; }
    QBrush* operator->() { return &m_brush; }
    const QBrush* operator->() const { return &m_brush; }

private:
    QBrush m_brush;
    bool m_set = false;
};
} // namespace kp

template <class T, bool CopiesPenType = true>
class IKpRenderPropertyImpl : public IKpRenderProperty {
public:
    using KpImplementedInterface = IKpRenderProperty;

public:
    static constexpr int32_t kDefaultPenType = kp::kPenTypeSolidColor;
    static constexpr ULONG kDefaultDrawColor = 0xFFFF0000u;
    static constexpr int32_t kDefaultTransparency = 255;
    static constexpr float kDefaultWidth = 5.0f;
    static constexpr int32_t kDefaultDashStyle = kp::kDashStyleSolid;
    static constexpr int32_t kDefaultCap = kp::kLineCapRound;
    static constexpr int32_t kDefaultBrushType = kp::kBrushTypeSolidColor;
    static constexpr ULONG kDefaultFillColor = 0xFFFF0000u;
    static constexpr int32_t kDefaultHatchStyle = 0;
    static constexpr ULONG kDefaultHatchBackColor = 0xFF000000u;
    static constexpr ULONG kDefaultHatchForeColor = 0xFFFFFFFFu;

    // The pen and fill of the defaults are built once and shared (Qt's
    // implicit sharing): a property copies them, and its first change
    // detaches its own.
    IKpRenderPropertyImpl() : m_pen(defaultPen()), m_fillBrush(defaultFillBrush()) {}
    IKpRenderPropertyImpl(const IKpRenderPropertyImpl&) = delete;
    IKpRenderPropertyImpl& operator=(const IKpRenderPropertyImpl&) = delete;

    // --- copying and storage ---------------------------------------------------
    HRESULT CopyFrom(IKpRenderProperty* source) override {
        if (!source) return E_POINTER;
        ULONG drawColor = m_drawColor;
        int32_t drawTransparency = m_drawColorTransparency, dash = m_dashStyle, startCap = m_startCap,
                endCap = m_endCap;
        float width = m_width;
        source->GetDrawColor(&drawColor);
        source->GetDrawColorTransparency(&drawTransparency);
        source->GetWidth(&width);
        source->GetDashStyle(&dash);
        source->GetStartCap(&startCap);
        source->GetEndCap(&endCap);
        m_drawColor = drawColor;
        m_drawColorTransparency = drawTransparency;
        m_width = width;
        m_dashStyle = dash;
        m_startCap = startCap;
        m_endCap = endCap;
        applyPenShape();
        if constexpr (CopiesPenType) {
            int32_t penType = m_penType;
            QString texture;
            source->GetPenType(&penType);
            source->GetDrawTexture(&texture);
            m_penType = penType;
            m_drawTexture = texture;
        }
        if (m_penType == kp::kPenTypeTextureFill) {
            if constexpr (CopiesPenType) replacePenTexture(kp::loadTexturePicture(m_drawTexture));
            else if (m_penTextureBrush) m_pen.setBrush(*m_penTextureBrush);
        } else {
            m_pen.setColor(kp::argbColor(m_drawColor));
        }

        int32_t brushType = m_brushType, fillTransparency = m_fillColorTransparency, hatch = m_hatchStyle;
        ULONG fillColor = m_fillColor, hatchBack = m_hatchBackColor, hatchFore = m_hatchForeColor;
        QString fillTexture;
        source->GetBrushType(&brushType);
        source->GetFillColor(&fillColor);
        source->GetFillColorTransparency(&fillTransparency);
        source->GetFillTexture(&fillTexture);
        source->GetHatchStyle(&hatch);
        source->GetHatchBackColor(&hatchBack);
        source->GetHatchForeColor(&hatchFore);
        m_brushType = brushType;
        m_fillColor = fillColor;
        m_fillColorTransparency = fillTransparency;
        m_fillTexture = fillTexture;
        m_hatchStyle = hatch;
        m_hatchBackColor = hatchBack;
        m_hatchForeColor = hatchFore;
        m_fillBrush.reset();
        switch (m_brushType) {
        case kp::kBrushTypeSolidColor:
            m_fillBrush = std::make_unique<QBrush>(kp::argbColor(withAlpha(m_fillColor, m_fillColorTransparency)));
            break;
        case kp::kBrushTypeHatchFill: m_fillBrush = std::make_unique<QBrush>(hatchBrush()); break;
        case kp::kBrushTypeTextureFill:
            m_fillBrush = std::make_unique<QBrush>(kp::makeTextureBrush(kp::loadTexturePicture(m_fillTexture)));
            break;
        default: break;
        }
        return S_OK;
    }

    HRESULT RenderPropertyToString(SaveFileOption option, QString* text) override {
        if (!text) return E_POINTER;
        kp::xml::Document document;
        kp::xml::Element element = document.createElement(QStringLiteral("RenderProperty"));
        RenderPropertyToXmlElement(document, element, option);
        *text = element.xml();
        return S_OK;
    }

    HRESULT RenderPropertyFromString(const QString& text, LoadFileOption option) override {
        kp::xml::Result result;
        kp::xml::Document document = kp::xml::Document::fromXml(text, &result);
        if (!result) {
            qCWarning(kp::renderPropertyLog) << "render property text not read:" << result.message;
            return S_OK;  // the property keeps its values
        }
        return RenderPropertyFromXmlElement(document, document.documentElement(), option);
    }

    HRESULT RenderPropertyToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                       SaveFileOption option) override {
        if (element.isNull()) return E_POINTER;
        // The save-all option writes every attribute, whatever its value, so
        // that no value can be mistaken for one left out. An element without
        // attributes (a new one) needs no removal of the defaults.
        const WriteMode mode{(int32_t(option) & saveDefaultInformation) != 0, element.attributeCount() == 0};
        writeInt(element, "PenType", m_penType, kDefaultPenType, mode);
        writeColor(element, "DrawColor", m_drawColor, kDefaultDrawColor, mode);
        writeInt(element, "DrawColorTransparency", m_drawColorTransparency, kDefaultTransparency, mode);
        writeFloat(element, "Width", m_width, kDefaultWidth, mode);
        writeInt(element, "DashStyle", m_dashStyle, kDefaultDashStyle, mode);
        writeInt(element, "StartCap", m_startCap, kDefaultCap, mode);
        writeInt(element, "EndCap", m_endCap, kDefaultCap, mode);
        writeText(element, "DrawTexture", m_drawTexture, mode);
        writeInt(element, "BrushType", m_brushType, kDefaultBrushType, mode);
        if (m_brushType == kp::kBrushTypeSolidColor || m_brushType == kp::kBrushTypePathGradient ||
            m_brushType == kp::kBrushTypeLinearGradient)
            writeColor(element, "FillColor", m_fillColor, kDefaultFillColor, mode);
        writeInt(element, "FillColorTransparency", m_fillColorTransparency, kDefaultTransparency, mode);
        if (m_brushType == kp::kBrushTypeHatchFill) {
            writeInt(element, "HatchStyle", m_hatchStyle, kDefaultHatchStyle, mode);
            writeColor(element, "HatchBackColor", m_hatchBackColor, kDefaultHatchBackColor, mode);
            writeColor(element, "HatchForeColor", m_hatchForeColor, kDefaultHatchForeColor, mode);
        }
        if (m_brushType == kp::kBrushTypeTextureFill)
            writeText(element, "FillTexture", m_fillTexture, mode);
        return S_OK;
    }

    HRESULT RenderPropertyFromXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                         LoadFileOption) override {
        if (element.isNull()) return S_OK;  // nothing to read: the property keeps its values
        const bool bare = element.attributeCount() == 0;
        if (bare && holdsDefaults()) return S_OK;  // the steps below would change nothing
        readElement(element, bare);
        return S_OK;
    }

    // --- setters -----------------------------------------------------------------
    HRESULT SetDrawColor(ULONG color) override {
        m_drawColor = withAlpha(color, m_drawColorTransparency);
        m_penType = kp::kPenTypeSolidColor;
        m_pen.setColor(kp::argbColor(m_drawColor));
        return S_OK;
    }
    HRESULT SetDrawColorTransparency(int32_t transparency) override {
        m_drawColorTransparency = transparency;
        m_drawColor = withAlpha(m_drawColor, transparency);
        m_penType = kp::kPenTypeSolidColor;
        m_pen.setColor(kp::argbColor(m_drawColor));
        return S_OK;
    }
    HRESULT SetDrawTexture(const QString& path) override {
        m_drawTexture = path;
        m_penType = kp::kPenTypeTextureFill;
        replacePenTexture(kp::loadTexturePicture(path));
        return S_OK;
    }
    HRESULT SetDrawTextureBitmap(const QImage* bitmap) override {
        if (!bitmap) return S_FALSE;
        m_penType = kp::kPenTypeTextureFill;
        m_drawTexture.clear();
        replacePenTexture(*bitmap);
        return S_OK;
    }
    HRESULT SetWidth(float width) override {
        if (!std::isfinite(width)) return E_INVALIDARG;
        m_width = width;
        m_pen.setWidthF(width);
        return S_OK;
    }
    HRESULT SetDashStyle(int32_t style) override {
        m_dashStyle = style;
        kp::applyDashStyle(m_pen, style);
        return S_OK;
    }
    HRESULT SetStartCap(int32_t cap) override {
        m_startCap = cap;
        kp::applyCaps(m_pen, m_startCap, m_endCap);
        return S_OK;
    }
    HRESULT SetEndCap(int32_t cap) override {
        m_endCap = cap;
        kp::applyCaps(m_pen, m_startCap, m_endCap);
        return S_OK;
    }
    HRESULT SetFillColor(ULONG color) override {
        m_fillColor = withAlpha(color, m_fillColorTransparency);
        applySolidFill();
        return S_OK;
    }
    HRESULT SetFillColorTransparency(int32_t transparency) override {
        m_fillColorTransparency = transparency;
        m_fillColor = withAlpha(m_fillColor, transparency);
        applySolidFill();
        return S_OK;
    }
    HRESULT SetFillTexture(const QString& path) override {
        m_fillTexture = path;
        m_brushType = kp::kBrushTypeTextureFill;
        m_fillBrush.reset();
        m_fillBrush = std::make_unique<QBrush>(kp::makeTextureBrush(kp::loadTexturePicture(path)));
        return S_OK;
    }
    HRESULT SetHatchStyle(int32_t style) override {
        m_hatchStyle = style;
        return applyHatch();
    }
    HRESULT SetHatchBackColor(ULONG color) override {
        m_hatchBackColor = color;
        return applyHatch();
    }
    HRESULT SetHatchForeColor(ULONG color) override {
        m_hatchForeColor = color;
        return applyHatch();
    }

    // --- getters -----------------------------------------------------------------
    HRESULT GetPenType(int32_t* v) override { return give(v, m_penType); }
    HRESULT GetDrawColor(ULONG* v) override { return give(v, m_drawColor); }
    HRESULT GetDrawColorTransparency(int32_t* v) override { return give(v, m_drawColorTransparency); }
    HRESULT GetDrawTexture(QString* v) override { return give(v, m_drawTexture); }
    HRESULT GetDrawPen(QPen** v) override { return give(v, &m_pen); }
    HRESULT GetDrawBrush(QBrush** v) override { return give(v, m_penTextureBrush.get()); }
    HRESULT GetWidth(float* v) override { return give(v, m_width); }
    HRESULT GetDashStyle(int32_t* v) override { return give(v, m_dashStyle); }
    HRESULT GetStartCap(int32_t* v) override { return give(v, m_startCap); }
    HRESULT GetEndCap(int32_t* v) override { return give(v, m_endCap); }
    HRESULT GetBrushType(int32_t* v) override { return give(v, m_brushType); }
    HRESULT GetFillColor(ULONG* v) override { return give(v, m_fillColor); }
    HRESULT GetFillColorTransparency(int32_t* v) override { return give(v, m_fillColorTransparency); }
    HRESULT GetFillTexture(QString* v) override { return give(v, m_fillTexture); }
    HRESULT GetFillBrush(QBrush** v) override { return give(v, m_fillBrush.get()); }
    HRESULT GetHatchStyle(int32_t* v) override { return give(v, m_hatchStyle); }
    HRESULT GetHatchBackColor(ULONG* v) override { return give(v, m_hatchBackColor); }
    HRESULT GetHatchForeColor(ULONG* v) override { return give(v, m_hatchForeColor); }

    // Strokes a path with this property's pen and its two caps.
    void StrokePath(QPainter& painter, const QPainterPath& path) const {
        kp::strokeWithCaps(painter, path, m_pen, m_startCap, m_endCap);
    }

protected:
    // The read of an element (`bare`: one without attributes), out of line
    // from the short way above.
    [[gnu::noinline]] void readElement(const kp::xml::Element& element, bool bare) {
        // Every attribute in one pass over the element's attributes.
        enum { Pen, Draw, DrawAlpha, Width, Dash, Start, End, DrawTex, Brush, Fill, FillAlpha, Hatch, HatchBack,
               HatchFore, FillTex, Count };
        static constexpr const char* kNames[Count] = {
            "PenType",   "DrawColor",  "DrawColorTransparency", "Width",      "DashStyle",
            "StartCap",  "EndCap",     "DrawTexture",           "BrushType",  "FillColor",
            "FillColorTransparency", "HatchStyle", "HatchBackColor", "HatchForeColor", "FillTexture"};
        // A property stored at its defaults has no attributes at all: every
        // value reads its default then, and a pen or fill that already is the
        // default one (a new property's, shared with it, compares at once) is
        // kept, as the steps below would leave it.
        const char* text[Count] = {};
        if (!bare) element.attributesUtf8(kNames, text, Count);
        m_penType = readInt(text[Pen], kDefaultPenType);
        m_drawColor = readColor(text[Draw], kDefaultDrawColor);
        m_drawColorTransparency = readInt(text[DrawAlpha], kDefaultTransparency);
        m_width = readFloat(text[Width], kDefaultWidth);
        m_dashStyle = readInt(text[Dash], kDefaultDashStyle);
        m_startCap = readInt(text[Start], kDefaultCap);
        m_endCap = readInt(text[End], kDefaultCap);
        m_drawTexture = text[DrawTex] ? QString::fromUtf8(text[DrawTex]) : QString();
        if (!bare || !(sharesData(m_pen, defaultPen()) || m_pen == defaultPen())) {
            applyPenShape();
            const QColor drawColor = kp::argbColor(m_drawColor);
            if (!isSolid(m_pen.brush(), drawColor)) m_pen.setColor(drawColor);
            if (m_penType == kp::kPenTypeTextureFill) replacePenTexture(kp::loadTexturePicture(m_drawTexture));
        }

        m_brushType = readInt(text[Brush], kDefaultBrushType);
        m_fillColor = readColor(text[Fill], kDefaultFillColor);
        m_fillColorTransparency = readInt(text[FillAlpha], kDefaultTransparency);
        m_hatchStyle = readInt(text[Hatch], kDefaultHatchStyle);
        m_hatchBackColor = readColor(text[HatchBack], kDefaultHatchBackColor);
        m_hatchForeColor = readColor(text[HatchFore], kDefaultHatchForeColor);
        m_fillTexture = text[FillTex] ? QString::fromUtf8(text[FillTex]) : QString();
        if (bare && m_fillBrush && (sharesData(*m_fillBrush, defaultFillBrush()) || *m_fillBrush == defaultFillBrush()))
            return;
        if (m_brushType == kp::kBrushTypeSolidColor && m_fillBrush && isSolid(*m_fillBrush, kp::argbColor(m_fillColor)))
            return;  // the fill already is that colour
        m_fillBrush.reset();
        switch (m_brushType) {
        case kp::kBrushTypeSolidColor: m_fillBrush = std::make_unique<QBrush>(kp::argbColor(m_fillColor)); break;
        case kp::kBrushTypeHatchFill: m_fillBrush = std::make_unique<QBrush>(hatchBrush()); break;
        case kp::kBrushTypeTextureFill:
            m_fillBrush = std::make_unique<QBrush>(kp::makeTextureBrush(kp::loadTexturePicture(m_fillTexture)));
            break;
        default: break;
        }
    }

    // The pen and the fill brush of a new property.
    // (Built out of line, so that taking them is a test of the guard where
    // they are used: every new property and every read takes them.)
    [[gnu::always_inline]] static const QPen& defaultPen() {
        static const QPen pen = makeDefaultPen();
        return pen;
    }
    [[gnu::always_inline]] static const QBrush& defaultFillBrush() {
        static const QBrush brush = makeDefaultFillBrush();
        return brush;
    }
    [[gnu::noinline]] static QPen makeDefaultPen() {
        QPen p;
        p.setColor(kp::argbColor(withAlpha(kDefaultDrawColor, kDefaultTransparency)));
        p.setWidthF(kDefaultWidth);
        p.setJoinStyle(Qt::RoundJoin);
        kp::applyDashStyle(p, kDefaultDashStyle);
        kp::applyCaps(p, kDefaultCap, kDefaultCap);
        return p;
    }
    [[gnu::noinline]] static QBrush makeDefaultFillBrush() {
        return QBrush(kp::argbColor(withAlpha(kDefaultFillColor, kDefaultTransparency)));
    }
    // Whether the property is what reading an element without attributes
    // leaves when it held the default pen and fill: every value at its
    // default, both texture texts null, and the pen and fill the default
    // ones (shared with them, or equal). Such a read then changes nothing.
    bool holdsDefaults() {
        return m_penType == kDefaultPenType && m_drawColor == kDefaultDrawColor &&
               m_drawColorTransparency == kDefaultTransparency && m_width == kDefaultWidth &&
               m_dashStyle == kDefaultDashStyle && m_startCap == kDefaultCap && m_endCap == kDefaultCap &&
               m_brushType == kDefaultBrushType && m_fillColor == kDefaultFillColor &&
               m_fillColorTransparency == kDefaultTransparency && m_hatchStyle == kDefaultHatchStyle &&
               m_hatchBackColor == kDefaultHatchBackColor && m_hatchForeColor == kDefaultHatchForeColor &&
               isNullText(m_drawTexture) && isNullText(m_fillTexture) && m_fillBrush &&
               (sharesData(m_pen, defaultPen()) || m_pen == defaultPen()) &&
               (sharesData(*m_fillBrush, defaultFillBrush()) || *m_fillBrush == defaultFillBrush());
    }
    // Whether the text is QString() in every way (no data, no raw pointer).
    static bool isNullText(QString& text) {
        return text.data_ptr().d_ptr() == nullptr && text.data_ptr().data() == nullptr;
    }
    // Whether the two share their data (Qt's implicit sharing), so that
    // they are equal without a comparison.
    static bool sharesData(QPen& own, const QPen& shared) {
        return own.data_ptr() == const_cast<QPen&>(shared).data_ptr();
    }
    static bool sharesData(QBrush& own, const QBrush& shared) {
        return own.data_ptr().get() == const_cast<QBrush&>(shared).data_ptr().get();
    }
    // Whether the brush equals QBrush(color): reading a stored property
    // keeps a pen or fill that already is what it would build (QPen's
    // setColor always detaches and builds a new brush).
    static bool isSolid(const QBrush& brush, const QColor& color) {
        return brush.style() == Qt::SolidPattern && brush.color() == color && brush.transform().isIdentity();
    }
    static ULONG withAlpha(ULONG color, int32_t transparency) {
        return (color & 0x00FFFFFFu) | (ULONG(uint8_t(transparency)) << 24);
    }
    template <class V, class S>
    static HRESULT give(V* out, const S& value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }

    void applyPenShape() {
        kp::applyDashStyle(m_pen, m_dashStyle);
        kp::applyCaps(m_pen, m_startCap, m_endCap);
        m_pen.setJoinStyle(Qt::RoundJoin);
        m_pen.setWidthF(m_width);
    }
    void replacePenTexture(const QImage& picture) {
        m_penTextureBrush.reset();
        m_penTextureBrush = std::make_unique<QBrush>(kp::makeTextureBrush(picture));
        m_pen.setBrush(*m_penTextureBrush);
    }
    QBrush hatchBrush() const { return kp::makeHatchBrush(m_hatchStyle, m_hatchForeColor, m_hatchBackColor); }
    HRESULT applyHatch() {
        m_brushType = kp::kBrushTypeHatchFill;
        m_fillBrush.reset();
        m_fillBrush = std::make_unique<QBrush>(hatchBrush());
        return S_OK;
    }
    void applySolidFill() {
        if (m_brushType != kp::kBrushTypeSolidColor) {
            m_brushType = kp::kBrushTypeSolidColor;
            m_fillBrush.reset();
            m_fillBrush = std::make_unique<QBrush>(kp::argbColor(m_fillColor));
        } else if (m_fillBrush) {
            m_fillBrush->setColor(kp::argbColor(m_fillColor));
        } else {
            m_fillBrush = std::make_unique<QBrush>(kp::argbColor(m_fillColor));
        }
    }

    // XML attribute forms of this element: a value equal to its default is
    // left out unless every attribute is asked for (`all`); it is removed
    // unless the element holds no attributes yet (`fresh`).
    struct WriteMode {
        bool all;
        bool fresh;
    };
    static void dropDefault(const kp::xml::Element& e, const char* name, WriteMode mode) {
        if (!mode.fresh) e.removeAttribute(name);
    }
    static void writeInt(const kp::xml::Element& e, const char* name, int32_t value, int32_t dflt, WriteMode mode) {
        if (!mode.all && value == dflt) dropDefault(e, name, mode);
        else e.setAttributeInt32(name, value);
    }
    static void writeFloat(const kp::xml::Element& e, const char* name, float value, float dflt, WriteMode mode) {
        if (!mode.all && std::fabs(double(value) - double(dflt)) <= 0.000001) dropDefault(e, name, mode);
        else e.setAttributeFloat(name, value);
    }
    static void writeText(const kp::xml::Element& e, const char* name, const QString& value, WriteMode mode) {
        if (!mode.all && value.isEmpty()) dropDefault(e, name, mode);
        else e.setAttribute(name, value);
    }
    static void writeColor(const kp::xml::Element& e, const char* name, ULONG value, ULONG dflt, WriteMode mode) {
        if (!mode.all && value == dflt) {
            dropDefault(e, name, mode);
            return;
        }
        char text[KpHelperString::Utf8::kColorSize];
        KpHelperString::Utf8::FormatColor(value, text);
        e.setAttribute(name, text);
    }
    // Readers of an attribute's stored text, null when absent.
    static int32_t readInt(const char* text, int32_t fallback) {
        return text ? KpHelperString::Utf8::StringToInt(text) : fallback;
    }
    static float readFloat(const char* text, float fallback) {
        if (!text) return fallback;
        const float v = KpHelperString::Utf8::StringToFloat(text);
        return std::isfinite(v) ? v : fallback;
    }
    static ULONG readColor(const char* text, ULONG fallback) {
        return text ? KpHelperString::Utf8::ParseColor(text) : fallback;
    }

    QPen m_pen;
    kp::OptionalBrush m_fillBrush;
    std::unique_ptr<QBrush> m_penTextureBrush;
    int32_t m_penType = kDefaultPenType;
    ULONG m_drawColor = kDefaultDrawColor;
    int32_t m_drawColorTransparency = kDefaultTransparency;
    QString m_drawTexture;
    float m_width = kDefaultWidth;
    int32_t m_dashStyle = kDefaultDashStyle;
    int32_t m_startCap = kDefaultCap;
    int32_t m_endCap = kDefaultCap;
    int32_t m_brushType = kDefaultBrushType;
    ULONG m_fillColor = kDefaultFillColor;
    int32_t m_fillColorTransparency = kDefaultTransparency;
    int32_t m_hatchStyle = kDefaultHatchStyle;
    ULONG m_hatchBackColor = kDefaultHatchBackColor;
    ULONG m_hatchForeColor = kDefaultHatchForeColor;
    QString m_fillTexture;
};

