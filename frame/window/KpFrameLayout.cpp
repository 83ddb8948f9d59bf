// The standard frame's own layout: the subject tools (floating subject bars
// or the side panel's subject-tools tab), the requests its parts post to it
// (message 10438), the start of a text box's editing (message 1354) and the
// bar commands (main bar, frame bars, frame-bar rebuild, side swap).
#include "frame/KpCommandNames.h"
#include "frame/commands/BuiltinCommands.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/commands/CommandAccess.h"
#include "frame/commands/FrameUIState.h"
#include "frame/commands/ItemToolbars.h"
#include "frame/window/KpCommandControls.h"
#include "frame/window/KpFrameBars.h"
#include "frame/window/KpMFCMainFrame.h"
#include "frame/window/StandardFrameCommands.h"
#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItem.h"
#include "interfaces/IKpSelection.h"
#include "platform/win/KpScreenInfo.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QDockWidget>
#include <QToolButton>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTabWidget>
#include <QStatusBar>
#include <QToolBar>

#include <limits>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

namespace {
constexpr int32_t kSubjectPane = cmd::IDR_MENU_SUBJECT_SWITCH;
constexpr int32_t kMaterialPane = cmd::ID_ITEM_IMAGE_FROMLIB;
constexpr int32_t kTabsManager = cmd::IDR_TABS_MANAGER;
constexpr int32_t kShortcutMaterial = cmd::ID_SHORTCUTBAR_Material;
constexpr int32_t kShortcutSubjectTool = cmd::ID_SHORTCUTBAR_SubjectTool;
constexpr int32_t kTextBar = 13006;
constexpr uint32_t kWmCommandMessage = 0x0111;

struct SubjectToolsRow {
    int32_t toolbar;
    const char* treeEntry; // the entry the subject plug-in registered
};
const SubjectToolsRow kSubjectToolsTable[] = {
    {cmd::IDR_SUBJECT_MATH_TOOLBAR, "MathematicsPlugIn.IDR_SUBJECT_MATH_TOOLBAR"}, {cmd::IDR_SUBJECT_PHYS_TOOLBAR, "PhysicsPlugIn.IDR_SUBJECT_PHYS"},
    {cmd::IDR_SUBJECT_CHEM_TOOLBAR, "ChemistryPlugIn.IDR_SUBJECT_CHEM_TOOLBAR"},   {cmd::IDR_SUBJECT_LETTER_TOOLBAR, "LiteraturePlugIn.IDR_SUBJECT_LETTER_TOOLBAR"},
    {cmd::IDR_SUBJECT_CHINESE_TOOLBAR, "LiteraturePlugIn.IDR_SUBJECT_CHINESE"},       {cmd::IDR_SUBJECT_ENGLISH_TOOLBAR, "LiteraturePlugIn.IDR_SUBJECT_ENGLISH"},
    {cmd::IDR_SUBJECT_MUSIC_TOOLBAR, "MusicPlugIn.ID_MUSIC_START"},                 {cmd::IDR_SUBJECT_UTILITY_TOOLBAR, "CommonPlugIn.IDR_SUBJECT_UTILITY_TOOLBAR"},
    {cmd::IDR_SUBJECT_GEOGRAPHY_TOOLBAR, "GeographyPlugIn.ID_GEOGRAPHY_START"},         {cmd::IDR_SUBJECT_BIOLOGY_TOOLBAR, "BiologyPlugIn.ID_BIOLOGY_START"},
};

// Users of the side panel's tab manager, shared by every frame of the process.
int& tabManagerUsers() {
    static int users = 0;
    return users;
}
} // namespace

QString CKpMFCMainFrame::subjectToolsEntry(int32_t toolbar) {
    for (const SubjectToolsRow& row : kSubjectToolsTable)
        if (row.toolbar == toolbar) return QString::fromLatin1(row.treeEntry);
    return {};
}

int CKpMFCMainFrame::tabManagerUserCount() { return tabManagerUsers(); }

// ------------------------------------------------------------ subject toolbars

void CKpMFCMainFrame::SelectSubjectToolbar(int32_t id) {
    const int32_t toolbar = subjectToolbarOf(id);
    if (m_states->state() == ID_UISTATE_DESKTOP) {
        // In the desktop state the subject's tools come up at once; the
        // frame bar keeps the subject chosen before.
        ShowSubjectTools(toolbar);
        return;
    }
    if (toolbar == m_subjectToolbar) return;
    m_subjectToolbar = toolbar;
    if (!CheckInGroup(id))
        if (CUIBuilder* builder = state().builder) builder->SetCheck(id, true);
    // The frame bar shows the subject: it is made again after this command.
    postMessage(kWmCommandMessage, 35529, 0);
}

