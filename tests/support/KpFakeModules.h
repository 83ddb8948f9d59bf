// A module list for tests of the document model: a fixed number of pens,
// each with a selection that really holds items (by NetID) and counts how
// often it was cleared, a current tool per pen and a writing flag. Tests set
// pens' tools and the writing flag and read back what the document did.
#pragma once

#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpSelection.h"
#include "platform/com/KpObject.h"

#include <QStringList>
#include <vector>

namespace kptest {

// Keeps selections and per-pen module state in memory, so that calls made through the interfaces
// can be checked afterwards from public fields. A selection identifies items by the NetID they
// report, not by pointer. The module list owns one selection per pen, hands it out with an added
// reference, and logs messages, switches and edited items in call order. Pen numbers index the
// pens vector, and a negative number means pen 0.
class FakeSelection : public kp::ComObject<FakeSelection, IKpSelection> {
public:
    std::vector<kp::ComPtr<IKpPrimitiveItem>> items;
    // Counts calls to ClearItems, including those on an already empty selection.
    int clears = 0;
    // Makes removals through AddPrimitiveItem fail; adding and ClearItems still work.
    bool refuseRemove = false;

    HRESULT get_ShowRotateCenter(VARIANT_BOOL* show) override { if (show) *show = 0; return S_OK; }
    HRESULT put_ShowRotateCenter(VARIANT_BOOL) override { return S_OK; }
    HRESULT AddPrimitiveItem(VARIANT_BOOL add, IKpPrimitiveItem* item, LONG) override {
        if (!item) return E_INVALIDARG;
        const int at = find(item);
        if (add) {
            // Adding is idempotent: a second object with a NetID already present is not stored,
            // and the call still succeeds.
            if (at < 0) items.emplace_back(item);
            return S_OK;
        }
        // Tested before the lookup result is used, so even removing an item that isn't selected
        // fails while the flag is set.
        if (refuseRemove) return E_FAIL;
        // Erasing moves later items down by one, so indices used with GetItem change: after
        // removing index 0 of three items, the old index 2 is 1.
        if (at >= 0) items.erase(items.begin() + at);
        return S_OK;
    }
    HRESULT GetItemRange(IKpPrimitiveItemRange** range) override { if (range) *range = nullptr; return E_FAIL; }
    HRESULT ClearItems() override { ++clears; items.clear(); return S_OK; }
    HRESULT IsItemInSelection(IKpPrimitiveItem* item, VARIANT_BOOL* selected) override {
        if (!selected) return E_POINTER;
        *selected = find(item) >= 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT AddPrimitiveItemRange(VARIANT_BOOL, IKpPrimitiveItemRange*) override { return E_NOTIMPL; }
    HRESULT Count(LONG* count) override { if (count) *count = LONG(items.size()); return S_OK; }
    HRESULT GetItem(LONG index, IKpPrimitiveItem** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        // The sign is tested before the cast to size_t; valid indices run from 0 to Count minus 1,
        // and on failure the caller's pointer is already null.
        if (index < 0 || size_t(index) >= items.size()) return E_FAIL;
        return items[size_t(index)].copyTo(item);
    }
    HRESULT GetRotateCenterEffectedByTransform(VARIANT_BOOL* effected, TransformType) override {
        if (effected) *effected = 0;
        return S_OK;
    }
    HRESULT PutRotateCenterEffectedByTransform(VARIANT_BOOL, TransformType) override { return S_OK; }
    HRESULT Revert(float, float) override { return S_OK; }

private:
    // Returns the index of the first item with the same NetID, or -1. A null item, or one whose
    // NetID can't be read, counts as absent, so IsItemInSelection answers VARIANT_FALSE for it
    // rather than an error.
    int find(IKpPrimitiveItem* item) const {
        uint64_t wanted = 0;
        if (!item || FAILED(item->get_NetID(&wanted))) return -1;
        for (size_t i = 0; i < items.size(); ++i) {
            uint64_t id = 0;
            // A stored item that fails to give its NetID is skipped, so its initial id of 0 can't
            // match a wanted 0.
            if (SUCCEEDED(items[i]->get_NetID(&id)) && id == wanted) return int(i);
        }
        return -1;
    }
};

// Holds each pen's selection, module and branch, and implements message routing on the same
// object, so one fake records both kinds of call. Its state is public: a test may preset it before
// running the code under test and read it afterwards.
class FakeModules : public kp::ComObject<FakeModules, IKpModules, IKpMessageMgr> {
public:
    struct Pen {
        // The initializer runs for each Pen built by default, so pens don't share a selection;
        // copying a Pen would share the pointer.
        kp::ComPtr<FakeSelection> selection = FakeSelection::create();
        ULONG module = 1;
        ULONG branch = 0;
    };
    // The braces give a size here, since an int doesn't convert to Pen: eleven default pens,
    // numbered 0 to 10.
    std::vector<Pen> pens{11};
    bool writing = false;
    std::vector<kp::ComPtr<IKpPrimitiveItem>> edited; // items handed to ModuleEditPrimitiveItem
    QStringList routed;                               // "<message>:<text>" of every routed message
    QStringList switches;                             // "<module>:<branch>:<text>:<pen>" of every switch
    // The answer to every routed message; a failure code set here doesn't stop the message from
    // being logged.
    HRESULT routeResult = S_OK;

