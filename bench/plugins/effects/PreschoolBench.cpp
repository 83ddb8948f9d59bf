// The pre-school workspace: the save wait without an answer (goal: ends
// within 2050 ms of the request) and with one posted at once (goal: within
// 20 ms), and the add message for 50 selected items built and sent, their
// pictures written (goal: under 50 ms): unchanged since an earlier add, new,
// or replacing other pictures.
#include "plugins/effects/education/KpPreschoolManager.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpFakeModules.h"
#include "tests/plugins/effects/FolderFrame.h"

#include "bench/support/BenchApp.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

class Host : public IKpEduRuntime {
public:
    CKpPreSchoolEduManager* manager = nullptr;
    bool answer = false;
    qsizetype sent = 0;
    bool IsPresenting() const override { return false; }
    int PlaySlideStart() override { return 0; }
    void PlayItemTrigger(uint64_t, const QString&) override {}
    int MakeTargetsSnapshot(QString&, std::array<float, 4>&, const QList<uint64_t>&, uint64_t) override { return 1; }
    QString CallWorkspace(const QString& text) override {
        sent += text.size();
        return {};
    }
    void CallHost(const QString&) override {
        if (!answer) return;
        QTimer::singleShot(0, [this] { manager->HandleEvent(QStringLiteral("onPresentationSave"), QStringLiteral("<pages/>"), -1); });
    }
};

struct Setup {
    QTemporaryDir folder;
    DocumentFixture doc;
    kp::ComPtr<kptest::FakeApplication> application = kptest::FakeApplication::create();
    kp::ComPtr<kptest::FakeModules> modules = kptest::FakeModules::create();
    kp::ComPtr<kptest::FolderFrame> frame = kptest::FolderFrame::create();
    Host host;
    std::unique_ptr<CKpPreSchoolEduManager> manager;
    Setup() {
        doc.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
        doc.slides()->SlideChangeShow(0, nullptr);
        doc.presentation->SetModules(static_cast<IKpModules*>(modules.get()));
        frame->temp = folder.path() + QStringLiteral("/Temp/");
        application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        application->keepsPresentation = true;
        application->current = doc.ip();
        manager = std::make_unique<CKpPreSchoolEduManager>(static_cast<IKpApplication*>(application.get()), &host);
        host.manager = manager.get();
    }
};

void BM_SaveWait(benchmark::State& state) {
    kpbench::EnsureApp<QApplication>();
    Setup s;
    s.host.answer = state.range(0) != 0;
    for (auto _ : state) s.manager->HandleEvent(QStringLiteral("OnBeforePresentationSave"), {}, -1);
}

void BM_AddFiftySelectedItems(benchmark::State& state) {
    kpbench::EnsureApp<QApplication>();
    Setup s;
    std::vector<kp::ComPtr<IKpPrimitiveItem>> items;
    for (int i = 0; i < 50; ++i) items.push_back(s.doc.addProbe(float(10 + 15 * (i % 10)), float(10 + 15 * (i / 10))));
    for (auto _ : state) {
        state.PauseTiming();
        // Each round takes fresh items: those of the last round come back first.
        s.manager->m_hiddenGroups.clear();
        kp::ComPtr<IKpPrimitiveItems> list;
        s.doc.slides()->activeSlide()->get_PrimitiveItems(list.put());
        ULONG count = 0;
        list->get_Count(&count);
        if (count == 0)
            for (const auto& item : items) list->ShowVectorItemsInsert(item.get(), -1);
        s.modules->pens[0].selection->items = items;
        // Arg 0: the last round's pictures are there and unchanged; arg 1:
        // the pictures are new (none of the last round is left); arg 2: the
        // files are there with other pictures, and are replaced.
        if (state.range(0) != 0)
            for (const QString& name : QDir(s.frame->temp).entryList({QStringLiteral("*.png")}, QDir::Files)) {
                QFile file(s.frame->temp + name);
                if (state.range(0) == 1) file.remove();
                else if (file.open(QIODevice::WriteOnly)) file.write("another picture");
            }
        state.ResumeTiming();
        s.manager->HandleEvent(QStringLiteral("OnInteractiveControl"), QStringLiteral("fly"), 100);
    }
    if (s.host.sent == 0) state.SkipWithError("nothing was sent");
}

} // namespace

BENCHMARK(BM_SaveWait)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddFiftySelectedItems)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
