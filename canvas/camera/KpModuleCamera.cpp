/*
 * Carries one pen gesture from press to release and holds the item being made in m_creating. The
 * press fills m_creating and shows the item as a draw item, drags are passed on to it, and the
 * release either moves it to the slide or drops it. Revert and Clearup end an unfinished gesture
 * through the same dropCreatingItem.
 */
#include "canvas/camera/KpModuleCamera.h"

#include "canvas/camera/KpCameraStrings.h"
#include "canvas/camera/KpVisualizer.h"
#include "helpers/modules/KpPenModuleRoutines.h"
#include "interfaces/IKpDocumentServices.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCamera)

using namespace kp::modules;

CKpModuleCamera::CKpModuleCamera() {
    m_moduleId = kModuleId;
    m_cursor = kArrowCursor;
}

CKpModuleCamera::~CKpModuleCamera() = default;

void CKpModuleCamera::dropCreatingItem() {
    if (!m_creating) return;
    // This raw pointer stays valid because m_creating keeps its reference until the last line.
    IKpPrimitiveItem* item = static_cast<IKpPrimitiveItem*>(m_creating.get());
    RemoveDrawItem(m_presentation, item);
    m_creating->StopCapture();
    item->Refresh();
    m_creating = nullptr;
}

HRESULT CKpModuleCamera::PerformLButtonDown(int32_t, float x, float y, ULONG time, float pressure) {
    dropCreatingItem(); // an item of an earlier press that never came to the slide
    if (!m_presentation) return E_FAIL;
    kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(m_presentation);
    kp::ComPtr<IKpPrimitiveItem> made;
    if (!services || FAILED(services->CreateItemByName(QString::fromLatin1(CKpVisualizer::kTypeName), made.put())) || !made)
        return E_FAIL;
    void* object = nullptr;
    made->GetCOMObj(&object);
    // The cast from void* adjusts nothing, so kTypeName must stay the name of an item whose object
    // is a CKpVisualizer.
    m_creating = kp::ComPtr<CKpVisualizer>(static_cast<CKpVisualizer*>(object));
    InitCreatingItem(m_presentation, this, made.get());
    // The start point is set before the item joins the draw items, so its first painting already
    // has a rectangle.
    static_cast<IKpCreator*>(m_creating.get())->CreateStart(x, y, time, pressure, 0);
    AddDrawItem(m_presentation, made.get());
    return S_OK;
}

HRESULT CKpModuleCamera::PerformDrag(int32_t, float x, float y, ULONG time, float pressure) {
    if (!m_creating) return E_FAIL;
    return static_cast<IKpCreator*>(m_creating.get())->CreateDrag(x, y, time, pressure, 0);
}

HRESULT CKpModuleCamera::PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) {
    if (!m_creating) return E_FAIL;
    // This second reference keeps the item alive once m_creating is cleared below.
    kp::ComPtr<CKpVisualizer> camera = m_creating;
    IKpPrimitiveItem* item = static_cast<IKpPrimitiveItem*>(camera.get());
    if (FAILED(static_cast<IKpCreator*>(camera.get())->CreateEnd(x, y, time, pressure, 0))) {
        qCInfo(lcCamera) << "no document camera could be started; the rectangle is not kept";
        // Dropped before the message, since the box runs an event loop that should find no
        // half-made item.
        dropCreatingItem();
        CKpVisualizer::TellUser(kp::camera::CameraString(kp::camera::kStrNoCamera));
        return E_FAIL;
    }
    RemoveDrawItem(m_presentation, item);
    m_creating = nullptr;
    AddItemToActiveSlide(m_presentation, item);
    SelectCreatedItem(m_presentation, penId, item);
    return S_OK;
}

HRESULT CKpModuleCamera::Revert(int32_t, float, float, ULONG, float, const KpVariant&) {
    if (!m_creating) return E_FAIL;
    dropCreatingItem();
    return S_OK;
}

HRESULT CKpModuleCamera::Clearup() {
    dropCreatingItem();
    return S_OK;
}
