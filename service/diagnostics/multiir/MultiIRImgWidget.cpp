#include "service/diagnostics/multiir/MultiIRImgWidget.h"

#include "service/diagnostics/DiagnosticPages.h"
#include "service/device/HIDRequests.h"
#include "service/diagnostics/multiir/MultiIRTest.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/MainWindow.h"
#include "service/shell/ServerConfig.h"

#include <QFileDialog>
#include <QMouseEvent>
#include <QPainter>

#include <cstring>

MULTIIRINFO g_stCurMultiIRInfo{};
int g_nMultiIRMirroring = 0;
int g_nSndInfoWinOpen = 0;
multiir::FaultLists g_MultiIRErrLists;
QString g_gui_szMultiImgName;

MultiIRImgWidget::MultiIRImgWidget(MultiIRTest* dialog) : m_dialog(dialog), m_desktopWidth(diagnostics::DesktopSize().width()) {
    m_t.diffPercent = ServerConfig.multiirdiff;
    m_t.comparePercent = ServerConfig.multiircompare;
    m_t.basic = ServerConfig.multiirbasic;
    m_reader = multiir::DeviceTables();
    m_refresh = [] { IRMULTDeviceTest_Refresh(); };
    m_choose = [](const QString& folder, const QString& filter) {
        return QFileDialog::getSaveFileName(nullptr, QString(), folder, filter);
    };
    applySize();
    connect(&m_refreshTimer, &QTimer::timeout, this, &MultiIRImgWidget::UpdateImg);
}

void MultiIRImgWidget::applySize() {
    setFixedSize(multiir::ViewSize(g_stCurMultiIRInfo, m_mode, m_selected, m_desktopWidth));
}

void MultiIRImgWidget::StartRefreshTimer(int ms) {
    diagnostics::GuiLog("MultiIRImgWidget::StartRefreshTimer", 6, "start refreshTimer! %d ms", ms);
    m_refreshTimer.start(ms);
}

void MultiIRImgWidget::StopRefreshTimer() {
    if (!m_refreshTimer.isActive()) return;
    diagnostics::GuiLog("MultiIRImgWidget::StopRefreshTimer", 6, "stop refreshTimer!!");
    m_refreshTimer.stop();
}

void MultiIRImgWidget::ResetImages() {
    m_pics = {};
    m_save = QImage();
}

void MultiIRImgWidget::SetSN(const char* sn) {
    m_sn = QString::fromLocal8Bit(sn ? sn : "");
    diagnostics::GuiLog("MultiIRImgWidget::SetSN", 6, "  SN == %s", m_sn.toLocal8Bit().constData());
}

bool MultiIRImgWidget::Analyse() {
    const char* tag = "MultiIRImgWidget::paintEvent";
    if (!m_running) return false;
    const MULTIIRINFO& m = g_stCurMultiIRInfo;
    if (!multiir::CheckModel(m).isEmpty()) return false;
    const multiir::Snapshot snap = multiir::TakeSnapshot(m, m_reader);
    const multiir::Judgement j = multiir::Judge(m, snap, m_t);
    m_highCount = j.highCount;
    if (m_dialog) {
        m_dialog->SetHighRecvCount(QString::number(j.highCount));
        m_dialog->SetWaveHighWarning(j.tooHigh ? QStringLiteral("<h2><font color='red'>波形过高</font></h2>") : QString());
        // The warning goes once no neighbouring pair is over the limit.
        m_dialog->SetAdjacentDiffWarning(
            j.adjacentFirst < 0 ? QString()
                                : QStringLiteral("<h2><font color='red'>相邻接收管整体信号差异过大,编号为:%1和%2</font></h2>")
                                      .arg(j.adjacentFirst)
                                      .arg(j.adjacentFirst + 1));
    }
    if (m_mode == 0 && (m_selected < 0 || m_selected >= m.totalrecvnum || m.count[m_selected] <= 0)) {
        m_mode = 1; // no receiver to show alone
    }
    applySize();
    m_pics = multiir::DrawPictures(m, snap, j, m_t, m_mode, m_selected, m_desktopWidth);
    if (m_pics.first.isNull()) {
        diagnostics::GuiLog(tag, 3, "new m_AnsysImage Error!!");
        return false;
    }
    if (j.errorCount > multiir::kRefreshAbove) {
        diagnostics::GuiLog(tag, 7, "  Call IRMULTDeviceTest_Refresh to update Basic Value, Total ErrLight Num (%d), %s",
                j.errorCount, m_mode == 1 ? "NormalView" : "DetailView");
        if (g_nSndInfoWinOpen != 1 && m_refresh) m_refresh();
    }
    m_save = multiir::ComposeSaveImage(m, m_pics, m_mode, m_selected, m_desktopWidth);
    if (m_save.isNull()) {
        diagnostics::GuiLog(tag, 3, "new m_SaveImage Error!!");
        return false;
    }
    multiir::UpdateFaultLists(g_MultiIRErrLists, j.faults);
    return true;
}

void MultiIRImgWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!Analyse()) return;
    p.drawImage(20, 0, m_pics.first);
    if (m_mode != 0 && !m_pics.second.isNull()) p.drawImage(20, 240, m_pics.second);
    multiir::DrawScale(p, g_stCurMultiIRInfo, m_mode, m_selected, m_desktopWidth, height());
}

void MultiIRImgWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    const int previous = m_selected;
    m_selected = -1;
    if (!m_running) {
        update();
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const MULTIIRINFO& m = g_stCurMultiIRInfo;
    if (m_mode == 0) {
        m_mode = 1;
        if (m_dialog) {
            m_dialog->SetRecvViewVisible(true);
            m_dialog->SetTubePosText(QString());
        }
        update();
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    (void)previous;
    const int x = int(event->position().x()), y = int(event->position().y());
    const int receivers = std::min(m.totalrecvnum, multiir::kMaxReceivers);
    const int half = m.totalrecvnum / 2;
    int P = 0;
    for (int r = 0; r < receivers; ++r) {
        if (r == half) P = 0;
        const int n = std::max(0, m.count[r]);
        const bool inY = r < half ? (y >= 1 && y <= 199) : (y >= 241 && y <= 439);
        if (inY && x > P + 20 && x < P + 20 + n) {
            m_selected = r;
            if (m_dialog) {
                QString text;
                GetRecvTubePos(text);
                m_dialog->SetTubePosText(text);
            }
            update();
        }
        P += n;
    }
    if (m_selected >= 0) {
        m_mode = 0;
        if (m_dialog) m_dialog->SetRecvViewVisible(false);
    }
    QWidget::mouseDoubleClickEvent(event);
}

void MultiIRImgWidget::GetRecvTubePos(QString& text) const {
    const MULTIIRINFO& m = g_stCurMultiIRInfo;
    if (m_selected < 0 || m_selected >= std::min(m.totalrecvnum, multiir::kMaxReceivers)) return;
    // Start and end are formatted apart, so the start never shows the end's text.
    QString first, last;
    multiir::FormatTubePos(m, m.startid[m_selected], first, ShellText);
    multiir::FormatTubePos(m, m.endid[m_selected], last, ShellText);
    text = ShellText(584) + ShellText(554) + QStringLiteral(":") + first + QStringLiteral(";") + ShellText(585) +
           ShellText(554) + QStringLiteral(":") + last;
}

int MultiIRImgWidget::SaveImgToFile() {
    const char* tag = "MultiIRImgWidget::SaveImgToFile";
    if (!m_running) return -1;
    const QString folder = QString::fromLocal8Bit(ServerConfig.MultiIRImgPath);
    const QString name = m_choose ? m_choose(folder, QStringLiteral("PNG (*.png);;BMP (*.bmp)")) : QString();
    if (name.isEmpty()) return -2;
    g_gui_szMultiImgName = name;
    diagnostics::GuiLog(tag, 6, "  g_gui_szMultiImgName == %s", name.toLocal8Bit().constData());
    if (m_save.isNull() || !m_save.save(name)) {
        diagnostics::GuiLog(tag, 3, "   save %s error", name.toLocal8Bit().constData());
        return -1;
    }
    const int slash = int(name.lastIndexOf(QLatin1Char('/')));
    const QByteArray dir = (slash < 0 ? name : name.left(slash)).toLocal8Bit();
    diagnostics::GuiLog(tag, 6, "  nIndex: %d", slash);
    if (dir.size() < KP_CFG_TEXT) {
        std::memset(ServerConfig.MultiIRImgPath, 0, sizeof ServerConfig.MultiIRImgPath);
        std::memcpy(ServerConfig.MultiIRImgPath, dir.constData(), size_t(dir.size()));
    } else {
        diagnostics::GuiLog(tag, 3, "  folder of %d bytes not kept", int(dir.size()));
    }
    diagnostics::GuiLog(tag, 6, "  g_gui_szMultiIRImgPath: %s", ServerConfig.MultiIRImgPath);
    return 0;
}
