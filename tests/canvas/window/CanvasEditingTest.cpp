// The canvas and the pens' selections: right-click selection with the
// selection tool, Ctrl+A, the editing keys, and the cursor over a
// selection's handles, on an offscreen canvas with real strokes.
#include "CanvasTestKit.h"

#include "canvas/input/KpSelection.h"
#include "canvas/lesson/KpItemActionMenu.h"
#include "canvas/window/KpCanvasEditing.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpMainFrameStub.h"
#include "tests/support/KpNetworkSink.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>

#include <gtest/gtest.h>

using namespace kptest;

namespace {

// Two strokes crossing at (200, 150): the first horizontal, the second vertical on top.
struct EditingFixture : CanvasFixture {
    EditingFixture() {
        drawWithMouse({{100, 150}, {200, 150}, {300, 150}});
        drawWithMouse({{200, 60}, {200, 150}, {200, 240}});
    }
    CKpModules* modules() const { return dynamic_cast<CKpModules*>(presentation()->modules()); }
    CKpSelection* selection() const { return modules()->pen(modules()->currentPen())->selection.get(); }
    IKpPrimitiveItem* item(int i) const {
        kp::ComPtr<IKpPrimitiveItem> it;
        items()->Item(KpVariant(int32_t(i)), it.put());
        return it.get();  // the list keeps it alive
    }
    // The items of the current pen's selection, by their place on the slide.
    std::vector<int> selected() const {
        std::vector<int> out;
        for (int i = 0; i < int(itemCount()); ++i) {
            VARIANT_BOOL in = 0;
            selection()->IsItemInSelection(item(i), &in);
            if (in) out.push_back(i);
        }
        return out;
    }
    void rightClick(QPoint at) { QTest::mouseClick(canvas, Qt::RightButton, {}, at); }
};

} // namespace

TEST(CanvasEditing, ARightClickWithTheSelectionToolSelectsTheTopmostItemNotYetSelected) {
    EditingFixture f;
    ASSERT_EQ(f.itemCount(), 2u);
    // With the pen a right click selects nothing.
    f.rightClick({200, 150});
    EXPECT_TRUE(f.selected().empty());

    ASSERT_EQ(f.presentation()->modules()->ProcessSwitchModule(6, 0, KpVariant(), -1), S_OK);
    const struct {
        QPoint at;
        std::vector<int> expected;
    } clicks[] = {
        {{200, 150}, {1}},  // the top stroke
        {{200, 150}, {0}},  // already selected: the one below
        {{200, 150}, {1}},  // and back to the top
        {{260, 150}, {0}},  // only the first stroke is there
        {{30, 280}, {0}},   // nothing under the point: the selection stays
    };
    for (const auto& c : clicks) {
        f.rightClick(c.at);
        EXPECT_EQ(f.selected(), c.expected) << c.at.x() << "," << c.at.y();
    }
}

// A right click that selects also offers the item's own actions and effects,
// as its menu handle does, in a menu made but not shown for the frame's item
// menu to take in; one nobody took is gone after the next turn of the event loop.
TEST(CanvasEditing, ARightClickOffersTheItemsActionsAndEffectsForTheFramesMenu) {
    EditingFixture f;
    ASSERT_EQ(f.presentation()->modules()->ProcessSwitchModule(6, 0, KpVariant(), -1), S_OK);
    const auto offered = [] {
        QList<QMenu*> menus;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->objectName() == u"SelectionActionMenu" &&
                                                         menu->property(kp::lesson::kOfferedMenu).toBool())
                menus << menu;
        return menus;
    };
    const auto turn = [] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    turn(); // what earlier clicks left
    // Nothing selected under the point: nothing offered.
    f.rightClick({30, 280});
    EXPECT_TRUE(offered().isEmpty());
    f.rightClick({260, 150});
    ASSERT_EQ(f.selected(), (std::vector<int>{0}));
    const QList<QMenu*> menus = offered();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_FALSE(menus.first()->isVisible()) << "the canvas shows no menu of its own on a right click";
    QStringList entries;
    for (QAction* a : menus.first()->actions())
        if (!a->isSeparator()) entries << a->text();
    for (const char* entry : {"Hyperlink...", "Turn to slide...", "Fade in"})
        EXPECT_TRUE(entries.contains(QLatin1String(entry))) << entry << " not offered: " << entries.join(u',').toStdString();
    // Untaken, it goes; a taken one stays for its taker.
    turn();
    EXPECT_TRUE(offered().isEmpty()) << "an offered menu nobody took stays behind";
    f.rightClick({200, 150});
    ASSERT_EQ(offered().size(), 1);
    QPointer<QMenu> taken = offered().first();
    taken->setProperty(kp::lesson::kTakenMenu, true);
    turn();
    EXPECT_FALSE(taken.isNull()) << "the menu went while the frame held it";
    delete taken.data();
}

