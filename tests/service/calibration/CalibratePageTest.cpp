// The calibration page as a widget on the offscreen platform: what it draws
// (the numbered targets of each mode, the green cross on the current target,
// the coordinates of the points taken), its exits (quit, success, the flash
// write of HID boards) and its saving.
#include "PageFixture.h"

#include "service/calibration/Calibrate.h"
#include "service/calibration/CalibrationPages.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>

using namespace kp::calibration;
using namespace pagetest;

namespace {

// Drives calibration pages by hand: open() connects a board and starts its page, press() feeds in
// samples, and FlashCalibrate() is called directly where a test steps through the frames. Drawing
// is judged by a grabbed image and by the texts the last painting recorded, so a shot has to come
// before texts() or labels(). The page registry and the mode are global, so a test gets rid of one
// page before it opens the next.
class CalibratePage : public PageTest {
protected:
    // The mode is set before StartCalibration, which doesn't get it as an argument. The result can
    // be null, so the tests check it before use.
    Calibrate* open(int type, int mode, int connectType = 0, HOTKEYINFO h = HOTKEYINFO{}) {
        const int seq = connect(boardRecord(4, type, connectType), h);
        EXPECT_GE(seq, 0);
        setGrid(seq);
        g_nCalibrateMode = mode;
        return CalibrationPages::instance().StartCalibration(seq);
    }
    // Holds the pen on a board point until the page takes it.
    void press(QPoint b) {
        // With frequencetimes at 2 a target takes three samples. The fourth lies on the same spot
        // and doesn't count for the next target, as long as the board asks for a jump between
        // targets.
        for (int i = 0; i < 4; ++i)
            CalibrationPages::instance().GetCalibratePoint(1, b.x(), b.y());
    }
    static QImage shot(Calibrate* page) { return page->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // Kind 0 is a target's number, 1 the coordinates of a taken point and 2 an instruction.
    static int texts(Calibrate* page, int kind) {
        int n = 0;
        for (const PageText& t : page->lastTexts())
            n += t.kind == kind;
        return n;
    }
    static QStringList labels(Calibrate* page) {
        QStringList out;
        for (const PageText& t : page->lastTexts())
            if (t.kind == 1) out << t.text;
        return out;
    }
    // The page is destroyed while events are pumped, and the QPointer turns null at that moment.
    // The caller's own pointer must not be used afterwards.
    void closeNow(Calibrate* page) {
        QPointer<Calibrate> w(page);
        page->close();
        pumpUntil([&] { return w.isNull(); });
    }
};

} // namespace

TEST_F(CalibratePage, EachModeNumbersItsTargetsAndCrossesTheCurrentOne) {
    struct Case {
        const char* name;
        // The last number is the index of the target the page begins with, 1 in the four-corner
        // mode. The board type counts too: CAL_NORMAL has 9 targets for type 1 and 11 for type 3.
        int type, mode, targets, first;
    } cases[] = {{"nine", 1, CAL_NORMAL, 9, 0},
                 {"eleven", 3, CAL_NORMAL, 11, 0},
                 {"twentyone", 1, CAL_TWENTYONE, 21, 0},
                 {"fourcorner", 1, CAL_FOURCORNER, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Calibrate* page = open(c.type, c.mode);
        ASSERT_TRUE(page);
        EXPECT_EQ(gui_WidgetType, 1);
        const QImage img = shot(page);
        ASSERT_EQ(img.size(), QSize(1920, 1080));
        EXPECT_EQ(texts(page, 0), c.targets);
        const QRect t = CalTarget(CalMode(c.mode), 1920, 1080, c.first);
        // The arms cross this many pixels in from the target's left and top edges. They are
        // sampled 15 pixels outside those edges, and the point 6 pixels lower has to be black, so
        // a filled area fails where a thin line passes.
        const int mid = c.mode == CAL_TWENTYONE ? 12 : 10;
        EXPECT_EQ(img.pixelColor(t.left() - 15, t.top() + mid), QColor(Qt::green)) << "cross arm";
        EXPECT_EQ(img.pixelColor(t.left() + mid, t.top() - 15), QColor(Qt::green)) << "cross arm";
        EXPECT_EQ(img.pixelColor(t.left() - 15, t.top() + mid + 6), QColor(Qt::black));
        keepShot(img, (std::string("calibrate-") + c.name).c_str());
        closeNow(page);
        pub->BoardDisconnected(4);
    }
}

TEST_F(CalibratePage, TakenPointsAreLabelledAndTheProgressFrameFollowsThePen) {
    ServerConfig.frequencetimes = 2;
    Calibrate* page = open(1, CAL_NORMAL);
    ASSERT_TRUE(page);
    press({1000, 1000});
    CalibrationPages::instance().GetCalibratePoint(1, 30000, 1000); // first sample of the next target
    QImage img = shot(page);
    ASSERT_EQ(labels(page).size(), 1);
    // A label has the form [x,y], so its brackets are cut off before the split. The value 1000
    // shows here as 2000 plus a last digit from 0 to 9, hence a range; the twenty-one-point mode
    // shows exactly 2000.
    const QStringList xy = labels(page).first().mid(1).chopped(1).split(',');
    EXPECT_GE(xy[0].toInt(), 2000);
    EXPECT_LE(xy[0].toInt(), 2009);
    // The frame at the anchor of target 1 with a third of its bar filled (1 of 3 samples).
    const QRect t1 = CalTarget(CAL_NORMAL, 1920, 1080, 1);
    const QPoint frame(t1.left() - 10, t1.top() + 19 + 32);
    // Offset 5 lies in the filled third of the bar and offset 40 beyond it, so an empty and a full
    // bar both fail.
    EXPECT_EQ(img.pixelColor(frame.x() + 5, frame.y() + 5), QColor(Qt::yellow));
    EXPECT_EQ(img.pixelColor(frame.x() + 40, frame.y() + 5), QColor(Qt::black));
    keepShot(img, "calibrate-progress");
    // Backspace takes the point back.
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &back);
    shot(page);
    EXPECT_EQ(page->sequence()->adjustCount(), 0);
    closeNow(page);

    // The twenty-one-point mode labels the plain value.
    pub->BoardDisconnected(4);
    page = open(1, CAL_TWENTYONE);
    ASSERT_TRUE(page);
    press({1000, 1000});
    shot(page);
    EXPECT_EQ(labels(page), QStringList{"[2000,2000]"});
    closeNow(page);
}

TEST_F(CalibratePage, HotkeyStepsShowTheirGuidance) {
    g_strForceKey.hotkeyFlag = 1;
    HOTKEYINFO h{};
    h.expressKey = 2, h.CheckKey = 1, h.nHasLeftKey = 6;
    Calibrate* page = open(1, CAL_NORMAL, 0, h);
    ASSERT_TRUE(page);
    // Neighbouring points differ by 6000 in x and 30000 in y, enough for each press to count as a
    // new target. The sequence then stands at 11, two beyond the nine points, because of the key
    // data.
    for (int n = 0; n < 9; ++n)
        press({3000 + n * 6000, 3000 + (n % 2) * 30000});
    ASSERT_EQ(page->sequence()->paintCount(), 11);
    const QImage img = shot(page);
    bool guide = false;
    for (const PageText& t : page->lastTexts())
        guide |= t.text == ShellText(104) && t.at == QPoint(100, 1080 / 4);
    EXPECT_TRUE(guide);
    keepShot(img, "calibrate-hotkey");
    closeNow(page);
}

TEST_F(CalibratePage, SuccessSavesOnceAndClosesAfterItsNotice) {
    Calibrate* page = open(1, CAL_NORMAL);
    ASSERT_TRUE(page);
    const int seq = page->slot();
    for (int n = 0; n < 9; ++n) {
        const QRect r = CalTarget(CAL_NORMAL, 1920, 1080, n);
        // Turns pixels into board units by one linear rule, so the nine points give a usable
        // mapping. Even the far screen edges stay within 16 bits: 1920 * 30 + 2000 = 59600 and
        // 1080 * 55 + 2000 = 61400.
        press({(r.left() + 10) * 30 + 2000, (r.top() + 10) * 55 + 2000});
    }
    ASSERT_TRUE(page->sequence()->finished());
    page->StopFlashTimer(); // the test counts the frames itself
    QPointer<Calibrate> w(page);
    page->FlashCalibrate(); // first success frame: the save is queued
    ASSERT_TRUE(pumpUntil([&] { return page->saved(); }));
    EXPECT_EQ(fileValue("PointInfo1/px0").toInt(), page->sequence()->point(0).x());
    EXPECT_EQ(pub->pool().CalInfo[seq].points[5].x, page->sequence()->point(5).x());
    const QDateTime written = QFileInfo(cfgPath()).lastModified();
    shot(page);
    bool notice = false;
    for (const PageText& t : page->lastTexts())
        notice |= t.text == ShellText(103);
    EXPECT_TRUE(notice);
    // Together with the first success frame this makes ten, and the page is still there. The
    // eleventh closes it.
    for (int i = 0; i < 9; ++i)
        page->FlashCalibrate();
    ASSERT_TRUE(w);
    EXPECT_EQ(QFileInfo(cfgPath()).lastModified(), written) << "no configuration write per repaint";
    page->FlashCalibrate();
    ASSERT_TRUE(pumpUntil([&] { return w.isNull(); }));
    EXPECT_EQ(pub->pool().GetComStatus(seq), COMSTATUS_NORMAL);
}

TEST_F(CalibratePage, AnHIDBoardWaitsForItsFlashWriteAtMostAMinute) {
    Calibrate* page = open(1, CAL_FOURCORNER, CONNECT_HID);
    ASSERT_TRUE(page);
    const int seq = page->slot();
    const QPoint corners[4] = {{2000, 2000}, {63000, 2000}, {63000, 63000}, {2000, 63000}};
    for (QPoint c : corners)
        press(c);
    ASSERT_TRUE(page->sequence()->finished());
    page->StopFlashTimer(); // the test counts the frames itself
    page->FlashCalibrate();
    ASSERT_TRUE(pumpUntil([&] { return page->saved(); }));
    // The board's reader never takes the request in this test.
    std::atomic_ref<int32_t>(pub->pool().ConInfo[seq].calibrateWriteRequest).store(1);
    QPointer<Calibrate> w(page);
    // Counted from the pending request, 1199 frames leave the page open and the 1200th closes it,
    // although the request is never answered.
    for (int i = 0; i < 1199; ++i)
        page->FlashCalibrate();
    // Carries out a deletion that may be waiting, so the check after it sees a page that is really
    // still open.
    QCoreApplication::processEvents();
    ASSERT_TRUE(w);
    page->FlashCalibrate();
    ASSERT_TRUE(pumpUntil([&] { return w.isNull(); }));
}

TEST_F(CalibratePage, QuitAndUnusablePointsKeepTheOldCalibration) {
    Calibrate* page = open(1, CAL_NORMAL);
    ASSERT_TRUE(page);
    const int seq = page->slot();
    press({1000, 1000});
    page->StopFlashTimer();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &esc);
    QPointer<Calibrate> w(page);
    // Relies on the page being destroyed only when events run, so the pointer stays valid in this
    // loop even after a call that closes the page.
    for (int i = 0; i < 21; ++i)
        page->FlashCalibrate();
    ASSERT_TRUE(pumpUntil([&] { return w.isNull(); }));
    EXPECT_EQ(pub->pool().GetComStatus(seq), COMSTATUS_NORMAL);
    EXPECT_EQ(pub->pool().CalInfo[seq].points[0].x, 32768);
    EXPECT_TRUE(fileValue("PointInfo1/px0").isEmpty());

