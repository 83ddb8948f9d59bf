// The classroom slot dialogs, the simulated hotkey, the screen assignment
// launcher, the pen and hotkey test page and the two production pages, as
// widgets on the offscreen platform.
#include "PageFixture.h"

#include "service/calibration/Calibrate.h"
#include "service/calibration/CalibrationPages.h"
#include "service/calibration/ClassroomDialogs.h"
#include "service/calibration/HotKeyTest.h"
#include "service/calibration/HotkeyCalibrate.h"
#include "service/calibration/SetScreen.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

using namespace kp::calibration;
using namespace pagetest;

namespace {
class Pages : public PageTest {};

// sendEvent delivers at once and does not take ownership, so the event may live on the stack and
// the widget has handled the key when this returns. No keyboard focus is needed.
void key(QWidget* w, int k) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
} // namespace

TEST_F(Pages, SavingAndSettingAClassroomCalibration) {
    const int seq = connect(boardRecord(2, 1));
    setGrid(seq);
    // The classroom dialogs work on the board named here, so it has to be set before one of them
    // saves or sets.
    g_nClassRoomSeq = seq;
    {
        // Opened while no slot is filled: there is nothing to choose, so all eight slot buttons
        // are hidden and setting is disabled. The scope ends this dialog before the first save.
        SetCalDlg none;
        EXPECT_FALSE(none.setButton()->isEnabled());
        EXPECT_EQ(none.statusText(), ShellText(504));
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(none.slotButton(i)->isHidden());
    }
    SaveCalDlg save;
    save.slotButton(2)->setChecked(true);
    EXPECT_EQ(save.currentSlot(), 2);
    save.nameField()->clear();
    EXPECT_EQ(save.DealWithSave(), -1);
    EXPECT_EQ(save.statusText(), ShellText(502));
    // Eleven three-byte characters fit the field (30 characters) but not the
    // slot's 31 bytes: refused, nothing stored.
    save.nameField()->setText(QString(11, QChar(0x6559)));
    EXPECT_EQ(save.DealWithSave(), -1);
    // The refusal must come before anything is written, otherwise the slot would count as filled
    // under a cut name.
    EXPECT_EQ(g_stBoardCalInfo[2].hasCal, 0);
    // The longest name that fits: 30 one-byte characters and the terminating zero make exactly 31
    // bytes.
    const QString thirty(30, QLatin1Char('r'));
    save.nameField()->setText(thirty);
    ASSERT_EQ(save.DealWithSave(), 0);
    EXPECT_EQ(save.statusText(), ShellText(479));
    EXPECT_EQ(QString::fromLocal8Bit(g_stBoardCalInfo[2].SN), thirty);
    // Slots count from 0 in memory and from 1 in the file, so slot 2 is the group Class3.
    EXPECT_EQ(fileValue("Class3/name"), thirty);
    EXPECT_EQ(fileValue("Class3/px1").toInt(), 2048);
    EXPECT_EQ(save.slotButton(2)->text(), thirty);
    save.show();
    keepShot(save.grab().toImage(), "classroom-save");

    // Another board gets the slot's calibration, in the pool and in its record.
    const int other = connect(boardRecord(3, 2));
    g_nClassRoomSeq = other;
    // Created after the save, so it offers the one filled slot and keeps the others hidden.
    SetCalDlg set;
    EXPECT_TRUE(set.setButton()->isEnabled());
    EXPECT_FALSE(set.slotButton(2)->isHidden());
    EXPECT_TRUE(set.slotButton(0)->isHidden());
    EXPECT_EQ(set.DealWithSet(), -1); // no slot chosen yet
    EXPECT_TRUE(set.statusText().isEmpty());
    set.slotButton(2)->setChecked(true);
    ASSERT_EQ(set.DealWithSet(), 0);
    EXPECT_EQ(set.statusText(), ShellText(498));
    set.show();
    keepShot(set.grab().toImage(), "classroom-set");
    // This board was never given a grid of its own; its calibration can only come from the slot.
    EXPECT_EQ(pub->pool().CalInfo[other].IsCalibrateOK, 1);
    EXPECT_EQ(pub->pool().CalInfo[other].points[3].x, 63488);
    EXPECT_EQ(fileValue("PointInfo2/px3").toInt(), 63488); // board type 2 keeps record 2

    // Escape closes and shows the screen page again.
    bool shown = false;
    set.onClosed = [&] { shown = true; };
    set.show();
    // The flag is set by hand because the dialog was not opened through a page. Escape has to
    // clear it as well as run onClosed.
    g_nClassDlgOpen = 1;
    key(&set, Qt::Key_Escape);
    EXPECT_TRUE(shown);
    EXPECT_EQ(g_nClassDlgOpen, 0);
}

