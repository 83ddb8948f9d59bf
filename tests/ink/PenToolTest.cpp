// The pen tools linked directly, inside a real presentation and module list
// (the list's loader hands out the tool classes themselves): stroke tools'
// bad input, option texts, selection by tap and lasso, and the laser trail's
// pulse under a timer the test drives.
#include "../canvas/document/DocumentTestKit.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/input/KpModules.h"
#include "canvas/input/KpSelection.h"
#include "ink/strokes/KpInkModules.h"
#include "ink/strokes/KpPenModules.h"
#include "InkTestKit.h"
#include "helpers/KpHelperGeometry.h"
#include "interfaces/IKpDataOptions.h"
#include "interfaces/IKpRecognizeCommand.h"
#include "tests/support/KpTestApp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace {

using kp::ink::KpPeriodicTimer;

// detach() hands the new object's reference to the caller through out. Returning get() instead
// would leave a dangling pointer, because m releases its object at the end of this function.
template <class M>
HRESULT serve(IKpModule** out) {
    kp::ComPtr<M> m = M::create();
    *out = m ? static_cast<IKpModule*>(m.detach()) : nullptr;
    return *out ? S_OK : E_FAIL;
}

// Stands in for loading the library: the list asks by name and gets a fresh tool. The names are
// compared exactly, and an unknown one answers E_FAIL with out set to null, so a tool used by a
// new test needs its own line here.
HRESULT loadTools(const QString& name, IKpModule** out) {
    *out = nullptr;
    if (name == QLatin1String("Inkrill.KpModuleSmooth")) return serve<CKpModuleSmooth>(out);
    if (name == QLatin1String("Inkrill.KpModuleBrush")) return serve<CKpModuleBrush>(out);
    if (name == QLatin1String("Inkrill.KpModuleCombine")) return serve<CKpModuleCombine>(out);
    if (name == QLatin1String("Inkrill.KpModuleFluorescent")) return serve<CKpModuleFluorescent>(out);
    if (name == QLatin1String("Inkrill.KpModuleLaser")) return serve<CKpModuleLaser>(out);
    if (name == QLatin1String("Inkrill.KpModuleSelect")) return serve<CKpModuleSelect>(out);
    if (name == QLatin1String("Inkrill.KpModuleGesture")) return serve<CKpModuleGesture>(out);
    if (name == QLatin1String("Inkrill.KpModuleSketchRecognition")) return serve<CKpModuleSketchRecognition>(out);
    return E_FAIL;
}

struct Tools : ::testing::Test, DocumentFixture {
    kp::ComPtr<CKpModules> modules;
    QString slideType = QStringLiteral("Normal");

    void SetUp() override { start(); }
    // Kept apart from SetUp() so that a derived fixture can change slideType first; the type is
    // used once, when the slide is added.
    void start() {
        slides()->AddSlide(-1, slideType, 0xFFFFFFFFu, QString(), nullptr);
        modules = CKpModules::CreateFor(presentation.get(), &loadTools);
        ASSERT_TRUE(modules);
    }
    void TearDown() override {
        presentation->SetModules(nullptr);
        if (modules) modules->finalRelease();
    }
    // The tool of pen `pen` after switching it to the module id.
    template <class M>
    M* tool(ULONG id, int pen = 0) {
        // This has to be EXPECT, since gtest's ASSERT macros do not compile in a function that
        // returns a value. The cast gives null when the pen holds another class, which callers
        // check. The pointer is borrowed from the pen's module reference, so it must not be kept
        // past a switch that replaces the tool.
        EXPECT_EQ(modules->ProcessSwitchModule(id, 0, KpVariant(), pen), S_OK);
        return dynamic_cast<M*>(modules->pen(pen)->module.get());
    }
    ULONG itemCount() const {
        ULONG n = 0;
        slides()->activeSlide()->itemList()->get_Count(&n);
        return n;
    }
    qsizetype undoCount() const { return presentation->commandBuffer()->Local().UndoList().Count(); }
    // As in PenToolListTest.cpp, -1 means that no selection object was handed out, while 0 means
    // an empty one.
    LONG selected(int pen) {
        kp::ComPtr<IKpSelection> s;
        modules->get_Selection(pen, s.put());
        LONG n = -1;
        if (s) s->Count(&n);
        return n;
    }
    // Counts all matching reports recorded so far, so a test has to take the value before and
    // after a step and compare the difference.
    int selectionReports() const {
        const QString report = QStringLiteral("Event:%1").arg(kp::presentation_events::SelectionItemsNumberChanged);
        return int(recorder->events.count(report));
    }
};

