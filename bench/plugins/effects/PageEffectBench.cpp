// Page effects at a slide change of a show: the 1920 x 1080 picture of the
// slide saved as PNG and the call made (goal: within 1.2 times a plain
// QImage::save of the same picture in the same run), and the background
// wait for a workspace that never answers (goal: ends by 2100 ms) or
// answers at once.
#include "plugins/effects/education/KpPageEffect.h"
#include "plugins/effects/education/KpPluginSupport.h"
#include "plugins/effects/host/KpHostWindow.h"
#include "canvas/paint/KpSlideCache.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/plugins/effects/FolderFrame.h"

#include "bench/support/BenchApp.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// Plays the workspace for the effect under test. With answers set, the ready signal is given from
// inside CallWorkspace, so it is already there when that call returns; with answers off, this
// class never gives it and the caller is left to its own time limit.
class Host : public IKpPageEffectHost {
public:
    bool answers = true;
    qsizetype sent = 0;
    kp::glamorel::CKpEffectHostWindow window;
    bool ShowFlag() const override { return true; }
    bool EnsureWorkspace() override { return true; }
    QString CallWorkspace(const QString& text) override {
        // Counts characters before anything else, whether or not an answer follows, so a benchmark
        // can tell afterwards that a call was made.
        sent += text.size();
        if (answers && text.contains(QLatin1StringView("showPageEffectBg"))) window.backgroundReady.Set();
        return {};
    }
    kp::glamorel::CKpEffectHostWindow* HostWindow() override { return &window; }
    QSize CanvasSize() const override { return {1920, 1080}; }
    QImage CanvasPicture() const override { return {}; }
};

// A slide picture with some content: gradients, shapes and text.
QImage slidePicture() {
    QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    QLinearGradient g(0, 0, 1920, 1080);
    g.setColorAt(0, QColor(240, 245, 255));
    g.setColorAt(1, QColor(200, 220, 250));
    p.fillRect(picture.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    // Ten ellipses to a row, four rows: i = 23 lands in column 3, row 2, at (640, 590). The lowest
    // row ends at y = 850, above the text that starts at 900. The remainder keeps the hue below
    // 360, the range fromHsv accepts.
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor::fromHsv((i * 37) % 360, 180, 230));
        p.drawEllipse(QPointF(100 + (i % 10) * 180, 150 + (i / 10) * 220), 60, 40);
    }
    p.setFont(QFont(QStringLiteral("Sans"), 40));
    p.drawText(QRect(100, 900, 1700, 120), QStringLiteral("Fractions: halves, thirds and quarters"));
    return picture;
}

// Members are destroyed in reverse order, so effect goes first, while the host and application it
// was given as plain pointers still exist, and the temporary folder goes last. Construct it only
// after EnsureApp, since slidePicture draws text with a font.
struct Setup {
    QTemporaryDir folder;
    DocumentFixture doc;
    kp::ComPtr<kptest::FakeApplication> application = kptest::FakeApplication::create();
    kp::ComPtr<kptest::FolderFrame> frame = kptest::FolderFrame::create();
    Host host;
    std::unique_ptr<CKpPageEffect> effect;
    Setup() {
        CKpSlide::SetScreenSize(1920, 1080);
        doc.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
        doc.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
        doc.slides()->SlideChangeShow(0, nullptr);
        doc.presentation->SetCanvasWnd(77);
        // Lies inside the QTemporaryDir, so files written there are removed with it.
        frame->temp = folder.path() + QStringLiteral("/Temp/");
        application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        application->keepsPresentation = true;
        application->current = doc.ip();
        for (CKpSlide* slide : doc.slides()->visible()) {
            slide->SetShowModeRect(QRectF(0, 0, 1920, 1080));
            slide->cache().UpdateCache(QRectF(0, 0, 1920, 1080));
            // Has to follow UpdateCache: the picture is replaced in place, and only if the cache
            // holds one. Both slides thus carry the same picture that the plain save encodes.
            if (QImage* content = const_cast<QImage*>(slide->cache().cacheImage())) *content = slidePicture();
        }
        KpPageEffectParam fade;
        fade.type = QStringLiteral("fade_1_mc");
        // Tags the second visible slide, the same one target() names; the slide on show is the
        // first.
        static_cast<IKpTags*>(doc.slides()->visible().at(1))->SetTag(PageEffectTagKey(), fade.ToXml());
        effect = std::make_unique<CKpPageEffect>(static_cast<IKpApplication*>(application.get()), &host);
    }
    QString target() const {
        uint64_t id = 0;
        static_cast<IKpSlide*>(doc.slides()->visible().at(1))->get_NetID(&id);
        // The id is written as a signed number, so one above the int64_t range would come out
        // negative: the largest uint64_t gives "-1".
        return QString::number(int64_t(id));
    }
};

void BM_PlainPngSave(benchmark::State& state) {
    kpbench::EnsureApp<QApplication>();
    Setup s;
    const QImage picture = slidePicture();
    const QString file = s.folder.path() + QStringLiteral("/plain.png");
    for (auto _ : state) benchmark::DoNotOptimize(picture.save(file, "PNG"));
}

void BM_SlideChangeBackground(benchmark::State& state) {
    kpbench::EnsureApp<QApplication>();
    Setup s;
    for (auto _ : state) s.effect->ShowPageEffectBg(s.target());
    // Without this check, a call that returned early and sent nothing would pass for a very fast
    // one.
    if (s.host.sent == 0) state.SkipWithError("nothing was sent");
}

void BM_BackgroundWaitWithoutAnswer(benchmark::State& state) {
    kpbench::EnsureApp<QApplication>();
    Setup s;
    s.host.answers = false;
    for (auto _ : state) s.effect->ShowPageEffectBg(s.target());
}

} // namespace

// Wall-clock time is what counts here: a thread that waits uses hardly any processor time, so CPU
// time would hide the wait.
BENCHMARK(BM_PlainPngSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SlideChangeBackground)->Unit(benchmark::kMillisecond)->UseRealTime();
// The round count is fixed because a round may last about two seconds; left to itself, the library
// could repeat it more often.
BENCHMARK(BM_BackgroundWaitWithoutAnswer)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();
