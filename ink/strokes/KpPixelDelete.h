// The pixel-erase records of an ink stroke and IKpPixelDeleteImpl<T>, the
// IKpPixelDelete facet the erasable strokes expose.
//
// Each record names one pixel-eraser stroke and the erased stroke's matrix
// at the time of the erase. The clip region is the stroke's own bounds
// minus the outline of every applied record, each outline brought into the
// stroke's own coordinates through the inverse of the record's matrix, so
// the holes move, scale and turn with the stroke. Records after the applied
// index are taken back (undone) and wait for a redo.
#pragma once

#include "interfaces/IKpPixelDelete.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpStroke.h"

#include <QMutexLocker>
#include <QPainterPath>
#include <QRecursiveMutex>
#include <QTransform>

#include <memory>
#include <vector>

namespace kp::ink {

struct PixelDeleteRecord;

// The records, the applied index, the clip rectangle and the clip region of
// one stroke, and the operations on them.
struct PixelDeleteState {
    std::vector<PixelDeleteRecord>& records;
    int32_t& applied;
    QRectF& clipRect;
    std::unique_ptr<QPainterPath>& region;

    // A record of the eraser, inserted after the applied index and applied.
    // strokeBounds: the stroke path's bounds with its pen, untransformed.
    HRESULT Apply(IUnknown* eraser, const QTransform& strokeMatrix, const QRectF& strokeBounds);
    HRESULT Undo();
    HRESULT Redo();
    HRESULT Bind(IUnknown* eraser);
    bool Has(IUnknown* eraser) const;
    void Rebuild();
};

// The record's eraser outline in the erased stroke's own coordinates; empty
// when no eraser is bound.
QPainterPath RecordOutline(const PixelDeleteRecord& record);
// The NetID of an eraser item; 0 when it is not an item.
int64_t EraserNetId(IUnknown* eraser);

} // namespace kp::ink

// The facet: T gives m_pixelDeletes, m_appliedIndex, m_clipRect,
// m_clipRegion, m_matrix, m_lock and erasableBounds().
template <class T>
class IKpPixelDeleteImpl : public IKpPixelDelete {
public:
    using KpImplementedInterface = IKpPixelDelete;

    HRESULT PixelDelete(IUnknown* eraser) override {
        T* self = static_cast<T*>(this);
        QMutexLocker<QRecursiveMutex> locker(&self->m_lock);
        return state().Apply(eraser, self->m_matrix, self->erasableBounds());
    }
    HRESULT UndoPixelDelete() override {
        QMutexLocker<QRecursiveMutex> locker(&static_cast<T*>(this)->m_lock);
        return state().Undo();
    }
    HRESULT RedoPixelDelete() override {
        QMutexLocker<QRecursiveMutex> locker(&static_cast<T*>(this)->m_lock);
        return state().Redo();
    }
    HRESULT IsPixelDeletable(VARIANT_BOOL* deletable) override {
        if (!deletable) return E_POINTER;
        *deletable = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT BindEraser(IUnknown* eraser) override {
        QMutexLocker<QRecursiveMutex> locker(&static_cast<T*>(this)->m_lock);
        return state().Bind(eraser);
    }
    HRESULT HasEraser(IUnknown* eraser, VARIANT_BOOL* has) override {
        if (!has) return E_POINTER;
        QMutexLocker<QRecursiveMutex> locker(&static_cast<T*>(this)->m_lock);
        *has = state().Has(eraser) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT RebuildClipRegion() override {
        QMutexLocker<QRecursiveMutex> locker(&static_cast<T*>(this)->m_lock);
        state().Rebuild();
        return S_OK;
    }

private:
    kp::ink::PixelDeleteState state() {
        T* self = static_cast<T*>(this);
        return {self->m_pixelDeletes, self->m_appliedIndex, self->m_clipRect, self->m_clipRegion};
    }
};
