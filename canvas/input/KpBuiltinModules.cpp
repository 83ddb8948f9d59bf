#include "canvas/input/KpBuiltinModules.h"

#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/document/KpPresentation.h"
#include "canvas/document/KpSlide.h"
#include "canvas/document/KpSlides.h"
#include "canvas/input/KpClipboard.h"
#include "canvas/items/KpPrimitiveItems.h"
#include "helpers/KpHelperSystem.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpTransform.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcModules)

namespace {
CKpPresentation* documentOf(IKpPresentation* presentation) { return dynamic_cast<CKpPresentation*>(presentation); }

CKpPrimitiveItems* activeItems(IKpPresentation* presentation) {
    CKpPresentation* document = documentOf(presentation);
    if (!document || !document->slides() || !document->slides()->activeSlide()) return nullptr;
    return document->slides()->activeSlide()->itemList();
}
} // namespace

// --- paste -----------------------------------------------------------------------

HRESULT CKpModulePaste::PerformLButtonDown(LONG, float, float, ULONG, float) {
    m_downPresentation = m_presentation;
    return S_OK;
}

HRESULT CKpModulePaste::PerformLButtonUp(LONG, float x, float y, ULONG, float) {
    if (!m_downPresentation) return S_FALSE;
    CKpPresentation* document = documentOf(m_downPresentation);
    if (!document) return S_OK;
    QString text;
    if (!kp::input::ReadRegisteredClipboardText(kp::input::kItemRangeFormat, &text)) return S_OK;
    kp::input::PasteItemRange(document, text, x, y);
    return S_OK;
}

// --- pan -------------------------------------------------------------------------

HRESULT CKpModuleTransformer::OnProcessCommand(ULONG commandId, const KpVariant& parameter) {
    if (m_presentation) {
        kp::ComPtr<IKpModules> modules;
        m_presentation->get_Modules(modules.put());
        int32_t pens = 0;
        if (modules && SUCCEEDED(modules->GetDevicePenCount(&pens)))
            for (int32_t pen = 0; pen < pens; ++pen) {
                kp::ComPtr<IKpSelection> selection;
                if (SUCCEEDED(modules->get_Selection(pen, selection.put())) && selection) selection->ClearItems();
            }
    }
    m_branchId = commandId;
    const QString text = parameter.vt() == VT_BSTR ? parameter.toText().value_or(QString()) : QString();
    m_finger = text == QLatin1String("Finger");
    m_youngFinger = text == QLatin1String("PreSchoolEdu_Finger");
    return S_OK;
}

HRESULT CKpModuleTransformer::PerformLButtonDown(LONG, float x, float y, ULONG, float) {
    m_down = true;
    m_downPoint = m_last = QPoint(int(x), int(y));
    m_total = {};
    m_moves.clear();
    CKpPrimitiveItems* list = activeItems(m_presentation);
    if (!list) return S_FALSE;
    m_netId = KpHelperSystem::GetTimeNanoseconds();
    if (m_branchId == 1 && !m_youngFinger)
        for (IKpPrimitiveItem* item : list->items(CKpPrimitiveItems::List::Shown)) {
            item->put_StateType(StateType(0));
            if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item)) t->BeginTransform(TransformType(2), 0);
        }
    return S_OK;
}

HRESULT CKpModuleTransformer::PerformDrag(LONG, float x, float y, ULONG time, float) {
    CKpPrimitiveItems* list = activeItems(m_presentation);
    if (!m_down || !list) return S_FALSE;
    if (m_branchId != 1 || m_finger || m_youngFinger) return S_OK;
    const QPoint now{int(x), int(y)};
    const QPoint step = now - m_last;
    m_moves.push_back({float(step.x()), float(step.y()), 0, time});
    for (IKpPrimitiveItem* item : list->items(CKpPrimitiveItems::List::Shown))
        if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item)) t->Translate(float(step.x()), float(step.y()), 1);
    m_last = now;
    m_total = QPointF(now - m_downPoint);
    return S_OK;
}

HRESULT CKpModuleTransformer::PerformLButtonUp(LONG, float, float, ULONG, float) {
    if (!m_down) return S_OK;
    m_down = false;
    CKpPrimitiveItems* list = activeItems(m_presentation);
    if (!list || m_branchId != 1) return S_OK;
    // An offset beyond 2000 pixels is taken as none in that direction.
    const float dx = std::abs(m_total.x()) > 2000 ? 0.0f : float(m_total.x());
    const float dy = std::abs(m_total.y()) > 2000 ? 0.0f : float(m_total.y());
    if (m_moves.size() > 5) {
        QVariantList moves;
        for (const Move& m : m_moves) moves << QVariant::fromValue(QList<QVariant>{m.dx, m.dy, m.zero, m.time});
        KpCommandArguments arguments{.values = {QVariant::fromValue<qulonglong>(m_netId), QVariant(moves), dx, dy}};
        const HRESULT hr = CKpCommandsBuffer::SubmitCommand(m_presentation, QStringLiteral("Slide_Translate"), arguments);
        if (FAILED(hr)) qCDebug(lcModules) << "the pan is not recorded for undo:" << Qt::hex << hr;
    }
    for (IKpPrimitiveItem* item : list->items(CKpPrimitiveItems::List::Shown))
        if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item)) t->EndTransform(TransformType(2), 0);
    return S_OK;
}
