/*
 * Runs the multi-IR signal test from one window: it starts the device, settles which model is
 * under test, shows the signal views and opens the fault, sender and line-test windows. A start
 * takes three steps through the event loop: DealWithStart arms a short timer, StartTest talks to
 * the device and checks the model, and ShowImage turns the display on once the first data has had
 * time to arrive. m_starting covers the time up to ShowImage and m_running the time after it; the
 * connection poll and closeEvent go by these two. The chosen model is kept in the global
 * g_stCurMultiIRInfo. Device access goes through the functions in m_dev, most of which are tested
 * before the call so that they may be left empty.
 */
#include "service/diagnostics/multiir/MultiIRTest.h"

#include "service/diagnostics/DiagnosticPages.h"
#include "service/device/HIDRequests.h"
#include "service/diagnostics/DiagnosticTexts.h"
#include "service/device/ir/IRBoardTests.h"
#include "service/device/ir/PCBDesign.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cstring>

namespace {


QPushButton* button(QWidget* parent, int textId, const char* name) {
    auto* b = new QPushButton(ShellText(textId), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(120, 50);
    return b;
}

// A width of 0 leaves the label at its natural size.
QLabel* label(QWidget* parent, const QString& text, const char* name, int width = 0) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    if (width) l->setFixedWidth(width);
    return l;
}

// The start value is clamped, so a stored setting outside the range opens at the nearest limit: a
// difference of 50 percent shows as 30. The stored setting itself changes only when the slider is
// moved.
QSlider* slider(QWidget* parent, const char* name, int lo, int hi, int value) {
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setFixedWidth(120);
    s->setRange(lo, hi);
    s->setValue(std::clamp(value, lo, hi));
    return s;
}

QLineEdit* edit(QWidget* parent, const char* name, const QString& text) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(60);
    e->setReadOnly(true);
    return e;
}

} // namespace

// Binds the page to the real device calls and the PCB design table. restartService is not bound
// here.
MultiIRDevice RealMultiIRDevice() {
    MultiIRDevice d;
    d.start = [](int interval, IRMULTTESTINFO* info) { return IRMULTDeviceTest_Start(interval, info); };
    d.stop = [] { return IRMULTDeviceTest_Stop(); };
    d.refresh = [] { IRMULTDeviceTest_Refresh(); };
    d.connStatus = [] {
        // Starts at 0 so that a call that writes nothing reads as state 0.
        int32_t s = 0;
        IRMULTDeviceTest_GetConnStatus(&s);
        return int(s);
    };
    d.pcbLayout = [](const char* name, irtouch::PCBDESIGNINFO* out) {
        return irtouch::PcbDesignTable().GetParam(name, out);
    };
    d.pcbCount = [] { return irtouch::PcbDesignTable().count(); };
    d.lineStart = [] { return IRMULTDevLineTest_Start(); };
    d.lineStop = [] { return IRMULTDevLineTest_Stop(); };
    d.setLineSink = [](std::function<void(const uint8_t*)> sink) { IRMult_SetLineTestSink(std::move(sink)); };
    return d;
}

