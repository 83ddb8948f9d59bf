/*
 * Collects pen strokes and, once the pen has rested for m_delayMs, tries to turn them together
 * into one figure on the active slide. Pen-down stops the single-shot timer and pen-up starts it
 * again, so strokes drawn in quick succession are recognised as one drawing. A stroke is in
 * m_collected from pen-down on, and also in m_current while it is being drawn. RecognizePending
 * empties the collection and either records the figure in place of the strokes or stores them as
 * ink; m_busy turns pen calls away meanwhile.
 */
#include "ink/strokes/KpInkLog.h"
#include "ink/strokes/KpInkModules.h"

#include "interfaces/IKpCommand.h"
#include "interfaces/IKpCreator.h"
#include "interfaces/IKpDocumentServices.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpRenderProperty.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"

#include <cmath>

namespace {

CKpModuleSketchRecognition::FigureBuilder& figureBuilderOverride() {
    static CKpModuleSketchRecognition::FigureBuilder builder;
    return builder;
}

IKpPrimitiveItem* asItem(CKpSmoothStroke* stroke) { return static_cast<IKpPrimitiveItem*>(stroke); }
IKpCreator* creatorOf(CKpSmoothStroke* stroke) { return static_cast<IKpCreator*>(stroke); }

} // namespace

// Makes the one item call that the figure names. The caller must have filled f.args with the
// values that call reads: eight for a rhombus, four for a segment, two plus f.vertices for a
// polyline. NoCall ends in E_INVALIDARG.
HRESULT AddShapeFigure(IKpPrimitiveItems* items, const KpShapeFigure& f, IKpRenderProperty* render,
                       IKpPrimitiveItem** item) {
    if (!items || !item) return E_POINTER;
    const std::vector<float>& a = f.args;
    switch (f.call) {
    case KpShapeFigure::Segment:
        return items->AddSegment(a[0], a[1], a[2], a[3], f.index, SegmentType(f.arrows), render, item);
    case KpShapeFigure::Arc:
        return items->AddArc(a[0], a[1], a[2], a[3], a[4], a[5], f.index, ArcType(f.arrows), render, item);
    case KpShapeFigure::Ellipse: return items->AddEllipse(a[0], a[1], a[2], a[3], a[4], f.index, render, item);
    case KpShapeFigure::Circle: return items->AddCircle(a[0], a[1], a[2], f.index, render, item);
    case KpShapeFigure::Rectangle: return items->AddRectangle(a[0], a[1], a[2], a[3], f.index, render, item);
    case KpShapeFigure::Rhombus:
        return items->AddRombus(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], f.index, render, item);
    case KpShapeFigure::Corner: return items->AddCorner(a[0], a[1], a[2], a[3], a[4], a[5], f.index, render, item);
    case KpShapeFigure::Triangle:
        return items->AddTriangle(a[0], a[1], a[2], a[3], a[4], a[5], f.index, render, item);
    case KpShapeFigure::Polyline: return items->AddPolyline(a[0], a[1], f.vertices, f.index, render, item);
    case KpShapeFigure::NoCall: break;
    }
    return E_INVALIDARG;
}

// The constructor copies the builder, so a change reaches modules made afterwards and not those
// already alive. An empty builder brings AddShapeFigure back.
void CKpModuleSketchRecognition::SetFigureBuilder(FigureBuilder builder) {
    figureBuilderOverride() = std::move(builder);
}

CKpModuleSketchRecognition::CKpModuleSketchRecognition() {
    m_moduleId = 15;
    m_cursor = kp::ink::kPenCursor;
    m_builder = figureBuilderOverride() ? figureBuilderOverride() : FigureBuilder(&AddShapeFigure);
}

// The timer goes with the module, so a module released while a recognition
// is pending gets no callback.
CKpModuleSketchRecognition::~CKpModuleSketchRecognition() {
    m_timer.reset();
    // Clearup refuses while the pen is down, so the flag has to be cleared first.
    m_penDown = false;
    Clearup();
}

HRESULT CKpModuleSketchRecognition::MakeItem(const QString& typeName, IKpPrimitiveItem** item) {
    // Other type names also answer S_OK and leave *item untouched, so success alone does not mean
    // an item was made.
    if (typeName != QLatin1String("KpSmoothStroke")) return S_OK;
    kp::ComPtr<CKpSmoothStroke> stroke = CKpSmoothStroke::create();
    if (!stroke) return E_OUTOFMEMORY;
    stroke->m_textureFolder = kp::ink::DataFolder(m_presentation);
    *item = asItem(stroke.detach());
    return S_OK;
}

