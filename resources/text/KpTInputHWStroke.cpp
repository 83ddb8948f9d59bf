/*
 * Answers for one canvas item's drawing, bounds and hits from the input stroke it owns.
 * CreateInputStroke has to run before GetItemRect, because GetInputStroke throws without a stroke;
 * GetBoundRect, HitTest and PerformItemPaint turn that case into a result code instead. Repaints
 * go the other way, from PaintScreenRect and PaintLocal out to the default creating painter.
 */
#include "resources/text/KpTInputHWStroke.h"

#include "interfaces/IKpCreatingPainter.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <stdexcept>

CKpTInputHWStroke::~CKpTInputHWStroke() = default;

void CKpTInputHWStroke::CreateInputStroke(ITevInputStrokeOwner* owner) {
    // The old stroke is destroyed before the new one is constructed, so the two never exist
    // together.
    m_inputStroke.reset();
    m_inputStroke = std::make_unique<TevInputStroke>(owner);
    m_inputStroke->SetItem(this);
}

TevInputStroke* CKpTInputHWStroke::GetInputStroke() {
    if (!m_inputStroke) throw std::logic_error("handwriting stroke item without its input stroke");
    return m_inputStroke.get();
}

QRectF CKpTInputHWStroke::GetItemRect() { return GetInputStroke()->GetBounds(); }

void CKpTInputHWStroke::PaintScreenRect(float x, float y, float width, float height) {
    if (!m_defaultCreatingPainter) return;
    m_defaultCreatingPainter->PaintScreen(static_cast<IKpPrimitiveItem*>(this), m_canvasWnd, x, y, width, height);
}

void CKpTInputHWStroke::PaintLocal() {
    if (!m_defaultCreatingPainter) return;
    m_defaultCreatingPainter->LocalPaint(static_cast<IKpPrimitiveItem*>(this));
}

HRESULT CKpTInputHWStroke::GetBoundRect(QRectF* result) {
    if (!result) return E_POINTER;
    *result = m_inputStroke ? m_inputStroke->GetBounds() : QRectF();
    return S_OK;
}

HRESULT CKpTInputHWStroke::PerformItemPaint(QPainter* painter, float, float, float, float) {
    if (!painter) return E_POINTER;
    if (m_visible == VARIANT_FALSE) return E_FAIL;
    try {
        GetInputStroke()->Draw(*painter);
    } catch (const std::logic_error&) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CKpTInputHWStroke::HitTest(float x, float y, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    if (!m_inputStroke) return S_OK;
    const QPointF p(x, y);
    // Points outside the bounds are a miss before the costlier outline is built.
    if (!m_inputStroke->GetBounds().contains(p)) return S_OK;
    QPainterPathStroker stroker;
    // The pen is centred on the outline: width 6 picks up to 3 units either side, and 0.2 is
    // widened to 1 so that thin strokes can still be picked.
    stroker.setWidth(std::max(1.0f, m_inputStroke->RenderProperty().GetWidth()));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    if (stroker.createStroke(m_inputStroke->OutlinePath()).contains(p)) *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT CKpTInputHWStroke::Clone(float xOffset, float yOffset, IKpPrimitiveItem** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    QString xml;
    static_cast<IKpStorage*>(this)->ToString(SaveFileOption(saveBaseInformation | savePasteInformation), &xml);
    kp::ComPtr<CKpTInputHWStroke> item = CKpTInputHWStroke::create();
    if (!item) return E_OUTOFMEMORY;
    static_cast<IKpStorage*>(item.get())->FromString(xml, loadBaseInformation);
    static_cast<IKpTransform*>(item.get())->Translate(xOffset, yOffset, 0);
    *copy = static_cast<IKpPrimitiveItem*>(item.detach());
    return S_OK;
}

HRESULT CKpTInputHWStroke::Mirror(DirectionType type, float xRef, float yRef, IKpPrimitiveItem** copy) {
    const HRESULT hr = Clone(0, 0, copy);
    // A null copy has already failed in Clone, so it is not dereferenced here.
    if (FAILED(hr) || !*copy) return hr;
    // Any direction other than Left or Right flips vertically.
    const VARIANT_BOOL horizontal = type == Left || type == Right ? VARIANT_TRUE : VARIANT_FALSE;
    kp::query<IKpTransform>(*copy)->Flip(horizontal, VARIANT_FALSE, xRef, yRef, 0);
    return S_OK;
}
