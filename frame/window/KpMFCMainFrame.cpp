#include "frame/voting/VotingDlg.h"
#include "frame/window/KpMFCMainFrame.h"
#include "frame/users/KpUserDialogs.h"
#include "frame/window/KpSlideShowChrome.h"
#include "frame/window/KpPaneShapeWnd.h"

#include "frame/window/KpCommandControls.h"
#include "frame/window/KpFrameBars.h"
#include "frame/window/KpBarControls.h"
#include "frame/window/KpCanvasHost.h"
#include "frame/window/KpRibbonTheme.h"

#include "frame/KpCommandNames.h"
#include "frame/KpMainFrame.h"
#include "frame/KpNotice.h"
#include "frame/commands/CommandUpdate.h"
#include "frame/commands/FileCommands.h"
#include "frame/window/KpCommandDispatch.h"
#include "launcher/KpHandOver.h"
#include "frame/KpRecentFiles.h"
#include "frame/window/KpZoomControls.h"
#include "frame/LanguageManager.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/window/StandardFrameCommands.h"
#include "interfaces/KpBoardLink.h"
#include "interfaces/IKpSlides.h"
#include "platform/win/KpDesktopWindows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QDynamicPropertyChangeEvent>
#include <QWindowStateChangeEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QPixmap>
#include <QSlider>
#include <algorithm>
#include <deque>
#include <QElapsedTimer>
#include <optional>
#include <QMenuBar>
#include <QScreen>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBrowser>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

namespace {
CKpMFCMainFrame* g_standardFrame = nullptr;

// Keeps the frame's focus area on the window the teacher last clicked or focused.
class FocusAreaWatcher : public QObject {
public:
    FocusAreaWatcher(CKpMFCMainFrame& frame, QWidget* window) : QObject(window), m_frame(frame) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        // A click, or the keyboard moving the focus (the focus the start-up gives is not the teacher's).
        const bool byKeyboard = event->type() == QEvent::FocusIn &&
                                (static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason ||
                                 static_cast<QFocusEvent*>(event)->reason() == Qt::BacktabFocusReason);
        if (event->type() == QEvent::MouseButtonPress) {
            // A press the widget under the pointer ignored travels on to its
            // parents: the first widget that saw the click names the area.
            const auto* press = static_cast<QMouseEvent*>(event);
            const std::pair<QPointF, quint64> click{press->globalPosition(), press->timestamp()};
            if (click == m_lastClick) return false;
            m_lastClick = click;
            take(static_cast<QWidget*>(watched));
        } else if (byKeyboard) {
            take(static_cast<QWidget*>(watched));
        }
        return false;
    }

private:
    void take(const QWidget* w) {
        if (!w) return;
        // Only the frame's own windows: the main window and the bars it owns.
        const QWidget* top = w->window();
        if (top != m_frame.window() && top->parentWidget() != m_frame.window()) return;
        m_frame.setFocusArea(m_frame.GetWindowRoleName(w));
    }
    CKpMFCMainFrame& m_frame;
    std::pair<QPointF, quint64> m_lastClick{QPointF(-1e9, -1e9), 0};
};


