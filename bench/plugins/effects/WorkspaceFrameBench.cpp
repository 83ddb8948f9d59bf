// One frame of the workspace panel playing a 1920x1080 page transition
// (the old page and the new one, each kind of clip family) into a picture
// of the screen's size, beside a plain drawImage of the same two pictures.
// Goal: under 16 ms a frame.
#include "bench/support/BenchApp.h"
#include "plugins/effects/host/KpWorkspacePanel.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

using kp::glamorel::CKpWorkspacePanel;

QGuiApplication& app() { return *kpbench::EnsureApp<QGuiApplication>(); }

QImage page(QColor colour) {
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    QPainter p(&image);
    for (int i = 0; i < 40; ++i) p.fillRect(i * 48, (i * 37) % 1000, 40, 80, QColor::fromHsv(i * 9, 200, 200));
    return image;
}

const char* const kClips[] = {"fade", "wipe", "push", "zoom"};

void BM_WorkspaceTransitionFrame(benchmark::State& state) {
    app();
    CKpWorkspacePanel::Effect effect;
    effect.kind = CKpWorkspacePanel::Effect::PageEffect;
    effect.type = QString::fromLatin1(kClips[state.range(0)]);
    effect.previous = page(Qt::white);
    effect.picture = page(Qt::darkBlue);
    QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    double t = 0.0;
    for (auto _ : state) {
        screen.fill(Qt::transparent);
        QPainter painter(&screen);
        CKpWorkspacePanel::PaintEffect(painter, screen.size(), effect, t);
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
        t = t >= 1.0 ? 0.0 : t + 0.05;
    }
    state.SetLabel(effect.type.toStdString());
}
BENCHMARK(BM_WorkspaceTransitionFrame)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_PlainDrawImageOfBothPages(benchmark::State& state) {
    app();
    const QImage previous = page(Qt::white), next = page(Qt::darkBlue);
    QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        screen.fill(Qt::transparent);
        QPainter painter(&screen);
        painter.drawImage(0, 0, previous);
        painter.setOpacity(0.5);
        painter.drawImage(0, 0, next);
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_PlainDrawImageOfBothPages)->Unit(benchmark::kMillisecond);

} // namespace
