// CKpTemplatesOperation: the slide list's one templates object. Applying a
// slide template is the undoable document command "Template_DataUpdate".
// Items templates need the item-template item, which this document does not
// have yet: they are refused (E_NOTIMPL) with a log line.
#pragma once

#include "interfaces/IKpTemplatesOperation.h"
#include "platform/com/KpObject.h"

class CKpPresentation;

class CKpTemplatesOperation : public kp::ComObject<CKpTemplatesOperation, IKpTemplatesOperation> {
public:
    void SetPresentation(CKpPresentation* presentation) { m_presentation = presentation; }

    HRESULT ApplyItemsTemplate(const QString& file, float x, float y, float width, float height, LONG index,
                               IKpPrimitiveItem** item) override;
    HRESULT ApplySlideTemplate(const QString& file, VARIANT_BOOL onlyCurrentSlide, LONG type) override;

private:
    CKpPresentation* m_presentation = nullptr;
};
