// The frame's shell as the teacher and the layout file meet it: side bars
// that hand their extra flags to the buttons dropped on them while the bars
// are customised and keep them in the layout; the bars' fonts and sizes from
// the desktop's menu font; the stretch command on the floating toggle sets
// (the multi-subject edition has its own bars); the status bar in both
// orders and in the frame state; and the close road.
#include "frame/KpCommandNames.h"
#include "frame/library/frames/PaneSubject.h"
#include "frame/library/panes/KpPaneFrame.h"
#include "frame/window/KpBarControls.h"
#include "frame/window/KpFrameBars.h"
#include "frame/window/KpFrameTimers.h"
#include "frame/window/KpRibbonTheme.h"
#include "launcher/KpHandOver.h"
#include "platform/ui/KpUiWidgets.h"
#include "platform/win/KpWindowMessages.h"
#include "platform/xml/KpXml.h"
#include "interfaces/IKpPresentation.h"
#include "tests/frame/window/FrameTestFixture.h"
#include "tests/frame/window/ScriptedStandardFrameQuestions.h"
#include "tests/support/Waits.h"
#include "support/TestOutput.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QMenuBar>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using namespace kp::frame;

namespace {

// The events posted so far handled, and those they post in turn.
void settle() { kptest::eventsDrained(); }

QAction* commandAction(QObject* parent, int32_t id) {
    auto* a = new QAction(QStringLiteral("Command %1").arg(id), parent);
    a->setData(id);
    return a;
}

// Drops a control dragged from `source` on `target` at a point, as the drag's events bring it.
bool dropOn(CToolBarEx& source, CToolBarEx& target, QAction* control, QPoint at, bool dragging = true) {
    if (dragging) source.beginCustomizeDrag(control);
    QMimeData mime;
    mime.setData(QLatin1String(kControlMimeType), QByteArray::number(control->data().toInt()));
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    bool accepted = false;
    if (enter.isAccepted()) {
        QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &drop);
        accepted = drop.isAccepted();
    }
    CToolBarEx::endCustomizeDrag();
    return accepted;
}

QList<int32_t> idsOf(const QToolBar& bar) {
    QList<int32_t> ids;
    for (const QAction* a : bar.actions()) ids << (a->isSeparator() ? 0 : a->data().toInt());
    return ids;
}

} // namespace

TEST(ToolBarEx, AControlDroppedWhileCustomisingTakesTheBarsExtraFlags) {
    kptest::frameWindowApp();
    const struct {
        uint32_t extra, before, after;
    } cases[] = {{0x40, 0x2, 0x42}, {0, 0x2, 0x2}, {0x40, 0x0, 0x40}, {0x41, 0x40, 0x41}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        QWidget window;
        CToolBarEx source(QStringLiteral("Source"), &window), target(QStringLiteral("Target"), &window);
        source.move(0, 0);
        target.move(0, 60);
        QAction* moved = commandAction(&window, 37028);
        source.addAction(moved);
        source.setControlFlags(moved, c.before);
        QAction* first = commandAction(&window, 35353);
        QAction* second = commandAction(&window, 35354);
        target.addAction(first);
        target.addAction(second);
        target.setControlExtraFlags(c.extra);
        window.resize(400, 120);
        window.show();
        settle();
        setBarsCustomizing(&window, true);
        ASSERT_TRUE(target.customizing());
        // Dropped on the first half of the second button: it stands between the two.
        const QRect onSecond = target.actionGeometry(second);
        ASSERT_TRUE(dropOn(source, target, moved, onSecond.topLeft() + QPoint(2, onSecond.height() / 2)));
        EXPECT_EQ(idsOf(target), (QList<int32_t>{35353, 37028, 35354}));
        EXPECT_TRUE(idsOf(source).isEmpty()) << "the control moved off the bar it came from";
        EXPECT_EQ(target.controlFlags(moved), c.after);
        EXPECT_TRUE(target.customized());
    }
}

TEST(ToolBarEx, DropsOutsideCustomisingOrOfNoDraggedControlAreRefused) {
    kptest::frameWindowApp();
    QWidget window;
    CToolBarEx source(QStringLiteral("Source"), &window), target(QStringLiteral("Target"), &window);
    QAction* control = commandAction(&window, 37028);
    source.addAction(control);
    target.setControlExtraFlags(0x40);
    window.show();
    settle();
    EXPECT_FALSE(dropOn(source, target, control, QPoint(2, 2))) << "the bars are not being customised";
    target.setCustomizing(true);
    EXPECT_FALSE(dropOn(source, target, control, QPoint(2, 2), false)) << "nothing is being dragged";
    EXPECT_TRUE(target.actions().isEmpty());
    EXPECT_EQ(source.actions(), QList<QAction*>{control});
    // Buttons of a customised bar run no command when clicked.
    int runs = 0;
    QObject::connect(control, &QAction::triggered, [&] { ++runs; });
    source.setCustomizing(true);
    auto* button = qobject_cast<QToolButton*>(source.widgetForAction(control));
    ASSERT_TRUE(button);
    button->click(); // the programmatic click still triggers: the mouse road is the one that is eaten
    const int clicked = runs;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), button->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), button->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    QCoreApplication::sendEvent(button, &release);
    EXPECT_EQ(runs, clicked);
}

