/*
 * Takes one picture item through its creation by the pen. OnProcessCommand stores the file name
 * that later presses use. PerformLButtonDown makes the item, starts its creation and shows it as a
 * draw item, PerformDrag passes the moves on, and either PerformLButtonUp hands it to the active
 * slide or Revert discards it. What links these calls is m_creatingItem: drag, release and revert
 * return E_FAIL while it is null. MakeItem stands apart from the pen and shares only newPicture
 * with it.
 */
#include "resources/media/KpModuleImage.h"

#include "helpers/modules/KpPenModuleRoutines.h"
#include "interfaces/IKpDocumentServices.h"
#include "resources/KpStoweryHelpers.h"

using namespace kp::modules;

CKpModuleImage::CKpModuleImage() {
    m_moduleId = 10;
    m_cursor = kPictureCursor;
}

CKpModuleImage::~CKpModuleImage() = default;

// Null when no item could be created, which both callers turn into E_OUTOFMEMORY. The folder is
// set here so that it is in place before PerformLButtonDown opens a file.
kp::ComPtr<CKpItemPic> CKpModuleImage::newPicture() {
    kp::ComPtr<CKpItemPic> item = CKpItemPic::create();
    if (!item) return item;
    // The application's data folder; without a main frame the lesson's own,
    // where the network channel puts the files peers send.
    QString folder = DataFolder(m_presentation);
    if (folder.isEmpty())
        if (kp::ComPtr<IKpDocumentServices> services = kp::query<IKpDocumentServices>(m_presentation))
            services->GetDataFolder(&folder);
    item->SetDataFolder(folder);
    return item;
}

HRESULT CKpModuleImage::PerformLButtonDown(int32_t, float x, float y, ULONG time, float pressure) {
    // An item of an earlier press that never came to the slide is dropped.
    if (m_creatingItem) {
        RemoveDrawItem(m_presentation, static_cast<IKpPrimitiveItem*>(m_creatingItem.get()));
        m_creatingItem = nullptr;
    }
    kp::ComPtr<CKpItemPic> item = newPicture();
    if (!item) return E_OUTOFMEMORY;
    m_creatingItem = item;
    IKpPrimitiveItem* primitive = static_cast<IKpPrimitiveItem*>(item.get());
    InitCreatingItem(m_presentation, this, primitive);
    item->SetTransparencyDirect(255);
    item->OpenFileName(m_pictureFile);  // a missing file places the default picture
    static_cast<IKpCreator*>(item.get())->CreateStart(x, y, time, pressure, 0);
    AddDrawItem(m_presentation, primitive);
    return S_OK;
}

HRESULT CKpModuleImage::PerformDrag(int32_t, float x, float y, ULONG time, float pressure) {
    if (!m_creatingItem) return E_FAIL;
    static_cast<IKpCreator*>(m_creatingItem.get())->CreateDrag(x, y, time, pressure, 0);
    return S_OK;
}

HRESULT CKpModuleImage::PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) {
    if (!m_creatingItem) return E_FAIL;
    IKpPrimitiveItem* primitive = static_cast<IKpPrimitiveItem*>(m_creatingItem.get());
    static_cast<IKpCreator*>(m_creatingItem.get())->CreateEnd(x, y, time, pressure, 0);
    // The slide takes the item before the draw items let it go, so it is in at least one of the
    // two throughout.
    AddItemToActiveSlide(m_presentation, primitive);
    SelectCreatedItem(m_presentation, penId, primitive);
    RemoveDrawItem(m_presentation, primitive);
    return S_OK;
}

HRESULT CKpModuleImage::Revert(int32_t, float x, float y, ULONG time, float pressure, const KpVariant&) {
    if (!m_creatingItem) return E_FAIL;
    IKpPrimitiveItem* primitive = static_cast<IKpPrimitiveItem*>(m_creatingItem.get());
    static_cast<IKpCreator*>(m_creatingItem.get())->CreateEnd(x, y, time, pressure, 0);
    RemoveDrawItem(m_presentation, primitive);
    primitive->Refresh();
    // Cleared last: primitive is a raw pointer, and after RemoveDrawItem this member may hold the
    // last reference that Refresh relies on.
    m_creatingItem = nullptr;
    return S_OK;
}

HRESULT CKpModuleImage::OnProcessCommand(ULONG commandId, const KpVariant& param) {
    m_branchId = commandId;
    // A parameter that is not a string clears the name left by an earlier command.
    m_pictureFile = param.vt() == VT_BSTR ? param.bstr() : QString();
    return S_OK;
}

HRESULT CKpModuleImage::MakeItem(const QString& typeName, IKpPrimitiveItem** item) {
    if (typeName != QLatin1String("KpImagePic") && typeName != QLatin1String("KpImage")) return E_FAIL;
    // The names are matched exactly, case included. detach passes the reference to the caller, who
    // has to release it.
    kp::ComPtr<CKpItemPic> made = newPicture();
    if (!made) return E_OUTOFMEMORY;
    *item = static_cast<IKpPrimitiveItem*>(made.detach());
    return S_OK;
}