// Turns the window manager's minimise, maximise and restore into the frame's
// system commands (minimising outside the desktop state goes to it). The
// window system answers every state the frame asks of the window later, often
// after the frame has asked for another one already (a minimise reported
// after the frame came back from the desktop): such an answer is no command
// of the teacher's. The watcher keeps what was asked and not yet answered.
// The teacher moving or sizing the frame by its frame: the window manager
// holds the pointer then, so the program sees no button; the display still
// tells that the left button is held and where the window stands. While the
// pointer is off the window's own area (on its frame, or elsewhere), the
// watcher asks every 50 ms: the window's place changing with the button
// held and none of the program's windows having it is a press on the
// frame's frame (OnNonClientPress); the button coming up ends the move
// (OnExitSizeMove). A window manager that reports the moves as they happen
// starts the same watch at once.
class SizeMoveWatcher : public QObject {
public:
    SizeMoveWatcher(CKpMFCMainFrame& frame, QWidget* window) : QObject(window), m_frame(frame), m_window(window) {
        setObjectName(QStringLiteral("SizeMoveWatcher"));
        window->installEventFilter(this);
        m_poll.setInterval(kPollMs);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { step(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Leave:
            if (m_window->isVisible()) start();
            break;
        case QEvent::Hide:
            m_poll.stop();
            if (m_frame.nonClientPressSeen()) m_frame.OnExitSizeMove();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (!m_frame.nonClientPressSeen() && teacherHoldsTheFrame()) {
                m_frame.OnNonClientPress();
                start();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    static constexpr int kPollMs = 50;
    static bool teacherHoldsTheFrame() {
        return QGuiApplication::mouseButtons() == Qt::NoButton && kp::win::desktopWindows().leftButtonHeld().value_or(false);
    }
    void start() {
        if (m_poll.isActive()) return;
        m_last = kp::win::desktopWindows().windowRect(uint64_t(m_window->winId()));
        m_poll.start();
    }
    void step() {
        const std::optional<bool> held = kp::win::desktopWindows().leftButtonHeld();
        const std::optional<QRect> place = kp::win::desktopWindows().windowRect(uint64_t(m_window->winId()));
        if (!m_frame.nonClientPressSeen()) {
            if (held.value_or(false) && QGuiApplication::mouseButtons() == Qt::NoButton && m_last && place && *place != *m_last)
                m_frame.OnNonClientPress();
        } else if (!held.value_or(false)) {
            m_frame.OnExitSizeMove();
        }
        m_last = place;
        // Back over the window with the button up, or gone: nothing more to watch.
        if (!m_frame.nonClientPressSeen() && (!m_window->isVisible() || m_window->underMouse())) m_poll.stop();
    }

    CKpMFCMainFrame& m_frame;
    QWidget* m_window;
    QTimer m_poll;
    std::optional<QRect> m_last;
};

class SystemCommandWatcher : public QObject {
public:
    SystemCommandWatcher(CKpMFCMainFrame& frame, QWidget* window) : QObject(window), m_frame(frame) {
        window->installEventFilter(this);
        m_clock.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) {
            if (m_frame.fillingWindowId() != 0) QTimer::singleShot(0, this, [this] { m_frame.RecalcLayout(); });
            return false;
        }
        if (event->type() != QEvent::WindowStateChange || m_busy) return false;
        auto* window = static_cast<QWidget*>(watched);
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        const Qt::WindowStates now = window->windowState();
        if (isAnswer(event->spontaneous(), now)) return false;
        uint32_t command = 0;
        if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized)) command = CKpMFCMainFrame::kScMinimize;
        else if ((now & Qt::WindowMaximized) && !(before & Qt::WindowMaximized)) command = CKpMFCMainFrame::kScMaximize;
        else if (!(now & (Qt::WindowMinimized | Qt::WindowMaximized)) && (before & (Qt::WindowMinimized | Qt::WindowMaximized)))
            command = CKpMFCMainFrame::kScRestore;
        if (command == 0) return false;
        // The desktop state keeps the frame out of the teacher's way itself:
        // its own minimising and showing are no system commands.
        if (m_frame.GetUIStateId() == ID_UISTATE_DESKTOP) return false;
        m_busy = true;
        m_frame.OnSysCommand(command);
        m_busy = false;
        return false;
    }

private:
    static constexpr Qt::WindowStates kKinds = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    static constexpr qint64 kAnswerWithin = 3000; // ms: a state asked longer ago is answered or never will be
    // A state set on the widget is asked of the window system (remembered);
    // a state the window system reports that was asked is its answer to the
    // oldest such request, and the requests before it were passed over.
    bool isAnswer(bool reported, Qt::WindowStates now) {
        const qint64 at = m_clock.elapsed();
        while (!m_asked.empty() && (at - m_asked.front().second > kAnswerWithin || m_asked.size() > 64)) m_asked.pop_front();
        // A minimised window keeps its full screen or maximised state for
        // later (Qt reports both): minimised is what counts.
        const Qt::WindowStates kind = now & Qt::WindowMinimized ? Qt::WindowStates(Qt::WindowMinimized) : now & kKinds;
        if (!reported) {
            m_asked.emplace_back(kind, at);
            return false;
        }
        const auto asked = std::find_if(m_asked.begin(), m_asked.end(), [kind](const auto& a) { return a.first == kind; });
        if (asked == m_asked.end()) return false;
        m_asked.erase(m_asked.begin(), asked + 1);
        return true;
    }

    CKpMFCMainFrame& m_frame;
    bool m_busy = false;
    std::deque<std::pair<Qt::WindowStates, qint64>> m_asked; // asked, not yet answered: state, when
    QElapsedTimer m_clock;
};

bool hiddenByBuilder(int32_t id) {
    CUIBuilder* builder = state().builder;
    return builder && builder->IsCommandHidden(id);
}
} // namespace

const QList<ToolBarResource>& standardToolBars() {
    static const QList<ToolBarResource> bars = {
        // Main toolbar: documents, pages, undo and the pens.
        {13002, "IDR_TOOLBAR_MAIN",
         {35353, 35354, 35375, 35366, 0, 35516, 35518, 0, 36304, 36504, 36505, 36509, 0, 37371, 37028, 37008,
          37108, 37048, 37068, 36926, 36929, 36927, 0, 37545, 37549, 37553, 0, 36524, 36523, 36607, 0, 35337, 35311}},
        {13047, "LeftBar", {37371, 37028, 37048, 36926, 0, 35516, 35518, 0, 36504, 36505, 36304}},
        {13048, "RightBar", {37371, 37028, 37048, 36926, 0, 35516, 35518, 0, 36504, 36505, 36304}},
    };
    return bars;
}

const QList<MenuResource>& standardMenus() {
    static const QList<MenuResource> menus = {
        {12045, {35353, 35356, 35354, 35355, 35375, 35369, 0, 35377, 0, 35357, 35374, 35358, 35360, 35359, 35373, 35376, 35361, 35363, 0, 35366, 35367, 35371, 0, 35311}}, // File, the exports
        {12204, {35516, 35518, 0, 36506, 36507, 36508, 36509, 0, 35337, 35338, 35334, 0, 13027}}, // Edit and view (the tray state among the states), the languages
        {12254, {36304, 36305, 36306, 36310, 36311, 0, 36504, 36505, 36624, 36625, 0, 36602, 36605}}, // Page, the slide templates
        {12253, {37148, 37949, 37210, 37203, 37209, 37375, 41731, 41727, 42743, 37480, 43045, 0, 37109, 13052}},  // Insert, shape recognition, the Math bar
        {12251, {37929, 37931, 37932, 37933, 37950, 37934, 37945, 37946, 37939, 37941, 37942, 37938, 37937, 37952, 37936, 37953, 37947, 37954, 38059, 0, 38057, 37927, 0, 37740, 37741, 0, 38437, 35522, 38451}}, // Tools, the user manager, the board's keys and pen button
        {12268, {42906, 42908, 0, 42904, 42905, 0, 42911}},                                 // Voting
        {12264, {35304, 35312, 35303}},                                                     // Help
    };
    return menus;
}

CKpMFCMainFrame::CKpMFCMainFrame(FrameWindowKind kind) : CKpFrameWnd(kind) {
    g_standardFrame = this;
    registerOwnCommandHandlers();
    registerStandardCommandHandlers(m_commandHandlers); // slides, items, pens, render properties, files, undo
    installUserDialogs(state().builder); // the password asked before protected changes
}

CKpMFCMainFrame::~CKpMFCMainFrame() {
    delete m_paneShape.data(); // the handle's timer asks the frame
    // The frame's timers call into its bars, which go before the base frame
    // closes the lessons (closing a transparent page runs the event loop).
    delete m_frameTimersAlive.data();
    DestroyVoting(); // the question manager and its controls, and the voting files
    // The slide show's guard is this frame's: it gives the window back while the frame is whole.
    m_states->setWindow(nullptr);
    if (g_standardFrame == this) g_standardFrame = nullptr;
}

