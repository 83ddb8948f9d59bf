/*
 * Shows the connected boards in a dialog, one row each, where the user assigns a screen and starts
 * a calibration in one of three modes. OnInitDialog builds the rows from the pool and applies
 * remembered screen choices. Button and combo box handlers carry the pool slot number, and that
 * number finds the row again later. A changed choice goes to the board's screen parameters and to
 * the record in g_stBoardScr with the same serial number, while calibration and the two class
 * dialogs are handed over through shared globals.
 */
#include "service/calibration/SetScreen.h"

#include "service/calibration/Calibrate.h"
#include "service/calibration/CalibrationPages.h"
#include "service/calibration/CalibrationState.h"
#include "service/calibration/ClassroomDialogs.h"
#include "service/pen/Pub.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/CalibrateInfo.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstring>

using namespace kp::calibration;

namespace {

void scrLog(const char* tag, int level, const char* fmt, auto... v) {
    WriteDebugLog(LOG_CHANNEL_GUI, tag, level, fmt, v...);
}

// The length is bounded by both the array and kSerialNumberChars, so a serial that fills its field
// without a terminating zero is not read past its end.
QString serialOf(const CONNECTINFO& c) {
    return QString::fromLocal8Bit(c.SN, int(strnlen(c.SN, std::min<size_t>(sizeof c.SN, kSerialNumberChars))));
}

QString recordSerial(const BOARDPOSINFO& r) { return QString::fromLocal8Bit(r.SN, int(strnlen(r.SN, sizeof r.SN))); }

} // namespace

SetScreen::SetScreen(QWidget* parent) : QDialog(parent) { GetMainScreenSize(); }

