#include "plugins/desktop/expand/KpToolsExpandScreen.h"

#include "interfaces/IKpModules.h"
#include "platform/ui/KpEditListDialog.h"
#include "platform/win/KpScreenInfo.h"
#include "plugins/tools/panels/KpToolsViewer.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(trambleLog)

namespace kp::tramble {

namespace {

// The toolbar's texts, the same in every language.
QString commandText(int id) {
    switch (id) {
    case expandcmd::Pen: return QStringLiteral("硬笔");
    case expandcmd::SoftPen: return QStringLiteral("软笔");
    case expandcmd::Select: return QStringLiteral("选择");
    case expandcmd::PixelEraser: return QStringLiteral("点删除");
    case expandcmd::Switch: return QStringLiteral("切换");
    case expandcmd::Shortcuts: return QStringLiteral("快捷箱");
    case expandcmd::EditList: return QStringLiteral("编辑");
    case expandcmd::ScreenSwitch: return QStringLiteral("屏幕切换");
    default: return QString();
    }
}

constexpr int kMaxDocuments = 20;

} // namespace

QRect ExpandScreenPlace(const QList<QRect>& screens, const QRect& primary) {
    QRect kept;
    for (const QRect& s : screens)
        if (s != primary) kept = s;
    if (kept.isValid()) return kept;
    return QRect(primary.x() + primary.width() - 450, primary.y() + 100, 450, primary.height());
}

QString DocumentProgId(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : path.mid(dot + 1).toLower();
    if (ext == u"ppt" || ext == u"pptx") return QStringLiteral("PowerPoint.Application");
    if (ext == u"doc" || ext == u"docx") return QStringLiteral("Word.Document");
    if (ext == u"xls" || ext == u"xlsx") return QStringLiteral("Excel.Sheet");
    return QString();
}

QString DocumentListTitle() { return QStringLiteral("用户Office文档"); }

QString DocumentListFilter() {
    return QStringLiteral("All Support Files (*.ppt *.pptx *.doc *.docx *.xls *.xlsx);;PPT Files (*.ppt *.pptx);;"
                          "Word Files (*.doc *.docx);;Excel Files (*.xls *.xlsx)");
}

std::function<bool(QWidget*, const QString&, QStringList*)>& CKpExpandScreenWindow::editList() {
    static std::function<bool(QWidget*, const QString&, QStringList*)> editor =
        [](QWidget* owner, const QString& title, QStringList* list) {
            return kp::ui::EditListDialog(owner, title, list, DocumentListFilter(), kMaxDocuments);
        };
    return editor;
}

CKpExpandScreenWindow::CKpExpandScreenWindow(QWidget* owner, std::function<void()> closing)
    : QWidget(owner, Qt::Window | Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_closing(std::move(closing)) {
    setObjectName(QStringLiteral("ExpandScreen"));
    setWindowTitle(QStringLiteral("ExpandScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toolbar = new QToolBar(QStringLiteral("TopBar"), this);
    m_toolbar->setObjectName(QStringLiteral("TopBar"));
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    for (int id : {expandcmd::Pen, expandcmd::SoftPen, expandcmd::Select, expandcmd::PixelEraser, expandcmd::Switch}) {
        QAction* a = m_toolbar->addAction(commandText(id));
        a->setProperty("kpCommandId", id);
        connect(a, &QAction::triggered, this, [this, id] { command(id); });
    }
    m_shortcuts = new QToolButton(m_toolbar);
    m_shortcuts->setObjectName(QStringLiteral("ExpandShortcuts"));
    m_shortcuts->setText(commandText(expandcmd::Shortcuts));
    m_shortcuts->setPopupMode(QToolButton::MenuButtonPopup);
    connect(m_shortcuts, &QToolButton::clicked, this, [this] { command(expandcmd::Shortcuts); });
    m_toolbar->addWidget(m_shortcuts);
    // The screen switch has no action: it stands greyed.
    QAction* screenSwitch = m_toolbar->addAction(commandText(expandcmd::ScreenSwitch));
    screenSwitch->setProperty("kpCommandId", expandcmd::ScreenSwitch);
    screenSwitch->setEnabled(false);
    layout->addWidget(m_toolbar);

    m_view = new QStackedWidget(this);
    m_view->setObjectName(QStringLiteral("ExpandView"));
    layout->addWidget(m_view, 1);
    m_canvasHost = new QWidget(m_view);
    m_canvasHost->setObjectName(QStringLiteral("ExpandCanvas"));
    m_view->addWidget(m_canvasHost);
    buildCanvas();

    // The viewer of the tools plug-in shows the documents (converted to PDF).
    m_viewer = kp::gizmark::CKpToolsViewer::create();
    m_viewer->CreateTool(0, 0, nullptr);
    if (QWidget* viewer = viewerWidget()) {
        viewer->setParent(m_view, Qt::Widget);
        m_view->addWidget(viewer);
    }
    m_view->setCurrentWidget(m_canvasHost);
    // Escape closes it, also while the canvas has the keyboard.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    rebuildMenu();
    place();
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &CKpExpandScreenWindow::place);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &CKpExpandScreenWindow::place);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &CKpExpandScreenWindow::place);
}

CKpExpandScreenWindow::~CKpExpandScreenWindow() {
    // The viewer's window is a child here: it goes with this window, after the viewer has let go of it.
    if (QWidget* viewer = viewerWidget()) viewer->setParent(nullptr);
    m_viewer.reset();
    m_canvas.release();
}

QWidget* CKpExpandScreenWindow::viewerWidget() const { return m_viewer ? m_viewer->dialog() : nullptr; }

void CKpExpandScreenWindow::buildCanvas() {
    if (!m_canvas.create(m_canvasHost, moduleApplication().get())) {
        qCInfo(trambleLog) << "expanded screen: the canvas control cannot be made; no canvas";
        return;
    }
    // The canvas fills the view, whatever its size.
    auto* fill = new QVBoxLayout(m_canvasHost);
    fill->setContentsMargins(0, 0, 0, 0);
    if (QWidget* canvas = m_canvas.widget()) fill->addWidget(canvas);
}

void CKpExpandScreenWindow::place() {
    const kp::win::ScreenInfo& info = kp::win::currentScreenInfo();
    QList<QRect> screens;
    for (const kp::win::ScreenGeometry& s : info.screens()) screens << s.geometry;
    setGeometry(ExpandScreenPlace(screens, info.primaryScreen()));
}

void CKpExpandScreenWindow::switchModule(int32_t module, int32_t sub, const QString& text) {
    IKpPresentation* p = presentation();
    kp::ComPtr<IKpModules> modules;
    if (!p || FAILED(p->get_Modules(modules.put())) || !modules) return;
    modules->ProcessSwitchModule(module, sub, KpVariant(text), -1);
}

void CKpExpandScreenWindow::showDocument(bool show) {
    QWidget* viewer = viewerWidget();
    m_view->setCurrentWidget(show && viewer ? viewer : m_canvasHost);
    m_documentShown = show;
}

void CKpExpandScreenWindow::openDocument(int index) {
    if (index < 0 || index >= m_documents.size() || !m_viewer) return;
    m_viewer->open(m_documents.at(index));
    showDocument(true);
}

void CKpExpandScreenWindow::rebuildMenu() {
    if (m_menu) m_menu->deleteLater();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ExpandShortcutMenu"));
    QAction* edit = menu->addAction(commandText(expandcmd::EditList));
    edit->setProperty("kpCommandId", expandcmd::EditList);
    connect(edit, &QAction::triggered, this, [this] { command(expandcmd::EditList); });
    if (!m_documents.isEmpty()) menu->addSeparator();
    for (int i = 0; i < m_documents.size(); ++i) {
        QAction* a = menu->addAction(QFileInfo(m_documents.at(i)).fileName());
        a->setProperty("kpCommandId", expandcmd::FirstDocument + i);
        connect(a, &QAction::triggered, this, [this, i] { command(expandcmd::FirstDocument + i); });
    }
    m_menu = menu;
    m_shortcuts->setMenu(menu);
}

bool CKpExpandScreenWindow::command(int id) {
    switch (id) {
    case expandcmd::Pen: switchModule(1, 0, QString()); return true;
    case expandcmd::SoftPen: switchModule(2, 0, QString()); return true;
    case expandcmd::Select: switchModule(6, 0, QString()); return true;
    case expandcmd::PixelEraser: switchModule(7, 245, QStringLiteral("Pixel")); return true;
    case expandcmd::Switch: showDocument(!m_documentShown); return true;
    case expandcmd::Shortcuts: case expandcmd::EditList: {
        QStringList list = m_documents;
        if (!editList() || !editList()(this, DocumentListTitle(), &list) || list.isEmpty()) return true;
        m_documents = list;
        openDocument(int(list.size()) - 1);
        rebuildMenu();
        return true;
    }
    default: break;
    }
    if (id >= expandcmd::FirstDocument && id < expandcmd::FirstDocument + m_documents.size()) {
        openDocument(id - expandcmd::FirstDocument);
        return true;
    }
    return false;
}

void CKpExpandScreenWindow::closeEvent(QCloseEvent* event) {
    // Hidden, not destroyed; an open document is closed.
    event->ignore();
    hide();
    if (m_viewer && !m_viewer->currentFile().isEmpty()) m_viewer->closeFile();
    showDocument(false);
    if (m_closing) m_closing();
}

void CKpExpandScreenWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

const kp::DispatchTable<CKpToolsExpandScreen>& CKpToolsExpandScreen::dispatchTable() {
    static const kp::DispatchTable<CKpToolsExpandScreen> table;
    return table;
}

HRESULT CKpToolsExpandScreen::CreateTool(LONG parentWindow, LONG nShow, LONG** toolWindow) {
    if (!m_window) {
        QWidget* owner = kp::toolWindowWidget(parentWindow);
        auto* window = new CKpExpandScreenWindow(owner ? owner->window() : nullptr, [this] { m_state = ToolsState_Hide; });
        m_window = window;
        m_handle = LONG(window->winId() & 0x7FFFFFFF);
    }
    if (toolWindow) *toolWindow = &m_handle;
    if (nShow != 0) screenWindow()->show();
    else screenWindow()->hide();
    return S_OK;
}

} // namespace kp::tramble
