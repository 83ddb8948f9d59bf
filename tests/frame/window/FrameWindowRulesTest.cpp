// The standard frame's own rules as the teacher meets them: the select
// tool's drawn picture, the tool and subject groups (one checked at a time,
// maths at start), the caption's buttons (minimise goes to the desktop,
// restore and maximise fit the slide), and a view that fills the frame.
#include "frame/LanguageManager.h"
#include "frame/UIBuilder.h"
#include "frame/window/KpFrameBars.h"
#include "frame/window/KpMFCMainFrame.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpSlides.h"
#include "frame/KpCommandNames.h"
#include "platform/win/KpWindowMessages.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/support/Waits.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QDockWidget>
#include <algorithm>
#include <QStatusBar>

using namespace kp::frame;

namespace {

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

QString shippedSelectPicture() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Image/Interface/Neutrality/ID_ITEM_SELECT.svg");
}

float slideZoom(CKpMFCMainFrame& frame) {
    kp::ComPtr<IKpSlides> slides;
    float zoom = 0;
    if (IKpPresentation* p = frame.currentPresentation(); p && SUCCEEDED(p->get_Slides(slides.put())) && slides)
        slides->get_SlideRatioSize(&zoom);
    return zoom;
}

void setSlideZoom(CKpMFCMainFrame& frame, float zoom) {
    kp::ComPtr<IKpSlides> slides;
    if (IKpPresentation* p = frame.currentPresentation(); p && SUCCEEDED(p->get_Slides(slides.put())) && slides)
        slides->put_SlideRatioSize(zoom);
}

class FrameRules : public kptest::FrameFixture {};

} // namespace

TEST(SelectPicture, TheShippedArrowReadsClearlyAtBarSize) {
    kptest::frameWindowApp();
    ASSERT_TRUE(QFile::exists(shippedSelectPicture())) << shippedSelectPicture().toStdString();
    const QImage image = QIcon(shippedSelectPicture()).pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(24, 24));
    int dark = 0, light = 0, clear = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 40) ++clear;
            else if (c.alpha() > 200 && c.lightness() < 80) ++dark;
            else if (c.alpha() > 200 && c.lightness() > 200) ++light;
        }
    // A solid dark arrow with a light rim on a transparent ground: it reads
    // on the light bars and on the dark theme alike.
    EXPECT_GE(dark, 40);
    EXPECT_GE(light, 20);
    EXPECT_GE(clear, 24 * 24 / 2);
    // The tip stands at the top left, the tail reaches towards the bottom.
    EXPECT_GT(image.pixelColor(6, 5).alpha(), 200);
    EXPECT_LT(image.pixelColor(20, 4).alpha(), 40);
}

TEST_F(FrameRules, TheSelectToolShowsTheIconSetsDrawnPicture) {
    const QString set = m_builder->interfaceFolder + m_builder->iconSetName;
    ASSERT_TRUE(QDir().mkpath(set));
    ASSERT_TRUE(QFile::copy(shippedSelectPicture(), set + QStringLiteral("/ID_ITEM_SELECT.svg")));
    CKpMFCMainFrame* frame = makeFrame();
    QAction* select = frame->commandAction(37371);
    ASSERT_TRUE(select);
    const QImage want = QIcon(shippedSelectPicture()).pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(select->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32), want);
    EXPECT_EQ(scalableCommandPicture(37371), set + QStringLiteral("/ID_ITEM_SELECT.svg"));
    EXPECT_TRUE(scalableCommandPicture(37028).isEmpty()) << "a command without a drawn picture keeps the theme's";
}

TEST_F(FrameRules, WithoutThePictureInTheEditionsFolderTheShippedOneIsUsed) {
    CKpMFCMainFrame* frame = makeFrame();
    EXPECT_EQ(scalableCommandPicture(37371), shippedSelectPicture());
    const QImage want = QIcon(shippedSelectPicture()).pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(frame->commandAction(37371)->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32), want);
}

