/*
 * Handles pen input for pasting clipboard items and for panning or zooming the active slide. Both
 * tools run on a press, drag and lift sequence: the press stores the starting state and the lift
 * acts on it. A pan moves items and page live during the drag and hands the finished offset to the
 * command buffer at the lift, while a zoom changes nothing until its command is added. Branch id,
 * down point and move list are shared by the view tool's handlers, so a press has to come first to
 * reset them.
 */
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

#include "canvas/commands/KpTransformStep.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPen>
#include <QWidget>
#include <algorithm>
#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcModules)

namespace {
// Gives null for a null pointer and for another implementation of the interface, so callers test
// the result.
CKpPresentation* documentOf(IKpPresentation* presentation) { return dynamic_cast<CKpPresentation*>(presentation); }

CKpPrimitiveItems* activeItems(IKpPresentation* presentation) {
    CKpPresentation* document = documentOf(presentation);
    if (!document || !document->slides() || !document->slides()->activeSlide()) return nullptr;
    return document->slides()->activeSlide()->itemList();
}
} // namespace

// --- paste -----------------------------------------------------------------------

HRESULT CKpModulePaste::PerformLButtonDown(LONG, float, float, ULONG, float) {
    // The presentation is remembered at the press, so the lift pastes into that one even if
    // m_presentation has changed in between.
    m_downPresentation = m_presentation;
    return S_OK;
}

HRESULT CKpModulePaste::PerformLButtonUp(LONG, float x, float y, ULONG, float) {
    if (!m_downPresentation) return S_FALSE;
    CKpPresentation* document = documentOf(m_downPresentation);
    if (!document) return S_OK;
    QString text;
    // Without readable text in the item range format nothing is pasted, and the lift still counts
    // as handled.
    if (!kp::input::ReadRegisteredClipboardText(kp::input::kItemRangeFormat, &text)) return S_OK;
    kp::input::PasteItemRange(document, text, x, y);
    return S_OK;
}

// --- view: pan and zoom -----------------------------------------------------------

namespace {
CKpSlide* activeSlide(IKpPresentation* presentation) {
    CKpPresentation* document = documentOf(presentation);
    return document && document->slides() ? document->slides()->activeSlide() : nullptr;
}

void setPenCursors(IKpPresentation* presentation, intptr_t cursor) {
    kp::ComPtr<IKpModules> modules;
    if (presentation && SUCCEEDED(presentation->get_Modules(modules.put())) && modules)
        modules->SetPenCursor(-1, cursor);
}

// A see-through slide is left in place during a pan; only its items move.
bool isTransparent(CKpSlide* slide) {
    return slide && slide->seeThrough();
}
} // namespace

HRESULT CKpModuleTransformer::OnProcessCommand(ULONG commandId, const KpVariant& parameter) {
    if (m_presentation) {
        kp::ComPtr<IKpModules> modules;
        m_presentation->get_Modules(modules.put());
        int32_t pens = 0;
        if (modules && SUCCEEDED(modules->GetDevicePenCount(&pens)))
            for (int32_t pen = 0; pen < pens; ++pen) {
                kp::ComPtr<IKpSelection> selection;
                // The selections of all device pens are emptied before the tool's branch changes.
                if (SUCCEEDED(modules->get_Selection(pen, selection.put())) && selection) selection->ClearItems();
            }
    }
    // The command id becomes the branch that the pen handlers, the cursor and the painting test.
    m_branchId = commandId;
    // A parameter that is not text clears both finger flags, so a flag never outlives the next
    // command.
    const QString text = parameter.vt() == VT_BSTR ? parameter.toText().value_or(QString()) : QString();
    m_finger = text == QLatin1String("Finger");
    m_youngFinger = text == QLatin1String("PreSchoolEdu_Finger");
    return S_OK;
}

// A branch other than 1 to 3 keeps the cursor that was set last.
HRESULT CKpModuleTransformer::get_ModuleCursor(intptr_t* cursor) {
    if (m_branchId == 1) m_cursor = PanCursor;
    else if (m_branchId == 2) m_cursor = ZoomOutCursor;
    else if (m_branchId == 3) m_cursor = ZoomRectCursor;
    if (!cursor) return E_POINTER;
    *cursor = m_cursor;
    return S_OK;
}

QRect CKpModuleTransformer::clientRect() const {
    CKpPresentation* document = documentOf(m_presentation);
    LONG wnd = 0;
    // QWidget::find gives null for a handle that belongs to no widget of this process; the page
    // size then serves instead.
    if (document && SUCCEEDED(document->get_CanvasWnd(&wnd)) && wnd)
        if (QWidget* canvas = QWidget::find(WId(wnd))) return canvas->rect();
    CKpSlides* slides = document ? document->slides() : nullptr;
    if (slides && slides->slideWidth() > 0 && slides->slideHeight() > 0)
        return QRect(0, 0, int(slides->slideWidth()), int(slides->slideHeight()));
    // With an empty result the band is not clamped, repaint does nothing and a rectangle zoom
    // falls back to the click zoom.
    return {};
}