CKpMFCMainFrame* CKpMFCMainFrame::standardFrame() { return g_standardFrame; }

bool CKpMFCMainFrame::buildBars() {
    buildMenus();
    if (!buildToolBars()) return false;
    if (!buildFrameBarsAndTimers(*this)) return false; // subject, category, command and toggle bars; galleries; timers
    ApplyInterfaceFonts(true); // on the command-bar theme the bars were made with
    buildPanes();
    buildStatusBar();
    AssignCommandIcons();
    new FocusAreaWatcher(*this, m_window);
    AddScreenKeyboardCaptionButton();
    if (KpFrameBars* bars = frameBarsOf(*this))
        for (int32_t id : {13107, 13121}) watchTabToolBar(bars->tabs(id));
    RefreshCommandPopup(13027); // the language-select control
    for (QDockWidget* pane : m_panes.panes()) watchPaneActions(pane);
    createStateGroups();
    SelectSubjectToolbar(12207); // the maths subject at start
    // The caption's buttons: minimise, maximise and restore go through the system commands.
    new SystemCommandWatcher(*this, m_window);
    new SizeMoveWatcher(*this, m_window);
    // The close box leaves a view that fills the frame before it closes anything.
    m_window->closeRequested = [this] { return OnSysCommand(kScClose) ? false : OnClose(); };
    RefreshCommandPopup(ID_KP_FILE_RECENT_USE);
    RefreshCommandPopup(12009); // the pane list
    watchDisplays(); // dual-board mode keeps the window on the primary screen
    createPaneShapeWindow();
    RefreshCommandPopup(38057); // the user's external resources
    // The frame's accelerators, wherever the focus is in the frame (the
    // slide thumbnails keep it after a click): Ctrl+S saves, Ctrl+Z and
    // Ctrl+Y undo and redo.
    const std::pair<int32_t, QKeyCombination> accelerators[] = {
        {35354, Qt::CTRL | Qt::Key_S}, {35516, Qt::CTRL | Qt::Key_Z}, {35518, Qt::CTRL | Qt::Key_Y}};
    for (const auto& [id, keys] : accelerators)
        if (QAction* action = commandAction(id)) {
            action->setShortcut(QKeySequence(keys));
            action->setShortcutContext(Qt::WindowShortcut);
            m_window->addAction(action);
        }
    // The idle update: enabled states of paging and undo, the check of the active tool.
    m_idleTimer.setInterval(250);
    QObject::connect(&m_idleTimer, &QTimer::timeout, m_window, [this] { idleUpdate(); });
    m_idleTimer.start();
    // One workspace: saving all documents has nothing to do.
    if (QAction* saveAll = commandAction(ID_KP_FILE_SAVEALL)) saveAll->setVisible(m_multiFile);
    return true;
}

bool CKpMFCMainFrame::InitDevices() {
    const bool opened = CKpFrameWnd::InitDevices();
    // Classroom voting after the devices (the handsets' receiver may be a board's);
    // CreateVoting keeps out a voting menu either hidden-command list holds.
    CreateVoting();
    return opened;
}

void CKpMFCMainFrame::buildMenus() {
    QMenuBar* bar = m_window->menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));
    for (const MenuResource& m : standardMenus()) {
        QString title, tip;
        LoadCommandString(&title, &tip, m.id);
        if (title.isEmpty()) title = QString::number(m.id);
        QMenu* menu = bar->addMenu(title);
        menu->setObjectName(QStringLiteral("Menu%1").arg(m.id));
        menu->setToolTipsVisible(true); // a greyed entry says why
        for (int32_t id : m.commands) {
            if (id == 0) {
                menu->addSeparator();
                continue;
            }
            if (hiddenByBuilder(id)) continue;
            if (id == ID_KP_FILE_RECENT_USE) {
                // The recent files: a popup the frame fills from RecentUseFile.xml.
                QString text, tip;
                LoadCommandString(&text, &tip, id);
                m_recentMenu = menu->addMenu(QIcon::fromTheme(QStringLiteral("document-open-recent")),
                                             text.isEmpty() ? QStringLiteral("Recent files") : text);
                m_recentMenu->setObjectName(QStringLiteral("RecentFiles"));
                continue;
            }
            if (QAction* a = commandAction(id)) menu->addAction(a);
            else qCInfo(frameWindowLog) << "menu" << m.id << ": command" << id << "has no string, left out";
        }
    }
}

bool CKpMFCMainFrame::buildToolBars() {
    const int medium = 24;
    for (const ToolBarResource& r : standardToolBars()) {
        Qt::ToolBarArea area = Qt::TopToolBarArea;
        if (r.id == 13047) area = Qt::LeftToolBarArea;
        if (r.id == 13048) area = Qt::RightToolBarArea;
        QString caption, tip;
        LoadCommandString(&caption, &tip, r.id);
        const QString name = QString::fromLatin1(r.objectName);
        if (caption.isEmpty()) caption = name;
        const bool side = r.id != 13002;
        QToolBar* bar = nullptr;
        if (side) {
            // The side bars keep extra flags for the controls dropped on them while customising.
            auto* ex = new CToolBarEx(caption, m_window);
            ex->setObjectName(name);
            ex->setIconSize(QSize(medium, medium));
            ex->setOrientation(Qt::Vertical);
            ex->setFloatable(false);
            ex->setMovable(false);
            ex->setAllowedAreas(Qt::LeftToolBarArea | Qt::RightToolBarArea);
            m_window->addToolBar(area, ex);
            bar = ex;
        } else {
            bar = kp::ui::addToolBar(m_window, name, caption, area, QSize(medium, medium), true);
        }
        int added = 0;
        for (int32_t id : r.commands) {
            if (id == 0) {
                bar->addSeparator();
                continue;
            }
            if (hiddenByBuilder(id)) continue;
            // The command's control: a widget of the bar, or its action (with its popup).
            if (!addCommandToBar(*this, bar, r.id, id)) {
                qCInfo(frameWindowLog) << "toolbar" << name << ": command" << id << "has no string, left out";
                continue;
            }
            ++added;
        }
        if (added == 0) {
            // The command strings are missing: the frame still starts, without this bar's buttons.
            qCWarning(frameWindowLog) << "toolbar" << name << "has no usable command; it stays hidden";
            bar->hide();
        }
        m_toolbars.insert(r.id, bar);
    }
    return true;
}