TEST_F(FrameRules, AnUnreadablePictureLeavesTheThemesOne) {
    const QString set = m_builder->interfaceFolder + m_builder->iconSetName;
    ASSERT_TRUE(QDir().mkpath(set));
    QFile bad(set + QStringLiteral("/ID_ITEM_SELECT.svg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    CKpMFCMainFrame* frame = makeFrame();
    QAction* select = frame->commandAction(37371);
    ASSERT_TRUE(select);
    EXPECT_FALSE(select->icon().pixmap(24, 24).isNull());
    EXPECT_EQ(select->icon().pixmap(24, 24).toImage(), commandIcon(37371, 32).pixmap(24, 24).toImage());
}

TEST_F(FrameRules, ToolsAndSubjectsAreRadioGroupsAndMathsIsChosenAtStart) {
    CKpMFCMainFrame* frame = makeFrame();
    EXPECT_EQ(frame->cmdUIStateGroup(12206),
              (QList<int32_t>{12207, 12208, 12209, 12210, 12211, 12212, 12214, 12213, 12215, 12216}));
    const QList<int32_t> tools = frame->cmdUIStateGroup(12007);
    EXPECT_EQ(tools.value(0), 38627);
    EXPECT_EQ(tools.value(2), 37371);
    EXPECT_TRUE(tools.contains(36905) && tools.contains(14799) && tools.contains(37644));
    EXPECT_GE(tools.size(), 25);

    // Maths at start: its toolbar remembered, the command checked.
    EXPECT_EQ(frame->selectedSubjectToolbar(), 13052);
    EXPECT_TRUE(m_builder->GetCheck(12207));

    // A subject command moves the check; the crossed pairs map as the bars stand.
    const struct { int32_t command, toolbar; } subjects[] = {{12209, 13054}, {12214, 13058}, {12213, 13059},
                                                             {12216, 13060}, {12215, 13061}};
    for (const auto& s : subjects) {
        frame->OnFrameCommand(s.command);
        EXPECT_EQ(frame->selectedSubjectToolbar(), s.toolbar) << s.command;
        for (int32_t member : frame->cmdUIStateGroup(12206))
            EXPECT_EQ(m_builder->GetCheck(member), member == s.command) << s.command << " / " << member;
    }

    // A subject outside the group takes the maths toolbar and is checked alone.
    frame->OnFrameCommand(12240);
    EXPECT_EQ(frame->selectedSubjectToolbar(), 13052);
    EXPECT_TRUE(m_builder->GetCheck(12240));

    // The tool group: checking one tool unchecks the others, on the bars too.
    ASSERT_TRUE(frame->CheckInGroup(37371));
    ASSERT_TRUE(frame->CheckInGroup(37028));
    EXPECT_TRUE(m_builder->GetCheck(37028));
    EXPECT_FALSE(m_builder->GetCheck(37371));
    if (QAction* select = frame->commandAction(37371)) EXPECT_FALSE(select->isChecked());
    if (QAction* pen = frame->commandAction(37028)) EXPECT_TRUE(pen->isChecked());
    EXPECT_FALSE(frame->CheckInGroup(35354)) << "saving is in no group";
    EXPECT_TRUE(m_builder->GetCheck(12215)) << "the subject group is untouched by the tools";
}

TEST_F(FrameRules, MinimisingGoesToTheDesktopWhileCommandsAreAllowed) {
    m_builder->orvaneMode = true; // the edition with a desktop state of its own
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    settle();
    EXPECT_TRUE(frame->OnSysCommand(CKpMFCMainFrame::kScMinimize));
    EXPECT_EQ(frame->GetUIStateId(), ID_UISTATE_DESKTOP);

    // Refused commands: the window minimises as usual.
    frame->SwitchUIState(ID_UISTATE_WINDOW);
    m_builder->mainUIEnabled = false;
    EXPECT_FALSE(frame->OnSysCommand(CKpMFCMainFrame::kScMinimize));
    EXPECT_EQ(frame->GetUIStateId(), ID_UISTATE_WINDOW);
    m_builder->mainUIEnabled = true;

    // The window's minimise button takes the same road.
    frame->window()->showMinimized();
    settle();
    EXPECT_EQ(frame->GetUIStateId(), ID_UISTATE_DESKTOP);
    // Refused commands: minimised, and the state stays.
    frame->SwitchUIState(ID_UISTATE_WINDOW);
    settle();
    m_builder->mainUIEnabled = false;
    frame->window()->showMinimized();
    settle();
    EXPECT_EQ(frame->GetUIStateId(), ID_UISTATE_WINDOW);
    EXPECT_TRUE(frame->window()->windowState() & Qt::WindowMinimized);
    m_builder->mainUIEnabled = true;
    // Other system commands are the window's own.
    EXPECT_FALSE(frame->OnSysCommand(0xF100)); // the window menu's key

    // Without OrvaneMode the desktop step only minimises: the minimise
    // button leaves the window minimised (not shown maximised again) in its state.
    m_builder->orvaneMode = false;
    frame->SwitchUIState(ID_UISTATE_WINDOW);
    frame->window()->showNormal();
    settle();
    ASSERT_FALSE(frame->window()->isMinimized());
    frame->window()->showMinimized();
    settle();
    EXPECT_TRUE(frame->window()->isMinimized());
    EXPECT_FALSE(frame->window()->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(frame->GetUIStateId(), ID_UISTATE_WINDOW);
    frame->window()->showNormal();
    settle();
    EXPECT_TRUE(frame->OnSysCommand(CKpMFCMainFrame::kScMinimize));
    settle();
    EXPECT_TRUE(frame->window()->isMinimized());
    EXPECT_EQ(frame->GetUIStateId(), ID_UISTATE_WINDOW);
}

TEST_F(FrameRules, RestoreAndMaximiseAreTheFramesOwn) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    settle();
    ASSERT_TRUE(frame->currentPresentation());
    setSlideZoom(*frame, 250);
    EXPECT_TRUE(frame->OnSysCommand(CKpMFCMainFrame::kScMaximize));
    settle();
    EXPECT_TRUE(frame->window()->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(frame->OnSysCommand(CKpMFCMainFrame::kScRestore | 0x2)); // the low bits carry the caller's detail
    settle();
    EXPECT_FALSE(frame->window()->windowState() & Qt::WindowMaximized);
    // The fit request leaves a zoom the teacher chose for the lesson's pages as it is.
    EXPECT_FLOAT_EQ(slideZoom(*frame), 250);
    EXPECT_EQ(frame->GetUIStateId(), ID_UISTATE_WINDOW);
}

TEST_F(FrameRules, AFillingViewCoversTheFrameAndTheCloseBoxLeavesIt) {
    CKpMFCMainFrame* frame = makeFrame();
    QMainWindow* window = frame->window();
    window->resize(1000, 700);
    window->show();
    settle();
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("MultiSelectView"));
    frame->SetFillingWindow(38461, view);
    settle();
    EXPECT_EQ(frame->fillingWindowId(), 38461);
    const int top = window->menuWidget()->geometry().bottom() + 1;
    const int bottom = window->statusBar()->isVisible() ? window->statusBar()->geometry().top() - 1 : window->height() - 1;
    EXPECT_EQ(view->geometry(), QRect(0, top, window->width(), bottom - top + 1));
    EXPECT_EQ(window->childAt(QPoint(window->width() / 2, (top + bottom) / 2)), view);

    // It follows the window's size.
    window->resize(900, 650);
    settle();
    EXPECT_EQ(view->width(), window->width());

    // The close box leaves the view and keeps the frame.
    EXPECT_FALSE(window->close());
    settle();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(frame->fillingWindowId(), 0);
    EXPECT_FALSE(view->isVisible());
    EXPECT_NE(window->childAt(QPoint(window->width() / 2, window->height() / 2)), view);
}

TEST_F(FrameRules, PanesTellThePlugInsWhenTheyCollapseAndExpandAndStayDocked) {
    CKpMFCMainFrame* frame = makeFrame();
    // Runs the events until no pane event has come for a few rounds, so a
    // late layout of the first showing (a loaded machine) lands before the
    // list is cleared, and any further event lands in the list it follows.
    auto settleQuietly = [&] {
        QElapsedTimer waited;
        waited.start();
        qsizetype seen = -1;
        for (int still = 0; still < 5 && waited.elapsed() < 5000;) {
            settle();
            QTest::qWait(10);
            still = m_events->panes.size() == seen ? still + 1 : 0;
            seen = m_events->panes.size();
        }
    };
    frame->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame->window(), 30000));
    settleQuietly();
    QDockWidget* thumbs = frame->pane(QStringLiteral("ID_TABS_THUMBNAIL"));
    ASSERT_TRUE(thumbs);
    ASSERT_TRUE(thumbs->isVisible());
    m_events->panes.clear();
    thumbs->hide();
    settleQuietly();
    EXPECT_EQ(m_events->panes, (QStringList{"3:ID_TABS_THUMBNAIL", "4:ID_TABS_THUMBNAIL"}));
    m_events->panes.clear();
    thumbs->show();
    settleQuietly();
    EXPECT_EQ(m_events->panes, (QStringList{"1:ID_TABS_THUMBNAIL", "2:ID_TABS_THUMBNAIL"}));

    // Detaching is refused; queries and unknown codes answer as the toolkit expects.
    bool cancel = false;
    EXPECT_EQ(frame->OnDockingPaneNotify(4, 16, QStringLiteral("ID_TABS_THUMBNAIL"), &cancel), 1);
    EXPECT_TRUE(cancel);
    m_events->panes.clear();
    EXPECT_EQ(frame->OnDockingPaneNotify(4, 11, QString()), 1);
    EXPECT_EQ(frame->OnDockingPaneNotify(4, 14, QStringLiteral("ID_TABS_THUMBNAIL")), 1);
    EXPECT_TRUE(m_events->panes.isEmpty()) << "no pane, or an action of no interest: no event";
    EXPECT_EQ(frame->OnDockingPaneNotify(5, 0, {}, nullptr, 7), 1);
    EXPECT_EQ(frame->OnDockingPaneNotify(5, 0, {}, nullptr, 0), 0);
    EXPECT_EQ(frame->OnDockingPaneNotify(9, 0, {}), 0);
}