// --- stroke tools ------------------------------------------------------------------------

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(Tools, StrokeToolsKeepADefinedStateOnBadInput) {
    // One call on the tool and the answer it must give. Calling the tool directly bypasses the
    // list's message parsing, so values such as NaN and calls out of order reach it unchanged.
    struct Step {
        char call; // d down, m drag, u up, r revert, c clearup (pen switch)
        float x, y;
        ULONG time;
        HRESULT result;
    };
    // stored and points describe what the whole script leaves behind. In the case with two downs
    // the first stroke had 2 points, yet the result is one stroke of 3: (200, 10), (230, 40) and
    // (260, 60). A NaN drag is refused without ending the stroke, whereas a NaN down starts none,
    // so the calls after it fail.
    const struct {
        const char* name;
        std::vector<Step> steps;
        ULONG stored;     // strokes on the slide afterwards
        LONG points;      // points of the last stored stroke (0: none)
    } cases[] = {
        {"drag without down", {{'m', 10, 10, 1, E_FAIL}}, 0, 0},
        {"up without down", {{'u', 10, 10, 1, E_FAIL}}, 0, 0},
        {"revert without down", {{'r', 10, 10, 1, E_FAIL}}, 0, 0},
        {"down then up", {{'d', 10, 10, 1, S_OK}, {'u', 60, 40, 9, S_OK}}, 1, 2},
        {"two downs keep the second",
         {{'d', 10, 10, 1, S_OK}, {'m', 30, 30, 2, S_OK}, {'d', 200, 10, 3, S_OK}, {'m', 230, 40, 4, S_OK},
          {'u', 260, 60, 5, S_OK}},
         1, 3},
        {"revert stores nothing", {{'d', 10, 10, 1, S_OK}, {'m', 40, 50, 2, S_OK}, {'r', 60, 60, 3, S_OK}}, 0, 0},
        {"up after revert", {{'d', 10, 10, 1, S_OK}, {'r', 60, 60, 3, S_OK}, {'u', 60, 60, 4, E_FAIL}}, 0, 0},
        {"pen switch mid-stroke", {{'d', 10, 10, 1, S_OK}, {'m', 40, 50, 2, S_OK}, {'c', 0, 0, 0, S_OK},
                                   {'m', 50, 60, 3, E_FAIL}, {'u', 60, 60, 4, E_FAIL}}, 0, 0},
        {"NaN down", {{'d', kNaN, 10, 1, E_INVALIDARG}, {'m', 20, 20, 2, E_FAIL}, {'u', 30, 30, 3, E_FAIL}}, 0, 0},
        {"NaN drag is left out",
         {{'d', 10, 10, 1, S_OK}, {'m', kNaN, 20, 2, E_INVALIDARG}, {'m', 40, 40, 3, S_OK}, {'u', 80, 80, 4, S_OK}},
         1, 3},
        // The end point repeats where the pen last was.
        {"NaN up ends at the last point", {{'d', 10, 10, 1, S_OK}, {'m', 40, 40, 2, S_OK}, {'u', 80, kNaN, 3, S_OK}}, 1, 3},
        {"times that wrap", {{'d', 10, 10, 0xFFFFFFF0u, S_OK}, {'m', 40, 40, 0xFFFFFFFEu, S_OK},
                             {'m', 70, 40, 0x10u, S_OK}, {'u', 90, 60, 0x20u, S_OK}}, 1, 4},
    };
    // The gesture tool, 24, runs the same table, so these short paths must come out as ink there
    // too and not be taken for a gesture.
    const ULONG ids[] = {1, 2, 4, 5, 24};
    for (ULONG id : ids)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "tool " << id << ": " << c.name);
            auto* m = tool<IKpModule>(id);
            ASSERT_TRUE(m);
            // The slide and the undo list keep growing over cases and tools, so both are measured
            // against their state just before the script.
            const ULONG before = itemCount();
            const qsizetype undoBefore = undoCount();
            for (const Step& s : c.steps) {
                HRESULT hr = S_OK;
                switch (s.call) {
                case 'd': hr = m->PerformLButtonDown(0, s.x, s.y, s.time, 0.5f); break;
                case 'm': hr = m->PerformDrag(0, s.x, s.y, s.time, 0.5f); break;
                case 'u': hr = m->PerformLButtonUp(0, s.x, s.y, s.time, 0.5f); break;
                case 'r': hr = m->Revert(0, s.x, s.y, s.time, 0.5f, KpVariant()); break;
                case 'c': hr = m->Clearup(); break;
                }
                EXPECT_EQ(hr, s.result) << s.call;
            }
            EXPECT_EQ(itemCount(), before + c.stored);
            // A stored stroke costs exactly one undo step, and a refused or reverted one costs
            // none.
            EXPECT_EQ(undoCount(), undoBefore + qsizetype(c.stored));
            EXPECT_TRUE(modules->drawItems().empty()) << "nothing half-made stays on screen";
            if (c.stored) {
                kp::ComPtr<IKpPrimitiveItem> last;
                // A new stroke goes to the end of the list, so the last index is the one just
                // drawn. The guard on stored matters because the last item would otherwise belong
                // to an earlier case, or the index would be -1 on an empty slide.
                slides()->activeSlide()->itemList()->Item(KpVariant(int32_t(itemCount() - 1)), last.put());
                kp::ComPtr<IKpStroke> ink = kp::query<IKpStroke>(last.get());
                ASSERT_TRUE(ink);
                LONG points = 0;
                ink->GetPointsCount(&points);
                EXPECT_EQ(points, c.points);
            }
        }
}

// 32-bit stamps become 64-bit times. From 0xFFFFFFFF to 5 is a step of 6 past the wrap, giving
// 0x100000005. A small step back, 500 to 490, is held at 500, and the next stamp 520 gives 520 and
// not 530, so the late stamp does not become the new base.
TEST(StrokeClock, WrapsForwardAndNeverRunsBack) {
    const struct {
        std::vector<uint32_t> stamps;
        std::vector<uint64_t> times;
    } cases[] = {
        {{100, 110, 125}, {100, 110, 125}},
        {{0xFFFFFFF0u, 0xFFFFFFFFu, 0x5u}, {0xFFFFFFF0ull, 0xFFFFFFFFull, 0x100000005ull}},
        {{500, 490, 520}, {500, 500, 520}},
        {{7, 7, 7}, {7, 7, 7}},
    };
    for (const auto& c : cases) {
        kp::ink::KpStrokeClock clock;
        std::vector<uint64_t> got;
        for (size_t i = 0; i < c.stamps.size(); ++i) got.push_back(i == 0 ? clock.Start(c.stamps[i]) : clock.Next(c.stamps[i]));
        EXPECT_EQ(got, c.times);
    }
}

