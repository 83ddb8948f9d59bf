/*
 * Draws a lesson button as an SVG picture stretched over the item's rectangle, and tests hits
 * against that rectangle. The rectangle comes from m_boundPoints in the item's own coordinates,
 * and m_matrix places it on the page, so painting and picking both combine the two. Initialization
 * and reading from XML each rebuild the outline from the same rectangle. Clone and Mirror write
 * the button to XML, read that into a new button and then transform the copy. The picture's path
 * is shared by all buttons, while each button loads its own renderer at its first painting.
 */
#include "canvas/lesson/KpActionButton.h"

#include "platform/win/KpModuleLoader.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>

Q_LOGGING_CATEGORY(lcButton, "kp.lesson.button")

CKpActionButton::CKpActionButton() { m_typeName = QString::fromLatin1(kTypeName); }
CKpActionButton::~CKpActionButton() = default;

namespace {
QString& pictureOverride() {
    static QString path;
    return path;
}
} // namespace

// Reaches only buttons that have not been painted yet, since a button loads its picture once. An
// empty path brings back the default picture.
void CKpActionButton::SetPicturePath(const QString& path) { pictureOverride() = path; }

QString CKpActionButton::PicturePath() {
    if (!pictureOverride().isEmpty()) return pictureOverride();
    // Only the address matters: it lies inside the binary that holds this code, which need not be
    // the executable.
    static const int anchor = 0;
    const QString module = kp::win::modulePathContaining(&anchor);
    return QFileInfo(module).absolutePath() + QStringLiteral("/Image/ActionButton.svg");
}

// In the item's own coordinates, before m_matrix; empty when there are no bound points.
QRectF CKpActionButton::itemRect() const {
    if (m_boundPoints.isEmpty()) return {};
    return QPolygonF(QList<QPointF>(m_boundPoints)).boundingRect();
}

QPainterPath CKpActionButton::placedRect() const {
    QPainterPath path;
    path.addRect(itemRect());
    return m_matrix.map(path);
}

// The upright box around the placed button, unlike placedRect, which keeps the turned shape. A 100
// by 100 button turned by 45 degrees gives a box of about 141 by 141.
HRESULT CKpActionButton::GetBoundRect(QRectF* result) {
    if (!result) return E_POINTER;
    *result = m_boundPoints.isEmpty() ? QRectF() : m_matrix.map(QPolygonF(QList<QPointF>(m_boundPoints))).boundingRect();
    return S_OK;
}

HRESULT CKpActionButton::Initialization(float x, float y, float width, float height) {
    IKpPrimitiveItemImpl<CKpActionButton>::Initialization(x, y, width, height);
    // Built after the base call because itemRect reads the bound points.
    auto outline = std::make_unique<QPainterPath>();
    outline->addRect(itemRect());
    m_outlinePath = std::move(outline);
    return S_OK;
}

HRESULT CKpActionButton::ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                            LoadFileOption option) {
    const HRESULT hr = LoadItemAttributes(document, element, option);
    if (FAILED(hr)) return hr;
    const QRectF r = itemRect();
    // The finite checks are needed beside the limits, as NaN compares false with 1e6. A side of
    // exactly 1e6 still passes. By now the attributes have been loaded, so a refusal leaves them
    // in the item and the outline as it was.
    if (!std::isfinite(r.width()) || !std::isfinite(r.height()) || r.width() > 1e6 || r.height() > 1e6) {
        qCWarning(lcButton) << "the stored button rectangle is refused:" << r;
        return E_INVALIDARG;
    }
    auto outline = std::make_unique<QPainterPath>();
    outline->addRect(r);
    m_outlinePath = std::move(outline);
    return S_OK;
}

// Takes edges, not sizes: 10, 20, 110, 60 makes a button 100 wide and 40 high.
void CKpActionButton::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Initialization(float(left), float(top), float(right - left), float(bottom - top));
}