TEST(LanguageSelect, TheCaptionFollowsTheLanguageAndTheOption) {
    const struct {
        uint16_t current, system;
        bool own;
        const char* caption;
    } cases[] = {
        {1031, 1031, true, "Sprachauswahl"},   {1049, 1033, true, "Выбор языка"},
        {1087, 1033, true, "Выбор языка"},     {1042, 1042, true, "언어 선택"},
        {1033, 1033, true, "Language Select"}, {2052, 1033, false, "语言选择"},
        {1028, 1033, false, "語言選擇"},       {3082, 1033, false, "Selección de Idioma"},
        {1031, 1033, false, "Language Select"}, {2052, 1042, false, "Language Select"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKpFrameWnd::languageSelectCaption(c.current, c.system, c.own), QString::fromUtf8(c.caption))
            << c.current << " " << c.system << " " << c.own;
}

TEST_F(FrameRules, TheLanguageSelectControlOffersEveryLanguage) {
    CKpMFCMainFrame* frame = makeFrame();
    QAction* control = frame->commandAction(13027);
    ASSERT_TRUE(control);
    CLanguageMangerEx& languages = languageManager();
    const int before = languages.records().size();
    ASSERT_TRUE(control->menu());
    EXPECT_EQ(control->menu()->actions().size(), before);
    EXPECT_EQ(control->isVisible(), before > 1) << "shown only with a choice";

    // Added languages show up once the frame refreshes the control.
    uint16_t extra = 0x0C1A;
    while (languages.GetDllInfo(extra)) ++extra;
    ASSERT_TRUE(languages.RegisterExtraLanguage(extra, QStringLiteral("Extra language")));
    uint16_t second = extra + 1;
    while (languages.GetDllInfo(second)) ++second;
    ASSERT_TRUE(languages.RegisterExtraLanguage(second, QStringLiteral("Second extra language")));
    frame->RefreshCommandPopup(13027);
    QList<QAction*> items = control->menu()->actions();
    ASSERT_EQ(items.size(), before + 2);
    EXPECT_TRUE(control->isVisible());
    EXPECT_TRUE(control->isEnabled());
    EXPECT_EQ(control->text(), CKpFrameWnd::languageSelectCaption(languages.GetLangID(), 0, false));
    // An edition that hides the control keeps it hidden.
    m_builder->configurationHidden.insert(13027);
    frame->RefreshCommandPopup(13027);
    EXPECT_FALSE(control->isVisible());
    m_builder->configurationHidden.remove(13027);
    items = control->menu()->actions(); // the refresh made the items anew
    // Only the language control is filled.
    QAction other(QStringLiteral("Other"));
    other.setData(13026);
    frame->FillLanguageSelectControl(&other);
    EXPECT_FALSE(other.menu());
    const auto found = std::find_if(items.begin(), items.end(), [](QAction* a) { return a->text() == "Extra language"; });
    ASSERT_NE(found, items.end());
    EXPECT_EQ(uint16_t(languageOfCommand((*found)->data().toInt())), extra);
    // Exactly the current language is checked.
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](QAction* a) { return a->isChecked(); }),
              languages.GetDllInfo(languages.GetLangID()) ? 1 : 0);
}

