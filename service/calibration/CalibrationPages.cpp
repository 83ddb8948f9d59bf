/*
 * Opens the full-screen calibration, test and screen-setting pages and hands board events to the
 * page that is open. The launchers keep each page in a QPointer; the pages delete themselves on
 * close, so the pointer then turns null without code here clearing it. Events are routed by
 * gui_WidgetType together with a null check of the matching pointer, and an event that fits no
 * open page is dropped. In ordinary calibration StartCalibration switches the board first and
 * CreateCalibrate builds the page afterwards; the production pages are shown first and switch the
 * board last.
 */
#include "service/calibration/CalibrationPages.h"

#include "service/calibration/Calibrate.h"
#include "service/calibration/CalibrationState.h"
#include "service/calibration/HotKeyTest.h"
#include "service/calibration/HotkeyCalibrate.h"
#include "service/calibration/SetScreen.h"
#include "service/pen/Pub.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"

using namespace kp::calibration;

namespace {
void pagesLog(const char* tag, int level, const char* fmt, auto... v) {
    WriteDebugLog(LOG_CHANNEL_GUI, tag, level, fmt, v...);
}
} // namespace

// The object is created on the first call and never deleted, so no destructor of it runs while the
// process shuts down.
CalibrationPages& CalibrationPages::instance() {
    static CalibrationPages* pages = new CalibrationPages;
    return *pages;
}

Calibrate* CalibrationPages::calibratePage() const { return m_calibrate; }
HotKeyTest* CalibrationPages::testPage() const { return m_test; }
HotkeyCalibrate* CalibrationPages::hotkeyPage() const { return m_hotkey; }
ComplexBrdCalibrate* CalibrationPages::compositePage() const { return m_composite; }
SetScreen* CalibrationPages::setScreen() const { return m_setScreen; }

Calibrate* CalibrationPages::CreateCalibrate(int seq) {
    const char* tag = "CreateCalibrate";
    Pub& pub = CalPub();
    gui_seqNo = seq;
    auto* page = new Calibrate;
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->setWindowFlags(Qt::FramelessWindowHint | Qt::Popup);
    // A page that cannot start has to undo what was begun: the board leaves calibration mode, and
    // gui_WidgetType returns to -1, since any other value makes StartHalfCalibration and
    // StartTestPage refuse. A slot out of range passes -1 as the port instead of indexing ConInfo.
    // The page is deleted directly because WA_DeleteOnClose acts only when a widget closes.
    if (!page->OnInitDialog()) {
        pub.EndCalibrate(seq >= 0 && seq < KP_POOL_SLOTS ? pub.pool().ConInfo[seq].comNo : -1);
        gui_WidgetType = -1;
        delete page;
        return nullptr;
    }
    const QSize area = page->area();
    QPoint at(0, 0);
    // The secondary screen takes precedence over the half-screen position. Otherwise only position
    // 2 moves the page: on a primary screen 1920 wide it starts at x = 960, while positions 0 and
    // 1 start at the origin.
    if (g_gui_bIsSubScreen) {
        at = SecondaryScreenOrigin();
        pagesLog(tag, 6, "g_gui_bIsSubScreen == true, g_nSubStartX == %d, g_nSubStartY == %d", at.x(), at.y());
    } else if (g_gui_nBoardPosition == 2) {
        at = QPoint(PrimaryScreenSize().width() / 2, 0);
    }
    page->move(at);
    page->resize(area);
    m_calibrate = page;
    pagesLog(tag, 6, "calibrate->OnInitDialog() ok");
    page->StartFlashTimer();
    page->show();
    pagesLog(tag, 6, "calibrate->show() ok");
    return page;
}

Calibrate* CalibrationPages::StartCalibration(int seq) {
    Pub& pub = CalPub();
    // The range test comes before IsUsed and the ConInfo access, and it also catches a negative
    // slot from a search that found no board.
    if (seq < 0 || seq >= KP_POOL_SLOTS || !pub.pool().IsUsed(seq)) return nullptr;
    // Only the answer 1 counts as a refusal. Once the board has switched, a page that fails to
    // open makes CreateCalibrate switch it back.
    if (pub.StartCalibrate(pub.pool().ConInfo[seq].comNo) == 1) {
        pagesLog("StartCalibration", 3, "Pub_StartCalibrate(),return 1,can't begin Calibrate");
        return nullptr;
    }
    return CreateCalibrate(seq);
}

Calibrate* CalibrationPages::StartHalfCalibration(int position) {
    if (gui_WidgetType != -1) {
        pagesLog("StartHalfCalibration", 6, "page %d is open", gui_WidgetType);
        return nullptr;
    }
    // These are set after the open-page check, so a refused call leaves the settings of the open
    // page alone, and before StartCalibration, because CreateCalibrate reads them to place the
    // page.
    g_gui_nBoardPosition = position;
    g_gui_bIsSubScreen = 0;
    g_nCalibrateMode = CAL_NORMAL;
    const int seq = CalPub().pool().GetFirstSeq();
    return StartCalibration(seq);
}

HotKeyTest* CalibrationPages::StartTestPage() {
    if (gui_WidgetType != -1) {
        pagesLog("StartTestPage", 6, "page %d is open", gui_WidgetType);
        return nullptr;
    }
    Pub& pub = CalPub();
    // The slot of the last calibration or test is preferred; the first board of the pool serves
    // only while gui_seqNo is negative.
    const int seq = gui_seqNo >= 0 ? gui_seqNo : pub.pool().GetFirstSeq();
    if (seq < 0 || !pub.pool().IsUsed(seq)) return nullptr;
    gui_seqNo = seq;
    g_nTestComNo = pub.pool().ConInfo[seq].comNo;
    pub.StartTestMode(g_nTestComNo);
    auto* page = new HotKeyTest;
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->setWindowFlags(Qt::FramelessWindowHint | Qt::Popup);
    page->move(0, 0);
    // The page takes the size of its own image, not that of the screen.
    page->resize(page->pageImage().size());
    page->ResetPage();
    m_test = page;
    page->show();
    return page;
}