// Reading stops at the first character that does not fit, so " 1.5x" is 1.5 and 1. That also
// explains "1e309": as a real it overflows and becomes 0, while the whole number ends before the e
// and is 1. A whole number that is too large is held at the int32_t maximum, and negatives pass
// through here.
TEST(PenOptions, TextsBecomeNumbersOrZero) {
    const struct {
        const char* text;
        float real;
        int32_t whole;
    } cases[] = {
        {"2", 2.0f, 2},          {"2.5", 2.5f, 2},    {" 1.5x", 1.5f, 1}, {"abc", 0.0f, 0},
        {"", 0.0f, 0},           {"1e309", 0.0f, 1},  {"-3", -3.0f, -3},  {"0.000001", 0.000001f, 0},
        {"99999999999", 99999999999.0f, std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(kp::ink::OptionFloat(QString::fromLatin1(c.text)), c.real);
        EXPECT_EQ(kp::ink::OptionInt(QString::fromLatin1(c.text)), c.whole);
    }
}

TEST_F(Tools, HighlighterTakesWidthRatioAndTransparencyOptions) {
    kp::ComPtr<IKpDataOptions> options;
    ASSERT_EQ(presentation->get_DataOptions(options.put()), S_OK);
    // The pen is 8 wide, so the ratios give 8 * 2 = 16 and 8 * 0.5 = 4. Text that is no number
    // gives 0, and a negative ratio ends at width 0 instead of -16. Transparency is held within 0
    // to 255: 300 becomes 255 and -4 becomes 0.
    const struct {
        const char* ratio;
        const char* transparency;
        float width;
        int32_t alpha;
    } cases[] = {{"2", "100", 16.0f, 100}, {"0.5", "300", 4.0f, 255}, {"abc", "-4", 0.0f, 0}, {"-2", "77", 0.0f, 77}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        options->PutProperty(dataOptionsFlurescentWidthRatio, QString::fromLatin1(c.ratio));
        options->PutProperty(dataOptionsFlurescentInitTrans, QString::fromLatin1(c.transparency));
        auto* pen = tool<CKpModuleFluorescent>(5);
        ASSERT_TRUE(pen);
        kp::ComPtr<IKpRenderProperty> look;
        modules->GetPenRenderProperty(0, look.put());
        look->SetWidth(8.0f);
        ASSERT_EQ(pen->PerformLButtonDown(0, 10, 10, 1, 0.5f), S_OK);
        IKpRenderProperty* stroke = static_cast<IKpRenderProperty*>(pen->currentStroke());
        float width = -1;
        int32_t alpha = -1;
        stroke->GetWidth(&width);
        stroke->GetDrawColorTransparency(&alpha);
        EXPECT_FLOAT_EQ(width, c.width);
        EXPECT_EQ(alpha, c.alpha);
        // Drops the half-drawn stroke, so the next case switches the tool and sets its options
        // with the pen up.
        pen->Revert(0, 10, 10, 2, 0.5f, KpVariant());
    }
}

// The sign of the pressure decides, not its size: 0 still counts as real pressure and takes
// KpBrushStroke, and a negative value takes the velocity stroke. The first three checks ask the
// chooser directly; the table then checks that the tool follows it from pen-down on.
TEST_F(Tools, BrushChoosesItsStrokeByPressure) {
    EXPECT_STREQ(kp::ink::BrushStrokeType(0.0f), "KpBrushStroke");
    EXPECT_STREQ(kp::ink::BrushStrokeType(0.7f), "KpBrushStroke");
    EXPECT_STREQ(kp::ink::BrushStrokeType(-1.0f), "KpBrushStrokeVelocity");
    // The stroke drawn while moving is already of the chosen class, and the
    // same object is what lands on the slide.
    const struct {
        float pressure;
        const char* type;
    } cases[] = {{-0.5f, "KpBrushStrokeVelocity"}, {0.6f, "KpBrushStroke"}, {0.0f, "KpBrushStroke"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto* brush = tool<CKpModuleBrush>(2);
        ASSERT_TRUE(brush);
        const ULONG before = itemCount();
        ASSERT_EQ(brush->PerformLButtonDown(0, 5, 5, 1, c.pressure), S_OK);
        for (int k = 1; k < 10; ++k) brush->PerformDrag(0, 5.0f + 6 * k, 5.0f + 3 * (k % 2), ULONG(1 + 15 * k), c.pressure);
        // Held without a reference of its own. After pen-up it is no longer dereferenced, just
        // compared with the stored item, which shows that the stroke was moved to the slide and
        // not rebuilt.
        IKpPrimitiveItem* drawing = brush->currentStroke();
        ASSERT_TRUE(drawing);
        QString type;
        drawing->get_Type(&type);
        EXPECT_EQ(type, QLatin1String(c.type));
        EXPECT_STREQ(brush->m_chosenType, c.type);
        brush->PerformLButtonUp(0, 70, 5, 200, c.pressure);
        ASSERT_EQ(itemCount(), before + 1);
        kp::ComPtr<IKpPrimitiveItem> stored;
        slides()->activeSlide()->itemList()->Item(KpVariant(int32_t(before)), stored.put());
        EXPECT_EQ(stored.get(), drawing);
    }
}

// The nib rectangle is centred on its origin, 5 to either side and 30 up and down. It is checked
// while the pen is down, so the stroke has its nib from the first point on and not from pen-up.
TEST_F(Tools, NibPenSweepsTheNibOutline) {
    auto* nibPen = tool<CKpModuleCombine>(4);
    ASSERT_TRUE(nibPen);
    ASSERT_EQ(nibPen->PerformLButtonDown(0, 5, 5, 1, 0.5f), S_OK);
    CKpCombineStroke* stroke = nibPen->currentStroke();
    ASSERT_TRUE(stroke);
    ASSERT_TRUE(stroke->Nib());
    EXPECT_EQ(stroke->Nib()->boundingRect(), QRectF(-5, -30, 10, 60));
    EXPECT_EQ(stroke->Nib()->fillRule(), Qt::OddEvenFill);
    nibPen->PerformLButtonUp(0, 45, 5, 2, 0.5f);
    EXPECT_EQ(itemCount(), 1u);
}

// With odd-even filling, an outline that ran round the centre twice would leave the centre empty,
// so the point (0, 0) is tested as well as the bounds. The point (6, 0) lies just past the half
// width of 5.
TEST(NibOutline, IsTheSameTenBySixtyRectangle) {
    const QPainterPath nib = kp::ink::NibOutline();
    EXPECT_EQ(nib.boundingRect(), QRectF(-5, -30, 10, 60));
    EXPECT_EQ(nib.fillRule(), Qt::OddEvenFill);
    EXPECT_TRUE(nib.contains(QPointF(0, 0)));
    EXPECT_FALSE(nib.contains(QPointF(6, 0)));
}

// --- selection pen -----------------------------------------------------------------------

void drawPath(IKpModule* m, int pen, const QList<QPointF>& points) {
    // Feeds the tool directly, so the pen number passed here decides whose selection is used, not
    // the pen that the list gave the tool to. As with stroke() in PenToolListTest.cpp, a path
    // needs two points or the pen never goes up.
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QPointF p = points[i];
        const ULONG t = ULONG(100 + 10 * i);
        if (i == 0) m->PerformLButtonDown(pen, float(p.x()), float(p.y()), t, 0.5f);
        else if (i + 1 == points.size()) m->PerformLButtonUp(pen, float(p.x()), float(p.y()), t, 0.5f);
        else m->PerformDrag(pen, float(p.x()), float(p.y()), t, 0.5f);
    }
}

// Makes 41 points: ten for each side and one to close the loop. QRectF corners are the true edges,
// unlike the inclusive ones of QRect, so a side of 400 is cut into steps of exactly 40.
QList<QPointF> box(QRectF r) {
    QList<QPointF> out;
    const QPointF c[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()};
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < 10; ++k) out.append(c[s] + (c[s + 1] - c[s]) * (k / 10.0));
    out.append(r.topLeft());
    return out;
}

