/*
 * Draws, stores and loads a dot whose disc and name take separate paths. The disc is a shape in a
 * single fill region, built by UpdateFillRegions from the size that IsGeometryChanged watches,
 * while drawObject paints the name straight to the painter. initObject has to come first, as it
 * creates the colour and the region that uses it. Changes to the name and loading from XML end by
 * updating the bounds.
 */
#include "plugins/mathematics/plane/KpMath2DDot.h"

#include "art/Art2D.h"
#include "helpers/KpHelperXml.h"
#include "plugins/mathematics/plane/KpMath2DFilledFigure.h"

#include <QFont>
#include <QPainter>

#include <cmath>

using kp::plane::RoundHalfAway;
using kp::plane::TruncClamp;


CKpMath2DDot::CKpMath2DDot() {
    m_typeName = QString::fromUtf16(kTypeName);
    m_name = QStringLiteral("Dot");
    InitArt();
}

CKpMath2DDot::~CKpMath2DDot() { releaseObject(); }

const kp::DispatchTable<CKpMath2DDot>& CKpMath2DDot::dispatchTable() {
    using T = CKpMath2DDot;
    // Built once, on the first call, and shared by all dots.
    static const kp::DispatchTable<T> table = [] {
        kp::DispatchTable<T> t;
        AddItemProperties(t);
        t.property(DispColor, u"color", &T::get_color, &T::put_color)
            .property(DispText, u"text", &T::get_text, &T::put_text)
            .property(DispPSize, u"psize", &T::get_psize, &T::put_psize);
        return t;
    }();
    return table;
}

bool CKpMath2DDot::initObject() {
    CArtInnerObj::initObject();
    // A repeated initObject keeps the existing colour object and only resets its value.
    if (!m_color) m_color = CreateColorValue();
    kp::plane::SetColor(m_color, 0, 0, 0, 255);
    m_size = 6;
    m_builtSize = -1;
    // Forces the next IsGeometryChanged to answer true, whatever the size is.
    m_built = false;
    m_text = QStringLiteral("A");
    m_fillRegions.assign(1, FillRegion{});
    InitFillRegions();
    // The region holds the same colour object as m_color, so the two must be set up and dropped
    // together.
    m_fillRegions[0].m_color = m_color;
    m_fillRegions[0].m_outlineWidth = 0;
    UpdateBoundPoints();
    return true;
}

void CKpMath2DDot::releaseObject() {
    ReleaseFillData();
    // The pointer is cleared so that a later initObject creates a new colour instead of using the
    // released one.
    m_color = nullptr;
}

// The half is an integer division: sizes 6 and 7 both give x = -7, while y is 6 and 7.
QPoint CKpMath2DDot::NameOffset() const {
    // Rounded away from zero, as the stored lessons were drawn.
    return QPoint(RoundHalfAway(double(-(m_size / 2) - 4)), RoundHalfAway(double(m_size)));
}

KpArtRect CKpMath2DDot::getMinRect() {
    const int32_t r = DiscRadius();
    // A size of 6 gives -11, -11, 11, 21. A name box 40 wide then raises the right side to 40; an
    // empty name leaves the rectangle as it is.
    KpArtRect rect{-r - 5, -r - 5, r + 5, r + 15};
    if (!m_text.isEmpty()) {
        const QSizeF box = kp::plane::TextBox(m_text, kNameSize);
        rect.left = std::min(rect.left, 0);
        rect.top = std::min(rect.top, 0);
        rect.right = std::max(rect.right, TruncClamp(std::ceil(box.width())));
        rect.bottom = std::max(rect.bottom, TruncClamp(std::ceil(box.height())));
    }
    return rect;
}

void CKpMath2DDot::UpdateFillRegions() {
    ClearFillRegionBuffers();
    if (m_fillRegions.empty()) return;
    const int32_t r = DiscRadius();
    m_fillRegions[0].m_shape = GetArt()->Ellipse(0, 0, r, r, 0.2);
}

