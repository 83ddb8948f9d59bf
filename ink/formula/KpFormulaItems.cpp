/*
 * Keeps a handwritten formula as a list of strokes and shows it as a picture that a recognition
 * engine draws from them. The pen works in two phases: the first drag spans a band that CreateEnd
 * turns into the formula's area, and later strokes arrive through AddRecoStroke followed by
 * CreateStart, CreateDrag and CreateEnd. A finished stroke is either added to m_strokes or, if it
 * reads as a scribble, erases strokes it covers. Changes to the strokes empty m_picture, and the
 * next paint asks the engine for a new one. Copies and mirrored copies are made through the XML
 * form.
 */
#include "ink/formula/KpFormulaItems.h"

#include "ink/recognition/KpGestureRecognizer.h"
#include "ink/strokes/KpInkLog.h"
#include "ink/strokes/KpSmoothStroke.h"
#include "interfaces/IKpCreatingPainter.h"
#include "interfaces/IKpSlideAreaRedraw.h"
#include "platform/formwell/Formwell.h"

#include <QPainter>

#include <cmath>
#include <limits>
#include <mutex>

namespace kp::ink {

namespace {

// A function-local static is built on first use, so the lock is ready even when another file's
// static initialiser calls in. It guards the maker held by engineMaker.
std::mutex& makerLock() {
    static std::mutex lock;
    return lock;
}
// The engine library of the program folder behind the formulas' calls.
class FormwellEngine final : public IFormulaEngine {
public:
    explicit FormwellEngine(kp::ComPtr<IDispatch> engine) : m_engine(std::move(engine)) {}
    bool Init(const QString& text) override { return kp::formwell::Init(m_engine.get(), text); }
    bool Recognize(bool chemistry, const std::vector<int32_t>& points, QImage* picture) override {
        return kp::formwell::Recognize(m_engine.get(), chemistry, points, picture);
    }

private:
    // The wrapper keeps its own reference, so the engine object lives at least as long as the
    // shared IFormulaEngine handed out.
    kp::ComPtr<IDispatch> m_engine;
};

// Gives null when the engine cannot be created. renderPicture accepts a missing engine and simply
// makes no picture, so strokes can still be written and saved.
std::shared_ptr<IFormulaEngine> formwellEngine(bool chemistry) {
    kp::ComPtr<IDispatch> engine = kp::formwell::CreateEngine(chemistry);
    if (!engine) return nullptr;
    return std::make_shared<FormwellEngine>(std::move(engine));
}

// Starts with formwellEngine until SetFormulaEngineMaker replaces it. The reference is to shared
// state: read or assign it only while holding makerLock.
FormulaEngineMaker& engineMaker() {
    static FormulaEngineMaker maker = &formwellEngine;
    return maker;
}

// Cuts the fraction towards zero and limits the result to the int32 range, since converting a
// float outside that range is undefined: 3.7 gives 3, -3.7 gives -3, 1e12 gives 2147483647. NaN
// passes both comparisons, so callers must sort it out first, as the pen methods and
// FormulaPointArray do.
int32_t clampedInt(float v) {
    const double t = std::trunc(double(v));
    if (t <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (t >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(t);
}

QRectF pointsBox(const std::vector<QPointF>& points) {
    if (points.empty()) return {};
    // Starting from the first point instead of zero keeps the origin out of the box: (5, 5) and
    // (9, 2) give a box from (5, 2) to (9, 5).
    double l = points[0].x(), r = l, t = points[0].y(), b = t;
    for (const QPointF& p : points) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

// A missing item or a failed query gives a null rectangle, which adds nothing when redrawOnSlide
// unites the boxes.
QRectF itemBox(IKpPrimitiveItem* item) {
    float x = 0, y = 0, w = 0, h = 0;
    if (!item || FAILED(item->GetBoundingBox(&x, &y, &w, &h))) return {};
    return QRectF(x, y, w, h);
}

} // namespace

// Affects only engines made afterwards; those already handed out stay as they are. An empty maker
// makes MakeFormulaEngine return null.
void SetFormulaEngineMaker(FormulaEngineMaker maker) {
    std::lock_guard<std::mutex> guard(makerLock());
    engineMaker() = std::move(maker);
}

std::shared_ptr<IFormulaEngine> MakeFormulaEngine(bool chemistry) {
    // The maker is copied under the lock and called after it is released. Were it called inside, a
    // maker that itself calls SetFormulaEngineMaker would deadlock, and a slow engine start would
    // hold up other threads.
    FormulaEngineMaker maker;
    {
        std::lock_guard<std::mutex> guard(makerLock());
        maker = engineMaker();
    }
    return maker ? maker(chemistry) : nullptr;
}

QString FormulaItemName(int id) {
    switch (id) {
    case 40122: return QStringLiteral("Hand-drawing mathematical formula");
    case 40777: return QStringLiteral("Hand-drawing chemical formula");
    default: return {};
    }
}

// Gives an empty list for an item that is not a stroke or has no points. A point that cannot be
// read is left out, so the result may be shorter than the stroke's own count.
std::vector<QPointF> StrokePoints(IKpPrimitiveItem* item) {
    std::vector<QPointF> points;
    kp::ComPtr<IKpStroke> stroke = kp::query<IKpStroke>(item);
    LONG count = 0;
    if (!stroke || FAILED(stroke->GetPointsCount(&count)) || count <= 0) return points;
    points.reserve(size_t(count));
    for (LONG i = 0; i < count; ++i) {
        float x = 0, y = 0;
        if (SUCCEEDED(stroke->GetIndexPoint(i, &x, &y))) points.emplace_back(x, y);
    }
    return points;
}

// Flattens the strokes into x, y pairs for the engine, with the pair -1, 0 after each stroke and
// -1, -1 after the last. One stroke through (3.7, 4.2) and (5, 6) becomes 3, 4, 5, 6, -1, 0, -1,
// -1. Strokes beyond maxStrokes are dropped from the end of the list, and a stroke without points
// still adds its closing pair.
std::vector<int32_t> FormulaPointArray(const std::vector<kp::ComPtr<IKpPrimitiveItem>>& strokes, size_t maxStrokes) {
    std::vector<int32_t> out;
    const size_t n = std::min(strokes.size(), maxStrokes);
    for (size_t s = 0; s < n; ++s) {
        for (const QPointF& p : StrokePoints(strokes[s].get())) {
            // clampedInt has no defined result for NaN; the whole point is skipped so that the
            // pairs stay aligned.
            if (std::isnan(p.x()) || std::isnan(p.y())) continue;
            out.push_back(clampedInt(float(p.x())));
            out.push_back(clampedInt(float(p.y())));
        }
        out.push_back(-1);
        out.push_back(0);
    }
    out.push_back(-1);
    out.push_back(-1);
    return out;
}

// --- the item template -----------------------------------------------------------------------

template <class T, class I>
QString CKpFormulaItem<T, I>::initText() {
    return QStringLiteral("Intelligence");
}

template <class T, class I>
HRESULT CKpFormulaItem<T, I>::AddRecoStroke(IKpStroke* stroke) {
    // Only the stroke being written is remembered here. It joins m_strokes in CreateEnd, so until
    // then it is neither saved nor sent to the engine.
    m_current = kp::query<IKpPrimitiveItem>(stroke);
    return S_OK;
}

template <class T, class I>
HRESULT CKpFormulaItem<T, I>::get_Name(QString* name) {
    if (!name) return E_POINTER;
    // The name is looked up again at each call, so whatever m_name held before is overwritten.
    this->m_name = FormulaItemName(T::kNameText);
    *name = this->m_name;
    return S_OK;
}

template <class T, class I>
HRESULT CKpFormulaItem<T, I>::put_StateType(StateType state) {
    const StateType before = this->m_state;
    // The state must change before the redraw below, because paint looks at m_state to decide
    // whether the strokes are shown.
    this->m_state = state;
    // The strokes show only while the formula is edited: the slide's picture
    // of the area is made again, or it would keep them after the edit.
    if ((state == StateEdit && before != StateEdit) || (before == StateEdit && state == StateUnselect)) {
        refreshStrokes();
        redrawOnSlide();
    }
    // Fires when editing ends in whatever new state, while the redraw above needs StateUnselect on
    // the way out. Setting StateEdit again while already editing does neither.
    if (before == StateEdit && state != StateEdit) this->FireItemContentChanged();
    return S_OK;
}

template <class T, class I>
HRESULT CKpFormulaItem<T, I>::GetBoundRect(QRectF* result) {
    // During the band phase the formula has no corner points yet, so the band stands in for its
    // area. With neither, the result is an empty rectangle and still S_OK.
    if (!result) return E_POINTER;
    if (m_areaDrawing && this->m_boundPoints.isEmpty()) {
        *result = QRectF(band());
        return S_OK;
    }
    *result = this->m_boundPoints.isEmpty() ? QRectF() : placedRect().boundingRect();
    return S_OK;
}

template <class T, class I>
void CKpFormulaItem<T, I>::refreshStrokes() {
    for (const kp::ComPtr<IKpPrimitiveItem>& s : m_strokes)
        if (s) s->Refresh();
}

template <class T, class I>
void CKpFormulaItem<T, I>::redrawOnSlide() {
    if (!this->m_defaultCreatingPainter) return;
    QRectF area;
    GetBoundRect(&area);
    // Strokes may reach beyond the formula's rectangle, so their boxes are added; otherwise the
    // parts outside would stay on the screen after the edit.
    for (const kp::ComPtr<IKpPrimitiveItem>& s : m_strokes) area = area.united(itemBox(s.get()));
    if (area.isEmpty() || !std::isfinite(area.width()) || !std::isfinite(area.height())) return;
    IKpPrimitiveItem* self = static_cast<IKpPrimitiveItem*>(static_cast<T*>(this));
    // The slide's own redraw is preferred. A painter without that interface, or an answer other
    // than S_OK, S_FALSE included, falls through to the plain screen update.
    if (kp::ComPtr<IKpSlideAreaRedraw> slide = kp::query<IKpSlideAreaRedraw>(this->m_defaultCreatingPainter.get()))
        if (slide->RedrawItemArea(self, float(area.x()), float(area.y()), float(area.width()), float(area.height())) ==
            S_OK)
            return;
    this->m_defaultCreatingPainter->UpdateScreen(this->m_canvasWnd, float(area.x()), float(area.y()),
                                                 float(area.width()), float(area.height()));
}

template <class T, class I>
void CKpFormulaItem<T, I>::repaintBand(const QRect& before) {
    if (!this->m_defaultCreatingPainter) return;
    // Covers both the old and the new band so that the old outline is wiped. The margin of 2 on
    // each side takes in the grey line, which straddles the rectangle's edge.
    const QRectF area = QRectF(before.united(band())).adjusted(-2, -2, 2, 2);
    this->m_defaultCreatingPainter->UpdateScreen(this->m_canvasWnd, float(area.x()), float(area.y()),
                                                 float(area.width()), float(area.height()));
}

template <class T, class I>
HRESULT CKpFormulaItem<T, I>::CreateStart(float x, float y, uint64_t time, float pressure, LONG flag) {
    // Refused before anything is stored: a NaN would reach clampedInt, and an infinite value would
    // put the band's corner at the end of the int32 range.
    if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
    if (m_areaDrawing) {
        m_bandStart = m_bandEnd = QPoint(clampedInt(x), clampedInt(y));
        Base::CreateStart(x, y, time, pressure, flag);  // the creation time
        return S_OK;
    }
    // A stroke starts only in StateEdit and only after AddRecoStroke supplied one; otherwise the
    // call is accepted and does nothing.
    if (this->m_state == StateEdit && m_current)
        if (kp::ComPtr<IKpCreator> c = kp::query<IKpCreator>(m_current.get())) c->CreateStart(x, y, time, pressure, flag);
    return S_OK;
}

template <class T, class I>
HRESULT CKpFormulaItem<T, I>::CreateDrag(float x, float y, uint64_t time, float pressure, LONG flag) {
    if (!std::isfinite(x) || !std::isfinite(y)) return E_INVALIDARG;
    if (m_areaDrawing) {
        // Taken before m_bandEnd moves, or the area of the old outline would be lost to
        // repaintBand.
        const QRect before = band();
        m_bandEnd = QPoint(clampedInt(x), clampedInt(y));
        repaintBand(before);
        return S_OK;
    }
    if (m_current)
        if (kp::ComPtr<IKpCreator> c = kp::query<IKpCreator>(m_current.get())) c->CreateDrag(x, y, time, pressure, flag);
    return S_OK;
}

template <class T, class I>
HRESULT CKpFormulaItem<T, I>::CreateEnd(float x, float y, uint64_t time, float pressure, LONG flag) {
    if (m_areaDrawing) {
        const QRect before = band();
        // An unusable end coordinate falls back to the last dragged one, each axis by itself, so
        // the band phase can always be finished.
        const int32_t ex = std::isfinite(x) ? clampedInt(x) : m_bandEnd.x();
        const int32_t ey = std::isfinite(y) ? clampedInt(y) : m_bandEnd.y();
        const double left = std::min<double>(ex, m_bandStart.x()), top = std::min<double>(ey, m_bandStart.y());
        // The band may be drawn in any direction: from (300, 200) to (100, 50) gives left 100, top
        // 50, width 200 and height 150. Subtracting as double avoids int32 overflow between far
        // corners. A size below the minimum is raised with left and top fixed, so the area grows
        // to the right and down.
        double width = std::fabs(double(ex) - m_bandStart.x()), height = std::fabs(double(ey) - m_bandStart.y());
        if (width <= kFormulaMinWidth) width = kFormulaMinWidth;
        if (height <= kFormulaMinHeight) height = kFormulaMinHeight;
        // Set directly, not through put_StateType, so the new formula is ready for writing without
        // the redraw of strokes it does not have yet.
        this->m_state = StateEdit;
        this->m_matrix = QTransform();
        Base::Initialization(float(left), float(top), float(width), float(height));
        // From here on the pen methods serve strokes instead of the band.
        m_areaDrawing = false;
        repaintBand(before);
        return S_OK;
    }
    if (!m_current) return S_OK;
    // The stroke is taken out of m_current first, so later pen calls do nothing until
    // AddRecoStroke brings the next one.
    kp::ComPtr<IKpPrimitiveItem> stroke = std::move(m_current);
    if (kp::ComPtr<IKpCreator> c = kp::query<IKpCreator>(stroke.get())) c->CreateEnd(x, y, time, pressure, flag);
    std::vector<KpInkPoint> ink;
    for (const QPointF& p : StrokePoints(stroke.get())) ink.emplace_back(float(p.x()), float(p.y()), 0, 1.0f);
    const QRectF strokeArea = itemBox(stroke.get());
    // Decided only after the stroke's own CreateEnd, when its points are complete. A scribble is
    // itself never stored; it acts on the others and is released at the end of this call.
    if (KpGestureRecognizer().IsScribble(ink)) eraseWith(stroke.get());
    else m_strokes.push_back(stroke);
    // An empty picture is the signal for paint to ask the engine again, so each change to
    // m_strokes has to clear it.
    m_picture = QImage();
    if (this->m_defaultCreatingPainter && !strokeArea.isEmpty())
        this->m_defaultCreatingPainter->UpdateScreen(this->m_canvasWnd, float(strokeArea.x()), float(strokeArea.y()),
                                                     float(strokeArea.width()), float(strokeArea.height()));
    this->Refresh();
    return S_OK;
}

template <class T, class I>
void CKpFormulaItem<T, I>::eraseWith(IKpPrimitiveItem* scribble) {
    const QRectF s = pointsBox(StrokePoints(scribble));
    std::vector<kp::ComPtr<IKpPrimitiveItem>> kept;
    for (kp::ComPtr<IKpPrimitiveItem>& stroke : m_strokes) {
        const QRectF b = pointsBox(StrokePoints(stroke.get()));
        const QRectF common = s.intersected(b);
        const double area = b.width() * b.height();
        // Compares bounding boxes, not the ink: the share of the stroke's box that lies inside the
        // scribble's box must exceed kScribbleCover. A 10 by 10 box overlapped over 8 by 10 has a
        // share of 0.8. Dividing by the stroke's area, not the scribble's, lets one large scribble
        // remove several small strokes.
        const bool covered = !common.isEmpty() && area > 0 && common.width() * common.height() / area > kScribbleCover;
        if (covered) stroke->Refresh();
        else kept.push_back(std::move(stroke));
    }
    m_strokes = std::move(kept);
}

template <class T, class I>
void CKpFormulaItem<T, I>::renderPicture() {
    if (!m_engine) return;
    bool anyPoint = false;
    // Strokes without a single point would give the engine nothing but separators, so it is not
    // called for them.
    for (const kp::ComPtr<IKpPrimitiveItem>& s : m_strokes) anyPoint = anyPoint || !StrokePoints(s.get()).empty();
    if (!anyPoint) return;
    const std::vector<int32_t> points =
        FormulaPointArray(m_strokes, T::kChemistry ? m_strokes.size() : kMathEngineStrokes);
    QRectF box;
    GetBoundRect(&box);
    const int w = int(box.width()), h = int(box.height());
    // Rejects an area with no whole pixel and bounds the bitmap's memory; at 4 bytes a pixel, the
    // largest allowed side of 16384 already means 1 GiB for a square.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return;
    QImage canvas(w, h, QImage::Format_ARGB32);
    canvas.fill(0xFF000000u);
    if (!m_engine->Recognize(T::kChemistry, points, &canvas)) {
        // m_picture stays null after a failure, so the next paint tries again.
        qCWarning(inkLog) << "the formula engine read nothing from" << m_strokes.size() << "strokes";
        return;
    }
    if (canvas.isNull()) return;
    // The engine may have replaced the image with one of another format; the loop below reads each
    // line as 32-bit QRgb values and needs this layout.
    canvas = canvas.convertToFormat(QImage::Format_ARGB32);
    // Pure black is the engine's background: it never shows.
    for (int y = 0; y < canvas.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            if (line[x] == 0xFF000000u) line[x] = 0;
    }
    m_picture = canvas;
}

template <class T, class I>
HRESULT CKpFormulaItem<T, I>::paint(QPainter* painter, float x, float y, float width, float height, bool thumbnail) {
    if (!painter) return E_POINTER;
    // A thumbnail is drawn even for a hidden formula.
    if (!thumbnail && !this->m_visible) return S_FALSE;
    QMutexLocker locker(&this->m_lock);
    painter->save();
    if (m_areaDrawing && this->m_boundPoints.isEmpty()) {
        // The band: a grey line one pixel wide.
        painter->setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(band());
        painter->restore();
        return S_OK;
    }
    // The strokes are painted before m_matrix is applied to the painter, so the formula's
    // transform does not affect them.
    if (this->m_state == StateEdit)
        for (const kp::ComPtr<IKpPrimitiveItem>& s : m_strokes) {
            if (!s) continue;
            if (thumbnail) s->PaintThumbnailImage(painter, x, y, width, height);
            else s->PerformItemPaint(painter, x, y, width, height);
        }
    if (m_picture.isNull()) renderPicture();
    if (!m_picture.isNull() && !this->m_boundPoints.isEmpty()) {
        painter->setTransform(this->m_matrix, true);
        // The untransformed corner points are used because the painter already carries m_matrix;
        // with placedRect the transform would count twice.
        const QRectF rect = QPolygonF(QList<QPointF>(this->m_boundPoints)).boundingRect();
        painter->drawImage(rect, m_picture);
    }
    painter->restore();
    return S_OK;
}

template <class T, class I>
HRESULT CKpFormulaItem<T, I>::PerformItemPaint(QPainter* painter, float x, float y, float width, float height) {
    return paint(painter, x, y, width, height, false);
}

template <class T, class I>
HRESULT CKpFormulaItem<T, I>::HitTest(float x, float y, VARIANT_BOOL* result) {
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    if (m_strokes.empty() || this->m_boundPoints.isEmpty()) return S_OK;
    // While it is written into, a pen-down on the formula is its pen's
    // stroke: the selection it is in must not take it as a move.
    if (this->m_state == StateEdit) return S_OK;
    if (placedRect().containsPoint(QPointF(x, y), Qt::OddEvenFill)) *result = VARIANT_TRUE;
    return S_OK;
}

template <class T, class I>
HRESULT CKpFormulaItem<T, I>::PickByRegion(const QPainterPath* region, VARIANT_BOOL* picked) {
    if (!picked) return E_POINTER;
    *picked = VARIANT_FALSE;
    if (!region || m_strokes.empty() || this->m_boundPoints.isEmpty()) return S_OK;
    QRectF box;
    GetBoundRect(&box);
    // A cheap test on the boxes comes first, sparing the costly path intersection for regions that
    // lie elsewhere.
    if (!region->boundingRect().intersects(box)) return S_OK;
    QPainterPath own;
    own.addPolygon(placedRect());
    own.closeSubpath();
    if (region->intersects(own)) *picked = VARIANT_TRUE;
    return S_OK;
}

template <class T, class I>
HRESULT CKpFormulaItem<T, I>::Flip(VARIANT_BOOL horizontal, VARIANT_BOOL, float xRef, float yRef, int32_t update) {
    if (this->m_lockIn) return S_OK;
    QRectF box;
    GetBoundRect(&box);
    const QRectF before = box;
    // Moves the box to its mirror place by a shift alone; the picture inside is not reversed. With
    // left 10, width 20 and xRef 50 the shift is 100 - 20 - 20 = 60, so 10 to 30 becomes 70 to 90.
    // The shift is multiplied on the right, so it applies after the existing transform, in slide
    // coordinates.
    if (horizontal) this->m_matrix = this->m_matrix * QTransform::fromTranslate(2.0 * xRef - 2 * box.left() - box.width(), 0);
    else this->m_matrix = this->m_matrix * QTransform::fromTranslate(0, 2.0 * yRef - 2 * box.top() - box.height());
    if (update && this->m_defaultCreatingPainter) {
        QRectF after;
        GetBoundRect(&after);
        const QRectF area = before.united(after);
        this->m_defaultCreatingPainter->UpdateScreen(this->m_canvasWnd, float(area.x()), float(area.y()),
                                                     float(area.width()), float(area.height()));
    }
    return S_OK;
}

// The other formula's strokes, each copied: shared strokes would change both
// formulas when one of them is written into, undone or updated by a peer.
template <class T, class I>
HRESULT CKpFormulaItem<T, I>::ItemUpdateContent(IKpPrimitiveItem* other) {
    if (!other) return S_OK;
    QString type;
    // A null or differently typed source is ignored with S_OK, leaving this formula's strokes as
    // they were.
    if (FAILED(other->get_Type(&type)) || type != this->m_typeName) return S_OK;
    void* object = nullptr;
    other->GetCOMObj(&object);
    if (!object || object == static_cast<void*>(static_cast<T*>(this))) return S_OK;
    auto* source = static_cast<T*>(object);
    // The raw pointer is accepted only if it leads back to the same interface as the item passed
    // in; this catches an object that reports the type name but hands out something else.
    if (static_cast<IKpPrimitiveItem*>(source) != kp::query<IKpPrimitiveItem>(other).get()) return S_OK;
    std::vector<kp::ComPtr<IKpPrimitiveItem>> copies;
    for (const kp::ComPtr<IKpPrimitiveItem>& s : source->strokes()) {
        kp::ComPtr<IKpPrimitiveItem> copy;
        if (s && SUCCEEDED(s->Clone(0, 0, copy.put())) && copy) {
            // A copy belongs to this formula's canvas and painter, which may differ from those of
            // the source.
            copy->put_CanvasWnd(this->m_canvasWnd);
            if (this->m_defaultCreatingPainter) copy->put_DefaultCreatingPainter(this->m_defaultCreatingPainter.get());
            copies.push_back(std::move(copy));
        }
    }
    m_strokes = std::move(copies);
    m_picture = QImage();
    this->Refresh();
    return S_OK;
}

template <class T, class I>
HRESULT CKpFormulaItem<T, I>::Clone(float dx, float dy, IKpPrimitiveItem** copy) {
    if (!copy) return E_POINTER;
    *copy = nullptr;
    QString xml;
    static_cast<IKpStorage*>(static_cast<T*>(this))->ToString(SaveFileOption(saveBaseInformation | savePasteInformation), &xml);
    kp::ComPtr<T> item = T::create();
    if (!item) return E_OUTOFMEMORY;
    // Canvas and painter must be set before loading, because ItemFromXmlElement passes on to each
    // stroke what the formula holds at that moment.
    item->put_CanvasWnd(this->m_canvasWnd);
    if (this->m_defaultCreatingPainter) item->put_DefaultCreatingPainter(this->m_defaultCreatingPainter.get());
    static_cast<IKpStorage*>(item.get())->FromString(xml, loadBaseInformation);
    static_cast<IKpTransform*>(item.get())->Translate(dx, dy, 0);
    *copy = static_cast<IKpPrimitiveItem*>(item.detach());
    return S_OK;
}

template <class T, class I>
HRESULT CKpFormulaItem<T, I>::Mirror(DirectionType direction, float x, float y, IKpPrimitiveItem** copy) {
    const HRESULT hr = Clone(0, 0, copy);
    // A null copy pointer has already made Clone fail, so *copy is read only when the pointer is
    // valid.
    if (FAILED(hr) || !*copy) return hr;
    // Left and Right mirror about x; every other direction mirrors about y. The final 0 in the
    // call keeps Flip from updating the screen for a copy that has just been made.
    const VARIANT_BOOL horizontal = direction == Left || direction == Right ? VARIANT_TRUE : VARIANT_FALSE;
    kp::query<IKpTransform>(*copy)->Flip(horizontal, VARIANT_FALSE, x, y, 0);
    return S_OK;
}

template <class T, class I>
HRESULT CKpFormulaItem<T, I>::ItemToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                               SaveFileOption option) {
    const HRESULT hr = this->SaveItemAttributes(document, element, option);
    if (FAILED(hr) || element.isNull()) return hr;
    if (T::kChemistry) KpHelperXml::SetAttrInt(element, "StrokeCount", int32_t(m_strokes.size()), -1);
    kp::xml::Element items = document.createElement(QStringLiteral("Items"));
    element.appendChild(items);
    for (const kp::ComPtr<IKpPrimitiveItem>& s : m_strokes) {
        kp::ComPtr<IKpStorage> storage = kp::query<IKpStorage>(s.get());
        if (!storage) continue;
        kp::xml::Element one = document.createElement(QStringLiteral("Item"));
        items.appendChild(one);
        storage->ToXmlElement(document, one, option);
    }
    return S_OK;
}

// Every stroke is read again: a chemical formula whose stored count equals
// the strokes it has would otherwise keep stale strokes after an undo or a
// peer's update.
template <class T, class I>
HRESULT CKpFormulaItem<T, I>::ItemFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                                 LoadFileOption option) {
    const HRESULT hr = this->LoadItemAttributes(document, element, option);
    // Cleared even when loading fails: a formula that went through loading does not wait for a
    // band.
    m_areaDrawing = false;
    if (FAILED(hr) || element.isNull()) return hr;
    std::vector<kp::ComPtr<IKpPrimitiveItem>> read;
    const kp::xml::Element items = element.firstChildElement(QStringLiteral("Items"));
    // Children are taken whatever their tag name. An element without "Items" yields an empty list,
    // which replaces the old strokes.
    for (kp::xml::Element e = items.firstChildElement(); !items.isNull() && !e.isNull(); e = e.nextSiblingElement()) {
        kp::ComPtr<CKpSmoothStroke> stroke = CKpSmoothStroke::create();
        if (!stroke) break;
        kp::ComPtr<IKpPrimitiveItem> item(static_cast<IKpPrimitiveItem*>(stroke.get()));
        // One unreadable stroke is skipped and the rest are still loaded.
        if (FAILED(static_cast<IKpStorage*>(stroke.get())->FromXmlElement(document, e, option))) continue;
        // A maths formula drops a stroke without points.
        if (!T::kChemistry && StrokePoints(item.get()).empty()) continue;
        item->put_CanvasWnd(this->m_canvasWnd);
        if (this->m_defaultCreatingPainter) item->put_DefaultCreatingPainter(this->m_defaultCreatingPainter.get());
        read.push_back(std::move(item));
    }
    // The new list is swapped in only after the loop, and a failure in the attributes returns
    // earlier, leaving the old strokes in place.
    m_strokes = std::move(read);
    m_picture = QImage();
    return S_OK;
}

// The template's methods are defined in this file, so other files can link to them only for the
// types instantiated here. A further formula type needs its own line, and must supply kChemistry,
// kNameText and create.
template class CKpFormulaItem<CKpFormulaMath, IKpFormulaMath>;
template class CKpFormulaItem<CKpFormulaChem, IKpFormulaChem>;

} // namespace kp::ink
