/*
 * Shows the pictures of one folder page by page in a frameless window, with a bar of commands, a
 * folder menu and a folder tree. ShowFolder is the way in for each folder choice, and
 * UpdateCommands then sets the buttons from the state of the view. The window handles its own
 * moving and resizing: a press on the bar moves it, and a press on the rim resizes it in whole
 * cells. Hiding hands the folder back and empties the view, but keeps the window for the next
 * time. The functions at the end create, toggle and relabel the windows for the frames, and the
 * two library windows share one remembered folder.
 */
#include "frame/library/frames/ResourceLibFrame.h"
#include "platform/ui/KpUiWidgets.h"

#include "frame/LanguageManager.h"
#include "frame/commands/FrameRoutines.h"
#include "frame/library/frames/ResourceListFrame.h"
#include "frame/library/frames/StripSnapping.h"
#include "frame/library/thumbnails/LocalResourceView.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(resourceLibLog, "kp.frame.library.strip")

namespace kp::frame {

namespace {
constexpr QSize kStripCell(80, 80);
constexpr int kPlaceInset = 64;
// The name of the action property that holds the command id.
constexpr const char* kCommandId = "kpCommandId";

// Separators and the spacer carry no id and read as 0, which the callers take for no command.
int commandOf(const QAction* a) { return a ? a->property(kCommandId).toInt() : 0; }
} // namespace

// The original size is given as 0 by 0, as is an id that is no size command. IsCommandChecked
// compares the view's insert size with these values.
QSize ResourceLibInsertSize(int id) {
    switch (id) {
    case ID_RESOURCE_SIZE_SMALL: return {60, 60};
    case ID_RESOURCE_SIZE_MIDDLE: return {120, 120};
    case ID_RESOURCE_SIZE_LARGE: return {180, 180};
    default: return {0, 0};
    }
}

// --- the strip window -------------------------------------------------------

CResourceLibFrame::CResourceLibFrame(QWidget* owner, int toolbarMode)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), m_toolbarMode(toolbarMode) {
    setObjectName(QStringLiteral("ResourceLibFrame"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is down, and the resize cursors on
    // the rim would not show.
    setMouseTracking(true);
    setMinimumSize(100, 50);
    auto* layout = new QVBoxLayout(this);
    // The margin leaves a rim of kBorder pixels that no child covers; presses there reach the
    // window itself and start a resize.
    layout->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    layout->setSpacing(0);
    m_view = new CLocalResourceView(this);
    m_view->setObjectName(QStringLiteral("ResourceLibView"));
    m_view->SetCellSize(kStripCell.width(), kStripCell.height());
    layout->addWidget(m_view, 1);
    // Paging changes the page the buttons depend on.
    connect(m_view->grid(), &CThumbnailWnd::pageDrawn, this, [this] { UpdateCommands(); });
}

// The pane is a child and would go with the window anyway; here it goes while the members of this
// class still exist.
CResourceLibFrame::~CResourceLibFrame() { delete m_pane; }

// The action belongs to the bar, so a new bar needs its commands added again. Its picture is made
// for the bar's icon size at this moment.
QAction* CResourceLibFrame::addCommand(int id, bool checkable) {
    auto* a = new QAction(m_bar);
    LabelLibraryCommand(a, id, m_bar->iconSize().width());
    a->setProperty(kCommandId, id);
    a->setObjectName(QStringLiteral("ResourceLibCommand%1").arg(id));
    a->setCheckable(checkable);
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    m_bar->addAction(a);
    return a;
}

void CResourceLibFrame::fillTopBar() {
    addCommand(IDR_RESOURCE_FOLDERS);
    for (int id = ID_RESOURCE_SIZE_ORIGINAL; id <= ID_RESOURCE_SIZE_LARGE; ++id) addCommand(id, true);
    addCommand(ID_RESOURCE_BROWSER, true);
    m_bar->addSeparator();
    for (int id : {ID_VIEW_FIRST, ID_VIEW_PRE, ID_VIEW_NEXT, ID_VIEW_LAST}) addCommand(id);
    m_bar->addSeparator();
    addCommand(ID_RESOURCE_EXIT);
    if (m_toolbarMode == 1) {
        // The spacer goes before the second action, so the folder button stays at the left and the
        // rest moves to the right.
        finishTopBar(1);
        return;
    }
    // The standard frame's strip: Exit alone, at the right.
    for (QAction* a : m_bar->actions())
        if (commandOf(a) != ID_RESOURCE_EXIT) a->setVisible(false);
    // Exit is the last action, so the spacer goes right before it. The hidden commands stay on the
    // bar and commandAction still finds them.
    finishTopBar(int(m_bar->actions().size()) - 1);
}

void CResourceLibFrame::finishTopBar(int firstRightAligned) {
    // A stretching spacer before the first control aligned to the right.
    const QList<QAction*> actions = m_bar->actions();
    // An index outside the bar adds no spacer.
    if (firstRightAligned < 0 || firstRightAligned >= actions.size()) return;
    auto* spacer = new QWidget(m_bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    spacer->setAttribute(Qt::WA_TransparentForMouseEvents); // a press there moves the window
    m_bar->insertWidget(actions.at(firstRightAligned), spacer)->setObjectName(QStringLiteral("TopBarSpacer"));
}

// Makes the bar, or replaces it when there is one, which is how the texts change with the
// language. Configuration path and icon choice must be set before the call, as the icon size comes
// from them.
bool CResourceLibFrame::CreateTopBar() {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    m_bar = ReplaceTopBar(this, m_bar);
    m_bar->setMovable(false);
    m_bar->setFloatable(false);
    m_bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const LibraryIconSizes icons =
        LibraryIconSizesFor(configurePath, screen() ? screen()->geometry().width() : 0, largeIcons);
    m_bar->setIconSize(QSize(icons.icon, icons.icon));
    // The icon size has to be set by now, because addCommand reads it for the pictures.
    fillTopBar();
    // Pressing on the bar (not on a button) moves the window.
    m_bar->installEventFilter(this);
    m_bar->setCursor(Qt::SizeAllCursor);
    // The buttons would take over the bar's move cursor. They exist only once the bar is filled.
    for (QToolButton* b : m_bar->findChildren<QToolButton*>()) b->setCursor(Qt::ArrowCursor);
    layout->insertWidget(0, m_bar);
    // The new actions know nothing of the view yet, so their enabled and checked states are set
    // here.
    UpdateCommands();
    return true;
}

QAction* CResourceLibFrame::commandAction(int id) const {
    if (!m_bar) return nullptr;
    for (QAction* a : m_bar->actions())
        if (commandOf(a) == id) return a;
    return nullptr;
}

// The result tells whether the view showed something, so false also comes back for the folder
// already shown, which is not read again. To read it again, show the empty folder first, as
// HideFrame does.
bool CResourceLibFrame::ShowFolder(const QString& folder) {
    if (!m_view || folder == m_folder) return false;
    m_folder = folder;
    bool any = false;
    if (folder.isEmpty()) {
        // Put away: the view lets its items go.
        m_view->grid()->ClearItems();
        m_view->grid()->ShowItems(QString());
    } else {
        any = m_view->ShowFolder(folder);
    }
    UpdateCommands();
    return any;
}

int CResourceLibFrame::GetItemCount() const { return m_view ? m_view->GetItemCount() : 0; }

// Goes through the menus recursively, so a control also matches when an entry deep in its popup
// carries the parameter.
bool CResourceLibFrame::FindControlByParameter(const QAction* control, const QString& parameter) {
    if (!control) return false;
    if (control->property(kParameter).toString() == parameter) return true;
    if (control->data().toString() == parameter && !control->data().toString().isEmpty()) return true;
    if (const QMenu* menu = control->menu())
        for (const QAction* entry : menu->actions())
            if (FindControlByParameter(entry, parameter)) return true;
    return false;
}

void CResourceLibFrame::HideFrame() {
    // The folder is handed back before the next line empties m_folder; afterwards there would be
    // nothing left to remember.
    if (rememberFolder && folderHandedBack && !m_folder.isEmpty()) folderHandedBack(m_folder);
    // Emptying the view also lets the same folder load again at the next showing, since ShowFolder
    // skips a folder that is already current.
    ShowFolder(QString());
    if (m_pane) m_pane->hide();
    if (m_folderMenu) m_folderMenu->close();
    hide();
}

// Makes the tree once and keeps it. It starts at the home folder and lists folders only.
bool CResourceLibFrame::CreateFolderPane() {
    if (m_pane) return true;
    auto* pane = new QWidget(this, Qt::Tool | Qt::FramelessWindowHint);
    pane->setObjectName(QStringLiteral("ResourceFolderPane"));
    pane->setProperty("paneId", int(ID_RESOURCE_FOLDER_PANE));
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(1, 1, 1, 1);
    m_tree = new QTreeView(pane);
    m_tree->setObjectName(QStringLiteral("ResourceFolderTree"));
    auto* model = new QFileSystemModel(m_tree);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model->setReadOnly(true);
    const QString root = QDir::homePath();
    // The model has to be in the view before the root index is set, because a view takes only
    // indexes of its own model.
    m_tree->setModel(model);
    m_tree->setRootIndex(model->setRootPath(root));
    // Column 0 is the name; the others, such as size and date, are hidden.
    for (int column = 1; column < model->columnCount(); ++column) m_tree->hideColumn(column);
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_tree);
    // A click on a folder's name or icon opens it; the expand arrow only expands.
    connect(m_tree, &QTreeView::clicked, this, [this, model](const QModelIndex& index) {
        const QString path = model->filePath(index);
        if (!path.isEmpty()) ShowFolder(path);
    });
    // Lets eventFilter close just the pane on Escape, with the window staying open.
    pane->installEventFilter(this);
    pane->resize(160, 180);
    m_pane = pane;
    return true;
}

void CResourceLibFrame::OnToggleFolderPane() {
    if (!m_pane && !CreateFolderPane()) return;
    if (m_pane->isVisible()) {
        m_pane->hide();
        UpdateCommands();
        return;
    }
    // The window's own rectangle is used when the browser button is not on view, as in the strip
    // that shows only Exit.
    QRect button = geometry();
    if (QAction* browser = commandAction(ID_RESOURCE_BROWSER))
        if (QWidget* w = m_bar->widgetForAction(browser); w && w->isVisible())
            button = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    // The pane opens at 200 by 450, whatever size it had before.
    ScreenRect size{0, 0, 200, 450};
    // Right and bottom lie one past the last pixel: a button at 100 with width 30 gives 130, where
    // QRect::right would give 129.
    const ScreenRect control{button.left(), button.top(), button.left() + button.width(), button.top() + button.height()};
    const ScreenRect placed = PlacePopupNextTo(size, control);
    m_pane->setGeometry(placed.left, placed.top, placed.width(), placed.height());
    m_pane->show();
    UpdateCommands();
}

// Builds the menu anew for each opening, so it offers the folders that are there now. Without a
// picture library folder it only writes to the log.
void CResourceLibFrame::showFolderMenu() {
    delete m_folderMenu;
    FolderPopupRequest request;
    request.commandId = IDR_RESOURCE_FOLDERS;
    QString root = imageLibFolder;
    if (root.isEmpty() || !QFileInfo(root).isDir()) {
        qCInfo(resourceLibLog) << "the picture library" << root << "is missing: no folders to offer";
        return;
    }
    m_folderMenu = BuildFolderPopup(request, root, this);
    if (!m_folderMenu) return;
    m_folderMenu->setObjectName(QStringLiteral("ResourceFolderPopup"));
    connect(m_folderMenu, &QMenu::triggered, this, [this](QAction* a) {
        const QString path = a->data().toString();
        // An entry without a path opens nothing.
        if (path.isEmpty()) return;
        ShowFolder(path);
    });
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (QAction* control = commandAction(IDR_RESOURCE_FOLDERS))
        if (QWidget* w = m_bar->widgetForAction(control); w && w->isVisible()) at = w->mapToGlobal(QPoint(0, w->height()));
    // popup returns at once, so the menu is kept in a member and the choice arrives later through
    // triggered.
    m_folderMenu->popup(at);
}

// Tells whether the command was carried out. A page command that is disabled gives false, so a
// call that does not come from a button cannot page past the ends either.
bool CResourceLibFrame::OnCommand(int id) {
    switch (id) {
    case ID_RESOURCE_EXIT: HideFrame(); return true;
    case ID_RESOURCE_BROWSER: OnToggleFolderPane(); return true;
    case IDR_RESOURCE_FOLDERS: showFolderMenu(); return true;
    case ID_VIEW_FIRST: case ID_VIEW_PRE: case ID_VIEW_NEXT: case ID_VIEW_LAST:
        if (!IsCommandEnabled(id)) return false;
        // ID_VIEW_FIRST becomes 1, and the ids after it count on from there.
        m_view->PageCommand(id - ID_VIEW_FIRST + 1);
        UpdateCommands();
        return true;
    default:
        if (id >= ID_RESOURCE_SIZE_ORIGINAL && id <= ID_RESOURCE_SIZE_LARGE) {
            const QSize size = ResourceLibInsertSize(id);
            m_view->SetInsertSize(size.width(), size.height());
            UpdateCommands();
            return true;
        }
        return false;
    }
}

// Pages count from 0. On page 2 of 3, First and Previous are enabled because 2 > 0, and Next and
// Last are not because 2 + 1 is not below 3. With no pages all four are disabled.
bool CResourceLibFrame::IsCommandEnabled(int id) const {
    if (!m_view) return false;
    const int page = m_view->GetCurrentPage();
    if (id == ID_VIEW_FIRST || id == ID_VIEW_PRE) return page > 0;
    if (id == ID_VIEW_NEXT || id == ID_VIEW_LAST) return page + 1 < m_view->GetPageCount();
    return true;
}

// The checks are worked out from the view and the pane and not remembered. Clicking a checked size
// unchecks its button for a moment, and the UpdateCommands that follows checks it again; this also
// keeps the sizes exclusive.
bool CResourceLibFrame::IsCommandChecked(int id) const {
    if (id >= ID_RESOURCE_SIZE_ORIGINAL && id <= ID_RESOURCE_SIZE_LARGE)
        return m_view && m_view->GetInsertSize() == ResourceLibInsertSize(id);
    if (id == ID_RESOURCE_BROWSER) return m_pane && m_pane->isVisible();
    return false;
}

void CResourceLibFrame::UpdateCommands() {
    if (!m_bar) return;
    for (QAction* a : m_bar->actions()) {
        const int id = commandOf(a);
        if (!id) continue;
        a->setEnabled(IsCommandEnabled(id));
        if (a->isCheckable()) a->setChecked(IsCommandChecked(id));
    }
}

// What the window needs around its cells: the borders and grid margin in width, the borders and
// bar in height. The bar's size hint is used because it is known before the window is laid out.
QSize CResourceLibFrame::frameExtra() const {
    // The grid keeps 3 pixels either side of its cells.
    constexpr int gridMargin = 6;
    const int bar = m_bar ? m_bar->sizeHint().height() : 0;
    return QSize(2 * kBorder + gridMargin, 2 * kBorder + bar);
}

// A point in a corner gives two edges, and a point inside gives none, which means no resize.
Qt::Edges CResourceLibFrame::edgesAt(QPoint p) const {
    Qt::Edges edges;
    if (p.x() < kBorder) edges |= Qt::LeftEdge;
    if (p.x() >= width() - kBorder) edges |= Qt::RightEdge;
    if (p.y() < kBorder) edges |= Qt::TopEdge;
    if (p.y() >= height() - kBorder) edges |= Qt::BottomEdge;
    return edges;
}

void CResourceLibFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    kp::ui::takeKeyboardOnceShown(this);
}

void CResourceLibFrame::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        HideFrame();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CResourceLibFrame::closeEvent(QCloseEvent* event) {
    // Closing puts the window away; its owner keeps it.
    event->ignore();
    HideFrame();
}

// The view gets the keys for its items; a key it ignores comes back up to keyPressEvent, so Escape
// still works.
void CResourceLibFrame::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    if (m_view) m_view->setFocus();
}

