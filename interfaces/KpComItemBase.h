// CKpComItemBase<T>: the core data of every item and the operations of the
// item template framework that work on it: the shared item attributes in
// XML, the transforms with their repainting, and picking by region.
//
// T is the final item class; it answers IKpRenderProperty and
// IKpActionSettings through its own QueryInterface when it has those facets.
#pragma once

#include "helpers/KpHelperString.h"
#include "helpers/KpHelperSystem.h"
#include "helpers/KpHelperXml.h"
#include "interfaces/IKpActionSettings.h"
#include "interfaces/IKpCreatingPainter.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/KpEnumerations.h"
#include "platform/com/KpUnknown.h"
#include "platform/xml/KpXml.h"

#include <QList>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <QPointF>
#include <QRecursiveMutex>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

struct IKpPrimitiveItem;
struct IKpPrimitiveItemRange;

namespace kp {
// A float rectangle counts as empty when its width or height is not above this.
constexpr float kEmptyExtent = 1.1920929e-7f;
constexpr double kPi = 3.141592653589793;
} // namespace kp

template <class T>
class CKpComItemBase {
public:
    CKpComItemBase() = default;
    CKpComItemBase(const CKpComItemBase&) = delete;
    CKpComItemBase& operator=(const CKpComItemBase&) = delete;
    virtual ~CKpComItemBase() = default;

    // The item's bounding rectangle (x, y, width, height) in canvas coordinates.
    virtual HRESULT GetBoundRect(QRectF* result) = 0;
    // Free for item classes.
    virtual HRESULT ItemOperation(LONG, LONG, LONG) { return E_NOTIMPL; }

