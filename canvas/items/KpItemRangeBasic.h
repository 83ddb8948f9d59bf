// A plain ordered set of items: what the presentation hands out as a new,
// empty item range and what a group keeps its children in. Only counting,
// reading and adding or removing items are served here; the selection's
// editing operations belong to the selection's own range.
#pragma once

struct IKpPresentation;
class CKpCommandsBuffer;

#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpPrimitiveItemRange.h"
#include "platform/com/KpObject.h"

#include <vector>

class CKpItemRangeBasic : public kp::ComObject<CKpItemRangeBasic, IKpPrimitiveItemRange> {
public:
    HRESULT get_Count(ULONG* count) override;
    HRESULT GetItem(const KpVariant& index, IKpPrimitiveItem** item) override;
    HRESULT Group(IKpPrimitiveItem** group) override;
    // add VARIANT_TRUE appends an item not yet held; VARIANT_FALSE removes it.
    HRESULT AddPrimitiveItem(VARIANT_BOOL add, IKpPrimitiveItem* item) override;
    HRESULT Copy(QString* xml) override;
    HRESULT Cut(QString* xml) override;
    HRESULT Delete() override;
    HRESULT Clone(float xOffset, float yOffset, IKpPrimitiveItemRange** cloned) override;
    HRESULT LockIn(VARIANT_BOOL value) override;
    HRESULT Mirror(DirectionType direction, float xRef, float yRef, IKpPrimitiveItemRange** mirrored) override;
    HRESULT Visiable(VARIANT_BOOL value) override;
    HRESULT ZOrder(ZOrderType order) override;
    HRESULT InfiniteClone(VARIANT_BOOL value) override;
    HRESULT PixelDelete(IUnknown* eraser) override;
    HRESULT PartDelete(IUnknown* stroke) override;
    HRESULT Align(int32_t alignType) override;
    HRESULT PlayBack(VARIANT_BOOL loop) override;

    const std::vector<kp::ComPtr<IKpPrimitiveItem>>& items() const { return m_items; }
    void clear() { m_items.clear(); }
    // The presentation whose commands the range records (not referenced).
    void setPresentation(IKpPresentation* presentation) { m_presentation = presentation; }
    // The command buffer whose history PlayBack replays (not owned).
    void setCommandBuffer(CKpCommandsBuffer* buffer) { m_buffer = buffer; }

private:
    IKpPresentation* m_presentation = nullptr;
    CKpCommandsBuffer* m_buffer = nullptr;
    std::vector<kp::ComPtr<IKpPrimitiveItem>> m_items;
};
