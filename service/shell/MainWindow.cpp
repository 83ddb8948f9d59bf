#include "service/shell/MainWindow.h"

#include "interfaces/KpBoardLink.h"

#include "service/pen/ConnectPool.h"
#include "service/pen/Pub.h"
#include "service/pen/ServiceLog.h"
#include "service/shell/AboutInfo.h"
#include "service/shell/CalibrateInfo.h"
#include "service/shell/ConfigDir.h"
#include "service/shell/LangInfo.h"
#include "service/shell/ServerConfig.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>

int g_nPageOpen = 0;
int gui_WidgetType = -1;
int gui_seqNo = -1;
int g_gui_nIsScanning = 0;
int g_nFlashInfoMode = 0;
int g_gui_nIsRemoteDiagnose = 0;

namespace {

void guiLog(const char* tag, int level, const char* fmt, auto... v) {
    WriteDebugLog(LOG_CHANNEL_GUI, tag, level, fmt, v...);
}

} // namespace

QString ShellText(int id) {
    const QString own = QString::fromLocal8Bit(g_szConfigPath) + QStringLiteral("/lang.dat");
    if (QFileInfo::exists(own)) {
        const QString text = GetLocalStr(id);
        if (text != QLatin1String("0")) return text;
    }
    for (const QString& file : {own, ServiceAppDir() + QStringLiteral("/Config/lang.dat")}) {
        if (!QFileInfo::exists(file)) continue;
        QString text;
        const QByteArray key = QStringLiteral("STRID_%1/LANG_ENG").arg(id).toUtf8();
        if (ReadConfigText(key.constData(), file.toLocal8Bit().constData(), &text)) return text;
    }
    return QStringLiteral("(%1)").arg(id);
}

namespace {

// The three looks of the tray picture, each drawn once for the process's
// life. A new picture on every switch would leave its pixmaps behind in the
// pixmap cache each time the desktop reads the window's icon: one connect
// and one loss of a board switch twice.
enum TrayLook { kLookNormal, kLookDisabled, kLookError, kLookCount };

QIcon drawTrayPicture(TrayLook look) {
    QColor colour(0x2e, 0x9e, 0x4f);
    if (look == kLookDisabled) colour = QColor(0x8a, 0x8a, 0x8a);
    else if (look == kLookError) colour = QColor(0xc8, 0x2a, 0x2a);
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colour.darker(140), 2));
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(2, 5, 28, 20), 3, 3);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9, 19), QPointF(23, 10));
        p.setPen(QPen(colour.darker(140), 3));
        p.drawLine(QPointF(16, 25), QPointF(16, 30));
    }
    return QIcon(pm);
}

// Made on the user-interface thread; released with the application object,
// before the windowing system goes.
QIcon g_trayPictures[kLookCount];
bool g_trayPicturesHeld = false;

void releaseTrayPictures() {
    for (QIcon& icon : g_trayPictures) icon = QIcon();
    g_trayPicturesHeld = false;
}

} // namespace

QIcon TrayPicture(const QString& name) {
    TrayLook look = kLookNormal;
    if (name.endsWith(QLatin1String("disable.png"))) look = kLookDisabled;
    else if (name.endsWith(QLatin1String("iconerror.png"))) look = kLookError;
    QIcon& icon = g_trayPictures[look];
    if (icon.isNull()) {
        if (!g_trayPicturesHeld && QCoreApplication::instance()) {
            g_trayPicturesHeld = true;
            qAddPostRoutine(releaseTrayPictures);
        }
        icon = drawTrayPicture(look);
    }
    return icon;
}

MainWindow::MainWindow(CConnectPool& pool, QWidget* parent) : QMainWindow(parent), m_pool(pool) {
    const bool oem = g_nManufacture == 10 && g_nSupportOEMSoftware == 1;
    setWindowTitle(oem ? QStringLiteral("Wardpost") : kp::boardlink::ServiceWindowTitle());
    guiLog("MainWindow", 6, oem ? "setWindowTitle to Wardpost " : "setWindowTitle to Tev-Quillpost");
    guiLog("MainWindow", 6, "After setWindowTitle, MainWindowTile == %s", windowTitle().toUtf8().constData());
    // The tray is not built here: its entries are offered by the slots of
    // the window that completes this one, which do not exist yet while this
    // constructor runs. That window builds it as its last step.
}

MainWindow::~MainWindow() {
    if (m_icon) m_icon->hide();
}