void CKpModuleTransformer::repaint(const QRect& area) {
    if (m_presentation && !area.isEmpty())
        m_presentation->RepaintRect(float(area.x()), float(area.y()), float(area.width()), float(area.height()),
                                    VARIANT_TRUE);
}

HRESULT CKpModuleTransformer::PerformLButtonDown(LONG, float x, float y, ULONG, float) {
    m_down = true;
    m_downPoint = m_last = m_bandEnd = QPoint(int(x), int(y));
    m_total = {};
    m_moves.clear();
    m_panning = false;
    CKpPrimitiveItems* list = activeItems(m_presentation);
    // m_down is already set at this point, so the drag and lift handlers look for the item list
    // again themselves.
    if (!list) return S_FALSE;
    m_netId = KpHelperSystem::GetTimeNanoseconds();
    if (m_branchId == 1) panDown();
    return S_OK;
}

void CKpModuleTransformer::panDown() {
    // A swipe of a young pupil's finger turns the slide instead of panning it.
    if (m_youngFinger) return;
    CKpPrimitiveItems* list = activeItems(m_presentation);
    m_panning = true;
    setPenCursors(m_presentation, PanningCursor);
    // Each shown item opens a transform here before the drag translates it; panUp ends it with the
    // same transform type.
    for (IKpPrimitiveItem* item : list->items(CKpPrimitiveItems::List::Shown)) {
        item->put_StateType(StateType(0));
        if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item)) t->BeginTransform(TransformType(2), 0);
    }
}

HRESULT CKpModuleTransformer::PerformDrag(LONG, float x, float y, ULONG time, float) {
    CKpPrimitiveItems* list = activeItems(m_presentation);
    if (!m_down || !list) return S_FALSE;
    if (m_branchId == 3) {
        // The band's end stays 2 pixels inside the canvas.
        const QRect inner = clientRect().adjusted(2, 2, -2, -2);
        const QRect before = rubberBand();
        m_bandEnd = inner.isEmpty() ? QPoint(int(x), int(y))
                                    : QPoint(std::clamp(int(x), inner.left(), inner.right()),
                                             std::clamp(int(y), inner.top(), inner.bottom()));
        // The old band is united with the new one so that a shrinking band leaves no trace. The
        // margin covers the outline, which drawRect puts one pixel beyond the right and bottom of
        // the rectangle.
        repaint(before.united(rubberBand()).adjusted(-1, -1, 2, 2));
        return S_OK;
    }
    // Drags do nothing for the click zoom or for a young pupil's finger, because panDown leaves
    // m_panning false for the latter.
    if (m_branchId != 1 || !m_panning) return S_OK;
    const QPoint now{int(x), int(y)};
    const QPoint step = now - m_last;
    // Steps are relative to the previous drag point: a press at (100, 100) followed by drags to
    // (110, 100) and (115, 103) stores (10, 0) and (5, 3), and m_total ends as (15, 3).
    m_moves.push_back({float(step.x()), float(step.y()), 0, time});
    for (IKpPrimitiveItem* item : list->items(CKpPrimitiveItems::List::Shown))
        if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item)) t->Translate(float(step.x()), float(step.y()), 1);
    // The page moves with its items, so that undoing the pan puts both back.
    if (CKpSlide* slide = activeSlide(m_presentation); slide && !isTransparent(slide))
        slide->Translate(float(step.x()), float(step.y()), VARIANT_TRUE);
    m_last = now;
    m_total = QPointF(now - m_downPoint);
    repaint(clientRect());
    return S_OK;
}

HRESULT CKpModuleTransformer::PerformLButtonUp(LONG, float x, float, ULONG, float) {
    if (!m_down) return S_OK;
    // The band has to be read before m_down is cleared, since rubberBand() is empty once the pen
    // is up.
    const QRect band = rubberBand();
    m_down = false;
    if (!activeItems(m_presentation)) return S_OK;
    if (m_branchId == 1) panUp(x);
    else if (m_branchId == 2 || m_branchId == 3) {
        if (m_branchId == 3) repaint(band.adjusted(-1, -1, 2, 2));
        zoomUp();
    }
    return S_OK;
}

