// The tool tray: the default items handed to the tray until it has painted
// them once on a full-HD screen, and one status poll with the tray's answers
// (the part of the frame's tick that talks to the tray).
#include "bench/support/BenchApp.h"

#include "frame/tray/KpTray.h"
#include "frame/tray/KpTrayItems.h"
#include "frame/tray/KpTrayPanel.h"
#include "interfaces/IKpOfficeDocOperating.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace kp::frame::tray;

// Times the tray panel without a window on the screen: items go in as call strings made by
// TrayInvoke, and the panel is rendered into an image. The second benchmark puts the tray's rules
// in front of the same kind of panel, with a stub for the frame, and times one poll at a time.
void BM_TrayAddItemsUntilPainted(benchmark::State& state) {
    kpbench::EnsureApp<QApplication>("bench_frame");
    const QString items = defaultTrayXml(0, TrayPictures{QStringLiteral("/nowhere/"), QStringLiteral("Neutrality")});
    const QString call = TrayInvoke(QStringLiteral("AddItems"), items);
    CKpTrayPanel panel;
    // Same size as the image, so the render covers the whole panel.
    panel.resize(1920, 1080);
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        panel.CallFunction(call);
        panel.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["items"] = double(panel.items().size());
}
BENCHMARK(BM_TrayAddItemsUntilPainted)->Unit(benchmark::kMillisecond);

// Gives the rules the same answers at each poll and drops the commands they post, so iterations do
// not differ because of the frame.
struct StillFrame : TrayFrameAccess {
    QString activeSlideType() override { return QStringLiteral("Normal"); }
    kp::ComPtr<IKpOfficeDocOperating> officeDocument() override { return nullptr; }
    bool penTool(uint32_t& m, uint32_t& b) override {
        m = 1;
        b = 0;
        return true;
    }
    void postCommand(int32_t) override {}
    void sendDeviceCommand(int32_t, intptr_t) override {}
    QString trayFile() override { return {}; }
};

void BM_TrayStatusPoll(benchmark::State& state) {
    kpbench::EnsureApp<QApplication>("bench_frame");
    CKpTrayPanel panel;
    panel.resize(1920, 1080);
    panel.CallFunction(TrayInvoke(QStringLiteral("AddItems"), defaultTrayXml(0, TrayPictures{})));
    StillFrame frame;
    KpTrayRules rules(frame);
    // The rules' calls go straight into the panel, so its handling of them is part of the measured
    // time. The panel is captured by reference and must outlive the rules.
    rules.invoke = [&](const QString& f, const QString& a) { panel.CallFunction(TrayInvoke(f, a)); };
    for (auto _ : state) {
        // Clears the remembered status so that a poll does not build on the one before.
        rules.ForgetItemStatus();
        benchmark::DoNotOptimize(rules.StatusPoll());
    }
}
BENCHMARK(BM_TrayStatusPoll)->Unit(benchmark::kMicrosecond);

} // namespace
