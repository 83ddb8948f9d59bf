// The ten solids as maths items: made by name and by alias, their names,
// handle counts and scale flags, the writes with the notifications they
// send (and the values they refuse), and the property browsing the grid uses.
#include "interfaces/ItemTestSupport.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "plugins/mathematics/plane/KpPlaneItem.h"
#include "plugins/mathematics/shell/KpMathItemBuilder.h"
#include "plugins/mathematics/solids/items/KpMath3DSolids.h"
#include "helpers/KpHelperGeometry.h"
#include "helpers/KpHelperString.h"
#include "support/KpFakeApplication.h"

#include "tests/plugins/mathematics/solids/items/SolidItemSupport.h"
#include "support/TestOutput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

using kp::numerion::CreateMathItem;
using kp::solids::FindSolidClass;
using kp::solids::SolidClasses;

namespace {

using solidtest::makeItem;
using solidtest::objectOf;

// One item with the two sinks recording into one log.
template <class T>
struct Watched {
    // Everything depends on the item made first: objectOf gives null for a null item, so a test
    // that holds a Watched checks w.object before it writes. Both sinks get the address of the
    // same log, which puts property notifications and item events in one sequence whose order can
    // be compared.
    Watched() {
        item = makeItem(QString::fromUtf16(T::kTypeName));
        object = objectOf<T>(item.get());
        notify = kptest::RecordingNotifySink::create();
        notify->log = &log;
        events = kptest::RecordingEventSink::create();
        events->log = &log;
        advise(kp::iidOf<IPropertyNotifySink>(), notify.get());
        advise(kp::iidOf<_IKpItemEvents>(), events.get());
    }
    // The steps sit in a void method of their own because the ASSERT macros return without a
    // value, which a constructor does not allow. The cookie is not kept: the sinks are never
    // disconnected and stay advised for as long as the item lives.
    void advise(const IID& iid, IUnknown* sink) {
        auto container = kp::query<IConnectionPointContainer>(item.get());
        ASSERT_TRUE(container);
        kp::ComPtr<IConnectionPoint> point;
        ASSERT_EQ(container->FindConnectionPoint(iid, point.put()), S_OK);
        DWORD cookie = 0;
        ASSERT_EQ(point->Advise(sink, &cookie), S_OK);
    }
    // Declared first so that it is destroyed last: the item and both sinks go before the log they
    // write to. The sinks hold its address, so a Watched must stay where it was built and not be
    // copied.
    kptest::CallLog log;
    kp::ComPtr<IKpPrimitiveItem> item;
    T* object = nullptr;
    kp::ComPtr<kptest::RecordingNotifySink> notify;
    kp::ComPtr<kptest::RecordingEventSink> events;
};

// The channels go in as red, green, blue, alpha. With colour(1, 2, 3, 4) blue is 3, the value the
// write test then looks for through getb().
kp::ComPtr<IKpColor> colour(int r, int g, int b, int a) {
    kp::ComPtr<IKpColor> c;
    ValueManager().CreateValueInterface(c.putVoid(), kp::numerion::kValueColor);
    c->put_Red(r), c->put_Green(g), c->put_Blue(b), c->put_Alpha(a);
    return c;
}

} // namespace