TEST(ToolBarEx, ExtraFlagsAndCustomisedControlsRoundTripThroughTheLayoutRecord) {
    kptest::frameWindowApp();
    QWidget window;
    QHash<int32_t, QAction*> commands;
    for (int32_t id : {35353, 35354, 37028, 36926}) commands.insert(id, commandAction(&window, id));
    const auto actionOf = [&](int32_t id) { return commands.value(id); };

    CToolBarEx source(QStringLiteral("Source"), &window), bar(QStringLiteral("LeftBar"), &window);
    source.addAction(commands[37028]);
    source.setControlFlags(commands[37028], 0x2);
    bar.addAction(commands[35353]);
    bar.addSeparator();
    bar.addAction(commands[35354]);
    bar.setControlExtraFlags(0x40);
    bar.setCustomizing(true);
    source.beginCustomizeDrag(commands[37028]);
    bar.OnCustomizeDrop(commands[37028], nullptr);
    CToolBarEx::endCustomizeDrag();

    kp::xml::Document doc;
    const kp::xml::Element record = doc.setDocumentElement(doc.createElement(QStringLiteral("Bar")));
    bar.DoPropExchange(record, false);
    EXPECT_EQ(record.attributeOr("ControlExtraFlags", QString()), "64");
    EXPECT_EQ(record.attributeOr("Controls", QString()), "35353:0,0,35354:0,37028:66");

    CToolBarEx again(QStringLiteral("LeftBar"), &window);
    again.setObjectName(QStringLiteral("LeftBar"));
    again.addAction(commands[36926]);
    again.DoPropExchange(record, true, actionOf);
    EXPECT_EQ(again.controlExtraFlags(), 0x40u);
    EXPECT_EQ(idsOf(again), (QList<int32_t>{35353, 0, 35354, 37028}));
    EXPECT_EQ(again.controlFlags(commands[37028]), 0x42u);

    // Copy and clone keep controls, flags and extra flags.
    std::unique_ptr<CToolBarEx> clone(again.Clone(&window));
    EXPECT_EQ(idsOf(*clone), idsOf(again));
    EXPECT_EQ(clone->controlFlags(commands[37028]), 0x42u);
    EXPECT_EQ(clone->controlExtraFlags(), 0x40u);
    EXPECT_EQ(clone->objectName(), "LeftBar");

    // An untouched bar writes nothing; bad records leave defaults and the bar's own controls.
    CToolBarEx plain(QStringLiteral("RightBar"), &window);
    plain.addAction(commands[36926]);
    const kp::xml::Element empty = doc.documentElement().appendChildElement("Plain");
    plain.DoPropExchange(empty, false);
    EXPECT_FALSE(empty.hasAttribute("ControlExtraFlags"));
    EXPECT_FALSE(empty.hasAttribute("Controls"));
    const struct {
        const char *flags, *controls;
        uint32_t extra;
        QList<int32_t> ids;
    } bad[] = {
        {"abc", "", 0, {36926}},
        {"-5", "x,y:z", 0, {36926}},
        {"7", "99999:1,35353:q,35354:1:2", 7, {36926}}, // unknown command and broken items: nothing usable
        {"", "99999,35354:3,0", 0, {35354, 0}},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.flags);
        CToolBarEx loaded(QStringLiteral("RightBar"), &window);
        loaded.addAction(commands[36926]);
        const kp::xml::Element r = doc.documentElement().appendChildElement("Bad");
        if (*b.flags) r.setAttribute("ControlExtraFlags", QString::fromLatin1(b.flags));
        if (*b.controls) r.setAttribute("Controls", QString::fromLatin1(b.controls));
        loaded.DoPropExchange(r, true, actionOf);
        EXPECT_EQ(loaded.controlExtraFlags(), b.extra);
        EXPECT_EQ(idsOf(loaded), b.ids);
    }
}

