// The translucent picture of dragged items: a click-through, never-focused,
// topmost window, and the selection's use of it during a move.
#include "InputTestKit.h"

#include "canvas/input/KpTranslateWnd.h"
#include "tests/support/KpFakeApplication.h"
#include "tests/support/KpMainFrameStub.h"
#include "tests/support/KpTestApp.h"

#include <QWindow>
#include <gtest/gtest.h>

using namespace kptest;

namespace {

TEST(TranslateWindow, ClickThroughTopmostPictureAtConstantOpacity) {
    // Qt needs a QGuiApplication before a QWindow can be made.
    ensureGuiApp();
    kp::ComPtr<CKpTranslateWnd> wnd = CKpTranslateWnd::create();
    ASSERT_EQ(wnd->ShowWnd(1), S_OK);
    QWindow* window = wnd->window();
    ASSERT_TRUE(window);
    const Qt::WindowFlags flags = window->flags();
    for (Qt::WindowType flag : {Qt::WindowTransparentForInput, Qt::WindowDoesNotAcceptFocus, Qt::WindowStaysOnTopHint,
                                Qt::FramelessWindowHint})
        EXPECT_TRUE(flags.testFlag(flag)) << int(flag);
    EXPECT_EQ(window->geometry(), QRect(0, 0, 1, 1));

    // A picture given before the window moved shows in its 1 x 1 size.
    QImage red(40, 30, QImage::Format_ARGB32_Premultiplied);
    red.fill(QColor(255, 0, 0));
    // The picture is 40 x 30 but the window is still 1 x 1, and Composed takes the window's size.
    // After MoveWnd the whole picture appears without being handed over again, so the window must
    // keep the full picture and not just the part it showed.
    EXPECT_EQ(wnd->ShowPicture(red), S_OK);
    EXPECT_EQ(wnd->Composed().size(), QSize(1, 1));
    EXPECT_EQ(wnd->MoveWnd(200, 100, 40, 30, 7, 9), S_OK);
    EXPECT_EQ(window->geometry(), QRect(200, 100, 40, 30));
    const QImage shown = wnd->Composed();
    ASSERT_EQ(shown.size(), QSize(40, 30));
    const QColor pixel = shown.pixelColor(20, 15);
    // pixelColor undoes the premultiplication, so red reads 255 at full strength while the opacity
    // appears only in alpha. The tolerance of 1 is for rounding.
    EXPECT_NEAR(pixel.alpha(), CKpTranslateWnd::kOpacity, 1);
    EXPECT_EQ(pixel.red(), 255);
    EXPECT_EQ(pixel.green(), 0);
    EXPECT_EQ(wnd->Reserved(), S_OK);
    // Hiding must not destroy the window, because the pointer taken earlier is read on the next
    // line.
    wnd->ShowWnd(0);
    EXPECT_FALSE(window->isVisible());
}

TEST(TranslateWindow, SelectionDragShowsThePictureAndDropsTheItems) {
    ensureGuiApp();
    InputFixture f;
    auto item = f.addProbe(50, 40);
    CKpSelection& s = *f.modules->pen(0)->selection;
    // The point is where the page's corner lies on the screen; it is added to page coordinates to
    // place the picture.
    s.SetTranslateWindowUsed(true, QPoint(100, 20));
    ASSERT_TRUE(s.translateWindow());
    ASSERT_EQ(s.AddPrimitiveItem(VARIANT_TRUE, item.get(), 1), S_OK);
    s.PressItem(55, 45);
    s.PenMove(65, 50);
    s.PenMove(75, 55);
    // The item waits for the drop; its picture follows the pen on the screen.
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    EXPECT_EQ(QPointF(x, y), QPointF(50, 40));
    ASSERT_TRUE(s.translateWindow()->hasPicture());
    // Screen origin plus item corner plus pen shift: x is 100 + 50 + 20 = 170 and y is 20 + 40 +
    // 10 = 70.
    EXPECT_EQ(s.translateWindow()->window()->geometry().topLeft(), QPoint(100 + 50 + 20, 20 + 40 + 10));
    const QImage shown = s.translateWindow()->Composed();
    // Counts pixels that are not fully transparent. The bound of 20 is loose, since it only has to
    // tell an outline from an empty picture.
    int painted = 0;
    for (int py = 0; py < shown.height(); ++py)
        for (int px = 0; px < shown.width(); ++px) painted += shown.pixelColor(px, py).alpha() > 0;
    EXPECT_GT(painted, 20) << "the item's outline is in the picture";
    // Released where the last move ended, so the item lands at the shift already shown: (50, 40) +
    // (20, 10) = (70, 50).
    s.PenUp(75, 55);
    item->GetBoundingBox(&x, &y, &w, &h);
    EXPECT_EQ(QPointF(x, y), QPointF(70, 50));
    EXPECT_FALSE(s.translateWindow()->hasPicture());
    EXPECT_FALSE(s.translateWindow()->window()->isVisible());
    EXPECT_EQ(s.mode(), CKpSelection::Idle);
}

// A main frame whose every screen point is one kind of place.
class DropFrame : public kp::ComObject<DropFrame, MainFrameStub, kp::Via<IDispatch, IKpMainFrame>> {
public:
    // Notes the point and gives the preset answer wherever it lies. Either out pointer may be
    // null; the point is noted in any case.
    HRESULT TotalHitTest(LONG x, LONG y, LONG* code, LONG* value) override {
        asked = QPoint(x, y);
        if (code) *code = answer;
        if (value) *value = 0;
        return S_OK;
    }
    // 0 stands for an ordinary place, where a drop simply moves the items; tests set another code
    // before the drag.
    LONG answer = 0;
    QPoint asked;
};

TEST(TranslateWindow, TheFrameDecidesWhatADropDoes) {
    struct Case {
        const char* name;
        LONG place;
        bool kept;          // the item is still on the slide
        QPointF at;         // where it is then
        const char* undone; // the undo entry the drop leaves, "" for none
    };
    // Each row drags by the same (20, 10), so only the frame's answer differs. An item that is
    // kept but not moved stays at (50, 40) and leaves no undo entry.
    const Case cases[] = {
        {"an ordinary place moves the items", 0, true, {70, 50}, "Item_Translate_And_Clone"},
        {"the bin deletes them", CKpSelection::kDropDelete, false, {50, 40}, "ItemRange_Delete"},
        {"the frame's own place keeps them", CKpSelection::kDropHandled, true, {50, 40}, ""},
        {"the resource library keeps them", CKpSelection::kDropResource, true, {50, 40}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ensureGuiApp();
        kp::ComPtr<FakeApplication> application = FakeApplication::create();
        kp::ComPtr<DropFrame> frame = DropFrame::create();
        frame->answer = c.place;
        application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        // Made after the application and the frame, so it is destroyed before them.
        InputFixture f;
        f.presentation->put_Application(static_cast<IKpApplication*>(application.get()));
        auto item = f.addProbe(50, 40);
        CKpSelection& s = *f.modules->pen(0)->selection;
        s.SetTranslateWindowUsed(true, QPoint(100, 20));
        ASSERT_EQ(s.AddPrimitiveItem(VARIANT_TRUE, item.get(), 1), S_OK);
        const qsizetype before = f.undoCount();
        s.PressItem(55, 45);
        s.PenMove(65, 50);
        s.PenMove(75, 55);
        s.PenUp(75, 55);
        // (75, 55) on the page plus the origin (100, 20) is (175, 75) on the screen.
        EXPECT_EQ(frame->asked, QPoint(175, 75)) << "asked at the screen point";
        const auto shown = f.items()->items(CKpPrimitiveItems::List::Shown);
        // Compares by pointer. The local reference keeps the item alive after a delete, so it can
        // still be asked for its box.
        EXPECT_EQ(std::find(shown.begin(), shown.end(), item.get()) != shown.end(), c.kept);
        float x = 0, y = 0, w = 0, h = 0;
        item->GetBoundingBox(&x, &y, &w, &h);
        // For the bin row the place is not compared, as the item is off the slide.
        if (c.kept) EXPECT_EQ(QPointF(x, y), c.at);
        EXPECT_FALSE(s.translateWindow()->window()->isVisible());
        EXPECT_EQ(s.mode(), CKpSelection::Idle);
        if (!*c.undone) {
            EXPECT_EQ(f.undoCount(), before);
        } else {
            ASSERT_EQ(f.undoCount(), before + 1);
            QString name;
            f.presentation->commandBuffer()->Local().UndoList().Last()->get_Name(&name);
            EXPECT_EQ(name, QString::fromLatin1(c.undone));
        }
        // Detaches the application while it and the frame still exist.
        f.presentation->put_Application(nullptr);
    }
}

// Without the dragged picture the items follow the pen; dropped on the bin
// they are deleted from where the drag began, and the undo brings them back there.
TEST(TranslateWindow, APlainMoveOntoTheBinDeletesTheItemsAndUndoBringsThemBack) {
    const struct {
        const char* name;
        LONG place;
        bool kept;
        QPointF at;
    } cases[] = {
        {"an ordinary place moves the items", 0, true, {70, 50}},
        {"the bin deletes them", CKpSelection::kDropDelete, false, {50, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ensureGuiApp();
        kp::ComPtr<FakeApplication> application = FakeApplication::create();
        kp::ComPtr<DropFrame> frame = DropFrame::create();
        frame->answer = c.place;
        application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
        InputFixture f;
        f.presentation->put_Application(static_cast<IKpApplication*>(application.get()));
        // No translate window is set up here, so the screen point has to come from this provider.
        f.presentation->SetCanvasOriginProvider([] { return QPoint(100, 20); });
        auto item = f.addProbe(50, 40);
        CKpSelection& s = *f.modules->pen(0)->selection;
        ASSERT_EQ(s.AddPrimitiveItem(VARIANT_TRUE, item.get(), 1), S_OK);
        const qsizetype before = f.undoCount();
        s.PressItem(55, 45);
        s.PenMove(65, 50);
        s.PenMove(75, 55);
        s.PenUp(75, 55);
        EXPECT_EQ(frame->asked, QPoint(175, 75)) << "asked at the screen point";
        // Reads the list anew at each call, because the undo changes the answer between the two
        // checks.
        auto shown = [&] {
            const auto list = f.items()->items(CKpPrimitiveItems::List::Shown);
            return std::find(list.begin(), list.end(), item.get()) != list.end();
        };
        EXPECT_EQ(shown(), c.kept);
        EXPECT_EQ(s.mode(), CKpSelection::Idle);
        // The bin row has moved the items live and then deletes them, yet only one entry may be
        // left, or a single undo would not bring back both the item and its first place.
        ASSERT_EQ(f.undoCount(), before + 1) << "one undo step";
        if (!c.kept) {
            ASSERT_EQ(f.ip()->UndoCommand(), S_OK);
            EXPECT_TRUE(shown()) << "the undo brings the item back";
        }
        float x = 0, y = 0, w = 0, h = 0;
        item->GetBoundingBox(&x, &y, &w, &h);
        EXPECT_EQ(QPointF(x, y), c.at);
        f.presentation->put_Application(nullptr);
    }
}

// The dragged picture over a zoomed page: the window covers the items as
// the canvas shows them, and the drop is asked about at the screen point.
TEST(TranslateWindow, AtAZoomThePictureAndTheDropPointFollowThePageOnTheScreen) {
    ensureGuiApp();
    kp::ComPtr<FakeApplication> application = FakeApplication::create();
    kp::ComPtr<DropFrame> frame = DropFrame::create();
    application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
    InputFixture f;
    f.presentation->put_Application(static_cast<IKpApplication*>(application.get()));
    auto item = f.addProbe(50, 40);
    CKpSelection& s = *f.modules->pen(0)->selection;
    // The page at 200 %, its corner at (100, 20) on the screen.
    const QTransform view(2, 0, 0, 2, 100, 20);
    // view maps a page point p to 2p + (100, 20).
    s.SetTranslateWindowUsed(true, view);
    ASSERT_EQ(s.AddPrimitiveItem(VARIANT_TRUE, item.get(), 1), S_OK);
    s.PressItem(55, 45);
    s.PenMove(65, 50);
    s.PenMove(75, 55);
    // The items wait for the drop; their frame moved by the pen's 20, 10 on the page.
    const QRect expected = view.mapRect(s.frame().translated(20, 10)).toAlignedRect();
    // Read before the release, which hides the window. toAlignedRect rounds outward to whole
    // pixels, and the checks below allow 2 pixels for such rounding.
    const QRect shown = s.translateWindow()->window()->geometry();
    EXPECT_LE((shown.topLeft() - expected.topLeft()).manhattanLength(), 2) << shown.x() << "," << shown.y();
    EXPECT_NEAR(shown.width(), expected.width(), 2);
    EXPECT_NEAR(shown.height(), expected.height(), 2);
    // An unzoomed picture would be about 1 frame wide and the right one about 2, so 1.5 separates
    // them.
    EXPECT_GT(shown.width(), s.frame().width() * 3 / 2) << "the picture is not zoomed with the page";
    s.PenUp(75, 55);
    // 2 * 75 + 100 = 250 and 2 * 55 + 20 = 130.
    EXPECT_EQ(frame->asked, QPoint(250, 130)) << "asked at the screen point of the zoomed page";
    f.presentation->put_Application(nullptr);
}

// A plain move over a zoomed page asks at the point the canvas shows.
TEST(TranslateWindow, APlainMoveAtAZoomAsksWhereThePageShowsThePoint) {
    ensureGuiApp();
    kp::ComPtr<FakeApplication> application = FakeApplication::create();
    kp::ComPtr<DropFrame> frame = DropFrame::create();
    frame->answer = CKpSelection::kDropDelete;
    application->mainFrame = kp::ComPtr<IKpMainFrame>(static_cast<IKpMainFrame*>(frame.get()));
    InputFixture f;
    f.presentation->put_Application(static_cast<IKpApplication*>(application.get()));
    f.presentation->SetCanvasOriginProvider([] { return QPoint(100, 20); });
    // Both providers are set and they disagree at this zoom. The expected (138, 48) is 100 + 76 /
    // 2 and 20 + 56 / 2; the origin alone would give (176, 76), so the page mapping must win.
    f.presentation->SetPageToScreenProvider([](const QPointF& p) { return QPointF(100, 20) + p * 0.5; });
    auto item = f.addProbe(50, 40);
    CKpSelection& s = *f.modules->pen(0)->selection;
    ASSERT_EQ(s.AddPrimitiveItem(VARIANT_TRUE, item.get(), 1), S_OK);
    s.PressItem(55, 45);
    s.PenMove(65, 50);
    // Even coordinates halve to whole pixels, so no rounding rule enters the result.
    s.PenMove(76, 56);
    s.PenUp(76, 56);
    EXPECT_EQ(frame->asked, QPoint(138, 48));
    f.presentation->put_Application(nullptr);
}

} // namespace