void CKpMFCMainFrame::buildPanes() {
    struct PanePlace { int32_t id; Qt::DockWidgetArea area; };
    const PanePlace places[] = {{ID_TABS_THUMBNAIL, Qt::LeftDockWidgetArea},
                              {ID_TABS_PROPERTY_BROWSER, Qt::RightDockWidgetArea},
                              {ID_SUBJECT_PANE, Qt::RightDockWidgetArea},
                              {cmd::ID_TABS_ACTION, Qt::RightDockWidgetArea},
                              {cmd::ID_TABS_EFFECTS, Qt::RightDockWidgetArea},
                              {cmd::ID_TABS_VOTING, Qt::RightDockWidgetArea}};
    QDockWidget* previous = nullptr;
    for (const PanePlace& s : places) {
        if (hiddenByBuilder(s.id)) continue;
        QString name;
        if (!GetCommandNameTable().GetKey(s.id, &name) || name.isEmpty()) {
            qCInfo(frameWindowLog) << "pane" << s.id << "has no name, left out";
            continue;
        }
        QString title, tip;
        LoadCommandString(&title, &tip, s.id);
        QWidget* content = nullptr;
        if (s.id == ID_TABS_THUMBNAIL) {
            auto* list = new QListWidget;
            list->setObjectName(QStringLiteral("ThumbNail"));
            list->setViewMode(QListView::IconMode);
            list->setIconSize(QSize(160, 120));
            list->setFlow(QListView::TopToBottom);
            list->setMinimumWidth(190);
            m_pageList = list;
            content = list;
        } else if (s.id == ID_TABS_PROPERTY_BROWSER && (content = makePropertyBrowser())) {
        } else if (s.id == ID_SUBJECT_PANE) {
            content = makeSubjectPane();
        } else if (s.id == cmd::ID_TABS_ACTION) {
            content = makeActionPane();
        } else if (s.id == cmd::ID_TABS_EFFECTS) {
            content = makeEffectsPane();
        } else if (s.id == cmd::ID_TABS_VOTING) {
            if (hiddenByBuilder(cmd::IDR_VOTING_MAIN_MENU)) continue; // no voting, no pane
            content = makeVotingPane();
        } else {
            auto* text = new QTextBrowser;
            text->setPlaceholderText(title);
            text->setMinimumWidth(200);
            content = text;
        }
        QDockWidget* tabWith = (s.area == Qt::RightDockWidgetArea && previous &&
                                m_window->dockWidgetArea(previous) == Qt::RightDockWidgetArea)
                                   ? previous
                                   : nullptr;
        QDockWidget* pane = kp::ui::addPane(m_window, name, title, nullptr, s.area, tabWith);
        m_panes.insert(name, pane);
        // The pane shows its window in a pane frame of its own.
        if (content && !AttachWindowToPane(name, content)) delete content;
        previous = pane;
    }
    // Without the subject pane the resource pane is docked on its own, beside the last right pane.
    if (hiddenByBuilder(ID_SUBJECT_PANE) && !hiddenByBuilder(cmd::ID_ITEM_IMAGE_FROMLIB)) {
        QString name, title, tip;
        GetCommandNameTable().GetKey(cmd::ID_ITEM_IMAGE_FROMLIB, &name);
        LoadCommandString(&title, &tip, cmd::ID_ITEM_IMAGE_FROMLIB);
        QDockWidget* tabWith = previous && m_window->dockWidgetArea(previous) == Qt::RightDockWidgetArea ? previous : nullptr;
        QDockWidget* pane = kp::ui::addPane(m_window, name, title.isEmpty() ? QStringLiteral("Resource") : title, nullptr,
                                            Qt::RightDockWidgetArea, tabWith);
        m_panes.insert(name, pane);
        if (!AttachWindowToPane(name, makeResourcePane())) qCInfo(frameWindowLog) << "the resource pane could not be docked";
    }
    // The action and effects panes start closed, so the lesson keeps its room:
    // their commands, the pane list and the selection's menu bring them.
    for (const char* name : {"ID_TABS_ACTION", "ID_TABS_EFFECTS"})
        if (QDockWidget* pane = m_panes.value(QLatin1String(name))) pane->close();
    if (QDockWidget* first = m_panes.value(QStringLiteral("ID_TABS_PROPERTY_BROWSER"))) first->raise();
    // The multi-subject edition's thumbnails are narrower (213 pixels); the
    // other panes keep the width the layout gives them, so that the slide
    // keeps its room on a small screen.
    if (QDockWidget* thumbs = m_panes.value(QStringLiteral("ID_TABS_THUMBNAIL")); thumbs && state().mode == modePlentor)
        m_window->resizeDocks({thumbs}, {213}, Qt::Horizontal);    makeSlideTemplateTab();
}

void CKpMFCMainFrame::buildStatusBar() { BuildStatusBar(m_frameBarNormalState); }