    HRESULT MessageRouting(UINT message, const QString& param) override {
        routed << QStringLiteral("%1:%2").arg(message).arg(param);
        return routeResult;
    }

    // Adds up the clear counts over all pens: two clears on pen 0 and one on pen 3 give 3.
    int totalClears() const {
        int n = 0;
        for (const Pen& pen : pens) n += pen.selection->clears;
        return n;
    }

    HRESULT get_Selection(LONG penId, IKpSelection** selection) override {
        if (!selection) return E_POINTER;
        *selection = nullptr;
        // Negative numbers fall back to pen 0, so with eleven pens -1 yields pen 0's selection
        // while 11 fails with a null pointer.
        if (penId < 0) penId = 0;
        if (size_t(penId) >= pens.size()) return E_FAIL;
        *selection = pens[size_t(penId)].selection.get();
        (*selection)->AddRef();
        return S_OK;
    }
    HRESULT AddModule(IKpModule*) override { return S_OK; }
    HRESULT ProcessSwitchModule(ULONG moduleId, ULONG branchId, const KpVariant& parameter, LONG penId) override {
        // Logged before the pen number is adjusted or checked, so the entry shows what the caller
        // passed. Switching to module 2, branch 1 with text "a" and pen -1 logs "2:1:a:-1" but
        // changes pen 0; a number past the last pen is logged too, although the call fails.
        switches << QStringLiteral("%1:%2:%3:%4").arg(moduleId).arg(branchId).arg(parameter.bstr()).arg(penId);
        if (penId < 0) penId = 0;
        if (size_t(penId) >= pens.size()) return E_FAIL;
        pens[size_t(penId)].module = moduleId;
        pens[size_t(penId)].branch = branchId;
        return S_OK;
    }
    HRESULT FindModules(ULONG, VARIANT_BOOL, IKpModule** module) override {
        // Finding nothing is reported as success with a null pointer, so callers have to test the
        // pointer and not just the result.
        if (module) *module = nullptr;
        return S_OK;
    }
    HRESULT GetModuleRenderProperty(IKpModule*, IKpRenderProperty**) override { return E_FAIL; }
    HRESULT AddDrawItem(IKpPrimitiveItem*) override { return S_OK; }
    HRESULT RemoveDrawItem(IKpPrimitiveItem*) override { return S_OK; }
    HRESULT GetPenRenderProperty(LONG, IKpRenderProperty**) override { return E_FAIL; }
    // Reads back what the last successful ProcessSwitchModule stored for the pen, or module 1 and
    // branch 0 if there was none and the test set nothing else. Either output may be null when the
    // caller wants only the other.
    HRESULT GetPenModuleID(LONG penId, ULONG* moduleId, ULONG* branchId) override {
        if (penId < 0) penId = 0;
        if (size_t(penId) >= pens.size()) return E_FAIL;
        if (moduleId) *moduleId = pens[size_t(penId)].module;
        if (branchId) *branchId = pens[size_t(penId)].branch;
        return S_OK;
    }
    HRESULT GetDevicePenCount(int32_t* count) override {
        if (!count) return E_POINTER;
        *count = int32_t(pens.size());
        return S_OK;
    }
    HRESULT Switch2PreCommand(LONG, PreCommandType, const KpVariant&) override { return S_OK; }
    HRESULT GetPenModulePreviewBitmap(int32_t, int32_t, ULONG, ULONG, IKpRenderProperty*, QImage*) override {
        return E_NOTIMPL;
    }
    HRESULT ModuleEditPrimitiveItem(IKpPrimitiveItem* item) override {
        // Appended on each call without looking for duplicates, so the size of the list is the
        // number of edit requests.
        edited.emplace_back(item);
        return S_OK;
    }
    HRESULT SetPenCursor(LONG, intptr_t) override { return S_OK; }
    HRESULT GetActionPool(IKpActionPool** pool) override {
        if (pool) *pool = nullptr;
        return E_FAIL;
    }
    HRESULT IsWriting(VARIANT_BOOL* value) override {
        // The flag changes only when the test sets it; no method here turns it on or off.
        if (!value) return E_POINTER;
        *value = writing ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT SetPensSame(VARIANT_BOOL) override { return S_OK; }
    HRESULT SetPenRenderProperty(LONG, IKpRenderProperty*) override { return S_OK; }
    HRESULT SetDeviceType(int32_t) override { return S_OK; }
};

} // namespace kptest
