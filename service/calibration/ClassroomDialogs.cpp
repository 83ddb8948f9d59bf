/*
 * Provides the dialogs that store a board's calibration under one of eight classroom slots, put a
 * stored one back, and send a typed hotkey. Saving copies the points from the pool into
 * g_stBoardCalInfo and the user config file. Setting goes the other way, from that table into the
 * pool, and then into the board's own calibration record in memory and on file. Both work on board
 * slot g_nClassRoomSeq, and both add their controls to the frame that ClassroomDialog builds.
 */
#include "service/calibration/ClassroomDialogs.h"

#include "service/calibration/CalibrationState.h"
#include "service/pen/Pub.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/CalibrateInfo.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cstring>

using namespace kp::calibration;

namespace {

void dlgLog(const char* tag, int level, const char* fmt, auto... v) {
    WriteDebugLog(LOG_CHANNEL_GUI, tag, level, fmt, v...);
}

QString slotName(int i) {
    const BOARDCALINFO& r = g_stBoardCalInfo[i];
    // The length is bounded by the array, so a name that fills it without a closing zero is still
    // read correctly.
    return QString::fromLocal8Bit(r.SN, int(strnlen(r.SN, sizeof r.SN)));
}

QByteArray cfgPath() { return UserCfgFilePath().toLocal8Bit(); }

} // namespace

// --- the common frame ----------------------------------------------------------