QToolButton* CKpMFCMainFrame::statusButton(int32_t id, bool switchButton, int iconSize) {
    QAction* a = commandAction(id);
    if (!a) {
        qCInfo(frameWindowLog) << "status bar: command" << id << "has no string, left out";
        return nullptr;
    }
    auto* button = new QToolButton(m_window->statusBar());
    button->setObjectName(QStringLiteral("StatusPane%1").arg(id));
    button->setDefaultAction(a);
    button->setAutoRaise(!switchButton);
    if (switchButton) markStatusSwitch(button); // drawn and sized as one of the bar's switches
    button->setIconSize(QSize(iconSize, iconSize));
    // A popup pane opens its menu at once.
    if (a->menu()) button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

int CKpMFCMainFrame::AddStatusIndicators(int32_t resourceId, int insertIndex) {
    const ToolBarResource* resource = resourceOf(resourceId);
    if (!resource || !m_window) return 0;
    QStatusBar* bar = m_window->statusBar();
    int added = 0;
    for (int32_t id : resource->commands) {
        if (id == 0 || hiddenByBuilder(id)) continue;
        QToolButton* button = statusButton(id, false, 24);
        if (!button) continue;
        QAction* a = button->defaultAction();
        // A menu or a toolbar resource opens as a popup of its commands.
        std::optional<QList<int32_t>> items;
        if (id >= 12001 && id <= 13000) items = menuItemsOf(id);
        else if (id >= 13001 && id <= 14000)
            if (const ToolBarResource* r = resourceOf(id)) items = r->commands;
        if (items && !a->menu()) {
            auto* popup = new QMenu(button);
            popup->setObjectName(QStringLiteral("StatusPopup%1").arg(id));
            for (int32_t item : *items) {
                if (item == 0) popup->addSeparator();
                else if (QAction* c = hiddenByBuilder(item) ? nullptr : commandAction(item)) popup->addAction(c);
            }
            button->setMenu(popup);
            button->setPopupMode(QToolButton::InstantPopup);
        }
        bar->insertWidget(insertIndex + added, button);
        ++added;
    }
    return added;
}

void CKpMFCMainFrame::onUIStateChanged() {
    if (!m_window || !m_pageLabel) return;
    if (m_statusBuiltFor != std::pair<bool, bool>(m_states->state() == ID_UISTATE_FRAME, m_frameBarNormalState))
        BuildStatusBar(m_frameBarNormalState);
}

std::unique_ptr<FrameModeGuard> CKpMFCMainFrame::makeModeGuard(int32_t state) {
    if (state == ID_UISTATE_SLIDESHOW && m_window) return std::make_unique<SlideShowChrome>(*this);
    return nullptr;
}

bool CKpMFCMainFrame::hiddenForTheShow(const QWidget* part) const {
    const auto* show = dynamic_cast<const SlideShowChrome*>(m_states->guard());
    return show && show->hid(part);
}

void CKpMFCMainFrame::BuildStatusBar(bool normalOrder) {
    QStatusBar* bar = m_window->statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // Every pane goes first; the zoom controls are made again below.
    for (QWidget* w : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QSizeGrip*>(w) && !w->isWindow()) {
            bar->removeWidget(w);
            w->deleteLater();
        }
    m_pageLabel = m_stateLabel = m_zoomPercent = nullptr;
    m_zoomSlider = nullptr;
    const bool frameState = m_states->state() == ID_UISTATE_FRAME;
    m_statusBuiltFor = {frameState, normalOrder};
    const bool variant = state().builder && state().builder->orvaneMode;
    const int large = 32, medium = 24, small = 16; // the same under the narrow-screen rule

    QList<QWidget*> left, right; // before and after the stretching spacer
    if (frameState) {
        if (QToolButton* b = statusButton(35525, false, large)) left << b; // the left frame bar
        for (int32_t id : {12045, 12255, 37203, 12044})
            if (QToolButton* b = statusButton(id, false, medium)) {
                b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                left << b;
            }
        if (QWidget* subject = subjectStrip(bar)) left << subject;
    }
    // The spacer: the document's name (the idle text stands there too).
    m_stateLabel = new QLabel(bar);
    m_stateLabel->setObjectName(QStringLiteral("DocumentPane"));
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("PagePane"));
    right << m_pageLabel;
    if (!variant) {
        // The switches: first page, current page, fit (not in the frame state).
        QList<int32_t> switches = {36624, 36625};
        if (!frameState) switches << 36607;
        for (int32_t id : switches)
            if (QToolButton* b = statusButton(id, true, small)) right << b;
        m_zoomPercent = new QLabel(QStringLiteral("100%"), bar);
        m_zoomPercent->setObjectName(QStringLiteral("ZoomPercent"));
        m_zoomPercent->setMinimumWidth(m_zoomPercent->fontMetrics().horizontalAdvance(QStringLiteral("1000%")) + 8);
        m_zoomPercent->setAlignment(Qt::AlignCenter);
        right << m_zoomPercent;
        // The zoom: a slider over positions 0..800.
        m_zoomSlider = new QSlider(Qt::Horizontal, bar);
        m_zoomSlider->setObjectName(QStringLiteral("ZoomSlider"));
        m_zoomSlider->setRange(0, 800);
        m_zoomSlider->setPageStep(40);
        m_zoomSlider->setFixedWidth(260); // 800 steps: about three per pixel
        m_zoomSlider->setValue(400);
        QString out, in, tip;
        LoadCommandString(&out, &tip, 36523);
        LoadCommandString(&in, &tip, 36524);
        m_zoomSlider->setToolTip(out.isEmpty() || in.isEmpty() ? QStringLiteral("Zoom") : out + QStringLiteral(" / ") + in);
        right << m_zoomSlider;
        QObject::connect(m_zoomSlider, &QSlider::actionTriggered, m_window, [this](int action) {
            if (m_zoomSlider)
                OnZoomSliderPane(zoomScrollCodeOf(ZoomControl::StatusBarSlider, action), m_zoomSlider->sliderPosition());
        });
    }
    if (frameState) {
        if (QToolButton* b = statusButton(12251, false, medium)) right << b; // the tools
        for (int32_t id : {35543, 35526})                                     // recycle bin, right frame bar
            if (QToolButton* b = statusButton(id, false, id == 35543 ? medium : large)) right << b;
    }
    // The reversed arrangement of the frame bar stands the panes, and the
    // switches among them, the other way round.
    if (!normalOrder) {
        std::reverse(left.begin(), left.end());
        std::reverse(right.begin(), right.end());
        std::swap(left, right);
    }
    for (QWidget* w : left) bar->addWidget(w);
    bar->addWidget(m_stateLabel, 1);
    for (QWidget* w : right) bar->addPermanentWidget(w);
    updateStatus();
}