void CResourceLibFrame::mousePressEvent(QMouseEvent* event) {
    const Qt::Edges edges = edgesAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && edges) {
        // The start rectangle and press point stay fixed for the whole drag. Each move is measured
        // from them and not from the last snapped size, so rounding to cells does not add up.
        m_dragEdges = edges;
        m_dragStart = geometry();
        m_pressGlobal = event->globalPosition().toPoint();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CResourceLibFrame::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragEdges) {
        const Qt::Edges edges = edgesAt(event->position().toPoint());
        const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge), vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
        // Top left and bottom right share one diagonal cursor, top right and bottom left the
        // other; the edges decide by whether left and top are both set or both missing.
        if (horizontal && vertical)
            setCursor(((edges & Qt::LeftEdge) != 0) == ((edges & Qt::TopEdge) != 0) ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        else if (horizontal) setCursor(Qt::SizeHorCursor);
        else if (vertical) setCursor(Qt::SizeVerCursor);
        else unsetCursor();
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
    QRect proposed = m_dragStart;
    // Setting one side leaves the opposite one in place: with the left side at 100 and the pointer
    // moved 30 to the left, it goes to 70 and the window grows by 30.
    if (m_dragEdges & Qt::LeftEdge) proposed.setLeft(m_dragStart.left() + delta.x());
    if (m_dragEdges & Qt::RightEdge) proposed.setRight(m_dragStart.right() + delta.x());
    if (m_dragEdges & Qt::TopEdge) proposed.setTop(m_dragStart.top() + delta.y());
    if (m_dragEdges & Qt::BottomEdge) proposed.setBottom(m_dragStart.bottom() + delta.y());
    // Rounds the dragged size to whole cells. A count of 0 leaves the remembered columns or rows
    // as they are.
    const StripSnap snap = SnapStripToCells(proposed, geometry(), m_dragEdges, m_view->GetCellSize(), frameExtra());
    if (snap.columns) m_columns = snap.columns;
    if (snap.rows) m_rows = snap.rows;
    // The view is a whole number of rows plus its page bar.
    QRect rect = snap.rect;
    // A size below the minimum is dropped whole and not clamped, as a clamped one would cut
    // through a cell. The window keeps its last size until the pointer comes back.
    if (rect.width() < minimumWidth() || rect.height() < minimumHeight()) return;
    if (QScreen* s = screen()) {
        const QSize most = s->geometry().size();
        if (rect.width() > most.width() || rect.height() > most.height()) return;
    }
    // Most moves stay within the same cell and give the same rectangle, so nothing needs laying
    // out.
    if (rect != geometry()) setGeometry(rect);
    event->accept();
}

void CResourceLibFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragEdges && event->button() == Qt::LeftButton) {
        m_dragEdges = {};
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Handles Escape in the folder pane and dragging by the bar. Events it does not use go on to the
// base class.
bool CResourceLibFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pane && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_pane->hide();
        UpdateCommands();
        return true;
    }
    if (watched != m_bar) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) break;
        m_moving = true;
        // During a move m_pressGlobal holds the pointer's distance from the window corner, not a
        // screen point as in a resize. Pressing at 510, 320 with the window at 500, 300 gives 10,
        // 20; a pointer at 600, 400 then puts the window at 590, 380.
        m_pressGlobal = e->globalPosition().toPoint() - pos();
        return true;
    }
    case QEvent::MouseMove: {
        // Moves without a press on the bar before them are left to the bar.
        if (!m_moving) break;
        auto* e = static_cast<QMouseEvent*>(event);
        move(e->globalPosition().toPoint() - m_pressGlobal);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_moving) break;
        m_moving = false;
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// --- the puzzle library -----------------------------------------------------

CResourceLibExFrame::CResourceLibExFrame(QWidget* owner) : CResourceLibFrame(owner, 1) {
    setObjectName(QStringLiteral("PuzzleLibFrame"));
    // Choosing another subject before the time is up starts the timer again, so only the last
    // folder chosen is loaded.
    m_subjectTimer.setSingleShot(true);
    connect(&m_subjectTimer, &QTimer::timeout, this, [this] { ShowFolder(m_pendingFolder); });
}

