#include "service/diagnostics/lighttest/LightTest.h"

#include "service/diagnostics/DiagnosticPages.h"
#include "service/device/ir/IRBoardTests.h"
#include "service/diagnostics/DiagnosticTexts.h"
#include "service/diagnostics/multiir/MultiIRImgWidget.h"
#include "service/shell/ConfigDir.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cstring>

namespace {

using diagnostics::GreenStatus;
using diagnostics::RedStatus;
QString red(const QString& t) { return RedStatus(t); }
QString green(const QString& t) { return GreenStatus(t); }
int modeOf(int type) { return type == 1 || type == 3 ? 1 : 0; }

} // namespace

LightTestDevice RealLightTestDevice() {
    LightTestDevice d;
    d.switchMode = [](int mode) { return IRTubeDevTestSwitchMode_Start(mode); };
    d.start = [](int scan, int steps, int sample, int mode, float* sg, float* rg) {
        return IRTubeDevTest_Start(scan, steps, sample, mode, sg, rg);
    };
    d.stop = [] { return IRTubeDevTest_Stop(); };
    d.motorReset = [](int steps) { return IRTubeTestMotor_Reset(steps); };
    d.values = [] { return IRTube_Values(); };
    d.chooseSaveFile = [](const QString& folder, const QString& filter) {
        return QFileDialog::getSaveFileName(nullptr, QString(), folder, filter);
    };
    d.now = [] { return QDateTime::currentDateTime(); };
    d.dataFolder = [] { return QString::fromLocal8Bit(g_szConfigPath); };
    return d;
}

// ---- view -------------------------------------------------------------------

LightImgWidget::LightImgWidget(InfraredLightTest* dialog) : m_dialog(dialog) {
    setObjectName(QStringLiteral("lightView"));
    setFixedSize(650, 350);
    connect(&m_refresh, &QTimer::timeout, this, &LightImgWidget::UpdateImg);
}

void LightImgWidget::StartRefreshTimer(int ms) {
    diagnostics::GuiLog("LightImgWidget::StartRefreshTimer", 6, "  Start refreshTimer! %d ms, LightDeviceTest", ms);
    m_refresh.start(ms);
}

void LightImgWidget::writeDataLine(const std::vector<int>& values) {
    // One line a sweep, with its time and tube type, appended.
    const QString folder = m_dialog && m_dialog->device().dataFolder ? m_dialog->device().dataFolder() : QString();
    if (folder.isEmpty()) return;
    QFile f(QDir(folder).filePath(QStringLiteral("lighttestdata.txt")));
    if (!f.open(QIODevice::Append | QIODevice::Text)) {
        diagnostics::GuiLog("LightImgWidget::WriteLightTestData", 3, "   lighttestdata.txt cannot be opened");
        return;
    }
    const QDateTime when = m_dialog->device().now ? m_dialog->device().now() : QDateTime::currentDateTime();
    QByteArray line = when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1() + " type " +
                      QByteArray::number(m_type) + ":";
    for (int v : values) line += ' ' + QByteArray::number(v);
    f.write(line + '\n');
}