QStringList CKpMFCMainFrame::statusPaneNames() const {
    QStatusBar* bar = m_window ? m_window->statusBar() : nullptr;
    QList<QWidget*> panes;
    if (bar)
        for (QWidget* w : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!qobject_cast<QSizeGrip*>(w) && !w->isHidden() && !w->objectName().isEmpty()) panes << w;
    std::sort(panes.begin(), panes.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    QStringList names;
    for (QWidget* w : panes) names << w->objectName();
    return names;
}


bool CKpMFCMainFrame::OnClose() {
    CUIBuilder* builder = state().builder;
    // A lesson recording that runs keeps the frame open (its record command is disabled meanwhile).
    if (builder && !builder->GetEnable(37727)) {
        const QString text = QStringLiteral("Currently recording; stop recording before you exit!");
        qCInfo(frameWindowLog) << "close refused: a lesson recording runs";
        SystemStandardFrameQuestions system(*this);
        (m_questions ? *m_questions : system).closeNotice(text);
        return false;
    }
    // Every document closes, asking to save the changed ones; a cancel keeps the frame.
    if (currentPresentation()) {
        const int answer = closeAllDocumentsHandler() ? CloseAllDocuments(false, false)
                                                      : kp::frame::CloseAllDocuments(commandFrameOf(*this), false, false);
        if (answer != 1) {
            qCInfo(frameWindowLog) << "close cancelled while the documents were closed";
            return false;
        }
    }
    if (builder && !builder->SaveOnClose()) {
        qCInfo(frameWindowLog) << "close refused by the UI builder";
        return false;
    }
    if (CKpMainFrame* object = state().mainFrame) object->Fire_Execute(executeQuit, object);
    if (m_hwnd) kp::win::RemoveProp(m_hwnd, QString::fromLatin1(kp::launcher::kFrameMarkerProperty));
    // The multi-subject edition takes the board service down with the frame.
    if (state().mode == modePlentor)
        if (HWND service = kp::win::FindWindow(QString(), kp::boardlink::ServiceWindowTitle()))
            kp::win::PostMessage(service, kWmClose, 0, 0);
    DestroyVoting(); // the question manager, its bars and dialogs go with the frame, and the voting files
    // The tool tray goes with the frame: left on the screen it would be the
    // program's last window, holding the program open with nothing to close it.
    DestroyTray();
    CloseFrame();
    return true;
}

QString CKpMFCMainFrame::GetWindowRoleName(const QWidget* window) const {
    const QWidget* canvas = currentCanvasWidget();
    const QToolBar* category = m_toolbars.value(IDR_MAIN_TOOLBAR);
    const QDockWidget* thumbs = m_panes.value(QStringLiteral("ID_TABS_THUMBNAIL"));
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        if (canvas && w == canvas) return QStringLiteral("CanvasWindow");
        if (category && w == category) return QStringLiteral("MainToolbar");
        if (thumbs && w == slidePaneThumbnails(thumbs)) return QStringLiteral("ThumbNail");
    }
    return QStringLiteral("NULL");
}

namespace {
// Commands whose picture is another command's.
constexpr std::pair<int32_t, int32_t> kBorrowedIcons[] = {
    {42572, 37699}, {42593, 37699}, {42661, 42661}, {42573, 37700}, {42594, 37700}, {42574, 37701}, {42595, 37701},
    {42662, 42662}, {42599, 37703}, {42600, 37702}, {42663, 42663}, {42664, 42664}, {42577, 37713}, {42598, 37713},
    {42578, 42605}, {42579, 42602}, {37734, 37699}, {37735, 37700}, {37736, 37701}, {12256, 36809}, {12257, 36811},
    {12258, 36813}, {12260, 36818}, {12261, 36823}, {12262, 36826}, {12286, 36841}, {36841, 36841}, {36842, 36842},
    {36843, 36843}, {36844, 36844}, {36845, 36845}, {36846, 36846}, {12205, 35366}, {12203, 12045}, {12252, 12045},
    {12251, 37928}, {12204, 12046}, {38627, 35309}, {36834, 36806}, {12309, 13103}, {12310, 39730}, {36832, 38443},
    {12044, 13105}, {13056, 13055}, {35531, 13107}, {36524, 36528}, {36523, 36527}, {37549, 37570}, {12264, 35304},
    {39738, 39736}, {43138, 43138},
};
} // namespace

void CKpMFCMainFrame::AssignCommandIcons() {
    CUIBuilder* builder = state().builder;
    for (const auto& [command, icon] : kBorrowedIcons) {
        if (builder) builder->SetIconID(command, icon);
        // A picture of its own stays; one that only stands for the text takes the other's.
        if (QAction* a = m_actions.value(command); a && icon != command && GetCommandNameTable().iconName(command).isEmpty())
            if (const QString name = GetCommandNameTable().iconName(icon); !name.isEmpty() && QIcon::hasThemeIcon(name))
                a->setIcon(QIcon::fromTheme(name));
    }
    const QString folder = builder ? builder->imageFolder : programFolder() + QStringLiteral("Image/");
    const QPixmap close(QDir(folder).filePath(QStringLiteral("WindowClose.png")));
    if (close.isNull()) return; // the theme's picture stays
    if (QAction* a = commandAction(35310)) a->setIcon(QIcon(close));
}

