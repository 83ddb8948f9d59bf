/*
 * Turns one pen gesture into a camera item. The press has the document services make the item by
 * name and keeps it in m_creating, the drag resizes it, and the release either moves it to the
 * active slide or drops it. Drag, release and Revert fail when no item is being made. Clearup and
 * the destructor also drop an unfinished item, so none is left drawing or capturing.
 */
#include "plugins/camera/KpModuleVisualizer.h"

#include "helpers/modules/KpPenModuleRoutines.h"
#include "interfaces/IKpDocumentServices.h"
#include "plugins/camera/KpVisualizerNew.h"

using namespace kp::modules;

CKpModuleVisualizer::CKpModuleVisualizer() {
    m_moduleId = kModuleId;
    m_cursor = kArrowCursor;
}

CKpModuleVisualizer::~CKpModuleVisualizer() { dropCreatingItem(); }

HRESULT CKpModuleVisualizer::MakeItem(const QString& typeName, IKpPrimitiveItem** item) {
    if (typeName != QLatin1String(CKpVisualizerNew::kTypeName) && typeName != QLatin1String("KpVisualizer"))
        return E_FAIL;
    kp::ComPtr<CKpVisualizerNew> camera = CKpVisualizerNew::create();
    if (!camera) return E_OUTOFMEMORY;
    camera->SetPresentation(m_presentation);
    *item = static_cast<IKpPrimitiveItem*>(camera.detach());
    return S_OK;
}

void CKpModuleVisualizer::dropCreatingItem() {
    if (!m_creating) return;
    // This plain pointer stays valid because m_creating holds the item until the last line.
    IKpPrimitiveItem* item = static_cast<IKpPrimitiveItem*>(m_creating.get());
    RemoveDrawItem(m_presentation, item);
    m_creating->StopCapture();
    item->Refresh();
    m_creating = nullptr;
}

HRESULT CKpModuleVisualizer::PerformLButtonDown(int32_t, float x, float y, ULONG time, float pressure) {
    kp::oculane::SetCameraItemsState(m_presentation, StateStatic);
    dropCreatingItem(); // an item of an earlier press that never came to the slide
    if (!m_presentation) return E_FAIL;
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(m_presentation);
    kp::ComPtr<IKpPrimitiveItem> made;
    // Made by name so that it gets its identity, canvas and painter; this module builds it.
    if (!services ||
        FAILED(services->CreateItemByName(QString::fromLatin1(CKpVisualizerNew::kTypeName), made.put())) || !made)
        return E_FAIL;
    void* object = nullptr;
    made->GetCOMObj(&object);
    QString type;
    made->get_Type(&type);
    // A cast from void* checks nothing, so the type name must match before the pointer is used as
    // a CKpVisualizerNew.
    if (!object || type != QLatin1String(CKpVisualizerNew::kTypeName)) return E_FAIL;
    m_creating = kp::ComPtr<CKpVisualizerNew>(static_cast<CKpVisualizerNew*>(object));
    InitCreatingItem(m_presentation, this, made.get());
    static_cast<IKpCreator*>(m_creating.get())->CreateStart(x, y, time, pressure, 0);
    // Until the release the item is only drawn over the presentation; it joins the slide in
    // PerformLButtonUp.
    AddDrawItem(m_presentation, made.get());
    return S_OK;
}

HRESULT CKpModuleVisualizer::PerformDrag(int32_t, float x, float y, ULONG time, float pressure) {
    if (!m_creating) return E_FAIL;
    return static_cast<IKpCreator*>(m_creating.get())->CreateDrag(x, y, time, pressure, 0);
}

HRESULT CKpModuleVisualizer::PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) {
    if (!m_creating) return E_FAIL;
    // Keeps the item alive after m_creating is cleared, while it is still being added and
    // selected.
    kp::ComPtr<CKpVisualizerNew> camera = m_creating;
    IKpPrimitiveItem* item = static_cast<IKpPrimitiveItem*>(camera.get());
    // When the item cannot finish, it is dropped, yet the release still counts as handled.
    if (FAILED(static_cast<IKpCreator*>(camera.get())->CreateEnd(x, y, time, pressure, 0))) {
        dropCreatingItem();
        return S_OK;
    }
    RemoveDrawItem(m_presentation, item);
    // Cleared before the item joins the slide, so a later dropCreatingItem cannot stop the capture
    // of a finished item.
    m_creating = nullptr;
    AddItemToActiveSlide(m_presentation, item);
    SelectCreatedItem(m_presentation, penId, item);
    item->put_StateType(StateSelect);
    return S_OK;
}

HRESULT CKpModuleVisualizer::Revert(int32_t, float, float, ULONG, float, const KpVariant&) {
    if (!m_creating) return E_FAIL;
    // A taken-back drag never starts the camera.
    dropCreatingItem();
    return S_OK;
}

HRESULT CKpModuleVisualizer::Clearup() {
    dropCreatingItem();
    return S_OK;
}
