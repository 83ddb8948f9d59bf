// The resource strip while its edge is dragged over a 512-cell folder: each
// step snaps the proposed rectangle to whole cells and lays the grid out and
// paints its placeholders again. Goal: each step under 16 ms.
#include "frame/library/frames/StripSnapping.h"
#include "frame/library/thumbnails/ThumbnailWnd.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

using namespace kp::frame;

static void BM_StripEdgeDragOver512Cells(benchmark::State& state) {
    kptest::TempRoot root;
    const QString folder = root.file(QStringLiteral("strip"));
    QDir().mkpath(folder);
    for (int i = 0; i < 512; ++i) {
        QFile file(QStringLiteral("%1/p%2.jpg").arg(folder).arg(i, 3, 10, QChar('0')));
        if (!file.open(QIODevice::WriteOnly)) state.SkipWithError("cannot write the folder");
    }
    CThumbnailWnd grid;
    grid.drawThumbnails = false;
    QRect rect(0, 0, 32 * 80 + 6, 16 * 98 + 18);
    grid.resize(rect.size());
    grid.ShowFolder(folder, QString());
    if (grid.totalCount() != 512) state.SkipWithError("not 512 entries");
    int step = 0;
    for (auto _ : state) {
        // The right edge swings between 4 and 32 columns, a few pixels a step.
        const int width = 4 * 80 + (step * 7) % (28 * 80);
        ++step;
        const QRect proposed(rect.left(), rect.top(), width, rect.height());
        const StripSnap snap = SnapStripToCells(proposed, rect, Qt::RightEdge, grid.cellSize(), QSize(0, 0));
        rect = snap.rect;
        grid.resize(rect.size());
        QCoreApplication::sendPostedEvents(&grid);
        grid.Redraw();
    }
}
BENCHMARK(BM_StripEdgeDragOver512Cells)->Unit(benchmark::kMillisecond);
