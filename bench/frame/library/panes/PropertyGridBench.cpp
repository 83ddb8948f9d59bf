// Rebuilding the property grid of an object of 200 properties (reals with a
// slider, integers with a slider, texts, check boxes and a predefined list):
// the goal is one rebuild within 20 ms, and 50 rebuilds in a row (as a run of
// change notifications causes) within 1 s.
#include "bench/support/BenchApp.h"
#include "frame/library/panes/PanePropertyGrid.h"
#include "interfaces/KpPropertyBrowsing.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"

#include <QApplication>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

// Measures how fast the property grid rebuilds itself from an object that describes all its
// properties at run time. The object numbers them from 5000 on, and type, value, category and
// choices are all computed from that number, so its answers agree without any stored state. One
// benchmark times single rebuilds of a hidden grid, the other 50 rebuilds of a visible one
// followed by one round of events. In both, the object is set before the loop, so only the
// refreshing is timed.
constexpr int kProperties = 200;

// The types repeat every six properties: 0 is VT_R4, 5 is VT_USERDEFINED, 6 is VT_R4 again. As 200
// = 33 x 6 + 2, the first two types occur 34 times and the others 33 times. The index must not be
// negative.
VARTYPE typeOf(int i) {
    const VARTYPE types[] = {VT_R4, VT_INT, VT_BSTR, VT_BOOL, VT_R8, VT_USERDEFINED};
    return types[i % 6];
}

class CWideObject : public kp::ComObject<CWideObject, IDispatch, ICategorizeProperties, IPerPropertyBrowsing2,
                                         kp::Via<IPerPropertyBrowsing, IPerPropertyBrowsing2>> {
public:
    HRESULT GetTypeInfoCount(UINT* c) override { return *c = 1, S_OK; }
    // The description is built anew on each call, so a caller that asks for it during a rebuild
    // pays for that too. The memid 5000 + i is the id that the other methods turn back into i.
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        std::vector<kp::TypeInfoFunction> functions(kProperties);
        for (int i = 0; i < kProperties; ++i) {
            functions[size_t(i)].memid = 5000 + i;
            functions[size_t(i)].kind = INVOKE_PROPERTYGET;
            functions[size_t(i)].type = typeOf(i);
            functions[size_t(i)].name = QStringLiteral("Property%1").arg(i);
        }
        *out = kp::makeTypeInfo(kp::iidOf<IDispatch>(), std::move(functions)).detach();
        return S_OK;
    }
    HRESULT GetIDsOfNames(const IID&, const QString*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    // The value has to match the type announced by GetTypeInfo, so both go through typeOf. Id 5007
    // gives i = 7, hence VT_INT with value 7; id 5005 is a list property and gives 5 % 3 = 2, the
    // cookie of "Three".
    HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS*, KpVariant* result, EXCEPINFO*, UINT*) override {
        const int i = id - 5000;
        switch (typeOf(i)) {
        case VT_R4: *result = KpVariant::fromR4(float(i)); break;
        case VT_INT: *result = KpVariant::fromInt(i % 10); break;
        case VT_BSTR: *result = KpVariant(QStringLiteral("text %1").arg(i)); break;
        case VT_BOOL: *result = KpVariant::fromBool(i % 2 ? VARIANT_TRUE : VARIANT_FALSE); break;
        case VT_R8: *result = KpVariant::fromR8(i / 3.0); break;
        default: *result = KpVariant::fromI4(i % 3); break;
        }
        return S_OK;
    }
    // Spreads the ids evenly over five categories, 40 properties each: 5000 gives -1, 5004 gives
    // -5 and 5005 gives -1 again. Negative numbers are the predefined categories of this
    // interface.
    HRESULT MapPropertyToCategory(DISPID id, PROPCAT* category) override {
        *category = -(1 + id % 5);
        return S_OK;
    }
    HRESULT GetCategoryName(PROPCAT, LCID, QString*) override { return E_FAIL; }
    HRESULT GetDisplayString(DISPID, QString*) override { return E_NOTIMPL; }
    HRESULT MapPropertyToPage(DISPID, CLSID*) override { return E_FAIL; }
    // The plain list is refused for every property; the choices come only from
    // GetPredefinedStringsWithIcons.
    HRESULT GetPredefinedStrings(DISPID, CALPOLESTR*, CADWORD*) override { return E_NOTIMPL; }
    // The cookie is itself the value, so choosing "Two" yields 1, in the same VT_I4 form that
    // Invoke returns for list properties.
    HRESULT GetPredefinedValue(DISPID, DWORD cookie, KpVariant* value) override {
        *value = KpVariant::fromI4(int32_t(cookie));
        return S_OK;
    }
    HRESULT SetLocaleID(LCID) override { return S_OK; }
    HRESULT Reserved1() override { return E_NOTIMPL; }
    HRESULT Reserved2() override { return E_NOTIMPL; }
    HRESULT GetPropertyDisplayName(DISPID id, QString* name) override {
        *name = QStringLiteral("Caption %1").arg(id);
        return S_OK;
    }
    // Strings and cookies are parallel lists and must keep the same length and order. Other
    // property types answer E_NOTIMPL, which marks them as having no list, and the icon list is
    // left untouched.
    HRESULT GetPredefinedStringsWithIcons(DISPID id, CALPOLESTR* strings, CADWORD* cookies, QList<intptr_t>*) override {
        if (typeOf(id - 5000) != VT_USERDEFINED) return E_NOTIMPL;
        strings->elems = {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")};
        cookies->elems = {0, 1, 2};
        return S_OK;
    }
    HRESULT GetPropertyRange(DISPID, double* minimum, double* maximum, float* step) override {
        *minimum = 0, *maximum = 100, *step = 1;
        return S_OK;
    }
    HRESULT CreatePropertyValue(DISPID, IUnknown**) override { return E_FAIL; }
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
};

QApplication& app() { return *kpbench::EnsureApp<QApplication>("bench_frame_panes"); }

void BM_RebuildOf200Properties(benchmark::State& state) {
    app();
    CPanePropertyGrid grid;
    grid.resize(400, 800);
    kp::ComPtr<CWideObject> object = CWideObject::create();
    grid.SetObject(static_cast<IDispatch*>(object.get()));
    for (auto _ : state) benchmark::DoNotOptimize(grid.Refresh());
    int rows = 0;
    // Counts the children of the top-level items and not those items themselves. The counter shows
    // that the timed rebuilds really produced rows.
    for (int i = 0; i < grid.grid()->topLevelItemCount(); ++i) rows += grid.grid()->topLevelItem(i)->childCount();
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RebuildOf200Properties)->Unit(benchmark::kMillisecond);

void BM_FiftyRebuildsInARow(benchmark::State& state) {
    app();
    CPanePropertyGrid grid;
    grid.resize(400, 800);
    grid.show();
    kp::ComPtr<CWideObject> object = CWideObject::create();
    grid.SetObject(static_cast<IDispatch*>(object.get()));
    for (auto _ : state) {
        // No events run between the 50 rebuilds, so whatever they post piles up and is handled in
        // one go below, within the measured time.
        for (int i = 0; i < 50; ++i) grid.Refresh();
        QCoreApplication::processEvents(); // the replaced editors are deleted
    }
}
BENCHMARK(BM_FiftyRebuildsInARow)->Unit(benchmark::kMillisecond);

} // namespace
