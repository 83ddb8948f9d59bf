// CKpModuleCamera (module 29): the document-camera tool of the canvas. A pen
// press makes a document-camera item through the presentation's creation by
// name, the drag opens its rectangle (a grey rubber band while the item is a
// draw item), and the release starts its camera, puts it on the active slide
// (one creation command) and selects it for the pen. Without a camera the
// item is dropped and the user is told.
//
// The module list makes this module on demand for id 29 while no other
// module of that id is registered; the camera plug-in's module, once
// registered, is found first and takes over.
#pragma once

#include "interfaces/KpToolModuleIds.h"
#include "interfaces/IKpModuleImpl.h"

#include <functional>

class CKpVisualizer;

class CKpModuleCamera : public CKpModuleBase<CKpModuleCamera> {
public:
    static constexpr ULONG kModuleId = kp::modules::kModuleDocumentCamera;

    CKpModuleCamera();
    ~CKpModuleCamera() override;

    HRESULT PerformLButtonDown(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformDrag(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT Revert(int32_t penId, float x, float y, ULONG time, float pressure, const KpVariant& param) override;
    HRESULT Clearup() override;

    CKpVisualizer* CreatingItem() const { return m_creating.get(); }

private:
    void dropCreatingItem();

    kp::ComPtr<CKpVisualizer> m_creating;
};