TEST_F(Pages, AClassroomCalibrationGivenToABoardOutlivesTheNextWriteOfTheRecords) {
    // Board A (type 2, record 2) fills classroom slot 3; board B (type 11,
    // record 0) starts with other points and is given the slot. Whatever
    // writes the records next, record 0 keeps the slot's points.
    const int xs[9] = {32768, 2048, 32768, 63488, 63488, 63488, 32768, 2048, 2048};
    const int ys[9] = {32768, 2048, 2048, 2048, 32768, 63488, 63488, 63488, 32768};
    // Each case is one way in which the records get written after the slot was given to board B.
    // All run from the same starting state, set up in the loop below, and receive the pool slot of
    // board A.
    const struct {
        const char* what;
        std::function<void(int seqA)> next;
    } cases[] = {
        {"the quit",
         [this](int) {
             MainWindow window(pub->pool());
             int saves = 0;
             // The quit steps are replaced, so that quitting here runs an empty step and then a
             // counted save. The count proves that the save took place; without it the record
             // checks could pass with nothing written.
             window.setQuitSteps({[] {}, [&] {
                                      ++saves;
                                      SaveConfigOnQuit();
                                  }});
             window.DealWithQuit();
             EXPECT_EQ(saves, 1);
         }},
        {"the next calibration of another board",
         [this](int seqA) {
             g_nCalibrateMode = CAL_NORMAL;
             Calibrate* page = CalibrationPages::instance().StartCalibration(seqA);
             ASSERT_TRUE(page);
             for (int n = 0; n < 9; ++n) {
                 // The pen goes to the middle of each target, mapped to board units by an uneven
                 // scale. The centre (960, 540) becomes (30800, 31700), and the last corner stays
                 // below 65535 on both axes.
                 const QRect r = CalTarget(CAL_NORMAL, 1920, 1080, n);
                 for (int i = 0; i < 4; ++i)
                     CalibrationPages::instance().GetCalibratePoint(1, (r.left() + 10) * 30 + 2000,
                                                                    (r.top() + 10) * 55 + 2000);
             }
             ASSERT_TRUE(page->sequence()->finished());
             // With the timer stopped the single FlashCalibrate call below is the one frame that
             // runs, so the save does not depend on timing.
             page->StopFlashTimer();
             page->FlashCalibrate();
             ASSERT_TRUE(pumpUntil([&] { return page->saved(); }));
             // Shows that board A's record really was written, which is what could have carried
             // old values of record 0 along.
             EXPECT_EQ(fileValue("PointInfo2/px0").toInt(), page->sequence()->point(0).x());
             // The page is destroyed from the event loop, not within close(), so events are pumped
             // until the pointer clears.
             QPointer<Calibrate> w(page);
             page->close();
             pumpUntil([&] { return w.isNull(); });
         }},
        {"board B connects again",
         [this](int) {
             // Disconnecting goes by port number. The board then comes back with the same type, so
             // it has to find its calibration in record 0.
             pub->BoardDisconnected(3);
             const int again = connect(boardRecord(3, 11));
             ASSERT_GE(again, 0);
             EXPECT_EQ(pub->pool().CalInfo[again].IsCalibrateOK, 1);
             EXPECT_EQ(pub->pool().CalInfo[again].points[3].x, 63488);
             EXPECT_EQ(pub->pool().CalInfo[again].points[5].y, 63488);
             ChangeCalibrateInfo(cfgPath().toLocal8Bit().constData());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Slots filled by the case before would otherwise still be there.
        std::memset(g_stBoardCalInfo, 0, sizeof g_stBoardCalInfo);
        // Record 0 starts shifted by 1000 and 1500, so old and new values cannot be confused:
        // point 3 has x = 64488 before and 63488 once the slot is given. Points from 9 on are
        // zero.
        for (int i = 0; i < KP_CALINFO_POINTS; ++i)
            g_pCalibratePoints[0][i] = i < 9 ? CALPOINT{xs[i] + 1000, ys[i] + 1500} : CALPOINT{0, 0};
        ChangeCalibrateInfo(cfgPath().toLocal8Bit().constData());
        const int seqA = connect(boardRecord(2, 2));
        ASSERT_GE(seqA, 0);
        setGrid(seqA);
        g_nClassRoomSeq = seqA;
        {
            // The scope destroys the save dialog before board B connects and the global is turned
            // to it.
            SaveCalDlg save;
            save.slotButton(2)->setChecked(true);
            save.nameField()->setText(QStringLiteral("Room 12"));
            ASSERT_EQ(save.DealWithSave(), 0);
        }
        const int seqB = connect(boardRecord(3, 11));
        ASSERT_GE(seqB, 0);
        // Makes sure that board B began with the shifted points; if it already had the grid, the
        // rest would prove nothing.
        ASSERT_EQ(pub->pool().CalInfo[seqB].points[3].x, 63488 + 1000); // record 0 as it was
        g_nClassRoomSeq = seqB;
        {
            SetCalDlg set;
            set.slotButton(2)->setChecked(true);
            ASSERT_EQ(set.DealWithSet(), 0);
        }
        // Setting writes the file at once. The question for the cases is whether the value
        // survives the next write.
        ASSERT_EQ(fileValue("PointInfo0/px3").toInt(), 63488);

        // A failed ASSERT inside a case leaves only its lambda, so the checks and the disconnects
        // below still run.
        c.next(seqA);

        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(fileValue(QByteArray("PointInfo0/px" + QByteArray::number(i)).constData()).toInt(), xs[i]) << i;
            EXPECT_EQ(fileValue(QByteArray("PointInfo0/py" + QByteArray::number(i)).constData()).toInt(), ys[i]) << i;
        }
        // The record in memory must agree with the file, since a later write would take its values
        // from there.
        EXPECT_EQ(g_pCalibratePoints[0][3].x, 63488);
        // Frees both ports for the next case, which connects boards on 2 and 3 again.
        pub->BoardDisconnected(2);
        pub->BoardDisconnected(3);
    }
}

TEST_F(Pages, TheSimulatedHotkeySendsOnlyNumbers) {
    std::vector<std::pair<int, int>> sent;
    SimulateHotkey dlg([&](int s, int k) { sent.emplace_back(s, k); });
    // Both fields must hold a number; an empty one is refused like a word. The valid pair comes
    // last, so the status checked after the loop is that of a successful send.
    struct Case {
        const char* solution;
        const char* key;
        int result;
    } cases[] = {{"", "3", -1}, {"2", "x", -1}, {"two", "3", -1}, {"2", "", -1}, {"2", "7", 0}};
    for (const Case& c : cases) {
        dlg.solutionField()->setText(c.solution);
        dlg.keyField()->setText(c.key);
        EXPECT_EQ(dlg.DealWithSend(), c.result) << c.solution << "/" << c.key;
    }
    // Refused input must not reach the callback at all, so five tries leave one entry.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(2, 7));
    EXPECT_EQ(dlg.statusText(), ShellText(488));
    dlg.show();
    keepShot(dlg.grab().toImage(), "simulatehotkey");
    // Clearing the status also empties the input, ready for the next pair.
    dlg.ClearStatusText();
    EXPECT_TRUE(dlg.solutionField()->text().isEmpty());
    g_nPageOpen = 1;
    dlg.show();
    key(&dlg, Qt::Key_Escape);
    EXPECT_EQ(g_nPageOpen, 0);
}

TEST_F(Pages, TheScreenAssignmentListsBoardsAndStartsACalibration) {
    // A board with a long serial number keeps its calibration by serial
    // number, not in the classroom slots.
    CONNECTINFO a = boardRecord(2, 1), b = boardRecord(3, 3);
    std::snprintf(a.SN, sizeof a.SN, "%s", "ABCDEFGHIJKLMNOP");
    connect(a);
    const int seqB = connect(b);
    SetScreen* dlg = CalibrationPages::instance().OpenSetScreen();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(CalibrationPages::instance().OpenSetScreen(), nullptr) << "one page at a time";
    ASSERT_EQ(dlg->rows().size(), 2);
    for (const SetScreen::Row& r : dlg->rows())
        EXPECT_EQ(r.screen->count(), 1) << "one monitor: main screen only";
    // The long serial number leaves this row without a save button, while the short one, SN0003,
    // has it.
    EXPECT_EQ(dlg->rows()[0].save, nullptr);
    EXPECT_NE(dlg->rowOf(seqB)->save, nullptr);
    EXPECT_EQ(QString::fromLocal8Bit(g_stBoardScr[0].SN), "ABCDEFGHIJKLMNOP"); // first run claims both records
    EXPECT_EQ(QString::fromLocal8Bit(g_stBoardScr[1].SN), "SN0003");
    EXPECT_EQ(g_stBoardScr[1].position, 1);
    keepShot(dlg->grab().toImage(), "setscreen");

    // The mode has to be chosen before the click, because the calibration starts with the mode
    // selected at that moment.
    dlg->modeButton(CAL_TWENTYONE)->setChecked(true);
    // Left in force, this would give an area of 960 x 1080, so the size check below fails unless
    // the launcher resets the position.
    g_gui_nBoardPosition = 1; // a left-half calibration before
    // click() runs the handler before it returns, so the page can be fetched on the next line.
    dlg->rowOf(seqB)->calibrate->click();
    Calibrate* page = CalibrationPages::instance().calibratePage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->slot(), seqB);
    EXPECT_EQ(page->sequence()->mode(), CAL_TWENTYONE);
    EXPECT_EQ(page->area(), QSize(1920, 1080)) << "the whole primary screen";
    EXPECT_EQ(pub->pool().GetComStatus(seqB), COMSTATUS_CALIBRATE);
    QPointer<Calibrate> w(page);
    page->close();
    pumpUntil([&] { return w.isNull(); });
    QPointer<SetScreen> d(dlg);
    dlg->close();
    pumpUntil([&] { return d.isNull(); });
    // The flag must be free again once both pages are gone, or no other page could be opened.
    EXPECT_EQ(g_nPageOpen, 0);
}

