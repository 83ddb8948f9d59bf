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
    ComPtr(T* p) : p_(p) { if (p_) p_->AddRef(); }
    ComPtr(const ComPtr& o) : p_(o.p_) { if (p_) p_->AddRef(); }
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(const ComPtr<U>& o) : p_(o.get()) { if (p_) p_->AddRef(); }
    ~ComPtr() { reset(); }

    ComPtr& operator=(const ComPtr& o) { ComPtr(o).swap(*this); return *this; }
    ComPtr& operator=(ComPtr&& o) noexcept { ComPtr(std::move(o)).swap(*this); return *this; }
    ComPtr& operator=(T* p) { ComPtr(p).swap(*this); return *this; }
    ComPtr& operator=(std::nullptr_t) { reset(); return *this; }

    // Takes over a pointer that already carries the reference for us.
    static ComPtr adopt(T* p) { ComPtr c; c.p_ = p; return c; }
    void attach(T* p) { reset(); p_ = p; }
    T* detach() { return std::exchange(p_, nullptr); }

    void reset() { if (T* p = std::exchange(p_, nullptr)) p->Release(); }
    void swap(ComPtr& o) noexcept { std::swap(p_, o.p_); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const ComPtr& o) const { return p_ == o.p_; }
    bool operator==(std::nullptr_t) const { return p_ == nullptr; }

    // Releases what is held and gives the address for an out parameter.
    T** put() { reset(); return &p_; }
    void** putVoid() { reset(); return reinterpret_cast<void**>(&p_); }

    // Hands a new reference to an out parameter.
    HRESULT copyTo(T** out) const {
        if (!out) return E_POINTER;
        *out = p_;
        if (p_) p_->AddRef();
        return S_OK;
    }

    template <class U>
    HRESULT as(ComPtr<U>& out) const {
        if (!p_) return E_POINTER;
        return p_->QueryInterface(iidOf<U>(), out.putVoid());
    }
    template <class U>
    ComPtr<U> as() const {
        ComPtr<U> out;
        if (p_) p_->QueryInterface(iidOf<U>(), out.putVoid());
        return out;
    }

private:
    T* p_ = nullptr;
};

// Queries p for interface U; null when p is null or lacks U.
template <class U, class T>
ComPtr<U> query(T* p) {
    ComPtr<U> out;
    if (p) p->QueryInterface(iidOf<U>(), out.putVoid());
    return out;
}

} // namespace kp
