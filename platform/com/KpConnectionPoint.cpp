/*
 * Lets sinks subscribe to an object's outgoing interfaces and carries events to them. The
 * container walks its linked points to find one by interface id; Advise stores the sink in a slot
 * under a cookie, and Unadvise takes that cookie back. Event rounds run over the same slots, so a
 * slot dropped during a round is only nulled, and erased when the outermost round ends.
 * Enumerators hold a copy with references of its own, so later changes do not reach them.
 */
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
        : m_items(std::move(items)), m_position(position) {
        // The vector copies bare pointers, so each element needs its own reference here, for a
        // fresh snapshot and for a clone alike; the destructor gives them back.
        for (Item& item : m_items) unknownOf(item)->AddRef();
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
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        // The count is kept in a local because the member is gone after delete.
        ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

    HRESULT Next(ULONG count, Item* out, ULONG* fetched) override {
        // Without `fetched` the caller could not tell how many of several elements were filled, so
        // it may be null only for a count of at most 1.
        if (!out || (count > 1 && !fetched)) return E_POINTER;
        ULONG n = 0;
        while (n < count && m_position < m_items.size()) {
            out[n] = m_items[m_position++];
            unknownOf(out[n])->AddRef(); // the caller's reference
            ++n;
        }
        if (fetched) *fetched = n;
        // With 3 items and the position at 2, Next(2) fills one element, sets `fetched` to 1 and
        // answers S_FALSE.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        const size_t left = m_items.size() - m_position;
        // Comparing with what is left avoids a sum that could overflow. With 5 items at position
        // 3, Skip(4) stops at 5 and answers S_FALSE.
        if (count > left) {
            m_position = m_items.size();
            return S_FALSE;
        }
        m_position += count;
        return S_OK;
    }
    HRESULT Reset() override {
        m_position = 0;
        return S_OK;
    }
    HRESULT Clone(Interface** out) override {
        if (!out) return E_POINTER;
        *out = new (std::nothrow) SnapshotEnumerator(m_items, m_position);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

private:
    ~SnapshotEnumerator() {
        for (Item& item : m_items) unknownOf(item)->Release();
    }
    static IUnknown* unknownOf(const CONNECTDATA& d) { return d.pUnk; }
    static IUnknown* unknownOf(IConnectionPoint* p) { return p; }

    std::vector<Item> m_items;
    size_t m_position;
    // Starts at 1: the reference that belongs to whoever receives the new enumerator.
    std::atomic<ULONG> m_refs{1};
};

} // namespace

// ---- container ----

HRESULT ConnectionPointContainerImpl::EnumConnectionPoints(IEnumConnectionPoints** out) {
    if (!out) return E_POINTER;
    std::vector<IConnectionPoint*> points;
    // The pointers are uncounted until the enumerator's constructor adds references. Those land on
    // the object's own count, so a living enumerator keeps the object alive.
    for (ConnectionPointBase* p = m_firstPoint; p; p = p->m_nextPoint) points.push_back(p);
    *out = new (std::nothrow) SnapshotEnumerator<IEnumConnectionPoints, IConnectionPoint*>(std::move(points));
    return *out ? S_OK : E_OUTOFMEMORY;
}

ComPtr<IConnectionPoint> ConnectionPointOf(IUnknown* object, const IID& iid) {
    ComPtr<IConnectionPointContainer> container;
    ComPtr<IConnectionPoint> point;
    if (object && SUCCEEDED(object->QueryInterface(iidOf<IConnectionPointContainer>(), container.putVoid())) && container)
        container->FindConnectionPoint(iid, point.put());
    return point;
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
    for (ConnectionPointBase* p = m_firstPoint; p; p = p->m_nextPoint)
        if (p->connectionIid() == iid) return p;
    return nullptr;
}

// ---- connection point ----