void MainWindow::switchTray(const TrayState& state) {
    if (m_icon) m_icon->hide();
    m_icon.reset();
    m_menu.reset();
    m_tray = state;
    const QIcon picture = TrayPicture(state.picture);
    if (windowIcon().cacheKey() != picture.cacheKey()) setWindowIcon(picture);
    m_menu = std::make_unique<QMenu>();
    for (int id : state.entries) {
        if (id == kTraySeparator) {
            m_menu->addSeparator();
            continue;
        }
        QAction* a = m_menu->addAction(ShellText(id));
        a->setData(id);
        // An entry whose window this build does not have is shown greyed, so
        // the teacher sees it is not there instead of a click that does nothing.
        if (!hasTraySlot(id)) {
            a->setEnabled(false);
            a->setToolTip(QStringLiteral("Not available in this version"));
            m_menu->setToolTipsVisible(true);
            continue;
        }
        connect(a, &QAction::triggered, this, [this, id] { runEntry(id); });
    }
    static bool saidNoTray = false;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        if (!saidNoTray) {
            saidNoTray = true;
            ServiceNotice("MainWindow", "the desktop has no system tray: the service runs without its tray icon");
        }
        return;
    }
    m_icon = std::make_unique<QSystemTrayIcon>(picture, this);
    m_icon->setToolTip(ShellText(state.toolTipId));
    if (state.menuAttached) m_icon->setContextMenu(m_menu.get());
    m_icon->show();
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, &MainWindow::IconActivated);
}

void MainWindow::ShowNormalTray() {
    TrayMenuInputs in = TrayInputsFromService(m_pool);
    if (in.connected <= 0) in.connected = 1; // the normal state asked for by name
    switchTray(BuildTrayState(in));
}

void MainWindow::ShowErrorTray() {
    TrayMenuInputs in = TrayInputsFromService(m_pool);
    in.connected = 0;
    switchTray(BuildTrayState(in));
}

void MainWindow::RefreshTrayIcon() {
    if (m_pool.TotalNum() > 0) ShowNormalTray();
    else ShowErrorTray();
}