// These are folder names on disk and so are not translated with the interface. An unknown id gives
// an empty name.
QString CResourceLibExFrame::subjectFolderName(int id) {
    switch (id) {
    case 37213: return QStringLiteral("Science");
    case 37214: return QStringLiteral("Mathematics");
    case 37215: return QStringLiteral("Art");
    case 37216: return QStringLiteral("Game");
    case 37217: return QStringLiteral("Language");
    default: return {};
    }
}

// Puts the subject buttons in place of the folder and size commands. Each carries its folder as a
// parameter, so D:/flash gives D:/flash/Science for the first one.
void CResourceLibExFrame::fillTopBar() {
    QString base = boutiqueFlashFolder;
    if (!base.isEmpty() && !base.endsWith(u'/')) base += u'/';
    for (int id = ID_PUZZLE_SCIENCE; id <= ID_PUZZLE_LANGUAGE; ++id) {
        QAction* a = addCommand(id, true);
        a->setProperty(kParameter, base + subjectFolderName(id));
        // addCommand has connected the action to OnCommand, which does not know the subject ids.
        // That connection is removed so that one click runs only OnSubjectCommand.
        disconnect(a, &QAction::triggered, this, nullptr);
        connect(a, &QAction::triggered, this, [this, id] { OnSubjectCommand(id); });
    }
    m_bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_bar->addSeparator();
    for (int id : {ID_VIEW_FIRST, ID_VIEW_PRE, ID_VIEW_NEXT, ID_VIEW_LAST}) addCommand(id);
    m_bar->addSeparator();
    addCommand(ID_RESOURCE_EXIT);
    // Index 5 is the first action after the five subject buttons, so they stay at the left.
    finishTopBar(5);
}