TEST(CommandBarMetrics, FollowTheMenuFontOrTheConfiguredSize) {
    const struct {
        int menuPixels, configured;
        int size, font, control, large, split, refreshed;
    } cases[] = {
        {12, 0, 11, 13, 22, 22, 12, 20},  // 12 or less counts as 11
        {9, 0, 11, 13, 22, 22, 12, 20},
        {-13, 0, 13, 16, 25, 26, 12, 20}, // the absolute height
        {13, 0, 13, 16, 25, 26, 12, 20},
        {16, 0, 16, 20, 30, 32, 15, 20},
        {30, 0, 30, 37, 51, 60, 25, 25},  // a large desktop font widens the arrow part
        {12, 14, 14, 17, 27, 28, 13, 20}, // a configured size above 11 wins
        {16, 11, 16, 20, 30, 32, 15, 20}, // ... one of 11 does not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.menuPixels << " / " << c.configured);
        const CommandBarMetrics m = commandBarMetrics(c.menuPixels, c.configured);
        EXPECT_EQ(m.size, c.size);
        EXPECT_EQ(m.fontPixels, c.font);
        EXPECT_EQ(m.controlHeight, c.control);
        EXPECT_EQ(m.largeUnit, c.large);
        EXPECT_EQ(m.splitDropDownWidth, c.split);
        EXPECT_EQ(refreshedSplitDropDownWidth(m.splitDropDownWidth), c.refreshed);
    }
    // Large split buttons: at least 42 wide (2 x control - 3 when more), three large units high.
    const CommandBarMetrics big = commandBarMetrics(30);
    EXPECT_EQ(largeSplitButtonSize(commandBarMetrics(12), QSize(30, 40), 24, 20), QSize(42, 66));
    EXPECT_EQ(largeSplitButtonSize(big, QSize(30, 40), 24, 25), QSize(99, 180));
    EXPECT_EQ(largeSplitButtonSize(big, QSize(120, 200), 24, 25), QSize(120, 200));
}

TEST(CommandBarMetrics, TheThemeAndTheBarsTakeThem) {
    kptest::frameWindowApp();
    applyRibbonTheme();
    const QFont barsBefore = QApplication::font("QToolBar");
    applyCommandBarFonts();
    EXPECT_EQ(QApplication::font("QToolBar"), barsBefore) << "set again from the same desktop font, the bars keep theirs";
    auto* theme = dynamic_cast<KpRibbonTheme*>(QApplication::style());
    ASSERT_TRUE(theme);
    const CommandBarMetrics before = theme->metrics();
    theme->setMetrics(commandBarMetrics(30));
    QToolBar bar;
    QToolButton button(&bar);
    EXPECT_EQ(button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, &button), 25);
    button.setText(QStringLiteral("A"));
    EXPECT_GE(button.sizeHint().height(), 51) << "a toolbar control is at least one control high";
    theme->setMetrics(before);
    EXPECT_EQ(button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, &button), 20);

    // The bars' font: the metrics' height in the menu font's face when no installed face is configured.
    const QFont menu = QApplication::font("QMenu");
    const QFont font = commandBarFont(commandBarMetrics(16), menu, QStringLiteral("No Such Face Here"));
    EXPECT_EQ(font.pixelSize(), 20);
    EXPECT_EQ(font.family(), menu.family());
    EXPECT_EQ(font.weight(), QFont::Normal);
    applyCommandBarFonts(16);
    EXPECT_EQ(QApplication::font("QToolBar").pixelSize(), 20);
    EXPECT_EQ(QApplication::font("QMenuBar").pixelSize(), 20);
    applyCommandBarFonts();
    EXPECT_EQ(QApplication::font("QToolBar"), barsBefore) << "without a configured size the desktop's font size comes back";
    EXPECT_EQ(QApplication::font("QStatusBar"), barsBefore);
}

namespace {
class FrameShell : public kptest::FrameFixture {
protected:
    void TearDown() override {
        state().mode = m_mode;
        kptest::FrameFixture::TearDown();
    }
    int m_mode = state().mode;
};
} // namespace

TEST_F(FrameShell, TheStretchCommandWrapsTheToggleSetInView) {
    m_builder->toggleMainToolbarStyle = true;
    CKpMFCMainFrame* frame = makeFrame();
    KpFrameBars* bars = frameBarsOf(*frame);
    ASSERT_TRUE(bars);
    frameTimersOf(*frame)->OnTimer(kWatchTimer);
    settle();
    ASSERT_TRUE(frame->toolBar(13144)->isVisible());
    ASSERT_FALSE(frame->toolBar(13145)->isVisible());
    EXPECT_EQ(bars->mainToggle().GetCurrentRows(), 2);
    // Only the main set shows: it is wrapped onto one row and back.
    frame->OnFrameCommand(35542);
    EXPECT_EQ(bars->mainToggle().GetCurrentRows(), 1);
    EXPECT_EQ(bars->secondToggle().GetCurrentRows(), 2);
    frame->OnFrameCommand(35542);
    EXPECT_EQ(bars->mainToggle().GetCurrentRows(), 2);
    // With the second set shown, that one is.
    bars->secondToggle().Show(1);
    settle();
    frame->OnFrameCommand(35542);
    EXPECT_EQ(bars->secondToggle().GetCurrentRows(), 1);
    EXPECT_EQ(bars->mainToggle().GetCurrentRows(), 2);
    // The button is on the main set's last bar.
    EXPECT_TRUE(idsOf(*frame->toolBar(13026)).contains(35542));
}

