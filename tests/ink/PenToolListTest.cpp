// The pen tools as a teacher uses them: the real module list of a
// presentation loads Inkrill.so (and the render properties of Bedrove.so)
// from the program folder, and scripted mouse messages draw, undo, redo and
// select on the active slide.
#include "../canvas/document/DocumentTestKit.h"
#include "canvas/commands/KpCommandsBuffer.h"
#include "canvas/input/KpModules.h"
#include "canvas/input/KpSelection.h"
#include "interfaces/IKpDataOptions.h"
#include "interfaces/IKpItemBuilder.h"
#include "interfaces/IKpStroke.h"
#include "interfaces/IKpPickOperation.h"
#include "tests/support/KpTestApp.h"

#include <gtest/gtest.h>

namespace {

// Joins the fields of one scripted mouse message with semicolons: mouse(100, 300, 1000) gives
// "0;100;300;1000;-0.5;0;". The fifth field is fixed at -0.5, and the brush case below depends on
// that: a negative pressure makes the brush draw its velocity stroke.
QString mouse(int x, int y, int time) { return QStringLiteral("0;%1;%2;%3;-0.5;0;").arg(x).arg(y).arg(time); }

struct PenToolList : ::testing::Test, DocumentFixture {
    kp::ComPtr<CKpModules> modules;

