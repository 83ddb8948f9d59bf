/*
 * Keeps the list of pixel erases of one stroke and the clip region they leave. The records up to
 * and including the applied index count as erased, and an index below 0 means none do. Apply, Undo
 * and Redo move that index by one and adjust the region by the one outline concerned, while
 * Rebuild derives the region afresh from the clip rectangle and the applied records. The functions
 * take no lock themselves, since the facet in the header locks around them.
 */
#include "ink/strokes/KpPixelDelete.h"

#include "ink/strokes/KpInkLog.h"
#include "ink/strokes/KpInkStroke.h"

namespace kp::ink {

int64_t EraserNetId(IUnknown* eraser) {
    kp::ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(eraser);
    uint64_t id = 0;
    if (item) item->get_NetID(&id);
    return int64_t(id);
}

QPainterPath RecordOutline(const PixelDeleteRecord& record) {
    if (!record.eraser) return QPainterPath();
    kp::ComPtr<IKpStroke> stroke = kp::query<IKpStroke>(record.eraser);
    QPainterPath* outline = nullptr;
    if (!stroke || FAILED(stroke->GetPointsGdiplusPath(&outline)) || !outline) return QPainterPath();
    bool invertible = false;
    // The inverse takes the eraser from the canvas back to the unplaced stroke. If the stroke was
    // shifted by (100, 0) at the erase, an eraser point at x = 130 lands at x = 30. A matrix
    // without an inverse gives an empty outline, so that record cuts nothing.
    const QTransform inverse = record.matrix.inverted(&invertible);
    if (!invertible) return QPainterPath();
    QPainterPath placed = inverse.map(*outline);
    placed.setFillRule(Qt::WindingFill);
    return placed;
}

HRESULT PixelDeleteState::Apply(IUnknown* eraser, const QTransform& strokeMatrix, const QRectF& strokeBounds) {
    kp::ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(eraser);
    if (!item) {
        qCWarning(inkLog) << "pixel erase without an eraser item refused";
        return E_INVALIDARG;
    }
    PixelDeleteRecord record;
    record.eraser = item.get();
    record.eraserNetId = EraserNetId(eraser);
    record.matrix = strokeMatrix;
    // Undone records are kept and pushed back by one. With records A, B and applied = 0, erasing C
    // gives A, C, B and applied = 1, and a later Redo applies B.
    const size_t at = size_t(applied + 1);
    records.insert(records.begin() + qsizetype(at), record);
    ++applied;
    if (!region) {
        clipRect = strokeBounds;
        region = std::make_unique<QPainterPath>();
        region->addRect(clipRect);
    }
    *region = region->subtracted(RecordOutline(records[at]));
    return S_OK;
}

HRESULT PixelDeleteState::Undo() {
    if (records.empty() || applied < 0) return S_FALSE;
    // The outline is read before the index moves, while the index still names the record being
    // undone.
    const PixelDeleteRecord& undone = records[size_t(applied)];
    QPainterPath back = RecordOutline(undone);
    // What the earlier erases cut stays cut.
    for (int32_t i = 0; i < applied && !back.isEmpty(); ++i) {
        const QPainterPath earlier = RecordOutline(records[size_t(i)]);
        if (!earlier.isEmpty()) back = back.subtracted(earlier);
    }
    --applied;
    if (!region) {
        region = std::make_unique<QPainterPath>();
        // Rebuild returns at once when the last erase was undone, so the full rectangle has to be
        // in place first.
        region->addRect(clipRect);
        Rebuild();
    } else if (!back.isEmpty()) {
        // Only the part inside the stroke's own bounds comes back.
        QPainterPath bounds;
        bounds.addRect(clipRect);
        *region = region->united(back.intersected(bounds));
    }
    return S_OK;
}

HRESULT PixelDeleteState::Redo() {
    if (records.empty() || applied + 1 >= int32_t(records.size())) return S_FALSE;
    ++applied;
    if (!region) {
        region = std::make_unique<QPainterPath>();
        region->addRect(clipRect);
        Rebuild();
        return S_OK;
    }
    const QPainterPath cut = RecordOutline(records[size_t(applied)]);
    if (!cut.isEmpty()) *region = region->subtracted(cut);
    return S_OK;
}

HRESULT PixelDeleteState::Bind(IUnknown* eraser) {
    kp::ComPtr<IKpPrimitiveItem> item = kp::query<IKpPrimitiveItem>(eraser);
    if (!item) {
        qCWarning(inkLog) << "an eraser to bind that is not an item: refused";
        return E_INVALIDARG;
    }
    const int64_t id = EraserNetId(eraser);
    for (PixelDeleteRecord& r : records) {
        // Matching goes by NetID and stops at the first hit; no match still answers S_OK. The
        // region is not recomputed here.
        if (r.eraserNetId == id) {
            r.eraser = item.get();
            break;
        }
    }
    return S_OK;
}

bool PixelDeleteState::Has(IUnknown* eraser) const {
    const int64_t id = EraserNetId(eraser);
    // An undone record does not count, though it is still in the list.
    for (int32_t i = 0; i <= applied && i < int32_t(records.size()); ++i)
        if (records[size_t(i)].eraserNetId == id) return true;
    return false;
}

void PixelDeleteState::Rebuild() {
    if (applied < 0) return;
    if (!region) region = std::make_unique<QPainterPath>();
    *region = QPainterPath();
    region->addRect(clipRect);
    // One subtraction of the union of the outlines: cheaper than one per record.
    QPainterPath cuts;
    // Under the alternate fill, a spot covered by two outlines would count as uncovered and come
    // back.
    cuts.setFillRule(Qt::WindingFill);
    for (int32_t i = 0; i <= applied && i < int32_t(records.size()); ++i) {
        const QPainterPath outline = RecordOutline(records[size_t(i)]);
        if (!outline.isEmpty()) cuts.addPath(outline);
    }
    if (!cuts.isEmpty()) *region = region->subtracted(cuts);
}

} // namespace kp::ink
