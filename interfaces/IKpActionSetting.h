// IKpActionSetting and IKpActionPool: one thing that happens when an item is
// clicked in a lesson (open a file, a web link, go to a slide, play effects),
// and the pool of prototype settings new ones are cloned from.
#pragma once

#include "interfaces/KpEnumerations.h"
#include "platform/com/KpUnknown.h"
#include "platform/com/KpVariant.h"
#include "platform/xml/KpXml.h"

#include <QString>

struct IKpActionSetting : IUnknown {
    // The action type text ("actionGotoSlide", "actionOpen", ...).
    virtual HRESULT get_Action(QString* type) = 0;
    virtual HRESULT put_Action(const QString& type) = 0;
    virtual HRESULT get_Description(uint16_t language, QString* text) = 0;
    virtual HRESULT get_Param(QString* text) = 0;
    virtual HRESULT put_Param(const QString& text) = 0;
    virtual HRESULT ShowSetParamDlg(uint16_t language) = 0;
    virtual HRESULT ExcuteAction() = 0;
    virtual HRESULT ActionSettingToXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                              SaveFileOption option) = 0;
    virtual HRESULT ActionSettingFromXmlElement(const kp::xml::Document& document, const kp::xml::Element& element,
                                                LoadFileOption option) = 0;
    // A new setting of the same type in its initial state.
    virtual HRESULT Clone(IKpActionSetting** copy) = 0;
};
KP_DECLARE_IID(IKpActionSetting, "5049B5A7-8918-4198-9FDD-3786A791CDBB")

struct IKpActionPool : IUnknown {
    virtual HRESULT get_Count(LONG* count) = 0;
    // Takes over the caller's reference.
    virtual HRESULT Add2ActionPool(IKpActionSetting* setting) = 0;
    virtual HRESULT GetActionFromPoolByIndex(const KpVariant& index, IKpActionSetting** setting) = 0;
    // The prototype of that type; S_FALSE and none when the pool has none.
    virtual HRESULT GetActionFromPoolByType(const QString& type, IKpActionSetting** setting) = 0;
};
KP_DECLARE_IID(IKpActionPool, "9F99101D-4512-4B08-9AD9-83EDAB6300C0")
