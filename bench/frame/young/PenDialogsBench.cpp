// The pen list settings dialog with a 50-pen tube: picking a pen of another
// kind (its page comes to the front, takes the pen and draws the preview)
// and switching the tab of the selected pen (its kind changes, the page and
// the preview follow and the list hears of it). Each should stay within a
// frame (16 ms).
#include "bench/support/Reference.h"
#include "frame/young/dialogs/PenKinds.h"
#include "frame/young/dialogs/PenPropertySetting.h"
#include "platform/flash/KpMoviePanel.h"
#include "tests/frame/young/PenDialogsFixture.h"
#include "tests/support/KpTestApp.h"

#include <QTabWidget>

#include <benchmark/benchmark.h>

namespace {

const char16_t* const kKinds[] = {u"ID_ITEM_STROKE_SMOOTH", u"ID_ITEM_STROKE_BRUSH", u"ID_ITEM_STROKE_FLUORESCENT",
                                  u"ID_ITEM_STROKE_LASER", u"ID_ITEM_STROKE_TEXTURE"};

struct Tube {
    Tube() {
        for (int i = 0; i < 50; ++i)
            env.anna->penTube.AddPen(kptest::makePen(QString::fromUtf16(kKinds[i % 5]), float(1 + i % 30),
                                                     0xFF000000u | uint32_t(i * 5000), i % 4, 20 - i % 3, i % 5));
        dialog.show();
        dialog.resize(dialog.size());
    }
    kptest::PenDialogEnvironment env;
    kp::young::CPenPropertySetting dialog;
};

// Draws what changed, as the screen would.
void paint(kp::young::CPenPropertySetting& dialog) {
    if (kp::young::CPenProperty* page = dialog.currentPage())
        if (page->preview()) benchmark::DoNotOptimize(page->preview()->grab());
}

void BM_PickAPenOfAnotherKind(benchmark::State& state) {
    kptest::ensureWidgetApp("bench_frame_young");
    Tube t;
    if (!t.dialog.penList()) {
        state.SkipWithError("the pen list panel did not open");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        t.dialog.OnPenListCommand(QStringLiteral("onSelectPen"), QString::number(i));
        paint(t.dialog);
        i = (i + 1) % 50;
    }
    if (t.dialog.selected() < 0) state.SkipWithError("no pen was selected");
}
BENCHMARK(BM_PickAPenOfAnotherKind)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SwitchTheTabOfTheSelectedPen(benchmark::State& state) {
    kptest::ensureWidgetApp("bench_frame_young");
    Tube t;
    t.dialog.OnPenListCommand(QStringLiteral("onSelectPen"), QStringLiteral("25"));
    int tab = 0;
    for (auto _ : state) {
        tab = (tab + 1) % 5;
        t.dialog.tabStrip()->setCurrentIndex(tab);
        paint(t.dialog);
    }
    const QString type = t.env.anna->penTube.GetPen(25)->GetType();
    if (type != kp::young::PenCommandNameFromId(t.dialog.currentPage()->GetPenCommandId()))
        state.SkipWithError("the pen did not take the tab's kind");
    kpbench::reference(state, "under 16 ms a tab switch");
}
BENCHMARK(BM_SwitchTheTabOfTheSelectedPen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
