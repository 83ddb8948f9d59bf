// IKpActionSettings: the action lists of an item, one per trigger. A trigger
// is the index of a list ("MouseLeftDown" is trigger 0 of every item); an
// action index is a variant of type VT_INT.
#pragma once

#include "interfaces/IKpActionSetting.h"
#include "interfaces/KpEnumerations.h"
#include "platform/com/KpUnknown.h"
#include "platform/com/KpVariant.h"
#include "platform/xml/KpXml.h"

#include <QString>

// Holds, saves and runs an item's actions. SetActionPool has to come before FromXmlElement, which
// clones each action from the pool's prototypes. ExecuteActions runs the action at the trigger's
// current index and moves that index on, so repeated calls step through the list.
struct IKpActionSettings : IUnknown {
    virtual HRESULT GetActionCount(int32_t trigger, int32_t* count) = 0;
    virtual HRESULT GetExecuteOneAction(int32_t trigger, VARIANT_BOOL* value) = 0;
    virtual HRESULT PutExecuteOneAction(int32_t trigger, VARIANT_BOOL value) = 0;
    virtual HRESULT GetLoopExecute(int32_t trigger, VARIANT_BOOL* value) = 0;
    virtual HRESULT PutLoopExecute(int32_t trigger, VARIANT_BOOL value) = 0;
    // The index may pass the list's end, as running takes it modulo the count: 5 with 3 actions
    // runs action 2.
    virtual HRESULT GetCurrentIndex(int32_t trigger, int32_t* index) = 0;
    virtual HRESULT PutCurrentIndex(int32_t trigger, int32_t index) = 0;
    virtual HRESULT SetActionPool(IKpActionPool* pool) = 0;
    virtual HRESULT GetAction(int32_t trigger, const KpVariant& index, IKpActionSetting** action) = 0;
    virtual HRESULT AddAction(int32_t trigger, IKpActionSetting* action) = 0;
    virtual HRESULT RemoveAction(int32_t trigger, const KpVariant& index) = 0;
    // Forward means towards index 0: ZOrderBringForward on index 2 swaps it with 1.
    virtual HRESULT MoveAction(int32_t trigger, const KpVariant& index, ZOrderType order) = 0;
    virtual HRESULT ToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                 SaveFileOption option) = 0;
    virtual HRESULT FromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                   LoadFileOption option) = 0;
    // S_OK can come before the action has ended; a call made meanwhile answers E_FAIL.
    virtual HRESULT ExecuteActions(int32_t trigger) = 0;
    virtual HRESULT CanExecute(int32_t trigger, VARIANT_BOOL* value) = 0;
    virtual HRESULT GetAttachFileCount(int32_t* count) = 0;
    // The index counts through the files of all triggers' actions; outside that range the name
    // stays untouched.
    virtual HRESULT GetAttachFile(int32_t index, QString* name) = 0;
    virtual HRESULT Reserved1(LONG param1, LONG param2, LONG param3) = 0;
    virtual HRESULT Reserved2(LONG param1, LONG param2, LONG param3) = 0;
};
KP_DECLARE_IID(IKpActionSettings, "CFBDCA2D-8F6C-4966-8D94-B16A5522BF40")
