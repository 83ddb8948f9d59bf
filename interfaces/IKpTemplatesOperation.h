// IKpTemplatesOperation: applying the library's templates to a lesson. A
// slide template (a zip archive with the template XML and its pictures) gives
// the active slide, or every slide, its background; an items template drops
// ready-made items into a rectangle of the active slide. The slide list hands
// the object out (IKpSlides::get_TemplatesOperation).
#pragma once

#include "platform/com/KpUnknown.h"
#include "platform/com/KpVariant.h"

#include <QString>

struct IKpPrimitiveItem;

struct IKpTemplatesOperation : IUnknown {
    // The items into (x, y, width, height) of the active slide, canvas
    // coordinates; index is not used. S_OK with the new item, E_FAIL otherwise.
    virtual HRESULT ApplyItemsTemplate(const QString& file, float x, float y, float width, float height, LONG index,
                                       IKpPrimitiveItem** item) = 0;
    // Undoable; onlyCurrentSlide false gives every slide the background; type
    // is not used. E_FAIL when the file does not exist.
    virtual HRESULT ApplySlideTemplate(const QString& file, VARIANT_BOOL onlyCurrentSlide, LONG type) = 0;
};
KP_DECLARE_IID(IKpTemplatesOperation, "D0525230-E41E-4397-81B6-61C23D14A158")
