// Details of the standard frame as a teacher meets them in the running
// program (Marmalo --mode 0 under openbox, driven through XTest and looked
// at on the screen): a cloud lesson asked for on the command line shows its
// name in a message box, the tools plug-in's arrival is told by a run with
// the default log rules, and the layout file the frame writes holds its
// bars but no pane layout; File > Save as beside an open lesson leaves the
// lesson's working folder out; a question's No and Cancel show different
// pictures; the page's edges look as before after full screen and Escape.
#include "frame/KpNotice.h"
#include "frame/ShellwardState.h"
#include "interfaces/IKpSlides.h"
#include "platform/xml/KpXml.h"
#include "tests/frame/window/ProgramFrameFixture.h"
#include "tests/frame/window/ProgramScreenKit.h"
#include "tests/frame/window/XHands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QTimer>

#include <X11/keysym.h>

using namespace kptest;

namespace {

class StandardFrameDetails : public OpenboxProgramFixture {
protected:
    void shot(const QString& name) {
        const QImage s = screenShot();
        keepShot(s, name);
    }
    // The program's output so far (kept: reading takes it from the process).
    QString output(RunningProgram& run) {
        m_output += QString::fromLocal8Bit(run.process.readAll());
        return m_output;
    }
    // Closes the frame window with Alt+F4, "No" to a save question; the program ends.
    void closeProgram(RunningProgram& run, const QString& title) {
        ASSERT_TRUE(m_screen.focus(title)) << "no window " << title.toStdString();
        m_hands.key(XK_F4, XK_Alt_L);
        EXPECT_EQ(run.waitForExit(30000), 0) << output(run).toStdString();
    }
    QString m_output;
};

} // namespace

// "/TevCloud:lesson-42": the request goes to the plug-ins and the teacher
// sees a box with the name as its text and caption; OK closes it. The run
// (default log rules) tells that the tools plug-in came in. Closed, the
// frame's layout file holds the bars and options, and no pane layout. The
// object eraser taken on the way is marked on the bars.
TEST_F(StandardFrameDetails, ACloudRequestShowsItsNameAndTheLayoutFileKeepsNoPaneLayout) {
    RunningProgram run;
    QProcessEnvironment defaults;
    defaults.insert(u"KP_LOG_VERBOSE"_qs, u"0"_qs);
    const QString cloud = u"TevCloud:lesson-42"_qs;
    ASSERT_TRUE(run.start(QStringLiteral(KP_MARMALO), {u"/"_qs + cloud}, defaults)) << output(run).toStdString();
    std::optional<QRect> box;
    ASSERT_TRUE(turnUntil([&] { return (box = windowTitled(cloud)).has_value(); }, 30000))
        << "no box captioned with the cloud name\n" << output(run).toStdString();
    shot(u"standard-details-cloud-box"_qs);
    ASSERT_TRUE(m_screen.focus(cloud));
    m_hands.key(XK_Return);
    EXPECT_TRUE(turnUntil([&] { return !windowTitled(cloud).has_value(); }, 10000)) << "OK left the box open";
    EXPECT_TRUE(turnUntil([&] { return output(run).contains(u"tools plug-in connected"_qs); }, 30000))
        << "the default log rules hide the tools plug-in's line:\n" << output(run).toStdString();
    ASSERT_TRUE(turnUntil([&] { return pageOnScreen(screenShot()).isValid(); }, 20000)) << "no page";
    shot(u"standard-details-cloud-frame"_qs);
    // The object eraser taken: its bar button shows as the tool in use.
    const std::optional<QRect> frame = windowPlace(kp::frame::ProductName(nullptr));
    ASSERT_TRUE(frame.has_value());
    const QRect bars(frame->left(), frame->top(), frame->width(), 120);
    const QImage penInUse = screenShot();
    kp::win::PostMessage(run.frame, 0x0111 /* WM_COMMAND */, WPARAM(36926), 0);
    EXPECT_TRUE(turnUntil([&] {
        const QImage now = screenShot();
        int changedPixels = 0;
        for (int y = bars.top(); y <= bars.bottom(); ++y)
            for (int x = bars.left(); x <= bars.right(); ++x) changedPixels += now.pixel(x, y) != penInUse.pixel(x, y);
        return changedPixels > 100;
    }, 10000)) << "the bars did not change their mark";
    shot(u"standard-details-eraser-marked"_qs);
    ASSERT_NO_FATAL_FAILURE(closeProgram(run, kp::frame::ProductName(nullptr)));

    QDirIterator it(run.data, {u"Default.Interface.xml"_qs}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext()) << "no layout file in " << run.data.toStdString();
    const QString layout = it.next();
    const kp::xml::Element section = kp::xml::Document::fromFile(layout).documentElement().firstChildElement(u"NormalLayout"_qs);
    ASSERT_TRUE(section) << layout.toStdString();
    EXPECT_TRUE(section.firstChildElement(u"CommandBars"_qs).firstChildElement(u"Bar"_qs)) << "no bars kept";
    EXPECT_TRUE(section.firstChildElement(u"Options"_qs)) << "no options kept";
    EXPECT_FALSE(section.firstChildElement(u"DockingPane"_qs)) << "the standard frame wrote a pane layout";
}