// Only notes the folder and starts the delay; the timer then shows it.
void CResourceLibExFrame::OnSubjectCommand(int id) {
    QAction* a = commandAction(id);
    if (!a) return;
    m_pendingFolder = a->property(kParameter).toString();
    m_subjectTimer.start(subjectDelayMs);
    // The button of the folder about to show is the checked one.
    for (int other = ID_PUZZLE_SCIENCE; other <= ID_PUZZLE_LANGUAGE; ++other)
        if (QAction* b = commandAction(other)) b->setChecked(other == id);
}

void CResourceLibExFrame::HideFrame() {
    // A folder still waiting would otherwise be loaded into the window after it was hidden.
    m_subjectTimer.stop();
    // The folder is handed back only when the young pupil interface is on or nobody answers the
    // question. The flag is changed just for the base call and restored, so a no today does not
    // switch remembering off for later.
    const bool handBack = rememberFolder && (!youngPupilInterface || youngPupilInterface());
    const bool saved = rememberFolder;
    rememberFolder = handBack;
    CResourceLibFrame::HideFrame();
    rememberFolder = saved;
}

// --- the frames' entry points ---------------------------------------------------

namespace {

// Lets the frames use the window through the strip interface and deletes it with the strip. The
// window can also go earlier with its owner widget; the pointer is then null, and each call does
// nothing or gives an empty answer.
class StripOfFrame final : public ResourceLibraryStrip {
public:
    explicit StripOfFrame(CResourceLibFrame* frame) : m_frame(frame) {}
    ~StripOfFrame() override { delete m_frame; }
    CResourceLibFrame* frame() const { return m_frame; }