void CKpModuleTransformer::panUp(float x) {
    CKpPresentation* document = documentOf(m_presentation);
    if (m_youngFinger) {
        CKpSlides* slides = document ? document->slides() : nullptr;
        if (!slides) return;
        const int next = slides->activeIndex() + (x > m_downPoint.x() ? 1 : -1);
        // There is no wrapping: a swipe past the first or last visible slide changes nothing.
        if (next >= 0 && size_t(next) < slides->visible().size()) slides->ShowSlideByIndex(next);
        return;
    }
    if (!m_panning) return;
    m_panning = false;
    // An offset beyond 2000 pixels is taken as none in that direction.
    const float dx = std::abs(m_total.x()) > 2000 ? 0.0f : float(m_total.x());
    // Each direction is judged alone: a total of (2500, 40) is submitted as (0, 40), and exactly
    // 2000 is still kept.
    const float dy = std::abs(m_total.y()) > 2000 ? 0.0f : float(m_total.y());
    // The command is made only after at least six drag steps; the items' transforms are ended in
    // either case.
    if (m_moves.size() > 5) submit(QStringLiteral("Slide_Translate"), {dx, dy}, true);
    if (CKpPrimitiveItems* list = activeItems(m_presentation))
        for (IKpPrimitiveItem* item : list->items(CKpPrimitiveItems::List::Shown))
            if (kp::ComPtr<IKpTransform> t = kp::query<IKpTransform>(item)) t->EndTransform(TransformType(2), 0);
    repaint(clientRect());
    setPenCursors(m_presentation, PanCursor);
}

void CKpModuleTransformer::zoomUp() {
    // Uses band() rather than rubberBand(), because m_down is already false here.
    const QRect band = this->band();
    const QRect client = clientRect();
    // A band under 10 pixels in either direction counts as a click. In a 1000 by 800 canvas, a 200
    // by 100 band at (100, 100) gives scale min(5, 8) = 5, centre (500, 400) and offset (300,
    // 250).
    if (m_branchId == 3 && band.width() >= 10 && band.height() >= 10 && !client.isEmpty()) {
        // The rectangle is fitted into the canvas and centred in it.
        const float scale = std::min(float(client.width()) / float(band.width()),
                                     float(client.height()) / float(band.height()));
        const QPointF centre = QRectF(client).center();
        const QPointF offset = centre - QRectF(band).center();
        m_moves.assign(1, Move{0, 0, 0, 0});
        submit(QStringLiteral("Slide_Translate_And_Scale"),
               {float(offset.x()), float(offset.y()), float(centre.x()), float(centre.y()), scale, scale}, false);
        return;
    }
    // A click: zoom out (branch 2) or in (branch 3) about the pen.
    const float factor = m_branchId == 2 ? 0.8f : 1.25f;
    // The single track entry holds the scale factors in place of a distance. The two factors are
    // reciprocal (0.8 × 1.25 = 1), so one click out and one click in about the same point cancel
    // out.
    m_moves.push_back({factor, factor, 0, 0});
    submit(QStringLiteral("Slide_Scale"), {float(m_downPoint.x()), float(m_downPoint.y()), factor, factor}, false);
}

// Callers have already found an active item list, so m_presentation is set. The values must be in
// the order the named command expects; the track of moves is appended as the last one.
void CKpModuleTransformer::submit(const QString& name, QVariantList values, bool alreadyShown) {
    KpTransformTrack track;
    for (const Move& m : m_moves) track.append({m.dx, m.dy, 0, m.time});
    values << QVariant::fromValue(track);
    KpCommandArguments arguments;
    arguments.values = std::move(values);
    kp::ComPtr<IKpCommand> command;
    HRESULT hr = CKpCommandsBuffer::MakeCommand(m_presentation, name, arguments, command.put());
    if (SUCCEEDED(hr) && command) {
        // The id was taken at the press and has to be on the command before AddCommand receives
        // it.
        command->put_NetID(m_netId);
        // A pan already shows its result: the command only records it.
        if (alreadyShown) command->put_ExecuteType(CommandExecuteType(1));
        hr = m_presentation->AddCommand(command.get());
    }
    // Reports a failed creation, a missing command and a refusal by AddCommand alike; the gesture
    // is then not recorded.
    if (FAILED(hr) || !command) qCWarning(lcModules) << name << "is not made:" << Qt::hex << hr;
}

// Draws only while a rectangle zoom is being dragged; a band without width or height is skipped.
// The painter's state is restored for whoever paints next.
HRESULT CKpModuleTransformer::PerformItemPaint(QPainter* painter, float, float, float, float) {
    const QRect band = rubberBand();
    if (!painter || band.isEmpty()) return S_OK;
    painter->save();
    QPen pen(QColor(128, 128, 128));
    pen.setWidth(1);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(band);
    painter->restore();
    return S_OK;
}
