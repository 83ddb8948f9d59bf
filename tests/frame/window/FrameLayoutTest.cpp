// The standard frame's layout commands: subjects and subject tools, the
// requests its parts post to it (10438), a text box entering editing
// (1354), the bar commands with the side swap, and the UI-state commands
// behind the end-of-annotation question.
#include "frame/KpCommandNames.h"
#include "frame/KpNotice.h"
#include "frame/UIBuilder.h"
#include "frame/window/KpFrameBars.h"
#include "frame/window/StandardFrameCommands.h"
#include "interfaces/IKpModules.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpSelection.h"
#include "platform/win/KpWindowMessages.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "interfaces/IKpSlides.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/FrameTestItem.h"
#include "tests/frame/window/ScriptedFrameDialogs.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"
#include "tests/support/Waits.h"
#include "support/TestOutput.h"

#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTest>

namespace {

using kp::frame::CKpMFCMainFrame;

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

class FrameLayout : public kptest::FrameFixture {
protected:
    QWidget* subjectPane() {
        QStatusBar* bar = m_frame->window()->statusBar();
        for (QWidget* w : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->objectName().startsWith(u"SubjectPane")) return w;
        return nullptr;
    }
    void enterState(int32_t id) {
        m_frame->switchUIStateByIndex(kp::frame::UIStateToIndex(id));
        settle();
    }
    void screenshot(const QString& name) {
        if (QGuiApplication::platformName() != u"xcb") return;
        if (QScreen* screen = QGuiApplication::primaryScreen())
            EXPECT_TRUE(screen->grabWindow(0).save(kptest::testOutputFile(name)));
    }
};

// Every subject command and every subject toolbar id against the subject table.
TEST_F(FrameLayout, TheSubjectTableCoversEveryIdWithTheCrossedPairs) {
    makeFrame();
    const QMap<int32_t, int32_t> table = {{12207, 13052}, {12208, 13053}, {12209, 13054}, {12210, 13055},
                                          {12211, 13056}, {12212, 13057}, {12213, 13059}, {12214, 13058},
                                          {12215, 13061}, {12216, 13060}};
    for (int32_t id = 12206; id <= 12250; ++id) {
        m_frame->SelectSubjectToolbar(id);
        EXPECT_EQ(m_frame->selectedSubjectToolbar(), table.value(id, 13052)) << id;
    }
    const QMap<int32_t, QString> entries = {
        {13052, "MathematicsPlugIn.IDR_SUBJECT_MATH_TOOLBAR"}, {13053, "PhysicsPlugIn.IDR_SUBJECT_PHYS"},
        {13054, "ChemistryPlugIn.IDR_SUBJECT_CHEM_TOOLBAR"},   {13055, "LiteraturePlugIn.IDR_SUBJECT_LETTER_TOOLBAR"},
        {13056, "LiteraturePlugIn.IDR_SUBJECT_CHINESE"},       {13057, "LiteraturePlugIn.IDR_SUBJECT_ENGLISH"},
        {13058, "CommonPlugIn.IDR_SUBJECT_UTILITY_TOOLBAR"},   {13059, "MusicPlugIn.ID_MUSIC_START"},
        {13060, "BiologyPlugIn.ID_BIOLOGY_START"},             {13061, "GeographyPlugIn.ID_GEOGRAPHY_START"}};
    for (int32_t id = 13050; id <= 13101; ++id)
        EXPECT_EQ(CKpMFCMainFrame::subjectToolsEntry(id), entries.value(id)) << id;
}

// A new subject rebuilds the frame bar with the subject's buttons; the same
// subject again leaves the bar as it is; in the desktop state the
// remembered subject stays.
TEST_F(FrameLayout, ASubjectSwitchRebuildsTheFrameBarOnlyForANewSubject) {
    makeFrame();
    m_frame->window()->show();
    enterState(35336); // the frame state
    m_frame->OnFrameCommand(12208);
    settle();
    QWidget* physics = subjectPane();
    ASSERT_TRUE(physics);
    EXPECT_EQ(physics->objectName(), u"SubjectPane13053");
    EXPECT_FALSE(physics->findChildren<QToolButton*>().isEmpty());
    m_frame->OnFrameCommand(12208);
    settle();
    EXPECT_EQ(subjectPane(), physics) << "the same subject rebuilt the frame bar";
    m_frame->OnFrameCommand(12214); // general, crossed with music
    settle();
    ASSERT_TRUE(subjectPane());
    EXPECT_EQ(subjectPane()->objectName(), u"SubjectPane13058");
    screenshot(QStringLiteral("frame-bar-subject-general.png"));
    // A subject whose toolbar has no buttons (biology) leaves no empty pane on the bar.
    m_frame->OnFrameCommand(12216);
    settle();
    EXPECT_EQ(m_frame->selectedSubjectToolbar(), 13060);
    EXPECT_EQ(subjectPane(), nullptr);

    m_builder->orvaneMode = true; // the edition with a desktop state of its own
    enterState(35334); // the desktop state
    m_frame->OnFrameCommand(12208);
    settle();
    EXPECT_EQ(m_frame->selectedSubjectToolbar(), 13060);
}

TEST_F(FrameLayout, OrvaneModeTogglesTheFloatingSubjectBar) {
    m_builder->orvaneMode = true;
    makeFrame();
    m_frame->window()->show();
    settle();
    m_frame->OnFrameCommand(13053);
    settle();
    QToolBar* bar = m_frame->toolBar(13053);
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isHidden());
    m_frame->OnFrameCommand(13053);
    settle();
    EXPECT_TRUE(bar->isHidden());
    // A toolbar id without a resource makes no bar.
    m_frame->OnFrameCommand(13070);
    EXPECT_FALSE(m_frame->toolBar(13070));
}

