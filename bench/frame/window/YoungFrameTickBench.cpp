// One 500 ms tick of the young-pupil frame on the desktop: keeping the
// Window panel above 50 windows of another program (the stacking walk) and
// asking the lesson for its Office-document bar. Goal: within 2 ms. And the
// 100 ms tick of the item bars' media sliders.
#include "frame/window/KpPreschoolEducationFrame.h"
#include "platform/ui/KpWindowStacking.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSelection.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWidget>

#include <memory>
#include <vector>
#include "tests/support/KpSoundFiles.h"
#include "tests/support/KpTestApp.h"

#include <benchmark/benchmark.h>

namespace {
// 50 viewable windows of another process above the panel.
class OtherProgramsWindows : public kp::ui::WindowStacking {
public:
    int raised = 0;
    bool isAbove(QWidget*) override { return true; }
    void setAbove(QWidget*) override { ++raised; }
    std::vector<kp::ui::StackedWindow> windowsAbove(QWidget*) override {
        std::vector<kp::ui::StackedWindow> list;
        list.reserve(50);
        // The panel's own process owns the nearest 49, the farthest belongs to another.
        for (int i = 0; i < 50; ++i) list.push_back({uint64_t(0x400000 + i), i < 49 ? ownPid : ownPid + 1, true});
        return list;
    }
    int64_t ownPid = 0;
};
} // namespace

static void BM_YoungFrameDesktopTick(benchmark::State& state) {
    kptest::ensureWidgetApp("bench_frame_window");
    auto frame = std::make_unique<kp::frame::CPreschoolEducationFrame>();
    OtherProgramsWindows windows;
    windows.ownPid = frame->processId;
    frame->stacking = &windows;
    if (!frame->create()) {
        state.SkipWithError("the young-pupil frame could not be created (Window panel files missing?)");
        return;
    }
    frame->SetUIState(kp::frame::ID_UISTATE_DESKTOP, false);
    QCoreApplication::processEvents();
    if (!frame->IsWindowPanelShown()) {
        state.SkipWithError("the Window panel is not shown on the desktop");
        return;
    }
    for (auto _ : state) frame->OnTimer(kp::frame::timerKeepOnTop);
    state.counters["raised_per_tick"] = benchmark::Counter(double(windows.raised) / double(state.iterations()));
}
BENCHMARK(BM_YoungFrameDesktopTick)->Unit(benchmark::kMicrosecond);

// The same walk on a real X display (run under Xvfb with QT_QPA_PLATFORM=xcb):
// 50 windows of this process stacked above the panel, each looked at for
// its process, none of another; skipped on other platforms.
static void BM_DisplayStackingWalkOver50Windows(benchmark::State& state) {
    kptest::ensureWidgetApp("bench_frame_window");
    if (QGuiApplication::platformName() != u"xcb") {
        state.SkipWithError("needs an X display");
        return;
    }
    QWidget panel;
    panel.setGeometry(0, 0, 200, 200);
    panel.show();
    std::vector<std::unique_ptr<QWidget>> above;
    for (int i = 0; i < 50; ++i) {
        above.push_back(std::make_unique<QWidget>());
        above.back()->setGeometry(10 + i, 10 + i, 100, 100);
        above.back()->show();
    }
    // A window manager frames and stacks the new windows first.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    kp::ui::WindowStacking& z = kp::ui::desktopStacking();
    const int64_t self = QCoreApplication::applicationPid();
    for (auto _ : state) benchmark::DoNotOptimize(z.otherProcessAbove(&panel, self));
    state.counters["windows_above"] = double(z.windowsAbove(&panel).size());
}
BENCHMARK(BM_DisplayStackingWalkOver50Windows)->Unit(benchmark::kMicrosecond);

// One 100 ms tick of the young-pupil frame's item bars with a sound item's
// bar up: the position and volume sliders read from the item and set.
// Goal: within 1 ms, also with all six item bars up (the argument: the
// bars shown), as the tick looks for its sliders among all of them.
static void BM_YoungFrameMediaSliderTick(benchmark::State& state) {
    kptest::ensureWidgetApp("bench_frame_window");
    QTemporaryDir folder;
    // One second of silence, 8 kHz mono 8 bit.
    const QByteArray wav = kptest::monoPcmWave(8000, 8, QByteArray(8000, char(0x80)));
    QFile file(folder.filePath(QStringLiteral("quiet.wav")));
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size()) {
        state.SkipWithError("the sound file could not be written");
        return;
    }
    file.close();

    auto frame = std::make_unique<kp::frame::CPreschoolEducationFrame>();
    if (!frame->create()) {
        state.SkipWithError("the young-pupil frame could not be created (Window panel files missing?)");
        return;
    }
    QWidget* canvas = frame->currentCanvasWidget();
    const QPoint origin = canvas ? canvas->mapToGlobal(QPoint(0, 0)) : QPoint();
    if (!canvas || frame->InsertResourceItem(file.fileName(), QStringLiteral("KpMediaAudio"), origin.x() + 100, origin.y() + 100, 200, 60) != 1) {
        state.SkipWithError("no sound item on this machine");
        return;
    }
    kp::ComPtr<IKpSlides> slides;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    kp::ComPtr<IKpPrimitiveItem> sound;
    kp::ComPtr<IKpModules> modules;
    kp::ComPtr<IKpSelection> selection;
    IKpPresentation* lesson = frame->currentPresentation();
    if (!lesson || FAILED(lesson->get_Slides(slides.put())) || FAILED(slides->get_ActiveSlide(slide.put())) ||
        FAILED(slide->get_PrimitiveItems(items.put())) || FAILED(items->Item(KpVariant(int32_t(0)), sound.put())) ||
        FAILED(lesson->get_Modules(modules.put())) || FAILED(modules->get_Selection(-1, selection.put())) || !selection) {
        state.SkipWithError("the sound item cannot be selected");
        return;
    }
    selection->AddPrimitiveItem(VARIANT_TRUE, sound.get(), 0);
    frame->OnFrameCommand(36837);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    QToolBar* bar = frame->itemToolBar(13124, false);
    if (!bar || !bar->isVisible()) {
        state.SkipWithError("the sound bar did not show");
        return;
    }
    if (state.range(0) > 1) {
        // The other five bars made and shown beside it; the sound bar stays the bars' own.
        for (const int32_t id : {kp::frame::kPictureToolBar, kp::frame::kVideoToolBar, kp::frame::kFlashToolBar,
                                 kp::frame::kTextToolBar, kp::frame::kTableToolBar})
            if (QToolBar* other = frame->itemToolBar(id, true)) other->show();
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
    int shown = 0;
    for (QToolBar* each : frame->window()->findChildren<QToolBar*>()) shown += each->isVisible() ? 1 : 0;
    for (auto _ : state) frame->OnTimer(kp::frame::timerMediaSliders);
    state.counters["bars_shown"] = shown;
}
BENCHMARK(BM_YoungFrameMediaSliderTick)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);