void LightImgWidget::Refresh() {
    const lighttest::Limits lim = lighttest::LimitsOf(m_type);
    std::vector<int> values;
    if (m_running && m_dialog && m_dialog->device().values) {
        const std::map<int, int32_t> map = m_dialog->device().values();
        if (!map.empty()) diagnostics::GuiLog("LightImgWidget::paintEvent", 7, "  g_mapIrTubeRotateNumAndValue.size() == %d", int(map.size()));
        // A complete sweep holds one value for each step 0..n-1.
        if (int(map.size()) == m_steps) {
            values.assign(size_t(m_steps), 0);
            for (const auto& [k, v] : map)
                if (k >= 0 && k < m_steps) values[size_t(k)] = v;
        }
    }
    const bool complete = m_steps > 0 && int(values.size()) == m_steps;
    if (complete) {
        if (ServerConfig.lightdata == 1 && m_written != int(values.size())) {
            writeDataLine(values);
            m_written = int(values.size());
        }
        if (m_pending) {
            m_pending = false;
            m_analysis = lighttest::FindMaxHalfMaxValueAngel(values, lim);
            const lighttest::Analysis& a = *m_analysis;
            diagnostics::GuiLog("LightImgWidget::FindMaxHalfMaxValueAngel", 6, "  NoiseValue:%d", a.noise);
            diagnostics::GuiLog("LightImgWidget::FindMaxHalfMaxValueAngel", 6, "  MaxValue:%d, CenterValueStep:%d, m_nCenterValueAngle:%d",
                     a.maxValue, a.centreStep, a.centreAngle);
            if (m_dialog) {
                m_dialog->ClearResultText();
                for (const QString& line : a.report) m_dialog->AppendResultText(line);
                if (a.fixtureWarning)
                    m_dialog->SetStatusText(red(QString::fromUtf8("请确认灯管和夹具是否放置正确")));
            }
        }
        if (m_resetDone == 0 && m_dialog) {
            ++m_resetDone;
            m_dialog->DealWithReset();
        }
    }
    const QString date = m_dialog && m_dialog->device().now ? m_dialog->device().now().toString(QStringLiteral("yyyy-MM-dd"))
                                                           : QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    m_pics = lighttest::DrawLightPictures(values, m_steps, m_type, lim, m_analysis ? &*m_analysis : nullptr, m_running,
                                          date, m_remark);
}

void LightImgWidget::paintEvent(QPaintEvent*) {
    Refresh();
    QPainter p(this);
    p.drawImage(0, 0, m_pics.withAxes);
}

int LightImgWidget::SaveImgToFile() {
    const char* tag = "LightImgWidget::SaveImgToFile";
    const QString folder = QString::fromLocal8Bit(ServerConfig.LightImgPath);
    const auto& choose = m_dialog ? m_dialog->device().chooseSaveFile : nullptr;
    const QString name = choose ? choose(folder, QStringLiteral("PNG (*.png);;BMP (*.bmp)")) : QString();
    if (name.isEmpty()) return -2;
    g_gui_szMultiImgName = name;
    diagnostics::GuiLog(tag, 6, "  g_gui_szMultiImgName == %s", name.toLocal8Bit().constData());
    if (m_pics.total.isNull()) Refresh();
    if (!m_pics.total.save(name)) {
        diagnostics::GuiLog(tag, 3, "   save %s error", name.toLocal8Bit().constData());
        return -1;
    }
    const int slash = int(name.lastIndexOf(QLatin1Char('/')));
    const QByteArray dir = (slash < 0 ? name : name.left(slash)).toLocal8Bit();
    if (dir.size() < KP_CFG_TEXT) {
        std::memset(ServerConfig.LightImgPath, 0, sizeof ServerConfig.LightImgPath);
        std::memcpy(ServerConfig.LightImgPath, dir.constData(), size_t(dir.size()));
    }
    diagnostics::GuiLog(tag, 6, "  nIndex: %d", slash);
    diagnostics::GuiLog(tag, 6, "  g_gui_szLightImgPath: %s", ServerConfig.LightImgPath);
    return 0;
}

// ---- dialog -----------------------------------------------------------------

