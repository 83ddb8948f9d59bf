// An action setting that answers as an action of its type without
// parameters would; tests override what they look at.
#pragma once

#include "interfaces/IKpActionSetting.h"
#include "platform/com/KpObject.h"

#include <QString>

namespace kptest {

// Gives a test action a full IKpActionSetting: reads hand back the type or an empty parameter,
// writes and XML calls succeed without storing anything, and the description, the dialog and
// cloning answer E_NOTIMPL. A derived class passes itself as D, and the interfaces listed in More
// are left for it to implement.
template <class D, class... More>
class ActionStub : public kp::ComObject<D, IKpActionSetting, More...> {
public:
    QString type;
    HRESULT get_Action(QString* out) override {
        if (out) *out = type;
        return S_OK;
    }
    HRESULT put_Action(const QString&) override { return S_OK; }
    HRESULT get_Description(uint16_t, QString*) override { return E_NOTIMPL; }
    HRESULT get_Param(QString* text) override {
        if (text) text->clear();
        return S_OK;
    }
    HRESULT put_Param(const QString&) override { return S_OK; }
    HRESULT ShowSetParamDlg(uint16_t) override { return E_NOTIMPL; }
    HRESULT ExcuteAction() override { return S_OK; }
    HRESULT ActionSettingToXmlElement(const kp::xml::Document&, const kp::xml::Element&, SaveFileOption) override {
        return S_OK;
    }
    HRESULT ActionSettingFromXmlElement(const kp::xml::Document&, const kp::xml::Element&, LoadFileOption) override {
        return S_OK;
    }
    // The out pointer is cleared before failing, so a caller does not read a stale copy.
    HRESULT Clone(IKpActionSetting** copy) override {
        if (copy) *copy = nullptr;
        return E_NOTIMPL;
    }
};

} // namespace kptest
