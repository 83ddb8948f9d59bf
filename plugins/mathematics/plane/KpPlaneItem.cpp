/*
 * Shared helpers for the plane figures: number and label formatting, path building, XML children,
 * property tables and point access. Paths are arrays closed by an ART_END entry and released with
 * std::free; OutlineOf frees the path it receives, while DashedLine leaves its input to the
 * caller. Point values are read and written with their art object detached, so the stored
 * coordinates are used as they are. The screen metrics override and the host application are
 * process-wide state without locking.
 */
#include "plugins/mathematics/plane/KpPlaneItem.h"

#include "art/Art2D.h"
#include "helpers/KpHelperXml.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace kp::plane {

namespace {
DeviceMetrics g_override;
} // namespace

QString UnitText(int32_t unit) {
    switch (unit) {
    case 0: return QStringLiteral("m");
    case 1: return QStringLiteral("dm");
    case 2: return QStringLiteral("cm");
    case 3: return QStringLiteral("mm");
    default: return QString();
    }
}

QString MeasureLabel(double value, int32_t precision, const QString& unit) {
    const int p = std::clamp(precision, 0, 4);
    if (!std::isfinite(value)) value = 0;
    return QString::number(value, 'f', p) + unit;
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3. Clamping comes before the cast
// because converting an out-of-range double to an integer is undefined. NaN and infinities give 0.
int32_t RoundHalfAway(double v) {
    if (!std::isfinite(v)) return 0;
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    return int32_t(std::clamp(r, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

// Cuts toward zero, so -2.7 gives -2, and limits the result to the 32-bit range: 3e9 gives
// 2147483647.
int32_t TruncClamp(double v) {
    if (!std::isfinite(v)) return 0;
    return int32_t(std::clamp(std::trunc(v), double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

DeviceMetrics CurrentDeviceMetrics() {
    // The override counts only when both numbers are positive, so setting zeros returns to the
    // real screen.
    if (g_override.horzSizeMm > 0 && g_override.horzRes > 0) return g_override;
    DeviceMetrics m{1024, 0};
    if (QGuiApplication::instance()) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            m.horzRes = s->geometry().width();
            m.horzSizeMm = s->physicalSize().width();
        }
    }
    if (!(m.horzRes > 0)) m.horzRes = 1024;
    // No physical size: 96 dots per inch.
    if (!(m.horzSizeMm > 0)) m.horzSizeMm = m.horzRes * 25.4 / 96.0;
    return m;
}

void OverrideDeviceMetrics(const DeviceMetrics& metrics) { g_override = metrics; }

// Fonts need a QGuiApplication; a plain QCoreApplication, or none, answers false.
bool CanDrawText() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

QSizeF TextBox(const QString& text, int pixelSize) {
    // Without fonts the size is estimated from the character count: five characters at 10 pixels
    // give 30 by 12.
    if (!CanDrawText()) return QSizeF(0.6 * pixelSize * text.size(), 1.2 * pixelSize);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(std::max(1, pixelSize));
    return QFontMetricsF(font).boundingRect(text).size();
}

QPoint RawPoint(const IPoint* p) {
    if (!p) return {};
    // The copy is detached instead of the original, so reading leaves the point's binding alone.
    IPoint copy(*p);
    copy.bindArtObject(nullptr);
    return QPoint(copy.getx(), copy.gety());
}

void SetRawPoint(IPoint* p, int32_t x, int32_t y) {
    if (!p) return;
    // The binding is taken off for the two writes and put back afterwards. A null point is
    // ignored.
    CArtInnerObj* art = p->boundArtObject();
    p->bindArtObject(nullptr);
    p->setx(x);
    p->sety(y);
    p->bindArtObject(art);
}

ArtVpath* LinePath(const QPointF& a, const QPointF& b) {
    auto* p = static_cast<ArtVpath*>(std::malloc(3 * sizeof(ArtVpath)));
    p[0] = {ART_MOVETO, a.x(), a.y()};
    p[1] = {ART_LINETO, b.x(), b.y()};
    p[2] = {ART_END, 0, 0};
    return p;
}

ArtVpath* PolylinePath(const QPointF* points, int count) {
    // One entry more than the points, for ART_END. The path stays open unless the last point
    // repeats the first.
    auto* p = static_cast<ArtVpath*>(std::malloc(size_t(count + 1) * sizeof(ArtVpath)));
    for (int i = 0; i < count; ++i)
        p[i] = {i == 0 ? ART_MOVETO : ART_LINETO, points[i].x(), points[i].y()};
    p[count] = {ART_END, 0, 0};
    return p;
}

ArtVpath* DashedLine(CArt2D& art, const ArtVpath* path, int32_t w1, int32_t mode) {
    double length = 0;
    for (const ArtVpath* p = path; p && p->code != ART_END; ++p)
        if (p->code == ART_LINETO && p != path) length += std::hypot(p->x - p[-1].x, p->y - p[-1].y);
    constexpr double kLongest = 8.0e6;
    // Written as a negated comparison so that a NaN length also falls back to a solid line. The
    // number of dashes grows with the length, hence the limit.
    if (mode == 0 || !(length < kLongest)) {
        if (mode != 0) qCWarning(kp::numerion::mathLog) << "figure outline too long to dash; drawn solid";
        return art.Dash(path, w1, 0);
    }
    return art.Dash(path, w1, mode);
}

// Undoes the linear part of the item matrix in advance, so the dot stays round with its given
// radius once the matrix is applied: under a scale of 2, radius 5 is built as 2.5. The centre is
// added after the inverse and therefore moves with the item. A matrix without an inverse leaves
// the dot uncorrected.
ArtVpath* RoundDot(CArt2D& art, const QPointF& centre, int32_t radius, const QTransform& matrix) {
    const QTransform linear(matrix.m11(), matrix.m12(), matrix.m21(), matrix.m22(), 0, 0);
    bool invertible = false;
    const QTransform inverse = linear.inverted(&invertible);
    ArtVpath* dot = art.Ellipse(0, 0, radius, radius, 0.2);
    if (!dot) return nullptr;
    for (ArtVpath* p = dot; p->code != ART_END; ++p) {
        const QPointF q = (invertible ? inverse.map(QPointF(p->x, p->y)) : QPointF(p->x, p->y)) + centre;
        p->x = q.x();
        p->y = q.y();
    }
    return dot;
}

// Takes over the line and frees it on either path; the result belongs to the caller. The width
// affects only the dashing, since the stroke itself has a fixed thickness.
ArtVpath* OutlineOf(CArt2D& art, ArtVpath* line, int32_t width, int32_t style) {
    ArtVpath* source = line;
    if (style != 0) {
        source = DashedLine(art, line, std::max(width, 1), style);
        std::free(line);
    }
    ArtVpath* outline = art.Stroke(source, 0.1, 0);
    std::free(source);
    return outline;
}

void WritePointChild(const kp::xml::Document& d, const kp::xml::Element& e, const char* name, const IPoint* p) {
    if (!p || e.isNull()) return;
    kp::xml::Element child = e.appendChildElement(QString::fromUtf8(name));
    if (!child.isNull()) p->ToXmlElement(d, child, SaveFileOption(0));
}

void ReadPointChild(const kp::xml::Document& d, const kp::xml::Element& e, const char* name, IPoint* p) {
    if (!p || e.isNull()) return;
    const kp::xml::Element child = e.firstChildElement(name);
    // A missing child leaves the point at its present value.
    if (child.isNull()) return;
    CArtInnerObj* art = p->boundArtObject();
    p->bindArtObject(nullptr);
    p->FromXmlElement(d, child, LoadFileOption(0));
    p->bindArtObject(art);
}

void WriteColorChild(const kp::xml::Document& d, const kp::xml::Element& e, const char* name, const IColor* c) {
    if (!c || e.isNull()) return;
    kp::xml::Element child = e.appendChildElement(QString::fromUtf8(name));
    if (!child.isNull()) c->ToXmlElement(d, child, SaveFileOption(0));
}

void ReadColorChild(const kp::xml::Document& d, const kp::xml::Element& e, const char* name, IColor* c) {
    if (!c || e.isNull()) return;
    const kp::xml::Element child = e.firstChildElement(name);
    if (!child.isNull()) c->FromXmlElement(d, child, LoadFileOption(0));
}

int32_t ReadInt(const kp::xml::Element& e, const char* name, int32_t defaultValue) {
    return kp::numerion::ReadIntText(e.attributeUtf8(name), defaultValue, name);
}

// Any target may be null, and one whose getter fails keeps its value.
void ReadOlderLine(IKpRenderProperty* render, int32_t* width, uint32_t* drawColor, int32_t* mode,
                   uint32_t* fillColor) {
    if (!render) return;
    float w = 0;
    ULONG argb = 0;
    int32_t dash = 0;
    if (width && SUCCEEDED(render->GetWidth(&w))) *width = TruncClamp(w);
    if (drawColor && SUCCEEDED(render->GetDrawColor(&argb))) *drawColor = uint32_t(argb);
    if (fillColor && SUCCEEDED(render->GetFillColor(&argb))) *fillColor = uint32_t(argb);
    // The unsigned comparison catches negatives too: -1 becomes 3, just as 7 does.
    if (mode && SUCCEEDED(render->GetDashStyle(&dash))) *mode = uint32_t(dash) > 3 ? 3 : dash;
}

HRESULT PropertyDisplayName(std::span<const PropertyLabel> labels, DISPID id, QString* name) {
    for (const PropertyLabel& l : labels)
        if (l.id == id) {
            if (!name) return E_POINTER;
            *name = QString::fromUtf8(l.label);
            return S_OK;
        }
    // An unknown id fails before the name pointer is looked at.
    return E_FAIL;
}

HRESULT PredefinedStrings(std::span<const PropertyValueName> names, DISPID id, CALPOLESTR* strings, CADWORD* cookies) {
    if (!strings || !cookies) return E_POINTER;
    // Both lists are emptied first and filled in step, so entry i of one belongs to entry i of the
    // other.
    strings->elems.clear();
    cookies->elems.clear();
    for (const PropertyValueName& v : names)
        if (v.id == id) {
            strings->elems << QString::fromUtf8(v.label);
            cookies->elems << DWORD(v.value);
        }
    return strings->elems.isEmpty() ? E_NOTIMPL : S_OK;
}

HRESULT PredefinedValue(std::span<const PropertyValueName> names, DISPID id, DWORD cookie, KpVariant* value) {
    if (!value) return E_POINTER;
    for (const PropertyValueName& v : names)
        if (v.id == id && DWORD(v.value) == cookie) {
            *value = KpVariant::fromI4(v.value);
            return S_OK;
        }
    return E_NOTIMPL;
}

HRESULT FreshValue(int32_t type, IUnknown** value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    return ValueManager().CreateValueInterface(reinterpret_cast<void**>(value), type) == S_OK && *value ? S_OK : E_FAIL;
}

HRESULT GivePoint(IPoint* p, IKpPoint** out) {
    if (!out) return E_POINTER;
    IUnknown* container = kp::numerion::ValueContainer(p);
    if (!container) return S_OK;
    // QueryInterface adds a reference, which the caller has to release.
    return container->QueryInterface(kp::iidOf<IKpPoint>(), reinterpret_cast<void**>(out));
}

bool PointOf(IKpPoint* p, float* x, float* y) {
    if (!p) return false;
    float px = 0, py = 0;
    p->get_X(&px);
    p->get_Y(&py);
    // The outputs are written only when both coordinates are finite.
    if (!std::isfinite(px) || !std::isfinite(py)) return false;
    *x = px;
    *y = py;
    return true;
}

} // namespace kp::plane

namespace kp::plane {
namespace {
IKpApplication* g_application = nullptr;
} // namespace
// Stores the bare pointer without taking a reference: the application must outlive its use here or
// be replaced by null first.
void SetHostApplication(IKpApplication* application) { g_application = application; }
IKpApplication* HostApplication() { return g_application; }
} // namespace kp::plane