    // The item's element (IKpStorage::ToXmlElement and FromXmlElement): the
    // shared attributes; item classes with attributes of their own override
    // these and call SaveItemAttributes / LoadItemAttributes first.
    virtual HRESULT ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                     SaveFileOption option) {
        return SaveItemAttributes(document, element, option);
    }
    virtual HRESULT ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                       LoadFileOption option) {
        return LoadItemAttributes(document, element, option);
    }

    // --- shared item attributes -----------------------------------------------------
    HRESULT SaveItemAttributes(const kp::xml::Document& document, const kp::xml::Element& element,
                               SaveFileOption option) {
        if (!(int32_t(option) & saveBaseInformation) || element.isNull()) return S_OK;
        using namespace KpHelperXml;
        // An element without attributes (the usual case: a new one) holds
        // none of the attributes below, so a value equal to its default is
        // left out without a removal call; only an element written into
        // before can hold an old value to remove. Values that differ go
        // through the typed setters, which apply their own default rules.
        const bool fresh = element.attributeCount() == 0;
        auto differs = [fresh](auto value, auto defaultValue) { return !fresh || !(value == defaultValue); };
        if (differs(m_id, 0u)) SetId(element, m_id);
        if (differs(m_netId, int64_t(0))) SetAttrInt64(element, "NetID", m_netId);
        if (m_boundPoints.isEmpty()) {
            if (!fresh) element.removeAttribute("Bound");
        } else {
            std::string& bound = boundScratch();
            boundText(m_boundPoints, bound);
            element.setAttribute("Bound", bound.data(), bound.size());
        }
        // The render property writes into its own child only.
        kp::ComPtr<IKpRenderProperty> heldRender;
        if (IKpRenderProperty* render = facetForCall(heldRender)) {
            render->RenderPropertyToXmlElement(document, element.appendChildElement("RenderProperty"), option);
        }
        // The exact identity is left out as the setter leaves it out (it
        // compares the six stored values as floats).
        const QTransform& m = m_matrix;
        const bool identity =
            m.m11() == 1.0 && m.m12() == 0.0 && m.m21() == 0.0 && m.m22() == 1.0 && m.dx() == 0.0 && m.dy() == 0.0;
        if (!fresh || !identity) SetAttrMatrix(element, "TransformMatrix", m_matrix);
        thread_local FloatText factor, angle, xScale, yScale;
        if (differs(m_factor, 1.0f)) setFloat(element, "Factor", m_factor, 1.0f, factor);
        if (differs(m_rotateAngle, 0.0f)) setFloat(element, "Angle", m_rotateAngle, 0.0f, angle);
        if (differs(m_xScale, 0.0f)) setFloat(element, "XScale", m_xScale, 0.0f, xScale);
        if (differs(m_yScale, 0.0f)) setFloat(element, "YScale", m_yScale, 0.0f, yScale);
        if (differs(m_visible, VARIANT_TRUE)) SetAttrVariantBool(element, "Visible", m_visible, VARIANT_TRUE);
        if (differs(m_lockIn, VARIANT_FALSE)) SetAttrVariantBool(element, "LockIn", m_lockIn, VARIANT_FALSE);
        if (differs(m_infiniteClone, VARIANT_FALSE))
            SetAttrVariantBool(element, "InfiniteClone", m_infiniteClone, VARIANT_FALSE);
        if (differs(m_horizontalFlip, VARIANT_FALSE))
            SetAttrVariantBool(element, "HorizontalFlip", m_horizontalFlip, VARIANT_FALSE);
        if (differs(m_verticalFlip, VARIANT_FALSE))
            SetAttrVariantBool(element, "VerticalFlip", m_verticalFlip, VARIANT_FALSE);
        kp::ComPtr<IKpActionSettings> heldActions;
        if (IKpActionSettings* actions = facetForCall(heldActions)) {
            actions->ToXmlElement(document, element.appendChildElement("ActionSettings"), option);
        }
        return S_OK;
    }

    HRESULT LoadItemAttributes(const kp::xml::Document& document, const kp::xml::Element& element,
                               LoadFileOption option) {
        if (!(int32_t(option) & loadBaseInformation) || element.isNull()) return S_OK;
        using namespace KpHelperXml;
        // All shared attributes in one pass over the element's attributes.
        enum { Id, NetId, Bound, Matrix, Factor, Angle, XScale, YScale, Visible, LockIn, Clone, HFlip, VFlip, Count };
        static constexpr const char* kNames[Count] = {"ID",     "NetID",  "Bound",   "TransformMatrix", "Factor",
                                                      "Angle",  "XScale", "YScale",  "Visible",         "LockIn",
                                                      "InfiniteClone", "HorizontalFlip", "VerticalFlip"};
        static constexpr kp::xml::AttributeNames kSet(kNames);
        const char* text[Count];
        element.attributesUtf8(kSet, text);
        // Both child elements in one walk over the children (the first of each name).
        static constexpr const char* kChildNames[2] = {"RenderProperty", "ActionSettings"};
        static constexpr kp::xml::AttributeNames kChildren(kChildNames);
        kp::xml::Element children[2];
        element.firstChildElementsBorrowed(kChildren, children);  // used during this call only
        m_id = FromText::Id(text[Id]);
        FromText::Int64(text[NetId], m_netId, document.readsAhead(text[NetId]));
        if (m_netId == 0) {
            m_netId = int64_t(KpHelperSystem::GetTimeNanoseconds());
            SetAttrInt64(element, "NetID", m_netId);
        }
        m_boundPoints = parseBound(text[Bound], document.readsAhead(text[Bound]));
        if (const kp::xml::Element& child = children[0]) {
            kp::ComPtr<IKpRenderProperty> held;
            if (IKpRenderProperty* render = facetForCall(held))
                render->RenderPropertyFromXmlElement(document, child, option);
        }
        // No stored matrix (most items) leaves the identity.
        m_matrix = QTransform();
        if (text[Matrix]) {
            FromText::Matrix(text[Matrix], m_matrix);
            if (!usableMatrix(m_matrix, text[Matrix])) m_matrix = QTransform();
        }
        FromText::Float(text[Factor], m_factor, 1.0f);
        FromText::Float(text[Angle], m_rotateAngle, 0.0f);
        FromText::Float(text[XScale], m_xScale, 0.0f);
        FromText::Float(text[YScale], m_yScale, 0.0f);
        FromText::VariantBool(text[Visible], m_visible, VARIANT_TRUE);
        FromText::VariantBool(text[LockIn], m_lockIn, VARIANT_FALSE);
        FromText::VariantBool(text[Clone], m_infiniteClone, VARIANT_FALSE);
        FromText::VariantBool(text[HFlip], m_horizontalFlip, VARIANT_FALSE);
        FromText::VariantBool(text[VFlip], m_verticalFlip, VARIANT_FALSE);
        if (const kp::xml::Element& child = children[1]) {
            kp::ComPtr<IKpActionSettings> held;
            if (IKpActionSettings* actions = facetForCall(held)) actions->FromXmlElement(document, child, option);
        }
        return S_OK;
    }

    // A matrix text without any digit, or one giving values that are not
    // finite, stands for no matrix: the item keeps the identity.
    static bool usableMatrix(const QTransform& m, const char* text) {
        const char* end = text ? text + std::strlen(text) : nullptr;
        if (text && std::any_of(text, end, [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            return usableMatrix(m, QString::fromUtf8(text));  // other digits than 0-9 count too
        if (text && *text && !std::any_of(text, end, [](char c) { return c >= '0' && c <= '9'; })) return false;
        return usableMatrix(m, QString());
    }
    static bool usableMatrix(const QTransform& m, const QString& text) {
        if (!text.isEmpty() && !std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
            return false;
        for (double v : {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()})
            if (!std::isfinite(v)) return false;
        return true;
    }

    // A "Bound" text: pairs of numbers between commas; a text of exactly 16
    // commas was written with decimal commas (four points) and is repaired.
    // With `readsAhead` (kp::xml::Document::readsAhead of the text) the
    // numbers are read a word at a time.
    static QList<QPointF> parseBound(const char* utf8, bool readsAhead = false) {
        if (!utf8 || !*utf8) return {};
        // The numbers are read a group at a time into the stack, in one scan
        // that also counts the commas; the points are made from them in a
        // list of the right size. A longer text (more than a box and a few
        // more points) moves them to the list a group at a time.
        constexpr size_t kHeld = 32;  // even: a group holds whole points
        double held[kHeld];
        QList<QPointF> points;
        int commas = 0;
        const char* p = utf8;
        size_t count;
        for (;;) {
            count = KpHelperString::Utf8::ReadRealList(p, held, kHeld, commas, readsAhead);
            if (!*p) break;
            points.reserve(points.size() + qsizetype(count / 2) + 1);
            for (size_t k = 0; k < count; k += 2) points.append(QPointF(float(held[k]), float(held[k + 1])));
        }
        if (utf8[0] != ',' && commas == 16) return parseBound(QString::fromUtf8(utf8));
        if (count % 2) held[count++] = 0.0;  // a last x alone: its y is 0
        if (points.isEmpty()) {
            if (count == 0) return points;
            QList<QPointF> sized(qsizetype(count / 2));
            QPointF* out = sized.data();
            for (size_t k = 0; k < count; k += 2) *out++ = QPointF(float(held[k]), float(held[k + 1]));
            return sized;
        }
        points.reserve(points.size() + qsizetype(count / 2));
        for (size_t k = 0; k < count; k += 2) points.append(QPointF(float(held[k]), float(held[k + 1])));
        return points;
    }
    // The "Bound" text of the points into `out` (replaced): each number with
    // two decimals and a comma after it. The corners of a box repeat their
    // coordinates, so a value met before (the same bits) copies its text.
    // The numbers are written straight into the string's room, made once
    // for the usual lengths.
    static void boundText(const QList<QPointF>& points, std::string& out) {
        constexpr size_t kSeen = 8;
        constexpr size_t kShort = 32;
        constexpr size_t kRoom = kShort + 1;  // a number of the usual kind or a copy, with its comma
        static_assert(KpHelperString::Utf8::kFixedTwoRoom + 1 <= kRoom);
        uint64_t seenBits[kSeen];
        uint32_t seenAt[kSeen];
        uint32_t seenLength[kSeen];  // the text with its comma
        size_t count = 0;            // entries in use, the oldest replaced first
        size_t next = 0;
        size_t at = 0;               // the end of the text written so far
        out.resize(size_t(points.size()) * 2 * 12 + kRoom);
        for (const QPointF& point : points) {
            for (const double value : {point.x(), point.y()}) {
                if (out.size() - at < kRoom) out.resize(2 * out.size() + kRoom);
                char* p = out.data() + at;
                uint64_t bits;
                std::memcpy(&bits, &value, sizeof bits);
                size_t i = 0;
                while (i < count && seenBits[i] != bits) ++i;
                if (i < count) {
                    std::memcpy(p, out.data() + seenAt[i], seenLength[i]);
                    at += seenLength[i];
                    continue;
                }
                size_t length = KpHelperString::Utf8::FixedTwoText(p, value);
                if (length) {
                    p[length++] = ',';
                } else {
                    std::string text;
                    KpHelperString::Utf8::AppendFixed(text, value, 2);
                    text.push_back(',');
                    length = text.size();
                    if (out.size() - at < length) out.resize(at + length + kRoom);
                    std::memcpy(out.data() + at, text.data(), length);
                }
                const size_t begin = at;
                at += length;
                if (length > kShort || begin > UINT32_MAX) continue;
                seenBits[next] = bits;
                seenAt[next] = uint32_t(begin);
                seenLength[next] = uint32_t(length);
                if (count < kSeen) ++count;
                next = next + 1 == kSeen ? 0 : next + 1;
            }
        }
        out.resize(at);
    }

    // The text the typed setter last wrote for one attribute of a fixed
    // default, and the bits of its value: most items of a document share
    // their scales, and the setter gives the same value the same text.
    struct FloatText {
        uint32_t bits = 0;
        bool known = false;
        char text[32];
    };
    static void setFloat(const kp::xml::Element& element, const char* name, float value, float defaultValue,
                         FloatText& last) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        if (last.known && last.bits == bits) {
            element.setAttribute(name, last.text);
            return;
        }
        KpHelperXml::SetAttrFloat(element, name, value, defaultValue);
        const char* text = element.attributeUtf8(name);  // null when left out
        if (!text || std::strlen(text) >= sizeof last.text) return;
        std::strcpy(last.text, text);
        last.bits = bits;
        last.known = true;
    }
    static std::string& boundScratch() {
        thread_local std::string text;
        return text;
    }
    static QList<QPointF> parseBound(QString text) {
        QList<QPointF> points;
        KpHelperString::RepairDecimalCommas(text, 16);
        QStringList pieces;
        KpHelperString::Split(text, QStringLiteral(","), pieces);
        for (qsizetype i = 0; i < pieces.size(); i += 2) {
            const float x = float(KpHelperString::StringToDouble(pieces[i]));
            const float y = i + 1 < pieces.size() ? float(KpHelperString::StringToDouble(pieces[i + 1])) : 0.0f;
            points.append(QPointF(x, y));
        }
        return points;
    }

    // --- transforms -------------------------------------------------------------------
    HRESULT Translate(float dx, float dy, int32_t update) {
        if (m_lockIn) return S_FALSE;
        const QRectF before = boundRect();
        m_matrix = m_matrix * QTransform::fromTranslate(dx, dy);
        repaint(before, update);
        return S_OK;
    }

    HRESULT Scale(float cx, float cy, float sx, float sy, int32_t update) {
        if (m_lockIn) return S_FALSE;
        const QRectF before = boundRect();
        m_matrix = m_matrix * QTransform::fromTranslate(-cx, -cy) * QTransform::fromScale(sx, sy) *
                   QTransform::fromTranslate(cx, cy);
        m_xScale *= sx;
        m_yScale *= sy;
        const double root = std::sqrt(std::fabs(double(sx) * double(sy)));
        if (root > 1e-6) m_factor = float(m_factor / root);
        repaint(before, update);
        return S_OK;
    }

    HRESULT Rotate(float cx, float cy, float angle, int32_t update) {
        if (m_lockIn) return S_FALSE;
        const QRectF before = boundRect();
        const double degrees = double(angle) * 180.0 / kp::kPi;
        QTransform rotation;
        rotation.rotate(degrees);
        m_matrix = m_matrix * QTransform::fromTranslate(-cx, -cy) * rotation * QTransform::fromTranslate(cx, cy);
        m_rotateAngle += angle;
        repaint(before, update);
        return S_OK;
    }

    HRESULT Flip(VARIANT_BOOL horizontal, VARIANT_BOOL inPlace, float xRef, float yRef, int32_t update) {
        if (m_lockIn) return S_FALSE;
        const QRectF box = boundRect();
        const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
        if (horizontal) {
            m_matrix = m_matrix * QTransform(-1, 0, 0, 1, 2 * x + w, 0);
            m_horizontalFlip = m_horizontalFlip ? VARIANT_FALSE : VARIANT_TRUE;
        } else {
            m_matrix = m_matrix * QTransform(1, 0, 0, -1, 0, 2 * y + h);
            m_verticalFlip = m_verticalFlip ? VARIANT_FALSE : VARIANT_TRUE;
        }
        if (inPlace != VARIANT_TRUE) {
            if (horizontal) m_matrix = m_matrix * QTransform::fromTranslate(2.0 * xRef - 2 * x - w, 0);
            else m_matrix = m_matrix * QTransform::fromTranslate(0, 2.0 * yRef - 2 * y - h);
            repaint(box, update);
        } else if (m_defaultCreatingPainter) {
            m_defaultCreatingPainter->UpdateScreen(m_canvasWnd, float(box.x()), float(box.y()), float(box.width()),
                                                   float(box.height()));
        }
        return S_OK;
    }

    // --- picking ----------------------------------------------------------------------
    HRESULT PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) {
        if (!picked) return E_POINTER;
        *picked = VARIANT_FALSE;
        if (!region) return E_POINTER;
        // The box is grown by a pixel so that boxes of straight lines (no
        // height or width) still count as touched.
        const QRectF box = boundRect().adjusted(-1, -1, 1, 1);
        if (!region->intersects(box)) return S_OK;
        if (!m_outlinePath || m_outlinePath->isEmpty()) return S_OK;
        const QPainterPath outline = m_matrix.map(*m_outlinePath);
        QPainterPathStroker stroker;
        stroker.setCurveThreshold(0.25);
        qreal width = 1.0;
        if (auto render = facet<IKpRenderProperty>()) {
            QPen* pen = nullptr;
            render->GetDrawPen(&pen);
            if (pen) {
                width = pen->widthF() > 0 ? pen->widthF() : 1.0;
                stroker.setJoinStyle(pen->joinStyle());
                stroker.setCapStyle(pen->capStyle());
            }
        }
        stroker.setWidth(width);
        // Only the pieces of the outline near the region can meet it: the
        // others are left out before widening, which keeps long strokes fast.
        const QRectF near = region->boundingRect();
        const qreal reach = width * 2 + 1;
        QPainterPath pieces;
        for (const QPolygonF& polygon : outline.toSubpathPolygons()) {
            bool joined = false;
            for (qsizetype i = 1; i < polygon.size(); ++i) {
                const QRectF segment =
                    QRectF(polygon[i - 1], polygon[i]).normalized().adjusted(-reach, -reach, reach, reach);
                if (!segment.intersects(near)) {
                    joined = false;
                    continue;
                }
                if (!joined) pieces.moveTo(polygon[i - 1]);
                pieces.lineTo(polygon[i]);
                joined = true;
            }
        }
        if (pieces.isEmpty()) return S_OK;
        const QPainterPath widened = stroker.createStroke(pieces);
        if (region->intersects(widened)) *picked = VARIANT_TRUE;
        return S_OK;
    }

    // A new region from the outline path (the area it encloses), in item coordinates.
    QPainterPath GetPathRegion() const { return m_outlinePath ? *m_outlinePath : QPainterPath(); }

    // --- data ---------------------------------------------------------------------------
    // Item core.
    QTransform m_matrix;
    float m_factor = 1.0f;
    std::unique_ptr<QPainterPath> m_outlinePath;
    float m_marginX = 3.0f;
    float m_marginY = 3.0f;
    QRecursiveMutex m_lock;

    // Primitive item.
    int64_t m_netId = 0;
    uint32_t m_id = 0;
    QList<QPointF> m_boundPoints;
    LONG m_canvasWnd = 0;
    QString m_typeName;
    QString m_name;
    IKpPrimitiveItem* m_parent = nullptr;  // not referenced
    kp::ComPtr<IKpPrimitiveItem> m_parentGroup;
    IKpPrimitiveItemRange* m_groupItems = nullptr;  // the group item owns its range
    kp::ComPtr<IKpCreatingPainter> m_defaultCreatingPainter;
    StateType m_state = StateStatic;
    uint8_t m_boardType = 0;

    // Creator.
    uint64_t m_createTime = 0;

    // Item properties.
    float m_rectLeft = 0.0f;
    float m_rectTop = 0.0f;
    float m_rotateAngle = 0.0f;
    float m_xScale = 1.0f;
    float m_yScale = 1.0f;
    VARIANT_BOOL m_visible = VARIANT_TRUE;
    VARIANT_BOOL m_lockIn = VARIANT_FALSE;
    VARIANT_BOOL m_infiniteClone = VARIANT_FALSE;
    VARIANT_BOOL m_horizontalFlip = VARIANT_FALSE;
    VARIANT_BOOL m_verticalFlip = VARIANT_FALSE;

    // Whether the item handles pen input itself.
    VARIANT_BOOL m_processMouse = VARIANT_FALSE;

    // Control state: changed since saved, and the event-freeze count.
    bool m_requiresSave = false;
    int m_freezeEvents = 0;

protected:
    QRectF boundRect() {
        QRectF r;
        GetBoundRect(&r);
        return r;
    }
    template <class F>
    kp::ComPtr<F> facet() {
        kp::ComPtr<F> out;
        if constexpr (requires(T* t, F** f) { t->template queryInterfaceOf<F>(f); })
            static_cast<T*>(this)->template queryInterfaceOf<F>(out.put());
        else
            static_cast<T*>(this)->QueryInterface(kp::iidOf<F>(), out.putVoid());
        return out;
    }
    // A facet for the item's own use during one of its calls: the object's
    // own implementation without a reference where the class answers it
    // itself, else queried into `held`. Null when the item has none.
    template <class F>
    F* facetForCall(kp::ComPtr<F>& held) {
        if constexpr (requires(T* t) { t->template ownInterface<F>(); })
            if (F* own = static_cast<T*>(this)->template ownInterface<F>()) return own;
        held = facet<F>();
        return held.get();
    }
    // Repaints the union of the boxes before and after a change.
    void repaint(const QRectF& before, int32_t update) {
        if (!update || !m_defaultCreatingPainter) return;
        const QRectF area = before.united(boundRect());
        m_defaultCreatingPainter->UpdateScreen(m_canvasWnd, float(area.x()), float(area.y()), float(area.width()),
                                               float(area.height()));
    }
};