    // Nine points on one spot (no jump between them) give no mapping.
    pub->pool().ConInfo[seq].CalibrateJump = 0;
    page = CalibrationPages::instance().StartCalibration(seq);
    ASSERT_TRUE(page);
    for (int n = 0; n < 9; ++n)
        press({5000, 5000});
    ASSERT_TRUE(page->sequence()->finished());
    page->FlashCalibrate();
    ASSERT_TRUE(pumpUntil([&] { return page->refused(); }));
    EXPECT_FALSE(page->saved());
    shot(page);
    bool notice = false;
    for (const PageText& t : page->lastTexts())
        notice |= t.text == ShellText(689);
    EXPECT_TRUE(notice);
    EXPECT_EQ(pub->pool().CalInfo[seq].points[0].x, 32768);
    closeNow(page);

    // A board whose offset lets no sample through is not calibrated at all.
    pub->pool().ConInfo[seq].CalibrateOffset = 0;
    EXPECT_EQ(CalibrationPages::instance().StartCalibration(seq), nullptr);
    EXPECT_EQ(pub->pool().GetComStatus(seq), COMSTATUS_NORMAL);
}

namespace {
// Board events handed straight to the pages (one thread).
class ToPages final : public IPubBoardEvents {
public:
    void BoardConnected(int) override {}
    void BoardDisconnectd(int c) override { CalibrationPages::instance().BoardDisconnectd(c); }
    // The call goes straight into the page, so the page has taken the sample by the time
    // ProcessCursorData returns and no events need pumping in between.
    void GetCalibratePoint(int t, int x, int y) override { CalibrationPages::instance().GetCalibratePoint(t, x, y); }
    void GetOriginData(int, int, int) override {}
    void GetTestPoint(int, int, int, int, int, int, int, int, int, int, int, int, int) override {}
    void PenLeftBoard(int c) override { CalibrationPages::instance().PenLeftBoard(c); }
    void QuitCalibrate(int c) override { CalibrationPages::instance().QuitCalibrate(c); }
    void RefreshMenu() override {}
};
} // namespace