// With the selection tool a tap on overlapping items selects all of them; a
// press that drags moves only the topmost one.
TEST(CanvasEditing, ATapSelectsEveryItemUnderItADragMovesTheTopmost) {
    EditingFixture f;
    ASSERT_EQ(f.presentation()->modules()->ProcessSwitchModule(6, 0, KpVariant(), -1), S_OK);
    QTest::mouseClick(f.canvas, Qt::LeftButton, {}, {200, 150});
    EXPECT_EQ(f.selected(), (std::vector<int>{0, 1}));
    f.selection()->ClearItems();
    QTest::mouseClick(f.canvas, Qt::LeftButton, {}, {260, 150});
    EXPECT_EQ(f.selected(), (std::vector<int>{0}));
    f.selection()->ClearItems();

    float x0 = 0, y0 = 0, w = 0, h = 0, x1 = 0, y1 = 0;
    f.item(1)->GetBoundingBox(&x1, &y1, &w, &h);
    f.item(0)->GetBoundingBox(&x0, &y0, &w, &h);
    f.drawWithMouse({{200, 150}, {210, 160}, {230, 180}});
    EXPECT_EQ(f.selected(), (std::vector<int>{1}));
    float x = 0, y = 0;
    f.item(1)->GetBoundingBox(&x, &y, &w, &h);
    EXPECT_NEAR(x - x1, 30, 0.5);
    EXPECT_NEAR(y - y1, 30, 0.5);
    f.item(0)->GetBoundingBox(&x, &y, &w, &h);
    EXPECT_FLOAT_EQ(x, x0);  // the one below stays
}

TEST(CanvasEditing, CtrlASelectsEveryItemAndTheEditingKeysCopyCutAndPaste) {
    EditingFixture f;
    QTest::keyClick(f.canvas, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f.selected(), (std::vector<int>{0, 1}));
    // Copy keeps the items, cut takes them off the slide, paste brings them
    // back; keys without Ctrl change nothing.
    QTest::keyClick(f.canvas, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(f.itemCount(), 2u);
    QTest::keyClick(f.canvas, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.itemCount(), 0u);
    QTest::keyClick(f.canvas, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.itemCount(), 2u);
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Home}) QTest::keyClick(f.canvas, key, Qt::NoModifier);
    EXPECT_EQ(f.itemCount(), 2u);
    // A second Ctrl+A clears the other pens first: still each item once.
    QTest::keyClick(f.canvas, Qt::Key_A, Qt::ControlModifier);
    LONG count = 0;
    f.selection()->Count(&count);
    EXPECT_EQ(count, 2);
}

TEST(CanvasEditing, TheCursorOverASelectionsHandlesShowsTheHandle) {
    EditingFixture f;
    QTest::keyClick(f.canvas, Qt::Key_A, Qt::ControlModifier);
    const std::vector<QPointF> handles = f.selection()->handlePoints();
    ASSERT_EQ(handles.size(), 4u);
    const struct {
        QPointF at;
        int kind;
        Qt::CursorShape shape;
    } moves[] = {
        {handles[0], 1, Qt::SizeFDiagCursor},  // scale
        {handles[1], 2, Qt::OpenHandCursor},   // rotate
        {handles[2], 4, Qt::SizeAllCursor},    // move
        {{20, 20}, 0, Qt::ArrowCursor},        // nothing there: the pen's own cursor (a test id)
        {handles[0], 1, Qt::SizeFDiagCursor},
    };
    for (const auto& m : moves) {
        QTest::mouseMove(f.canvas, m.at.toPoint());
        EXPECT_EQ(kp::canvas::HoverCursorKind(), m.kind) << m.at.x() << "," << m.at.y();
        EXPECT_EQ(f.canvas->cursor().shape(), m.shape) << m.at.x() << "," << m.at.y();
    }
}