MultiIRTest::MultiIRTest(MultiIRDevice device, QWidget* parent) : QWidget(parent), m_dev(std::move(device)) {
    setObjectName(QStringLiteral("MultiIRTest"));
    setWindowTitle(ShellText(545));
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint);
    // Closing this window must not count as closing the application's last window.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_start = button(this, 542, "startButton");
    m_stop = button(this, 548, "stopButton");
    m_detail = button(this, 578, "detailButton");
    m_sndInfo = button(this, 588, "sndInfoButton");
    m_drawLine = button(this, 592, "drawLineButton");
    m_save = button(this, 478, "saveButton");
    m_quit = button(this, 137, "quitButton");
    // Stop, save, detail and sender view stay disabled until ShowImage or the connection poll
    // enables them; Ctrl+S does nothing while its button is disabled.
    m_stop->setEnabled(false);
    m_save->setEnabled(false);
    m_save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    m_detail->setEnabled(false);
    m_sndInfo->setEnabled(false);

    m_board = new QComboBox(this);
    m_board->setObjectName(QStringLiteral("boardBox"));
    m_board->setFixedWidth(260);
    QFont f = QApplication::font();
    f.setPointSize(15);
    m_board->setFont(f);

    m_interval = slider(this, "intervalSlider", 20, 50, 50);
    m_diff = slider(this, "diffSlider", 5, 30, ServerConfig.multiirdiff);
    m_basic = slider(this, "basicSlider", 100, 800, ServerConfig.multiirbasic);
    m_compare = slider(this, "compareSlider", 5, 100, ServerConfig.multiircompare);
    m_intervalEdit = edit(this, "intervalEdit", QStringLiteral("50"));
    // The text comes from the slider and not from ServerConfig, since the slider may have clamped
    // the value.
    m_diffEdit = edit(this, "diffEdit", QString::number(m_diff->value()) + QLatin1Char('%'));
    m_basicEdit = edit(this, "basicEdit", QString::number(m_basic->value()));
    m_compareEdit = edit(this, "compareEdit", QString::number(m_compare->value()) + QLatin1Char('%'));
    m_highCount = edit(this, "highCountEdit", QStringLiteral("0"));
    m_waveHigh = label(this, QString(), "waveHighLabel");
    m_adjacent = label(this, QString(), "adjacentLabel");
    m_tubePos = label(this, QString(), "tubePosLabel");
    m_status = label(this, QString(), "statusLabel");
    // Status texts may carry markup, so plain text put here has to be escaped, as StartTest does
    // with the model check's message.
    m_status->setTextFormat(Qt::RichText);

    m_view = new MultiIRImgWidget(this);
    m_view->setObjectName(QStringLiteral("signalView"));
    m_view->SetDiffPercent(m_diff->value());
    m_view->SetComparePercent(m_compare->value());
    m_view->SetBasicValue(m_basic->value());
    m_view->setRefreshRequest([this] {
        if (m_dev.refresh) m_dev.refresh();
    });
    m_view->setDesktopWidth(diagnostics::DesktopSize().width());
    m_recv = new RecvImgWidget(this);
    m_recv->SetBasicValue(m_basic->value());

    auto* group = new QGroupBox(this);
    group->setFixedHeight(90);
    auto* rows = new QVBoxLayout(group);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(label(this, ShellText(549), "boardLabel", 50));
    row1->addWidget(m_board);
    row1->addStretch();
    auto* row2 = new QHBoxLayout;
    auto sliderGroup = [&](int textId, const char* name, int width, QLineEdit* e, QSlider* s) {
        row2->addWidget(label(this, ShellText(textId), name, width));
        row2->addWidget(e);
        row2->addWidget(s);
        row2->addStretch();
    };
    sliderGroup(550, "intervalLabel", 100, m_intervalEdit, m_interval);
    sliderGroup(571, "diffLabel", 0, m_diffEdit, m_diff);
    sliderGroup(577, "basicLabel", 0, m_basicEdit, m_basic);
    sliderGroup(589, "compareLabel", 0, m_compareEdit, m_compare);
    auto* row3 = new QHBoxLayout;
    row3->addWidget(label(this, ShellText(697), "highCountLabel"));
    row3->addWidget(m_highCount);
    row3->addStretch();
    row3->addWidget(m_waveHigh);
    row3->addWidget(m_adjacent);
    row3->addStretch();
    row3->addWidget(m_tubePos);
    row3->addStretch();
    rows->addLayout(row1);
    rows->addLayout(row2);
    rows->addLayout(row3);

    auto* views = new QHBoxLayout;
    views->addWidget(m_view);
    views->addStretch();
    views->addWidget(m_recv);
    views->addStretch();
    auto* buttons = new QHBoxLayout;
    const QList<QPushButton*> all{m_start, m_stop, m_detail, m_sndInfo, m_drawLine, m_save, m_quit};
    for (int i = 0; i < all.size(); ++i) {
        if (i) buttons->addStretch();
        buttons->addWidget(all[i]);
    }
    auto* status = new QStatusBar(this);
    status->setFixedHeight(50);
    status->setSizeGripEnabled(false);
    status->addWidget(m_status, 1);

    auto* top = new QVBoxLayout(this);
    top->addWidget(group);
    top->addLayout(views, 1);
    top->addLayout(buttons);
    top->addWidget(status);

    const QSize desk = diagnostics::DesktopSize();
    setFixedSize(desk.width(), std::max(200, desk.height() - 50));

    m_startTimer.setSingleShot(true);
    m_showImageTimer.setSingleShot(true);
    // The box is filled before its signal is connected: the first item added to an empty box
    // becomes current, which would otherwise run ResetBrdInfo during construction.
    FillBoardBox();
    connect(&m_startTimer, &QTimer::timeout, this, &MultiIRTest::StartTest);
    connect(&m_showImageTimer, &QTimer::timeout, this, &MultiIRTest::ShowImage);
    connect(&m_checkConnectTimer, &QTimer::timeout, this, &MultiIRTest::SetConnectStatus);
    connect(m_start, &QPushButton::clicked, this, &MultiIRTest::DealWithStart);
    connect(m_stop, &QPushButton::clicked, this, &MultiIRTest::DealWithStop);
    connect(m_save, &QPushButton::clicked, this, &MultiIRTest::DealWithSave);
    connect(m_detail, &QPushButton::clicked, this, &MultiIRTest::DealWithDetail);
    connect(m_sndInfo, &QPushButton::clicked, this, &MultiIRTest::DealWithSndInfo);
    connect(m_drawLine, &QPushButton::clicked, this, &MultiIRTest::DealWithDrawLine);
    connect(m_quit, &QPushButton::clicked, this, &MultiIRTest::DealWithQuit);
    connect(m_board, &QComboBox::currentIndexChanged, this, &MultiIRTest::ResetBrdInfo);
    connect(m_interval, &QSlider::valueChanged, this, &MultiIRTest::SetIntervalLineEditValue);
    connect(m_diff, &QSlider::valueChanged, this, &MultiIRTest::SetDiffPercentLineEditValue);
    connect(m_basic, &QSlider::valueChanged, this, &MultiIRTest::SetBaicValueLineEditValue);
    connect(m_compare, &QSlider::valueChanged, this, &MultiIRTest::SetComparePercentLineEditValue);
}

