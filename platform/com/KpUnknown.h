// IUnknown, IClassFactory and the ComPtr smart pointer.
#pragma once

#include "platform/com/KpGuid.h"

#include <utility>

// Exactly three virtual operations, in this order; no destructor, no data.
struct IUnknown {
    virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};
KP_DECLARE_IID(IUnknown, "00000000-0000-0000-C000-000000000046")

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
    virtual HRESULT LockServer(int32_t lock) = 0;
};
KP_DECLARE_IID(IClassFactory, "00000001-0000-0000-C000-000000000046")

namespace kp {

// Owning interface pointer: one reference while it holds the pointer.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(T* p) : m_p(p) { if (m_p) m_p->AddRef(); }
    ComPtr(const ComPtr& o) : m_p(o.m_p) { if (m_p) m_p->AddRef(); }
    ComPtr(ComPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(const ComPtr<U>& o) : m_p(o.get()) { if (m_p) m_p->AddRef(); }
    ~ComPtr() { reset(); }

    ComPtr& operator=(const ComPtr& o) { ComPtr(o).swap(*this); return *this; }
    ComPtr& operator=(ComPtr&& o) noexcept { ComPtr(std::move(o)).swap(*this); return *this; }
    ComPtr& operator=(T* p) { ComPtr(p).swap(*this); return *this; }
    ComPtr& operator=(std::nullptr_t) { reset(); return *this; }

    // Takes over a pointer that already carries the reference for us.
    static ComPtr adopt(T* p) { ComPtr c; c.m_p = p; return c; }
    void attach(T* p) { reset(); m_p = p; }
    T* detach() { return std::exchange(m_p, nullptr); }

    void reset() { if (T* p = std::exchange(m_p, nullptr)) p->Release(); }
    void swap(ComPtr& o) noexcept { std::swap(m_p, o.m_p); }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    bool operator==(const ComPtr& o) const { return m_p == o.m_p; }
    bool operator==(std::nullptr_t) const { return m_p == nullptr; }

    // Releases what is held and gives the address for an out parameter.
    T** put() { reset(); return &m_p; }
    void** putVoid() { reset(); return reinterpret_cast<void**>(&m_p); }

    // Hands a new reference to an out parameter.
    HRESULT copyTo(T** out) const {
        if (!out) return E_POINTER;
        *out = m_p;
        if (m_p) m_p->AddRef();
        return S_OK;
    }

    template <class U>
    HRESULT as(ComPtr<U>& out) const {
        if (!m_p) return E_POINTER;
        return m_p->QueryInterface(iidOf<U>(), out.putVoid());
    }
    template <class U>
    ComPtr<U> as() const {
        ComPtr<U> out;
        if (m_p) m_p->QueryInterface(iidOf<U>(), out.putVoid());
        return out;
    }

private:
    T* m_p = nullptr;
};

// Queries p for interface U; null when p is null or lacks U.
template <class U, class T>
ComPtr<U> query(T* p) {
    ComPtr<U> out;
    if (p) p->QueryInterface(iidOf<U>(), out.putVoid());
    return out;
}

} // namespace kp