TEST_F(CalibratePage, DualBoardsCalibrateTheHalfOfTheBoardThatReports) {
    ToPages events;
    PubDeps d;
    d.calibrations = &store;
    d.screens = &screens;
    d.clock = &clock;
    d.events = &events;
    d.sleeps = false;
    pub->setDeps(d);
    pub->pool().settings().dualMode = 3;
    CONNECTINFO left = boardRecord(2, 1), right = boardRecord(3, 1);
    std::snprintf(left.SN, sizeof left.SN, "%s", "LEFTBOARD");
    std::snprintf(right.SN, sizeof right.SN, "%s", "RIGHTBOARD");
    connect(left);
    const int rightSeq = connect(right);
    Calibrate* page = CalibrationPages::instance().StartHalfCalibration(2);
    ASSERT_TRUE(page);
    // Half 2 is the right one, 960 of the 1920 pixels wide and starting at x 960.
    EXPECT_EQ(page->area(), QSize(960, 1080));
    EXPECT_EQ(page->pos(), QPoint(960, 0));
    shot(page);
    EXPECT_EQ(texts(page, 2), 0) << "no instructions before a board reports";
    QPoint taken[9];
    for (int n = 0; n < 9; ++n) {
        const QRect r = CalTarget(CAL_NORMAL, 960, 1080, n);
        // The whole board covers half the width, so a pixel is worth 60 units in x instead of 30:
        // 960 * 60 + 2000 is again 59600.
        taken[n] = QPoint((r.left() + 10) * 60 + 2000, (r.top() + 10) * 55 + 2000);
        // The page was opened for a half, not for a board. These samples under number 3 tie it to
        // the right board's slot.
        for (int i = 0; i < 4; ++i)
            pub->ProcessCursorData(3, 1, 1, taken[n].x(), taken[n].y(), 0, 0, 0, 0);
    }
    EXPECT_EQ(page->slot(), rightSeq);
    ASSERT_TRUE(page->sequence()->finished());
    page->FlashCalibrate();
    ASSERT_TRUE(pumpUntil([&] { return page->saved(); }));
    EXPECT_STREQ(g_stBoardPos[1].SN, "RIGHTBOARD");
    EXPECT_EQ(g_stBoardPos[1].position, 2);
    EXPECT_EQ(fileValue("BoardPosition/RightSN"), "RIGHTBOARD");
    EXPECT_EQ(pub->pool().CalInfo[rightSeq].points[1].x, taken[1].x());
    closeNow(page);
    pub->pool().settings().dualMode = 0;
}