TEST_F(Pages, TheTestPageShowsReportsKeysAndTheCalibration) {
    g_strForceKey.hotkeyFlag = 1;
    HOTKEYINFO h{};
    h.nHasLeftKey = 5;
    // The first key spans 3000 units each way, 3100 - 100 and 4000 - 1000. The same 3000 is the
    // divisor in the pixel check further down.
    h.keyTable[HK_LEFT_AREA + 0] = 100, h.keyTable[HK_LEFT_AREA + 2] = 3100;
    h.keyTable[HK_LEFT_AREA + 1] = 1000, h.keyTable[HK_LEFT_AREA + 3] = 4000;
    const int seq = connect(boardRecord(2, 1), h);
    HotKeyTest* page = CalibrationPages::instance().StartTestPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(gui_WidgetType, 2);
    EXPECT_EQ(CalibrationPages::instance().StartTestPage(), nullptr) << "one page at a time";
    EXPECT_EQ(CalibrationPages::instance().StartHalfCalibration(1), nullptr);
    EXPECT_EQ(pub->pool().GetComStatus(seq), COMSTATUS_TEST);
    EXPECT_FALSE(page->calibrated());
    EXPECT_EQ(page->lines().first(), ShellText(160));
    // Kept for comparison, so that "no dot" is checked against the page's own background and not a
    // fixed colour.
    const QImage plain = page->pageImage();
    // Uncalibrated: the text lines change, no dot is drawn.
    CalibrationPages::instance().GetTestPoint(2, 1, 1, 1, 5000, 6000, 300, 800, 1, 0, 0, 0, 0);
    EXPECT_TRUE(page->lines().last().startsWith("PenID:1, X:  5"));
    EXPECT_EQ(page->pageImage().pixelColor(300, 800), plain.pixelColor(300, 800));

    // The calibration arrives while the page is open; the C key makes the page take notice of it.
    setGrid(seq);
    key(page, Qt::Key_C);
    EXPECT_TRUE(page->calibrated());
    CalibrationPages::instance().GetTestPoint(2, 1, 1, 1, 5000, 6000, 300, 800, 1, 0, 0, 0, 0);
    // The dot belongs at the screen position of the report, 300 and 800, not at the board position
    // 5000 and 6000.
    EXPECT_EQ(page->pageImage().pixelColor(300, 800), QColor(Qt::red));
    // A touch on the second left key: the info line and a red dot in the key.
    CalibrationPages::instance().GetTestButton(2, 1, 1, 0, 1500, 1500, 0, 0);
    EXPECT_TRUE(page->lines().last().contains("Left Button:1"));
    // One key is 3 * 1080 / 4 / 7 = 115 pixels high with a gap of 4. The strip starts at 1080 / 8
    // = 135, so the middle of the second key is at y = 119 + 135 + 57 = 311 and x = 15 + 4 = 19.
    const int sideH = 3 * 1080 / 4 / 7;
    EXPECT_EQ(page->pageImage().pixelColor(30 * 1500 / 3000 + 4, (sideH + 4) + 1080 / 8 + 1500 * sideH / 3000),
              QColor(Qt::red));
    CalibrationPages::instance().PenLeftBoard(2);
    EXPECT_EQ(page->lines().last(), ShellText(330));
    keepShot(page->pageImage(), "hotkeytest");

    QPointer<HotKeyTest> w(page);
    // Status and widget type go back to normal during the key press itself; the page object
    // disappears later, with the event loop.
    key(page, Qt::Key_Escape);
    EXPECT_EQ(pub->pool().GetComStatus(seq), COMSTATUS_NORMAL);
    EXPECT_EQ(gui_WidgetType, -1);
    pumpUntil([&] { return w.isNull(); });
}

