// The subject tools tab with 2,000 tools in 50 categories (40 each, every
// tool with its picture). Goal: a click on another category lists its tools,
// pictures drawn, within 100 ms.
#include "frame/library/frames/SubjectToolFrame.h"
#include "frame/library/thumbnails/ThumbnailWnd.h"
#include "interfaces/IKpUIElmentProxy.h"
#include "platform/com/KpDispatch.h"
#include "platform/com/KpObject.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

using namespace kp::frame;

namespace {

// Fills a subject tool frame from a stand-alone proxy and times how long a click on a category
// takes until its pictures are drawn. The proxy answers by key alone, so no plug-in is loaded. The
// benchmark first adds the tools one category at a time and checks the tree, then emits the tree's
// click signal itself and pumps events until the grid is idle. Building the tree stays outside the
// timed loop, so only the click and the drawing are measured.
constexpr int kCategories = 50;
constexpr int kToolsPerCategory = 40;

// Answers every key: "c<i>" and "t<i>_<j>" name commands of a bench plug-in,
// each with a caption and a 32 by 32 picture.
class BenchProxy : public kp::ComObject<BenchProxy, kp::DispatchImpl<BenchProxy, IKpUIElmentProxy>,
                                        kp::Via<IDispatch, IKpUIElmentProxy>> {
public:
    static const kp::DispatchTable<BenchProxy>& dispatchTable() {
        static const kp::DispatchTable<BenchProxy> t;
        return t;
    }
    // The Image_ keys hand out the address of this member, not a copy, so the pointer holds only
    // as long as the proxy lives. Every command shares the one picture.
    QImage picture = [] {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(QColor(40, 120, 200));
        return image;
    }();
    // ID and Caption answer with a new QString whose address travels as an integer. The proxy
    // keeps no pointer to it and so cannot free it itself. The caption is the part after the last
    // dot: "BenchPlugIn.t3_7" gives "t3_7", and a key without a dot is returned whole.
    HRESULT GetParameter(const QString& index, const QString& subindex, intptr_t* value) override {
        if (!value) return S_OK;
        if (index == u"ID") *value = reinterpret_cast<intptr_t>(new QString(QStringLiteral("BenchPlugIn.ID_BENCH_") + subindex.toUpper()));
        else if (index == u"Caption") *value = reinterpret_cast<intptr_t>(new QString(subindex.section(u'.', -1)));
        else if (index.startsWith(u"Image_")) *value = reinterpret_cast<intptr_t>(&picture);
        // An index that matches no branch also ends here: the result is S_OK and *value keeps what
        // the caller had in it.
        return S_OK;
    }
};

// Pumps events on the calling thread until the grid is idle and returns false if that takes longer
// than ms. The limit is tested between event rounds, so one long handler can overrun it.
bool drawn(CThumbnailWnd& grid, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (grid.busy()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    // One more round after the grid is idle lets events that are still queued, such as repaints,
    // run inside the measured time.
    QCoreApplication::processEvents();
    return true;
}

} // namespace

static void BM_SubjectToolCategoryClick2000Tools(benchmark::State& state) {
    kptest::TempRoot root;
    CSubjectToolFrame frame;
    frame.pictureFolder = root.file(QStringLiteral("SubjectTools"));
    frame.resize(300, 700);
    frame.show();
    kp::ComPtr<BenchProxy> proxy = BenchProxy::create();
    for (int c = 0; c < kCategories; ++c) {
        // One call adds one category. For c = 3 the text is "root\c3\t3_0;t3_1;" and so on up to
        // "t3_39;", so all the categories hang under the single top item "root".
        QString text = QStringLiteral("root\\c%1\\").arg(c);
        for (int t = 0; t < kToolsPerCategory; ++t) text += QStringLiteral("t%1_%2;").arg(c).arg(t);
        if (!frame.AddSubjectTools(static_cast<IKpUIElmentProxy*>(proxy.get()), text)) {
            state.SkipWithError("the tools were refused");
            return;
        }
    }
    QTreeWidgetItem* top = frame.tree()->topLevelItem(0);
    if (!top || top->childCount() != kCategories) {
        state.SkipWithError("not 50 categories");
        return;
    }
    int next = 0;
    double slowest = 0;
    for (auto _ : state) {
        // The run has 50 iterations and there are 50 categories, so each click opens a category
        // that this run has not clicked before. Raising the iteration count would mix in repeated
        // visits.
        QTreeWidgetItem* category = top->child(next++ % kCategories);
        QElapsedTimer t;
        t.start();
        emit frame.tree()->itemClicked(category, 0);
        if (!drawn(*frame.list()->grid()) || frame.list()->GetItemCount() != kToolsPerCategory) {
            state.SkipWithError("the category was not listed");
            return;
        }
        // The benchmark itself reports an average, which could hide one slow category, so the
        // worst click is kept separately, converted from nanoseconds to milliseconds.
        slowest = std::max(slowest, double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["goal_ms"] = 100;
}
BENCHMARK(BM_SubjectToolCategoryClick2000Tools)->Unit(benchmark::kMillisecond)->Iterations(50);
