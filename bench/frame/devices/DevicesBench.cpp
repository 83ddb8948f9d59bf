// Pen points of the board service to routed pen texts: the cost per point
// of the board-service client (message 1427 to a canvas text), once called
// directly and once posted through the window-message layer to the frame
// window and its device list. The counter core_share_10x200Hz is the share
// of one core that 10 pens at 200 points a second take (goal: under 2 %).
#include "bench/support/BenchApp.h"
#include "frame/devices/KpDevices.h"
#include "frame/devices/KpUnifiedDevice.h"
#include "interfaces/IKpModules.h"
#include "platform/com/KpObject.h"
#include "platform/win/KpWindowMessages.h"
#include "tests/support/KpDocumentStubs.h"
#include "tests/support/KpFakeModules.h"
#include "tests/support/TempRoot.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

class CountingSink : public kp::ComObject<CountingSink, IKpMessageMgr> {
public:
    int64_t count = 0;
    int64_t bytes = 0;
    HRESULT MessageRouting(UINT, const QString& t) override {
        ++count;
        bytes += t.size();
        return S_OK;
    }
};

class BenchPresentation : public kp::ComObject<BenchPresentation, kptest::PresentationStub> {
public:
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    HRESULT get_Modules(IKpModules** m) override { return kp::ComPtr<IKpModules>(modules.get()).copyTo(m); }
    HRESULT get_CanvasWnd(LONG* w) override { *w = 1; return S_OK; }
};

// The frame answers "no" to every state question.
class BenchFrame : public IKpDeviceFrame {
public:
    kp::ComPtr<BenchPresentation> presentation = BenchPresentation::create();
    bool IsBoardInputSuspended() override { return false; }
    KpFrameKind FrameKind() override { return KpFrameKind::Standard; }
    bool IsDesktopMouseMode() override { return false; }
    bool IsDesktopAnnotating() override { return false; }
    bool IsOfficeAnnotating() override { return false; }
    bool IsOfficeMouseMode() override { return false; }
    bool IsRecordingPlayback() override { return false; }
    bool HasOfficeDocument() override { return false; }
    bool IsMessageBoxShown() override { return false; }
    bool IsTwinBoardLayout() override { return false; }
    QString QueryFunFromConf(const QString&) override { return {}; }
    int GetUIStateId() override { return 0; }
    void SwitchUIState(int) override {}
    QString GetActiveSlideType() override { return {}; }
    bool ExecuteDeviceCommand(int, const QString&, int, QPoint) override { return true; }
    void ExecuteTwinBoardCommand(int, int, int, int) override {}
    bool PresentationFromPoint(QPoint) override { return false; }
    HRESULT GetPresentation(IKpPresentation** p) override { return kp::ComPtr<IKpPresentation>(presentation.get()).copyTo(p); }
    void BringToForeground() override {}
    void ShowKeyTip(const QString&, QPoint) override {}
    void ShowNotice(const QString&) override {}
    int GetCommandIdByName(const QString&) override { return -1; }
    bool LoadCommandStrings(const QString&, QString*, QString*) override { return false; }
    void ExecuteShortcutText(const QString&) override {}
    bool OpenExternal(const QString&) override { return false; }
    bool ChoosePenButtonAction(const QString&, QString*) override { return false; }
    void ShowFunctionKeyEditor(KpUnifiedDevice*) override {}
    QString ConfigFolder() override { return {}; }
    QString CurrentUserConfigPath() override { return {}; }
};

WPARAM penW(int pen, int state, int x) { return WPARAM(((pen * 3 + state) << 16) + x); }

void setCounters(benchmark::State& state, int64_t points) {
    state.SetItemsProcessed(points);
    // Share of one core for 2000 points a second, from the time per point.
    state.counters["core_share_10x200Hz_percent"] =
        benchmark::Counter(double(points) / (2000.0 * 100.0), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PenPointToRoutedText(benchmark::State& state) {
    kptest::TempRoot root;
    BenchFrame frame;
    KpUnifiedDevice dev(&frame, nullptr);
    auto sink = CountingSink::create();
    for (int pen = 1; pen <= 10; ++pen) dev.OnPenPointMessage(penW(pen, 1, 100), 100, sink.get());
    int x = 0;
    int64_t points = 0;
    for (auto _ : state) {
        x = (x + 1) & 0x7FFF;
        for (int pen = 1; pen <= 10; ++pen) dev.OnPenPointMessage(penW(pen, 2, x), x, sink.get());
        points += 10;
    }
    benchmark::DoNotOptimize(sink->bytes);
    setCounters(state, points);
}
BENCHMARK(BM_PenPointToRoutedText);

void BM_PostedPenPointThroughTheFrameWindow(benchmark::State& state) {
    kptest::TempRoot root;
    kpbench::EnsureApp<QCoreApplication>("bench_frame_devices");
    BenchFrame frame;
    auto routing = CountingSink::create();
    // A stand-in service window that accepts every request.
    HWND service = kp::win::CreateMessageWindow(QStringLiteral("BestBoardComm"), QStringLiteral("Tev-Quillpost"),
                                                [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 1; });
    CKpDevices devices(static_cast<IKpMessageMgr*>(routing.get()), &frame);
    devices.setDeviceMaker([&](int type, HWND h) -> std::unique_ptr<CKpDevice> {
        if (type == kpDeviceUnified) return std::make_unique<KpUnifiedDevice>(&frame, h);
        return nullptr;
    });
    HWND frameWindow = kp::win::CreateMessageWindow(QStringLiteral("TevMainFrame"), QStringLiteral("Bench Frame"),
                                                    [&](HWND, UINT m, WPARAM w, LPARAM l) { return devices.OnDeviceMessage(m, w, l); });
    if (!devices.OpenDevices(frameWindow) || devices.currentDevice()->GetType() != kpDeviceUnified) {
        state.SkipWithError("the board-service client did not open");
        return;
    }
    for (int pen = 1; pen <= 10; ++pen) devices.OnDeviceMessage(kKpMsgBoardPen, penW(pen, 1, 100), 100);
    int x = 0;
    int64_t points = 0;
    for (auto _ : state) {
        x = (x + 1) & 0x7FFF;
        const int64_t before = routing->count;
        for (int pen = 1; pen <= 10; ++pen) kp::win::PostMessage(frameWindow, kKpMsgBoardPen, penW(pen, 2, x), x);
        while (routing->count < before + 10) QCoreApplication::processEvents();
        points += 10;
    }
    devices.ClearDevices();
    kp::win::DestroyWindow(frameWindow);
    kp::win::DestroyWindow(service);
    setCounters(state, points);
}
BENCHMARK(BM_PostedPenPointThroughTheFrameWindow);

} // namespace
