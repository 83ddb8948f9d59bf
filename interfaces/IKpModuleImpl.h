// IKpModuleImpl<T> and IKpItemBuilderImpl<T>: the module template every
// input module class of every server derives from, with the defaults of the
// module contract. T gives its id (and branch, cursor) in its constructor,
// overrides what it has work to do for, and makes its items by type name
// through MakeItem(name, out) (E_FAIL for a name it does not make; the
// default leaves the result as the caller passed it and answers S_OK, for
// modules that build no items). CKpModuleBase<T> is the whole object.
//
//   class CKpModuleThing : public CKpModuleBase<CKpModuleThing> {
//   public:
//       CKpModuleThing() { m_moduleId = 42; }
//       HRESULT PerformLButtonDown(LONG, float, float, ULONG, float) override;
//   };
#pragma once

#include "interfaces/IKpItemBuilder.h"
#include "interfaces/IKpModule.h"
#include "interfaces/IKpPresentation.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"

template <class T>
class IKpModuleImpl : public kp::DispatchImpl<T, IKpModule> {
public:
    HRESULT get_ModuleID(ULONG* id) override { return give(id, m_moduleId); }
    HRESULT get_ModuleBranchID(ULONG* branch) override { return give(branch, m_branchId); }
    HRESULT get_ModuleCursor(intptr_t* cursor) override { return give(cursor, m_cursor); }
    HRESULT Clearup() override { return S_OK; }
    HRESULT PerformLButtonDown(int32_t, float, float, ULONG, float) override { return S_OK; }
    HRESULT PerformDrag(int32_t, float, float, ULONG, float) override { return S_OK; }
    HRESULT PerformLButtonUp(int32_t, float, float, ULONG, float) override { return S_OK; }
    HRESULT Startup(VARIANT_BOOL) override { return S_OK; }
    HRESULT OnProcessCommand(ULONG commandId, const KpVariant&) override {
        m_branchId = commandId;
        return S_OK;
    }
    // A fresh module of the same class; a null result, still S_OK, when it
    // cannot be made.
    HRESULT Clone(IKpModule** copy) override {
        if (!copy) return E_POINTER;
        *copy = nullptr;
        kp::ComPtr<T> made = T::create();
        if (made) *copy = static_cast<IKpModule*>(made.detach());
        return S_OK;
    }
    HRESULT PerformItemPaint(QPainter*, float, float, float, float) override { return S_OK; }
    HRESULT PutPresentation(IKpPresentation* presentation) override {
        if (m_presentation) return E_FAIL;
        m_presentation = presentation;
        return S_OK;
    }
    HRESULT EditPrimitiveItem(IKpPrimitiveItem*) override { return S_OK; }
    HRESULT SetConfigFileName(const QString&) override { return S_OK; }
    HRESULT AfterPenUpIsNeedSwitchModule(ULONG* moduleId, ULONG*, KpVariant*) override {
        if (moduleId) *moduleId = 0;
        return S_OK;
    }
    HRESULT Revert(int32_t, float, float, ULONG, float, const KpVariant&) override { return S_OK; }

    IKpPresentation* presentation() const { return m_presentation; }

    // The system arrow cursor as the canvas window's cursor handle.
    static constexpr intptr_t kArrowCursor = 32512;

    static const kp::DispatchTable<T>& dispatchTable() {
        static const kp::DispatchTable<T> table;
        return table;
    }

    IKpPresentation* m_presentation = nullptr;  // not referenced: the presentation owns the module list
    ULONG m_moduleId = 0;
    ULONG m_branchId = 0;
    intptr_t m_cursor = 0;

protected:
    template <class V, class S>
    static HRESULT give(V* out, const S& value) {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
};

template <class T>
class IKpItemBuilderImpl : public IKpItemBuilder {
public:
    using KpImplementedInterface = IKpItemBuilder;

    HRESULT GetSupportItem(const QString& typeName, IKpPrimitiveItem** item) override {
        if (!item) return E_POINTER;
        return static_cast<T*>(this)->MakeItem(typeName, item);
    }
    HRESULT GetSupportPPTShapeItem(IUnknown*, IKpPrimitiveItem**) override { return S_OK; }

    // A module that builds no items of its own leaves the result as it is.
    HRESULT MakeItem(const QString&, IKpPrimitiveItem**) { return S_OK; }
};

// An input module object: the module contract, IDispatch through it, and
// the item builder.
template <class T>
class CKpModuleBase
    : public kp::ComObject<T, IKpModuleImpl<T>, kp::Via<IDispatch, IKpModule>, IKpItemBuilderImpl<T>> {};