MultiIRTest::~MultiIRTest() {
    // The line window has no parent, so it is deleted here. The sink is removed first so that no
    // further report is sent to it, and the window goes while m_dev still exists, because its
    // callback uses this page.
    if (m_lineWin) {
        if (m_dev.setLineSink) m_dev.setLineSink({});
        m_lineWin->close();
        delete m_lineWin.data();
    }
    m_checkConnectTimer.stop();
    m_startTimer.stop();
    m_showImageTimer.stop();
}

// Entry 0 stands for automatic detection, so record i of the table sits at index i + 1. StartTest
// relies on both.
void MultiIRTest::FillBoardBox() {
    m_board->addItem(ShellText(693));
    for (int i = 0; i < g_nMultiIRInfoNum && i < KP_MULTIIR_RECORDS; ++i)
        m_board->addItem(QString::fromLocal8Bit(g_stMultiIRInfo[i].subtype));
}

void MultiIRTest::SetStartButtonEnabled(bool on) { m_start->setEnabled(on); }
void MultiIRTest::SetBoardBoxEnabled(bool on) { m_board->setEnabled(on); }
void MultiIRTest::FocusStartButton() { m_start->setFocus(); }
// The constructor only connects this timer; the poll does not run until this is called, and then
// repeats until the page closes.
void MultiIRTest::StartCheckConnectTimer(int ms) {
    diagnostics::GuiLog("MultiIRTest::StartCheckConnectTimer", 6, "  start checkConnectTimer, %d ms", ms);
    m_checkConnectTimer.start(ms);
}
void MultiIRTest::SetViewRecv(int r) { m_view->SetSelectedRecv(r); }
void MultiIRTest::SetViewMode(int mode) { m_view->SetViewMode(mode); }
void MultiIRTest::SetTubePosText(const QString& text) { m_tubePos->setText(text); }
void MultiIRTest::GetViewRecvTubePos(QString& text) const { m_view->GetRecvTubePos(text); }
void MultiIRTest::SetRecvViewVisible(bool on) { m_recv->setVisible(on); }
void MultiIRTest::SetHighRecvCount(const QString& text) { m_highCount->setText(text); }
void MultiIRTest::SetWaveHighWarning(const QString& text) { m_waveHigh->setText(text); }
void MultiIRTest::SetAdjacentDiffWarning(const QString& text) { m_adjacent->setText(text); }
QString MultiIRTest::statusText() const { return m_status->text(); }
void MultiIRTest::setStatus(const QString& text) { m_status->setText(text); }

