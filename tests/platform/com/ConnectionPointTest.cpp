/*
 * Checks how connection points register with their object, hold and release sinks, and call them.
 * The source owns two points as members and routes its width setter through the property-notify
 * one, so requests, the change itself and the announcements appear as one ordered list. Source and
 * property sinks append to the list owned by the fixture through a raw pointer they do not check,
 * so it has to be set before the first call. A property sink can also run a callback in the middle
 * of a call, which lets a test alter the connections or drop the source while a round is under
 * way.
 */
#include "platform/com/KpConnectionPoint.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"

#include "VariantPrinter.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

struct ITestSource : IUnknown {
    virtual HRESULT put_Width(int32_t width) = 0;
};
struct ITestEvents; // a dispatch event interface: only its identifier exists

} // namespace

KP_DECLARE_IID(ITestSource, "6D7B1C20-3A41-4B0E-9F11-0A1B2C3D4E30")
KP_DECLARE_IID(ITestEvents, "6D7B1C20-3A41-4B0E-9F11-0A1B2C3D4E31")

namespace {

class CTestSource : public kp::ComObject<CTestSource, ITestSource, kp::ConnectionPointContainerImpl> {
public:
    // Members are initialised in declaration order, and the container lists points in the order
    // they registered. Swapping these two lines would therefore turn the expected "notify",
    // "events" around.
    kp::PropertyNotifyConnectionPoint propertyNotify{this};
    kp::DispatchConnectionPoint events{this, kp::iidOf<ITestEvents>()};