TEST_F(FrameShell, TheMultiSubjectEditionHasItsOwnToggleBars) {
    state().mode = modePlentor;
    m_builder->toggleMainToolbarStyle = true;
    CKpMFCMainFrame* frame = makeFrame();
    KpFrameBars* bars = frameBarsOf(*frame);
    ASSERT_TRUE(bars);
    for (int32_t id : {13152, 13154, 13026, 13155, 13156, 13149}) {
        ASSERT_TRUE(frame->toolBar(id)) << id;
        EXPECT_TRUE(frame->toolBar(id)->isWindow()) << id;
        EXPECT_FALSE(frame->toolBar(id)->actions().isEmpty()) << id;
    }
    for (int32_t id : {13144, 13025, 13145, 13148}) EXPECT_FALSE(frame->toolBar(id)) << id;
    EXPECT_EQ(bars->mainToggle().managed(), frame->toolBar(13152));
    EXPECT_EQ(bars->mainToggle().companion(0), frame->toolBar(13154));
    EXPECT_EQ(bars->secondToggle().managed(), frame->toolBar(13155));
    // The edition keeps its main set as placed: with the second set hidden the command changes nothing.
    frameTimersOf(*frame)->OnTimer(kWatchTimer);
    settle();
    frame->OnFrameCommand(35542);
    EXPECT_EQ(bars->mainToggle().GetCurrentRows(), 2);
    // Its thumbnails pane is narrower.
    EXPECT_LT(frame->pane(QStringLiteral("ID_TABS_THUMBNAIL"))->width(), frame->pane(QStringLiteral("ID_TABS_PROPERTY_BROWSER"))->width());
}

TEST_F(FrameShell, TheStatusBarStandsInBothOrdersAndGrowsInTheFrameState) {
    CKpMFCMainFrame* frame = makeFrame();
    frame->window()->resize(1400, 800);
    settle();
    const QStringList normal = {"DocumentPane", "PagePane", "StatusPane36624", "StatusPane36625",
                                "StatusPane36607", "ZoomPercent", "ZoomSlider"};
    EXPECT_EQ(frame->statusPaneNames(), normal);
    // The zoom the canvas's view of the page has (the page fitted into it).
    const QVariant view = frame->currentCanvasWidget()->property("kpZoomPercent");
    EXPECT_EQ(frame->zoomPercent()->text(),
              QStringLiteral("%1%").arg(view.isValid() ? int(std::lround(view.toDouble())) : 100));
    EXPECT_EQ(frame->pageLabel()->text(), "Page 1 / 1");

    // A layout file with the frame bar in its reversed arrangement stands them the other way round.
    const auto layoutWith = [&](const char* normalState) {
        const QString layout = file(QStringLiteral("order%1.Interface.xml").arg(normalState));
        QFile f(layout);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Settings><NormalLayout><Options FrameBarNormalState=\"");
        f.write(normalState);
        f.write("\"/></NormalLayout></Settings>");
        return layout;
    };
    ASSERT_TRUE(frame->loadUIState(layoutWith("0"), QString()));
    settle();
    QStringList reversed = normal;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(frame->statusPaneNames(), reversed);
    EXPECT_EQ(frame->pageLabel()->text(), "Page 1 / 1") << "the page pane is filled again";
    ASSERT_TRUE(frame->loadUIState(layoutWith("1"), QString()));
    settle();
    EXPECT_EQ(frame->statusPaneNames(), normal);

    // The frame state: the frame-bar buttons at both ends, the popups and the recycle bin; no fit switch.
    frame->OnFrameCommand(35336);
    settle();
    const QStringList framed = frame->statusPaneNames();
    ASSERT_FALSE(framed.isEmpty());
    EXPECT_EQ(framed.first(), "StatusPane35525");
    EXPECT_EQ(framed.last(), "StatusPane35526");
    EXPECT_TRUE(framed.contains("StatusPane12045"));
    EXPECT_TRUE(framed.contains("StatusPane35543"));
    EXPECT_FALSE(framed.contains("StatusPane36607"));
    EXPECT_LT(framed.indexOf("StatusPane12045"), framed.indexOf("DocumentPane"));
    // What the teacher sees of it: every pane inside the bar, none on another.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the panes of before go
    settle();
    ASSERT_TRUE(kp::ui::writeScreenshot(
        frame->window(),
        kptest::testOutputFile(QStringLiteral("status-frame-state-%1.png")).arg(QGuiApplication::platformName())));
    QStatusBar* status = frame->window()->statusBar();
    QRect previous;
    for (const QString& name : framed) {
        const QWidget* pane = status->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(pane) << name.toStdString();
        EXPECT_TRUE(status->rect().contains(pane->geometry())) << name.toStdString();
        EXPECT_FALSE(previous.intersects(pane->geometry())) << name.toStdString() << " " << pane->geometry().x() << "," << pane->geometry().width() << " after " << previous.x() << "," << previous.width();
        previous = pane->geometry();
    }
    frame->OnFrameCommand(35335);
    settle();
    EXPECT_EQ(frame->statusPaneNames(), normal);
}

