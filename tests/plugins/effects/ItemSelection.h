// A canvas selection holding the items given, as the effect list reads one
// (its count and its item range); every other operation is not used.
#pragma once

#include "canvas/items/KpItemRangeBasic.h"
#include "interfaces/IKpSelection.h"

#include <vector>

namespace kptest {

// Test code fills the public items vector directly, since AddPrimitiveItem answers E_NOTIMPL here.
// Count and GetItemRange both read that vector at the moment they are called, so the two agree as
// long as the test leaves it alone between the calls.
class ItemSelection : public kp::ComObject<ItemSelection, IKpSelection> {
public:
    std::vector<kp::ComPtr<IKpPrimitiveItem>> items;
    HRESULT get_ShowRotateCenter(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_ShowRotateCenter(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT AddPrimitiveItem(VARIANT_BOOL, IKpPrimitiveItem*, LONG) override { return E_NOTIMPL; }
    // Each call builds a new range, so a later change to the vector does not reach a range already
    // handed out. The detach gives up the local reference, which leaves the caller to release the
    // range.
    HRESULT GetItemRange(IKpPrimitiveItemRange** range) override {
        auto r = CKpItemRangeBasic::create();
        for (auto& item : items) r->AddPrimitiveItem(VARIANT_TRUE, item.get());
        *range = static_cast<IKpPrimitiveItemRange*>(r.detach());
        return S_OK;
    }
    HRESULT ClearItems() override { return E_NOTIMPL; }
    HRESULT IsItemInSelection(IKpPrimitiveItem*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT AddPrimitiveItemRange(VARIANT_BOOL, IKpPrimitiveItemRange*) override { return E_NOTIMPL; }
    HRESULT Count(LONG* count) override {
        *count = LONG(items.size());
        return S_OK;
    }
    HRESULT GetItem(LONG, IKpPrimitiveItem**) override { return E_NOTIMPL; }
    HRESULT GetRotateCenterEffectedByTransform(VARIANT_BOOL*, TransformType) override { return E_NOTIMPL; }
    HRESULT PutRotateCenterEffectedByTransform(VARIANT_BOOL, TransformType) override { return E_NOTIMPL; }
    HRESULT Revert(float, float) override { return E_NOTIMPL; }
};

} // namespace kptest
