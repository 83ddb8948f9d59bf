// A slide change while presenting, on a real lesson: the slide left is put
// back and stored, the slide entered is loaded, one snapshot picture per
// entrance action is written (20 per slide) and the targets leave the slide.
// Goal: under 100 ms per change.
#include "bench/support/BenchApp.h"
#include "plugins/effects/education/KpGeneralEduManager.h"
#include "tests/canvas/document/DocumentTestKit.h"
#include "tests/support/KpFakeApplication.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

namespace {

constexpr int kEntrances = 20;

// Writes a real PNG of the targets' box for every snapshot.
class PictureRuntime : public IKpEduRuntime {
public:
    explicit PictureRuntime(QString folder) : m_folder(std::move(folder)) {}
    bool IsPresenting() const override { return true; }
    int PlaySlideStart() override { return 0; }
    void PlayItemTrigger(uint64_t, const QString&) override {}
    // Returns 0 on success and 1 for an empty id list or a failed save. A failed save has already
    // set path but leaves rect untouched. The file is named after stamp, so a repeated stamp
    // overwrites its earlier picture. Size and content are the same whatever the ids.
    int MakeTargetsSnapshot(QString& path, std::array<float, 4>& rect, const QList<uint64_t>& ids, uint64_t stamp) override {
        if (ids.isEmpty()) return 1;
        QImage picture(120, 80, QImage::Format_ARGB32);
        picture.fill(0x80336699u);
        path = m_folder + QLatin1Char('/') + QString::number(stamp) + QStringLiteral(".png");
        if (!picture.save(path, "PNG")) return 1;
        rect = {0, 0, 120, 80};
        return 0;
    }
    QString CallWorkspace(const QString&) override { return {}; }

private:
    QString m_folder;
};

void BM_SlideChangeWithTwentyEntrances(benchmark::State& state) {
    kpbench::EnsureApp<QGuiApplication>();
    QTemporaryDir folder;
    DocumentFixture doc;
    for (int s = 0; s < 2; ++s) doc.slides()->AddSlide(-1, "Normal", 0xFFFFFFFFu, QString(), nullptr);
    for (int s = 0; s < 2; ++s) {
        // The slide must be the active one before its interactions are stored, since
        // SetSlideInteractive below is given activeSlide().
        doc.slides()->SlideChangeShow(s, nullptr);
        KpInteractiveItem trigger;
        trigger.uuid = uint64_t(1000 + s);
        for (int i = 0; i < kEntrances; ++i) {
            uint64_t id = 0;
            doc.addProbe(float(10 + 30 * i), 10)->get_NetID(&id);
            KpInteractiveAction a;
            a.activeMode = QStringLiteral("click");
            a.interactiveType = QStringLiteral("ANIMATION_FADE_IN");
            a.targetIds = {id};
            // Leaves room for 100 actions per slide: slide 0 uses 2000 to 2019, slide 1 uses 2100
            // to 2119, and the triggers' 1000 and 1001 stay clear of both.
            a.uuid = uint64_t(2000 + 100 * s + i);
            trigger.actions.append(a);
        }
        CKpGeneralEduManager::SetSlideInteractive(doc.slides()->activeSlide(), WriteInteractiveXml({trigger}));
    }
    doc.slides()->SlideChangeShow(0, nullptr);
    kp::ComPtr<kptest::FakeApplication> application = kptest::FakeApplication::create();
    application->keepsPresentation = true;
    application->current = doc.ip();
    // Declared before the manager, which holds a pointer to it, and so destroyed after it.
    PictureRuntime runtime(folder.path());
    CKpGeneralEduManager manager(static_cast<IKpApplication*>(application.get()), &runtime);
    // Loads slide 0 outside the timed loop, so that the first round already has a loaded slide to
    // leave.
    manager.HandleEvent(QStringLiteral("OnInitCurrentSlideInteractive"), {}, -1);
    int next = 1;
    for (auto _ : state) {
        // The order matters: the old slide is put back and stored while it is still active, then
        // the switch is made, and only then is the new active slide loaded.
        manager.HandleEvent(QStringLiteral("OnPreSlideChange"), {}, -1);
        doc.slides()->SlideChangeShow(next, nullptr);
        manager.HandleEvent(QStringLiteral("OnInitCurrentSlideInteractive"), {}, -1);
        // Runs 1, 0, 1, 0; as slide 0 is on show at the start, every round is a real change.
        next = 1 - next;
    }
    // Exactly one slide's targets may be out at this point. A count of 0 would mean that the
    // entrances did nothing, and 40 that the slide left was not put back; in either case the
    // timing would be of something else.
    if (GetInteractiveStore().hiddenItems.size() != kEntrances) state.SkipWithError("the targets did not leave the slide");
    // Puts the last slide's targets back while the document and manager still exist, and only
    // after the count above, which needs them hidden.
    manager.HandleEvent(QStringLiteral("OnPreSlideChange"), {}, -1);
}

} // namespace

BENCHMARK(BM_SlideChangeWithTwentyEntrances)->Unit(benchmark::kMillisecond);