// The device start is put off by a timer so that the event loop runs first and can paint the
// disabled button and the cleared status. m_starting is set already, which keeps ResetBrdInfo from
// enabling the button in between.
int MultiIRTest::DealWithStart() {
    m_start->setEnabled(false);
    m_starting = true;
    diagnostics::GuiLog("MultiIRTest::DealWithStart", 6, "  start startTimer");
    m_startTimer.start(1);
    setStatus(QString());
    return 0;
}

// Takes back what DealWithStart set when the device did not start, so there is no test to stop
// here. The -1 is passed on as StartTest's result.
int MultiIRTest::failStart(int textId) {
    m_start->setEnabled(true);
    m_starting = false;
    m_view->SetRunning(0);
    m_recv->SetRunning(0);
    m_running = false;
    setStatus(ShellText(textId));
    return -1;
}

void MultiIRTest::stopDeviceTest() {
    diagnostics::GuiLog("MultiIRTest::StartTest", 6, "  call Com Interface to stop MULTI IR Test !!");
    if (m_dev.stop) m_dev.stop();
    diagnostics::GuiLog("MultiIRTest::StartTest", 6, "  Stop MULTI IR Test OK!!");
}

// Each refusal after the device has started must also stop it and clear m_starting; otherwise
// closeEvent would still take a start to be under way.
int MultiIRTest::StartTest() {
    const char* tag = "MultiIRTest::StartTest";
    if (m_startTimer.isActive()) m_startTimer.stop();
    const int interval = m_interval->value();
    diagnostics::GuiLog(tag, 6, "  Interval time:%d ms", interval);
    std::memset(m_subType, 0, sizeof m_subType);
    const bool byHand = m_board->currentIndex() != 0;
    if (byHand) {
        // The name is cut to 19 bytes and copied over a zeroed buffer, which supplies the
        // terminator.
        const QByteArray name = m_board->currentText().toLocal8Bit().left(19);
        std::memcpy(m_subType, name.constData(), size_t(name.size()));
    }
    m_info = IRMULTTESTINFO{};
    diagnostics::GuiLog(tag, 6, "  call Com Interface to Start MULTI IR TEST !!m_pcSubType == %s", m_subType);
    // A device without a start function is handled like a failed start. Only 1 and -1 count as
    // failures.
    const int rc = m_dev.start ? m_dev.start(interval, &m_info) : 1;
    if (rc == 1) {
        diagnostics::GuiLog(tag, 3, "Start MultiIR Test Error! Error NO:%d", rc);
        return failStart(547);
    }
    if (rc == -1) {
        diagnostics::GuiLog(tag, 3, "   Start MultiIR Test Error! Get subtype error!");
        return failStart(694);
    }
    // The device's strings may fill their fields without a terminator, so the last byte is set by
    // hand and the firmware name is read up to 16 bytes. The reported subtype replaces the name
    // chosen in the box.
    std::memcpy(m_sn, m_info.acSN, sizeof m_sn);
    m_sn[sizeof m_sn - 1] = 0;
    std::memcpy(m_subType, m_info.acSubType, sizeof m_subType);
    m_subType[sizeof m_subType - 1] = 0;
    m_boardType = m_info.nBoardType;
    m_firmware = QString::fromLatin1(m_info.acFirmwareName, int(strnlen(m_info.acFirmwareName, 16)));
    diagnostics::GuiLog(tag, 6, "  SN:%s SubType:%s BoardType:%d Firmware:%s", m_sn, m_subType, m_boardType,
           m_firmware.toLatin1().constData());
    diagnostics::GuiLog(tag, 6, "  pcbDesign TotalNum:%d", m_dev.pcbCount ? m_dev.pcbCount() : 0);
    // With a hand-picked board ResetBrdInfo has already copied the model, so only automatic
    // detection has to find one.
    if (!byHand) {
        // For this board type the model is built from the PCB layout found under the firmware
        // name; the others are looked up by subtype in the model table.
        if (m_boardType == 13) {
            irtouch::PCBDESIGNINFO layout;
            const QByteArray fw = m_firmware.toLatin1();
            if (!m_dev.pcbLayout || m_dev.pcbLayout(fw.constData(), &layout) != 1) {
                diagnostics::GuiLog(tag, 3, "g_cPcbDesign.GetParam by name(%s) error", fw.constData());
                setStatus(ShellText(695));
                stopDeviceTest();
                m_starting = false;
                return -1;
            }
            diagnostics::GuiLog(tag, 6, "  PcbDesign Info:");
            diagnostics::GuiLog(tag, 6, "      rcvNum:%d", layout.rcvNum);
            diagnostics::GuiLog(tag, 6, "      sndNum:%d", layout.sndNum);
            g_stCurMultiIRInfo = multiir::ModelFromPcbLayout(layout, g_stCurMultiIRInfo);
            diagnostics::GuiLog(tag, 6, "      nHalfRcvSndNum:%d", g_stCurMultiIRInfo.totalsendnum2);
            diagnostics::GuiLog(tag, 6, "  Current MultiIR Info(Auto Get): recv %d send %d", g_stCurMultiIRInfo.totalrecvnum,
                   g_stCurMultiIRInfo.totalsendnum);
        } else {
            // Selecting an entry below runs ResetBrdInfo, which copies that record into
            // g_stCurMultiIRInfo; the check after this block depends on it. The box stays on the
            // model found, so the next start counts as chosen by hand until entry 0 is selected
            // again.
            const std::vector<int> models = multiir::ModelsOfSubtype(
                g_stMultiIRInfo, std::min(g_nMultiIRInfoNum, KP_MULTIIR_RECORDS), QString::fromLocal8Bit(m_subType));
            if (models.empty()) {
                diagnostics::GuiLog(tag, 3, "   Start MultiIR Test Error!SubType Not matched!");
                m_view->SetRunning(0);
                m_running = false;
                stopDeviceTest();
                m_starting = false;
                m_start->setEnabled(true);
                setStatus(ShellText(696));
                return -1;
            }
            // The last model that lists the subtype is the one under test.
            for (int i : models) m_board->setCurrentIndex(i + 1);
        }
    }
    // A model that does not fit the view's records is refused before any
    // value is read.
    const QString why = multiir::CheckModel(g_stCurMultiIRInfo);
    if (!why.isEmpty()) {
        diagnostics::GuiLog(tag, 3, "   model refused: %s", why.toLocal8Bit().constData());
        m_view->SetRunning(0);
        m_running = false;
        stopDeviceTest();
        m_starting = false;
        m_start->setEnabled(true);
        setStatus(diagnostics::RedStatus(why.toHtmlEscaped()));
        return -1;
    }
    diagnostics::GuiLog(tag, 6, "  Start MULT IR TEST OK!!");
    // The model is final from here on, so the receiver layout and the images can be set up afresh
    // and the previous test's error lists dropped.
    m_view->SetRunning(1);
    m_recv->InitLayout();
    m_view->ResetImages();
    m_view->SetSN(m_sn);
    g_MultiIRErrLists.clear();
    // The wait grows with the sampling interval: 50 ms gives 2000 ms, 20 ms gives 1400 ms.
    // m_starting stays set meanwhile.
    m_showImageTimer.start(20 * interval + 1000);
    return 0;
}

