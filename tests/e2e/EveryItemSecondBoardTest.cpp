// A second board beside the first, in the running program: a plug-in of the
// program's Plugin folder puts a canvas with a lesson of its own beside the
// frame's canvas and hands that lesson to the frame as the aid presentation.
// The teacher's strokes, drawn with the mouse, land in the lesson of the
// canvas they are drawn on; the board service's pen state (message 1424)
// lays the pen-state strip over the top of both canvases. And the side
// panel, floated, tucks away behind its handle and comes back on a click.
#include "e2e/EveryItemLessonKit.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using namespace e2e;

// What the plug-in reports of one lesson: its items on the shown page and
// its canvas's place on the screen.
struct BoardState {
    int items = -1;
    QRect place;
};

class EveryItemSecondBoard : public e2e::LessonRun {
protected:
    // The program folder again, its files hard links of the built ones (so it
    // costs no room), with the second board's plug-in in its Plugin folder.
    // The program finds its plug-ins beside itself, so it is started from there.
    void useProgramWithSecondBoard() {
        const QFileInfo built(QStringLiteral(KP_MARMALO));
        m_copy = std::make_unique<QTemporaryDir>(built.absolutePath() + QStringLiteral("/../e2e-program-XXXXXX"));
        ASSERT_TRUE(m_copy->isValid());
        const QString folder = m_copy->filePath(QStringLiteral("bin"));
        QProcess links;
        links.setProcessChannelMode(QProcess::MergedChannels);
        links.start(QStringLiteral("cp"), {QStringLiteral("-al"), built.absolutePath(), folder});
        ASSERT_TRUE(links.waitForFinished(60000));
        ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Marmalo"))) << links.readAll().toStdString();
        const QString plugin = folder + QStringLiteral("/Plugin/AidBoard.so");
        QFile::remove(plugin);
        ASSERT_TRUE(QFile::copy(QStringLiteral(KP_AID_BOARD_PLUGIN), plugin));
        QFile::setPermissions(plugin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
        m_marmalo = folder + QStringLiteral("/Marmalo");
    }
    // What the plug-in saw last; items -1 while it has not reported.
    std::pair<BoardState, BoardState> boards() const {
        std::pair<BoardState, BoardState> out;
        QFile file(m_root.file(QStringLiteral("aid-board/state")));
        if (!file.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() != 6) continue;
            BoardState& board = f[0] == "main" ? out.first : out.second;
            board.items = f[1].toInt();
            board.place = QRect(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt());
        }
        return out;
    }
    // A message the plug-in routes to the frame, as the board service would send it.
    void route(const QByteArray& message) {
        QFile ask(m_root.file(QStringLiteral("aid-board/ask")));
        ASSERT_TRUE(ask.open(QIODevice::WriteOnly | QIODevice::Append));
        ask.write(message + '\n');
    }
    bool routed() const { return !QFileInfo::exists(m_root.file(QStringLiteral("aid-board/ask"))); }

    std::unique_ptr<QTemporaryDir> m_copy;
};

TEST_F(EveryItemSecondBoard, AStrokeOverEachBoardLandsInItsOwnLessonAndThePenStateShowsOnBoth) {
    ASSERT_NO_FATAL_FAILURE(useProgramWithSecondBoard());
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    std::pair<BoardState, BoardState> seen;
    ASSERT_TRUE(waitFor(
        [&] {
            seen = boards();
            return seen.first.place.width() > 200 && seen.second.place.width() > 200;
        },
        20000))
        << "the plug-in put no second board beside the frame's canvas\n"
        << m_appLog.toStdString();
    atRest(); // the second board painted
    const QRect own = seen.first.place, aid = seen.second.place;
    EXPECT_EQ(seen.first.items, 0);
    EXPECT_EQ(seen.second.items, 0);
    const QImage empty = grab(QStringLiteral("second-board-1-started"));

    // The frame's smooth pen; a stroke over the frame's canvas left of the second board.
    ASSERT_TRUE(press(QStringLiteral("Smooth pen")));
    const int ownY = own.top() + own.height() / 2;
    drag(QPoint(own.left() + own.width() / 8, ownY), QPoint(std::min(aid.left(), own.right()) - 60, ownY + 20));
    ASSERT_TRUE(waitFor([&] { return boards().first.items == 1; }, 10000))
        << "no stroke in the frame's lesson (it holds " << boards().first.items << " items)";
    EXPECT_EQ(boards().second.items, 0) << "the frame's stroke went to the second board's lesson";

    // A stroke over the second board lands in its own lesson only.
    drag(QPoint(aid.left() + aid.width() / 6, aid.center().y()), QPoint(aid.right() - aid.width() / 6, aid.center().y() - 30));
    ASSERT_TRUE(waitFor([&] { return boards().second.items == 1; }, 10000))
        << "no stroke in the second board's lesson (it holds " << boards().second.items << " items)";
    EXPECT_EQ(boards().first.items, 1) << "the second board's stroke went to the frame's lesson";
    const QImage inked = grab(QStringLiteral("second-board-2-both-inked"));
    EXPECT_GT(changed(empty, inked, QRect(own.left(), ownY - 40, aid.left() - own.left(), 100)), 100)
        << "the frame's canvas shows no stroke";
    EXPECT_GT(changed(empty, inked, aid.adjusted(0, 40, 0, 0)), 100) << "the second board shows no stroke";

    // The pen state "1;": the strip over the top 32 pixels of both canvases.
    const QRect ownStrip(own.left(), own.top(), std::min(aid.left(), own.right()) - own.left(), 32);
    const QRect aidStrip(aid.left(), aid.top(), aid.width(), 32);
    route("1424 1;");
    ASSERT_TRUE(waitFor([&] { return routed(); }, 5000)) << "the plug-in took no message";
    QImage strip;
    EXPECT_TRUE(waitFor(
        [&] {
            strip = grab(QStringLiteral("second-board-3-pen-state"));
            return changed(inked, strip, ownStrip) > 300 && changed(inked, strip, aidStrip) > 300;
        },
        8000))
        << "the pen-state strip is missing: " << changed(inked, strip, ownStrip) << " pixels changed over the frame's canvas, "
        << changed(inked, strip, aidStrip) << " over the second board";
    EXPECT_LT(changed(inked, strip, aid.adjusted(0, 40, 0, 0)), 50) << "the strip reaches below the canvas's top";

    // Pen state 0: the strips go.
    route("1424 0;");
    EXPECT_TRUE(waitFor(
        [&] {
            const QImage gone = grab(QStringLiteral("second-board-4-pen-state-off"));
            return changed(inked, gone, ownStrip) < 50 && changed(inked, gone, aidStrip) < 50;
        },
        8000))
        << "the pen-state strip stayed after the pen state went back to 0";
    EXPECT_EQ(boards().first.items, 1);
    EXPECT_EQ(boards().second.items, 1);
}