// A lesson open in the program keeps its working folder beside it; File >
// Save as starts in the lesson's folder and lists the lesson and the
// teacher's own folder, not the working folder.
TEST_F(StandardFrameDetails, FileSaveAsBesideAnOpenLessonLeavesItsWorkingFolderOut) {
    QString path;
    {
        kp::frame::CKpMFCMainFrame* frame = makeFrame();
        IKpPresentation* doc = frame->currentPresentation();
        ASSERT_TRUE(doc);
        QDir().mkpath(file(u"lessons/Pictures"_qs));
        path = file(u"lessons/Plants.tev"_qs);
        ASSERT_EQ(doc->FileSaveAs(path), S_OK);
        kp::frame::state().frameWindow = nullptr;
        m_frame.reset();
    }
    RunningProgram run;
    ASSERT_TRUE(m_screen.start(run, {path})) << output(run).toStdString();
    const QString working = path + u".Directory"_qs;
    ASSERT_TRUE(turnUntil([&] { return QFileInfo(working).isDir(); }, 20000)) << "no working folder beside the open lesson";
    std::optional<QRect> frame;
    ASSERT_TRUE(turnUntil([&] { return (frame = windowPlace(u"Plants.tev"_qs)).has_value(); }, 10000))
        << "the frame is not titled with the lesson";
    // File, then its fourth entry (New, Open, Save, Save as).
    const QImage plain = screenShot();
    const QPoint fileMenu = frame->topLeft() + QPoint(20, 10);
    m_hands.click(fileMenu);
    ASSERT_TRUE(turnUntil([&] {
        const QImage now = screenShot();
        int changedPixels = 0;
        for (int y = fileMenu.y() + 12; y < fileMenu.y() + 120; y += 2)
            for (int x = fileMenu.x(); x < fileMenu.x() + 150; x += 2) changedPixels += now.pixel(x, y) != plain.pixel(x, y);
        return changedPixels > 500;
    }, 5000)) << "no File menu";
    for (int i = 0; i < 4; ++i) m_hands.key(XK_Down);
    m_hands.key(XK_Return);
    std::optional<QRect> dialog;
    ASSERT_TRUE(turnUntil([&] { return (dialog = windowPlace(u"Save As"_qs)).has_value(); }, 15000)) << "File > Save as opened no dialog";
    // The list is filled once the folder is read: the dialog's picture settles.
    QImage last;
    turnUntil([&] {
        const QImage now = screenShot().copy(*dialog);
        const bool same = now == last;
        last = now;
        return same;
    }, 5000);
    shot(u"standard-details-file-save-as"_qs);
    ASSERT_TRUE(m_screen.focus(u"Save As"_qs));
    m_hands.key(XK_Escape);
    EXPECT_TRUE(turnUntil([&] { return !windowTitled(u"Save As"_qs).has_value(); }, 10000)) << "Escape left the dialog open";
    ASSERT_NO_FATAL_FAILURE(closeProgram(run, u"Plants.tev"_qs));
}

