// IKpTemplatesOperation of a template item on a slide (a kit or a slide
// template): the presentation does the template work, the item does none of
// it; it answers its template file's path (T::templatePath()) and no
// picture, and deletes no file unless T overrides DeleteTemplatesFile.
#pragma once

#include "interfaces/IKpTemplatesOperation.h"

template <class T>
class IKpTemplatesOperationItemImpl : public IKpTemplatesOperation {
public:
    using KpImplementedInterface = IKpTemplatesOperation;

    HRESULT AddItemsTemplate(const QString&, IKpPrimitiveItemRange*) override { return S_OK; }
    HRESULT RenderItemsTemplate(const QString&, float, float, float, float, LONG, IKpPrimitiveItem**) override {
        return S_OK;
    }
    HRESULT ApplyItemsTemplate(const QString&, float, float, float, float, LONG, IKpPrimitiveItem**) override {
        return S_OK;
    }
    HRESULT AddSlideTemplate(const QString&, int32_t) override { return S_OK; }
    HRESULT RenderSlideTemplate(const QString&, ApplyTemplateType, float, float, float, float, LONG,
                                IKpPrimitiveItem**) override {
        return S_OK;
    }
    HRESULT ApplySlideTemplate(const QString&, VARIANT_BOOL, ApplyTemplateType) override { return S_OK; }
    HRESULT GetTemplatesImage(void** image) override {
        if (!image) return E_POINTER;
        *image = nullptr;
        return S_OK;
    }
    HRESULT GetTemplatesFilePath(QString* filePath) override {
        if (!filePath) return E_POINTER;
        *filePath = static_cast<const T*>(this)->templatePath();
        return S_OK;
    }
    HRESULT DeleteTemplatesFile(const QString&) override { return S_OK; }
};