// Run it once per dialog: a second call would append the rows again and try to install another
// layout.
void SetScreen::OnInitDialog() {
    const char* tag = "SetScreen::OnInitDialog";
    gui_WidgetType = 1;
    setWindowTitle(ShellText(108));
    setMinimumSize(300, 500);
    Pub& pub = CalPub();
    CConnectPool& pool = pub.pool();
    auto* boards = new QGroupBox(this);
    auto* boardColumn = new QVBoxLayout(boards);
    auto* modes = new QGroupBox(this);
    modes->setFixedWidth(100);
    auto* modeColumn = new QVBoxLayout(modes);
    auto* closeButton = new QPushButton(ShellText(206), modes);
    closeButton->setFixedWidth(80);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    modeColumn->addWidget(closeButton);
    modeColumn->addStretch();
    // An out-of-range gui_seqNo falls back to slot 0. The slot only decides which text the normal
    // mode's button gets.
    const int cur = gui_seqNo >= 0 && gui_seqNo < KP_POOL_SLOTS ? gui_seqNo : 0;
    m_mode[CAL_FOURCORNER] = new QRadioButton(ShellText(526), modes);
    m_mode[CAL_NORMAL] = new QRadioButton(ShellText(pool.ConInfo[cur].boardType == 3 ? 528 : 527), modes);
    m_mode[CAL_TWENTYONE] = new QRadioButton(ShellText(529), modes);
    for (int m : {CAL_FOURCORNER, CAL_NORMAL, CAL_TWENTYONE})
        modeColumn->addWidget(m_mode[m]);
    // Radio buttons under one parent exclude each other, so with this default one mode is checked
    // from the start, which CalibrateDialog relies on.
    m_mode[CAL_NORMAL]->setChecked(true);
    modeColumn->addStretch();

    scrLog(tag, 6, "SetScreen::OnInitDialog:g_cPool.m_nTotalNum(%d)!!!!", pool.TotalNum());
    const QSize main = PrimaryScreenSize(), sub = SecondaryScreenSize();
    const QPoint subAt = SecondaryScreenOrigin();
    m_mainText = QString::asprintf("Main Screen %4d, %4d", main.width(), main.height());
    m_subText = QString::asprintf("Sub Screen %4d, %4d", sub.width(), sub.height());
    // Both conditions are needed: a second screen that reports an empty size is not offered in the
    // combo boxes.
    const bool twoScreens = g_nScreenNum > 1 && !sub.isEmpty();
    for (int k = 0; k < pool.TotalNum(); ++k) {
        // k counts the connected boards, while seq is the pool slot that the handlers and ConInfo
        // use. If a lookup fails the list ends there, keeping the rows already built.
        const int seq = pool.GetValidSeq(k);
        if (seq < 0) {
            scrLog(tag, 3, "GetValidSeq failed, return -1");
            break;
        }
        const CONNECTINFO& con = pool.ConInfo[seq];
        char driver[256] = {}, firmware[256] = {}, description[256] = {}, serial[256] = {};
        pool.GetBoardDescription(seq, driver, firmware, description, serial);
        Row row;
        row.seq = seq;
        row.label = new QLabel(QString::fromLocal8Bit(description).left(50) + QString::fromLocal8Bit(firmware), boards);
        row.screen = new QComboBox(boards);
        row.screen->addItem(m_mainText);
        if (twoScreens) row.screen->addItem(m_subText);
        row.calibrate = new QPushButton(ShellText(586), boards);
        const QString sn = serialOf(con);
        scrLog(tag, 6, "  g_cPool.ConInfo[%d].SN == %s", seq, sn.toLocal8Bit().constData());
        // g_stBoardScr is used for two boards only, so later rows get no remembered screen and
        // start on the main one.
        if (k < 2) {
            BOARDPOSINFO& rec = g_stBoardScr[k];
            // An empty record is claimed for this board and set to the main screen.
            if (rec.SN[0] == 0) {
                scrLog(tag, 6, "  Initial g_stBoardScr!!");
                CopyConfigText(rec.SN, sizeof rec.SN, sn, "BoardScreen/SN", tag, true);
                rec.position = 1;
                pub.SetScreenParm(con.comNo, main.width(), main.height(), 0, 0);
            } else if (recordSerial(rec) == sn) {
                // A board remembered on the second screen is put on the main one while only one
                // screen is present. Its record keeps the old position, so the choice applies
                // again when the dialog is next built with two screens.
                if (rec.position == 1 || !twoScreens) {
                    scrLog(tag, 6, "  call Pub_SetScreenParm to set the Screen to MainScreen");
                    pub.SetScreenParm(con.comNo, main.width(), main.height(), 0, 0);
                } else {
                    scrLog(tag, 6, "  call Pub_SetScreenParm to set the Screen to SubScreen");
                    pub.SetScreenParm(con.comNo, sub.width(), sub.height(), subAt.x(), subAt.y());
                    row.screen->setCurrentIndex(1);
                }
            }
        }
        // The handlers capture the slot number by value, not the row, because row is a local that
        // is copied into m_rows at the end of each pass.
        connect(row.calibrate, &QPushButton::clicked, this, [this, seq] { CalibrateDialog(seq); });
        // Connected only after the remembered index is set above; otherwise restoring it would
        // already run SelectScreen and change g_nClassRoomSeq.
        connect(row.screen, &QComboBox::currentIndexChanged, this, [this, seq](int) { SelectScreen(seq); });
        auto* line = new QHBoxLayout;
        line->addWidget(row.screen);
        line->addWidget(row.calibrate);
        if (con.needSaveAndSet == 1) {
            row.save = new QPushButton(ShellText(493), boards);
            row.set = new QPushButton(ShellText(494), boards);
            connect(row.save, &QPushButton::clicked, this, [this, seq] { SaveDialog(seq); });
            connect(row.set, &QPushButton::clicked, this, [this, seq] { SetDialog(seq); });
            line->addWidget(row.save);
            line->addWidget(row.set);
        }
        boardColumn->addWidget(row.label);
        boardColumn->addLayout(line);
        m_rows.append(row);
    }
    boardColumn->addStretch();
    for (int b = 0; b < 2; ++b)
        scrLog(tag, 6, "  g_stBoardScr[%d].SN :%s, position:%d", b, g_stBoardScr[b].SN, g_stBoardScr[b].position);
    auto* top = new QHBoxLayout(this);
    top->addWidget(boards, 1);
    top->addWidget(modes);
    setWindowFlags(Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(650, 500);
}

// Returns null for a slot without a row. The pointer leads into m_rows and holds only as long as
// that list is not changed.
const SetScreen::Row* SetScreen::rowOf(int seq) const {
    for (const Row& r : m_rows)
        if (r.seq == seq) return &r;
    return nullptr;
}

bool SetScreen::onSubScreen(int seq) const {
    const Row* r = rowOf(seq);
    // Anything other than the main screen's text counts as the second screen; an unknown slot
    // counts as the main one.
    return r && r->screen->currentText() != m_mainText;
}

// Sends size and origin to the board and sets the global screen flag, but leaves g_stBoardScr
// alone. The slot indexes ConInfo directly, so callers must pass a valid one.
void SetScreen::applyScreen(int seq, bool sub) {
    Pub& pub = CalPub();
    const int comNo = pub.pool().ConInfo[seq].comNo;
    g_gui_bIsSubScreen = sub ? 1 : 0;
    if (!sub) {
        const QSize main = PrimaryScreenSize();
        pub.SetScreenParm(comNo, main.width(), main.height(), 0, 0);
    } else {
        const QSize s = SecondaryScreenSize();
        const QPoint at = SecondaryScreenOrigin();
        pub.SetScreenParm(comNo, s.width(), s.height(), at.x(), at.y());
    }
}

// Applies the row's current choice and remembers it, as 1 for the main screen and 2 for the
// second. Records are matched by serial number, not by slot, so a board may sit in another slot
// later and still find its choice.
void SetScreen::SetScreenParam(int seq) {
    if (!rowOf(seq)) return;
    const bool sub = onSubScreen(seq);
    scrLog("SetScreenParam", 6,
           sub ? "SubScreen Set CalibrateInfo:seqNo(%d)" : "  MainScreen Set CalibrateInfo:seqNo(%d)", seq);
    applyScreen(seq, sub);
    const QString sn = serialOf(CalPub().pool().ConInfo[seq]);
    for (int b = 0; b < 2; ++b)
        if (recordSerial(g_stBoardScr[b]) == sn) g_stBoardScr[b].position = sub ? 2 : 1;
}

void SetScreen::SelectScreen(int seq) {
    g_nClassRoomSeq = seq;
    SetScreenParam(seq);
}

// Asks the board to start first; a result of 1 means it cannot, and no page is opened, though
// gui_seqNo already names the new slot. Screen, mode and position are set before CreateCalibrate
// so that they are in place when the page is made. The screen is applied without rewriting the
// remembered choice.
void SetScreen::CalibrateDialog(int seq) {
    m_currentRow = seq;
    gui_seqNo = seq;
    Pub& pub = CalPub();
    if (pub.StartCalibrate(pub.pool().ConInfo[seq].comNo) == 1) {
        scrLog("CalibrateDialog", 3, "Pub_StartCalibrate(),return 1,can't begin Calibrate");
        return;
    }
    applyScreen(seq, onSubScreen(seq));
    for (int m : {CAL_NORMAL, CAL_TWENTYONE, CAL_FOURCORNER})
        if (m_mode[m]->isChecked()) g_nCalibrateMode = m;
    g_gui_nBoardPosition = 0;
    CalibrationPages::instance().CreateCalibrate(seq);
}

void SetScreen::SaveDialog(int seq) {
    hide();
    g_nClassRoomSeq = seq;
    if (g_nClassDlgOpen) return;
    // The flag is shared with SetDialog, so only one of the two dialogs is opened at a time.
    g_nClassDlgOpen = 1;
    auto* dlg = new SaveCalDlg;
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // The callback holds this, so the SetScreen object must still exist when the dialog closes.
    // The dialog has no parent and deletes itself on closing.
    dlg->onClosed = [this] { show(); };
    dlg->show();
}

void SetScreen::SetDialog(int seq) {
    hide();
    g_nClassRoomSeq = seq;
    if (g_nClassDlgOpen) return;
    // Unlike SaveDialog, this sends the row's screen choice to the board before the dialog opens.
    SetScreenParam(seq);
    g_nClassDlgOpen = 1;
    auto* dlg = new SetCalDlg;
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->onClosed = [this] { show(); };
    dlg->show();
}

void SetScreen::closeEvent(QCloseEvent* event) {
    event->accept();
    g_nPageOpen = 0;
    // The type is reset only if it is still this dialog's own value and no calibration page
    // exists; otherwise closing here would wipe the value another page has set.
    if (gui_WidgetType == 1 && !CalibrationPages::instance().calibratePage()) gui_WidgetType = -1;
}