void CKpMFCMainFrame::ApplyFrameChrome(bool barsShown, bool caption) {
    if (!m_window) return;
    const bool visible = m_window->isVisible();
    const Qt::WindowFlags flags = m_window->windowFlags();
    const Qt::WindowFlags wanted = caption ? (flags & ~Qt::FramelessWindowHint) : (flags | Qt::FramelessWindowHint);
    if (wanted != flags) {
        m_window->setWindowFlags(wanted);
        if (visible) m_window->show(); // changing the flags hides a window
    }
    const bool variant = state().builder && state().builder->orvaneMode;
    if (QStatusBar* bar = m_window->statusBar())
        bar->setVisible(variant ? barsShown : m_states->state() == ID_UISTATE_WINDOW);
    for (int32_t id : {13047, 13048})
        if (QToolBar* side = m_toolbars.value(id)) side->setVisible(barsShown && m_frameBarVisible);
}

void CKpMFCMainFrame::ToggleBarsCustomizing() {
    if (!m_window) return;
    m_customizing = !m_customizing;
    setBarsCustomizing(m_window, m_customizing);
    if (QStatusBar* bar = m_window->statusBar())
        m_customizing ? bar->showMessage(QStringLiteral("Drag buttons between the side bars; choose the command again to finish."))
                      : bar->clearMessage();
}

void CKpMFCMainFrame::StretchToggleToolBar() {
    if (KpFrameBars* bars = frameBarsOf(*this)) bars->StretchToggleToolBar(state().mode);
}

QString CKpMFCMainFrame::statusText() const {
    return (m_stateLabel ? m_stateLabel->text() : QString()) + QLatin1Char('|') + (m_pageLabel ? m_pageLabel->text() : QString());
}

void CKpMFCMainFrame::updateStatus() {
    if (!m_pageLabel) return;
    LONG count = 0;
    int32_t active = -1;
    kp::ComPtr<IKpSlides> slides;
    if (IKpPresentation* p = currentPresentation(); p && SUCCEEDED(p->get_Slides(slides.put())) && slides) {
        slides->get_SlideCount(&count);
        slides->get_ShowSlideID(&active);
    }
    m_pageLabel->setText(QStringLiteral("Page %1 / %2").arg(count > 0 ? std::max(active, 0) + 1 : 0).arg(count));
    // The slide pane shows the current document's thumbnail board; without
    // one (no canvas control) it lists the pages of the document.
    if (QDockWidget* thumbs = m_panes.value(QStringLiteral("ID_TABS_THUMBNAIL"))) {
        KpCanvasView* view = currentView();
        QWidget* board = view ? view->thumbnails() : nullptr;
        QWidget* shown = board ? board : static_cast<QWidget*>(m_pageList.data());
        if (shown) showInSlidePane(thumbs, shown);
        if (auto* list = m_pageList.data(); list && !board) {
            if (list->count() != count) {
                list->clear();
                QPixmap page(160, 120);
                page.fill(Qt::white);
                for (LONG i = 0; i < count; ++i) list->addItem(new QListWidgetItem(QIcon(page), QString::number(i + 1)));
            }
            if (count > 0) list->setCurrentRow(std::clamp(int(active), 0, int(count) - 1));
        }
        if (board) board->update();
    }
    followCanvasZoom();
    UpdateZoomSliderPane();
    // The lesson shown is named after its file (also one opened from the
    // command line); a lesson without a file keeps its "NewN"; with no
    // lesson open (closed: no page) none is named.
    const QStringList titles = documentTitles();
    const QString path = currentDocumentPath();
    m_stateLabel->setText(!path.isEmpty() ? QFileInfo(path).completeBaseName()
                          : count > 0 && currentDocument() >= 0 && currentDocument() < titles.size() ? titles[currentDocument()]
                                                                                     : QString());
}

namespace {
// Runs a routine whenever the canvas tells a new zoom of its view.
class ZoomFollower : public QObject {
public:
    ZoomFollower(QObject* parent, std::function<void()> changed) : QObject(parent), m_changed(std::move(changed)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::DynamicPropertyChange &&
            (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "kpZoomPercent" ||
             static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "kpContentZoom"))
            m_changed();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_changed;
};
} // namespace

void CKpMFCMainFrame::followCanvasZoom() {
    QWidget* canvas = currentCanvasWidget();
    if (!canvas || !m_window) return;
    if (!m_zoomFollower)
        m_zoomFollower = new ZoomFollower(m_window, [this] {
            UpdateZoomSliderPane();
            UpdateZoomScrollBar(*this);
        });
    canvas->installEventFilter(m_zoomFollower);
}

void CKpMFCMainFrame::onSlideActivated(IUnknown* slide) {
    CKpFrameWnd::onSlideActivated(slide); // the effects pane
    if (!m_window) return;
    QTimer::singleShot(0, m_window, [this] {
        updateStatus();
        if (QWidget* canvas = currentCanvasWidget()) canvas->update();
    });
}

void CKpMFCMainFrame::onDocumentSwitched(int previous, int current) {
    CKpFrameWnd::onDocumentSwitched(previous, current);
    updateStatus();
}

// ------------------------------------------------------------ command-state groups