void CKpMFCMainFrame::ShowSubjectTools(int32_t toolbar) {
    if (state().builder && state().builder->orvaneMode) {
        // A floating bar: toggled when there, else made from its resource and shown.
        const bool existed = m_toolbars.contains(toolbar);
        if (!existed && !resourceOf(toolbar)) {
            qCInfo(frameWindowLog) << "subject toolbar" << toolbar << "has no resource";
            return;
        }
        if (!ShowToolBar(existed ? -1 : 1, toolbar, true)) return;
        if (QToolBar* bar = m_toolbars.value(toolbar)) {
            if (!existed)
                if (const ToolBarResource* r = resourceOf(toolbar))
                    for (int32_t id : r->commands)
                        if (id != 0 && !isCommandHidden(id)) addCommandToBar(*this, bar, toolbar, id);
            if (bar->isVisible()) bar->raise();
        }
        return;
    }
    // A bar the subject's plug-in put up (hidden at start) comes up and to
    // the front; the side panel is for subjects without one.
    if (QToolBar* bar = m_toolbars.value(toolbar)) {
        bar->show();
        bar->raise();
        return;
    }
    // The side panel on the subject pane and its subject-tools tab.
    placeSidePanel(kSubjectPane);
    if (!hasPane(GetCommandNameById(kSubjectPane))) return;
    selectResourceTab(kShortcutSubjectTool);
    const QString entry = subjectToolsEntry(toolbar);
    if (entry.isEmpty()) return;
    if (!selectSubjectTool(entry)) qCInfo(frameWindowLog).noquote() << "subject tools: no tree entry" << entry << "to select";
}

QWidget* CKpMFCMainFrame::subjectStrip(QWidget* bar) {
    const ToolBarResource* resource = m_subjectToolbar ? resourceOf(m_subjectToolbar) : nullptr;
    if (!resource || !bar) return nullptr;
    // A bar of its own: when the frame bar runs short of room the subject's
    // last buttons go behind its extension arrow instead of over the panes.
    auto* strip = new QToolBar(bar);
    strip->setObjectName(QStringLiteral("SubjectPane%1").arg(m_subjectToolbar));
    strip->setMovable(false);
    strip->setFloatable(false);
    strip->setIconSize(QSize(20, 20));
    strip->setToolButtonStyle(Qt::ToolButtonIconOnly);
    strip->setStyleSheet(QStringLiteral("QToolBar{border:none;background:transparent;spacing:1px;}"));
    for (int32_t id : resource->commands)
        if (id != 0 && !isCommandHidden(id))
            if (QAction* a = commandAction(id)) strip->addAction(a);
    if (strip->actions().isEmpty()) {
        // Nothing of the subject can be shown: no empty pane on the bar.
        delete strip;
        return nullptr;
    }
    strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return strip;
}

// ------------------------------------------------------------ posted requests

LRESULT CKpMFCMainFrame::OnFramePostRequest(WPARAM code, LPARAM value) {
    switch (code) {
    case 34:
        ChangeLanguage(int32_t(value));
        return 0;
    case kTabsManager: {
        int& users = tabManagerUsers();
        if (value != 0) {
            if (users < std::numeric_limits<int>::max()) ++users;
            return 0;
        }
        // The last user gone (or none left to go): every docking pane closes.
        if (users > 1) {
            --users;
            return 0;
        }
        users = 0;
        for (QDockWidget* pane : m_panes.panes()) pane->close();
        return 0;
    }
    case kMaterialPane:
        if (!hasDockingPanes()) return 0;
        placeSidePanel(isCommandHidden(kSubjectPane) ? kMaterialPane : kSubjectPane);
        selectResourceTab(kShortcutMaterial);
        return 0;
    default:
        return 0;
    }
}

// ------------------------------------------------------------ a text box enters editing

LRESULT CKpMFCMainFrame::OnTextEditStart(WPARAM, LPARAM) {
    StandardFrameCommands& commands = commandFrameOf(*this);
    // The text bar shows (at its last place) even when no text box can be found.
    const bool placed = ShowTextBarOfSelection(commands);
    if (QToolBar* bar = itemToolBar(kTextBar, false)) bar->adjustSize();
    if (placed) m_textBoxEditing = m_keepTextBar = true;
    return 0;
}

