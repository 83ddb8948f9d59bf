// Connection points: outgoing interfaces of an object and the sinks advised
// on them, and the property-notify protocol built on them.
//
//   class CKpThing : public kp::ComObject<CKpThing, IKpThing, kp::ConnectionPointContainerImpl> {
//   public:
//       kp::PropertyNotifyConnectionPoint propertyNotify{this};
//       kp::DispatchConnectionPoint events{this, kp::iidOf<_IKpThingEvents>()};
//       HRESULT put_Width(float w) {
//           return propertyNotify.notifyChange(4000, [&] { m_width = w; return S_OK; });
//       }
//   };
//
// A connection point shares its object's reference count. Sinks are called
// in connection order; a sink may unadvise itself or others while being
// called (their slots are skipped), and sinks advised during a call are
// first called by the next one.
#pragma once

#include "platform/com/KpVariant.h"

#include <QList>
#include <vector>

struct IConnectionPoint;
struct IConnectionPointContainer;

struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
    virtual HRESULT Next(ULONG count, CONNECTDATA* out, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** out) = 0;
};
KP_DECLARE_IID(IEnumConnections, "B196B287-BAB4-101A-B69C-00AA00341D07")

struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID* out) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) = 0;
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** out) = 0;
};
KP_DECLARE_IID(IConnectionPoint, "B196B286-BAB4-101A-B69C-00AA00341D07")

struct IEnumConnectionPoints : IUnknown {
    virtual HRESULT Next(ULONG count, IConnectionPoint** out, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** out) = 0;
};
KP_DECLARE_IID(IEnumConnectionPoints, "B196B285-BAB4-101A-B69C-00AA00341D07")

struct IConnectionPointContainer : IUnknown {
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) = 0;
    virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) = 0;
};
KP_DECLARE_IID(IConnectionPointContainer, "B196B284-BAB4-101A-B69C-00AA00341D07")

// OnChanged after a property changed; OnRequestEdit before: S_OK allows the
// change, S_FALSE refuses it.
struct IPropertyNotifySink : IUnknown {
    virtual HRESULT OnChanged(DISPID id) = 0;
    virtual HRESULT OnRequestEdit(DISPID id) = 0;
};
KP_DECLARE_IID(IPropertyNotifySink, "9BFBBC02-EFF1-101A-84ED-00AA00341D07")

namespace kp {

class ConnectionPointBase;

// The connection point of `iid` on an object (through its
// IConnectionPointContainer), or null.
ComPtr<IConnectionPoint> ConnectionPointOf(IUnknown* object, const IID& iid);

// IConnectionPointContainer of an object over the connection points that
// register with it; an interface map entry of kp::ComObject.
class ConnectionPointContainerImpl : public IConnectionPointContainer {
public:
    using KpImplementedInterface = IConnectionPointContainer;

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override;
    HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) override;

    // The connection point for the outgoing interface, or null.
    ConnectionPointBase* connectionPoint(const IID& iid) const;

protected:
    ConnectionPointContainerImpl() = default;
    ~ConnectionPointContainerImpl() = default;

private:
    friend class ConnectionPointBase;
    // The registered points in registration order, linked through the
    // points themselves, so that an object's construction allocates nothing
    // for them.
    ConnectionPointBase* m_firstPoint = nullptr;
};

// One outgoing interface and its sinks.
class ConnectionPointBase : public IConnectionPoint {
public:
    // Registers with the container, after the points registered before it
    // (inline: an object's construction stores its members only).
    ConnectionPointBase(ConnectionPointContainerImpl* container, const IID& iid)
        : m_container(container), m_iid(iid) {
        if (!m_container) return;
        ConnectionPointBase** last = &m_container->m_firstPoint;
        while (*last) last = &(*last)->m_nextPoint;
        *last = this;
    }
    ~ConnectionPointBase();
    ConnectionPointBase(const ConnectionPointBase&) = delete;
    ConnectionPointBase& operator=(const ConnectionPointBase&) = delete;