TEST(solids_items, EveryNameAndAliasMakesItsClassAndOthersNothing) {
    // Type name, aliases, tool id, name string, handles, uniform scale.
    const struct {
        const char* type;
        std::initializer_list<const char*> aliases;
        uint32_t tool;
        const char* name;
        int32_t handles;
        bool uniform;
    } cases[] = {
        {"KpMath3DColumn", {"KpThreeDCylinder"}, 39925, "Cylinder", 3, false},
        {"KpMath3DCone", {"KpThreeDTaper"}, 39923, "Cone", 3, false},
        {"KpMath3DFrustumofCone", {"KpThreeDFrustumTaper"}, 39926, "Rotary-table", 4, false},
        {"KpMath3DPyramid", {"KpThreeDPyramid"}, 39924, "Pyramid", 4, false},
        {"KpMath3DPrism", {"KpThreeDCuboid", "KpThreeDPrism"}, 39927, "Cuboid", 4, false},
        {"KpMath3DCube", {"KpThreeDSquare"}, 39930, "Cube", 2, true},
        {"KpMath3DFrustumofPrism", {"KpThreeDFrustumPyramid"}, 39928, "Frustum pyramid", 4, false},
        {"KpMath3DSphere", {"KpThreeDSphere"}, 39921, "Sphere", 2, true},
        {"KpMath3DHalfSphere", {}, 39922, "Spherical crown", 3, true},
        {"KpMath3DIntersectantPlane", {"KpThreeDCrossPlanes"}, 39929, "Dihedral angle", 3, false},
    };
    // Ties the table above to the registered solids: adding a class without adding its row here
    // fails at once, before any row is tried.
    ASSERT_EQ(SolidClasses().size(), std::size(cases));
    int aliases = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const QString type = QString::fromLatin1(c.type);
        // The class table's row and the item builder's branch agree.
        const kp::numerion::MathClassRow* row = kp::numerion::FindMathClass(type);
        // Fatal, unlike most checks in this loop, because the row is dereferenced on the next
        // line.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->kind, kp::numerion::MathKind::Solid);
        // The lookup hands back a pointer to the name, so both sides are wrapped in QStringView to
        // compare the text and not the address.
        EXPECT_EQ(QStringView(kp::numerion::MathTypeOfBranch(c.tool)), QStringView(type));
        EXPECT_TRUE(kp::numerion::IsBranchAvailable(c.tool));
        for (const char* alias : c.aliases) {
            ++aliases;
            EXPECT_EQ(QStringView(kp::numerion::MathTypeOfName(QString::fromLatin1(alias))), QStringView(type)) << alias;
        }
        kp::ComPtr<IKpPrimitiveItem> item = makeItem(type);
        ASSERT_TRUE(item);
        QString text;
        EXPECT_EQ(item->get_Type(&text), S_OK);
        EXPECT_EQ(text, type);
        EXPECT_EQ(item->get_Name(&text), S_OK);
        EXPECT_EQ(text, QLatin1String(c.name));
        auto* art = dynamic_cast<CArtInnerObj*>(item.get());
        ASSERT_NE(art, nullptr);
        EXPECT_EQ(art->getControlCount(), c.handles);
        ItemFlagType flag = ItemFlagType(7);
        // S_FALSE is not a failure here: the flag is still written, as ItemFlagNormal. A null
        // output gets S_FALSE from every solid, even from the cube and the spheres, which answer
        // S_OK when there is somewhere to write.
        EXPECT_EQ(item->GetItemFlag(QString(), &flag), c.uniform ? S_OK : S_FALSE);
        EXPECT_EQ(flag, c.uniform ? ItemFlagUniformScale : ItemFlagNormal);
        EXPECT_EQ(item->GetItemFlag(QString(), nullptr), S_FALSE);
        // The dual interface answers by DISPID.
        EXPECT_TRUE(kp::query<IDispatch>(item.get()));
        EXPECT_TRUE(kp::query<IPerPropertyBrowsing2>(item.get()));
        EXPECT_TRUE(kp::query<ICategorizeProperties>(item.get()));
    }
    // The prism has two aliases, the half sphere none and the other eight one each: 2 + 0 + 8 =
    // 10. The count shows that the inner loop really ran over them.
    EXPECT_EQ(aliases, 10);
    // Names are exact.
    for (const char* name : {"kpmath3dcolumn", "KpMath3DColumn ", "KpThreeDHalfSphere", "CKpMath3DCube", ""}) {
        // Case, a trailing blank and a C++ class prefix each break the match. KpThreeDHalfSphere
        // follows the pattern of the other aliases, but the half sphere has none. Both lookups, by
        // registration and by alias, have to turn the name down.
        EXPECT_FALSE(kp::numerion::IsMathClassRegistered(QString::fromLatin1(name))) << name;
        EXPECT_EQ(kp::numerion::MathTypeOfName(QString::fromLatin1(name)), nullptr) << name;
    }
}

TEST(solids_items, TheMoveHandleGivesTheCreationPointTruncated) {
    kp::ComPtr<IKpPrimitiveItem> item = makeItem(QStringLiteral("KpMath3DColumn"));
    auto* column = objectOf<CKpMath3DColumn>(item.get());
    ASSERT_NE(column, nullptr);
    // The fractions tell truncation from the alternatives: 10.7 would round to 11, and -3.2 would
    // become -4 if it were floored. The expected pair is 10 and -3.
    column->m_originX = 10.7f;
    column->m_originY = -3.2f;
    int32_t x = 99, y = 99;
    column->getControlEvent(-1, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, -3);
    // Handle 0 is not answered by this call: the outputs keep the 77 they came with, so a caller
    // has to set them beforehand or not read them.
    x = y = 77;
    column->getControlEvent(0, &x, &y);
    EXPECT_EQ(x, 77);
    EXPECT_EQ(y, 77);
}

