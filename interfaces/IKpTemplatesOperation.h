// IKpTemplatesOperation: the teacher's reusable material. An item template
// (".kit") keeps a set of slide items with their files and a thumbnail; a
// slide template (".kst") keeps a slide's background (colour, picture, grid
// lines). Both are zip archives made with the document password. The slide
// list hands the object out (IKpSlides::get_TemplatesOperation); the item
// and slide template items answer the same interface.
#pragma once

#include "platform/com/KpUnknown.h"
#include "platform/com/KpVariant.h"

#include <QString>

struct IKpPrimitiveItem;
struct IKpPrimitiveItemRange;

// How a slide template is laid out; the frame passes Vertical, nothing reads it.
enum ApplyTemplateType : int32_t {
    ApplyTemplateHorizontal = 0,
    ApplyTemplateVertical = 1,
    ApplyTemplateHorizontalAndVertical = 2,
};

struct IKpTemplatesOperation : IUnknown {
    // Writes the items of the range as an item template at filePath (inside
    // the users folder): S_OK; S_FALSE when the path lies outside it.
    virtual HRESULT AddItemsTemplate(const QString& filePath, IKpPrimitiveItemRange* range) = 0;
    // Makes the PNG beside an item template from its stored preview; only
    // fileName is used. S_OK or E_FAIL.
    virtual HRESULT RenderItemsTemplate(const QString& fileName, float x, float y, float width, float height,
                                        LONG index, IKpPrimitiveItem** item) = 0;
    // The items into (x, y, width, height) of the active slide, canvas
    // coordinates, as one undo step; index is not used. S_OK with the new
    // item, E_FAIL otherwise.
    virtual HRESULT ApplyItemsTemplate(const QString& fileName, float x, float y, float width, float height,
                                       LONG index, IKpPrimitiveItem** item) = 0;
    // Writes the active slide's background as "<clock>.kst" into the folder
    // (inside the users folder): S_OK; S_FALSE outside it.
    virtual HRESULT AddSlideTemplate(const QString& folder, int32_t slideId) = 0;
    // Makes the PNG beside a slide template from its stored thumbnail.
    virtual HRESULT RenderSlideTemplate(const QString& fileName, ApplyTemplateType type, float x, float y,
                                        float width, float height, LONG index, IKpPrimitiveItem** item) = 0;
    // Undoable; onlyCurrentSlide false gives every slide the background; type
    // is not used. E_FAIL when the file does not exist.
    virtual HRESULT ApplySlideTemplate(const QString& fileName, VARIANT_BOOL onlyCurrentSlide,
                                       ApplyTemplateType type) = 0;
    // The preview picture (none is kept: null).
    virtual HRESULT GetTemplatesImage(void** image) = 0;
    // The template file an item was loaded from (empty for the operations object).
    virtual HRESULT GetTemplatesFilePath(QString* filePath) = 0;
    // Deletes a template file of the template folders: S_OK when it is gone,
    // E_ACCESSDENIED for a file elsewhere, E_FAIL when it cannot be deleted.
    virtual HRESULT DeleteTemplatesFile(const QString& file) = 0;
};
KP_DECLARE_IID(IKpTemplatesOperation, "D0525230-E41E-4397-81B6-61C23D14A158")