// The side panel floated by the teacher: with its caption's auto-hide
// button pressed it tucks away once the pointer leaves it, and its handle
// stands at the canvas's edge; a click on the handle brings it out again
// under the pointer, and it tucks away again when the pointer leaves.
TEST_F(EveryItemSecondBoard, TheFloatingSidePanelTucksAwayBehindItsHandleAndComesBackOnAClick) {
    ASSERT_TRUE(startApplication()) << m_appLog.toStdString();
    QRect slides = slideArea();
    ASSERT_GT(slides.width(), 300);
    const AccessibleRef pane = shown(QStringLiteral("frame"), QStringLiteral("Thumbnail"));
    ASSERT_FALSE(pane.service.isEmpty());
    const AccessibleRef floatButton = shown(QStringLiteral("push button"), QStringLiteral("Float"), &pane);
    ASSERT_FALSE(floatButton.service.isEmpty());
    click(m_access.extents(floatButton).center());
    // Floating, its caption has the auto-hide button; not pressed, the
    // panel is held out against the canvas.
    const AccessibleRef autoHide = shown(QStringLiteral("check box"), QStringLiteral("Auto Hide"), nullptr, 30000);
    ASSERT_FALSE(autoHide.service.isEmpty());
    grab(QStringLiteral("side-panel-0-floated"));
    // The window manager places the new window and the frame then holds it
    // out: the clicks go there only once the panel, with its button inside,
    // stands still at that place through several rounds of questions to the
    // program (each answered from its event loop, after what came before).
    QRect panel, button;
    int still = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            // The document area takes the room the docked panel leaves.
            slides = slideArea();
            const QRect nowPanel = m_access.extents(pane), nowButton = m_access.extents(autoHide);
            const bool held = nowPanel.intersects(slides) && std::abs(nowPanel.top() - slides.top()) <= 40 &&
                              nowPanel.contains(nowButton) && m_access.onScreen(pane);
            still = held && nowPanel == panel && nowButton == button ? still + 1 : 0;
            panel = nowPanel;
            button = nowButton;
            return still >= 3;
        },
        30000))
        << "the floating panel is not held out against the canvas: it stands at " << panel.x() << "," << panel.y() << " "
        << panel.width() << "x" << panel.height() << (m_access.onScreen(pane) ? "" : ", off the screen");
    grab(QStringLiteral("side-panel-1-floating"));

    // Pressed, and the pointer off the panel: the panel goes, the handle comes.
    click(m_access.extents(autoHide).center());
    ASSERT_TRUE(waitFor([&] { return m_access.has(autoHide, AccessibleState::Checked); }, 15000))
        << "the auto-hide button did not take the click at " << m_access.extents(autoHide).center().x() << ","
        << m_access.extents(autoHide).center().y();
    m_input->moveTo(slides.center() + QPoint(slides.width() / 4, 0));
    std::optional<AccessibleRef> handle;
    const auto handleShown = [&] {
        for (const QString role : {QStringLiteral("window"), QStringLiteral("frame"), QStringLiteral("panel"), QStringLiteral("filler")})
            if ((handle = m_access.find(*m_program, role, QStringLiteral("Side panel"), 2)) && m_access.onScreen(*handle)) return true;
        return false;
    };
    ASSERT_TRUE(waitFor([&] { return handleShown() && !m_access.onScreen(pane); }, 30000))
        << "the panel did not tuck away behind its handle:\n"
        << m_access.dump(*m_program).toStdString();
    const QRect place = m_access.extents(*handle);
    EXPECT_LE(std::abs(place.center().y() - slides.center().y()), slides.height() / 4) << "the handle is not at the canvas's middle";
    grab(QStringLiteral("side-panel-2-tucked"));

    // A click on the handle: the panel comes out under the pointer and stays.
    click(place.center());
    ASSERT_TRUE(waitFor([&] { return m_access.onScreen(pane) && !handleShown(); }, 30000)) << "the handle did not bring the panel out";
    kptest::letTimePass(1200); // two ticks of the handle, which would take the panel in
    EXPECT_TRUE(m_access.onScreen(pane)) << "the panel went while the pointer was over it";
    grab(QStringLiteral("side-panel-3-out-again"));

    // The pointer leaves it: tucked again.
    m_input->moveTo(slides.center() + QPoint(slides.width() / 4, 0));
    EXPECT_TRUE(waitFor([&] { return handleShown() && !m_access.onScreen(pane); }, 30000)) << "the panel stayed out";
}

} // namespace