HRESULT CKpModuleSketchRecognition::GetSupportCommand(const QString& name, IKpCommand** command) {
    if (!command) return E_POINTER;
    *command = nullptr;
    // The presentation asks its builders in turn; asking it back from here
    // must not come round to this module again.
    if (name != QLatin1String("Item_Recognize") || m_makingCommand) return E_FAIL;
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(static_cast<IKpPresentation*>(m_presentation));
    if (!services) return E_FAIL;
    m_makingCommand = true;
    const HRESULT hr = services->CreateCommandByName(name, command);
    m_makingCommand = false;
    // Success without a command counts as failure too.
    if (FAILED(hr) || !*command) return E_FAIL;
    return S_OK;
}

bool CKpModuleSketchRecognition::recognitionPending() const { return m_timer && m_timer->isActive(); }

// A stroke left from a pen-down without a pen-up leaves the collected
// strokes too, so that no released stroke is recognised later.
void CKpModuleSketchRecognition::dropCurrent() {
    if (!m_current) return;
    kp::ComPtr<CKpSmoothStroke> stroke = std::move(m_current);
    kp::ink::RemoveDrawItem(m_presentation, asItem(stroke.get()));
    // The collection holds a reference of its own to the same stroke, so clearing m_current alone
    // would leave it there to be recognised.
    std::erase(m_collected, stroke);
}

HRESULT CKpModuleSketchRecognition::PerformLButtonDown(int32_t, float x, float y, ULONG time, float pressure) {
    if (m_busy) return E_FAIL;
    dropCurrent();
    // The pause is over. Strokes already collected wait and are recognised together with this one.
    if (m_timer) m_timer->stop();
    if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
    kp::ComPtr<CKpSmoothStroke> stroke = CKpSmoothStroke::create();
    if (!stroke) return E_FAIL;
    stroke->m_textureFolder = kp::ink::DataFolder(m_presentation);
    kp::ink::InitCreatingItem(m_presentation, static_cast<IKpModule*>(this), asItem(stroke.get()));
    // The stroke joins the module's state only after CreateStart succeeds, so a failed start
    // leaves nothing to draw or recognise.
    const HRESULT hr = creatorOf(stroke.get())->CreateStart(x, y, m_clock.Start(time), pressure, 1);
    if (FAILED(hr)) return hr;
    m_penDown = true;
    m_current = stroke;
    m_collected.push_back(stroke);
    m_lastX = x;
    m_lastY = y;
    kp::ink::AddDrawItem(m_presentation, asItem(stroke.get()));
    return S_OK;
}

HRESULT CKpModuleSketchRecognition::PerformDrag(int32_t, float x, float y, ULONG time, float pressure) {
    if (m_busy || !m_penDown || !m_current) return E_FAIL;
    // The bad point is skipped and the stroke goes on; m_lastX and m_lastY keep the last usable
    // position for pen-up.
    if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
    m_lastX = x;
    m_lastY = y;
    return creatorOf(m_current.get())->CreateDrag(x, y, m_clock.Next(time), pressure, 1);
}

HRESULT CKpModuleSketchRecognition::PerformLButtonUp(int32_t, float x, float y, ULONG time, float pressure) {
    if (m_busy || !m_current) return E_FAIL;
    if (!std::isfinite(x) || !std::isfinite(y)) {
        x = m_lastX;
        y = m_lastY;
    }
    // Only m_current lets go here. The stroke stays in m_collected, and from now on
    // PerformItemPaint shows it in place of the draw item removed below.
    kp::ComPtr<CKpSmoothStroke> stroke = std::move(m_current);
    creatorOf(stroke.get())->CreateEnd(x, y, m_clock.Next(time), pressure, 1);
    // Each pen-up replaces the look kept here, so a figure made from several strokes takes that of
    // the last one finished.
    m_render = kp::query<IKpRenderProperty>(asItem(stroke.get()));
    kp::ink::RemoveDrawItem(m_presentation, asItem(stroke.get()));
    asItem(stroke.get())->Refresh();
    m_penDown = false;
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { RecognizePending(); });
    }
    // Starting a running timer restarts it, so the delay counts from the latest pen-up.
    m_timer->start(m_delayMs);
    return S_OK;
}

HRESULT CKpModuleSketchRecognition::Revert(int32_t, float x, float y, ULONG time, float pressure, const KpVariant&) {
    if (m_busy || !m_current) return E_FAIL;
    if (!std::isfinite(x) || !std::isfinite(y)) {
        x = m_lastX;
        y = m_lastY;
    }
    creatorOf(m_current.get())->CreateEnd(x, y, m_clock.Next(time), pressure, 1);
    // dropCurrent gives up the references in both m_current and m_collected; this one keeps the
    // stroke alive for the Refresh below.
    kp::ComPtr<CKpSmoothStroke> stroke = m_current;
    dropCurrent();
    asItem(stroke.get())->Refresh();
    m_penDown = false;
    // Strokes finished earlier still wait for their recognition.
    if (!m_collected.empty() && m_timer) m_timer->start(m_delayMs);
    return S_OK;
}