// Asking also records the size, so a second call without a change answers false. The name is left
// out because it is not part of the region's shape.
bool CKpMath2DDot::IsGeometryChanged() {
    const bool changed = !m_built || m_size != m_builtSize;
    m_built = true;
    m_builtSize = m_size;
    return changed;
}

bool CKpMath2DDot::drawObject(int32_t, int32_t, KpArtRect*) {
    QPainter* painter = GetArtGraphics();
    // Having no name to paint still counts as success, since the disc does not depend on this
    // method.
    if (!painter || m_text.isEmpty() || !kp::plane::CanDrawText()) return true;
    // The name under the item matrix; the disc is painted after it and
    // does not reach the name's box.
    painter->save();
    // The item matrix is applied first and the painter's own transform after it; swapping the
    // factors would move a turned or zoomed name.
    painter->setWorldTransform(m_matrix * painter->worldTransform());
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kNameSize);
    painter->setFont(font);
    // The name is opaque red; m_color is used for the disc only.
    painter->setPen(QColor::fromRgba(0xFFFF0000u));
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    // The offset is relative to the centre, but the matrix works on canvas positions, so the
    // origin is added.
    const QPointF at = QPointF(NameOffset()) + QPointF(m_originX, m_originY);
    const QSizeF box = kp::plane::TextBox(m_text, kNameSize);
    painter->drawText(QRectF(at, box + QSizeF(2, 2)), Qt::AlignLeft | Qt::AlignTop, m_text);
    painter->restore();
    return true;
}

void CKpMath2DDot::serialize(KpArchive& ar) {
    if (m_color) m_color->serialize(ar);
    if (ar.IsStoring()) {
        ar.writeI32(m_size);
        ar.writeString(m_text);
        return;
    }
    const int32_t size = ar.readI32();
    const QString text = ar.readString();
    // Size and text are read into locals first, so a failed read leaves both fields unchanged. The
    // reading order must stay that of the writing branch.
    if (!ar.ok()) return;
    m_size = size;
    m_text = text;
}

// The shared writer stores one handle (0, 0); the lists are empty again after.
HRESULT CKpMath2DDot::ItemToXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, SaveFileOption o) {
    m_controlX = {0};
    m_controlY = {0};
    Discipline::ItemToXmlElement(d, e, o);
    m_controlX.clear();
    m_controlY.clear();
    if (e.isNull()) return S_OK;
    kp::plane::WriteColorChild(d, e, "ArtObj_Color", m_color);
    KpHelperXml::SetAttrInt(e, "ArtObj_WidthPoint", m_size, -1);
    KpHelperXml::SetAttrString(e, "ArtObj_StringPoint", m_text, QString());
    return S_OK;
}

HRESULT CKpMath2DDot::ItemFromXmlElement(const kp::xml::Document& d, const kp::xml::Element& e, LoadFileOption o) {
    // The shared reader runs with one temporary handle, matching what the writer stores; the lists
    // are emptied before the early return so that the dot never keeps a handle.
    m_controlX = {0};
    m_controlY = {0};
    const HRESULT shared = Discipline::ItemFromXmlElement(d, e, o);
    m_controlX.clear();
    m_controlY.clear();
    if (shared == S_FALSE || e.isNull()) return S_OK;
    kp::plane::ReadColorChild(d, e, "ArtObj_Color", m_color);
    m_size = kp::plane::ReadFigureExtent(e, "ArtObj_WidthPoint", m_size);
    KpHelperXml::GetAttrString(e, "ArtObj_StringPoint", m_text, QString());
    UpdateBoundPoints();
    return S_OK;
}

// A null text counts as empty; the bounds follow the name.
HRESULT CKpMath2DDot::put_text(const QString& v) {
    const QString value = v.isNull() ? QString() : v;
    // Setting the name it already has returns E_FAIL, with no notification and no new bounds.
    if (value == m_text) return E_FAIL;
    return kp::numerion::NotifiedPut(*this, DispText, true, [&] {
        m_text = value;
        UpdateBoundPoints();
        return S_OK;
    });
}
