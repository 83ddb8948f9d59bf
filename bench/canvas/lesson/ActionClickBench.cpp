// A click with the selection tool on an item with an action must answer
// within one frame (16 ms): the click that turns to another slide (run on the
// user-interface thread), and the click on a web link, whose worker only
// waits while the link goes to the desktop (the desktop records here). The
// slide holds 0 or 500 other items under the button.
#include "renderproperty/KpRenderProperty.h"
#include "canvas/lesson/KpActionButton.h"
#include "tests/canvas/lesson/LessonTestKit.h"

#include <QThread>

#include <benchmark/benchmark.h>

namespace {

HRESULT renderPropertyInProcess(IKpRenderProperty** out) {
    kp::ComPtr<CKpRenderProperty> p = CKpRenderProperty::create();
    *out = p ? static_cast<IKpRenderProperty*>(p.detach()) : nullptr;
    return *out ? S_OK : E_FAIL;
}

struct ClickFixture : DocumentFixture {
    kp::ComPtr<CKpModules> modules;
    kp::ComPtr<IKpPrimitiveItem> button;
    ClickFixture(int items, const QString& kind, const QString& param) {
        kptest::ensureWidgetApp("kptest");
        for (int i = 0; i < 2; ++i) slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        slides()->SlideChangeShow(0, nullptr);
        for (int i = 0; i < items; ++i) addProbe(float(i % 40) * 20, float(i / 40) * 20);
        modules = CKpModules::CreateFor(presentation.get(), &kptest::loadTestModule, &renderPropertyInProcess);
        modules->ProcessSwitchModule(6, 0, KpVariant(), 0);
        presentation->CreateItemByName(QStringLiteral("KpActionButton"), button.put());
        button->Initialization(300, 300, 48, 48);
        slides()->activeSlide()->itemList()->AddPrimitiveItem(-1, button.get(), 1);
        kp::ComPtr<IKpActionPool> pool;
        modules->GetActionPool(pool.put());
        kp::ComPtr<IKpActionSetting> prototype, setting;
        pool->GetActionFromPoolByType(kind, prototype.put());
        prototype->Clone(setting.put());
        setting->put_Param(param);
        kp::query<IKpActionSettings>(button.get())->AddAction(0, setting.detach());
    }
    ~ClickFixture() {
        presentation->SetModules(nullptr);
        modules->finalRelease();
    }
    void click() {
        modules->MessageRouting(CKpModules::MouseDown, kptest::mouseText(320, 320));
        modules->MessageRouting(CKpModules::MouseUp, kptest::mouseText(320, 320));
    }
};

void BM_ClickTurnsToSlide(benchmark::State& state) {
    ClickFixture f(int(state.range(0)), CKpActionSetting::kGotoSlide, QStringLiteral("slideindex|1"));
    for (auto _ : state) {
        f.click();
        state.PauseTiming();
        if (f.slides()->activeIndex() != 1) state.SkipWithError("the click did not turn the slide");
        f.slides()->SlideChangeShow(0, nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClickTurnsToSlide)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_ClickOpensLink(benchmark::State& state) {
    kptest::RecordingDesktop desktop;
    ClickFixture f(int(state.range(0)), CKpActionSetting::kHyperlink, QStringLiteral("www.x.org|"));
    auto settings = kp::query<IKpActionSettings>(f.button.get());
    for (auto _ : state) {
        const qsizetype before = desktop.opened.size();
        f.click();
        // The worker's step runs on this thread once the click has answered.
        state.PauseTiming();
        while (desktop.opened.size() == before) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        while (static_cast<CKpActionButton*>(f.button.get())->IsActionRunning()) QThread::yieldCurrentThread();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClickOpensLink)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