    // Shares the reference count of the object that holds it.
    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetConnectionInterface(IID* out) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override;
    // The sink is asked for the outgoing interface and held; cookies start
    // at 1 and are never reused by this point.
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections** out) override;

    const IID& connectionIid() const { return m_iid; }
    // Sinks connected now.
    int sinkCount() const;
    // Drops every sink (when the object closes).
    void unadviseAll();

protected:
    // Calls f with each sink's interface pointer (as returned for the
    // outgoing interface), holding a reference on the sink for its call and
    // on the object for the whole round, so a sink may release either.
    template <class F>
    void eachSink(F&& f) {
        if (m_slots.empty()) return;
        IUnknown* keep = m_container;
        if (keep) keep->AddRef();
        ++m_firing;
        const size_t count = m_slots.size();
        for (size_t i = 0; i < count && i < m_slots.size(); ++i) {
            void* sink = m_slots[i].sink;
            if (!sink) continue;
            IUnknown* unknown = static_cast<IUnknown*>(sink);
            unknown->AddRef();
            const bool goOn = f(sink);
            unknown->Release();
            if (!goOn) break;
        }
        if (--m_firing == 0) compact();
        if (keep) keep->Release(); // may destroy the object and this point with it
    }

private:
    friend class ConnectionPointContainerImpl;
    struct Slot {
        DWORD cookie;
        void* sink; // the outgoing interface; null once unadvised
    };
    void compact();

    ConnectionPointContainerImpl* m_container;
    ConnectionPointBase* m_nextPoint = nullptr;  // the container's next registered point
    IID m_iid;
    std::vector<Slot> m_slots;
    DWORD m_nextCookie = 1;
    int m_firing = 0;
};

// A connection point whose sinks implement Sink.
template <class Sink>
class ConnectionPoint : public ConnectionPointBase {
public:
    explicit ConnectionPoint(ConnectionPointContainerImpl* container, const IID& iid = iidOf<Sink>())
        : ConnectionPointBase(container, iid) {}

    // Calls f(Sink*) on every sink in connection order; a failing sink does
    // not stop the others. The result of the last call, S_OK when no sink.
    template <class F>
    HRESULT forEach(F&& f) {
        HRESULT last = S_OK;
        eachSink([&](void* sink) {
            last = f(static_cast<Sink*>(sink));
            return true;
        });
        return last;
    }
    // Like forEach, but stops at the first call for which stop(result) holds
    // and answers that result.
    template <class F, class Stop>
    HRESULT forEachUntil(F&& f, Stop&& stop) {
        HRESULT last = S_OK;
        eachSink([&](void* sink) {
            last = f(static_cast<Sink*>(sink));
            return !stop(last);
        });
        return last;
    }
};

// IPropertyNotifySink sinks and the change protocol.
class PropertyNotifyConnectionPoint : public ConnectionPoint<IPropertyNotifySink> {
public:
    using ConnectionPoint::ConnectionPoint;

    // Asks every sink OnRequestEdit in turn: S_OK when all allow; S_FALSE as
    // soon as one answers S_FALSE or fails (the rest are not asked).
    HRESULT requestEdit(DISPID id);
    // Tells every sink OnChanged.
    void changed(DISPID id);
    // The whole protocol: requestEdit, then apply(), then changed when apply
    // succeeded. A refusal answers E_FAIL without calling apply; a failure of
    // apply is returned and no sink is told.
    template <class Apply>
    HRESULT notifyChange(DISPID id, Apply&& apply) {
        if (requestEdit(id) != S_OK) return E_FAIL;
        HRESULT hr = apply();
        if (SUCCEEDED(hr)) changed(id);
        return hr;
    }
};

// Sinks of a dispatch event interface: events are method calls through
// IDispatch::Invoke with the null interface id, the user default locale, no
// named arguments and no result.
class DispatchConnectionPoint : public ConnectionPoint<IDispatch> {
public:
    using ConnectionPoint::ConnectionPoint;

    // Fires to every sink with the arguments in their natural order (they
    // travel reversed). The result of the last call, S_OK when no sink.
    HRESULT fire(DISPID id, const QList<KpVariant>& args = {});
};

} // namespace kp