ClassroomDialog::ClassroomDialog(int titleId, QWidget* parent) : QDialog(parent) {
    setWindowTitle(ShellText(titleId));
    setWindowFlags(Qt::WindowCloseButtonHint);
    m_statusTimer.setSingleShot(true);
    connect(&m_statusTimer, &QTimer::timeout, this, &ClassroomDialog::ClearStatusText);
    auto* box = new QGroupBox(this);
    auto* column = new QVBoxLayout(box);
    for (int i = 0; i < 8; ++i) {
        m_buttons[i] = new QRadioButton(slotName(i), box);
        column->addWidget(m_buttons[i]);
        connect(m_buttons[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // A change of choice toggles two buttons, the one released and the one chosen; only
            // the chosen one is reported. Nothing is checked while this constructor runs, so
            // slotChosen is first called when the derived dialog is under construction or in use.
            if (on) slotChosen(i);
        });
    }
    auto* bar = new QStatusBar(this);
    m_status = new QLabel(bar);
    bar->addWidget(m_status, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(box);
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addLayout(left);
    // This row must stay the first item of the top layout: SaveCalDlg and SetCalDlg fetch it with
    // itemAt(0) and cast it to QHBoxLayout to add their right-hand column.
    top->addLayout(row);
    top->addWidget(bar);
}

QString ClassroomDialog::statusText() const { return m_status->text(); }

void ClassroomDialog::ClearStatusText() { m_status->clear(); }

void ClassroomDialog::setStatus(int textId, int clearAfterMs) {
    m_status->setText(ShellText(textId));
    // Without a positive time the text stays until something else clears it. A timer already
    // running is not stopped here.
    if (clearAfterMs > 0) m_statusTimer.start(clearAfterMs);
}

void ClassroomDialog::closeEvent(QCloseEvent* event) {
    event->accept();
    // The flag is cleared before the callback, so onClosed already finds no classroom dialog
    // marked as open.
    g_nClassDlgOpen = 0;
    if (onClosed) onClosed();
}

void ClassroomDialog::keyPressEvent(QKeyEvent* event) {
    // Escape is turned into close() so that closeEvent runs and releases g_nClassDlgOpen, instead
    // of relying on QDialog's own reject().
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- save ------------------------------------------------------------------------

SaveCalDlg::SaveCalDlg(QWidget* parent) : ClassroomDialog(493, parent) {
    auto* row = static_cast<QHBoxLayout*>(layout()->itemAt(0)->layout());
    auto* right = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(ShellText(496), this));
    m_name = new QLineEdit(this);
    // The limit counts characters, not bytes: sixteen characters of two bytes each already need 32
    // bytes, which is why DealWithSave tests the converted name again.
    m_name->setMaxLength(30);
    nameRow->addWidget(m_name);
    auto* save = new QPushButton(ShellText(478), this);
    auto* closeButton = new QPushButton(ShellText(587), this);
    right->addStretch();
    right->addLayout(nameRow);
    right->addStretch();
    right->addWidget(save);
    right->addWidget(closeButton);
    right->addStretch();
    row->addLayout(right);
    connect(save, &QPushButton::clicked, this, &SaveCalDlg::DealWithSave);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // Checking the button calls slotChosen(0), which writes to m_name, so this has to follow the
    // creation of the name field.
    m_buttons[0]->setChecked(true);
}

void SaveCalDlg::slotChosen(int i) {
    m_slot = i;
    // The stored name replaces whatever was typed for the slot chosen before.
    m_name->setText(slotName(i));
}

// Returns 0 when saved and -1 when refused. The name and the board slot are both tested before the
// first write, so a refusal leaves the table and the file as they were.
int SaveCalDlg::DealWithSave() {
    const char* tag = "SaveCalDlg::DealWithSave";
    ClearStatusText();
    // A refused name starts a five-second timer. Left running, it would wipe the success message
    // of a save made within that time.
    m_statusTimer.stop();
    const QString name = m_name->text();
    const int seq = g_nClassRoomSeq;
    BOARDCALINFO& slot = g_stBoardCalInfo[m_slot];
    // A name the slot cannot hold whole (31 bytes in the local code page) is
    // refused as an empty one is: a cut name would no longer be the teacher's.
    char sn[KP_CALINFO_SN] = {};
    if (name.isEmpty() || m_slot < 0 || !CopyConfigText(sn, sizeof sn, name, "Class/name", tag, false)) {
        setStatus(502, 5000);
        return -1;
    }
    if (seq < 0 || seq >= KP_POOL_SLOTS) {
        dlgLog(tag, 3, "no board slot %d", seq);
        return -1;
    }
    m_buttons[m_slot]->setText(name);
    // The buffer started out all zero, so copying it whole also removes the tail of a longer
    // earlier name.
    std::memcpy(slot.SN, sn, sizeof slot.SN);
    const QByteArray path = cfgPath();
    // Groups on file count from 1: slot 0 is written as Class1/name, Class1/px0, Class1/py0 and so
    // on.
    const QByteArray g = "Class" + QByteArray::number(m_slot + 1);
    ChangeConfigInfo((g + "/name").constData(), name, path.constData());
    const CALIBRATEINFO& cal = CalPub().pool().CalInfo[seq];
    for (int i = 0; i < KP_CALINFO_POINTS; ++i) {
        slot.points[i] = CALPOINT{cal.points[i].x, cal.points[i].y};
        ChangeConfigInfo((g + "/px" + QByteArray::number(i)).constData(), slot.points[i].x, path.constData());
        ChangeConfigInfo((g + "/py" + QByteArray::number(i)).constData(), slot.points[i].y, path.constData());
    }
    // This mark is what makes SetCalDlg show the slot; it is set once the points are in place.
    slot.hasCal = 1;
    setStatus(479);
    return 0;
}

// --- set ------------------------------------------------------------------------

SetCalDlg::SetCalDlg(QWidget* parent) : ClassroomDialog(494, parent) {
    auto* row = static_cast<QHBoxLayout*>(layout()->itemAt(0)->layout());
    auto* right = new QVBoxLayout;
    m_set = new QPushButton(ShellText(503), this);
    auto* closeButton = new QPushButton(ShellText(587), this);
    right->addStretch();
    right->addWidget(m_set);
    right->addWidget(closeButton);
    right->addStretch();
    row->addLayout(right);
    connect(m_set, &QPushButton::clicked, this, &SetCalDlg::DealWithSet);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    bool any = false;
    for (int i = 0; i < 8; ++i) {
        // Slots without a calibration are hidden, so they cannot be chosen. When none has one, the
        // set button is disabled and the message stays, as it is given no clearing time.
        const bool has = g_stBoardCalInfo[i].hasCal == 1;
        m_buttons[i]->setVisible(has);
        any |= has;
    }
    if (!any) {
        m_set->setEnabled(false);
        setStatus(504);
    }
}

int SetCalDlg::DealWithSet() {
    ClearStatusText();
    // A negative slot means that no choice has been made.
    if (m_slot < 0) return -1;
    POINT pts[KP_CAL_POINTS];
    for (int i = 0; i < KP_CAL_POINTS; ++i)
        pts[i] = POINT{g_stBoardCalInfo[m_slot].points[i].x, g_stBoardCalInfo[m_slot].points[i].y};
    // The pool goes first because it can refuse the points; the record and the file are touched
    // only after it has answered 0.
    if (CalPub().pool().SetCalInfo(g_nClassRoomSeq, KP_CAL_POINTS, pts) != 0) {
        // The pool refused the points: the board keeps its calibration and
        // its stored record stays as it was.
        dlgLog("SetCalDlg::DealWithSet", 3, "classroom slot %d gives no mapping for board slot %d", m_slot + 1,
               g_nClassRoomSeq);
        return -1;
    }
    const QByteArray path = cfgPath();
    SaveCalToFile(path.constData());
    setStatus(498);
    return 0;
}

// Copies the chosen classroom points into the calibration record that belongs to the board. It
// runs after the pool has taken the points, and an early return here leaves that mapping in force
// without storing it.
void SetCalDlg::SaveCalToFile(const char* path) {
    const char* tag = "SetCalDlg::SaveCalToFile";
    if (!path) {
        dlgLog(tag, 0, "szConfigFilePath == NULL");
        return;
    }
    dlgLog(tag, 6, "server.dat file full path == %s", path);
    if (m_slot < 0 || g_nClassRoomSeq < 0 || g_nClassRoomSeq >= KP_POOL_SLOTS) return;
    CConnectPool& pool = CalPub().pool();
    const CONNECTINFO con = pool.ConInfo[g_nClassRoomSeq];
    // The record number comes from the board's connection data and need not equal its pool slot.
    const int rec = pool.GetCalibrateSeq(con);
    dlgLog(tag, 6, "   GetCalibrateSeq() = %d", rec);
    if (rec == -1) {
        dlgLog(tag, 3, "GetCalibrateSeq error!!!");
        return;
    }
    // The record in memory takes the points as well: every later write of the
    // records (quit, the next calibration) and the board's next connection
    // read them from there.
    const QByteArray g = "PointInfo" + QByteArray::number(rec);
    for (int i = 0; i < KP_CALINFO_POINTS; ++i) {
        g_pCalibratePoints[rec][i] = g_stBoardCalInfo[m_slot].points[i];
        ChangeConfigInfo((g + "/px" + QByteArray::number(i)).constData(), g_stBoardCalInfo[m_slot].points[i].x, path);
        ChangeConfigInfo((g + "/py" + QByteArray::number(i)).constData(), g_stBoardCalInfo[m_slot].points[i].y, path);
    }
}

// --- simulated hotkey -------------------------------------------------------------

SimulateHotkey::SimulateHotkey(std::function<void(int, int)> press, QWidget* parent)
    : QDialog(parent), m_press(std::move(press)) {
    setFixedSize(650, 600);
    // Each start of a single-shot timer replaces the pending one, so the wait counts from the
    // latest send.
    m_statusTimer.setSingleShot(true);
    connect(&m_statusTimer, &QTimer::timeout, this, &SimulateHotkey::ClearStatusText);
    auto* column = new QVBoxLayout;
    auto* r1 = new QHBoxLayout;
    auto* l1 = new QLabel(ShellText(485), this);
    l1->setFixedWidth(50);
    m_solution = new QLineEdit(this);
    r1->addWidget(l1);
    r1->addWidget(m_solution);
    auto* r2 = new QHBoxLayout;
    auto* l2 = new QLabel(ShellText(486), this);
    l2->setFixedWidth(50);
    m_key = new QLineEdit(this);
    r2->addWidget(l2);
    r2->addWidget(m_key);
    column->addStretch();
    column->addLayout(r1);
    column->addStretch();
    column->addLayout(r2);
    column->addStretch();
    auto* buttons = new QVBoxLayout;
    auto* send = new QPushButton(ShellText(484), this);
    auto* quit = new QPushButton(ShellText(137), this);
    send->setFixedHeight(40);
    quit->setFixedHeight(40);
    buttons->addStretch();
    buttons->addWidget(send);
    buttons->addWidget(quit);
    buttons->addStretch();
    auto* row = new QHBoxLayout;
    row->addLayout(column);
    row->addStretch();
    row->addLayout(buttons);
    auto* bar = new QStatusBar(this);
    m_status = new QLabel(bar);
    bar->addWidget(m_status, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(row);
    top->addWidget(bar);
    connect(send, &QPushButton::clicked, this, &SimulateHotkey::DealWithSend);
    connect(quit, &QPushButton::clicked, this, &SimulateHotkey::DealWithQuit);
    m_solution->setFocus();
}

QString SimulateHotkey::statusText() const { return m_status->text(); }

// Sends only when both fields hold whole decimal numbers. An empty field or other text fails
// toInt, and the method returns -1 with nothing sent and the status unchanged. The range is not
// tested, so a negative number is passed on too.
int SimulateHotkey::DealWithSend() {
    const char* tag = "SimulateHotkey::DealWithSend";
    bool ok = false;
    const int solution = m_solution->text().toInt(&ok, 10);
    if (!ok) {
        dlgLog(tag, 3, "leHotkeySolution->text().toInt(&bIsOk) error!!");
        return -1;
    }
    const int key = m_key->text().toInt(&ok, 10);
    if (!ok) {
        dlgLog(tag, 6, "leKeyNo->text().toInt(&bIsOk) error!!");
        return -1;
    }
    dlgLog(tag, 6, "SimulateKeyPress nSolutionID == %d, nKeyNo == %d", solution, key);
    // The press function may be empty, and calling an empty std::function would throw.
    if (m_press) m_press(solution, key);
    m_status->setText(ShellText(488));
    m_statusTimer.start(5000);
    return 0;
}

void SimulateHotkey::DealWithQuit() { close(); }

// Empties both number fields along with the message, which happens five seconds after the last
// send.
void SimulateHotkey::ClearStatusText() {
    m_statusTimer.stop();
    m_status->clear();
    m_solution->clear();
    m_key->clear();
}

void SimulateHotkey::closeEvent(QCloseEvent* event) {
    event->accept();
    // Releases the flag that OpenSetScreen tests; while it is set, that page refuses to open.
    g_nPageOpen = 0;
}

void SimulateHotkey::keyPressEvent(QKeyEvent* event) {
    // Escape takes the same way out as the quit button, so closeEvent also runs here and
    // g_nPageOpen is released.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
