#include "frame/window/KpMFCMainFrame.h"

#include "frame/window/KpCommandControls.h"
#include "frame/window/KpFrameBars.h"
#include "frame/window/KpCanvasHost.h"

#include "frame/KpCommandNames.h"
#include "frame/KpRecentFiles.h"
#include "frame/window/KpZoomControls.h"
#include "frame/LanguageManager.h"
#include "frame/ShellwardState.h"
#include "frame/UIBuilder.h"
#include "frame/window/StandardFrameCommands.h"
#include "interfaces/IKpSlides.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QPixmap>
#include <QSlider>
#include <algorithm>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBrowser>
#include <QToolButton>

Q_DECLARE_LOGGING_CATEGORY(frameWindowLog)

namespace kp::frame {

namespace {
CKpMFCMainFrame* g_standardFrame = nullptr;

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
          37048, 37068, 36926, 36927, 0, 37545, 37549, 37553, 0, 36524, 36523, 36607, 0, 35337, 35311}},
        {13047, "LeftBar", {37371, 37028, 37048, 36926, 0, 35516, 35518, 0, 36504, 36505, 36304}},
        {13048, "RightBar", {37371, 37028, 37048, 36926, 0, 35516, 35518, 0, 36504, 36505, 36304}},
    };
    return bars;
}

const QList<MenuResource>& standardMenus() {
    static const QList<MenuResource> menus = {
        {12045, {35353, 35356, 35354, 35355, 35375, 35369, 0, 35377, 0, 35374, 35358, 35360, 35363, 35366, 0, 35311}}, // File
        {12204, {35516, 35518, 0, 36506, 36507, 36508, 36509, 0, 35337, 35334}},            // Edit and view
        {12254, {36304, 36310, 36311, 0, 36504, 36505, 36624, 36625}},                      // Page
        {12253, {37148, 37203, 37375, 41731, 41727}},                                       // Insert
        {12251, {37929, 37931, 37932, 37952, 37953, 37954}},                                // Tools
        {12264, {35304, 35303}},                                                            // Help
    };
    return menus;
}

CKpMFCMainFrame::CKpMFCMainFrame() : CKpFrameWnd(FrameWindowKind::Standard) {
    g_standardFrame = this;
    registerStandardCommandHandlers(); // slides, items, pens, render properties, files
}

CKpMFCMainFrame::~CKpMFCMainFrame() {
    if (g_standardFrame == this) g_standardFrame = nullptr;
}

CKpMFCMainFrame* CKpMFCMainFrame::standardFrame() { return g_standardFrame; }

bool CKpMFCMainFrame::buildBars() {
    buildMenus();
    if (!buildToolBars()) return false;
    if (!buildFrameBarsAndTimers(*this)) return false; // subject, category, command and toggle bars; galleries; timers
    buildPanes();
    buildStatusBar();
    RefreshCommandPopup(ID_KP_FILE_RECENT_USE);
    // The idle update: enabled states of paging and undo, the check of the active tool.
    m_idleTimer.setInterval(250);
    QObject::connect(&m_idleTimer, &QTimer::timeout, m_window, [this] { idleUpdate(); });
    m_idleTimer.start();
    // One workspace: saving all documents has nothing to do.
    if (QAction* saveAll = commandAction(ID_KP_FILE_SAVEALL)) saveAll->setVisible(m_multiFile);
    return true;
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
        QToolBar* bar = kp::ui::addToolBar(m_window, name, caption, area, QSize(medium, medium), !side);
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
            qCWarning(frameWindowLog) << "toolbar" << name << "has no usable command";
            return false;
        }
        m_toolbars.insert(r.id, bar);
    }
    return true;
}

void CKpMFCMainFrame::buildPanes() {
    struct PanePlace { int32_t id; Qt::DockWidgetArea area; };
    const PanePlace places[] = {{ID_TABS_THUMBNAIL, Qt::LeftDockWidgetArea},
                              {ID_TABS_PROPERTY_BROWSER, Qt::RightDockWidgetArea},
                              {ID_SUBJECT_PANE, Qt::RightDockWidgetArea}};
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
        QDockWidget* pane = kp::ui::addPane(m_window, name, title, content, s.area, tabWith);
        m_panes.insert(name, pane);
        previous = pane;
    }
    if (QDockWidget* first = m_panes.value(QStringLiteral("ID_TABS_PROPERTY_BROWSER"))) first->raise();
}

void CKpMFCMainFrame::buildStatusBar() {
    QStatusBar* bar = m_window->statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("PagePane"));
    m_stateLabel = new QLabel(bar);
    m_stateLabel->setObjectName(QStringLiteral("DocumentPane"));
    bar->addWidget(m_stateLabel, 1);
    bar->addPermanentWidget(m_pageLabel);
    // The zoom: a slider over positions 0..800 and its percent text.
    m_zoomSlider = new QSlider(Qt::Horizontal, bar);
    m_zoomSlider->setObjectName(QStringLiteral("ZoomSlider"));
    m_zoomSlider->setRange(0, 800);
    m_zoomSlider->setPageStep(40);
    m_zoomSlider->setFixedWidth(130);
    m_zoomSlider->setValue(400);
    m_zoomSlider->setToolTip(QStringLiteral("Zoom"));
    m_zoomPercent = new QLabel(QStringLiteral("100%"), bar);
    m_zoomPercent->setObjectName(QStringLiteral("ZoomPercent"));
    m_zoomPercent->setFixedWidth(50);
    m_zoomPercent->setAlignment(Qt::AlignCenter);
    bar->addPermanentWidget(m_zoomSlider);
    bar->addPermanentWidget(m_zoomPercent);
    QObject::connect(m_zoomSlider, &QSlider::actionTriggered, m_window, [this](int action) {
        OnZoomSliderPane(zoomScrollCodeOf(ZoomControl::StatusBarSlider, action), m_zoomSlider->sliderPosition());
    });
    for (int32_t id : {35543, 35526}) { // recycle bin, right frame bar
        if (QAction* a = commandAction(id)) {
            auto* button = new QToolButton(bar);
            button->setDefaultAction(a);
            button->setAutoRaise(true);
            button->setIconSize(QSize(16, 16));
            bar->addPermanentWidget(button);
        }
    }
    updateStatus();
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
        if (shown && thumbs->widget() != shown) {
            thumbs->setWidget(shown);
            shown->show();
        }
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
    UpdateZoomSliderPane();
    const QStringList titles = documentTitles();
    m_stateLabel->setText(m_current >= 0 && m_current < titles.size() ? titles[m_current] : QString());
}

void CKpMFCMainFrame::onDocumentSwitched(int previous, int current) {
    CKpFrameWnd::onDocumentSwitched(previous, current);
    updateStatus();
}

} // namespace kp::frame