// ------------------------------------------------------------ bar commands

void CKpMFCMainFrame::OnToggleBarCommand(int32_t id) {
    if (!m_window) return;
    switch (id) {
    case cmd::ID_TOGGLE_MAINBAR_SHOWHIDE: {
        const bool toggling = state().builder && state().builder->toggleMainToolbarStyle;
        KpFrameBars* bars = frameBarsOf(*this);
        if (toggling && bars) {
            const auto& set = toggleBarIds(state().mode).sets[0];
            QToolBar* second = bars->bar(set[1]);
            if (!second) return;
            m_mainTabBarVisible = !second->isVisible();
            for (int32_t bar : set)
                if (QToolBar* b = bars->bar(bar)) b->setVisible(m_mainTabBarVisible);
            return;
        }
        QToolBar* main = m_toolbars.value(IDR_MAIN_TOOLBAR);
        if (!main) return;
        m_mainTabBarVisible = !main->isVisible();
        ShowFloatingBar(m_mainTabBarVisible ? 1 : 0, main, false);
        return;
    }
    case cmd::ID_TOGGLE_FRAMEBAR_SHOWHIDE: {
        QToolBar* left = m_toolbars.value(13047);
        QToolBar* right = m_toolbars.value(13048);
        bool show = false;
        if (m_states->state() == ID_UISTATE_FRAME) {
            m_frameBarVisible = !(left && left->isVisible());
            show = m_frameBarVisible;
        }
        for (QToolBar* bar : {left, right})
            if (bar) bar->setVisible(show);
        return;
    }
    case 35529:
        BuildStatusBar(m_frameBarNormalState);
        return;
    default:
        SwapFrameSides(QCursor::pos());
        return;
    }
}

void CKpMFCMainFrame::SwapFrameSides(QPoint cursor) {
    if (!m_window) return;
    m_frameBarNormalState = !m_frameBarNormalState;
    // The frame bar stands the other way round.
    BuildStatusBar(m_frameBarNormalState);
    // The side bars change places.
    QToolBar* leftBar = m_toolbars.value(13047);
    QToolBar* rightBar = m_toolbars.value(13048);
    const Qt::ToolBarArea leftArea = m_frameBarNormalState ? Qt::LeftToolBarArea : Qt::RightToolBarArea;
    const Qt::ToolBarArea rightArea = m_frameBarNormalState ? Qt::RightToolBarArea : Qt::LeftToolBarArea;
    for (auto [bar, area] : {std::pair{leftBar, leftArea}, std::pair{rightBar, rightArea}})
        if (bar && m_window->toolBarArea(bar) != area) {
            const bool visible = !bar->isHidden();
            m_window->addToolBar(area, bar);
            bar->setVisible(visible);
        }
    // The side panel's tabs and the main bar follow the half the cursor is in.
    const QRect frame = m_window->frameGeometry();
    const bool leftHalf = cursor.x() < (frame.left() + frame.right()) / 2;
    if (const QStringList order = m_panes.order(); !order.isEmpty())
        if (QDockWidget* panel = m_panes.value(order.first())) {
            const Qt::DockWidgetArea area = m_window->dockWidgetArea(panel);
            const QTabWidget::TabPosition wanted = leftHalf ? QTabWidget::West : QTabWidget::East;
            if (area != Qt::NoDockWidgetArea && m_window->tabPosition(area) != wanted) m_window->setTabPosition(area, wanted);
        }
    QToolBar* main = m_toolbars.value(IDR_MAIN_TOOLBAR);
    QWidget* workspace = m_workspace ? m_workspace->stack() : nullptr;
    if (main && main->isVisible() && workspace) {
        const QRect room(workspace->mapToGlobal(QPoint(0, 0)), workspace->size());
        QRect placed = main->isWindow() ? main->frameGeometry() : QRect(main->mapToGlobal(QPoint(0, 0)), main->size());
        if (leftHalf) placed.moveLeft(room.left());
        else placed.moveRight(room.right());
        if (main->isWindow()) main->move(placed.topLeft());
        else if (QWidget* parent = main->parentWidget()) main->move(parent->mapFromGlobal(placed.topLeft()));
    }
}

} // namespace kp::frame

