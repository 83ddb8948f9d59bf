// CKpModuleImage (module 10): the picture tool. The frame hands it a
// picture file through OnProcessCommand; each pen press then makes a new
// picture item of that file, a drag sizes it in the picture's proportions, a
// click gives it the picture's own size, and the release puts it on the
// active slide (one creation command) and selects it for the pressing pen.
// As the item builder of "KpImagePic" and "KpImage" it makes empty picture
// items when documents are read or items pasted.
#pragma once

#include "interfaces/IKpModuleImpl.h"
#include "resources/media/KpItemPic.h"

// {7A26CA1B-3ADB-4ECB-A6CE-4A9367262CF5}
constexpr CLSID CLSID_KpModuleImage = kp::guid("7A26CA1B-3ADB-4ECB-A6CE-4A9367262CF5");

class CKpModuleImage : public CKpModuleBase<CKpModuleImage> {
public:
    static constexpr bool aggregatable = true;
    // The server's pen cursor for placing pictures.
    static constexpr intptr_t kPictureCursor = 203;

    CKpModuleImage();
    ~CKpModuleImage();

    HRESULT PerformLButtonDown(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformDrag(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT PerformLButtonUp(int32_t penId, float x, float y, ULONG time, float pressure) override;
    HRESULT OnProcessCommand(ULONG commandId, const KpVariant& param) override;
    HRESULT Revert(int32_t penId, float x, float y, ULONG time, float pressure, const KpVariant& param) override;

    // Picture items by type name.
    HRESULT MakeItem(const QString& typeName, IKpPrimitiveItem** item);

    const QString& PictureFile() const { return m_pictureFile; }
    CKpItemPic* CreatingItem() const { return m_creatingItem.get(); }

private:
    kp::ComPtr<CKpItemPic> newPicture();

    QString m_pictureFile;
    kp::ComPtr<CKpItemPic> m_creatingItem;
};