InfraredLightTest::InfraredLightTest(LightTestDevice device, QWidget* parent)
    : QWidget(parent), m_dev(std::move(device)) {
    setObjectName(QStringLiteral("InfraredLightTest"));
    setWindowTitle(ShellText(609));
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(750, 650);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("typeBox"));
    m_type->setFixedWidth(130);
    m_type->addItems({ShellText(662) + ShellText(560), ShellText(662) + ShellText(554), ShellText(663) + ShellText(560),
                      ShellText(663) + ShellText(554)});
    auto* set = new QPushButton(QString::fromUtf8("设置"), this);
    set->setObjectName(QStringLiteral("setButton"));
    set->setFixedWidth(80);
    m_remark = new QLineEdit(this);
    m_remark->setFixedWidth(400);
    auto edit = [this](const char* name, const QString& text, bool positive) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        if (positive)
            e->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*[1-9][0-9]*$")), e));
        return e;
    };
    m_scan = edit("scanEdit", QStringLiteral("1"), true);
    m_stepsEdit = edit("stepsEdit", QStringLiteral("1030"), false);
    m_sample = edit("sampleEdit", QStringLiteral("16"), true);
    m_recvGainEdit = edit("recvGainEdit", QStringLiteral("1"), false);
    m_sendGainEdit = edit("sendGainEdit", QStringLiteral("1"), false);
    m_view = new LightImgWidget(this);
    m_result = new QTextEdit(this);
    m_result->setReadOnly(true);
    m_result->setFixedWidth(620);
    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedSize(80, 40);
        return b;
    };
    auto* reset = button(ShellText(610), "resetButton");
    m_start = button(ShellText(542), "startButton");
    auto* forward = button(ShellText(612), "forwardButton");
    auto* backward = button(ShellText(613), "backwardButton");
    auto* stop = button(ShellText(548), "stopButton");
    m_save = button(ShellText(478), "saveButton");
    auto* quit = button(ShellText(137), "quitButton");
    m_start->setEnabled(false);
    m_save->setEnabled(false);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setTextFormat(Qt::RichText);
    auto* bar = new QStatusBar(this);
    bar->setFixedHeight(30);
    bar->setSizeGripEnabled(false);
    bar->addWidget(m_status, 1);
    auto* progress = new QProgressBar(this);
    progress->hide();

    auto* top = new QVBoxLayout(this);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(ShellText(659), this));
    row1->addWidget(m_type);
    row1->addWidget(set);
    row1->addStretch();
    row1->addWidget(new QLabel(QString::fromUtf8("备注"), this));
    row1->addWidget(m_remark);
    auto* row2 = new QHBoxLayout;
    const std::pair<QString, QLineEdit*> pairs[] = {{ShellText(607), m_scan},
                                                    {ShellText(608), m_stepsEdit},
                                                    {ShellText(614), m_sample},
                                                    {QString::fromUtf8("接收管增益"), m_recvGainEdit},
                                                    {QString::fromUtf8("发射管增益"), m_sendGainEdit}};
    for (size_t i = 0; i < 5; ++i) {
        if (i) row2->addStretch();
        row2->addWidget(new QLabel(pairs[i].first, this));
        row2->addWidget(pairs[i].second);
    }
    auto* row3 = new QHBoxLayout;
    const QList<QPushButton*> all{reset, m_start, forward, backward, stop, m_save, quit};
    for (int i = 0; i < all.size(); ++i) {
        if (i) row3->addStretch();
        row3->addWidget(all[i]);
    }
    top->addLayout(row1);
    top->addLayout(row2);
    top->addWidget(m_view);
    top->addWidget(m_result);
    top->addLayout(row3);
    top->addWidget(bar);
    top->addWidget(progress);

    m_startTimer.setSingleShot(true);
    connect(&m_startTimer, &QTimer::timeout, this, &InfraredLightTest::StartTest);
    connect(m_type, &QComboBox::currentIndexChanged, this, &InfraredLightTest::DealWithSelectLightType);
    connect(set, &QPushButton::clicked, this, &InfraredLightTest::DealWithSet);
    connect(reset, &QPushButton::clicked, this, &InfraredLightTest::DealWithReset);
    connect(m_start, &QPushButton::clicked, this, &InfraredLightTest::DealWithStart);
    connect(forward, &QPushButton::clicked, this, &InfraredLightTest::DealWithStepForward);
    connect(backward, &QPushButton::clicked, this, &InfraredLightTest::DealWithStepBackward);
    connect(stop, &QPushButton::clicked, this, &InfraredLightTest::DealWithStop);
    connect(m_save, &QPushButton::clicked, this, &InfraredLightTest::DealWithSave);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
}

InfraredLightTest::~InfraredLightTest() { m_startTimer.stop(); }