// ------------------------------------------------------------ loading a layout

namespace kp::frame {

LoadedBarSize loadedBarSize(LoadedBar bar, int screenWidth, int medium, int large) {
    const bool wide = screenWidth >= 1440;
    auto square = [](int edge) { return LoadedBarSize{QSize(edge, edge), QSize(edge, edge)}; };
    switch (bar) {
    case LoadedBar::MenuBar:
    case LoadedBar::CategoryBar:
    case LoadedBar::DesktopModeBar: return wide ? square(large) : square(32);
    case LoadedBar::MainToolBar:
    case LoadedBar::ActionPaneBar: return wide ? square(medium) : square(24);
    case LoadedBar::SideBar:
        return wide ? LoadedBarSize{QSize(48, 48), QSize(52, 56)} : LoadedBarSize{QSize(24, 24), QSize(26, 28)};
    }
    return square(medium);
}

bool CKpMFCMainFrame::loadUIState(const QString& file, const QString& section) {
    // The thumbnails' multi-select view gives the frame back first.
    if (m_fillingId != 0) leaveFillingView();
    if (file.isEmpty() || !m_window) return false;
    const bool loaded = readUIStateFile(file, section);

    // A floating bar left visible when the layout was kept waits for the
    // state's rules; the bars the slide show holds are its own.
    for (QToolBar* bar : m_window->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (bar->isWindow() && bar->isVisible() && !hiddenForTheShow(bar)) bar->hide();

    // A pane the frame does not know (the layout's, or a plug-in's gone) is closed.
    for (QDockWidget* pane : m_window->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString name = pane->objectName();
        if (name.isEmpty() || m_panes.value(name) == pane) continue;
        qCInfo(frameWindowLog).noquote() << "a pane the frame does not know is closed:" << name;
        pane->close();
    }

    // The toggle style's trios: arranged again and centred where the layout kept no place.
    if (state().builder && state().builder->toggleMainToolbarStyle)
        if (KpFrameBars* bars = frameBars()) {
            const QRect primary = kp::win::currentScreenInfo().primaryScreen();
            bars->arrangeTogglesAfterLoad(kp::win::currentScreenInfo().workAreaNearest(primary.center()));
        }

    // The state is applied again while the window is on the screen (a
    // reload, such as a language change); before the window first shows, the
    // state the file gave is the one it starts in.
    // The layout's return state and a first run's start-up state stay as read.
    if (m_window->isVisible() && !m_window->isMinimized()) {
        const int32_t previous = m_states->previous();
        const auto launch = m_launchState;
        SetUIState(m_states->state(), true);
        m_states->enter(m_states->state(), previous);
        m_launchState = launch;
    }

    // The status bar in the frame bar's order, the panes titled in the
    // current language, the category bar's first tab chosen afresh, the
    // recent files listed again; the desktop mode bar never takes the
    // activation from the program the teacher works in.
    BuildStatusBar(m_frameBarNormalState);
    RelabelPanes();
    if (KpFrameBars* bars = frameBars())
        if (QTabWidget* tabs = bars->tabs(IDR_MAIN_TOOLBAR); tabs && tabs->count() > 0) {
            tabs->setCurrentIndex(-1);
            tabs->setCurrentIndex(0);
        }
    RefreshCommandPopup(0);
    if (QToolBar* desktopBar = toolBar(IDR_DESKTOP_MODE_BAR)) {
        desktopBar->setAttribute(Qt::WA_ShowWithoutActivating);
        if (!desktopBar->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)) {
            const bool shown = desktopBar->isVisible();
            desktopBar->setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
            if (shown) desktopBar->show();
        }
    }

    // Board type 2: the bars take the sizes of the screen's width.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && state().builder &&
        boardTypeToolbarSize(state().builder->configurePath, screen->geometry().width()) != ToolbarButtonSize::Unchanged) {
        const int width = screen->geometry().width();
        const std::pair<int32_t, LoadedBar> bars[] = {{IDR_MAIN_TOOLBAR, LoadedBar::CategoryBar},
                                                      {IDR_DESKTOP_MODE_BAR, LoadedBar::DesktopModeBar}};
        for (const auto& [id, kind] : bars)
            if (QToolBar* bar = toolBar(id)) bar->setIconSize(loadedBarSize(kind, width, 24, 32).icon);
    }
    notifyPluginsOfNewUI();
    return loaded;
}

} // namespace kp::frame
