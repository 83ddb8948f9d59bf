// The canvas server's own input modules: the paste tool (8), which puts the
// clipboard's items where the pen is lifted; the placeholder, which stands in
// for a pen that follows another pen's tool without drawing; and the slide
// view tool (16), which pans the slide with the pen (branch 1), zooms out at
// a click (2), or zooms to a dragged rectangle or in at a click (3).
#pragma once

#include "interfaces/IKpModuleImpl.h"

#include <QPoint>
#include <QRectF>
#include <algorithm>
#include <cstdlib>
#include <vector>

class CKpModulePaste : public CKpModuleBase<CKpModulePaste> {
public:
    CKpModulePaste() { m_moduleId = 8; }
    HRESULT PerformLButtonDown(LONG penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformLButtonUp(LONG penId, float x, float y, ULONG time, float pressure) override;

private:
    IKpPresentation* m_downPresentation = nullptr;
};

class CKpModulePlaceholder : public CKpModuleBase<CKpModulePlaceholder> {
public:
    void SetIds(ULONG moduleId, ULONG branchId) {
        m_moduleId = moduleId;
        m_branchId = branchId;
    }
    // No working tool: the list gives such a pen the real tool when it becomes current.
    HRESULT get_ModuleCursor(intptr_t* cursor) override {
        if (cursor) *cursor = 0;
        return E_FAIL;
    }
};

class CKpModuleTransformer : public CKpModuleBase<CKpModuleTransformer> {
public:
    struct Move {
        float dx = 0;
        float dy = 0;
        int32_t zero = 0;
        uint32_t time = 0;
    };
    CKpModuleTransformer() {
        m_moduleId = 16;
        m_branchId = 1;
    }
    HRESULT OnProcessCommand(ULONG commandId, const KpVariant& parameter) override;
    HRESULT PerformLButtonDown(LONG penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformDrag(LONG penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformLButtonUp(LONG penId, float x, float y, ULONG time, float pressure) override;
    // Draws the rubber band of a zoom to a rectangle.
    HRESULT PerformItemPaint(QPainter* painter, float x, float y, float width, float height) override;
    HRESULT get_ModuleCursor(intptr_t* cursor) override;

    const std::vector<Move>& moves() const { return m_moves; }
    // The rubber band of a zoom to a rectangle while the pen is down; empty otherwise.
    QRect rubberBand() const { return m_down && m_branchId == 3 ? band() : QRect(); }
    // The canvas's client area the zooms fit into: the canvas widget's, else
    // the slide list's page size.
    QRect clientRect() const;

    // Cursor resources of the view tool: zoom out, zoom to a rectangle, pan,
    // a pan in progress.
    enum Cursor : intptr_t { ZoomOutCursor = 230, ZoomRectCursor = 231, PanCursor = 232, PanningCursor = 233 };

private:
    // The rectangle spanned by the down point and the band's end.
    QRect band() const {
        return QRect(std::min(m_downPoint.x(), m_bandEnd.x()), std::min(m_downPoint.y(), m_bandEnd.y()),
                     std::abs(m_bandEnd.x() - m_downPoint.x()), std::abs(m_bandEnd.y() - m_downPoint.y()));
    }
    void panDown();
    void panUp(float x);
    void zoomUp();
    // Records the gesture as one undoable slide command under the gesture's NetID.
    void submit(const QString& name, QVariantList values, bool alreadyShown);
    void repaint(const QRect& area);

    bool m_down = false;
    bool m_finger = false;
    bool m_youngFinger = false;
    QPoint m_downPoint;
    QPoint m_last;
    QPoint m_bandEnd;
    QPointF m_total;
    bool m_panning = false;
    uint64_t m_netId = 0;
    std::vector<Move> m_moves;
};