TEST_F(FrameShell, TheCloseRoadKeepsTheFrameWhileRecordingOrWhenTheTeacherCancels) {
    CKpMFCMainFrame* frame = makeFrame();
    const HWND hwnd = reinterpret_cast<HWND>(frame->handle());
    const QString marker = QString::fromLatin1(kp::launcher::kFrameMarkerProperty);
    EXPECT_EQ(kp::win::GetProp(hwnd, marker), 1u) << "a second start finds the running frame by it";

    // A lesson recording runs: its record command is disabled.
    QStringList notices;
    kptest::scriptedQuestions(*frame).closeRefused = [&](const QString& text) { notices << text; };
    m_builder->Enable(37727, false);
    EXPECT_FALSE(frame->window()->close());
    EXPECT_TRUE(frame->window()->isVisible());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains("recording"));
    m_builder->Enable(37727, true);

    // A changed lesson: the teacher is asked, and Cancel keeps everything.
    IKpPresentation* lesson = frame->currentPresentation();
    ASSERT_TRUE(lesson);
    lesson->SetDirty(VARIANT_TRUE);
    int asked = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++asked;
            box->button(QMessageBox::Cancel) ? box->button(QMessageBox::Cancel)->click() : box->reject();
        }
    });
    answer.start(20);
    EXPECT_FALSE(frame->window()->close());
    answer.stop();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(frame->window()->isVisible());
    EXPECT_EQ(frame->currentPresentation(), lesson);
    EXPECT_EQ(kp::win::GetProp(hwnd, marker), 1u);
    EXPECT_EQ(m_events->closed, 0) << "a refused close announces nothing";

    // Unchanged: the frame closes, the layout is saved, the marker goes and the close is announced.
    lesson->SetDirty(VARIANT_FALSE);
    EXPECT_TRUE(frame->window()->close());
    EXPECT_FALSE(frame->window()->isVisible());
    EXPECT_EQ(kp::win::GetProp(hwnd, marker), 0u);
    EXPECT_EQ(m_events->closed, 1);
}

// The questions are the frame's only while it is given them: without any a
// refused close is told in the system's warning box, as the frame always did;
// given a set, the set is told instead; taken back, the box comes again.
TEST_F(FrameShell, ARefusedCloseIsToldInTheSystemsBoxUnlessTheFrameWasGivenQuestions) {
    CKpMFCMainFrame* frame = makeFrame();
    ASSERT_EQ(frame->questions(), nullptr);
    m_builder->softwareName = u"Board Lessons"_qs;
    m_builder->Enable(37727, false); // a lesson recording runs
    QStringList boxes;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->windowTitle() + u"|"_qs + box->text() + u"|"_qs +
                         QString::number(int(box->icon() == QMessageBox::Warning));
            box->accept();
        }
    });
    answer.start(20);
    const QString shown = u"Board Lessons|Currently recording; stop recording before you exit!|1"_qs;

    EXPECT_FALSE(frame->window()->close());
    EXPECT_EQ(boxes.join(u'\n').toStdString(), shown.toStdString());

    kptest::ScriptedStandardFrameQuestions questions;
    QStringList told;
    questions.closeRefused = [&](const QString& text) { told << text; };
    questions.attachTo(*frame);
    EXPECT_FALSE(frame->window()->close());
    EXPECT_EQ(boxes.size(), 1) << "the given questions answer in the box's place";
    EXPECT_EQ(told, QStringList{u"Currently recording; stop recording before you exit!"_qs});

    frame->setQuestions(nullptr);
    EXPECT_FALSE(frame->window()->close());
    answer.stop();
    EXPECT_EQ(boxes.join(u'\n').toStdString(), (shown + u'\n' + shown).toStdString());
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(frame->window()->isVisible());
    m_builder->Enable(37727, true);
}

