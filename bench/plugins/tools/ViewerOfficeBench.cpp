// The viewer opening a 20-slide presentation (.pptx, one picture a slide, as
// the slide export writes it) to its first page shown: LibreOffice's
// conversion to PDF included, the first page drawn by the PDF view. While it
// converts, a widget asks for a repaint every 16 ms: the counter
// "repaints_per_s" says the event loop kept turning. Needs LibreOffice and
// runs offscreen.
#include "bench/support/BenchApp.h"
#include "canvas/export/KpOfficeWriters.h"
#include "helpers/office/KpLibreOffice.h"
#include "plugins/tools/panels/KpToolsViewer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

QApplication* app() { return kpbench::EnsureApp<QApplication>(); }

// A widget that counts its paints.
class Probe : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), paints % 2 ? Qt::white : Qt::lightGray);
    }
};

bool drawn(QPdfView* view) {
    // Some dark pixels (the slide's text) in the view's picture of the first page.
    const QImage image = view->grab().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) dark += qGray(image.pixel(x, y)) < 100;
    return dark > 20;
}

void BM_ViewerOpensA20SlidePresentation(benchmark::State& state) {
    app();
    if (kp::office::LibreOfficeProgram().isEmpty()) {
        state.SkipWithError("LibreOffice (soffice) is not installed");
        return;
    }
    const kpbench::ScopedDataRoot dir;
    QStringList pictures;
    for (int i = 1; i <= 20; ++i) {
        QImage slide(1024, 768, QImage::Format_RGB32);
        slide.fill(Qt::white);
        QPainter painter(&slide);
        QFont font = painter.font();
        font.setPixelSize(72);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(slide.rect(), Qt::AlignCenter, QStringLiteral("Slide %1").arg(i));
        painter.fillRect(QRect(80, 600, 10 * i * 4, 60), QColor(30, 60, 160));
        painter.end();
        pictures << dir.filePath(QStringLiteral("slide%1.png").arg(i));
        slide.save(pictures.last());
    }
    const QString deck = dir.filePath(QStringLiteral("twenty slides.pptx"));
    QString why;
    if (!kp::exporting::WritePresentationPackage(deck, pictures, &why)) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    double paints = 0, seconds = 0;
    for (auto _ : state) {
        kp::ComPtr<kp::gizmark::CKpToolsViewer> viewer = kp::gizmark::CKpToolsViewer::create();
        viewer->SetResetRange(0, 0, 1920, 1080);
        viewer->SetLocaleID(1033);
        viewer->CreateTool(0, 1, nullptr);
        viewer->ShowTool(1);
        Probe probe;
        probe.resize(200, 200);
        probe.show();
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, &probe, [&probe] { probe.update(); });
        ticker.start(16);
        QElapsedTimer clock;
        clock.start();
        viewer->open(deck);
        auto* view = viewer->dialog()->pdf();
        bool converted = false;
        while (clock.elapsed() < 180000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!converted && !viewer->converting()) {
                converted = true;
                paints += probe.paints;
                seconds += clock.elapsed() / 1000.0;
                if (viewer->dialog()->document()->pageCount() != 20) break;
            }
            if (converted && drawn(view)) break;
        }
        if (viewer->dialog()->document()->pageCount() != 20 || !drawn(view)) {
            state.SkipWithError("the presentation's first page was not shown");
            break;
        }
    }
    if (seconds > 0) state.counters["repaints_per_s"] = paints / seconds;
}
BENCHMARK(BM_ViewerOpensA20SlidePresentation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
