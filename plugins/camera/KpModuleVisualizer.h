// CKpModuleVisualizer (module 29): the camera plug-in's input module. A pen
// press starts a new camera item (the camera items of the active slide stop
// capturing first), the drag opens its rectangle and the release starts its
// camera, puts it on the active slide and selects it. Without a camera the
// item is dropped (the item has told the user).
//
// It is also the item builder of "KpVisualizerNew" and of the canvas's own
// camera type "KpVisualizer", so lessons holding either open as camera items
// of the plug-in.
#pragma once

#include "interfaces/IKpModuleImpl.h"

class CKpVisualizerNew;

class CKpModuleVisualizer : public CKpModuleBase<CKpModuleVisualizer> {
public:
    static constexpr ULONG kModuleId = 29;

    CKpModuleVisualizer();
    ~CKpModuleVisualizer() override;

    HRESULT PerformLButtonDown(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformDrag(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT Revert(int32_t penId, float x, float y, ULONG time, float pressure, const KpVariant& param) override;
    HRESULT Clearup() override;

    // Item builder: a camera item for the two type names (exact letter case).
    HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);

    CKpVisualizerNew* CreatingItem() const { return m_creating.get(); }

private:
    void dropCreatingItem();

    kp::ComPtr<CKpVisualizerNew> m_creating;
};