HRESULT CKpActionButton::PerformItemPaint(QPainter* painter, float, float, float, float) {
    if (!painter) return E_POINTER;
    QMutexLocker<QRecursiveMutex> locker(&m_lock);
    if (!m_pictureTried) {
        // Set before the attempt, so an unreadable file is tried and logged once per button, not
        // at every painting.
        m_pictureTried = true;
        auto picture = std::make_unique<QSvgRenderer>(PicturePath());
        if (picture->isValid()) m_picture = std::move(picture);
        else qCWarning(lcButton) << "the button picture" << PicturePath() << "cannot be read; the button is invisible";
    }
    // A missing picture still counts as success; the button can be hit even though nothing is
    // drawn.
    if (!m_picture) return S_OK;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, painter->testRenderHint(QPainter::Antialiasing));
    // Combined with the painter's present transform, so the caller's scaling and offset stay in
    // force.
    painter->setWorldTransform(m_matrix, true);
    m_picture->render(painter, itemRect());
    painter->restore();
    return S_OK;
}

HRESULT CKpActionButton::HitTest(float x, float y, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = placedRect().contains(QPointF(x, y)) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CKpActionButton::PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) {
    if (!picked) return E_POINTER;
    *picked = VARIANT_FALSE;
    if (!region) return E_POINTER;
    float x = 0, y = 0, w = 0, h = 0;
    GetBoundingBox(&x, &y, &w, &h);
    // The box test cheaply rejects distant regions; the exact test follows because a region may
    // touch a corner of the box and still miss a turned button.
    if (!region->intersects(QRectF(x, y, w, h))) return S_OK;
    *picked = region->intersects(placedRect()) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// On success the caller owns the one reference in copy; on failure copy stays null and the
// half-made button is released.
HRESULT CKpActionButton::copyThroughXml(CKpActionButton** copy) {
    *copy = nullptr;
    QString xml;
    if (FAILED(static_cast<IKpStorage*>(this)->ToString(SaveFileOption(saveBaseInformation | savePasteInformation), &xml)))
        return E_FAIL;
    kp::ComPtr<CKpActionButton> button = CKpActionButton::create();
    if (!button) return E_OUTOFMEMORY;
    button->m_canvasWnd = m_canvasWnd;
    button->m_defaultCreatingPainter = m_defaultCreatingPainter;
    // The copy's actions are made from the same pool as this button's.
    if (m_actionPool) static_cast<IKpActionSettings*>(button.get())->SetActionPool(m_actionPool.get());
    // Comes after the pool is set, since reading the XML may already make actions.
    if (FAILED(static_cast<IKpStorage*>(button.get())->FromString(xml, loadBaseInformation))) return E_FAIL;
    *copy = button.detach();
    return S_OK;
}

HRESULT CKpActionButton::Clone(float dx, float dy, IKpPrimitiveItem** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    CKpActionButton* made = nullptr;
    if (HRESULT hr = copyThroughXml(&made); FAILED(hr)) return hr;
    // Adopts the reference copyThroughXml handed over, without adding another.
    kp::ComPtr<CKpActionButton> button = kp::ComPtr<CKpActionButton>::adopt(made);
    IKpTransform* transform = static_cast<IKpTransform*>(button.get());
    transform->BeginTransform(translateTransform, 0);
    transform->Translate(dx, dy, 0);
    transform->EndTransform(translateTransform, 0);
    button->m_state = StateStatic;
    *copy = static_cast<IKpPrimitiveItem*>(button.detach());
    return S_OK;
}

HRESULT CKpActionButton::Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItem** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    CKpActionButton* made = nullptr;
    if (HRESULT hr = copyThroughXml(&made); FAILED(hr)) return hr;
    kp::ComPtr<CKpActionButton> button = kp::ComPtr<CKpActionButton>::adopt(made);
    IKpTransform* transform = static_cast<IKpTransform*>(button.get());
    // Left and Right give the same flip about xRef, Top and Bottom the same about yRef; another
    // direction returns an unflipped copy.
    if (direction == Left || direction == Right) transform->Flip(VARIANT_TRUE, VARIANT_FALSE, xRef, 0, 0);
    else if (direction == Top || direction == Bottom) transform->Flip(VARIANT_FALSE, VARIANT_FALSE, 0, yRef, 0);
    *copy = static_cast<IKpPrimitiveItem*>(button.detach());
    return S_OK;
}