    HRESULT put_Width(int32_t w) override {
        // The lambda runs only once the sinks have agreed, and its HRESULT decides whether the
        // change is announced. "apply" is logged before the range check, so the log still shows
        // that a rejected width such as -1 got this far.
        return propertyNotify.notifyChange(4000, [&] {
            log->append(QStringLiteral("apply"));
            if (w < 0) return E_INVALIDARG;
            width = w;
            return S_OK;
        });
    }
    int32_t width = 0;
    QStringList* log = nullptr;
};

// Records the calls it gets and answers OnRequestEdit as told; may act during a call.
class CTestSink : public kp::ComObject<CTestSink, IPropertyNotifySink> {
public:
    HRESULT OnChanged(DISPID id) override {
        // The entry is written before the callback runs, so the log keeps the order of calls even
        // when the callback disconnects this sink.
        log->append(name + QStringLiteral(":changed ") + QString::number(id));
        if (onCall) onCall();
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID id) override {
        log->append(name + QStringLiteral(":request ") + QString::number(id));
        if (onCall) onCall();
        // S_OK agrees to the change; S_FALSE or a failure code refuses it and ends the asking.
        return answer;
    }
    QString name;
    QStringList* log = nullptr;
    HRESULT answer = S_OK;
    std::function<void()> onCall;
};

// Receives ITestEvents through IDispatch; adds 1 to a by-reference float argument.
class CEventSink : public kp::ComObject<CEventSink, kp::DispatchImpl<CEventSink>> {
public:
    static const kp::DispatchTable<CEventSink>& dispatchTable() {
        // Built on the first call and shared by all sinks of this class. The identifiers 1 and 2
        // are the ones the tests pass to events.fire.
        static const auto table = kp::DispatchTable<CEventSink>()
                                      .method(1, u"OnItemChanged", &CEventSink::OnItemChanged)
                                      .method(2, u"OnQueryCenter", &CEventSink::OnQueryCenter);
        return table;
    }
    // ITestEvents is only declared, so there is no such base to cast to; the sink answers its
    // identifier with its IDispatch pointer instead. The AddRef is the reference the caller of a
    // successful query has to release.
    HRESULT queryInterfaceFallback(const IID& iid, void** out) {
        if (iid != kp::iidOf<ITestEvents>()) return E_NOINTERFACE;
        AddRef();
        *out = static_cast<IDispatch*>(this);
        return S_OK;
    }
    HRESULT OnItemChanged(const QString& what, int32_t index) {
        calls.append(what + QString::number(index));
        return S_OK;
    }
    HRESULT OnQueryCenter(IUnknown* item, float* x) {
        // The old value is logged before the addition, which shows what the previous sink left
        // behind: called with 10 it logs "center 10" and leaves 11. The write happens even when
        // the sink is set to return a failure.
        calls.append(QStringLiteral("center ") + QString::number(*x) + (item ? QStringLiteral(" item") : QString()));
        *x += 1;
        return result;
    }
    QStringList calls;
    HRESULT result = S_OK;
};

class ConnectionPointTest : public ::testing::Test {
protected:
    void SetUp() override {
        source = CTestSource::create();
        ASSERT_TRUE(source);
        source->log = &log;
    }
    kp::ComPtr<CTestSink> sink(const char* name, HRESULT answer = S_OK) {
        auto s = CTestSink::create();
        s->name = QString::fromLatin1(name);
        s->log = &log;
        s->answer = answer;
        return s;
    }
    DWORD advise(IUnknown* s) {
        DWORD cookie = 0;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // cannot stand in a function that returns the cookie.
        EXPECT_EQ(source->propertyNotify.Advise(s, &cookie), S_OK);
        return cookie;
    }
    // Declared before the source so that it is destroyed after it; the source and the sinks it
    // still holds keep a raw pointer to this list.
    QStringList log;
    kp::ComPtr<CTestSource> source;
};

// Makes the upcast go through the IPropertyNotifySink base, so that the address can be compared
// with the pUnk a connection reports.
IUnknown* unknownOf(IPropertyNotifySink* p) { return p; }

TEST_F(ConnectionPointTest, ContainerFindsItsPointsByInterface) {
    auto container = source.as<IConnectionPointContainer>();
    ASSERT_TRUE(container);
    kp::ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(kp::iidOf<IPropertyNotifySink>(), point.put()), S_OK);
    // The point is a member of the source, not an object of its own, so the very address of the
    // member is expected.
    EXPECT_EQ(point.get(), static_cast<IConnectionPoint*>(&source->propertyNotify));
    IID iid = GUID_NULL;
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, kp::iidOf<IPropertyNotifySink>());
    kp::ComPtr<IConnectionPointContainer> back;
    EXPECT_EQ(point->GetConnectionPointContainer(back.put()), S_OK);
    EXPECT_EQ(back.get(), container.get());
    // The point's references count on its object.
    const ULONG refs = source->refCount();
    // A member cannot outlive the object around it, so a reference taken on the point has to keep
    // the whole source alive.
    point->AddRef();
    EXPECT_EQ(source->refCount(), refs + 1);
    point->Release();

    ASSERT_EQ(container->FindConnectionPoint(kp::iidOf<ITestEvents>(), point.put()), S_OK);
    EXPECT_EQ(point.get(), static_cast<IConnectionPoint*>(&source->events));
    // The pointer still held the event point before this call; after a failed search it has to be
    // empty, not left on the old point.
    EXPECT_EQ(container->FindConnectionPoint(kp::iidOf<IDispatch>(), point.put()), CONNECT_E_NOCONNECTION);
    EXPECT_FALSE(point);

    kp::ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(points.put()), S_OK);
    IConnectionPoint* all[3] = {};
    ULONG fetched = 0;
    // Asks for one more than exists: S_FALSE reports the short count, and the two points that were
    // fetched each carry a reference to release.
    EXPECT_EQ(points->Next(3, all, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    for (ULONG i = 0; i < fetched; ++i) all[i]->Release();
}

TEST_F(ConnectionPointTest, AdviseHoldsTheSinkUntilUnadvise) {
    auto a = sink("A");
    auto b = sink("B");
    const ULONG refs = a->refCount();
    DWORD ca = advise(a.get());
    DWORD cb = advise(b.get());
    EXPECT_NE(ca, 0u);
    EXPECT_NE(cb, 0u);
    EXPECT_NE(ca, cb);
    EXPECT_EQ(a->refCount(), refs + 1);
    EXPECT_EQ(source->propertyNotify.sinkCount(), 2);

    kp::ComPtr<IEnumConnections> connections;
    ASSERT_EQ(source->propertyNotify.EnumConnections(connections.put()), S_OK);
    CONNECTDATA data[2] = {};
    ULONG fetched = 0;
    EXPECT_EQ(connections->Next(2, data, &fetched), S_OK);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(data[0].dwCookie, ca);
    EXPECT_EQ(data[1].pUnk, unknownOf(b.get()));
    // Each entry fetched carries its own reference. These and the enumerator go before the count
    // is read again, since one left over would spoil the comparison with refs after Unadvise.
    for (CONNECTDATA& d : data) d.pUnk->Release();
    connections = nullptr;

    EXPECT_EQ(source->propertyNotify.Unadvise(ca), S_OK);
    EXPECT_EQ(a->refCount(), refs);
    // A cookie works once; 0 and a number never handed out get the same answer as a used one.
    EXPECT_EQ(source->propertyNotify.Unadvise(ca), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(source->propertyNotify.Unadvise(0), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(source->propertyNotify.Unadvise(999), CONNECT_E_NOCONNECTION);
    // A new connection never gets an earlier cookie.
    EXPECT_GT(advise(a.get()), cb);

    // A sink without the outgoing interface cannot connect.
    auto wrongSink = CEventSink::create();
    // Starts at a value other than zero, so that the zero below proves a refused Advise writes the
    // cookie.
    DWORD cookie = 7;
    EXPECT_EQ(source->propertyNotify.Advise(wrongSink.as<IUnknown>().get(), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(source->propertyNotify.Advise(nullptr, &cookie), E_POINTER);
    EXPECT_EQ(source->propertyNotify.Advise(a.get(), nullptr), E_POINTER);

    // Sinks still connected are released with their object.
    const ULONG bRefs = b->refCount();
    // B was never unadvised, so the source still holds one reference to it and has to give back
    // exactly that one.
    source = nullptr;
    EXPECT_EQ(b->refCount(), bRefs - 1);
}

TEST_F(ConnectionPointTest, ChangeIsAskedOfEverySinkThenAnnounced) {
    auto a = sink("A");
    auto b = sink("B");
    advise(a.get());
    advise(b.get());
    EXPECT_EQ(source->put_Width(5), S_OK);
    EXPECT_EQ(source->width, 5);
    EXPECT_EQ(log, (QStringList{"A:request 4000", "B:request 4000", "apply", "A:changed 4000", "B:changed 4000"}));

    // A failing change is not announced.
    log.clear();
    // Both sinks agree, then the setter itself rejects -1. Its code comes back unchanged, and the
    // sinks that were asked hear nothing more.
    EXPECT_EQ(source->put_Width(-1), E_INVALIDARG);
    EXPECT_EQ(log, (QStringList{"A:request 4000", "B:request 4000", "apply"}));
}

TEST_F(ConnectionPointTest, OneRefusingSinkStopsTheChange) {
    struct Case {
        HRESULT answer;
        const char* why;
    };
    for (const Case& c : {Case{S_FALSE, "refusal"}, Case{E_UNEXPECTED, "failure"}}) {
        // A new source for each case, because the sinks of the case before would otherwise still
        // be connected and be asked first.
        source = CTestSource::create();
        source->log = &log;
        log.clear();
        auto a = sink("A");
        auto b = sink("B", c.answer);
        auto later = sink("C");
        advise(a.get());
        advise(b.get());
        advise(later.get());
        // Whether B answers S_FALSE or E_UNEXPECTED, the setter reports E_FAIL; the sink's own
        // code is not passed on.
        EXPECT_EQ(source->put_Width(9), E_FAIL) << c.why;
        EXPECT_EQ(source->width, 0) << c.why;
        EXPECT_EQ(log, (QStringList{"A:request 4000", "B:request 4000"}))
            << c.why << ": later sinks are not asked, nothing applied or announced";
    }
    log.clear();
    // The source of the last case still holds its sinks. B answers E_UNEXPECTED there, yet
    // requestEdit reports the plain refusal S_FALSE.
    EXPECT_EQ(source->propertyNotify.requestEdit(1), S_FALSE);
}

TEST_F(ConnectionPointTest, SinksMayUnadviseAndAdviseDuringAFire) {
    auto a = sink("A");
    auto b = sink("B");
    auto c = sink("C");
    auto d = sink("D");
    DWORD ca = advise(a.get());
    advise(b.get());
    DWORD cc = advise(c.get());
    // A takes itself and C off while being called; B advises D.
    a->onCall = [&] {
        source->propertyNotify.Unadvise(ca);
        source->propertyNotify.Unadvise(cc);
        // Clearing the callback destroys the lambda that is running, together with its captures,
        // so this has to be its last statement.
        a->onCall = nullptr;
    };
    b->onCall = [&] {
        advise(d.get());
        b->onCall = nullptr;
    };
    source->propertyNotify.changed(1);
    // C was connected when the round began but is skipped once removed, while D, added during the
    // round, waits for the next one.
    EXPECT_EQ(log, (QStringList{"A:changed 1", "B:changed 1"}));
    log.clear();
    source->propertyNotify.changed(2);
    EXPECT_EQ(log, (QStringList{"B:changed 2", "D:changed 2"}));
    EXPECT_EQ(source->propertyNotify.sinkCount(), 2);
}

TEST_F(ConnectionPointTest, SinkReleasedDuringAFireStaysAliveForItsCall) {
    auto a = sink("A");
    DWORD ca = advise(a.get());
    auto* raw = a.get();
    a = nullptr; // only the connection holds it now
    // Unadvise drops the last lasting reference while OnChanged and this callback are still
    // running, so the point has to hold one of its own until the call returns.
    raw->onCall = [&] { source->propertyNotify.Unadvise(ca); };
    source->propertyNotify.changed(3);
    EXPECT_EQ(log, QStringList{"A:changed 3"});
    EXPECT_EQ(source->propertyNotify.sinkCount(), 0);
}

TEST_F(ConnectionPointTest, SinkMayDropTheLastReferenceToTheSourceDuringAFire) {
    auto a = sink("A");
    auto b = sink("B");
    advise(a.get());
    advise(b.get());
    // The callback empties the fixture's pointer, so the call goes through a raw one. It must not
    // be used after changed() returns, when the source may be gone.
    CTestSource* raw = source.get();
    a->onCall = [&] { source = nullptr; };
    raw->propertyNotify.changed(7);
    EXPECT_FALSE(source);
    EXPECT_EQ(log, (QStringList{"A:changed 7", "B:changed 7"})) << "the round ends before the source goes";
}

TEST_F(ConnectionPointTest, DispatchEventsReachEverySinkInOrder) {
    EXPECT_EQ(source->events.fire(1, {KpVariant(QStringLiteral("none")), KpVariant(int32_t(0))}), S_OK)
        << "no sink: S_OK";
    auto first = CEventSink::create();
    auto second = CEventSink::create();
    DWORD cookie = 0;
    ASSERT_EQ(source->events.Advise(first.as<IUnknown>().get(), &cookie), S_OK);
    ASSERT_EQ(source->events.Advise(second.as<IUnknown>().get(), &cookie), S_OK);

    // Arguments are given in call order, text and then index, so each sink records "slide"
    // followed by 3.
    EXPECT_EQ(source->events.fire(1, {KpVariant(QStringLiteral("slide")), KpVariant(int32_t(3))}), S_OK);
    EXPECT_EQ(first->calls, QStringList{"slide3"});
    EXPECT_EQ(second->calls, QStringList{"slide3"});

    // By-reference arguments: each sink sees what the ones before it wrote;
    // a failing sink does not stop the others and the last result is returned.
    float x = 10;
    first->result = E_FAIL;
    second->result = S_FALSE;
    // x goes 10, 11, 12 as the two sinks are called in turn. The E_FAIL of the first is passed
    // over in favour of the S_FALSE of the last.
    EXPECT_EQ(source->events.fire(2, {KpVariant(source.as<IUnknown>().get()), KpVariant::byRef(VT_R4, &x)}), S_FALSE);
    EXPECT_EQ(first->calls.last(), QStringLiteral("center 10 item"));
    EXPECT_EQ(second->calls.last(), QStringLiteral("center 11 item"));
    EXPECT_EQ(x, 12.0f);
}

// Points come and go with the object's members; the container answers the
// ones alive, in the order they registered, whichever went away.
TEST_F(ConnectionPointTest, ContainerListsTheLivingPointsInRegistrationOrder) {
    auto container = source.as<IConnectionPointContainer>();
    ASSERT_TRUE(container);
    auto names = [&] {
        QStringList found;
        kp::ComPtr<IEnumConnectionPoints> points;
        EXPECT_EQ(container->EnumConnectionPoints(points.put()), S_OK);
        IConnectionPoint* point = nullptr;
        // COM lets the fetched count be null when exactly one element is asked for; the loop ends
        // at the first answer other than S_OK.
        while (points->Next(1, &point, nullptr) == S_OK) {
            IID iid = GUID_NULL;
            point->GetConnectionInterface(&iid);
            found << (iid == kp::iidOf<IPropertyNotifySink>() ? QStringLiteral("notify")
                      : iid == kp::iidOf<ITestEvents>()       ? QStringLiteral("events")
                      : iid == kp::iidOf<IDispatch>()         ? QStringLiteral("dispatch")
                                                              : QStringLiteral("other"));
            point->Release();
        }
        return found;
    };
    EXPECT_EQ(names(), (QStringList{"notify", "events"}));
    {
        // Points made outside the class join the same container on construction and leave it on
        // destruction, which lets the test remove them in any order it likes.
        auto third = std::make_unique<kp::DispatchConnectionPoint>(source.get(), kp::iidOf<IDispatch>());
        auto fourth = std::make_unique<kp::PropertyNotifyConnectionPoint>(source.get(), kp::iidOf<ITestSource>());
        EXPECT_EQ(names(), (QStringList{"notify", "events", "dispatch", "other"}));
        kp::ComPtr<IConnectionPoint> found;
        EXPECT_EQ(container->FindConnectionPoint(kp::iidOf<ITestSource>(), found.put()), S_OK);
        EXPECT_EQ(found.get(), static_cast<IConnectionPoint*>(fourth.get()));
        // This pointer refers into fourth, so it has to let go while that point still exists.
        found.reset();
        third.reset();  // one in the middle goes first
        EXPECT_EQ(names(), (QStringList{"notify", "events", "other"}));
        EXPECT_EQ(container->FindConnectionPoint(kp::iidOf<IDispatch>(), found.put()), CONNECT_E_NOCONNECTION);
        // Same identifier as the point just removed, but it goes to the end of the list and does
        // not take over the free place.
        auto fifth = std::make_unique<kp::DispatchConnectionPoint>(source.get(), kp::iidOf<IDispatch>());
        EXPECT_EQ(names(), (QStringList{"notify", "events", "other", "dispatch"}));
        fourth.reset();
        EXPECT_EQ(names(), (QStringList{"notify", "events", "dispatch"}));
    }
    EXPECT_EQ(names(), (QStringList{"notify", "events"}));
    kp::ComPtr<IConnectionPoint> events;
    EXPECT_EQ(container->FindConnectionPoint(kp::iidOf<ITestEvents>(), events.put()), S_OK);
    EXPECT_EQ(events.get(), static_cast<IConnectionPoint*>(&source->events));
}

} // namespace