// Second half of a start, run by the timer StartTest arms. Only here does the test count as
// running, and only now are its buttons enabled.
void MultiIRTest::ShowImage() {
    m_running = true;
    m_starting = false;
    m_stop->setEnabled(true);
    m_stop->setFocus();
    m_save->setEnabled(true);
    m_detail->setEnabled(true);
    m_sndInfo->setEnabled(true);
    m_view->show();
    m_view->StartRefreshTimer(100);
    m_view->SetRunning(1);
    m_recv->SetRunning(1);
    m_recv->show();
}

// Runs on each tick of the check timer. ConnectionPoll decides from the device state and both
// flags; without apply, the buttons and views stay untouched.
void MultiIRTest::SetConnectStatus() {
    const int state = m_dev.connStatus ? m_dev.connStatus() : 0;
    const multiir::PollEffect e = multiir::ConnectionPoll(state, m_running, m_starting);
    if (!e.apply) return;
    // The board is gone, so only the page's own state is reset and no stop call is made.
    if (e.disconnected) {
        diagnostics::GuiLog("MultiIRTest::SetConnectStatus", 7, "IRMulti Board disconnect!!");
        m_running = false;
        m_view->SetViewMode(1);
        m_view->SetRunning(0);
        m_recv->SetRunning(0);
    }
    m_start->setEnabled(e.start);
    m_stop->setEnabled(e.stop);
    m_save->setEnabled(e.save);
    m_detail->setEnabled(e.detail);
    m_sndInfo->setEnabled(e.sndInfo);
    m_drawLine->setEnabled(e.drawLine);
}