ConnectionPointBase::~ConnectionPointBase() {
    unadviseAll();
    if (!m_container) return;
    // Walks the links themselves rather than the points, so unlinking the first point needs no
    // special case.
    for (ConnectionPointBase** at = &m_container->m_firstPoint; *at; at = &(*at)->m_nextPoint)
        if (*at == this) {
            *at = m_nextPoint;
            break;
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

// Without a container there is no count to share, and the point's lifetime is that of its owner;
// the 1 is a constant.
ULONG ConnectionPointBase::AddRef() { return m_container ? m_container->AddRef() : 1; }
ULONG ConnectionPointBase::Release() { return m_container ? m_container->Release() : 1; }

HRESULT ConnectionPointBase::GetConnectionInterface(IID* out) {
    if (!out) return E_POINTER;
    *out = m_iid;
    return S_OK;
}

HRESULT ConnectionPointBase::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!m_container) return E_UNEXPECTED;
    return m_container->QueryInterface(iidOf<IConnectionPointContainer>(), reinterpret_cast<void**>(out));
}

HRESULT ConnectionPointBase::Advise(IUnknown* sink, DWORD* cookie) {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    void* p = nullptr;
    // The reference that QueryInterface returns is the one the slot keeps; `sink` itself gets no
    // further one.
    if (FAILED(sink->QueryInterface(m_iid, &p)) || !p) return CONNECT_E_CANNOTCONNECT;
    // The counter wraps to 0 after the highest cookie is given out and then stays there, so each
    // later Advise is refused rather than reusing a cookie.
    if (m_nextCookie == 0) { // all cookies used up
        static_cast<IUnknown*>(p)->Release();
        return CONNECT_E_ADVISELIMIT;
    }
    const DWORD c = m_nextCookie++;
    m_slots.push_back(Slot{c, p});
    *cookie = c;
    return S_OK;
}

HRESULT ConnectionPointBase::Unadvise(DWORD cookie) {
    if (cookie == 0) return CONNECT_E_NOCONNECTION;
    for (Slot& slot : m_slots) {
        if (slot.cookie != cookie || !slot.sink) continue;
        // Cleared before the release, so a sink unadvising from its own
        // destruction finds nothing to release twice.
        void* sink = std::exchange(slot.sink, nullptr);
        // Erasing during a round would shift the slots under the index in eachSink: if the first
        // of three sinks unadvised itself, the second would move to index 0 and be skipped.
        // Outside a round it is done before the release, which may run sink code that changes the
        // slots again.
        if (m_firing == 0) compact();
        static_cast<IUnknown*>(sink)->Release();
        return S_OK;
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPointBase::EnumConnections(IEnumConnections** out) {
    if (!out) return E_POINTER;
    std::vector<CONNECTDATA> items;
    // Slots nulled during a running round may still be in the list and are left out.
    for (const Slot& slot : m_slots)
        if (slot.sink) items.push_back(CONNECTDATA{static_cast<IUnknown*>(slot.sink), slot.cookie});
    *out = new (std::nothrow) SnapshotEnumerator<IEnumConnections, CONNECTDATA>(std::move(items));
    return *out ? S_OK : E_OUTOFMEMORY;
}

int ConnectionPointBase::sinkCount() const {
    return int(std::count_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.sink != nullptr; }));
}

void ConnectionPointBase::unadviseAll() {
    // The sinks are moved to a local list first, since a release may call back into this point and
    // change the slots while they are being walked.
    std::vector<void*> sinks;
    for (Slot& slot : m_slots)
        if (slot.sink) sinks.push_back(std::exchange(slot.sink, nullptr));
    if (m_firing == 0) compact();
    for (void* sink : sinks) static_cast<IUnknown*>(sink)->Release();
}

void ConnectionPointBase::compact() {
    m_slots.erase(std::remove_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return !s.sink; }), m_slots.end());
}

// ---- property notification ----

HRESULT PropertyNotifyConnectionPoint::requestEdit(DISPID id) {
    HRESULT answer = S_OK;
    forEachUntil([&](IPropertyNotifySink* sink) { return sink->OnRequestEdit(id); },
                 [&](HRESULT hr) {
                     // Any answer but S_OK, errors included, becomes S_FALSE and ends the round:
                     // for S_OK, S_FALSE, S_OK the third sink is not asked.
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