void CKpMFCMainFrame::createStateGroups() {
    // The tools: one of them is the teacher's current tool.
    static const char* const toolNames[] = {
        "ID_DOCPROCESS_MOUSE_MODE", "ID_SYSTEM_MOUSE_MODE", "ID_ITEM_SELECT", "ID_ITEM_STROKE_SMOOTH",
        "ID_ITEM_STROKE_PAI", "ID_ITEM_STROKE_BRUSH", "ID_ITEM_STROKE_LASER", "ID_ITEM_STROKE_TEXTURE",
        "ID_ITEM_STROKE_FLUORESCENT", "ID_ITEM_GEOMETRY_FREEHAND", "ID_ITEM_GEOMETRY_GESTURE", "ID_ITEM_TEXT_KEYBOARD",
        "ID_ITEM_IMAGE_FROMFILE", "ID_ITEM_SCREENWRAPPER", "36905", "ID_SLIDE_TRANSFORMER", "ID_SLIDE_TRANSFORMER_ROVE",
        "ID_SLIDE_TRANSFORMER_ZOOMOUT", "ID_SLIDE_TRANSFORMER_ZOOMIN", "ID_KP_ITEM_PASTE", "ID_MEDIASTREAM_START",
        "IDR_ERASE_TOOLS", "ID_MATH_TOOL_EXPRESSIONS_FREEHAND", "ID_CHEM_EXPRESSIONS_FREEHAND", "ID_ITEM_DELETE_ITEM",
        "14799", "IDR_PAINT_TOOLS", "ID_FLASH_TRAY_MOUSEMODE", "ID_TOOL_HANDWRITINGRECO",
        "ID_RENDERPROPERTY_TOTALBUCKETFILL"};
    QList<int32_t> tools;
    for (const char* name : toolNames) {
        const QString text = QString::fromLatin1(name);
        int32_t id = 0;
        if (parseCommandId(text, &id) || (id = kp::frame::GetCommandIdByName(text)) > 0) tools << id;
        else qCDebug(frameWindowLog) << "tool group: no command" << text;
    }
    CreateCmdUIStateGroup(12007, tools);
    CreateCmdUIStateGroup(12206, {12207, 12208, 12209, 12210, 12211, 12212, 12214, 12213, 12215, 12216});
}

void CKpMFCMainFrame::CreateCmdUIStateGroup(int32_t group, const QList<int32_t>& members) {
    QList<int32_t> unique;
    for (int32_t id : members)
        if (id > 0 && !unique.contains(id)) unique << id;
    m_stateGroups.insert(group, unique);
}

bool CKpMFCMainFrame::CheckInGroup(int32_t id) {
    bool found = false;
    CUIBuilder* builder = state().builder;
    for (auto it = m_stateGroups.cbegin(); it != m_stateGroups.cend(); ++it) {
        if (!it.value().contains(id)) continue;
        found = true;
        for (int32_t member : it.value()) {
            if (builder) builder->SetCheck(member, member == id);
            if (QAction* a = m_actions.value(member)) {
                a->setCheckable(true);
                a->setChecked(member == id);
            }
        }
    }
    return found;
}

int32_t CKpMFCMainFrame::subjectToolbarOf(int32_t id) {
    const int32_t toolbar = subjectToolbarOfCommand(id);
    return toolbar == id ? 13052 : toolbar;
}

// ------------------------------------------------------------ system commands and layout

void CKpMFCMainFrame::fitSlideToWindow() {
    if (m_trayMode) return;
    kp::ComPtr<IKpSlides> slides;
    if (IKpPresentation* p = currentPresentation(); p && SUCCEEDED(p->get_Slides(slides.put())) && slides)
        slides->put_SlideRatioSize(-10001.0f);
}

void CKpMFCMainFrame::OnExitSizeMove() {
    // The release of a press on the frame's frame that began the move comes
    // as the bottom-left corner's button-up: it fits the page to the window.
    if (!std::exchange(m_nonClientPress, false) || !m_window) return;
    QTimer::singleShot(0, m_window, [this] { OnNonClientButtonUp(kHtBottomLeft); });
}

void CKpMFCMainFrame::OnNonClientButtonUp(int hitTest) {
    if (hitTest == kHtBottomLeft) fitSlideToWindow();
}

void CKpMFCMainFrame::leaveFillingView() {
    // The thumbnails' multi-select view fills the frame; leaving it gives the frame back.
    if (IKpPresentation* p = currentPresentation()) {
        kp::ComPtr<IKpSlides> slides;
        if (SUCCEEDED(p->get_Slides(slides.put())) && slides) slides->ChangeMultiSelectMode(VARIANT_FALSE);
    }
    SetFillingWindow(0, nullptr);
}

bool CKpMFCMainFrame::OnSysCommand(uint32_t command) {
    switch (command & 0xFFF0u) {
    case kScClose:
        if (m_fillingId == 0) return false;
        leaveFillingView();
        return true;
    case kScMinimize:
        if (!IsCommandAllowed(0)) return false;
        // Without OrvaneMode the desktop step only minimises the frame: a
        // window the window manager minimised already is where it puts it
        // (the step would show it maximised again).
        if (m_window && m_window->isMinimized() && !(state().builder && state().builder->orvaneMode)) return true;
        switchUIStateByIndex(UIStateToIndex(ID_UISTATE_DESKTOP));
        return true;
    case kScRestore:
    case kScMaximize:
        if (m_window) {
            const bool maximise = (command & 0xFFF0u) == kScMaximize;
            const Qt::WindowStates wanted = maximise ? Qt::WindowMaximized : Qt::WindowNoState;
            if ((m_window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) != wanted)
                maximise ? m_window->showMaximized() : m_window->showNormal();
        }
        fitSlideToWindow();
        return true;
    default:
        return false;
    }
}

void CKpMFCMainFrame::SetFillingWindow(int32_t id, QWidget* child) {
    if (m_filling && m_filling != child) m_filling->hide();
    m_fillingId = child ? id : 0;
    m_filling = m_fillingId ? child : nullptr;
    if (m_filling && m_window && m_filling->parentWidget() != m_window) m_filling->setParent(m_window);
    RecalcLayout();
}

void CKpMFCMainFrame::RecalcLayout() {
    if (m_inLayout || !m_window) return;
    m_inLayout = true;
    if (m_fillingId != 0 && m_filling) {
        // Below the menu bar and above the status bar: the bars and panes stay under it.
        QRect area = m_window->rect();
        if (QWidget* menu = m_window->menuWidget(); menu && menu->isVisible()) area.setTop(menu->geometry().bottom() + 1);
        if (QStatusBar* bar = m_window->statusBar(); bar && bar->isVisible()) area.setBottom(bar->geometry().top() - 1);
        m_filling->setGeometry(area);
        m_filling->show();
        m_filling->raise();
    } else if (QLayout* layout = m_window->layout()) {
        layout->invalidate();
        layout->activate();
    }
    m_inLayout = false;
}

} // namespace kp::frame
