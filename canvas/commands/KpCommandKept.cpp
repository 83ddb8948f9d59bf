/*
 * Carries a command record through load and save by holding on to its XML element and writing that
 * content back. The common attributes are read as well, because the slide id among them decides
 * which slides the record goes with.
 */
#include "canvas/commands/KpCommandKept.h"

HRESULT CKpCommandKept::Create(IKpPresentation* presentation, IKpDocumentServices* services, const QString& name,
                               IKpCommand** command) {
    if (!command) return E_POINTER;
    *command = nullptr;
    CKpCommandKept* made = nullptr;
    // Any failure of the base Create is reported as E_OUTOFMEMORY, with *command left null.
    if (FAILED(IKpCommandImpl<CKpCommandKept>::Create(presentation, services, &made)) || !made) return E_OUTOFMEMORY;
    made->m_name = name;
    *command = made;
    return S_OK;
}

bool CKpCommandKept::belongsTo(uint64_t slideNetId) {
    // A record without ids belongs to every slide.
    if (m_ids.isEmpty()) return true;
    if (m_ids[0] == slideNetId) return true;
    // A first id that is no slide of the document: the record goes with every slide.
    return !kp::commands::findSlide(m_services, slideListVisible, m_ids[0]) &&
           !kp::commands::findSlide(m_services, slideListPool, m_ids[0]);
}

HRESULT CKpCommandKept::IsNeedSlideCommands(uint64_t slideNetId, LONG* need) {
    if (!need) return E_POINTER;
    *need = belongsTo(slideNetId) ? 1 : 0;
    return S_OK;
}

HRESULT CKpCommandKept::IsNeedToSaveCommands(uint64_t slideNetId, LONG* need) {
    if (!need) return E_POINTER;
    *need = belongsTo(slideNetId) ? 1 : 0;
    return S_OK;
}

HRESULT CKpCommandKept::ToXmlElement(const kp::xml::Document&, const kp::xml::Element& element, SaveFileOption) {
    if (element.isNull()) return E_INVALIDARG;
    const kp::xml::Element kept = m_kept.documentElement();
    // Without a kept element only the common attributes are written. Otherwise the kept content is
    // the sole source, so later changes to m_ids do not reach the output.
    if (kept.isNull()) return WriteCommonAttributes(element);
    for (const kp::xml::Attribute& a : kept.attributes()) element.setAttribute(a.name, a.value);
    for (kp::xml::Element child = kept.firstChild(); child; child = child.nextSibling()) element.appendChild(child);
    return S_OK;
}

HRESULT CKpCommandKept::FromXmlElement(const kp::xml::Document&, const kp::xml::Element& element, LoadFileOption) {
    if (const HRESULT hr = ReadCommonAttributes(element); FAILED(hr)) return hr;
    // Built locally first, so a failure leaves the earlier m_kept in place.
    kp::xml::Document kept;
    if (kept.setDocumentElement(element).isNull()) return E_FAIL;
    m_kept = kept;
    return S_OK;
}