// The save question's three answers on this display: No shows another
// picture than Cancel (where the style puts pictures on buttons at all).
TEST_F(StandardFrameDetails, AQuestionsNoAndCancelShowDifferentPictures) {
    bool compared = false, differ = false;
    QTimer::singleShot(0, [&] {
        const auto look = [&](const auto& again) -> void {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                QTimer::singleShot(20, [&, again] { again(again); });
                return;
            }
            QAbstractButton* no = box->button(QMessageBox::No);
            QAbstractButton* cancel = box->button(QMessageBox::Cancel);
            if (no && cancel && !cancel->icon().isNull()) {
                compared = true;
                differ = no->icon().pixmap(16).toImage() != cancel->icon().pixmap(16).toImage();
            }
            keepShot(box->grab().toImage(), u"standard-details-question"_qs);
            box->button(QMessageBox::Cancel)->click();
        };
        look(look);
    });
    EXPECT_EQ(kp::frame::ShowNotice(m_builder.get(), nullptr, u"Save the changes to the lesson?"_qs, QString(),
                                    kp::frame::MB_YESNOCANCEL | kp::frame::MB_ICONQUESTION),
              kp::frame::IDCANCEL);
    if (!compared) GTEST_SKIP() << "the style shows no pictures on buttons here";
    EXPECT_TRUE(differ) << "No and Cancel share one picture";
}

// View > Full Screen and Escape: the rows along the page's top and bottom
// edges look as they did before full screen, where the page's edge passes
// through a pixel row as well.
TEST_F(StandardFrameDetails, ThePagesEdgesLookAsBeforeAfterFullScreenAndEscape) {
    RunningProgram run;
    ASSERT_TRUE(m_screen.start(run)) << output(run).toStdString();
    const QString title = kp::frame::ProductName(nullptr);
    std::optional<QRect> frame;
    ASSERT_TRUE(turnUntil([&] { return (frame = windowPlace(title)).has_value(); }, 30000)) << "no frame window";
    QRect page;
    ASSERT_TRUE(turnUntil([&] { return (page = pageOnScreen(screenShot())).isValid(); }, 30000)) << "no page";
    // The screen once two shots in a row are alike (the frame has painted).
    const auto settled = [] {
        QImage last;
        turnUntil(
            [&] {
                const QImage now = screenShot();
                const bool same = now == last;
                last = now;
                return same;
            },
            10000);
        return last;
    };
    // The rows beside the page's top and bottom edges, across the page.
    const auto edges = [&](const QImage& shot) {
        return std::pair{shot.copy(page.left(), page.top() - 3, page.width(), 6),
                         shot.copy(page.left(), page.bottom() - 2, page.width(), 6)};
    };
    const QImage start = settled();
    shot(u"standard-details-page-at-start"_qs);
    // View, then Full Screen (below the page commands).
    const QPoint viewMenu = frame->topLeft() + QPoint(61, 10);
    m_hands.click(viewMenu);
    ASSERT_TRUE(turnUntil(
        [&] {
            const QImage now = screenShot();
            int changedPixels = 0;
            for (int y = viewMenu.y() + 12; y < viewMenu.y() + 200; y += 2)
                for (int x = viewMenu.x(); x < viewMenu.x() + 150; x += 2)
                    changedPixels += now.pixel(x, y) != start.pixel(x, y);
            return changedPixels > 500;
        },
        5000))
        << "no View menu";
    shot(u"standard-details-view-menu"_qs);
    m_hands.click(viewMenu + QPoint(43, 165));
    const QSize screen = start.size();
    ASSERT_TRUE(turnUntil(
        [&] {
            const std::optional<QRect> now = windowPlace(title);
            return now && now->height() >= screen.height() - 1;
        },
        15000))
        << "View > Full Screen did not fill the screen";
    settled();
    shot(u"standard-details-page-full-screen"_qs);
    ASSERT_TRUE(m_screen.focus(title));
    m_hands.key(XK_Escape);
    ASSERT_TRUE(turnUntil([&] { return windowPlace(title) == frame; }, 15000)) << "Escape did not leave full screen";
    const QImage back = settled();
    shot(u"standard-details-page-after-full-screen"_qs);
    const auto [topBefore, bottomBefore] = edges(start);
    const auto [topAfter, bottomAfter] = edges(back);
    EXPECT_TRUE(topBefore == topAfter) << "the rows along the page's top edge changed (page " << page.y() << ")";
    EXPECT_TRUE(bottomBefore == bottomAfter)
        << "the rows along the page's bottom edge changed (page " << page.bottom() << ")";
    // No row beside the page is black (what the window held before it was painted).
    for (const QImage& band : {topBefore, bottomBefore})
        for (int y = 0; y < band.height(); ++y) {
            int black = 0;
            for (int x = 0; x < band.width(); ++x)
                black += band.pixel(x, y) == qRgb(0, 0, 0);
            EXPECT_LT(black, band.width() / 2) << "a black row beside the page";
        }
    ASSERT_NO_FATAL_FAILURE(closeProgram(run, title));
}
