// IKpModuleImpl: the module template every input module class of every
// server is built on. It answers IKpModule and IKpItemBuilder with the
// defaults below; a class overrides what it has work to do for.
//
//   class CKpModuleThing : public IKpModuleImpl<CKpModuleThing> {
//   public:
//       CKpModuleThing() { m_moduleId = 42; }
//       HRESULT PerformLButtonDown(LONG, float, float, ULONG, float) override;
//   };
//
// Extra interfaces (IKpCommandBuilder, ...) follow the class in the list.
#pragma once

#include "interfaces/IKpItemBuilder.h"
#include "interfaces/IKpModule.h"
#include "interfaces/IKpPresentation.h"
#include "platform/com/KpObject.h"

template <class Derived, class... Extra>
class IKpModuleImpl : public kp::ComObject<Derived, IKpModule, IKpItemBuilder, Extra...> {
public:
    HRESULT get_ModuleID(ULONG* id) override {
        if (!id) return E_POINTER;
        *id = m_moduleId;
        return S_OK;
    }
    HRESULT get_ModuleBranchID(ULONG* branch) override {
        if (!branch) return E_POINTER;
        *branch = m_branchId;
        return S_OK;
    }
    HRESULT get_ModuleCursor(intptr_t* cursor) override {
        if (!cursor) return E_POINTER;
        *cursor = m_cursor;
        return S_OK;
    }
    HRESULT Clearup() override { return S_OK; }
    HRESULT PerformLButtonDown(LONG, float, float, ULONG, float) override { return S_OK; }
    HRESULT PerformDrag(LONG, float, float, ULONG, float) override { return S_OK; }
    HRESULT PerformLButtonUp(LONG, float, float, ULONG, float) override { return S_OK; }
    HRESULT Startup(VARIANT_BOOL) override { return S_OK; }
    HRESULT OnProcessCommand(ULONG commandId, const KpVariant&) override {
        m_branchId = commandId;
        return S_OK;
    }
    // A fresh object of the class with its constructor's defaults; a failed
    // creation hands back null and still answers S_OK.
    HRESULT Clone(IKpModule** module) override {
        if (!module) return E_POINTER;
        *module = nullptr;
        Derived* copy = nullptr;
        if (SUCCEEDED(Derived::createObject(&copy)) && copy) *module = static_cast<IKpModule*>(copy);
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
    HRESULT Revert(LONG, float, float, ULONG, float, const KpVariant&) override { return S_OK; }

    // IKpItemBuilder: a module that builds no items of its own leaves the
    // result as the caller passed it.
    HRESULT GetSupportItem(const QString&, IKpPrimitiveItem**) override { return S_OK; }
    HRESULT GetSupportPPTShapeItem(IUnknown*, IKpPrimitiveItem**) override { return S_OK; }

    IKpPresentation* presentation() const { return m_presentation; }

protected:
    IKpPresentation* m_presentation = nullptr; // no reference held
    ULONG m_moduleId = 0;
    ULONG m_branchId = 0;
    intptr_t m_cursor = kArrowCursor;

public:
    // The system arrow cursor as the canvas window's cursor handle.
    static constexpr intptr_t kArrowCursor = 32512;
};