QStringList MainWindow::trayMenuTexts() const {
    QStringList out;
    if (!m_menu) return out;
    for (QAction* a : m_menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

bool MainWindow::hasTraySlot(int textId) const {
    const char* slot = TraySlotName(textId);
    if (!*slot) return false;
    const QByteArray signature = QMetaObject::normalizedSignature((QByteArray(slot) + "()").constData());
    return metaObject()->indexOfMethod(signature.constData()) >= 0;
}

QList<int> MainWindow::trayEntriesEnabled() const {
    QList<int> out;
    if (!m_menu) return out;
    for (QAction* a : m_menu->actions())
        if (!a->isSeparator() && a->isEnabled()) out << a->data().toInt();
    return out;
}

void MainWindow::runEntry(int textId) {
    const char* slot = TraySlotName(textId);
    if (!QMetaObject::invokeMethod(this, slot, Qt::DirectConnection))
        guiLog("MainWindow", 3, "menu entry %d (%s) is not available in this build", textId, slot);
}

void MainWindow::IconActivated(QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::DoubleClick && reason != QSystemTrayIcon::Trigger &&
        reason != QSystemTrayIcon::MiddleClick)
        return;
    if (!m_menu || !m_icon) return;
    const QRect geo = m_icon->geometry();
    m_menu->adjustSize();
    m_menuW = m_menu->width();
    m_menuH = m_menu->height();
    const TrayMenuPlace place = PlaceTrayMenu(geo.x(), geo.y(), m_menuW, m_menuH, g_nMainScreenX, g_nMainScreenY);
    m_menu->popup(QPoint(place.x, place.y));
    m_menu->resize(m_menuW, m_menuH);
}

bool MainWindow::winEvent(UINT message, WPARAM wParam, LPARAM lParam) {
    const char* tag = "winEvent";
    if (message == WM_DISPLAYCHANGE_MSG) {
        guiLog(tag, 6, "receive WM_DISPLAYCHANGE: wParam == %d, lParam == %d", int(wParam), int(lParam));
        guiLog(tag, 6, "LOWORD(lParam) == %d, HIWORD(lParam) == %d", int(lParam & 0xFFFF), int((lParam >> 16) & 0xFFFF));
        Pub_FreshScreenInfo();
        ++m_displayChanges;
        guiLog(tag, 6, "WM_DISPLAYCHANGE: g_nMainScreenX == %d, g_nMainScreenY == %d", g_nMainScreenX, g_nMainScreenY);
        return true;
    }
    if (message == WM_CLOSE_MSG) {
        guiLog(tag, 6, "receive WM_CLOSE: wParam == %d, lParam == %d", int(wParam), int(lParam));
        guiLog(tag, 6, "LOWORD(lParam) == %d, HIWORD(lParam) == %d", int(lParam & 0xFFFF), int((lParam >> 16) & 0xFFFF));
        DealWithQuit();
        return true;
    }
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing the window is a quit of the service, never a hidden window
    // left without its tray.
    event->ignore();
    DealWithQuit();
}

bool MainWindow::DisconnectAllBrd() {
    if (m_pool.TotalNum() <= 0) return false;
    guiLog("DisconnectAllBrd", 6, "EndSocketThread().....");
    guiLog("DisconnectAllBrd", 6, "DeviceScan_Stop().....");
    guiLog("DisconnectAllBrd", 6, "Threads_Stop().....");
    if (m_serviceStop) m_serviceStop();
    else if (m_quit.stopService) m_quit.stopService();
    g_gui_nIsScanning = 0;
    return true;
}

void MainWindow::StopBoardService() {
    guiLog("StopBoardService", 6, "EndSocketThread, DeviceScan_Stop, Threads_Stop");
    if (m_serviceStop) m_serviceStop();
    else if (m_quit.stopService) m_quit.stopService();
    g_gui_nIsScanning = 0;
}

bool MainWindow::RunQuitSteps() {
    if (m_quitDone) return false;
    m_quitDone = true;
    guiLog("DealWithQuit", 6, "Quit app.  EndSocketThread().....");
    guiLog("DealWithQuit", 6, "DeviceScan_Stop().....");
    guiLog("DealWithQuit", 6, "Threads_Stop().....");
    if (m_quit.stopService) m_quit.stopService();
    g_gui_nIsScanning = 0;
    guiLog("DealWithQuit", 6, "Save config start");
    if (m_quit.saveConfig) m_quit.saveConfig();
    return true;
}

void MainWindow::EndWithoutSave() {
    if (m_quitDone) return;
    m_quitDone = true;
    if (m_quit.stopService) m_quit.stopService();
    g_gui_nIsScanning = 0;
    if (m_icon) m_icon->hide();
}

void MainWindow::DealWithQuit() {
    if (m_quitting || m_quitDone) {
        guiLog("DealWithQuit", 6, "quit already under way");
        return;
    }
    const QByteArray cfg = UserCfgFilePath().toLocal8Bit();
    QList<int> seqs;
    // A board set that changed under the quit keeps the service running;
    // the user can quit again.
    if (!ConnectedSlots(m_pool, "DealWithQuit", &seqs)) return;
    for (int seq : seqs) {
        guiLog("DealWithQuit", 6, "  seq:%d, boardtype:%d", seq, m_pool.ConInfo[seq].boardType);
        if (m_pool.ConInfo[seq].boardType == 11) ChangeCalibrateInfo(cfg.constData());
    }
    m_quitting = true;
    RunQuitSteps();
    guiLog("DealWithQuit", 6, "Quit app OK!!!");
    QCoreApplication::exit(0);
    if (m_icon) m_icon->hide();
}

QString MainWindow::AboutFilePath() { return QString::fromLocal8Bit(g_szConfigPath) + QStringLiteral("/about.dat"); }

void MainWindow::SaveAboutInfoToFile() {
    const QString path = AboutFilePath();
    guiLog("SaveAboutInfoToFile", 6, "File:about.dat full path: %s", path.toLocal8Bit().constData());
    const QString text = AboutSavedText(AboutInputsFromService(m_pool));
    guiLog("SaveAboutInfoToFile", 6, "drstr == %s", text.toLocal8Bit().constData());
    if (!QFileInfo::exists(path)) guiLog("SaveAboutInfoToFile", 6, "file %s not exists", path.toLocal8Bit().constData());
    if (!WriteAboutDat(path, text)) guiLog("SaveAboutInfoToFile", 3, "aboutInfoFile open error !");
}

QString MainWindow::AboutBoxText() {
    const QString path = AboutFilePath();
    guiLog("About", 6, "File:about.dat full path: %s", path.toLocal8Bit().constData());
    if (gui_seqNo == -1) gui_seqNo = 0;
    AboutInputs in = AboutInputsFromService(m_pool);
    if (!in.boards.isEmpty()) {
        const QString text = AboutLiveText(in);
        guiLog("About", 6, "drstr == %s", text.toLocal8Bit().constData());
        if (!WriteAboutDat(path, AboutSavedText(in))) guiLog("About", 3, "aboutInfoFile open error !");
        return text;
    }
    QString stored, why;
    if (!ReadAboutDat(path, &stored, &why))
        guiLog("About", 6, "file:%s not usable (%s)", path.toLocal8Bit().constData(), why.toLocal8Bit().constData());
    if (stored.isEmpty()) stored = AboutPlaceholderText(in);
    const QString text = AboutStoredForDisplay(stored);
    guiLog("About", 6, "drstr from file read: %s", text.toLocal8Bit().constData());
    return text;
}

void MainWindow::About() {
    if (g_nPageOpen == 1) return;
    g_nPageOpen = 1;
    const QString text = AboutBoxText();
    const AboutBoxLook look = AboutBoxFor(g_nManufacture, [](int id) { return ShellText(id); });
    if (look.shown) {
        QMessageBox box;
        box.setWindowTitle(look.title);
        box.setText(text);
        box.setIconPixmap(TrayPicture(look.picture).pixmap(48, 48));
        box.exec();
    }
    g_nPageOpen = 0;
}