TEST(solids_items, WritesSendTheirNotificationsInOrderAndRefuseWhatTheyCannotTake) {
    Watched<CKpMath3DColumn> w;
    ASSERT_NE(w.object, nullptr);
    // Equal: nothing at all.
    EXPECT_EQ(w.object->PutInt(5201, 1), E_FAIL);
    EXPECT_TRUE(w.log.entries().isEmpty());
    // The new value 3 differs from the present 1, so the write goes through all its stages: the
    // sink is asked first, then told of the change, and the item event comes last.
    EXPECT_EQ(w.object->PutInt(5201, 3), S_OK);
    EXPECT_EQ(w.log.entries(), (QStringList{"OnRequestEdit 5201", "OnChanged 5201", "event 1"}));
    // A colour: no item event, taken twice.
    for (int i = 0; i < 2; ++i) {
        // Cleared in each round so that the second write is compared by itself. The same colour
        // again sends the full pair, since colours are not tested for equality as the integers
        // are.
        w.log.clear();
        EXPECT_EQ(w.object->PutColour(5206, colour(1, 2, 3, 4).get()), S_OK);
        EXPECT_EQ(w.log.entries(), (QStringList{"OnRequestEdit 5206", "OnChanged 5206"}));
    }
    EXPECT_EQ(w.object->m_solid.m_color->getb(), 3);
    // A null colour: S_OK, nothing copied.
    EXPECT_EQ(w.object->PutColour(5206, nullptr), S_OK);
    EXPECT_EQ(w.object->m_solid.m_color->getb(), 3);
    // The handle rule of b (above 5): 5 refused before anything is sent.
    w.log.clear();
    // The limit itself is refused and 6 is the smallest value taken. The check comes before the
    // request to the sink, so b keeps its 25 and the log stays empty.
    EXPECT_EQ(w.object->PutInt(5204, 5), E_INVALIDARG);
    EXPECT_EQ(w.object->m_solid.m_b, 25);
    EXPECT_TRUE(w.log.entries().isEmpty());
    EXPECT_EQ(w.object->PutInt(5204, 6), S_OK);
    EXPECT_EQ(w.object->m_solid.m_b, 6);
    // A veto, then frozen events.
    w.log.clear();
    w.notify->refuse = true;
    // A veto and an equal value both answer E_FAIL; only the log tells them apart. Here it holds
    // the request, while the equal write left it empty. There is no OnChanged and no event, and
    // the mode stays 0, so the question is asked before the value is stored.
    EXPECT_EQ(w.object->PutInt(5202, 2), E_FAIL);
    EXPECT_EQ(w.object->m_solid.m_mode, 0);
    EXPECT_EQ(w.log.entries(), (QStringList{"OnRequestEdit 5202"}));
    w.log.clear();
    // The sink is still set to refuse, yet the write succeeds: with events frozen it is not asked
    // at all. Freezing silences the two property notifications only, as the item event still
    // arrives. It stays on for the rest of this test, so the later flag write cannot be vetoed
    // either.
    w.object->FreezeEvents(true);
    EXPECT_EQ(w.object->PutInt(5202, 2), S_OK);
    EXPECT_EQ(w.object->m_solid.m_mode, 2);
    EXPECT_EQ(w.log.entries(), (QStringList{"event 1"}));
    // Flags: any non-zero value sets; the same state again is refused.
    EXPECT_EQ(w.object->PutFlag(5207, VARIANT_BOOL(5)), S_OK);
    EXPECT_EQ(w.object->m_solid.m_isFill, 1);
    EXPECT_EQ(w.object->PutFlag(5207, VARIANT_TRUE), E_FAIL);
    // Bad input: null outputs, unknown DISPIDs.
    EXPECT_EQ(w.object->GetInt(5203, nullptr), E_POINTER);
    EXPECT_EQ(w.object->PutInt(5299, 1), DISP_E_MEMBERNOTFOUND);
    // The DISPID is checked before the output pointer. 5207 is a flag and not a colour, so the
    // answer is DISP_E_MEMBERNOTFOUND and not the E_POINTER that a null output earns on a property
    // of the right kind.
    EXPECT_EQ(w.object->GetColour(5207, nullptr), DISP_E_MEMBERNOTFOUND);
}

