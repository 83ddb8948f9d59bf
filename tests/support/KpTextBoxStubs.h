// The text box operations a fake text box item does not use, answering
// E_NOTIMPL: derive a fake from KpTextBoxStubs<its item base> and override
// what the test looks at.
#pragma once

#include "interfaces/IKpItemTextBox.h"

namespace kptest {

// Fills the text box part of a fake with calls that do nothing and fail. The template derives from
// Base, so it sits between the item base and the fake, and each override needs a virtual function
// of the same signature in Base, or the class does not compile. E_NOTIMPL is a failure code, so a
// caller that tests with SUCCEEDED or FAILED takes its error path. Whatever else Base leaves pure
// virtual is still the fake's to supply.
template <class Base>
class KpTextBoxStubs : public Base {
public:
    HRESULT GetFont(QString*) override { return E_NOTIMPL; }
    HRESULT PutFont(const QString&) override { return E_NOTIMPL; }
    HRESULT GetSize(LONG*) override { return E_NOTIMPL; }
    HRESULT PutSize(LONG) override { return E_NOTIMPL; }
    HRESULT GetBold(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PutBold(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT GetItalic(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PutItalic(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT GetUnderline(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PutUnderline(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT GetLeft(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PutLeft(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT GetCenter(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PutCenter(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT GetRight(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PutRight(VARIANT_BOOL) override { return E_NOTIMPL; }
    // As with the other getters, the out parameter is left untouched: no color pointer is handed
    // over, so a caller has nothing to read.
    HRESULT GetFrontColor(uint32_t**) override { return E_NOTIMPL; }
    HRESULT PutFrontColor(const uint32_t*) override { return E_NOTIMPL; }
    HRESULT GetString(QString*) override { return E_NOTIMPL; }
    HRESULT SetSelect(LONG, LONG) override { return E_NOTIMPL; }
    HRESULT SetSelectAll() override { return E_NOTIMPL; }
    HRESULT GetItemFlag(const QString&, LONG*) override { return E_NOTIMPL; }
    HRESULT get_BackColor(uint32_t*) override { return E_NOTIMPL; }
    HRESULT put_BackColor(uint32_t) override { return E_NOTIMPL; }
    HRESULT get_Transparency(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Transparency(VARIANT_BOOL) override { return E_NOTIMPL; }
};

} // namespace kptest