TEST_F(Pages, TheProductionPagesFillTheKeyTableAndTheCompositeMap) {
    connect(boardRecord(2, 11));
    g_stBoardInfo = HotkeyBoardInfo{0, 9, 0, 11, 1200, 1000, 250};
    g_stKeyInfo = KEYINFO{};
    g_stKeyInfo.nSeqNo[54] = 1;
    int done = 0;
    HotkeyCalibrate* hk = CalibrationPages::instance().StartHotkeyCalibration();
    ASSERT_TRUE(hk);
    // The callback is attached before the first sample, since the last one calls it straight away.
    hk->finished = [&] { ++done; };
    EXPECT_EQ(gui_WidgetType, 3);
    // Two places with four samples each complete the page. They lie 40000 apart, which is eight
    // steps of 5000.
    for (QPoint p : {QPoint(64000, 5000), QPoint(64000, 45000)})
        for (int i = 0; i < 4; ++i)
            CalibrationPages::instance().GetCalibratePoint(11, p.x(), p.y());
    EXPECT_EQ(done, 1);
    EXPECT_EQ(g_stRealHotkeyInfo.nHeightR, 4000);
    // The first key begins half its height above the first press, 5000 - 4000 / 2 = 3000. Four
    // steps of 5000 further on, entry 54 starts at 23000.
    EXPECT_EQ(g_stKeyInfo.Y0[54], 3000 + 4 * 5000);
    keepShot(hk->grab().toImage(), "hotkeycalibrate");
    QPointer<HotkeyCalibrate> wh(hk);
    hk->close();
    pumpUntil([&] { return wh.isNull(); });

    int normal = 0;
    ComplexBrdCalibrate* cx = CalibrationPages::instance().StartCompositeCalibration();
    ASSERT_TRUE(cx);
    cx->returnToNormal = [&] { ++normal; };
    cx->finished = [&] { ++done; };
    EXPECT_EQ(g_nIREMSPECIAL, 1);
    // The same four corners go to both sources, with the IR position shifted by (100, 50) against
    // the EM one.
    const QPoint em[4] = {{2000, 2000}, {62000, 2000}, {62000, 62000}, {2000, 62000}};
    for (QPoint p : em)
        for (int i = 0; i < 20 && cx->sequence()->adjustCount() < 4; ++i) {
            // Each round sends one IR and one EM sample. At the first three corners all 20 rounds
            // run, so pairs that follow a finished corner must not count for the next one.
            CalibrationPages::instance().GetCalibratePoint(SOURCE_IR, p.x() + 100, p.y() + 50);
            CalibrationPages::instance().GetCalibratePoint(SOURCE_EM, p.x(), p.y());
        }
    ASSERT_TRUE(cx->sequence()->finished());
    // The counter is shared with the page before, which left it at 1.
    EXPECT_EQ(done, 2);
    // The map has to recover the x shift between the sources, 100. It is computed in floating
    // point, hence the tolerance.
    EXPECT_NEAR(g_dTransforParam[3], 100, 1e-6);
    keepShot(cx->grab().toImage(), "compositecalibrate");
    QPointer<ComplexBrdCalibrate> wc(cx);
    cx->close();
    // Closing calls returnToNormal and clears the flag before any event is pumped.
    EXPECT_EQ(normal, 1);
    EXPECT_EQ(g_nIREMSPECIAL, 0);
    // The callbacks hold references to locals of this test, so the page must be gone before they
    // are.
    pumpUntil([&] { return wc.isNull(); });
}