TEST(solids_items, SphereHalfSphereAndFrustumRulesHold) {
    Watched<CKpMath3DSphere> sphere;
    ASSERT_NE(sphere.object, nullptr);
    EXPECT_EQ(sphere.object->PutInt(5203, 10), E_INVALIDARG); // r must exceed b (10)
    EXPECT_EQ(sphere.object->PutInt(5204, 50), E_INVALIDARG); // b must stay below r (50)
    EXPECT_EQ(sphere.object->m_solid.m_r, 50);
    EXPECT_EQ(sphere.object->m_solid.m_b, 10);
    EXPECT_TRUE(sphere.log.entries().isEmpty());
    EXPECT_EQ(sphere.object->PutInt(5203, 80), S_OK);
    EXPECT_EQ(sphere.object->m_solid.m_r, 80);

    Watched<CKpMath3DHalfSphere> half;
    ASSERT_NE(half.object, nullptr);
    // The height is set first because it limits b: 10 + 30 = 40 is accepted, while 10 + 45 = 55 is
    // refused and leaves b at 30.
    ASSERT_EQ(half.object->PutInt(5204, 10), S_OK); // h 10
    EXPECT_EQ(half.object->m_solid.m_h, 10);
    EXPECT_EQ(half.object->PutInt(5205, 30), S_OK);
    EXPECT_EQ(half.object->m_solid.m_b, 30);
    EXPECT_EQ(half.object->PutInt(5205, 45), E_INVALIDARG); // h + b would reach r
    EXPECT_EQ(half.object->m_solid.m_b, 30);

    Watched<CKpMath3DFrustumofPrism> frustum;
    ASSERT_NE(frustum.object, nullptr);
    const double bad[] = {0.5 /* the value it has */, 0.05, 2.5, std::nan(""), std::numeric_limits<double>::infinity()};
    const HRESULT answers[] = {E_FAIL, E_INVALIDARG, E_INVALIDARG, E_INVALIDARG, E_INVALIDARG};
    // The equal value gets E_FAIL and the other four E_INVALIDARG: 0.05 and 2.5 lie outside the
    // 0.1 to 2.0 that GetPropertyRange reports for 5219. NaN needs care, since every ordered
    // comparison with it is false and a test for "too low or too high" alone would let it in.
    for (size_t i = 0; i < std::size(bad); ++i) EXPECT_EQ(frustum.object->PutRatio(5219, bad[i]), answers[i]) << i;
    EXPECT_TRUE(frustum.log.entries().isEmpty());
    // Taken by value, so it keeps the old points when the ratio write rebuilds the item's list.
    const QList<QPointF> before = frustum.object->m_boundPoints;
    EXPECT_EQ(frustum.object->PutRatio(5219, 0.75), S_OK);
    EXPECT_EQ(frustum.object->m_solid.m_scale, 0.75);
    EXPECT_NE(frustum.object->m_boundPoints, before) << "the bounds are rebuilt";
    // The pyramid's height goes through the height handle, a and b are stored.
    Watched<CKpMath3DPyramid> pyramid;
    EXPECT_EQ(pyramid.object->PutInt(5205, 0), E_INVALIDARG);
    EXPECT_EQ(pyramid.object->PutInt(5205, 140), S_OK);
    EXPECT_EQ(pyramid.object->m_solid.m_mz, 140);
    EXPECT_EQ(pyramid.object->PutInt(5203, 60), S_OK);
    EXPECT_EQ(pyramid.object->m_solid.m_mw, 60);
}

