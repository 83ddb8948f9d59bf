// The service's one top-level window: never seen (0 x 0, minimised), it owns
// the tray icon with its menu, opens the about box, and ends the service in
// order (tray entry 137, WM_CLOSE over the window link, SIGTERM/SIGINT).
// BestBoardComm (BestBoardComm.h) adds the board event slots and the tool
// slots the tray's entries run, and builds the tray once it is complete.
//
// Without a system tray (a desktop without one, the offscreen platform) the
// window keeps its tray state and menu as data, says so once in the log and
// runs on.
#pragma once

#include "platform/win/KpWindowMessages.h"
#include "service/shell/TrayMenu.h"

#include <QMainWindow>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class CConnectPool;
class QMenu;
class QTimer;

// Page state of the service's user interface.
extern int g_nPageOpen;      // a page or dialog is open
extern int gui_WidgetType;   // page that receives board points (-1 none)
extern int gui_seqNo;        // current pool slot (-1 before any board)
extern int g_gui_nIsScanning; // device scan and socket server started
extern int g_nFlashInfoMode; // flash-info page open for writing (1) or reading (2)
extern int g_gui_nIsRemoteDiagnose;

constexpr UINT WM_CLOSE_MSG = 0x0010;
constexpr UINT WM_DISPLAYCHANGE_MSG = 0x007E;

// What the ordered quit runs, in this order.
struct QuitSteps {
    std::function<void()> stopService; // socket server, device scan, board threads
    std::function<void()> saveConfig;  // the quit keys of serverconfig.dat
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(CConnectPool& pool, QWidget* parent = nullptr);
    ~MainWindow() override;

    void setQuitSteps(QuitSteps steps) { m_quit = std::move(steps); }
    // What stops the boards for a page that serves them itself (the service
    // stays wired for the restart); without it the quit's stop is used.
    void setServiceStop(std::function<void()> stop) { m_serviceStop = std::move(stop); }

    // Tray state (data) and the widgets made from it (icon null without a tray).
    const TrayState& trayState() const { return m_tray; }
    QMenu* trayMenu() const { return m_menu.get(); }
    QSystemTrayIcon* trayIcon() const { return m_icon.get(); }
    QStringList trayMenuTexts() const;
    // The text ids of the tray entries a click runs (greyed ones left out).
    QList<int> trayEntriesEnabled() const;
    void ShowNormalTray();
    void ShowErrorTray();
    void RefreshTrayIcon();

    // The window messages the shell answers (the link's own requests are
    // handled by the window link): WM_CLOSE quits, WM_DISPLAYCHANGE re-reads
    // the screens. True when handled.
    bool winEvent(UINT message, WPARAM wParam, LPARAM lParam);

    // Stops everything and saves the quit keys, once; true when this call
    // did it. Used by DealWithQuit and by main after a signal.
    bool RunQuitSteps();
    bool quitDone() const { return m_quitDone; }
    int displayChanges() const { return m_displayChanges; }

    // about.dat in the configuration folder.
    static QString AboutFilePath();
    // Writes the saved about text of the connected boards into about.dat.
    void SaveAboutInfoToFile();
    // The text and look the about box would show now.
    QString AboutBoxText();

public slots:
    void About();
    void DealWithQuit();
    void IconActivated(QSystemTrayIcon::ActivationReason reason);
    // Stops the socket server, the device scan and the board threads when a
    // board is connected; answers whether it did.
    bool DisconnectAllBrd();

public:
    // Stops the socket server, the device scan and the board threads
    // whatever is connected (the pages that take the boards for themselves).
    void StopBoardService();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Ends the service without the quit save (the boards were handed over).
    void EndWithoutSave();
    CConnectPool& m_pool;

private:
    void switchTray(const TrayState& state);
    void runEntry(int textId);
    // Whether this window has the slot the entry runs.
    bool hasTraySlot(int textId) const;

    TrayState m_tray;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    QuitSteps m_quit;
    std::function<void()> m_serviceStop;
    bool m_quitting = false;
    bool m_quitDone = false;
    int m_displayChanges = 0;
    int m_menuW = 0, m_menuH = 0;
};

// A language text of the shell: the current language, then English, then the
// program's own lang.dat when the configuration folder has none; "(id)" when
// no file holds it.
QString ShellText(int id);

// The picture of a tray state, drawn (green, grey or red board with a pen).
QIcon TrayPicture(const QString& name);
