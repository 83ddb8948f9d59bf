#include "platform/com/KpConnectionPoint.h"

#include "platform/com/KpDispatch.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace kp {

namespace {

// A snapshot enumerator; Item is an interface pointer or CONNECTDATA, each
// element holding one reference while the enumerator lives.
template <class Interface, class Item>
class SnapshotEnumerator final : public Interface {
public:
    explicit SnapshotEnumerator(std::vector<Item> items, size_t position = 0)
        : items_(std::move(items)), position_(position) {
        for (Item& item : items_) unknownOf(item)->AddRef();
    }

    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == iidOf<IUnknown>() || iid == iidOf<Interface>()) {
            AddRef();
            *out = static_cast<Interface*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT Next(ULONG count, Item* out, ULONG* fetched) override {
        if (!out || (count > 1 && !fetched)) return E_POINTER;
        ULONG n = 0;
        while (n < count && position_ < items_.size()) {
            out[n] = items_[position_++];
            unknownOf(out[n])->AddRef(); // the caller's reference
            ++n;
        }
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        const size_t left = items_.size() - position_;
        if (count > left) {
            position_ = items_.size();
            return S_FALSE;
        }
        position_ += count;
        return S_OK;
    }
    HRESULT Reset() override {
        position_ = 0;
        return S_OK;
    }
    HRESULT Clone(Interface** out) override {
        if (!out) return E_POINTER;
        *out = new (std::nothrow) SnapshotEnumerator(items_, position_);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

private:
    ~SnapshotEnumerator() {
        for (Item& item : items_) unknownOf(item)->Release();
    }
    static IUnknown* unknownOf(const CONNECTDATA& d) { return d.pUnk; }
    static IUnknown* unknownOf(IConnectionPoint* p) { return p; }

    std::vector<Item> items_;
    size_t position_;
    std::atomic<ULONG> refs_{1};
};

} // namespace

// ---- container ----

HRESULT ConnectionPointContainerImpl::EnumConnectionPoints(IEnumConnectionPoints** out) {
    if (!out) return E_POINTER;
    std::vector<IConnectionPoint*> points(points_.begin(), points_.end());
    *out = new (std::nothrow) SnapshotEnumerator<IEnumConnectionPoints, IConnectionPoint*>(std::move(points));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ConnectionPointContainerImpl::FindConnectionPoint(const IID& iid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ConnectionPointBase* point = connectionPoint(iid);
    if (!point) return CONNECT_E_NOCONNECTION;
    point->AddRef();
    *out = point;
    return S_OK;
}

ConnectionPointBase* ConnectionPointContainerImpl::connectionPoint(const IID& iid) const {
    for (ConnectionPointBase* p : points_)
        if (p->connectionIid() == iid) return p;
    return nullptr;
}

// ---- connection point ----

ConnectionPointBase::ConnectionPointBase(ConnectionPointContainerImpl* container, const IID& iid)
    : container_(container), iid_(iid) {
    if (container_) container_->points_.push_back(this);
}

ConnectionPointBase::~ConnectionPointBase() {
    unadviseAll();
    if (container_) {
        auto& points = container_->points_;
        points.erase(std::remove(points.begin(), points.end(), this), points.end());
    }
}

HRESULT ConnectionPointBase::QueryInterface(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    if (iid == iidOf<IUnknown>() || iid == iidOf<IConnectionPoint>()) {
        AddRef();
        *out = static_cast<IConnectionPoint*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG ConnectionPointBase::AddRef() { return container_ ? container_->AddRef() : 1; }
ULONG ConnectionPointBase::Release() { return container_ ? container_->Release() : 1; }

HRESULT ConnectionPointBase::GetConnectionInterface(IID* out) {
    if (!out) return E_POINTER;
    *out = iid_;
    return S_OK;
}

HRESULT ConnectionPointBase::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!container_) return E_UNEXPECTED;
    return container_->QueryInterface(iidOf<IConnectionPointContainer>(), reinterpret_cast<void**>(out));
}

HRESULT ConnectionPointBase::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    void* p = nullptr;
    if (FAILED(sink->QueryInterface(iid_, &p)) || !p) return CONNECT_E_CANNOTCONNECT;
    if (nextCookie_ == 0) { // all cookies used up
        static_cast<IUnknown*>(p)->Release();
        return CONNECT_E_ADVISELIMIT;
    }
    const DWORD c = nextCookie_++;
    slots_.push_back(Slot{c, p});
    *cookie = c;
    return S_OK;
}

HRESULT ConnectionPointBase::Unadvise(DWORD cookie) {
    if (cookie == 0) return CONNECT_E_NOCONNECTION;
    for (Slot& slot : slots_) {
        if (slot.cookie != cookie || !slot.sink) continue;
        // Cleared before the release, so a sink unadvising from its own
        // destruction finds nothing to release twice.
        void* sink = std::exchange(slot.sink, nullptr);
        if (firing_ == 0) compact();
        static_cast<IUnknown*>(sink)->Release();
        return S_OK;
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPointBase::EnumConnections(IEnumConnections** out) {
    if (!out) return E_POINTER;
    std::vector<CONNECTDATA> items;
    for (const Slot& slot : slots_)
        if (slot.sink) items.push_back(CONNECTDATA{static_cast<IUnknown*>(slot.sink), slot.cookie});
    *out = new (std::nothrow) SnapshotEnumerator<IEnumConnections, CONNECTDATA>(std::move(items));
    return *out ? S_OK : E_OUTOFMEMORY;
}

int ConnectionPointBase::sinkCount() const {
    return int(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.sink != nullptr; }));
}

void ConnectionPointBase::unadviseAll() {
    std::vector<void*> sinks;
    for (Slot& slot : slots_)
        if (slot.sink) sinks.push_back(std::exchange(slot.sink, nullptr));
    if (firing_ == 0) compact();
    for (void* sink : sinks) static_cast<IUnknown*>(sink)->Release();
}

void ConnectionPointBase::compact() {
    slots_.erase(std::remove_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.sink; }), slots_.end());
}

// ---- property notification ----

HRESULT PropertyNotifyConnectionPoint::requestEdit(DISPID id) {
    HRESULT answer = S_OK;
    forEachUntil([&](IPropertyNotifySink* sink) { return sink->OnRequestEdit(id); },
                 [&](HRESULT hr) {
                     if (hr == S_OK) return false;
                     answer = S_FALSE;
                     return true;
                 });
    return answer;
}

void PropertyNotifyConnectionPoint::changed(DISPID id) {
    forEach([&](IPropertyNotifySink* sink) { return sink->OnChanged(id); });
}

HRESULT DispatchConnectionPoint::fire(DISPID id, const QList<KpVariant>& args) {
    return forEach([&](IDispatch* sink) { return invokeDispatch(sink, id, DISPATCH_METHOD, args); });
}

} // namespace kp