TEST_F(FrameShell, TheSideBarsKeepTheirExtraFlagsAndCustomisedButtonsInTheLayoutFile) {
    CKpMFCMainFrame* frame = makeFrame();
    auto* left = dynamic_cast<CToolBarEx*>(frame->toolBar(13047));
    ASSERT_TRUE(left);
    ASSERT_TRUE(dynamic_cast<CToolBarEx*>(frame->toolBar(13048)));
    left->setControlExtraFlags(0x40);
    // The teacher turns customising on with its command and drags the undo
    // button from the right bar to the top of the left one.
    auto* right = dynamic_cast<CToolBarEx*>(frame->toolBar(13048));
    QAction* undo = frame->commandAction(35516);
    frame->OnFrameCommand(38441);
    ASSERT_TRUE(frame->barsCustomizing());
    EXPECT_TRUE(left->customizing());
    EXPECT_TRUE(right->customizing());
    right->beginCustomizeDrag(undo);
    left->OnCustomizeDrop(undo, left->actions().value(0));
    CToolBarEx::endCustomizeDrag();
    frame->OnFrameCommand(38441);
    EXPECT_FALSE(left->customizing());
    const QList<int32_t> customised = idsOf(*left);
    ASSERT_EQ(customised.value(0), 35516);
    const QString layout = file("bars.Interface.xml");
    ASSERT_TRUE(frame->saveUIState(layout, QString()));

    CKpMFCMainFrame* again = makeFrame();
    auto* loaded = dynamic_cast<CToolBarEx*>(again->toolBar(13047));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->controlExtraFlags(), 0u);
    ASSERT_TRUE(again->loadUIState(layout, QString()));
    EXPECT_EQ(loaded->controlExtraFlags(), 0x40u);
    EXPECT_EQ(idsOf(*loaded), customised);
    EXPECT_EQ(loaded->controlFlags(again->commandAction(35516)), 0x40u);
}

TEST_F(FrameShell, TheFocusAreaFollowsTheWindowTheTeacherUses) {
    CKpMFCMainFrame* frame = makeFrame();
    QWidget* canvas = frame->currentCanvasWidget();
    ASSERT_TRUE(canvas);
    // The page list is the first tab of the slide pane's tab control.
    ASSERT_TRUE(frame->slidePaneTabs());
    QWidget* thumbs = frame->slidePaneTabs()->widget(0);
    const auto press = [](QWidget* w) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
        QMouseEvent r(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &r);
    };
    EXPECT_EQ(frame->focusArea(), "NULL");
    press(canvas);
    EXPECT_EQ(frame->focusArea(), "CanvasWindow");
    press(thumbs);
    EXPECT_EQ(frame->focusArea(), "ThumbNail");
    press(frame->window()->menuBar());
    EXPECT_EQ(frame->focusArea(), "NULL");
    EXPECT_EQ(frame->GetWindowRoleName(frame->toolBar(IDR_MAIN_TOOLBAR)), "MainToolbar");
    EXPECT_EQ(frame->GetWindowRoleName(nullptr), "NULL");
    // A window of another program part does not move it.
    press(canvas);
    QWidget stranger;
    stranger.show();
    press(&stranger);
    EXPECT_EQ(frame->focusArea(), "CanvasWindow");
}