void InfraredLightTest::ClearResultText() { m_result->clear(); }
void InfraredLightTest::AppendResultText(const QString& text) { m_result->append(text); }
void InfraredLightTest::SetStatusText(const QString& text) { m_status->setText(text); }
QString InfraredLightTest::statusText() const { return m_status->text(); }
QString InfraredLightTest::resultText() const { return m_result->toPlainText(); }

int InfraredLightTest::DealWithSet() {
    const int mode = modeOf(m_type->currentIndex());
    m_view->SetLightType(m_type->currentIndex());
    if (!m_dev.switchMode || m_dev.switchMode(mode) != 0) {
        diagnostics::GuiLog("InfraredLightTest::DealWithSet", 6, "  IRTubeDevTestSwitchMode_Start(%d) Failed", mode);
        SetStatusText(red(QString::fromUtf8("设置模式失败")));
        return -1;
    }
    diagnostics::GuiLog("InfraredLightTest::DealWithSet", 6, "  IRTubeDevTestSwitchMode_Start(%d) OK", mode);
    SetStatusText(green(QString::fromUtf8("设置模式成功")));
    m_start->setEnabled(true);
    return 0;
}

int InfraredLightTest::DealWithStart() {
    m_save->setEnabled(true);
    diagnostics::GuiLog("InfraredLightTest::DealWithStart", 6, "  start startTimer, LightDeviceTest");
    m_startTimer.start(1);
    SetStatusText(QString());
    return 0;
}

int InfraredLightTest::StartTest() {
    const char* tag = "InfraredLightTest::StartTest";
    auto stopped = [this] {
        m_start->setEnabled(true);
        m_save->setEnabled(false);
        return -1;
    };
    const std::pair<QLineEdit*, int> required[] = {{m_scan, 607}, {m_stepsEdit, 608}, {m_sample, 614}};
    for (const auto& [e, id] : required)
        if (e->text().isEmpty()) {
            SetStatusText(red(ShellText(id) + ShellText(599)));
            return stopped();
        }
    bool ok1 = false, ok2 = false, ok3 = false;
    const int scan = m_scan->text().toInt(&ok1), steps = m_stepsEdit->text().toInt(&ok2),
              sample = m_sample->text().toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || scan <= 0 || sample <= 0) {
        if (!ok1 || scan <= 0) diagnostics::GuiLog(tag, 3, "  leScanCircle: %s to Int Error", m_scan->text().toLocal8Bit().constData());
        if (!ok2) diagnostics::GuiLog(tag, 3, "  leRotate: %s to Int Error", m_stepsEdit->text().toLocal8Bit().constData());
        if (!ok3 || sample <= 0) diagnostics::GuiLog(tag, 3, "  leSampleCircle: %s to Int Error", m_sample->text().toLocal8Bit().constData());
        // The field that does not read as a number, with what it holds.
        QLineEdit* bad = !ok1 || scan <= 0 ? m_scan : !ok2 ? m_stepsEdit : m_sample;
        const int label = bad == m_scan ? 607 : bad == m_stepsEdit ? 608 : 614;
        SetStatusText(red(ShellText(label) + QStringLiteral(": \"") + bad->text().toHtmlEscaped() + QStringLiteral("\"")));
        return stopped();
    }
    const int type = m_type->currentIndex();
    diagnostics::GuiLog(tag, 6, "  ScanCircle:%d, StepNum:%d, sampleCircle:%d, LightType:%d", scan, steps, sample, type);
    float sg = 1.0f, rg = 1.0f;
    const int rc = m_dev.start ? m_dev.start(scan, steps, sample, modeOf(type), &sg, &rg) : 1;
    if (rc != 0) {
        diagnostics::GuiLog(tag, 3, "  call ComInterface IRTubeDevTest_Start failed, nRet :%d", rc);
        SetStatusText(ShellText(547));
        return stopped();
    }
    m_sendGain = sg, m_recvGain = rg;
    diagnostics::GuiLog(tag, 6, "   IRTubeDevTest_Start OK, SndGain:%f, RcvGain:%f", double(sg), double(rg));
    m_recvGainEdit->setText(QString::number(double(rg), 'g', 6));
    m_sendGainEdit->setText(QString::number(double(sg), 'g', 6));
    ClearResultText();
    m_view->SetLightType(type);
    m_view->ReleaseCurveImage();
    m_view->SetStepCount(std::abs(steps));
    m_view->SetResetDone(0);
    m_view->SetAnalysisPending(true);
    m_view->SetRunning(true);
    m_view->ClearResults();
    m_view->StartRefreshTimer(100);
    return 0;
}