TEST_F(FrameRules, TheScreenKeyboardHasAButtonInTheCaptionRow) {
    CKpMFCMainFrame* frame = makeFrame();
    auto* button = qobject_cast<QToolButton*>(frame->window()->menuBar()->cornerWidget(Qt::TopRightCorner));
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->defaultAction());
    EXPECT_EQ(button->defaultAction()->data().toInt(), 37929);
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->iconSize(), QSize(24, 24));
    QString text, tip;
    LoadCommandString(&text, &tip, 37929);
    EXPECT_EQ(button->toolTip(), text);
    // A second call adds no second button.
    frame->AddScreenKeyboardCaptionButton();
    EXPECT_EQ(frame->window()->menuBar()->cornerWidget(Qt::TopRightCorner), button);
}

TEST_F(FrameRules, ADoubleClickedTabCollapsesTheCategoryBarAndATabOpensItAgain) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->show();
    settle();
    ASSERT_TRUE(frameBarsOf(*frame));
    QTabWidget* tabs = frameBarsOf(*frame)->tabs(13107); // the category bar
    ASSERT_TRUE(tabs);
    ASSERT_GE(tabs->count(), 2);
    frame->ShowToolBar(13107, true);
    settle();
    ASSERT_TRUE(tabs->isVisible());
    const int open = tabs->height();
    // Another tab than the current one asks nothing of an open bar.
    EXPECT_EQ(CKpFrameWnd::OnTabToolBarRequest(tabs, 1), 0);
    EXPECT_EQ(CKpFrameWnd::OnTabToolBarRequest(tabs, tabs->count()), 0);

    // The teacher double-clicks the current tab: only the tab row stays.
    QTabBar* row = tabs->tabBar();
    emit row->tabBarDoubleClicked(0);
    settle();
    EXPECT_TRUE(CKpFrameWnd::tabToolBarCollapsed(tabs));
    EXPECT_LT(tabs->height(), open);
    EXPECT_LE(tabs->height(), row->sizeHint().height());

    // A click on another tab opens the bar on it.
    emit row->tabBarClicked(1);
    settle();
    // The double click that the click began leaves it open.
    emit row->tabBarDoubleClicked(1);
    settle();
    EXPECT_FALSE(CKpFrameWnd::tabToolBarCollapsed(tabs));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(tabs->currentWidget()->isVisible());
    EXPECT_GT(tabs->height(), row->sizeHint().height());

    // The request on the current tab collapses, the next one opens again.
    EXPECT_EQ(CKpFrameWnd::OnTabToolBarRequest(tabs, 1), 1);
    EXPECT_TRUE(CKpFrameWnd::tabToolBarCollapsed(tabs));
    EXPECT_EQ(CKpFrameWnd::OnTabToolBarRequest(tabs, 0), 1);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_FALSE(CKpFrameWnd::tabToolBarCollapsed(tabs));
}