SetScreen* CalibrationPages::OpenSetScreen() {
    // The guard here is g_nPageOpen, not the gui_WidgetType that StartTestPage and
    // StartHalfCalibration look at.
    if (g_nPageOpen) {
        pagesLog("OpenSetScreen", 6, "another page is open");
        return nullptr;
    }
    g_nPageOpen = 1;
    auto* dlg = new SetScreen;
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->OnInitDialog();
    m_setScreen = dlg;
    dlg->show();
    return dlg;
}

namespace {
// Opens a production page over the primary screen and puts the writer's
// board (the first in the pool) into calibration mode.
template <class Page>
Page* openProductionPage() {
    auto* page = new Page;
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->setWindowFlags(Qt::FramelessWindowHint | Qt::Popup);
    page->OnInitDialog();
    page->move(0, 0);
    page->resize(PrimaryScreenSize());
    page->StartFlashTimer();
    page->show();
    Pub& pub = CalPub();
    const int seq = pub.pool().GetFirstSeq();
    // With an empty pool the slot is negative: the page stays open and no board is switched.
    if (seq >= 0) pub.StartCalibrate(pub.pool().ConInfo[seq].comNo);
    return page;
}
} // namespace

HotkeyCalibrate* CalibrationPages::StartHotkeyCalibration() {
    m_hotkey = openProductionPage<HotkeyCalibrate>();
    return m_hotkey;
}

ComplexBrdCalibrate* CalibrationPages::StartCompositeCalibration() {
    // GetCalibratePoint passes samples to the composite page only while this is 1.
    g_nIREMSPECIAL = 1;
    m_composite = openProductionPage<ComplexBrdCalibrate>();
    return m_composite;
}

// --- board events ----------------------------------------------------------------

// On the composite page the board type of a calibration sample names the
// sensor that saw it (1 EM, 0 IR).
void CalibrationPages::GetCalibratePoint(int boardType, int x, int y) {
    switch (gui_WidgetType) {
    case 1:
        if (m_calibrate) m_calibrate->OnWBClicked(x, y);
        break;
    // Pages 1 and 3 take bare coordinates; only the composite page is told which sensor saw the
    // sample. The test page (2) has no case, so a calibration sample arriving then is just logged.
    case 3:
        if (m_hotkey) m_hotkey->OnWBClicked(x, y);
        break;
    case 4:
        if (m_composite && g_nIREMSPECIAL == 1) m_composite->OnWBClicked(boardType, x, y);
        break;
    default: pagesLog("GetCalibratePoint", 7, "GetCalibratePoint(%d, %d), no page open", x, y); break;
    }
}

void CalibrationPages::GetTestPoint(int comNo, int boardType, int penID, int, int x, int y, int pixX, int pixY,
                                    int penType, int parm1, int parm2, int parm3, int parm4) {
    if (gui_WidgetType != 2 || !m_test) return;
    if (comNo != g_nTestComNo) {
        // Another board reports: the page follows it.
        const int seq = CalPub().pool().GetSeq(comNo);
        // An unknown port is dropped before the globals change, so the page stays with its present
        // board.
        if (seq < 0) return;
        gui_seqNo = seq;
        g_nTestComNo = comNo;
        m_test->ResetPage();
    }
    m_test->drawAdjustPointImage(comNo, boardType, penID, x, y, pixX, pixY, penType, parm1, parm2, parm3, parm4);
}

void CalibrationPages::GetTestButton(int comNo, int penID, int keyNo, int side, int offX, int offY, int p1, int p2) {
    // Key reports from another board are ignored. Only a pen report, through GetTestPoint, makes
    // the page change boards.
    if (gui_WidgetType != 2 || !m_test || comNo != g_nTestComNo) return;
    if (side == 0)
        m_test->drawLeftKeyImage(penID, keyNo, offX, offY, p1, p2);
    else if (side == 1)
        m_test->drawRightKeyImage(penID, keyNo, offX, offY, p1, p2);
    else if (side == 2)
        m_test->drawLevelKeyImage(penID, keyNo, offX, offY, p1, p2);
}

// The port matters only to the test page; an open calibration or hotkey page resets its samples
// whichever board reports. The composite page gets no pen-up.
void CalibrationPages::PenLeftBoard(int comNo) {
    if (gui_WidgetType == 1 && m_calibrate)
        m_calibrate->ResetEffectivePoints();
    else if (gui_WidgetType == 3 && m_hotkey)
        m_hotkey->ResetEffectivePoints();
    else if (gui_WidgetType == 2 && m_test && comNo == g_nTestComNo)
        m_test->PenLeft();
}

void CalibrationPages::QuitCalibrate(int) {
    if (gui_WidgetType == 1 && m_calibrate)
        m_calibrate->SetEscape();
    else if (gui_WidgetType == 3 && m_hotkey)
        m_hotkey->SetEscape();
    else if (gui_WidgetType == 4 && m_composite)
        m_composite->SetEscape();
}

void CalibrationPages::BoardDisconnectd(int comNo) {
    // The port is compared so that losing some other board does not disturb the page.
    if (gui_WidgetType == 1 && m_calibrate && m_calibrate->comNo() == comNo) m_calibrate->SetBoardConnected(0);
    if (gui_WidgetType == 4 && m_composite && m_composite->comNo() == comNo) m_composite->SetBoardConnected(0);
}
