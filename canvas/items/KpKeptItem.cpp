#include "canvas/items/KpKeptItem.h"

#include "helpers/KpHelperXml.h"

#include <QFontMetricsF>
#include <QLoggingCategory>
#include <QPainter>
#include <QSet>

#include <cmath>
#include <optional>
#include <vector>

Q_LOGGING_CATEGORY(lcKept, "kp.canvas.kept")

namespace {
// The attributes a lesson's elements name their attached files in (the
// document container fills them with the files' paths when it opens).
const char* const kAttachmentAttributes[] = {"MultiMediaFile", "DrawTexture", "FillTexture"};

// The first attribute name an element or one of its descendants carries
// twice (such an element is no well-formed XML), or nothing.
std::optional<QString> repeatedAttribute(const kp::xml::Element& element) {
    std::vector<kp::xml::Element> pending{element};
    while (!pending.empty()) {
        const kp::xml::Element e = pending.back();
        pending.pop_back();
        QSet<QString> names;
        for (const kp::xml::Attribute& a : e.attributes()) {
            if (names.contains(a.name)) return a.name;
            names.insert(a.name);
        }
        for (kp::xml::Element c = e.firstChildElement(); c; c = c.nextSiblingElement()) pending.push_back(c);
    }
    return std::nullopt;
}
} // namespace

HRESULT CKpKeptItem::Create(const QString& typeName, IKpPrimitiveItem** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    kp::ComPtr<CKpKeptItem> kept = CKpKeptItem::create();
    if (!kept) return E_OUTOFMEMORY;
    kept->m_typeName = typeName;
    kept->m_name = typeName;
    kept->m_outlinePath = std::make_unique<QPainterPath>();
    *item = static_cast<IKpPrimitiveItem*>(kept.detach());
    return S_OK;
}

CKpKeptItem::Placement CKpKeptItem::current() const {
    return Placement{m_matrix,      m_factor,         m_rotateAngle,     m_xScale,
                     m_yScale,      m_visible,        m_lockIn,          m_infiniteClone,
                     m_horizontalFlip, m_verticalFlip};
}

bool CKpKeptItem::changedSinceRead() const { return !(current() == m_read); }

QRectF CKpKeptItem::ownRect() const {
    const QRectF fallback(0, 0, kDefaultWidth, kDefaultHeight);
    if (m_boundPoints.isEmpty()) return fallback;
    QRectF r = QPolygonF(QList<QPointF>(m_boundPoints)).boundingRect();
    // Bounds that are not numbers (a damaged element): the placeholder's own size.
    if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) || !std::isfinite(r.height()) ||
        std::fabs(r.x()) > 1e7 || std::fabs(r.y()) > 1e7 || r.width() > 1e7 || r.height() > 1e7)
        return fallback;
    // A line or a point still gets a frame that can be seen and picked.
    if (r.width() < 1) r.setWidth(1);
    if (r.height() < 1) r.setHeight(1);
    return r;
}

void CKpKeptItem::rebuildOutline() {
    auto path = std::make_unique<QPainterPath>();
    path->addRect(ownRect());
    m_outlinePath = std::move(path);
}

QTransform CKpKeptItem::shownMatrix() const {
    // A matrix that flattens the item (a damaged element) would hide the
    // placeholder: it is then shown unscaled at the matrix's offset.
    if (std::fabs(m_matrix.determinant()) > 1e-9) return m_matrix;
    return QTransform::fromTranslate(m_matrix.dx(), m_matrix.dy());
}

HRESULT CKpKeptItem::GetBoundRect(QRectF* result) {
    if (!result) return E_POINTER;
    *result = shownMatrix().mapRect(ownRect());
    return S_OK;
}

HRESULT CKpKeptItem::ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                        LoadFileOption option) {
    if (element.isNull()) return E_INVALIDARG;
    // What is kept is written back as it stands: it must be well formed.
    if (const std::optional<QString> name = repeatedAttribute(element)) {
        qCWarning(lcKept).noquote() << "item of type" << m_typeName << "refused: its element carries the attribute"
                                    << *name << "more than once";
        return E_FAIL;
    }
    // The shared attributes give the NetID (one is given to an element
    // without it), the bounds, the matrix and the flags.
    LoadItemAttributes(document, element, option);
    kp::xml::Document kept;
    if (kept.setDocumentElement(element).isNull()) {
        qCWarning(lcKept) << "item of type" << m_typeName << "could not be kept";
        return E_FAIL;
    }
    m_kept = kept;
    m_read = current();
    rebuildOutline();
    qCInfo(lcKept) << "item of type" << m_typeName << "kept as read: no module serves it";
    return S_OK;
}