TEST_F(FrameRules, StatusIndicatorsComeFromAToolbarResource) {
    CKpMFCMainFrame* frame = makeFrame();
    QStatusBar* bar = frame->window()->statusBar();
    const QStringList before = frame->statusPaneNames();
    // The subject bar: subject ids are no menu resources, so each is a button pane.
    m_builder->configurationHidden.insert(12208);
    const int added = frame->AddStatusIndicators(13105, 0);
    m_builder->configurationHidden.remove(12208);
    EXPECT_EQ(added, 4) << "maths, chemistry, Chinese, English; physics is hidden";
    const QStringList after = frame->statusPaneNames();
    ASSERT_EQ(after.size(), before.size() + 4);
    EXPECT_EQ(after.mid(0, 4), (QStringList{"StatusPane12207", "StatusPane12209", "StatusPane12211", "StatusPane12212"}));
    auto* maths = bar->findChild<QToolButton*>(QStringLiteral("StatusPane12207"));
    ASSERT_TRUE(maths);
    EXPECT_EQ(maths->defaultAction(), frame->commandAction(12207));
    EXPECT_FALSE(maths->menu());
    // After the panes already there, at the index given.
    EXPECT_EQ(frame->AddStatusIndicators(13026, 2), 6);
    EXPECT_EQ(frame->statusPaneNames().value(2), "StatusPane36504");
    EXPECT_EQ(frame->AddStatusIndicators(99999, 0), 0);
}