HRESULT CKpModuleSketchRecognition::Clearup() {
    // A stroke being drawn is not thrown away: the call fails and the collection and the timer
    // stay as they are.
    if (m_penDown) return E_FAIL;
    if (m_timer) m_timer->stop();
    // The strokes must leave m_collected before the repaint, or PerformItemPaint would draw them
    // again. The local vector keeps them alive long enough to read their bounds.
    std::vector<kp::ComPtr<CKpSmoothStroke>> dropped = std::move(m_collected);
    m_collected.clear();
    // The bounds are united so that one repaint covers all the dropped strokes; with none, the
    // area stays empty and nothing is repainted.
    QRectF area;
    for (const kp::ComPtr<CKpSmoothStroke>& s : dropped) {
        float bx = 0, by = 0, bw = 0, bh = 0;
        if (SUCCEEDED(asItem(s.get())->GetBoundingBox(&bx, &by, &bw, &bh))) area |= QRectF(bx, by, bw, bh);
    }
    if (m_presentation && !area.isEmpty())
        m_presentation->RepaintRect(float(area.x()), float(area.y()), float(area.width()), float(area.height()),
                                    VARIANT_TRUE);
    return S_OK;
}

HRESULT CKpModuleSketchRecognition::PerformItemPaint(QPainter* painter, float x, float y, float width, float height) {
    for (const kp::ComPtr<CKpSmoothStroke>& s : m_collected)
        if (s != m_current) asItem(s.get())->PerformItemPaint(painter, x, y, width, height);
    return S_OK;
}

// Each stroke becomes a slide item of its own, in the order drawn.
void CKpModuleSketchRecognition::storeAsInk(const std::vector<kp::ComPtr<CKpSmoothStroke>>& strokes) {
    for (const kp::ComPtr<CKpSmoothStroke>& s : strokes) kp::ink::AddItemToActiveSlide(m_presentation, asItem(s.get()));
}

void CKpModuleSketchRecognition::RecognizePending() {
    // The timer may fire with nothing left to do, and a stroke in progress must not be recognised
    // half drawn.
    if (m_collected.empty() || m_penDown || m_busy) return;
    kp::ComPtr<IKpSlide> slide = kp::ink::ActiveSlide(m_presentation);
    kp::ComPtr<IKpPrimitiveItems> items;
    if (slide) slide->get_PrimitiveItems(items.put());
    if (!items) {
        qCInfo(kp::ink::inkLog) << "shape pen: no active slide, the strokes wait for the next pen-up";
        return;
    }
    // From here to the end there is no early return. One added in between would have to clear
    // m_busy, or later pen calls would all answer E_FAIL.
    m_busy = true;
    // Taking the strokes out first means a repaint set off below does not paint them as pending as
    // well.
    std::vector<kp::ComPtr<CKpSmoothStroke>> strokes = std::move(m_collected);
    m_collected.clear();
    std::vector<std::vector<KpInkPoint>> points;
    for (const kp::ComPtr<CKpSmoothStroke>& s : strokes) points.push_back(s->m_points);
    // All the strokes go in as one drawing, one point list per stroke, and give a single shape.
    m_shapes.Recognize(points);
    const KpShapeFigure figure = FigureForShape(m_shapes);

    kp::ComPtr<IKpPrimitiveItem> made;
    HRESULT hr = E_FAIL;
    if (figure.call != KpShapeFigure::NoCall && m_builder) hr = m_builder(items.get(), figure, m_render.get(), made.put());
    // NoCall means no shape was matched: the strokes are stored without a log line, unlike a
    // figure that could not be built.
    if (figure.call == KpShapeFigure::NoCall) {
        storeAsInk(strokes);
    } else if (FAILED(hr) || !made) {
        // Without a figure the drawing is kept as it was drawn.
        qCInfo(kp::ink::inkLog) << "shape pen: no figure item for shape" << m_shapes.Type << "(" << Qt::hex
                                << uint32_t(hr) << "), the strokes stay as ink";
        storeAsInk(strokes);
    } else {
        std::vector<kp::ComPtr<IKpPrimitiveItem>> replaced;
        for (const kp::ComPtr<CKpSmoothStroke>& s : strokes) replaced.emplace_back(asItem(s.get()));
        kp::ComPtr<IKpCommand> recorded;
        // RecordRecognition is given only the strokes the figure replaces, so the figure's own
        // NetID is added to the command's list afterwards.
        if (SUCCEEDED(RecordRecognition(replaced, recorded.put())) && recorded) {
            uint64_t id = 0;
            made->get_NetID(&id);
            KpNetIDList* ids = nullptr;
            if (SUCCEEDED(recorded->get_NetIDs(&ids)) && ids) ids->append(id);
        } else {
            qCInfo(kp::ink::inkLog) << "shape pen: the recognition was not recorded";
        }
    }
    // Runs on each outcome, since the strokes are no longer painted as pending and their areas
    // need drawing anew.
    for (const kp::ComPtr<CKpSmoothStroke>& s : strokes) asItem(s.get())->Refresh();
    m_busy = false;
}