bool InfraredLightTest::stepCount(int* out, int failureText) {
    bool ok = false;
    *out = m_stepsEdit->text().toInt(&ok);
    if (!ok) {
        diagnostics::GuiLog("InfraredLightTest", 3, "  leRotate: %s to Int Error", m_stepsEdit->text().toLocal8Bit().constData());
        SetStatusText(red(ShellText(failureText) + ShellText(611)));
    }
    return ok;
}

int InfraredLightTest::DealWithReset() {
    int steps = 0;
    if (!stepCount(&steps, 610)) return -1;
    m_resetSteps = -steps;
    diagnostics::GuiLog("InfraredLightTest::DealWithReset", 6, "  call Com Interface: IRTubeTestMotor_Reset(%d)", m_resetSteps);
    const int rc = m_dev.motorReset ? m_dev.motorReset(m_resetSteps) : 1;
    if (rc != 0) {
        diagnostics::GuiLog("InfraredLightTest::DealWithReset", 3, "   IRTubeTestMotor_Reset Error, nRet:%d", rc);
        SetStatusText(red(ShellText(610) + ShellText(611)));
        return -1;
    }
    m_start->setEnabled(true);
    diagnostics::GuiLog("InfraredLightTest::DealWithReset", 6, "   IRTubeTestMotor_Reset OK");
    return 0;
}

int InfraredLightTest::DealWithStepForward() {
    int steps = 0;
    if (!stepCount(&steps, 612)) return -1;
    if (m_dev.motorReset) m_dev.motorReset(steps > 0 ? 10 : -10);
    return 0;
}

int InfraredLightTest::DealWithStepBackward() {
    int steps = 0;
    if (!stepCount(&steps, 613)) return -1;
    if (m_dev.motorReset) m_dev.motorReset(steps > 0 ? -10 : 10);
    return 0;
}

int InfraredLightTest::DealWithStop() {
    const int rc = m_dev.stop ? m_dev.stop() : 1;
    if (rc != 0) {
        diagnostics::GuiLog("InfraredLightTest::DealWithStop", 3, "   call Com Interface: IRTubeDevTest_Stop Error, nRet:%d", rc);
        return -1;
    }
    diagnostics::GuiLog("InfraredLightTest::DealWithStop", 6, "   Stop light Device test OK");
    m_view->SetRunning(false);
    m_view->update();
    return 0;
}

void InfraredLightTest::DealWithSelectLightType(int index) {
    m_view->SetLightType(index);
    m_view->update();
}

int InfraredLightTest::DealWithSave() {
    SetStatusText(QString());
    m_view->SetRemark(m_remark->text());
    SetStatusText(diagnostics::SavedPictureStatus(m_view->SaveImgToFile(), g_gui_szMultiImgName, ShellText));
    return 0;
}

void InfraredLightTest::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        g_nPageOpen = 0;
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void InfraredLightTest::closeEvent(QCloseEvent* e) {
    e->accept();
    if (m_closed) return;
    m_closed = true;
    g_nPageOpen = 0;
    m_view->SetRunning(false);
    m_view->refreshTimer().stop();
    const int rc = m_dev.stop ? m_dev.stop() : 0;
    if (rc != 0)
        diagnostics::GuiLog("InfraredLightTest::closeEvent", 3, "   call Com Interface: IRTubeDevTest_Stop Error, nRet:%d", rc);
    else
        diagnostics::GuiLog("InfraredLightTest::closeEvent", 6, "   Stop light Device test OK");
    // Like every other page, the board service takes the boards back.
    if (ServerConfig.needconnect == 1 && m_dev.restartService) m_dev.restartService();
}