TEST_F(Tools, SelectionPenTapsAndLassos) {
    kp::ComPtr<IKpPrimitiveItem> a = addProbe(100, 100), b = addProbe(110, 104), c = addProbe(300, 300);
    auto* select = tool<CKpModuleSelect>(6);
    ASSERT_TRUE(select);
    // The rows depend on their order, because each starts with the selection the row before left.
    // The first tap finds nothing to clear and reports once per item, 2. The empty tap reports the
    // clearing of those two, 1. The loop then starts from an empty selection and reports its three
    // items together, 1. The last loop again just clears, 1.
    const struct {
        const char* name;
        QList<QPointF> path;
        LONG selected;
        int reports; // clearing an earlier selection reports once too
    } cases[] = {
        {"tap on two overlapping items", {QPointF(115, 106), QPointF(115, 106)}, 2, 2},
        {"tap on an empty place", {QPointF(600, 600), QPointF(600, 601)}, 0, 1},
        {"loop round three items", box(QRectF(50, 50, 400, 400)), 3, 1},
        {"loop round nothing", box(QRectF(500, 500, 100, 100)), 0, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const int before = selectionReports();
        drawPath(select, 0, k.path);
        EXPECT_EQ(selected(0), k.selected);
        EXPECT_EQ(selectionReports() - before, k.reports);
        EXPECT_EQ(select->lasso(), nullptr);
    }
    EXPECT_EQ(itemCount(), 3u);
    EXPECT_TRUE(modules->drawItems().empty());
}

// The selections belong to the module list and are found by pen number, so two tool objects
// working on one list can take items from each other. The test moves the items back and forth and
// reads both counts after each stroke.
TEST_F(Tools, SelectionPenTakesItemsFromOtherPensAndRevertClearsOnlyItsOwn) {
    kp::ComPtr<IKpPrimitiveItem> a = addProbe(100, 100), b = addProbe(300, 300);
    auto* first = tool<CKpModuleSelect>(6, 0);
    // The second pen's own copy of the tool, as the list makes it.
    kp::ComPtr<IKpModule> made;
    ASSERT_EQ(modules->FindModules(6, VARIANT_TRUE, made.put()), S_OK);
    auto* second = dynamic_cast<CKpModuleSelect*>(made.get());
    ASSERT_TRUE(first && second);
    // Asking with VARIANT_TRUE must give a separate object. If both pens shared one tool, its
    // stroke state would be shared as well and the revert checks below would prove nothing.
    ASSERT_NE(first, second);
    drawPath(second, 1, {QPointF(105, 105), QPointF(105, 105)});
    ASSERT_EQ(selected(1), 1);
    // The first pen's loop round both clears every selection and takes both.
    drawPath(first, 0, box(QRectF(50, 50, 400, 400)));
    EXPECT_EQ(selected(0), 2);
    EXPECT_EQ(selected(1), 0);
    // The second pen selects b by a tap: b leaves the first pen's selection.
    drawPath(second, 1, {QPointF(305, 305), QPointF(305, 305)});
    EXPECT_EQ(selected(1), 1);
    EXPECT_EQ(selected(0), 0) << "pen-up clears every pen's selection first";
    // Revert of the first pen clears only its own.
    first->PerformLButtonDown(0, 10, 10, 1, 0.5f);
    first->PerformDrag(0, 40, 40, 2, 0.5f);
    EXPECT_EQ(first->Revert(0, 50, 50, 3, 0.5f, KpVariant()), S_OK);
    // The first pen holds nothing at this point, so the count that matters is the other pen's: it
    // must survive the revert.
    EXPECT_EQ(selected(1), 1);
    // The first Revert ended the stroke. The tool is idle again, so a second revert, a drag and a
    // pen-up are all refused, as they are before any pen-down.
    EXPECT_EQ(first->Revert(0, 50, 50, 3, 0.5f, KpVariant()), E_FAIL);
    EXPECT_EQ(first->PerformDrag(0, 50, 50, 3, 0.5f), E_FAIL);
    EXPECT_EQ(first->PerformLButtonUp(0, 50, 50, 3, 0.5f), E_FAIL);
    EXPECT_EQ(selected(1), 1);
}

// --- gesture pen -------------------------------------------------------------------------

// Points every pixel along the corners given.
QList<QPointF> dense(std::initializer_list<QPointF> corners) {
    // A leg gets as many steps as its length rounded up, so neighbouring points are at most one
    // pixel apart. k starts at 1 because the corner before is already in the list, and k = n lands
    // on the next corner. Two equal corners still give one step. The list must hold at least one
    // corner.
    const std::vector<QPointF> c(corners);
    QList<QPointF> out{c[0]};
    for (size_t i = 1; i < c.size(); ++i) {
        const int n = std::max(1, int(std::ceil(std::hypot(c[i].x() - c[i - 1].x(), c[i].y() - c[i - 1].y()))));
        for (int k = 1; k <= n; ++k) out.append(c[i - 1] + (c[i] - c[i - 1]) * (double(k) / n));
    }
    return out;
}

// A zig-zag over 100 px whose path is 4.2 times that, at height y.
QList<QPointF> zigzag(double y) {
    // Four legs of about 100 and a last one of about 20 make 420 of path over a width of 100. Each
    // leg drops by 2, so the whole scribble is just 10 high and, drawn at y = 100, sweeps over the
    // probes placed at x 100 and 160.
    return dense({{90, y}, {190, y + 2}, {90, y + 4}, {190, y + 6}, {90, y + 8}, {110, y + 10}});
}

// lastGesture() tells what the shape looked like, not what was done with it. Both scribbles are
// recognised; whether the stroke deletes or is kept as ink depends on whether it hits any items.
TEST_F(Tools, GesturePenScribbleDeletesInOneUndoStepOrStaysInk) {
    addProbe(100, 100);
    addProbe(160, 100);
    auto* gesture = tool<CKpModuleGesture>(24);
    ASSERT_TRUE(gesture);
    const qsizetype undoBefore = undoCount();
    drawPath(gesture, 0, zigzag(100));
    EXPECT_EQ(gesture->lastGesture(), KpGestureRecognizer::Scribble);
    EXPECT_EQ(itemCount(), 0u) << "both items deleted, the scribble not kept";
    EXPECT_EQ(undoCount(), undoBefore + 1);
    EXPECT_TRUE(modules->drawItems().empty());
    presentation->commandBuffer()->UndoCommand();
    EXPECT_EQ(itemCount(), 2u) << "one undo brings both back";
    // Over an empty part of the slide the scribble finds nothing and stays ink.
    drawPath(gesture, 0, zigzag(400));
    EXPECT_EQ(gesture->lastGesture(), KpGestureRecognizer::Scribble);
    // The two restored probes plus the scribble, which was stored as a stroke.
    EXPECT_EQ(itemCount(), 3u);
}

TEST_F(Tools, GesturePenLoopSelectsTakingItemsFromOtherPens) {
    addProbe(100, 100);
    addProbe(160, 100);
    auto* select = tool<CKpModuleSelect>(6, 0);
    ASSERT_TRUE(select);
    drawPath(select, 0, {QPointF(105, 105), QPointF(105, 105)});
    ASSERT_EQ(selected(0), 1);
    // The second pen's gesture tool, as the list makes it.
    kp::ComPtr<IKpModule> made;
    ASSERT_EQ(modules->FindModules(24, VARIANT_TRUE, made.put()), S_OK);
    auto* gesture = dynamic_cast<CKpModuleGesture*>(made.get());
    ASSERT_TRUE(gesture);
    const int pen = 1;
    // One crossing at (80.5, 130.5), between sampled points; the ends 29.5
    // and 20 px from it.
    drawPath(gesture, pen, dense({{80.5, 160}, {80.5, 60}, {300, 60}, {300, 130.5}, {60.5, 130.5}}));
    EXPECT_EQ(gesture->lastGesture(), KpGestureRecognizer::Select);
    EXPECT_EQ(selected(pen), 2);
    EXPECT_EQ(selected(0), 0) << "the first pen's selection lost the item";
    EXPECT_EQ(itemCount(), 2u) << "the loop is not kept";
    // A tap clears the pen's selection.
    drawPath(gesture, pen, {QPointF(500, 500), QPointF(501, 501)});
    EXPECT_EQ(gesture->lastGesture(), KpGestureRecognizer::Tap);
    EXPECT_EQ(selected(pen), 0);
    // A loop crossing itself twice is ink.
    drawPath(gesture, pen, dense({{80.5, 160}, {80.5, 60}, {600, 60}, {600, 130.5}, {60, 130.5}, {60, 80.5}, {120, 80.5}}));
    EXPECT_EQ(gesture->lastGesture(), KpGestureRecognizer::None);
    EXPECT_EQ(selected(pen), 0);
    EXPECT_EQ(itemCount(), 3u);
    // A loop round nothing stays ink as well.
    drawPath(gesture, pen, dense({{780.5, 860}, {780.5, 760}, {1000, 760}, {1000, 830.5}, {760.5, 830.5}}));
    EXPECT_EQ(gesture->lastGesture(), KpGestureRecognizer::Select);
    EXPECT_EQ(itemCount(), 4u);
}

TEST_F(Tools, GesturePenArrowsTurnTheSlide) {
    slides()->AddSlide(-1, slideType, 0xFFFFFFFFu, QString(), nullptr);
    slides()->AddSlide(-1, slideType, 0xFFFFFFFFu, QString(), nullptr);
    kp::ComPtr<IKpSlide> shown;
    // Starts on the middle one of three slides, so that both a next and a previous slide exist.
    slides()->SlideChangeShow(1, shown.put());
    auto showing = [&] {
        int32_t id = -1;
        slides()->get_ShowSlideID(&id);
        return id;
    };
    ASSERT_EQ(showing(), 1);
    auto* gesture = tool<CKpModuleGesture>(24);
    ASSERT_TRUE(gesture);
    // The length must be more than 300: a 300 px shaft stays ink and one of 301 px turns the
    // slide. The upward arrow is 400 long, so it is refused for its direction. The rows follow on
    // from each other: the third moves from slide 1 to 2, and the fourth must come back to 1.
    const struct {
        const char* name;
        QList<QPointF> path;
        int32_t gesture;
        int32_t shownAfter;
        ULONG inkAdded;
    } cases[] = {
        {"right arrow of 300 px stays ink", dense({{100, 300}, {400, 300}, {370, 280}}), KpGestureRecognizer::None, 1, 1},
        {"upward arrow stays ink", dense({{300, 500}, {300, 100}, {280, 130}}), KpGestureRecognizer::None, 1, 1},
        {"right arrow of 301 px shows the next slide", dense({{100, 300}, {401, 300}, {371, 280}}),
         KpGestureRecognizer::NextSlide, 2, 0},
        {"left arrow shows the previous slide", dense({{500, 300}, {100, 300}, {130, 320}}),
         KpGestureRecognizer::PreviousSlide, 1, 0},
    };
    // The items of the slide shown when the stroke was drawn.
    auto itemsOn = [&](int32_t index) {
        kp::ComPtr<IKpSlide> slide;
        kp::ComPtr<IKpPrimitiveItems> items;
        ULONG n = 0;
        if (SUCCEEDED(slides()->get_Slide(index, slide.put())) && slide) slide->get_PrimitiveItems(items.put());
        if (items) items->get_Count(&n);
        return n;
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const int32_t drawnOn = showing();
        const ULONG before = itemsOn(drawnOn);
        drawPath(gesture, 0, k.path);
        EXPECT_EQ(gesture->lastGesture(), k.gesture);
        EXPECT_EQ(showing(), k.shownAfter);
        EXPECT_EQ(itemsOn(drawnOn), before + k.inkAdded);
        EXPECT_TRUE(modules->drawItems().empty());
    }
}

// --- shape pen ---------------------------------------------------------------------------

// A figure builder standing in for the maths items: it notes each call and
// answers with a probe item on the list, or with the answer it is given.
struct FakeFigures {
    std::vector<KpShapeFigure> calls;
    // What the builder returns. Together with makeItem it gives three outcomes: an item, a
    // failure, or S_OK with no item made.
    HRESULT answer = S_OK;
    bool makeItem = true;
    DocumentFixture* doc = nullptr;

    // The builder is set on the class, not on one tool, and it captures this. The object must
    // therefore stay at its address while installed, and the destructor has to put an empty
    // builder back so that no later call reaches a destroyed one.
    explicit FakeFigures(DocumentFixture* d) : doc(d) {
        CKpModuleSketchRecognition::SetFigureBuilder(
            [this](IKpPrimitiveItems* items, const KpShapeFigure& f, IKpRenderProperty*, IKpPrimitiveItem** item) {
                // Noted before the answer is decided, so a test can count attempts that fail as
                // well as those that make a figure.
                calls.push_back(f);
                if (FAILED(answer) || !makeItem) return answer;
                kp::ComPtr<IKpPrimitiveItem> probe;
                doc->presentation->CreateItemByName(QStringLiteral("KpProbeItem"), probe.put());
                if (!probe) return E_FAIL;
                probe->Initialization(f.args[0], f.args[1], 20, 10);
                // The list gets the probe here, while detach() below hands the local reference to
                // the caller as its own.
                items->AddPrimitiveItem(-1, probe.get(), 1);
                *item = probe.detach();
                return S_OK;
            });
    }
    ~FakeFigures() { CKpModuleSketchRecognition::SetFigureBuilder({}); }
};

// 361 points, one per degree, with the last back on the first so that the outline is closed. At
// radius 80 the points lie about 1.4 apart.
QList<QPointF> circlePath(double cx, double cy, double r) {
    QList<QPointF> out;
    for (int k = 0; k <= 360; ++k) out.append(QPointF(cx + r * std::cos(k * M_PI / 180), cy + r * std::sin(k * M_PI / 180)));
    return out;
}

// The angles are in radians and the 61 points include both ends. From 0 to 2.0 at radius 100 the
// arc is 200 long, clearly bent and far from closed.
QList<QPointF> arcPath(double cx, double cy, double r, double from, double to) {
    QList<QPointF> out;
    for (int k = 0; k <= 60; ++k) {
        const double t = from + (to - from) * k / 60;
        out.append(QPointF(cx + r * std::cos(t), cy + r * std::sin(t)));
    }
    return out;
}

struct ShapePen : Tools {
    std::unique_ptr<FakeFigures> fake;
    // The builder is in place before the tools exist. TearDown() goes the other way round: the
    // tools are released first, so none of them is left when the builder is removed.
    void SetUp() override {
        kptest::ensureGuiApp(); // the delay is a Qt timer
        fake = std::make_unique<FakeFigures>(this);
        Tools::SetUp();
    }
    void TearDown() override {
        Tools::TearDown();
        fake.reset();
    }
    QString lastCommand() const {
        QString name;
        // Gives an empty text when nothing can be undone, so a comparison with a command name
        // simply fails instead of following a null pointer.
        if (IKpCommand* last = presentation->commandBuffer()->Local().UndoList().Last()) last->get_Name(&name);
        return name;
    }
};

// Strokes of this pen are collected first and recognised after a delay. The first part calls
// RecognizePending() to skip the wait; the second lets the real timer run, so both ways into
// recognition are covered.
TEST_F(ShapePen, RecognisedShapesGoToTheirFigureCalls) {
    auto* pen = tool<CKpModuleSketchRecognition>(15);
    ASSERT_TRUE(pen);
    // A segment at 0.5 rad keeps its angle.
    drawPath(pen, 0, dense({{100, 400}, {100 + 300 * std::cos(0.5), 400 - 300 * std::sin(0.5)}}));
    EXPECT_TRUE(pen->recognitionPending());
    pen->RecognizePending();
    ASSERT_EQ(fake->calls.size(), 1u);
    // Refers into the calls vector, so it must not be used after the circle below is drawn: the
    // push_back for that figure may move the elements. The circle takes a new reference for the
    // same reason.
    const KpShapeFigure& segment = fake->calls.back();
    ASSERT_EQ(segment.call, KpShapeFigure::Segment);
    EXPECT_EQ(segment.index, -1);
    EXPECT_NEAR(KpHelperGeometry::PointAngle(segment.args[0], segment.args[1], segment.args[2], segment.args[3], true),
                0.5, 0.01);
    EXPECT_EQ(itemCount(), 1u) << "the figure alone, the stroke replaced";
    EXPECT_EQ(lastCommand(), QStringLiteral("Item_Recognize"));
    // The record names the slide, then the figure.
    IKpCommand* record = presentation->commandBuffer()->Local().UndoList().Last();
    KpNetIDList* ids = nullptr;
    ASSERT_EQ(record->get_NetIDs(&ids), S_OK);
    ASSERT_EQ(ids->size(), 2);
    kp::ComPtr<IKpPrimitiveItem> figure;
    slides()->activeSlide()->itemList()->Item(KpVariant(int32_t(0)), figure.put());
    uint64_t figureId = 0;
    figure->get_NetID(&figureId);
    EXPECT_EQ(ids->at(1), figureId);

    // A circle: index -1000 and its diameter, through the real delay.
    drawPath(pen, 0, circlePath(400, 300, 80));
    // The timer fires from this thread's event loop, so sleeping alone would never end the wait.
    // The loop leaves as soon as recognition has run, and the 2000 rounds give it at least two
    // seconds before the checks below fail.
    for (int i = 0; i < 2000 && pen->recognitionPending(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(fake->calls.size(), 2u);
    const KpShapeFigure& circle = fake->calls.back();
    ASSERT_EQ(circle.call, KpShapeFigure::Circle);
    EXPECT_EQ(circle.index, -1000);
    // The third argument is twice the radius of 80. The tolerance of 4 leaves room for the fit
    // through sampled points.
    EXPECT_NEAR(circle.args[2], 160.0, 4.0);
    EXPECT_EQ(pen->collectedCount(), 0u);
}

TEST_F(ShapePen, StrokesStayAsInkWhenNoFigureIsMade) {
    auto* pen = tool<CKpModuleSketchRecognition>(15);
    ASSERT_TRUE(pen);
    const qsizetype undoBefore = undoCount();
    // Two curved strokes drawn together: chaining takes straight pieces only.
    drawPath(pen, 0, arcPath(300, 300, 100, 0, 2.0));
    drawPath(pen, 0, arcPath(600, 300, 100, 0, 2.0));
    EXPECT_EQ(pen->collectedCount(), 2u);
    pen->RecognizePending();
    EXPECT_EQ(pen->recognizer().Type, KpShapeRecognizer::None);
    EXPECT_TRUE(fake->calls.empty());
    EXPECT_EQ(itemCount(), 2u);
    EXPECT_EQ(undoCount(), undoBefore + 2);

    // A builder that fails, or answers S_OK without an item: the stroke is ink.
    fake->answer = E_FAIL;
    drawPath(pen, 0, dense({{100, 100}, {400, 100}}));
    // The builder is asked once and fails, and the stroke still has to reach the slide as the
    // third item. The next stroke gets S_OK without an item, so the tool must check the item as
    // well as the result.
    pen->RecognizePending();
    EXPECT_EQ(fake->calls.size(), 1u);
    EXPECT_EQ(itemCount(), 3u);
    fake->answer = S_OK;
    fake->makeItem = false;
    drawPath(pen, 0, dense({{100, 200}, {400, 200}}));
    pen->RecognizePending();
    EXPECT_EQ(itemCount(), 4u);
    EXPECT_NE(lastCommand(), QStringLiteral("Item_Recognize"));
}

TEST_F(ShapePen, WithoutAFigureBuilderTheInkStays) {
    // The destructor puts an empty builder back on the class. From here on fake is null and must
    // not be used in this test; the second reset in TearDown() does nothing.
    fake.reset(); // the item list's own figure calls; no figure kinds are registered here
    auto* pen = tool<CKpModuleSketchRecognition>(15);
    ASSERT_TRUE(pen);
    drawPath(pen, 0, box(QRectF(100, 100, 300, 200)));
    pen->RecognizePending();
    // The shape is recognised all the same, so the ink that remains comes from the failed making
    // of the figure and not from a failed match.
    EXPECT_EQ(pen->recognizer().Type, KpShapeRecognizer::Rectangle);
    EXPECT_EQ(itemCount(), 1u);
    kp::ComPtr<IKpPrimitiveItem> kept;
    slides()->activeSlide()->itemList()->Item(KpVariant(int32_t(0)), kept.put());
    EXPECT_TRUE(kp::query<IKpStroke>(kept.get())) << "the rectangle stays as its stroke";
}

// Runs through one tool without resetting it, so each block relies on the state the one before
// left: idle, then pen down, then reverted, then one finished stroke waiting for recognition.
TEST_F(ShapePen, BadInputKeepsTheInk) {
    auto* pen = tool<CKpModuleSketchRecognition>(15);
    ASSERT_TRUE(pen);
    EXPECT_EQ(pen->PerformDrag(0, 10, 10, 1, 0.5f), E_FAIL);
    EXPECT_EQ(pen->PerformLButtonUp(0, 10, 10, 1, 0.5f), E_FAIL);
    EXPECT_EQ(pen->Revert(0, 10, 10, 1, 0.5f, KpVariant()), E_FAIL);
    EXPECT_EQ(pen->PerformLButtonDown(0, kNaN, 10, 1, 0.5f), E_INVALIDARG);
    EXPECT_EQ(pen->collectedCount(), 0u);
    // Two pen-downs: the first stroke leaves the collected strokes.
    EXPECT_EQ(pen->PerformLButtonDown(0, 10, 10, 1, 0.5f), S_OK);
    EXPECT_EQ(pen->PerformLButtonDown(0, 20, 20, 2, 0.5f), S_OK);
    // One and not two: the second pen-down drops the unfinished first stroke before it collects
    // its own.
    EXPECT_EQ(pen->collectedCount(), 1u);
    EXPECT_EQ(pen->Clearup(), E_FAIL) << "not while the pen is down";
    // Has no effect while the pen is down, so a delay that ends in the middle of a stroke cannot
    // recognise half of it.
    pen->RecognizePending();
    EXPECT_TRUE(fake->calls.empty()) << "nothing is recognised while the pen is down";
    EXPECT_EQ(pen->PerformDrag(0, kNaN, 20, 3, 0.5f), E_INVALIDARG);
    // Revert mid-stroke drops that stroke only.
    EXPECT_EQ(pen->Revert(0, 30, 30, 4, 0.5f, KpVariant()), S_OK);
    EXPECT_EQ(pen->collectedCount(), 0u);
    EXPECT_TRUE(modules->drawItems().empty());
    // A finished stroke, then cleared before the delay ends: nothing made, nothing left.
    drawPath(pen, 0, dense({{100, 100}, {400, 100}}));
    EXPECT_EQ(pen->collectedCount(), 1u);
    EXPECT_EQ(pen->Clearup(), S_OK);
    EXPECT_FALSE(pen->recognitionPending());
    EXPECT_EQ(pen->collectedCount(), 0u);
    // Collected strokes are not slide items until recognition has run. Clearing them before that
    // leaves nothing on the slide, not even ink.
    EXPECT_EQ(itemCount(), 0u);
    EXPECT_TRUE(fake->calls.empty());
}

TEST_F(ShapePen, AModuleReleasedWhileItsDelayRunsGetsNoCallback) {
    kp::ComPtr<IKpModule> made;
    ASSERT_EQ(modules->FindModules(15, VARIANT_TRUE, made.put()), S_OK);
    auto* pen = dynamic_cast<CKpModuleSketchRecognition*>(made.get());
    // Borrowed from made, so it must not be touched after made.reset() below.
    ASSERT_TRUE(pen);
    pen->SetRecognitionDelay(1);
    drawPath(pen, 0, dense({{100, 100}, {400, 100}}));
    ASSERT_TRUE(pen->recognitionPending());
    made.reset();
    // Twenty rounds with a sleep of at least 1 ms run well past the delay of 1 ms, so a timer
    // still tied to the released tool would have fired by now.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(fake->calls.empty());
    EXPECT_EQ(itemCount(), 0u) << "the released module's strokes are dropped with it";
}

// A presentation whose slide list is still empty when the delay ends: the
// strokes wait and are recognised once a slide is there to land on.
struct ShapePenWithoutSlide : ShapePen {
    // Repeats the steps of ShapePen::SetUp() instead of calling it, because that one goes through
    // start(), which adds a slide.
    void SetUp() override {
        kptest::ensureGuiApp();
        fake = std::make_unique<FakeFigures>(this);
        modules = CKpModules::CreateFor(presentation.get(), &loadTools);
        ASSERT_TRUE(modules);
    }
};

TEST_F(ShapePenWithoutSlide, StrokesWaitForASlideAndAreNotLost) {
    auto* pen = tool<CKpModuleSketchRecognition>(15);
    ASSERT_TRUE(pen);
    drawPath(pen, 0, dense({{100, 100}, {400, 100}}));
    ASSERT_EQ(pen->collectedCount(), 1u);
    // Recognition comes up with no active slide. It must neither call the builder nor drop the
    // stroke, so collectedCount() stays at 1 and the same stroke can be tried again below.
    pen->RecognizePending();
    EXPECT_TRUE(fake->calls.empty()) << "no slide to put a figure on";
    EXPECT_EQ(pen->collectedCount(), 1u) << "the stroke is kept for later";

    ASSERT_EQ(slides()->AddSlide(-1, slideType, 0xFFFFFFFFu, QString(), nullptr), S_OK);
    ASSERT_TRUE(slides()->activeSlide());
    pen->RecognizePending();
    ASSERT_EQ(fake->calls.size(), 1u) << "the kept stroke becomes its figure";
    EXPECT_EQ(fake->calls.back().call, KpShapeFigure::Segment);
    EXPECT_EQ(pen->collectedCount(), 0u);
    EXPECT_EQ(itemCount(), 1u);
}

TEST_F(ShapePen, BuildsTheRecognitionRecordByItsExactName) {
    auto* pen = tool<CKpModuleSketchRecognition>(15);
    ASSERT_TRUE(pen);
    kp::ComPtr<IKpCommand> made;
    ASSERT_EQ(pen->GetSupportCommand(QStringLiteral("Item_Recognize"), made.put()), S_OK);
    QString name;
    made->get_Name(&name);
    EXPECT_EQ(name, QStringLiteral("Item_Recognize"));
    EXPECT_TRUE(kp::query<IKpRecognizeCommand>(made.get())) << "the presentation's own record class";
    kp::ComPtr<IKpCommand> other;
    // The name is compared with its case, so the lower-case form is refused. Both refusals write
    // to the same empty pointer, and it must stay empty.
    EXPECT_EQ(pen->GetSupportCommand(QStringLiteral("item_recognize"), other.put()), E_FAIL);
    EXPECT_FALSE(other);
    EXPECT_EQ(pen->GetSupportCommand(QStringLiteral("Item_Create"), other.put()), E_FAIL);
}

// --- laser pointer -----------------------------------------------------------------------

// A timer the test ticks by hand; it notes its period and whether it was stopped.
struct FakeTimers {
    struct Timer : KpPeriodicTimer {
        explicit Timer(FakeTimers* owner) : owner(owner) {}
        ~Timer() override { Stop(); }
        void Stop() override {
            // Clears live just when this timer is the current one. If a tool creates its new timer
            // before it destroys the old one, the old one's Stop() must not hide the new one.
            if (owner->live == this) owner->live = nullptr;
        }
        FakeTimers* owner;
    };
    std::vector<std::chrono::milliseconds> periods;
    std::function<void()> tick;
    Timer* live = nullptr;

    FakeTimers() {
        // The factory is set on the class, so it applies to laser tools made before and after
        // this. The tool owns the timer it gets; live just points at it, and tick keeps the
        // callback of the newest timer.
        CKpModuleLaser::SetTimerFactory([this](std::chrono::milliseconds period, std::function<void()> t) {
            periods.push_back(period);
            tick = std::move(t);
            auto timer = std::make_unique<Timer>(this);
            live = timer.get();
            return std::unique_ptr<KpPeriodicTimer>(std::move(timer));
        });
    }
    ~FakeTimers() { CKpModuleLaser::SetTimerFactory({}); }
    // Does nothing once the timer was stopped, although tick still holds the old callback. A
    // stopped timer thus behaves as a real one would.
    void advance() {
        if (live && tick) tick();
    }
};

// Areas travel to the painter as floats.
bool nearly(const QRectF& a, const QRectF& b) {
    // The allowance is far above float rounding: near 300 neighbouring floats are about 0.00003
    // apart. It is still far too small to hide a wrong area.
    return std::abs(a.x() - b.x()) < 1e-3 && std::abs(a.y() - b.y()) < 1e-3 && std::abs(a.width() - b.width()) < 1e-3 &&
           std::abs(a.height() - b.height()) < 1e-3;
}

// Answers -1 when there is no trail, since 0 is a value that the pulse really reaches.
int32_t alphaOf(CKpModuleLaser* laser) {
    int32_t t = -1;
    if (laser->trail()) static_cast<IKpRenderProperty*>(laser->trail())->GetDrawColorTransparency(&t);
    return t;
}

TEST_F(Tools, LaserTrailPulsesAndIsNeverStored) {
    FakeTimers timers;
    const qsizetype undoBefore = undoCount();
    auto* laser = tool<CKpModuleLaser>(3);
    ASSERT_TRUE(laser);
    EXPECT_EQ(laser->PerformDrag(0, 1, 1, 1, 0.5f), E_FAIL);
    EXPECT_EQ(laser->PerformLButtonUp(0, 1, 1, 1, 0.5f), E_FAIL);
    ASSERT_EQ(laser->PerformLButtonDown(0, 100, 100, 1, 0.5f), S_OK);
    laser->PerformDrag(0, 200, 150, 2, 0.5f);
    EXPECT_EQ(laser->Clearup(), E_FAIL) << "not while the pen is down";
    ASSERT_TRUE(laser->trail());
    ASSERT_EQ(laser->PerformLButtonUp(0, 300, 120, 3, 0.5f), S_OK);
    ASSERT_TRUE(laser->trail()) << "the trail stays after pen-up";
    float width = 0;
    static_cast<IKpRenderProperty*>(laser->trail())->GetWidth(&width);
    EXPECT_FLOAT_EQ(width, 15.0f);
    EXPECT_EQ(alphaOf(laser), 200);

    laser->Startup(VARIANT_TRUE);
    laser->Startup(VARIANT_TRUE);
    ASSERT_EQ(timers.periods.size(), 1u) << "a second start starts no second timer";
    EXPECT_EQ(timers.periods[0], std::chrono::milliseconds(200));
    std::vector<int32_t> seen;
    for (int i = 0; i < 21; ++i) {
        timers.advance();
        seen.push_back(alphaOf(laser));
    }
    // Starting from 200, the value falls by 20 a tick and is 0 after ten ticks, rises back to 200
    // after twenty, and the 21st tick turns down again. The end values appear once per turn, so
    // the pulse does not pause there.
    const std::vector<int32_t> expected = {180, 160, 140, 120, 100, 80,  60,  40,  20,  0,   20,
                                           40,  60,  80,  100, 120, 140, 160, 180, 200, 180};
    EXPECT_EQ(seen, expected);

    // Each tick repaints only the trail's area; a new stroke repaints it
    // once more without the old trail and stops the timer until the list
    // starts it again.
    kp::ComPtr<inktest::RecordingPainter> painter = inktest::RecordingPainter::create();
    static_cast<IKpPrimitiveItem*>(laser->trail())->put_DefaultCreatingPainter(painter.get());
    QRectF trailArea;
    laser->trail()->GetBoundRect(&trailArea);
    timers.advance();
    ASSERT_EQ(painter->updated.size(), 1);
    EXPECT_TRUE(nearly(painter->updated[0], trailArea));
    EXPECT_TRUE(trailArea.contains(QRectF(100, 100, 200, 50)));
    // The new stroke must clear the old trail from the screen, so the area repainted is the old
    // one and not that of the new point. The new trail starts again at 200, wherever the pulse had
    // got to.
    ASSERT_EQ(laser->PerformLButtonDown(0, 10, 10, 4, 0.5f), S_OK);
    ASSERT_EQ(painter->updated.size(), 2);
    EXPECT_TRUE(nearly(painter->updated[1], trailArea));
    EXPECT_EQ(timers.live, nullptr);
    EXPECT_EQ(alphaOf(laser), 200);
    EXPECT_EQ(laser->PerformLButtonDown(0, 20, 20, 5, 0.5f), S_OK) << "two downs: the second trail wins";
    laser->PerformLButtonUp(0, 40, 20, 6, 0.5f);
    EXPECT_EQ(itemCount(), 0u);
    EXPECT_EQ(undoCount(), undoBefore);
    EXPECT_EQ(laser->Clearup(), S_OK);
    EXPECT_EQ(laser->trail(), nullptr);
    EXPECT_EQ(laser->Revert(0, 1, 1, 1, 0.5f, KpVariant()), E_FAIL);
    EXPECT_TRUE(modules->drawItems().empty());
}

struct TransparentTools : Tools {
    void SetUp() override {
        // Has to be set before start(), which creates the slide with this type.
        slideType = QStringLiteral("Transparent");
        start();
    }
};

TEST_F(TransparentTools, LaserTrailBlinksOnTheSeeThroughSlide) {
    FakeTimers timers;
    auto* laser = tool<CKpModuleLaser>(3);
    ASSERT_TRUE(laser);
    laser->PerformLButtonDown(0, 100, 100, 1, 0.5f);
    laser->PerformLButtonUp(0, 300, 120, 3, 0.5f);
    laser->Startup(VARIANT_TRUE);
    ASSERT_EQ(timers.periods.size(), 1u);
    EXPECT_EQ(timers.periods[0], std::chrono::milliseconds(500));
    std::vector<int32_t> seen;
    for (int i = 0; i < 6; ++i) {
        timers.advance();
        seen.push_back(alphaOf(laser));
    }
    // The trail is either fully on at 200 or off at 0 and changes on each tick. Which of the two
    // comes first is left open.
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(seen[i] == 0 || seen[i] == 200) << seen[i];
        if (i > 0) EXPECT_NE(seen[i], seen[i - 1]);
    }
}

TEST_F(Tools, LaserGoesAwayWhileItsTimerRuns) {
    // The real timer thread at 200 ms: the tool is destroyed between ticks
    // and in the middle of them, and nothing ticks on a freed tool.
    for (int round = 0; round < 3; ++round) {
        kp::ComPtr<CKpModuleLaser> laser = CKpModuleLaser::create();
        laser->PutPresentation(ip());
        laser->PerformLButtonDown(0, 10, 10, 1, 0.5f);
        laser->PerformLButtonUp(0, 90, 40, 2, 0.5f);
        laser->Startup(VARIANT_TRUE);
        ASSERT_TRUE(laser->timerRunning());
        // The rounds wait 0, 110 and 220 ms. With a period of 200 ms the first two release the
        // tool before its first tick is due and the third shortly after it. Nothing is checked
        // afterwards: the test passes when the release returns and no later tick crashes.
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 110));
        laser.reset();
    }
}

} // namespace