    bool isVisible() const override { return m_frame && m_frame->isVisible(); }
    QString currentFolder() const override { return m_frame ? m_frame->GetFolder() : QString(); }
    void hideStrip() override {
        if (m_frame) m_frame->HideFrame();
    }
    QSize itemSize() const override { return m_frame ? m_frame->view()->GetCellSize() : QSize(); }
    QSize itemMargin() const override { return m_frame ? m_frame->frameExtra() : QSize(); }
    QSize neededSize(int columns, int rows) const override {
        if (!m_frame) return {};
        const QSize cell = m_frame->view()->GetCellSize();
        // With cells of 80 by 80, 3 columns and 2 rows need 240 by 182.
        return QSize(columns * cell.width(), rows * cell.height() + 22);
    }
    QSize frameExtra() const override { return m_frame ? m_frame->frameExtra() : QSize(); }
    void showAt(const QRect& geometry) override {
        if (!m_frame) return;
        // The place is set before showing, so the window does not appear elsewhere first.
        m_frame->setGeometry(geometry);
        m_frame->show();
    }
    void navigate(const QString& folder) override {
        if (m_frame) m_frame->ShowFolder(folder);
    }

private:
    QPointer<CResourceLibFrame> m_frame;
};

// Placed along the bottom of the workspace: inset on the left, the right and
// the bottom, as many columns as fit in one row, centred.
QRect libraryWindowGeometry(const CResourceLibFrame& frame, const QRect& workspace) {
    // A workspace of 1920 by 1080 at 0, 0 leaves a room 1792 wide, from 64 to 1855, with its last
    // row at 1015.
    const QRect room = workspace.adjusted(kPlaceInset, 0, -kPlaceInset, -kPlaceInset);
    const QSize cell = frame.view()->GetCellSize(), extra = frame.frameExtra();
    // With an extra width of 12, 1780 / 80 gives 22 columns. A narrow workspace still gets one,
    // and a cell width of 0 is not divided by.
    const int columns = cell.width() > 0 ? std::max(1, (room.width() - extra.width()) / cell.width()) : 1;
    const QSize window(columns * cell.width() + extra.width(), frame.view()->GetRowSize().height() + extra.height());
    // Those 22 columns make the window 1772 wide, so it starts at 64 + 20 / 2 = 74. QRect::bottom
    // is the last row inside, hence the 1 added to make the window end on it.
    return QRect(room.left() + (room.width() - window.width()) / 2, room.bottom() + 1 - window.height(), window.width(),
                 window.height());
}

} // namespace

