// The multi-select slide dialog on the offscreen platform: the active slide
// is selected at opening, clicks toggle slides, the toolbar's delete removes
// the selected slides in one undoable command, a bad selection deletes
// nothing, and Page Down stops at the last full page.
#include "CanvasTestKit.h"

#include "canvas/window/MultiSelectSlideDlg.h"

#include <QToolBar>
#include <gtest/gtest.h>

using namespace kptest;

namespace {

struct DialogFixture : CanvasFixture {
    std::unique_ptr<CMultiSelectSlideDlg> dialog;
    DialogFixture(int slides, int active) : CanvasFixture({200, 200}, slides) {
        presentation()->slides()->SlideChangeShow(active, nullptr);
        dialog = std::make_unique<CMultiSelectSlideDlg>(presentation());
        dialog->resize(400, 1000);
        dialog->show();
        dialog->resize(400, dialog->toolbarHeight() + 3 * 132 + 10);  // 2 columns, 3 rows
    }
    void click(int index) { QTest::mouseClick(dialog.get(), Qt::LeftButton, {}, dialog->Rect(index).center()); }
    qsizetype undoCount() const { return presentation()->commandBuffer()->Local().UndoList().Count(); }
    int slideCount() const { return int(presentation()->slides()->visible().size()); }
};

} // namespace

TEST(MultiSelectSlideDlg, ClicksToggleSlidesAfterTheActiveOne) {
    DialogFixture f(5, 1);
    EXPECT_EQ(f.dialog->selection(), (std::vector<int>{1}));
    f.click(0);
    f.click(3);
    f.click(0);
    EXPECT_EQ(f.dialog->selection(), (std::vector<int>{1, 3}));
    // Between two thumbnails: nothing changes.
    const QRect a = f.dialog->Rect(0), b = f.dialog->Rect(1);
    QTest::mouseClick(f.dialog.get(), Qt::LeftButton, {}, QPoint((a.right() + b.left()) / 2, a.center().y()));
    EXPECT_EQ(f.dialog->selection(), (std::vector<int>{1, 3}));
    f.click(4);
    f.click(2);
    EXPECT_EQ(f.dialog->selection(), (std::vector<int>{1, 2, 3, 4}));  // sorted at every release
}

TEST(MultiSelectSlideDlg, DeleteRemovesTheSelectedSlidesInOneCommand) {
    DialogFixture f(5, 0);
    CKpSlides* slides = f.presentation()->slides();
    CKpSlide* second = slides->GetSlideAt(1);
    f.click(2);
    ASSERT_EQ(f.dialog->selection(), (std::vector<int>{0, 2}));
    const qsizetype undoBefore = f.undoCount();
    // The toolbar's one button.
    QToolBar* toolbar = f.dialog->findChild<QToolBar*>();
    ASSERT_TRUE(toolbar);
    ASSERT_EQ(toolbar->actions().size(), 1);
    EXPECT_EQ(toolbar->actions().front()->text(), QStringLiteral("Delete multiple choice pages"));
    toolbar->actions().front()->trigger();
    EXPECT_EQ(f.slideCount(), 3);
    EXPECT_EQ(slides->GetSlideAt(0), second);
    EXPECT_EQ(f.undoCount(), undoBefore + 1);
    ASSERT_NE(slides->activeSlide(), nullptr);
    EXPECT_EQ(f.dialog->selection(), (std::vector<int>{slides->activeIndex()}));
    f.presentation()->UndoCommand();
    EXPECT_EQ(f.slideCount(), 5);
}

TEST(MultiSelectSlideDlg, ScrollingStopsAtTheLastPage) {
    DialogFixture f(10, 0);
    const int steps[] = {2, 4, 4, 4};
    for (int expected : steps) {
        QTest::keyClick(f.dialog.get(), Qt::Key_PageDown);
        EXPECT_EQ(f.dialog->first(), expected);
    }
    QTest::keyClick(f.dialog.get(), Qt::Key_PageUp);
    EXPECT_EQ(f.dialog->first(), 2);
    EXPECT_TRUE(f.dialog->Rect(1).isEmpty());
}

TEST(MultiSelectSlideDlg, ASelectionNamingAGoneSlideDeletesNothing) {
    DialogFixture f(3, 2);
    ASSERT_EQ(f.dialog->selection(), (std::vector<int>{2}));
    // Another view deletes the first slide: index 2 no longer names a slide.
    KpCommandArguments arguments;
    arguments.netIds << f.presentation()->slides()->GetSlideAt(0)->netId();
    ASSERT_EQ(CKpCommandsBuffer::SubmitCommand(static_cast<IKpPresentation*>(f.presentation()),
                                               QStringLiteral("Slides_Delete"), arguments),
              S_OK);
    ASSERT_EQ(f.slideCount(), 2);
    const qsizetype undoBefore = f.undoCount();
    EXPECT_EQ(f.dialog->DeleteSelected(), E_FAIL);
    EXPECT_EQ(f.slideCount(), 2);
    EXPECT_EQ(f.undoCount(), undoBefore);
    EXPECT_EQ(f.dialog->selection(), (std::vector<int>{2}));
}