TEST(solids_items, TheDualInterfaceReadsAndWritesByDispid) {
    kp::ComPtr<IKpPrimitiveItem> item = makeItem(QStringLiteral("KpMath3DIntersectantPlane"));
    kp::ComPtr<IDispatch> dispatch = kp::query<IDispatch>(item.get());
    ASSERT_TRUE(dispatch);
    const QString name = QStringLiteral("fill2");
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(GUID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    EXPECT_EQ(id, 5209);
    EXPECT_EQ(kp::putProperty(dispatch.get(), 5209, KpVariant::fromBool(VARIANT_TRUE)), S_OK);
    auto* planes = objectOf<CKpMath3DIntersectantPlane>(item.get());
    // VARIANT_TRUE went in as -1 and is stored as 1, the same reduction PutFlag makes.
    EXPECT_EQ(planes->m_solid.m_fill2, 1);
    // A point copy, truncated toward zero.
    kp::ComPtr<IKpPoint> at;
    ASSERT_EQ(ValueManager().CreateValueInterface(at.putVoid(), kp::numerion::kValuePoint), S_OK);
    // Both fractions are large so that only truncation fits: rounding would give -21 and 31, and
    // flooring would give -21 for x.
    at->put_X(-20.8f), at->put_Y(30.9f);
    EXPECT_EQ(planes->PutPoint(5203, at.get()), S_OK);
    EXPECT_EQ(planes->m_solid.m_pa->getx(), -20);
    EXPECT_EQ(planes->m_solid.m_pa->gety(), 30);
    // A null point behaves like a null colour: the answer is S_OK and the coordinates stay as they
    // were.
    EXPECT_EQ(planes->PutPoint(5203, nullptr), S_OK);
    EXPECT_EQ(planes->m_solid.m_pa->getx(), -20);
    DISPPARAMS none;
    KpVariant value;
    EXPECT_EQ(dispatch->Invoke(5299, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
}

TEST(solids_items, BrowsingAnswersPerClass) {
    kp::ComPtr<IKpPrimitiveItem> prism = makeItem(QStringLiteral("KpMath3DPrism"));
    kp::ComPtr<IKpPrimitiveItem> sphere = makeItem(QStringLiteral("KpMath3DSphere"));
    kp::ComPtr<IKpPrimitiveItem> cube = makeItem(QStringLiteral("KpMath3DCube"));
    kp::ComPtr<IKpPrimitiveItem> frustum = makeItem(QStringLiteral("KpMath3DFrustumofPrism"));
    // The returned smart pointer is a temporary that lives to the end of the full expression,
    // which is long enough for the one call made on it in each check.
    auto browse = [](IKpPrimitiveItem* i) { return kp::query<IPerPropertyBrowsing2>(i); };
    QString text;
    // Captions, with the appended digit.
    EXPECT_EQ(browse(prism.get())->GetPropertyDisplayName(5217, &text), S_OK);
    EXPECT_EQ(text, QStringLiteral("Fill color"));
    EXPECT_EQ(browse(sphere.get())->GetPropertyDisplayName(5205, &text), S_OK);
    EXPECT_EQ(text, QStringLiteral("Color1"));
    EXPECT_EQ(browse(prism.get())->GetPropertyDisplayName(5220, &text), E_FAIL);
    EXPECT_EQ(browse(prism.get())->GetPropertyDisplayName(5217, nullptr), E_POINTER);
    // Display strings: only the line mode has one.
    auto* p = objectOf<CKpMath3DPrism>(prism.get());
    // Written through the class object and read back through the browsing interface, as both
    // belong to one item. Mode 2 displays as 点, while the cube's list further down names the entry
    // with cookie 2 "Dot".
    ASSERT_EQ(p->PutInt(5202, 2), S_OK);
    EXPECT_EQ(browse(prism.get())->GetDisplayString(5202, &text), S_OK);
    EXPECT_EQ(text, QStringLiteral("点"));
    EXPECT_EQ(browse(prism.get())->GetDisplayString(5201, &text), S_FALSE);
    EXPECT_EQ(browse(prism.get())->GetDisplayString(5202, nullptr), E_POINTER);
    // Predefined entries: the four styles, cookies 0 to 3.
    CALPOLESTR strings;
    CADWORD cookies;
    EXPECT_EQ(browse(cube.get())->GetPredefinedStrings(5202, &strings, &cookies), S_OK);
    EXPECT_EQ(strings.elems, (QStringList{"Solid", "Dash", "Dot", "Dash dot"}));
    EXPECT_EQ(cookies.elems, (QList<DWORD>{0, 1, 2, 3}));
    EXPECT_EQ(browse(cube.get())->GetPredefinedStrings(5203, &strings, &cookies), E_NOTIMPL);
    EXPECT_EQ(browse(cube.get())->GetPredefinedStrings(5202, nullptr, &cookies), E_POINTER);
    KpVariant value;
    // The cookie is itself the value: 2 comes back as 2.
    EXPECT_EQ(browse(cube.get())->GetPredefinedValue(5201, 2, &value), S_OK);
    EXPECT_EQ(value.toInt32(), 2);
    EXPECT_EQ(browse(cube.get())->GetPredefinedValue(5202, 4, &value), E_INVALIDARG);
    // As an unsigned DWORD this is the largest cookie there is. A signed comparison against the
    // upper limit would take it for -1 and let it pass.
    EXPECT_EQ(browse(cube.get())->GetPredefinedValue(5202, DWORD(-1), &value), E_INVALIDARG);
    // Value objects: colours (and the planes' points) only.
    kp::ComPtr<IUnknown> fresh;
    EXPECT_EQ(browse(cube.get())->CreatePropertyValue(5215, fresh.put()), S_OK);
    EXPECT_TRUE(kp::query<IKpColor>(fresh.get()));
    EXPECT_EQ(browse(cube.get())->CreatePropertyValue(5216, fresh.put()), E_FAIL);
    kp::ComPtr<IKpPrimitiveItem> planes = makeItem(QStringLiteral("KpMath3DIntersectantPlane"));
    EXPECT_EQ(browse(planes.get())->CreatePropertyValue(5205, fresh.put()), S_OK);
    EXPECT_TRUE(kp::query<IKpPoint>(fresh.get()));
    // The range: the frustum's ratio only.
    double low = 0, high = 0;
    float step = 0;
    EXPECT_EQ(browse(frustum.get())->GetPropertyRange(5219, &low, &high, &step), S_OK);
    EXPECT_EQ(low, 0.1);
    EXPECT_EQ(high, 2.0);
    EXPECT_FLOAT_EQ(step, 0.1f);
    // Three different refusals: E_FAIL for a frustum property without a range, E_POINTER for null
    // outputs on the one that has it, and E_NOTIMPL from the cube, for which no range is answered.
    // The property is looked at before the outputs, or the null pointers here would show.
    EXPECT_EQ(browse(frustum.get())->GetPropertyRange(5209, &low, nullptr, nullptr), E_FAIL);
    EXPECT_EQ(browse(frustum.get())->GetPropertyRange(5219, nullptr, nullptr, nullptr), E_POINTER);
    EXPECT_EQ(browse(cube.get())->GetPropertyRange(5203, &low, &high, &step), E_NOTIMPL);
    // Pages: none for the table's properties.
    CLSID page;
    EXPECT_EQ(browse(cube.get())->MapPropertyToPage(5203, &page), kp::numerion::kNoPageAvailable);
    // A property that exists but has no page and a DISPID that does not exist get different
    // answers, so a caller can tell them apart.
    EXPECT_EQ(browse(cube.get())->MapPropertyToPage(5299, &page), E_INVALIDARG);
}

TEST(solids_items, TheExtraFacesShowOnlyWithTheExtendedHatch) {
    const struct {
        const char* name;
        bool host, present;
        const char* value;
        PROPCAT expected;
    } cases[] = {{"no host", false, false, "", -5},
                 {"switch absent", true, false, "", 0},
                 {"switch 0", true, true, "0", 0},
                 {"switch 1", true, true, "1", -5}};
    // Each round has its own application object, so a switch set in one row cannot carry over to
    // the next. "Switch absent" and "switch 0" must then give the same result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = kptest::FakeApplication::create();
        if (c.present) app->switches.insert(QStringLiteral("BO_MathMatics_ExtendHatch"), QString::fromLatin1(c.value));
        kp::plane::SetHostApplication(c.host ? app.get() : nullptr);
        // Each entry is the type, the DISPID that follows the switch and one that is always in
        // category -5. The numbers are per class: 5209 follows the switch on the cone and the
        // frustum, but on the prism it is 5218.
        for (const auto& [type, hidden, shown] : {std::tuple{"KpMath3DCube", 5207, 5205},
                                                  std::tuple{"KpMath3DCone", 5209, 5207},
                                                  std::tuple{"KpMath3DPrism", 5218, 5208},
                                                  std::tuple{"KpMath3DFrustumofPrism", 5209, 5219}}) {
            kp::ComPtr<IKpPrimitiveItem> item = makeItem(QString::fromLatin1(type));
            auto categories = kp::query<ICategorizeProperties>(item.get());
            ASSERT_TRUE(categories) << type;
            PROPCAT category = 99;
            EXPECT_EQ(categories->MapPropertyToCategory(hidden, &category), S_OK) << type;
            EXPECT_EQ(category, c.expected) << type;
            EXPECT_EQ(categories->MapPropertyToCategory(shown, &category), S_OK) << type;
            EXPECT_EQ(category, -5) << type;
            EXPECT_EQ(categories->MapPropertyToCategory(4001, &category), S_OK);
            EXPECT_EQ(category, -4);
            EXPECT_EQ(categories->MapPropertyToCategory(100, &category), E_FAIL);
        }
        // The art follows the same switch at every use.
        kp::ComPtr<IKpPrimitiveItem> cube = makeItem(QStringLiteral("KpMath3DCube"));
        // Without a host the two answers part: the property is listed under -5, yet the art
        // reports the hatch as off. Only the "switch 1" row gives true.
        EXPECT_EQ(objectOf<CKpMath3DCube>(cube.get())->ExtendHatchOn(), c.expected == -5 && c.host);
        // The host is shared by the whole process and app ends with this round, so the pointer is
        // taken back before the object goes and before other tests run.
        kp::plane::SetHostApplication(nullptr);
    }
}

TEST(solids_items, EverySolidPaintsThroughTheItem) {
    // All ten side by side, as a teacher sees them (in the test output folder).
    QImage sheet(5 * 240, 2 * 240, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    int n = 0;
    for (const kp::solids::SolidClass& c : SolidClasses()) {
        const QString type = QString::fromUtf16(c.typeName);
        SCOPED_TRACE(type.toStdString());
        kp::ComPtr<IKpPrimitiveItem> item = makeItem(type);
        auto* art = dynamic_cast<CArtInnerObj*>(item.get());
        ASSERT_NE(art, nullptr);
        art->setControlEvent(CArtInnerObj::HandleCenter, 100, 120);
        art->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
        QImage image(240, 240, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels are read; an image should not be
            // used while a painter is still active on it.
            QPainter painter(&image);
            EXPECT_EQ(item->PerformItemPaint(&painter, 0, 0, 240, 240), S_OK);
        }
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 200;
        // White has a grey value of 255 and counts as no ink, so an item that paints nothing ends
        // at 0 and fails.
        EXPECT_GT(ink, 100);
        {
            QPainter painter(&sheet);
            // Five to a row: the eighth solid, n = 7, lands in column 2 of row 1, at (480, 240).
            // The sheet of 1200 by 480 holds exactly ten.
            painter.drawImage((n % 5) * 240, (n / 5) * 240, image);
            ++n;
        }
        float x = 0, y = 0, w = 0, h = 0;
        EXPECT_EQ(item->GetBoundingBox(&x, &y, &w, &h), S_OK);
        EXPECT_GT(w, 20);
        EXPECT_GT(h, 20);
    }
    // Only for looking at; the result of the save is not checked.
    sheet.save(kptest::testOutputFile(QStringLiteral("solid-items.png")));
}

// The sphere's centre dot keeps its size when the item is zoomed: its region
// is painted through a matrix of its own (the item's placement without the
// zoom), the other regions through the item matrix.
TEST(solids_items, TheSphereCentreDotDoesNotZoom) {
    kp::ComPtr<IKpPrimitiveItem> item = makeItem(QStringLiteral("KpMath3DSphere"));
    auto* sphere = objectOf<CKpMath3DSphere>(item.get());
    ASSERT_NE(sphere, nullptr);
    sphere->setControlEvent(CArtInnerObj::HandleCenter, 200, 200);
    sphere->setControlEvent(CArtInnerObj::HandleRotateCenter, 0, 0);
    auto transform = kp::query<IKpTransform>(item.get());
    ASSERT_TRUE(transform);
    // Scaled by 3 about (200, 200), the point where the sphere was just placed, so its centre
    // stays there and the pixel positions below can be worked out from it.
    ASSERT_EQ(transform->Scale(200, 200, 3, 3, 0), S_OK);
    QImage image(400, 400, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        ASSERT_EQ(item->PerformItemPaint(&painter, 0, 0, 400, 400), S_OK);
    }
    // The equator lies 30 pixels above and below the centre: near the centre
    // only the dot is drawn, radius 2 (a zoomed dot would have radius 6).
    int ink = 0;
    // A window of 17 by 17 pixels around the centre. It reaches 8 pixels out, well short of the
    // equator at 30.
    for (int y = 192; y <= 208; ++y)
        for (int x = 192; x <= 208; ++x) ink += qGray(image.pixel(x, y)) < 160;
    EXPECT_GT(ink, 4);
    // A dot of radius 2 covers about 13 pixels and one of radius 6 about 113, so the limit of 40
    // separates them with room for smoothed edges.
    EXPECT_LT(ink, 40);
    // The sphere itself is zoomed: its outline reaches 150 pixels out.
    int far = 0;
    // The radius of 50 becomes 150, which puts the left edge at x = 200 - 150 = 50 on the centre
    // row. The scan covers ten pixels on either side.
    for (int x = 40; x < 60; ++x) far += qGray(image.pixel(x, 200)) < 200;
    EXPECT_GT(far, 0);
}

// The two routines the solids share with the multi-surface solids.
TEST(solids_items, PointListsAreReadInPairs) {
    const struct {
        const char* text;
        QList<QPointF> points;
    } cases[] = {
        {"1.5,2,3,4", {{1.5, 2}, {3, 4}}},
        {"1,2,3", {{1, 2}, {3, 0}}},                   // an odd count: y = 0 for the last
        {"", {}},
        {",,1,,2,", {{1, 2}}},                         // empty pieces skipped
        {"x,2, 7.25abc,-1e1", {{0, 2}, {7.25, -10}}}, // junk reads 0, a leading number is taken
    };
    for (const auto& c : cases) {
        // Starts with a point in it to show that the parser replaces the list.
        // PolylineIntersections, tested below, adds to what it is given.
        QList<QPointF> list{{9, 9}};
        KpHelperString::ParsePointList(QString::fromLatin1(c.text), list);
        EXPECT_EQ(list, c.points) << c.text;
    }
    // A million numbers: half a million points.
    QString many;
    many.reserve(2000000);
    // Each "1," is two characters, which gives the reserve of 2,000,000. The last comma leaves an
    // empty piece that is skipped, so no extra point appears.
    for (int i = 0; i < 1000000; ++i) many += QStringLiteral("1,");
    QList<QPointF> list;
    KpHelperString::ParsePointList(many, list);
    EXPECT_EQ(list.size(), 500000);
}

TEST(solids_items, PolylineCrossingsComeInOrderAlongTheFirst) {
    // Two segments that meet at (10, 0). A parameter is the segment's index plus the fraction
    // along it: (5, 0) is 0.5. The shared vertex is 1.0 seen from either side, 0 + 1 or 1 + 0, and
    // is reported twice.
    const QList<QPointF> corner{{0, 0}, {10, 0}, {10, 10}};
    const struct {
        const char* name;
        QList<QPointF> second;
        QList<float> params;
        QList<QPointF> points;
    } cases[] = {
        {"one crossing", {{5, -5}, {5, 5}}, {0.5f}, {{5, 0}}},
        {"parallel", {{0, -1}, {10, -1}}, {}, {}},
        {"at the inner vertex, from both segments", {{5, -5}, {15, 5}}, {1.0f, 1.0f}, {{10, 0}, {10, 0}}},
        {"two on one segment, sorted", {{8, -1}, {8, 1}, {2, 1}, {2, -1}}, {0.2f, 0.8f}, {{2, 0}, {8, 0}}},
        {"a single point", {{5, 5}}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<float> params;
        QList<QPointF> points;
        // In the "two on one segment" case the second line meets x = 8 before x = 2, yet 0.2 has
        // to come before 0.8: the order follows the first polyline and not the second.
        EXPECT_EQ(KpHelperGeometry::PolylineIntersections(corner, c.second, params, points), !c.params.isEmpty());
        // Fatal because the loop below indexes the expected lists by the actual size.
        ASSERT_EQ(params.size(), c.params.size());
        for (qsizetype i = 0; i < params.size(); ++i) {
            EXPECT_NEAR(params[i], c.params[i], 1e-5);
            EXPECT_NEAR(points[i].x(), c.points[i].x(), 1e-4);
            EXPECT_NEAR(points[i].y(), c.points[i].y(), 1e-4);
        }
    }
    // Appended to what the caller had: true even without a new crossing.
    QList<float> params{7};
    QList<QPointF> points{{1, 1}};
    // The result says whether the lists hold anything after the call, not whether this call found
    // a crossing. A caller who wants the latter has to pass empty lists.
    EXPECT_TRUE(KpHelperGeometry::PolylineIntersections(corner, {{0, -1}, {10, -1}}, params, points));
    EXPECT_EQ(params.size(), 1);
}
