// The canvas server's own input modules: the paste tool (8), which puts the
// clipboard's items where the pen is lifted; the placeholder, which stands in
// for a pen that follows another pen's tool without drawing; and the slide
// pan tool (16), which moves the slide's items with the pen.
#pragma once

#include "interfaces/IKpModuleImpl.h"

#include <QPoint>
#include <QRectF>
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

    const std::vector<Move>& moves() const { return m_moves; }

private:
    bool m_down = false;
    bool m_finger = false;
    bool m_youngFinger = false;
    QPoint m_downPoint;
    QPoint m_last;
    QPointF m_total;
    uint64_t m_netId = 0;
    std::vector<Move> m_moves;
};