TEST_F(FrameLayout, WithoutOrvaneModeASubjectToolbarOpensTheSidePanelOnly) {
    makeFrame();
    m_frame->window()->show();
    settle();
    const QString name = kp::frame::GetCommandNameById(kp::frame::ID_SUBJECT_PANE);
    QDockWidget* pane = m_frame->pane(name);
    ASSERT_TRUE(pane) << name.toStdString();
    pane->close();
    settle();
    for (int32_t id : {13051, 13070, 13100}) {
        pane->close();
        m_frame->OnFrameCommand(id);
        settle();
        EXPECT_FALSE(pane->isHidden()) << id;
        EXPECT_FALSE(m_frame->toolBar(id)) << id;
    }
}

// Request 10438: the tab manager's users never below zero, the material
// tab, and unknown codes answered 0.
TEST_F(FrameLayout, TheFramesPostedRequests) {
    makeFrame();
    m_frame->window()->show();
    settle();
    const QString name = kp::frame::GetCommandNameById(kp::frame::ID_SUBJECT_PANE);
    QDockWidget* pane = m_frame->pane(name);
    ASSERT_TRUE(pane);
    const int start = CKpMFCMainFrame::tabManagerUserCount();
    struct Step {
        intptr_t value;
        int users;
        bool closesPanes;
    };
    // From the count at start: two users come, three go (the last past zero).
    const Step steps[] = {{1, start + 1, false}, {7, start + 2, false}, {0, start + 1, false}, {0, 0, true}, {0, 0, true}};
    for (const Step& s : steps) {
        pane->show();
        EXPECT_EQ(m_frame->OnFramePostRequest(12009, s.value), 0);
        EXPECT_EQ(CKpMFCMainFrame::tabManagerUserCount(), s.users) << s.value;
        if (s.users == 0 && start <= 1) EXPECT_EQ(pane->isHidden(), s.closesPanes);
    }
    // The material tab: the subject pane while the frame shows it.
    pane->close();
    EXPECT_EQ(m_frame->OnFramePostRequest(37203, 1), 0);
    settle();
    EXPECT_FALSE(pane->isHidden());
    // With the subject pane hidden by the edition the request asks for the
    // material pane itself (this edition has none): the subject pane stays shut.
    pane->close();
    m_builder->configurationHidden.insert(kp::frame::ID_SUBJECT_PANE);
    EXPECT_EQ(m_frame->OnFramePostRequest(37203, 1), 0);
    settle();
    EXPECT_TRUE(pane->isHidden());
    m_builder->configurationHidden.remove(kp::frame::ID_SUBJECT_PANE);
    // Unknown codes and huge values change nothing.
    for (WPARAM code : {WPARAM(0), WPARAM(1), WPARAM(35), WPARAM(0xFFFFFFFF)})
        EXPECT_EQ(m_frame->OnFramePostRequest(code, std::numeric_limits<LPARAM>::max()), 0);
    EXPECT_EQ(CKpMFCMainFrame::tabManagerUserCount(), 0);
    // Through the message itself.
    EXPECT_EQ(kp::win::SendMessage(reinterpret_cast<HWND>(m_frame->handle()), 10438, 12009, 1), 0);
    EXPECT_EQ(CKpMFCMainFrame::tabManagerUserCount(), 1);
    m_frame->OnFramePostRequest(12009, 0);
}