// Makes the strip with toolbar mode 0 and leaves it hidden until showAt. The caller owns the
// result, and the window goes with it.
std::unique_ptr<ResourceLibraryStrip> MakeResourceLibraryStrip(QWidget* owner, const QString& imageLibFolder,
                                                               const QString& configurePath, bool largeIcons,
                                                               const std::function<void(CLocalResourceView&)>& bindView) {
    auto* frame = new CResourceLibFrame(owner, 0);
    frame->imageLibFolder = imageLibFolder;
    frame->configurePath = configurePath;
    frame->largeIcons = largeIcons;
    if (!frame->CreateTopBar()) {
        delete frame;
        return nullptr;
    }
    if (bindView) bindView(*frame->view());
    frame->hide();
    return std::make_unique<StripOfFrame>(frame);
}

// A null strip, or one of another kind, gives null.
CResourceLibFrame* ResourceLibFrameOf(ResourceLibraryStrip* strip) {
    auto* own = dynamic_cast<StripOfFrame*>(strip);
    return own ? own->frame() : nullptr;
}

// Makes the window at its first use and afterwards only shows or hides it. The folders, icon
// choice and view binding are taken from the place at that first use; the workspace is read at
// each showing. False means an unknown id or a window that could not be made.
bool ToggleLibraryWindow(LibraryWindows& windows, int id, const LibraryWindowPlace& place) {
    if (id != ID_RESOURCE_LIBRARY && id != ID_PUZZLE_LIBRARY) return false;
    CResourceLibFrame* frame = id == ID_RESOURCE_LIBRARY ? static_cast<CResourceLibFrame*>(windows.resource)
                                                        : static_cast<CResourceLibFrame*>(windows.puzzle);
    if (!frame) {
        CResourceLibExFrame* puzzle = nullptr;
        if (id == ID_PUZZLE_LIBRARY) frame = puzzle = new CResourceLibExFrame(place.owner);
        else frame = new CResourceLibFrame(place.owner, 1);
        frame->imageLibFolder = place.imageLibFolder;
        frame->boutiqueFlashFolder = place.boutiqueFlashFolder;
        frame->configurePath = place.configurePath;
        frame->largeIcons = place.largeIcons;
        if (puzzle) puzzle->youngPupilInterface = place.youngPupilInterface;
        if (!frame->CreateTopBar()) {
            qCWarning(resourceLibLog) << "the library window" << id << "cannot be made";
            delete frame;
            return false;
        }
        if (place.bindView) place.bindView(*frame->view());
        // The set of windows is held by reference, so it has to outlive the frame. Both windows
        // write the same folder, so one opens where the other was left.
        frame->folderHandedBack = [&windows](const QString& folder) { windows.libraryFolder = folder; };
        if (puzzle) windows.puzzle = puzzle;
        else windows.resource = frame;
    }
    if (frame->isVisible()) {
        frame->HideFrame();
        return true;
    }
    // The bar must exist by now, because its height is part of the window's.
    frame->setGeometry(libraryWindowGeometry(*frame, place.workspace));
    frame->show();
    // The default folder is used only while none is remembered: the annotation folder for the
    // resource library, Science for the puzzles.
    if (windows.libraryFolder.isEmpty()) {
        QString base = place.boutiqueFlashFolder;
        if (!base.isEmpty() && !base.endsWith(u'/')) base += u'/';
        windows.libraryFolder = id == ID_RESOURCE_LIBRARY ? place.annotationFolder : base + QStringLiteral("Science");
    }
    // Hiding has emptied the window's folder, so the remembered one is loaded again even when it
    // is the same.
    frame->ShowFolder(windows.libraryFolder);
    return true;
}

// The puzzle window is hidden last, so when both are open and both hand back a folder, its folder
// is the one remembered.
void HideLibraryWindows(LibraryWindows& windows) {
    if (windows.resource && windows.resource->isVisible()) windows.resource->HideFrame();
    if (windows.puzzle && windows.puzzle->isVisible()) windows.puzzle->HideFrame();
}

// Making the bar again gives its commands new labels; the folder on view stays.
void RelabelLibraryWindows(LibraryWindows& windows) {
    for (CResourceLibFrame* frame : {static_cast<CResourceLibFrame*>(windows.resource), static_cast<CResourceLibFrame*>(windows.puzzle)})
        if (frame) frame->CreateTopBar();
}

} // namespace kp::frame
