// The text box's speed goals: writing and reading the RTF of 5,000
// characters in 500 runs stays within twice QTextDocument's own HTML
// writing and reading of the same text; fitting a 2,000-character box to
// its text after a keystroke (AutoSize) stays under 4 ms; a full repaint of
// 200 text boxes of 100 characters on a 1280 x 800 canvas, after their
// layout, stays under 16 ms; reading a lesson's 200 stored text boxes costs
// under 10 ms a box beyond parsing their XML.
#include "bench/support/BenchApp.h"
#include "resources/text/KpItemText.h"
#include "resources/text/KpRtfCodec.h"
#include "resources/text/KpTextCtrl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QTextDocument>

#include "platform/xml/KpXml.h"

#include <vector>

namespace {

// Qt's fonts and text layout need a live application object, so the benchmarks call this before
// they build any text; the two on stored boxes reach it through storedBoxes().
QApplication& app() { return *kpbench::EnsureApp<QApplication>("bench_stowery_text"); }

// 5,000 characters in 500 runs of alternating formats, over 50 paragraphs.
kp::stowery::rtf::RtfContent content5000() {
    using namespace kp::stowery::rtf;
    RtfContent content(50);
    for (int i = 0; i < 500; ++i) {
        RtfRun run;
        // Each run must be ten characters for 500 runs to make 5,000. The Latin text already has
        // ten; the other has four Chinese characters and " x y", eight in all, and gets two dots
        // from leftJustified.
        run.text = QString::fromUtf8(i % 3 ? "ab cd efgh" : "\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c x y");
        run.text = run.text.left(10).leftJustified(10, QChar('.'));
        // Face and weight flip with every run, so no two neighbours share a format and
        // QTextDocument cannot merge them into fewer runs.
        run.face = i % 2 ? QStringLiteral("DejaVu Sans") : QStringLiteral("Arial Unicode MS");
        run.twips = 200 + 20 * (i % 5);
        run.bold = i % 2;
        run.italic = i % 3 == 0;
        if (i % 4 == 0) run.color = qRgb(i % 256, 40, 90);
        // Integer division puts ten runs in each paragraph: runs 0 to 9 go to paragraph 0, run 499
        // to paragraph 49, the last of the 50.
        content[size_t(i / 10)].runs.push_back(run);
    }
    return content;
}

void BM_RtfWriteRead(benchmark::State& state) {
    app();
    QTextDocument doc;
    kp::stowery::rtf::SetContent(doc, content5000());
    for (auto _ : state) {
        // Collecting the content from the document is timed too, as toHtml() also starts from the
        // document in the HTML benchmark.
        QByteArray rtf = kp::stowery::rtf::WriteRtf(kp::stowery::rtf::ContentOf(doc));
        QTextDocument back;
        kp::stowery::rtf::SetContent(back, kp::stowery::rtf::ReadRtf(rtf));
        benchmark::DoNotOptimize(back.characterCount());
    }
}
BENCHMARK(BM_RtfWriteRead)->Unit(benchmark::kMillisecond);

// The yardstick for BM_RtfWriteRead: the same document goes out and back in a fresh QTextDocument,
// so the two times compare directly.
void BM_HtmlWriteRead(benchmark::State& state) {
    app();
    QTextDocument doc;
    kp::stowery::rtf::SetContent(doc, content5000());
    for (auto _ : state) {
        QString html = doc.toHtml();
        QTextDocument back;
        back.setHtml(html);
        benchmark::DoNotOptimize(back.characterCount());
    }
}
BENCHMARK(BM_HtmlWriteRead)->Unit(benchmark::kMillisecond);

void BM_AutoSizeAfterKeystroke(benchmark::State& state) {
    app();
    kp::stowery::CTextCtrl ctrl;
    ctrl.SetHeadlessParentRect(QRect(0, 0, 1280, 800));
    ctrl.Create(nullptr, QRect(100, 100, 40, 30));
    QString text;
    while (text.size() < 2000) text += QStringLiteral("a sentence of the lesson ");
    ctrl.SetText(text.left(2000));
    // The first fit of the whole text happens before the timing, so the loop measures only refits.
    ctrl.AutoSize();
    for (auto _ : state) {
        // The text is never reset: after n rounds the box holds 2000 + n characters, and the time
        // covers both the append and the fit.
        ctrl.AppendText(QStringLiteral("x"), true);
        benchmark::DoNotOptimize(ctrl.AutoSize());
    }
}
BENCHMARK(BM_AutoSizeAfterKeystroke)->Unit(benchmark::kMillisecond);

void BM_RepaintTextBoxes(benchmark::State& state) {
    app();
    std::vector<kp::ComPtr<CKpItemText>> boxes;
    QString text;
    while (text.size() < 100) text += QStringLiteral("words of a lesson ");
    for (int i = 0; i < 200; ++i) {
        kp::ComPtr<CKpItemText> box = CKpItemText::create();
        // A grid of 10 columns and 20 rows: box 57 stands at x 896, y 200, and box 199 ends at
        // 1272 x 798, so all of them lie inside the canvas.
        static_cast<IKpPrimitiveItem*>(box.get())->Initialization(float(i % 10 * 128), float(i / 10 * 40), 120, 38);
        box->PutString(text.left(100));
        boxes.push_back(box);
    }
    QImage canvas(1280, 800, QImage::Format_ARGB32_Premultiplied);
    // The painter ends with each call, so a round covers clearing the canvas and finishing all the
    // drawing.
    auto repaint = [&] {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        for (auto& box : boxes) static_cast<IKpPrimitiveItem*>(box.get())->PerformItemPaint(&painter, 0, 0, 1280, 800);
    };
    repaint(); // the layout
    for (auto _ : state) repaint();
}
BENCHMARK(BM_RepaintTextBoxes)->Unit(benchmark::kMillisecond);

// The elements of 200 boxes of a lesson, each with its RTF.
const QString& storedBoxes() {
    // Built once, on the first call, which both callers make ahead of their timed loops; writing
    // the boxes therefore never counts.
    static const QString xml = [] {
        app();
        QString text;
        while (text.size() < 100) text += QStringLiteral("words of a lesson ");
        QString out = QStringLiteral("<Slide>");
        for (int i = 0; i < 200; ++i) {
            kp::ComPtr<CKpItemText> box = CKpItemText::create();
            static_cast<IKpPrimitiveItem*>(box.get())->Initialization(float(i % 10 * 128), float(i / 10 * 40), 120, 38);
            box->PutString(text.left(100));
            QString element;
            static_cast<IKpStorage*>(box.get())->ToString(SaveFileOption(saveBaseInformation), &element);
            out += element;
        }
        // XML allows a single root element, so the boxes' elements need this wrapper to parse as
        // one document.
        return out + QStringLiteral("</Slide>");
    }();
    return xml;
}

// The parsing share of BM_ReadStoredBoxes. Subtract this time from that one and divide by 200 for
// the cost of a box: 30 ms against 10 ms would give 0.1 ms.
void BM_ParseStoredBoxes(benchmark::State& state) {
    const QString& xml = storedBoxes();
    for (auto _ : state) {
        kp::xml::Document d;
        benchmark::DoNotOptimize(bool(d.loadXml(xml)));
    }
}
BENCHMARK(BM_ParseStoredBoxes)->Unit(benchmark::kMillisecond);

void BM_ReadStoredBoxes(benchmark::State& state) {
    const QString& xml = storedBoxes();
    for (auto _ : state) {
        kp::xml::Document d;
        // Parsed afresh in every round, so that the parsing timed on its own can be taken off.
        d.loadXml(xml);
        for (kp::xml::Element e = d.documentElement().firstChildElement(); e; e = e.nextSiblingElement()) {
            // Each box lives for one pass of the loop, so creating and releasing it are part of
            // the measured cost.
            kp::ComPtr<CKpItemText> box = CKpItemText::create();
            static_cast<IKpStorage*>(box.get())->FromXmlElement(d, e, LoadFileOption(loadBaseInformation));
        }
    }
}
BENCHMARK(BM_ReadStoredBoxes)->Unit(benchmark::kMillisecond);

} // namespace