    // The slide has to exist before a test body runs, because items() goes through activeSlide()
    // without a null check.
    void SetUp() override {
        slides()->AddSlide(-1, QStringLiteral("Normal"), 0xFFFFFFFFu, QString(), nullptr);
        modules = CKpModules::CreateFor(presentation.get());
        ASSERT_TRUE(modules);
    }
    // gtest runs this even when an assertion in SetUp() failed, so modules may still be null here.
    // The presentation lets go of the list before the list is finally released.
    void TearDown() override {
        presentation->SetModules(nullptr);
        if (modules) modules->finalRelease();
    }
    CKpPrimitiveItems* items() const { return slides()->activeSlide()->itemList(); }
    ULONG itemCount() const {
        ULONG n = 0;
        items()->get_Count(&n);
        return n;
    }
    kp::ComPtr<IKpPrimitiveItem> itemAt(int i) const {
        kp::ComPtr<IKpPrimitiveItem> item;
        items()->Item(KpVariant(int32_t(i)), item.put());
        return item;
    }
    // Switches pen 0 and reads the module id back, so a switch that answers S_OK but leaves
    // another tool in place is caught too. A failed ASSERT leaves this helper, not the calling
    // test, which then goes on with the old tool.
    void use(ULONG moduleId) {
        ASSERT_EQ(modules->ProcessSwitchModule(moduleId, 0, KpVariant(), 0), S_OK);
        ULONG id = 0, branch = 0;
        modules->GetPenModuleID(0, &id, &branch);
        ASSERT_EQ(id, moduleId);
    }
    // Down at the first point, drags, up at the last; times 10 ms apart.
    void stroke(const QList<QPoint>& points) {
        // The path needs at least two points. With one point the index 0 branch sends a pen-down
        // and no pen-up follows, so the stroke stays open; a tap is therefore written as the same
        // point twice.
        for (qsizetype i = 0; i < points.size(); ++i) {
            const UINT message = i == 0 ? CKpModules::MouseDown
                                 : i + 1 == points.size() ? CKpModules::MouseUp
                                                           : CKpModules::MouseMove;
            modules->MessageRouting(message, mouse(points[i].x(), points[i].y(), 1000 + 10 * int(i)));
        }
    }
    kp::ComPtr<IKpSelection> selection(int pen) {
        kp::ComPtr<IKpSelection> s;
        modules->get_Selection(pen, s.put());
        return s;
    }
    // Stays at -1 when the pen has no selection object, which keeps that case apart from an
    // existing but empty selection, 0.
    LONG selected(int pen) {
        LONG n = -1;
        if (kp::ComPtr<IKpSelection> s = selection(pen)) s->Count(&n);
        return n;
    }
};

// Gives 41 points from (100, 300) to (420, 279). The last y comes from 40 * sin(10) = -21.76,
// which int() cuts to -21.
QList<QPoint> wave() {
    QList<QPoint> out;
    for (int i = 0; i <= 40; ++i) out.append(QPoint(100 + 8 * i, 300 + int(40 * std::sin(i / 4.0))));
    return out;
}

// Round the rectangle's sides, 10 apart, back to the start.
QList<QPoint> loop(QRect around) {
    const QPoint corners[] = {around.topLeft(), around.topRight(), around.bottomRight(), around.bottomLeft(),
                              around.topLeft()};
    QList<QPoint> out;
    for (int c = 0; c < 4; ++c) {
        const QPoint a = corners[c], b = corners[c + 1];
        // QRect corners are inclusive, so a rectangle 100 wide has a side of 99: 99 / 10 gives n =
        // 9 and steps of 11. The lower bound of 1 keeps the starting corner of a side shorter than
        // 10.
        const int n = std::max(1, int(std::hypot(b.x() - a.x(), b.y() - a.y()) / 10));
        for (int k = 0; k < n; ++k) out.append(a + (b - a) * k / n);
    }
    // The inner loop stops one step before the next corner, since the following side begins with
    // it. The last side has no follower, so its end is added here to close the loop.
    out.append(around.topLeft());
    return out;
}

TEST_F(PenToolList, SmoothAndHighlighterStrokesAreUndoableSlideItems) {
    const struct {
        ULONG module;
        const char* type;
    } cases[] = {{1, "KpSmoothStroke"}, {5, "KpFluorescentStroke"}, {2, "KpBrushStrokeVelocity"}, {4, "KpCombineStroke"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        use(c.module);
        const ULONG before = itemCount();
        const QList<QPoint> points = wave();
        stroke(points);
        ASSERT_EQ(itemCount(), before + 1);
        // The new stroke is looked up at index before, so this also requires it to be appended
        // after the existing items. The cases share one slide, which is why counts are compared
        // with before and not with fixed numbers.
        kp::ComPtr<IKpPrimitiveItem> made = itemAt(int(before));
        ASSERT_TRUE(made);
        QString type;
        made->get_Type(&type);
        EXPECT_EQ(type, QLatin1String(c.type));
        kp::ComPtr<IKpStroke> ink = kp::query<IKpStroke>(made.get());
        ASSERT_TRUE(ink);
        LONG count = 0;
        ink->GetPointsCount(&count);
        ASSERT_EQ(count, points.size());
        float x = 0, y = 0;
        ink->GetIndexPoint(0, &x, &y);
        EXPECT_EQ(QPointF(x, y), QPointF(points.first()));
        ink->GetIndexPoint(count - 1, &x, &y);
        EXPECT_EQ(QPointF(x, y), QPointF(points.last()));
        EXPECT_TRUE(modules->drawItems().empty()) << "the finished stroke is no draw item any more";

        ASSERT_EQ(presentation->UndoCommand(), S_OK);
        EXPECT_EQ(itemCount(), before);
        ASSERT_EQ(presentation->RedoCommand(), S_OK);
        ASSERT_EQ(itemCount(), before + 1);
        // Redo must bring back the same object, not an equal copy. The reference held in made
        // keeps the address from being reused, so comparing pointers is meaningful.
        EXPECT_EQ(itemAt(int(before)).get(), made.get());
    }
}

TEST_F(PenToolList, HighlighterWidensThePenByTheRatioOption) {
    kp::ComPtr<IKpDataOptions> options;
    ASSERT_EQ(presentation->get_DataOptions(options.put()), S_OK);
    options->PutProperty(dataOptionsFlurescentWidthRatio, QStringLiteral("2"));
    options->PutProperty(dataOptionsFlurescentInitTrans, QStringLiteral("120"));
    use(5);
    kp::ComPtr<IKpRenderProperty> look;
    ASSERT_EQ(modules->GetPenRenderProperty(0, look.put()), S_OK);
    look->SetWidth(8.0f);
    look->SetDrawColor(0xFF20C040u);
    stroke(wave());
    // The option changes with no tool switch in between, so the second stroke shows that the ratio
    // is not fixed when the tool is chosen: 8 * 2 = 16 for the first stroke, 8 * 3 = 24 for the
    // second. Both are measured at the end, so the first must also have kept its 16.
    options->PutProperty(dataOptionsFlurescentWidthRatio, QStringLiteral("3"));
    stroke(wave());
    ASSERT_EQ(itemCount(), 2u);
    const float widths[] = {16.0f, 24.0f};
    for (int i = 0; i < 2; ++i) {
        kp::ComPtr<IKpRenderProperty> made = kp::query<IKpRenderProperty>(itemAt(i).get());
        ASSERT_TRUE(made);
        float width = 0;
        int32_t transparency = 0;
        made->GetWidth(&width);
        made->GetDrawColorTransparency(&transparency);
        EXPECT_FLOAT_EQ(width, widths[i]);
        EXPECT_EQ(transparency, 120);
        ULONG color = 0;
        made->GetDrawColor(&color);
        EXPECT_EQ(color & 0xFFFFFFu, 0x20C040u) << "the stroke takes the pen's colour (alpha is its transparency)";
    }
    float own = 0;
    look->GetWidth(&own);
    EXPECT_FLOAT_EQ(own, 8.0f) << "the pen's own width is left alone";
}

TEST_F(PenToolList, SelectionPenPicksByTapAndLasso) {
    kp::ComPtr<IKpPrimitiveItem> a = addProbe(100, 100), b = addProbe(110, 104), far = addProbe(600, 500);
    ASSERT_TRUE(a && b && far);
    const ULONG before = itemCount();
    // Taken after the probes are added, so whatever adding them put on the undo list is not blamed
    // on the selection pen.
    const qsizetype undo = presentation->commandBuffer()->Local().UndoList().Count();
    use(6);

    struct Case {
        const char* name;
        QList<QPoint> path;
        LONG selected;
    };
    // The rows run in order on one selection that is not cleared in between, so each stroke also
    // has to replace what the row before left: 2, 0, 3, 0, 1. The loop round the far item must
    // stay last, because the check after the loop expects that item to be held.
    const Case cases[] = {
        // The list takes a press on an item (the topmost one, to drag it); a
        // tap that moved nothing selects every item under the point.
        {"tap on the overlap", {QPoint(115, 106), QPoint(115, 106)}, 2},
        {"tap on an empty place", {QPoint(400, 300), QPoint(401, 300)}, 0},
        {"loop round all three", loop(QRect(40, 40, 640, 520)), 3},
        {"loop round nothing", loop(QRect(300, 200, 100, 100)), 0},
        {"loop round the far one", loop(QRect(560, 460, 100, 100)), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stroke(c.path);
        EXPECT_EQ(selected(0), c.selected);
    }
    VARIANT_BOOL held = 0;
    ASSERT_TRUE(selection(0));
    selection(0)->IsItemInSelection(far.get(), &held);
    EXPECT_TRUE(held);
    EXPECT_EQ(itemCount(), before) << "the lasso is never stored";
    EXPECT_EQ(presentation->commandBuffer()->Local().UndoList().Count(), undo);
    EXPECT_TRUE(modules->drawItems().empty());
}

TEST_F(PenToolList, LaserStoresNothingAndASwitchWaitsForPenUp) {
    const ULONG before = itemCount();
    const qsizetype undo = presentation->commandBuffer()->Local().UndoList().Count();
    use(3);
    stroke(wave());
    EXPECT_EQ(itemCount(), before);
    EXPECT_EQ(presentation->commandBuffer()->Local().UndoList().Count(), undo);
    // A tool change asked for in the middle of a stroke is refused: the
    // stroke ends whole, as one stroke.
    use(1);
    modules->MessageRouting(CKpModules::MouseDown, mouse(100, 100, 1));
    modules->MessageRouting(CKpModules::MouseMove, mouse(140, 120, 2));
    // The refusal is S_FALSE, which SUCCEEDED() would accept, so the exact value is compared. The
    // count of 4 below is one down, two moves and one up: a switch that went through would have
    // split or dropped the stroke.
    EXPECT_EQ(modules->ProcessSwitchModule(5, 0, KpVariant(), 0), S_FALSE);
    modules->MessageRouting(CKpModules::MouseMove, mouse(180, 140, 3));
    modules->MessageRouting(CKpModules::MouseUp, mouse(200, 150, 4));
    ASSERT_EQ(itemCount(), before + 1);
    kp::ComPtr<IKpStroke> ink = kp::query<IKpStroke>(itemAt(int(before)).get());
    ASSERT_TRUE(ink);
    LONG count = 0;
    ink->GetPointsCount(&count);
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(modules->drawItems().empty());
}

TEST_F(PenToolList, SelectionToolBuildsNoCommandsOrItems) {
    kp::ComPtr<IKpModule> select;
    ASSERT_EQ(modules->FindModules(6, VARIANT_TRUE, select.put()), S_OK); // a copy with its own reference
    ASSERT_TRUE(select);
    kp::ComPtr<IKpCommandBuilder> commands = kp::query<IKpCommandBuilder>(select.get());
    ASSERT_TRUE(commands);
    // Starts as null and must still be null after the failed call, so there is no reference to
    // release here.
    IKpCommand* command = nullptr;
    EXPECT_EQ(commands->GetSupportCommand(QStringLiteral("Item_Create"), &command), E_FAIL);
    EXPECT_EQ(command, nullptr);
    intptr_t cursor = 0;
    select->get_ModuleCursor(&cursor);
    EXPECT_EQ(cursor, intptr_t(32512)) << "the system arrow";
}

} // namespace