TEST_F(FrameRules, ABarsPictureRequestTakesTheSizeThereIsAndTellsWhenThereIsNone) {
    CKpMFCMainFrame* frame = makeFrame();
    // The icon set holds the pen's picture at 24 pixels only.
    const QString folder = kp::frame::programFolder() + QStringLiteral("Image/Interface/") + m_builder->iconSetName +
                           QStringLiteral("/24_24/");
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage green(24, 24, QImage::Format_ARGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(folder + GetCommandNameById(37028) + QStringLiteral(".png")));
    QAction* pen = frame->commandAction(37028);
    ASSERT_TRUE(pen);
    for (int width : {16, 24, 48}) {
        pen->setIcon(QIcon());
        EXPECT_EQ(frame->OnCommandIconRequest(37028, width), 1) << width;
        EXPECT_EQ(pen->icon().pixmap(24, 24).toImage().pixelColor(12, 12), QColor(Qt::green)) << width;
    }
    // Clear Page has no picture of the set (the erasers have scalable ones of their own).
    EXPECT_EQ(frame->OnCommandIconRequest(36927, 24), 0) << "Clear Page has no picture of the set";
    EXPECT_EQ(frame->OnCommandIconRequest(99999, 24), 0) << "no such command";
    // The request as a message the bars send.
    pen->setIcon(QIcon());
    EXPECT_EQ(kp::win::SendMessage(reinterpret_cast<HWND>(frame->handle()), 10433, 37028, 32), 1);
    EXPECT_FALSE(pen->icon().isNull());
}