HRESULT CKpKeptItem::ItemToXmlElement(const kp::xml::Document&, const kp::xml::Element& element,
                                      SaveFileOption option) {
    if (element.isNull()) return E_POINTER;
    const kp::xml::Element kept = m_kept.documentElement();
    if (kept.isNull()) return S_OK;
    // Its attributes in their order; a changed placement or flag replaces
    // its attribute in place (or leaves it out at its default, as every
    // item writes it).
    for (const kp::xml::Attribute& a : kept.attributes()) element.setAttribute(a.name, a.value);
    if ((int32_t(option) & saveBaseInformation) && changedSinceRead()) {
        using namespace KpHelperXml;
        const Placement now = current();
        if (!(now.matrix == m_read.matrix)) SetAttrMatrix(element, "TransformMatrix", now.matrix);
        if (now.factor != m_read.factor) SetAttrFloat(element, "Factor", now.factor, 1.0f);
        if (now.angle != m_read.angle) SetAttrFloat(element, "Angle", now.angle, 0.0f);
        if (now.xScale != m_read.xScale) SetAttrFloat(element, "XScale", now.xScale, 0.0f);
        if (now.yScale != m_read.yScale) SetAttrFloat(element, "YScale", now.yScale, 0.0f);
        if (now.visible != m_read.visible) SetAttrVariantBool(element, "Visible", now.visible, VARIANT_TRUE);
        if (now.lockIn != m_read.lockIn) SetAttrVariantBool(element, "LockIn", now.lockIn, VARIANT_FALSE);
        if (now.infiniteClone != m_read.infiniteClone)
            SetAttrVariantBool(element, "InfiniteClone", now.infiniteClone, VARIANT_FALSE);
        if (now.horizontalFlip != m_read.horizontalFlip)
            SetAttrVariantBool(element, "HorizontalFlip", now.horizontalFlip, VARIANT_FALSE);
        if (now.verticalFlip != m_read.verticalFlip)
            SetAttrVariantBool(element, "VerticalFlip", now.verticalFlip, VARIANT_FALSE);
    }
    // Its children (elements, text, comments) copied as they stand.
    for (kp::xml::Element child = kept.firstChild(); child; child = child.nextSibling()) element.appendChild(child);
    return S_OK;
}

HRESULT CKpKeptItem::PerformItemPaint(QPainter* painter, float, float, float, float) {
    if (!painter) return E_POINTER;
    painter->save();
    painter->setWorldTransform(shownMatrix() * painter->worldTransform());
    const QRectF r = ownRect();
    QPen frame(QColor(120, 120, 120), 0, Qt::DashLine);
    frame.setCosmetic(true);
    painter->setPen(frame);
    painter->setBrush(QColor(235, 235, 235, 120));
    painter->drawRect(r);
    // The type name, shrunk to the frame and cut with an ellipsis when long.
    QFont font = painter->font();
    font.setPixelSize(std::clamp(int(r.height() / 3), 6, 14));
    painter->setFont(font);
    const QFontMetricsF metrics(font);
    const QString text = metrics.elidedText(m_typeName, Qt::ElideRight, std::max<qreal>(r.width() - 6, 1));
    painter->setPen(QColor(80, 80, 80));
    painter->drawText(r.adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextSingleLine, text);
    painter->restore();
    return S_OK;
}

HRESULT CKpKeptItem::Clone(float, float, IKpPrimitiveItem** copy) {
    if (copy) *copy = nullptr;
    qCInfo(lcKept) << "an item of type" << m_typeName << "that no module serves is not copied";
    return E_NOTIMPL;
}

HRESULT CKpKeptItem::Mirror(DirectionType, float, float, IKpPrimitiveItem** copy) {
    if (copy) *copy = nullptr;
    return E_NOTIMPL;
}

HRESULT CKpKeptItem::HitTest(float x, float y, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    QRectF box;
    GetBoundRect(&box);
    *result = box.contains(QPointF(x, y)) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

template <class F>
void CKpKeptItem::eachAttachment(F&& f) const {
    const kp::xml::Element root = m_kept.documentElement();
    if (root.isNull()) return;
    // Depth first over the element and its descendants, without recursion
    // (a kept element may be nested without bound).
    kp::xml::Element e = root;
    while (e) {
        if (e.isElement()) {
            for (const char* name : kAttachmentAttributes) {
                const char* value = e.attributeUtf8(name);
                if (!value || !*value) continue;
                const QStringList names = QString::fromUtf8(value).split(QLatin1Char('|'));
                for (qsizetype i = 0; i < names.size(); ++i)
                    if (!names[i].isEmpty() && !f(e, name, i, names[i])) return;
            }
        }
        if (kp::xml::Element child = e.firstChild()) {
            e = child;
            continue;
        }
        while (e && e != root && !e.nextSibling()) e = e.parent();
        if (!e || e == root) break;
        e = e.nextSibling();
    }
}

int32_t CKpKeptItem::AttachFileCount() {
    int32_t count = 0;
    eachAttachment([&](const kp::xml::Element&, const char*, qsizetype, const QString&) {
        ++count;
        return true;
    });
    return count;
}

HRESULT CKpKeptItem::AttachFile(int32_t index, QString* path) {
    int32_t at = 0;
    bool found = false;
    eachAttachment([&](const kp::xml::Element&, const char*, qsizetype, const QString& name) {
        if (at++ != index) return true;
        *path = name;
        found = true;
        return false;
    });
    return found ? S_OK : E_FAIL;
}

HRESULT CKpKeptItem::SetAttachFileLocation(int32_t index, const QString& folder, const QString& fileName) {
    int32_t at = 0;
    bool found = false;
    eachAttachment([&](const kp::xml::Element& e, const char* attribute, qsizetype i, const QString&) {
        if (at++ != index) return true;
        QStringList names = QString::fromUtf8(e.attributeUtf8(attribute)).split(QLatin1Char('|'));
        names[i] = folder + fileName;
        e.setAttribute(attribute, names.join(QLatin1Char('|')));
        found = true;
        return false;
    });
    return found ? S_OK : E_FAIL;
}