TEST_F(FrameShell, CommandPicturesAndTheFrameChrome) {
    // The close command takes the picture folder's "WindowClose.png".
    ASSERT_TRUE(QDir().mkpath(m_builder->imageFolder));
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QDir(m_builder->imageFolder).filePath(QStringLiteral("WindowClose.png"))));
    CKpMFCMainFrame* frame = makeFrame();
    QAction* close = frame->commandAction(35310);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(m_builder->GetIconID(12203), 12045); // a menu borrows a representative command's picture
    EXPECT_EQ(m_builder->GetIconID(39738), 39736);

    // The chrome: side bars with the bars, the status bar in the window state.
    frame->ApplyFrameChrome(false, true);
    settle();
    EXPECT_FALSE(frame->toolBar(13047)->isVisible());
    EXPECT_FALSE(frame->toolBar(13048)->isVisible());
    EXPECT_TRUE(frame->window()->statusBar()->isVisible());
    frame->ApplyFrameChrome(true, false);
    settle();
    EXPECT_TRUE(frame->toolBar(13047)->isVisible());
    EXPECT_TRUE(frame->window()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(frame->window()->isVisible());
    frame->ApplyFrameChrome(true, true);
    EXPECT_FALSE(frame->window()->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(FrameShell, AMissingClosePictureLeavesTheThemesOne) {
    CKpMFCMainFrame* frame = makeFrame();
    QAction* close = frame->commandAction(35310);
    ASSERT_TRUE(close);
    EXPECT_FALSE(close->icon().isNull());
}

TEST_F(FrameShell, WithoutCommandStringsTheFrameStillStartsAndTheLayoutFileIsCheckedByName) {
    // The command strings and pictures are missing: the bars have no buttons, the frame starts.
    GetCommandNameTable().clear();
    CKpMFCMainFrame* frame = makeFrame();
    const bool started = frame->window() && frame->window()->isVisible() && frame->currentPresentation();
    restoreShippedCommandTable();
    ASSERT_TRUE(started);
    EXPECT_FALSE(frame->toolBar(13002)->isVisible());

    // A layout that names a bar with an empty name, a bar twice and a pane
    // with an empty name; the panes stay as the frame lays them out.
    frame = makeFrame();
    QToolBar* main = frame->toolBar(13002);
    ASSERT_TRUE(main && main->isVisible());
    QDockWidget* thumbnails = frame->pane(QStringLiteral("ID_TABS_THUMBNAIL"));
    ASSERT_TRUE(thumbnails);
    const bool thumbnailsShown = thumbnails->isVisible();
    const Qt::DockWidgetArea thumbnailsArea = frame->window()->dockWidgetArea(thumbnails);
    const QString layout = file("names.Interface.xml");
    {
        QFile f(layout);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Settings><NormalLayout><CommandBars>"
                "<Bar Name=\"\" Area=\"4\" Visible=\"0\"/>"
                "<Bar Name=\"LeftBar\" Area=\"2\" Visible=\"0\"/><Bar Name=\"LeftBar\" Area=\"1\" Visible=\"1\"/>"
                "</CommandBars><DockingPane><Pane Name=\"\" Visible=\"0\"/>"
                "<Pane Name=\"ID_TABS_THUMBNAIL\" Area=\"-3\" Visible=\"1\"/></DockingPane></NormalLayout></Settings>");
    }
    ASSERT_TRUE(frame->loadUIState(layout, QString()));
    settle();
    EXPECT_TRUE(main->isVisible()) << "an empty name names no bar";
    EXPECT_EQ(frame->window()->toolBarArea(main), Qt::TopToolBarArea);
    EXPECT_TRUE(frame->toolBar(13047)->isVisible()) << "the last record of a bar holds";
    EXPECT_EQ(frame->window()->toolBarArea(frame->toolBar(13047)), Qt::LeftToolBarArea);
    EXPECT_EQ(thumbnails->isVisible(), thumbnailsShown);
    EXPECT_EQ(frame->window()->dockWidgetArea(thumbnails), thumbnailsArea);
}

TEST_F(FrameShell, PanesByNameAndThePaneList) {
    CKpMFCMainFrame* frame = makeFrame();
    QMenu* list = frame->BuildPaneListMenu();
    ASSERT_TRUE(list);
    QStringList titles;
    QList<int> ids;
    for (QAction* a : list->actions()) {
        titles << a->text();
        ids << a->data().toInt();
    }
    EXPECT_EQ(ids, (QList<int>{ID_TABS_THUMBNAIL, ID_TABS_PROPERTY_BROWSER, ID_SUBJECT_PANE, cmd::ID_TABS_ACTION,
                               cmd::ID_TABS_EFFECTS, cmd::ID_TABS_VOTING}));
    EXPECT_EQ(titles.value(0), frame->pane(QStringLiteral("ID_TABS_THUMBNAIL"))->windowTitle());
    EXPECT_EQ(frame->commandAction(12009)->menu(), list) << "the panel command offers the list";
    // An item shows its pane.
    QDockWidget* thumbs = frame->pane(QStringLiteral("ID_TABS_THUMBNAIL"));
    thumbs->hide();
    list->actions().value(0)->trigger();
    EXPECT_TRUE(thumbs->isVisible());

    // Every pane shows its window in a pane frame of its own.
    for (const QString& name : frame->paneOrder()) {
        kp::panes::CKpPaneFrame* paneFrame = frame->paneFrame(name);
        ASSERT_TRUE(paneFrame) << name.toStdString();
        EXPECT_EQ(frame->pane(name)->widget(), paneFrame);
        EXPECT_TRUE(frame->paneContent(name)) << name.toStdString();
    }
    EXPECT_EQ(frame->paneContent(QStringLiteral("IDR_MENU_SUBJECT_SWITCH")), static_cast<QWidget*>(frame->subjectPane()));
    // A window attached to a pane takes the place of the one it had, which
    // is hidden and stays with its owner; bad names and no window are refused.
    QPointer<QWidget> before = frame->paneContent(QStringLiteral("ID_TABS_THUMBNAIL"));
    ASSERT_TRUE(before);
    kp::panes::CKpPaneFrame* thumbsFrame = frame->paneFrame(QStringLiteral("ID_TABS_THUMBNAIL"));
    auto* mine = new QLabel(QStringLiteral("mine"));
    EXPECT_TRUE(frame->AttachWindowToPane(QStringLiteral("ID_TABS_THUMBNAIL"), mine));
    EXPECT_EQ(frame->paneContent(QStringLiteral("ID_TABS_THUMBNAIL")), mine);
    EXPECT_EQ(frame->paneFrame(QStringLiteral("ID_TABS_THUMBNAIL")), thumbsFrame) << "the pane keeps its frame";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(before.isNull());
    EXPECT_TRUE(before->isHidden());
    EXPECT_FALSE(mine->isHidden());
    EXPECT_FALSE(frame->AttachWindowToPane(QString(), new QLabel(thumbs)));
    EXPECT_FALSE(frame->AttachWindowToPane(QStringLiteral("id_tabs_thumbnail"), new QLabel(thumbs)));
    EXPECT_FALSE(frame->AttachWindowToPane(QStringLiteral("ID_TABS_THUMBNAIL"), nullptr));
    frame->EnablePaneByName(QStringLiteral("ID_TABS_THUMBNAIL"), false);
    EXPECT_FALSE(thumbs->isEnabled());

    // A pane without a title gives no list; a destroyed pane is gone.
    frame->pane(QStringLiteral("ID_TABS_PROPERTY_BROWSER"))->setWindowTitle(QString());
    EXPECT_FALSE(frame->BuildPaneListMenu());
    frame->DestroyPaneByName(QStringLiteral("ID_TABS_PROPERTY_BROWSER"));
    EXPECT_FALSE(frame->hasPane(QStringLiteral("ID_TABS_PROPERTY_BROWSER")));
    ASSERT_TRUE(frame->BuildPaneListMenu());
    EXPECT_EQ(frame->BuildPaneListMenu()->actions().size(), 5);
}

TEST_F(FrameShell, FloatingBarsToggleAndStandNearTheBottomOfTheScreen) {
    CKpMFCMainFrame* frame = makeFrame();
    // A toggle request for a bar that is not there yet makes it and shows it.
    ASSERT_FALSE(frame->toolBar(13060));
    ASSERT_TRUE(frame->ShowToolBar(-1, 13060, false));
    ASSERT_TRUE(frame->toolBar(13060));
    EXPECT_TRUE(frame->toolBar(13060)->isVisible());
    ASSERT_TRUE(frame->ShowToolBar(-1, 13060, false));
    EXPECT_FALSE(frame->toolBar(13060)->isVisible());
    EXPECT_TRUE(frame->ShowToolBar(0, 13061, false)) << "hiding a bar that is not there is done";
    EXPECT_FALSE(frame->toolBar(13061));

    QToolBar* bar = frame->toolBar(IDR_MAIN_TOOLBAR);
    ASSERT_TRUE(bar && bar->isWindow());
    EXPECT_TRUE(CKpFrameWnd::ShowFloatingBar(1, bar, true));
    settle();
    const QRect screen = bar->screen()->geometry();
    const QSize size = bar->frameGeometry().size();
    // (Within a few pixels: the bar may lay itself out again once shown.)
    EXPECT_NEAR(bar->frameGeometry().left(), screen.left() + int((screen.width() - size.width()) * 0.5), 3);
    EXPECT_NEAR(bar->frameGeometry().top(), screen.top() + int((screen.height() - size.height()) * 0.91), 3);
    EXPECT_FALSE(CKpFrameWnd::ShowFloatingBar(-1, bar, false));
    EXPECT_FALSE(CKpFrameWnd::ShowFloatingBar(1, nullptr, true));
}

TEST_F(FrameShell, TheWindowCarriesTheEditionsSoftwareName) {
    m_builder->softwareName = QStringLiteral("Classroom Board 7");
    EXPECT_EQ(makeFrame()->window()->windowTitle(), "Classroom Board 7");
    m_builder->softwareName.clear();
    EXPECT_FALSE(makeFrame()->window()->windowTitle().isEmpty());
}

TEST_F(FrameShell, CtrlSSavesTheLesson) {
    CKpMFCMainFrame* frame = makeFrame();
    int asked = 0;
    kptest::scriptedQuestions(*frame).file = [&](bool save, const QString&) {
        asked += save ? 1 : 0;
        return QString(); // the teacher cancels the dialog
    };
    frame->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->window(), 30000));
    QTest::keyClick(frame->window(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(asked, 1) << "the new lesson has no file yet: saving asks for one";
    // Also while the main toolbar is hidden (the keys belong to the frame).
    frame->toolBar(13002)->hide();
    QTest::keyClick(frame->window(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(asked, 2);
}
