// The maths plug-in's shell: the item builder over the 82 type names, and
// loading the plug-in with its connection.
#include "interfaces/IKpPluginMgr.h"
#include "plugins/mathematics/framework/KpMathClassTable.h"
#include "plugins/mathematics/shell/KpMathItemBuilder.h"
#include "plugins/mathematics/shell/KpModuleMathematics.h"
#include "tests/plugins/mathematics/TestSquare.h"
#include "tests/support/KpFakeApplication.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <dlfcn.h>

namespace {

// Every class the names make, registered as the square kind.
void registerEveryClass() {
    static const bool done = [] {
        for (const auto& row : kp::numerion::MathBranchTable())
            kp::numerion::RegisterMathClass(QString::fromUtf16(row.typeName), &kp::numerion::CreateMathInterface<CKpTestSquare>);
        for (const auto& row : kp::numerion::MathTypeNameTable())
            if (!kp::numerion::IsMathClassRegistered(QString::fromUtf16(row.typeName)))
                kp::numerion::RegisterMathClass(QString::fromUtf16(row.typeName),
                                                &kp::numerion::CreateMathInterface<CKpTestSquare>);
        return true;
    }();
    (void)done;
}

QStringList allNames() {
    QStringList names;
    for (const auto& row : kp::numerion::MathTypeNameTable()) names << QString::fromUtf16(row.name);
    return names;
}

// The name lookup alone, per name (the last names of the table are found last).
void BM_TypeNameLookup82(benchmark::State& state) {
    const QStringList names = allNames();
    for (auto _ : state)
        for (const QString& name : names) benchmark::DoNotOptimize(kp::numerion::MathTypeOfName(name));
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_TypeNameLookup82)->Unit(benchmark::kMicrosecond);

// GetSupportItem of the registered pen, per name: lookup and a new item.
void BM_GetSupportItem82(benchmark::State& state) {
    registerEveryClass();
    const QStringList names = allNames();
    kp::ComPtr<kp::numerion::CKpModuleMathematics> module = kp::numerion::CKpModuleMathematics::create();
    IKpItemBuilder* builder = static_cast<IKpItemBuilder*>(module.get());
    for (auto _ : state)
        for (const QString& name : names) {
            kp::ComPtr<IKpPrimitiveItem> item;
            builder->GetSupportItem(name, item.put());
            benchmark::DoNotOptimize(item.get());
        }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_GetSupportItem82)->Unit(benchmark::kMicrosecond);

// The builder's own part per name: every class hands out one kept item, so
// the kind's construction is left out.
kp::ComPtr<CKpTestSquare>& keptSquare() {
    static kp::ComPtr<CKpTestSquare> square = CKpTestSquare::create();
    return square;
}
HRESULT handOutKept(const IID& iid, void** out) { return keptSquare()->QueryInterface(iid, out); }

void BM_GetSupportItem82BuilderOnly(benchmark::State& state) {
    static const bool registered = [] {
        for (const auto& row : kp::numerion::MathTypeNameTable()) {
            const QString type = QStringLiteral("Kept.") + QString::fromUtf16(row.typeName);
            if (!kp::numerion::IsMathClassRegistered(type)) kp::numerion::RegisterMathClass(type, &handOutKept);
        }
        return true;
    }();
    (void)registered;
    QStringList types;
    for (const auto& row : kp::numerion::MathTypeNameTable())
        types << QStringLiteral("Kept.") + QString::fromUtf16(row.typeName);
    const QStringList names = allNames();
    for (auto _ : state)
        for (qsizetype i = 0; i < names.size(); ++i) {
            // The lookup of the stored name, then the registry's creation.
            benchmark::DoNotOptimize(kp::numerion::MathTypeOfName(names[i]));
            kp::ComPtr<IKpPrimitiveItem> item;
            kp::numerion::MathItemContext context;
            kp::numerion::CreateMathItem(types[i], kp::iidOf<IKpPrimitiveItem>(), item.putVoid(), &context);
            benchmark::DoNotOptimize(item.get());
        }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_GetSupportItem82BuilderOnly)->Unit(benchmark::kMicrosecond);

// Loading Numerion.so, GetPlugin and OnConnection (an application without
// a frame), then disconnecting and unloading.
void BM_LoadAndConnect(benchmark::State& state) {
    auto app = kptest::FakeApplication::create();
    for (auto _ : state) {
        void* module = dlopen(KP_NUMERION_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            state.SkipWithError("Numerion.so cannot be loaded");
            return;
        }
        using GetPluginFn = int (*)(IKpPlugin**);
        auto get = reinterpret_cast<GetPluginFn>(dlsym(module, "GetPlugin"));
        IKpPlugin* plugin = nullptr;
        if (!get || get(&plugin) != 0 || !plugin) {
            state.SkipWithError("no plug-in");
            dlclose(module);
            return;
        }
        benchmark::DoNotOptimize(plugin->OnConnection(app.get()));
        state.PauseTiming();
        plugin->OnDisConnection();
        plugin->Release();
        dlclose(module);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAndConnect)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