// Message 1354 without a selection shows the text bar at its last place.
TEST_F(FrameLayout, TextEditingStartShowsTheTextBar) {
    makeFrame();
    m_frame->window()->show();
    settle();
    EXPECT_EQ(kp::win::SendMessage(reinterpret_cast<HWND>(m_frame->handle()), 1354, 0, 0), 0);
    QToolBar* bar = m_frame->itemToolBar(13006, false);
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(m_frame->textBoxEditing()) << "no text box was found";
    // Serving no box, and kept by no text tool, it goes with the next tick.
    EXPECT_FALSE(m_frame->keepsTextBar());
    m_frame->UpdateItemContextToolbars();
    EXPECT_FALSE(bar->isVisible());
}

// Message 1354 with a selected box: the text bar 25 pixels under it, the
// editing flag set.
TEST_F(FrameLayout, TextEditingStartPlacesTheTextBarUnderTheSelectedBox) {
    const QString picture = file(QStringLiteral("box.png"));
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    ASSERT_TRUE(image.save(picture));
    makeFrame();
    m_frame->window()->resize(1200, 800);
    m_frame->window()->show();
    settle();
    kptest::ScriptedFrameDialogs dialogs;
    dialogs.pictureFile = [&] { return picture; };
    m_frame->setDialogs(&dialogs);
    ASSERT_TRUE(m_frame->OnFrameCommand(37210));
    QWidget* canvas = m_frame->currentCanvasWidget();
    ASSERT_TRUE(canvas);
    const QPoint press = canvas->rect().center();
    QTest::mousePress(canvas, Qt::LeftButton, {}, press);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, press);
    settle();
    kp::ComPtr<IKpModules> modules;
    ASSERT_TRUE(SUCCEEDED(m_frame->currentPresentation()->get_Modules(modules.put())) && modules);
    kp::ComPtr<IKpSelection> selection;
    ASSERT_TRUE(SUCCEEDED(modules->get_Selection(-1, selection.put())) && selection);
    kp::ComPtr<IKpPrimitiveItemRange> range;
    ASSERT_TRUE(SUCCEEDED(selection->GetItemRange(range.put())) && range);
    kp::ComPtr<IKpPrimitiveItem> item;
    ASSERT_TRUE(SUCCEEDED(range->GetItem(KpVariant::fromInt(0), item.put())) && item);
    EXPECT_EQ(kp::win::SendMessage(reinterpret_cast<HWND>(m_frame->handle()), 1354, 0, 0), 0);
    settle();
    QToolBar* bar = m_frame->itemToolBar(13006, false);
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    float x = 0, y = 0, w = 0, h = 0;
    item->GetBoundingBox(&x, &y, &w, &h);
    const QTransform view = canvas->property("kpPageTransform").value<QTransform>();
    const QRectF onScreen = view.mapRect(QRectF(x, y, w, h)).translated(canvas->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(bar->pos(), QPoint(int(onScreen.left()), int(onScreen.bottom() + 25)));
    EXPECT_TRUE(m_frame->textBoxEditing());
}