TEST(CanvasEditing, CursorHandlesMapToShapes) {
    widgetApp();
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const struct {
        intptr_t handle;
        Qt::CursorShape shape;
    } cases[] = {
        {32512, Qt::ArrowCursor}, {201, Qt::CrossCursor}, {276, Qt::SizeAllCursor}, {277, Qt::OpenHandCursor},
        {278, Qt::SizeFDiagCursor}, {0, Qt::ArrowCursor}, {12345, Qt::ArrowCursor},
        {reinterpret_cast<intptr_t>(&picture), Qt::BitmapCursor},
    };
    for (const auto& c : cases) EXPECT_EQ(kp::canvas::CursorFor(c.handle).shape(), c.shape) << c.handle;
}

// While the document is shared over the network the canvas's keys do nothing.
TEST(CanvasEditing, KeysAreOffWhileTheDocumentIsShared) {
    EditingFixture f;
    kp::ComPtr<NetworkSink> net = NetworkSink::create();
    DWORD cookie = 0;
    ASSERT_EQ(f.presentation()->m_networkEvents.Advise(static_cast<IDispatch*>(net.get()), &cookie), S_OK);
    QTest::keyClick(f.canvas, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(f.selected().empty());
    EXPECT_EQ(f.itemCount(), 2u);
    f.presentation()->m_networkEvents.Unadvise(cookie);
    QTest::keyClick(f.canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.itemCount(), 1u);
}

namespace {

// A main frame with a recycle bin: a small square of the screen.
class BinFrame : public kp::ComObject<BinFrame, MainFrameStub, kp::Via<IDispatch, IKpMainFrame>> {
public:
    HRESULT TotalHitTest(LONG x, LONG y, LONG* code, LONG* value) override {
        asked << QPoint(x, y);
        if (code) *code = bin.contains(QPoint(x, y)) ? CKpSelection::kDropDelete : 0;
        if (value) *value = 0;
        return S_OK;
    }
    QRect bin;
    QList<QPoint> asked;
};

} // namespace

// At any zoom a stroke dragged onto the bin is asked about where the pen let
// it go on the screen, and goes; Ctrl+Z brings it back.
TEST(CanvasEditing, AStrokeDraggedOntoTheBinIsAskedAboutWhereItWasLetGoAtEveryZoom) {
    for (const double zoom : {100.0, 200.0, 50.0}) {
        SCOPED_TRACE(zoom);
        CanvasFixture f;
        f.canvas->setZoom(zoom);
        for (QScrollBar* bar : f.canvas->findChildren<QScrollBar*>()) bar->setValue(0);
        kp::ComPtr<FakeApplication> application = FakeApplication::create();
        kp::ComPtr<BinFrame> frame = BinFrame::create();
        application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        f.presentation()->put_Application(static_cast<IKpApplication*>(application.get()));
        f.drawWithMouse({{80, 100}, {160, 100}, {240, 100}});
        ASSERT_EQ(f.itemCount(), 1u);
        ASSERT_EQ(f.presentation()->modules()->ProcessSwitchModule(6, 0, KpVariant(), -1), S_OK);
        const QPoint dropped(300, 220);
        const QPoint onScreen = f.canvas->mapToGlobal(dropped);
        frame->bin = QRect(onScreen - QPoint(3, 3), QSize(7, 7));
        f.drawWithMouse({{160, 100}, {200, 140}, {250, 180}, dropped});
        ASSERT_FALSE(frame->asked.isEmpty()) << "the frame was not asked where the stroke was let go";
        EXPECT_LE((frame->asked.last() - onScreen).manhattanLength(), 2)
            << "asked at " << frame->asked.last().x() << "," << frame->asked.last().y() << ", let go at " << onScreen.x()
            << "," << onScreen.y();
        EXPECT_EQ(f.itemCount(), 0u) << "the stroke dropped on the bin stayed";
        QTest::keyClick(f.canvas, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(f.itemCount(), 1u) << "Ctrl+Z did not bring the stroke back";
        f.presentation()->put_Application(nullptr);
    }
}
