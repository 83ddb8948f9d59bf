/*
 * Keeps a list of action settings that can be looked up by position or by kind. MakeFor fills it
 * with prototypes sharing one owner link, so closing that link through the pool affects them
 * together. The pool holds one reference per entry until its final release.
 */
#include "canvas/lesson/KpActionPool.h"

kp::ComPtr<CKpActionPool> CKpActionPool::MakeFor(IKpPresentation* presentation) {
    kp::ComPtr<CKpActionPool> pool = CKpActionPool::create();
    if (!pool) return {};
    pool->m_link->setOwner(presentation);
    for (const QString& kind : {CKpActionSetting::kOpen, CKpActionSetting::kGotoSlide, CKpActionSetting::kHyperlink,
                                CKpActionSetting::kEffect})
        if (kp::ComPtr<CKpActionSetting> prototype = CKpActionSetting::Make(kind, pool->m_link))
            pool->Add2ActionPool(static_cast<IKpActionSetting*>(prototype.detach()));
    return pool;
}

void CKpActionPool::finalRelease() {
    for (IKpActionSetting* entry : m_entries) entry->Release();
    m_entries.clear();
}

void CKpActionPool::Close() { m_link->close(); }

HRESULT CKpActionPool::get_Count(LONG* count) {
    if (!count) return E_POINTER;
    *count = LONG(m_entries.size());
    return S_OK;
}

HRESULT CKpActionPool::Add2ActionPool(IKpActionSetting* setting) {
    if (!setting) return E_POINTER;
    m_entries.push_back(setting);
    return S_OK;
}

HRESULT CKpActionPool::GetActionFromPoolByIndex(const KpVariant& index, IKpActionSetting** setting) {
    if (!setting) return E_POINTER;
    *setting = nullptr;
    if (m_entries.empty() || index.vt() != VT_INT) return S_FALSE;
    // A negative index turns into a huge unsigned number, -1 into 4294967295, so the one range
    // check covers both ends.
    const uint32_t i = uint32_t(index.intVal());
    if (i >= m_entries.size()) return S_FALSE;
    *setting = m_entries[i];
    (*setting)->AddRef();
    return S_OK;
}

HRESULT CKpActionPool::GetActionFromPoolByType(const QString& type, IKpActionSetting** setting) {
    if (!setting) return E_POINTER;
    *setting = nullptr;
    if (type.isEmpty() || type == CKpActionSetting::kNone) return S_FALSE;
    // The first entry of the kind wins, and the caller receives its own reference.
    for (IKpActionSetting* entry : m_entries) {
        QString kind;
        entry->get_Action(&kind);
        if (kind != type) continue;
        *setting = entry;
        entry->AddRef();
        return S_OK;
    }
    return S_FALSE;
}