// Of the item-tool block only the select command acts: every pen on the
// selection module.
TEST_F(FrameLayout, OnlyTheSelectCommandOfTheItemToolBlockActs) {
    makeFrame();
    kp::ComPtr<IKpModules> modules;
    ASSERT_TRUE(SUCCEEDED(m_frame->currentPresentation()->get_Modules(modules.put())) && modules);
    ASSERT_TRUE(m_frame->OnFrameCommand(37028)); // the default pen
    auto module = [&] {
        ULONG m = 0, b = 0;
        modules->GetPenModuleID(-1, &m, &b);
        return m;
    };
    const ULONG pen = module();
    ASSERT_NE(pen, 6u);
    for (int32_t id = 37370; id <= 37470; ++id) {
        if (id == 37371) continue;
        m_frame->OnSelectTool(id);
        ASSERT_EQ(module(), pen) << id;
    }
    m_frame->OnFrameCommand(37371);
    EXPECT_EQ(module(), 6u);
}

// In the desktop state the UI-state commands show the state it came from.
TEST_F(FrameLayout, TheUIStateCommandsShowTheDisplayedState) {
    m_builder->orvaneMode = true; // the edition with a desktop state of its own
    makeFrame();
    m_frame->window()->show();
    QAction window, framed, desktop;
    window.setData(35335);
    framed.setData(35336);
    desktop.setData(35334);
    auto update = [&] { kp::frame::UpdateCommandActions(*m_frame, {&window, &framed, &desktop}); };
    enterState(35336);
    enterState(35334);
    ASSERT_EQ(m_frame->previousUIState(), 35336);
    update();
    EXPECT_TRUE(framed.isChecked());
    EXPECT_FALSE(desktop.isChecked());
    EXPECT_FALSE(window.isChecked());
    enterState(35335);
    update();
    EXPECT_TRUE(window.isChecked());
    EXPECT_FALSE(framed.isChecked());
}

// 35530 outside the frame state hides both frame bars, hidden or not; in
// the frame state it toggles them.
TEST_F(FrameLayout, TheFrameBarCommand) {
    makeFrame();
    m_frame->window()->show();
    settle();
    QToolBar* left = m_frame->toolBar(13047);
    QToolBar* right = m_frame->toolBar(13048);
    ASSERT_TRUE(left && right);
    enterState(35335); // the window state
    for (bool shownBefore : {true, false}) {
        left->setVisible(shownBefore);
        right->setVisible(shownBefore);
        m_frame->OnFrameCommand(35530);
        EXPECT_TRUE(left->isHidden() && right->isHidden()) << shownBefore;
    }
    enterState(35336);
    left->show();
    m_frame->OnFrameCommand(35530);
    EXPECT_TRUE(left->isHidden() && right->isHidden());
    m_frame->OnFrameCommand(35530);
    EXPECT_FALSE(left->isHidden() || right->isHidden());
}