// Finds the model by its name, not by its index. For an entry that matches no record, as the
// automatic one normally does, the current model and mirroring stay as they were.
void MultiIRTest::ResetBrdInfo(int) {
    const QString current = m_board->currentText();
    if (current.isEmpty()) return;
    bool found = false;
    // The loop does not end at a match, so with duplicate names the last record is used.
    for (int i = 0; i < g_nMultiIRInfoNum && i < KP_MULTIIR_RECORDS; ++i)
        if (QString::fromLocal8Bit(g_stMultiIRInfo[i].subtype) == current) {
            g_stCurMultiIRInfo = g_stMultiIRInfo[i];
            g_nMultiIRMirroring = g_stMultiIRInfo[i].mirroring;
            found = true;
        }
    if (found) {
        // StartTest changes the selection in the middle of a start, when the button has to stay
        // disabled.
        if (!m_starting) m_start->setEnabled(true);
        m_start->setFocus();
    }
    const MULTIIRINFO& m = g_stCurMultiIRInfo;
    const char* tag = "MultiIRTest::ResetBrdInfo";
    diagnostics::GuiLog(tag, 6, "  Current MultiIR Info:");
    diagnostics::GuiLog(tag, 6, "  acSubType:%s nTotalRecvNum:%d nTotalSendNum:%d nMirroring:%d", m.subtype, m.totalrecvnum,
           m.totalsendnum, m.mirroring);
    for (int r = 0; r < std::clamp(m.totalrecvnum, 0, KP_MULTIIR_IDS); ++r)
        diagnostics::GuiLog(tag, 8, "  nSendNum[%d]:%d", r, m.count[r]);
}

// Only the text changes here: StartTest reads the interval, so a new value counts from the next
// start. It is not kept in ServerConfig, unlike the other three sliders.
void MultiIRTest::SetIntervalLineEditValue(int v) { m_intervalEdit->setText(QString::number(v)); }

void MultiIRTest::SetDiffPercentLineEditValue(int v) {
    ServerConfig.multiirdiff = v;
    m_view->SetDiffPercent(v);
    m_diffEdit->setText(QString::number(v) + QLatin1Char('%'));
}

void MultiIRTest::SetComparePercentLineEditValue(int v) {
    ServerConfig.multiircompare = v;
    m_view->SetComparePercent(v);
    m_compareEdit->setText(QString::number(v) + QLatin1Char('%'));
}

// The basic value goes to the receiver view as well, which also judges by it; the two percentages
// go to the signal view only.
void MultiIRTest::SetBaicValueLineEditValue(int v) {
    m_view->SetBasicValue(v);
    m_recv->SetBasicValue(v);
    ServerConfig.multiirbasic = v;
    m_basicEdit->setText(QString::number(v));
}

// The views and the refresh timer stop before the device, so the display is idle by then. Without
// a running test only the display is stopped, which lets DealWithDrawLine call this at any time.
int MultiIRTest::DealWithStop() {
    m_view->SetRunning(0);
    m_recv->SetRunning(0);
    m_view->StopRefreshTimer();
    if (m_running) stopDeviceTest();
    return 0;
}

int MultiIRTest::DealWithDetail() {
    hide();
    // The list has no parent and deletes itself on close, so it can outlive this page; the
    // QPointer makes its callback harmless then. Otherwise the callback brings the hidden page
    // back.
    auto* list = new ErrSendDetailDlg([self = QPointer<MultiIRTest>(this)] {
        if (self) self->show();
    });
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->show();
    return 0;
}

