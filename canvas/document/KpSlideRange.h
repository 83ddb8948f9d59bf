// A slide range: the slides one operation acts on together. The undoable
// operations make a slide command, give it the slides and hand it to the
// presentation, which runs it and keeps it for undo.
#pragma once

#include "interfaces/IKpSlideRange.h"
#include "platform/com/KpObject.h"

#include <vector>

class CKpPresentation;

class CKpSlideRange : public kp::ComObject<CKpSlideRange, IKpSlideRange, kp::Via<IDispatch, IKpSlideRange>> {
public:
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override;
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, KpVariant*, EXCEPINFO*, UINT*) override;

    HRESULT Add(IKpSlide* slide) override;
    HRESULT Copy() override;
    HRESULT Cut() override;
    HRESULT Delete() override;
    HRESULT GetSlideFromRange(LONG index, IKpSlide** slide) override;
    HRESULT ChangeBackFile(const QString& path) override;
    HRESULT ChangeColor(const QString& color) override;
    HRESULT ChangePos(LONG currentPos, LONG targetPos, IKpSlide** slide) override;
    HRESULT Count(LONG* count) override;

    void SetPresentation(CKpPresentation* presentation) { m_presentation = presentation; }

private:
    bool moreSlidesThanThePresentation() const;
    HRESULT submit(const QString& name, const QVariantList& values);

    std::vector<IKpSlide*> m_slides; // no references
    CKpPresentation* m_presentation = nullptr;
};

// A new empty range bound to the presentation, with one reference for the caller.
HRESULT CreateSlideRange(CKpPresentation* presentation, IKpSlideRange** range);