// A side swap with the cursor on the right half: tabs right, main bar at
// the workspace's right edge, side bars swapped; an even count of swaps
// ends where it started.
TEST_F(FrameLayout, ASideSwapMovesTheBarsAndTheTabs) {
    makeFrame();
    QMainWindow* window = m_frame->window();
    window->resize(1200, 800);
    window->show();
    enterState(35336);
    QToolBar* left = m_frame->toolBar(13047);
    QToolBar* main = m_frame->toolBar(kp::frame::IDR_MAIN_TOOLBAR);
    ASSERT_TRUE(left);
    const bool normal = m_frame->frameSidesNormal();
    const QStringList panesBefore = m_frame->statusPaneNames();
    const QRect frame = window->frameGeometry();
    m_frame->SwapFrameSides(QPoint(frame.right() - 10, frame.center().y()));
    settle();
    screenshot(QStringLiteral("side-swap-right.png"));
    EXPECT_NE(m_frame->frameSidesNormal(), normal);
    EXPECT_EQ(window->toolBarArea(left), Qt::RightToolBarArea);
    EXPECT_EQ(window->toolBarArea(m_frame->toolBar(13048)), Qt::LeftToolBarArea);
    QStringList reversed = panesBefore;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(m_frame->statusPaneNames(), reversed);
    const QDockWidget* panel = m_frame->pane(kp::frame::GetCommandNameById(kp::frame::ID_TABS_THUMBNAIL));
    ASSERT_TRUE(panel);
    EXPECT_EQ(window->tabPosition(window->dockWidgetArea(const_cast<QDockWidget*>(panel))), QTabWidget::East);
    // The workspace: the central widget's stack (the category bar's tabs hold a stack of their own).
    QWidget* workspace = window->centralWidget()
                             ? window->centralWidget()->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly)
                             : nullptr;
    ASSERT_TRUE(workspace);
    if (main && main->isVisible()) {
        const QRect room(workspace->mapToGlobal(QPoint(0, 0)), workspace->size());
        const QRect placed = main->isWindow() ? main->frameGeometry() : QRect(main->mapToGlobal(QPoint(0, 0)), main->size());
        // A bar wider than the room stands partly off the screen, where the
        // offscreen platform keeps a window two pixels off its asked place.
        EXPECT_NEAR(placed.right(), room.right(), 2);
    }
    // The cursor on the left half: the tabs go left.
    m_frame->SwapFrameSides(QPoint(frame.left() + 10, frame.center().y()));
    settle();
    EXPECT_EQ(m_frame->frameSidesNormal(), normal);
    EXPECT_EQ(window->toolBarArea(left), Qt::LeftToolBarArea);
    EXPECT_EQ(window->tabPosition(window->dockWidgetArea(const_cast<QDockWidget*>(panel))), QTabWidget::West);
    EXPECT_EQ(m_frame->statusPaneNames(), panesBefore);
    // Two hundred swaps end where they started.
    for (int i = 0; i < 200; ++i) {
        m_frame->OnToggleBarCommand(35525 + i % 4);
        if (i % 20 == 0) settle(); // the replaced panes go
    }
    settle();
    EXPECT_EQ(m_frame->frameSidesNormal(), normal);
    EXPECT_EQ(window->toolBarArea(left), Qt::LeftToolBarArea);
    EXPECT_EQ(m_frame->statusPaneNames(), panesBefore);
}

// The UI-state commands: Cancel in the end-of-annotation question keeps
// the desktop state; Yes lets the command through.
TEST_F(FrameLayout, CancelInTheAnnotationQuestionKeepsTheState) {
    m_builder->orvaneMode = true; // the edition that annotates over the desktop
    makeFrame();
    m_frame->window()->show();
    int asked = 0, answer = kp::frame::IDCANCEL;
    kptest::scriptedQuestions(*m_frame).keepAnnotation = [&] {
        ++asked;
        return answer;
    };
    ASSERT_TRUE(m_frame->OnFrameCommand(35334));
    ASSERT_TRUE(m_frame->OnFrameCommand(37028)); // a pen: the annotation starts
    ASSERT_TRUE(m_frame->IsDesktopAnnotating());
    kp::ComPtr<IKpSlides> slides;
    m_frame->currentPresentation()->get_Slides(slides.put());
    kp::ComPtr<IKpSlide> active;
    slides->get_ActiveSlide(active.put());
    kp::ComPtr<IKpPrimitiveItems> items;
    active->get_PrimitiveItems(items.put());
    ASSERT_EQ(items->AddPrimitiveItem(-1, kptest::SlideItem::make(77).get(), 1), S_OK);
    for (int32_t state : {35335, 35336, 35337}) {
        m_frame->OnFrameCommand(state);
        EXPECT_EQ(m_frame->uiStateCommand(), 35334) << state;
    }
    EXPECT_EQ(asked, 3);
    answer = kp::frame::IDYES;
    m_frame->OnFrameCommand(35335);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(m_frame->uiStateCommand(), 35335);
}

} // namespace