int MultiIRTest::DealWithSndInfo() {
    // Same ownership as the error list, but the page stays visible behind this popup.
    auto* view = new SendImgWidget([self = QPointer<MultiIRTest>(this)] {
        if (self) self->show();
    });
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    view->move(0, 0);
    view->show();
    g_nSndInfoWinOpen = 1;
    return 0;
}

int MultiIRTest::DealWithDrawLine() {
    const char* tag = "MultiIRTest::DealWithDrawLine";
    setStatus(QString());
    if (!m_lineWin) {
        // Made once and used again for later line tests. The callback removes the sink before it
        // stops the device test, so nothing more is posted to the window by then.
        m_lineWin = new CalResultWin([this] {
            if (m_dev.setLineSink) m_dev.setLineSink({});
            if (m_dev.lineStop) m_dev.lineStop();
        });
        if (!m_lineWin) {
            diagnostics::GuiLog(tag, 3, "multiIRDrawLineWin == NULL");
            return -1;
        }
    }
    m_lineWin->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    m_lineWin->move(0, 0);
    m_lineWin->resize(diagnostics::DesktopSize());
    // The signal test has to end before the line test starts on the same device.
    DealWithStop();
    // The sink is set before the start so that the first report is not missed. It holds the window
    // pointer and not the page, and passes on 64 bytes, so each report buffer must be at least
    // that long; ParseLineReport needs 62.
    if (m_dev.setLineSink)
        m_dev.setLineSink([window = m_lineWin](const uint8_t* report) { CalResultWin::PostReport(window, report, 64); });
    diagnostics::GuiLog(tag, 6, "Call Com Interface to Start MultiIR DrawLine Test");
    const int rc = m_dev.lineStart ? m_dev.lineStart() : 1;
    // Here 0 is success, unlike the signal test's start. A missing lineStart gives 1 and fails
    // too.
    if (rc != 0) {
        if (m_dev.setLineSink) m_dev.setLineSink({});
        setStatus(ShellText(547));
        m_lineWin->hide();
        return -1;
    }
    diagnostics::GuiLog(tag, 6, "  MultiIR DrawLine Test start OK!!");
    m_lineWin->startPlay();
    m_lineWin->show();
    return 0;
}

int MultiIRTest::DealWithSave() {
    setStatus(QString());
    setStatus(diagnostics::SavedPictureStatus(m_view->SaveImgToFile(), g_gui_szMultiImgName, ShellText));
    return 0;
}

int MultiIRTest::DealWithQuit() {
    close();
    return 0;
}

// Escape closes the page through closeEvent like the quit button; other keys keep their usual
// handling.
void MultiIRTest::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        g_nPageOpen = 0;
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MultiIRTest::closeEvent(QCloseEvent* event) {
    event->accept();
    // A page that is closed again must not stop the device or restart the service twice.
    if (m_closed) return;
    m_closed = true;
    g_nPageOpen = 0;
    gui_WidgetType = -1;
    m_view->SetRunning(0);
    m_recv->SetRunning(0);
    m_view->StopRefreshTimer();
    // Both start timers are stopped before the device, so a pending StartTest cannot start it
    // again after the page has closed.
    m_startTimer.stop();
    m_showImageTimer.stop();
    if (m_checkConnectTimer.isActive()) {
        diagnostics::GuiLog("MultiIRTest::closeEvent", 6, " checkConnectTimer stop!!");
        m_checkConnectTimer.stop();
    }
    // m_starting counts too: between StartTest and ShowImage the device already runs while
    // m_running is still false.
    if (m_running || m_starting) {
        stopDeviceTest();
        m_running = false;
        m_starting = false;
    }
    // The service is restarted last, after the test has released the device, and only when the
    // configuration asks for a connection.
    if (ServerConfig.needconnect == 1 && m_dev.restartService) {
        m_dev.restartService();
        diagnostics::GuiLog("MultiIRTest::closeEvent", 6, "DeviceScan Start OK");
        diagnostics::GuiLog("MultiIRTest::closeEvent", 6, "StartSocketThread OK");
        g_gui_nIsScanning = 1;
    }
}
