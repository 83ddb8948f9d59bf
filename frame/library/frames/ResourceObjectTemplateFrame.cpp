/*
 * Lists saved templates by category and hands the one dragged out to a function set from outside.
 * A click in the tree passes a command id to ShowCategory, which looks up the bound folder and
 * sends it through the list frame to the list view; the view renders missing pictures and then
 * fills its grid. The grid holds just PNG files, so dropping and deleting both work back from the
 * picture to its .kit file. Selection and page changes come back as signals that refresh the
 * toolbar.
 */
#include "frame/library/frames/ResourceObjectTemplateFrame.h"

#include "frame/KpCommandNames.h"
#include "frame/LanguageManager.h"
#include "frame/library/frames/ResourceListFrame.h"
#include "frame/library/thumbnails/ThumbnailWnd.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(objectTemplatesLog, "kp.frame.library.objecttemplates")

namespace kp::frame {

namespace {
constexpr int kIdRole = Qt::UserRole;

// canonicalFilePath() is empty for a path that does not exist; such a path falls back to its
// cleaned absolute form, with links unresolved.
QString canonicalOrClean(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}
} // namespace

bool IsInUserTemplateFolder(const QString& folder, const QString& userFolder) {
    // Blank paths are refused first: an empty own path would give the prefix "/", with which every
    // absolute Unix path starts.
    if (folder.trimmed().isEmpty() || userFolder.trimmed().isEmpty()) return false;
    const QString shown = canonicalOrClean(folder), own = canonicalOrClean(userFolder);
    if (shown.compare(own, Qt::CaseInsensitive) == 0) return true;
    // The closing slash keeps out a sibling with a longer name: for "/t/kits" the prefix is
    // "/t/kits/", so "/t/kits/maths" matches and "/t/kits2" does not.
    const QString prefix = own.endsWith(u'/') ? own : own + u'/';
    return shown.startsWith(prefix, Qt::CaseInsensitive);
}

QString TemplateOfThumbnail(const QString& thumbnail) {
    const int slash = thumbnail.lastIndexOf(u'/');
    const int dot = thumbnail.lastIndexOf(u'.');
    // A dot before the last slash belongs to a folder name: in "/t/v1.2/cell" the dot is at 5 and
    // the slash at 7, so the result is empty, while "/t/cell.png" gives "/t/cell.kit".
    if (dot < 0 || dot < slash) return {};
    return thumbnail.left(dot) + QStringLiteral(".kit");
}

// --- the list ---------------------------------------------------------------------

CResourceObjectListView::CResourceObjectListView(QWidget* parent) : CLocalResourceView(parent) {
    setObjectName(QStringLiteral("ObjectTemplateList"));
    SetCellSize(80, 80);
    grid()->showNames = false;
    grid()->previewOnDoubleClick = false;
    grid()->cachePictures = false;
    SetInsertSize(0, 0); // a dropped template keeps the size of its thumbnail
}

// An existing PNG is kept as it is, even when its template is newer. A template that fails is
// logged and the loop goes on with the next.
void CResourceObjectListView::CreateTemplateThumbnails(const QString& folder) {
    const QDir dir(folder);
    const QFileInfoList kits =
        dir.entryInfoList({QStringLiteral("*.kit")}, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& kit : kits) {
        const QString thumbnail = kit.filePath().left(kit.filePath().size() - 3) + QStringLiteral("png");
        if (QFileInfo::exists(thumbnail)) continue;
        if (!renderThumbnail || !renderThumbnail(kit.filePath()) || !QFileInfo::exists(thumbnail))
            qCInfo(objectTemplatesLog).noquote() << "no thumbnail could be made for" << kit.filePath() << ": not listed";
    }
}

bool CResourceObjectListView::ShowFolder(const QString& path) {
    const QString folder = WithoutFilePrefix(path);
    // Set before the early return below, so that an emptied list also has a fresh answer for the
    // delete command. Without a userFolder function it is true, which keeps delete off.
    m_outside = !(userFolder && IsInUserTemplateFolder(folder, userFolder()));
    if (grid()->geometry() != rect()) grid()->setGeometry(rect());
    grid()->ClearItems();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        // No folder (a category without one): the list is emptied.
        grid()->ShowItems(QStringLiteral("file://"));
        grid()->captionInPageBar = false;
        return false;
    }
    // Rendering comes before the directory is read, otherwise a picture made now would be missing
    // until the folder is shown again.
    CreateTemplateThumbnails(folder);
    // Only the thumbnails are listed: a template shows by its picture.
    const QStringList pictures =
        QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : pictures) grid()->AddItem(name, name, QString());
    grid()->ShowItems(WithFilePrefix(folder.endsWith(u'/') ? folder : folder + u'/'));
    grid()->captionInPageBar = false;
    return !pictures.isEmpty();
}

// IsCommandEnabled reads an empty result as no selection. The prefix comes off because callers
// hand the path to QFileInfo and QFile.
QString CResourceObjectListView::selectedPath() const {
    QString path;
    grid()->GetSelectedItemPath(path);
    return WithoutFilePrefix(path);
}

void CResourceObjectListView::OnItemClicked() {
    grid()->EndDrag();
    emit selectionChanged();
}

void CResourceObjectListView::OnItemDropped() {
    grid()->EndDrag();
    emit selectionChanged();
    // The position passed on is the picture's top left corner, not the pointer: dropped at (300,
    // 200) after being grabbed at (10, 15), it is (290, 185).
    const QPoint corner = grid()->dropPoint() - grid()->grabOffset();
    QSize size = GetInsertSize();
    // Just 0 by 0, as set in the constructor, stands for the thumbnail's own size; a size with one
    // zero side goes through unchanged.
    if (size.width() == 0 && size.height() == 0) size = grid()->SelectedSlotSize();
    const QString kit = TemplateOfThumbnail(selectedPath());
    // A PNG is listed whether or not a template lies beside it, so the template is looked for
    // here; without one neither the insert nor the pen switch runs.
    if (kit.isEmpty() || !QFileInfo(kit).isFile()) {
        qCInfo(objectTemplatesLog).noquote() << "the thumbnail" << selectedPath() << "has no template: nothing dropped";
        return;
    }
    if (insertResourceItem)
        insertResourceItem(kit, QStringLiteral("KpItemsTemplates"), float(corner.x()), float(corner.y()),
                           float(size.width()), float(size.height()));
    if (switchPensToSelect) switchPensToSelect();
}

// --- the list frame ---------------------------------------------------------------

CResourceObjectListFrame::CResourceObjectListFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ObjectTemplateListFrame"));
    setMinimumSize(100, 50);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new CResourceObjectListView(this);
    layout->addWidget(m_view, 1);
    connect(m_view->grid(), &CThumbnailWnd::pageDrawn, this, [this] { UpdateCommands(); });
    connect(m_view, &CResourceObjectListView::selectionChanged, this, [this] { UpdateCommands(); });
    // The bar comes last, because UpdateCommands asks m_view for its state.
    CreateToolBars();
}

// Each call deletes the old bar and with it the actions and the menu, which are its descendants,
// so no pointer to them may be kept across a call. The cast relies on the QVBoxLayout set in the
// constructor.
bool CResourceObjectListFrame::CreateToolBars() {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    m_bar = ReplaceTopBar(this, m_bar);
    const int icon = 24;
    m_bar->setIconSize(QSize(icon, icon));
    auto action = [this, icon](QWidget* owner, int id, bool checkable) {
        auto* a = new QAction(owner);
        a->setData(id);
        a->setCheckable(checkable);
        a->setObjectName(QStringLiteral("ObjectTemplateCommand%1").arg(id));
        LabelLibraryCommand(a, id, icon);
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        return a;
    };
    auto* menu = new QMenu(m_bar);
    for (int id : {ID_VIEW_LARGE_ICON, ID_VIEW_SMALL_ICON}) menu->addAction(action(menu, id, true));
    // A click on a checkable action toggles it by itself, so the ticks are worked out anew from
    // the cell size at each opening. At a size other than 80 or 57 square neither is ticked.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        for (QAction* a : menu->actions())
            a->setChecked(m_view->GetCellSize() == (a->data().toInt() == ID_VIEW_LARGE_ICON ? QSize(80, 80) : QSize(57, 57)));
    });
    QAction* viewButton = m_bar->addAction(QIcon::fromTheme(QStringLiteral("view-list-icons")), QStringLiteral("View"));
    viewButton->setMenu(menu);
    if (auto* tool = qobject_cast<QToolButton*>(m_bar->widgetForAction(viewButton))) tool->setPopupMode(QToolButton::InstantPopup);
    m_bar->addSeparator();
    for (int id : {ID_VIEW_FIRST, ID_VIEW_PRE, ID_VIEW_NEXT, ID_VIEW_LAST}) m_bar->addAction(action(m_bar, id, false));
    m_bar->addSeparator();
    m_bar->addAction(action(m_bar, ID_VIEW_DELETE, false));
    layout->addWidget(m_bar);
    UpdateCommands();
    return true;
}

// The language id is not used: the labels come from the current language, which must be switched
// before this call.
void CResourceObjectListFrame::RecreateToolBars(int) { CreateToolBars(); }

bool CResourceObjectListFrame::ShowFolder(const QString& path) {
    // Remembered even when nothing can be listed; DeleteSelectedTemplate uses it to list the
    // folder again.
    m_folder = path;
    const bool any = m_view->ShowFolder(path);
    UpdateCommands();
    return any;
}

int CResourceObjectListFrame::GetItemCount() const { return m_view->GetItemCount(); }

bool CResourceObjectListFrame::OnCommand(int id) {
    if (id == ID_VIEW_DELETE) return DeleteSelectedTemplate();
    const bool done = RunListViewCommand(*m_view, id);
    UpdateCommands();
    return done;
}

bool CResourceObjectListFrame::IsCommandEnabled(int id) const {
    if (id == ID_VIEW_DELETE) return !m_view->outsideUserTemplates() && !m_view->selectedPath().isEmpty();
    return ListViewCommandEnabled(*m_view, id);
}

void CResourceObjectListFrame::UpdateCommands() {
    if (!m_bar) return;
    for (QAction* a : m_bar->actions()) {
        // Separators and the View button carry no id and read as 0, so they are left alone.
        const int id = a->data().toInt();
        if ((id >= ID_VIEW_FIRST && id <= ID_VIEW_LAST) || id == ID_VIEW_DELETE) a->setEnabled(IsCommandEnabled(id));
    }
}

bool CResourceObjectListFrame::DeleteSelectedTemplate() {
    if (!IsCommandEnabled(ID_VIEW_DELETE)) return false;
    const QString thumbnail = m_view->selectedPath();
    // The selection is a file of the folder shown, which is the user's own.
    if (!IsInUserTemplateFolder(QFileInfo(thumbnail).absolutePath(), m_view->userFolder ? m_view->userFolder() : QString()))
        return false;
    // Without a confirmDelete function the answer counts as no.
    if (!confirmDelete || !confirmDelete()) return false;
    // A failure here does not stop the second step. If the template itself cannot be removed, the
    // listing below may render its picture anew, and the template shows again.
    if (!QFile::remove(thumbnail)) qCInfo(objectTemplatesLog).noquote() << "the thumbnail" << thumbnail << "cannot be deleted";
    if (const QString kit = TemplateOfThumbnail(thumbnail); !kit.isEmpty() && QFileInfo(kit).isFile() && !QFile::remove(kit))
        qCInfo(objectTemplatesLog).noquote() << "the template" << kit << "cannot be deleted";
    m_view->ShowFolder(m_folder);
    UpdateCommands();
    return true;
}

// --- the frame --------------------------------------------------------------------

CResourceObjectTemplateFrame::CResourceObjectTemplateFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ObjectTemplateFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* split = new QSplitter(Qt::Vertical, this);
    m_tree = new QTreeWidget(split);
    m_tree->setObjectName(QStringLiteral("ObjectTemplateTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_list = new CResourceObjectListFrame(split);
    split->addWidget(m_tree);
    split->addWidget(m_list);
    split->setSizes({200, 300});
    layout->addWidget(split, 1);
    // Listing hangs on itemClicked, which setCurrentItem does not send, so code can mark a
    // category without loading it.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ClickCategory(item); });
}

// Searches every level of the tree. AddCategory relies on this to keep each id to one item.
QTreeWidgetItem* CResourceObjectTemplateFrame::findCategory(int32_t id) const {
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, kIdRole).toInt() == id) return *it;
    return nullptr;
}

bool CResourceObjectTemplateFrame::AddCategory(const QString& idPath, const QString& folder) {
    QString path = idPath;
    path.replace(u'/', u'\\');
    const QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        qCInfo(objectTemplatesLog).noquote() << "category path" << idPath << "names nothing: refused";
        return false;
    }
    // All names are resolved before the tree is touched, so a bad name late in the path leaves no
    // half-built branch.
    QList<int32_t> ids;
    for (const QString& part : parts) {
        const int32_t id = GetCommandIdByName(part.trimmed());
        if (id <= 0) {
            qCInfo(objectTemplatesLog).noquote() << "category path" << idPath << ": no command" << part << ", refused";
            return false;
        }
        ids << id;
    }
    QTreeWidgetItem* parent = nullptr;
    for (int32_t id : ids) {
        // An id already in the tree is reused wherever it stands, even under another parent than
        // this path names.
        QTreeWidgetItem* item = findCategory(id);
        if (!item) {
            item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
            QString text;
            if (!LoadCommandString(&text, nullptr, id)) text = GetCommandNameById(id);
            item->setText(0, text);
            item->setIcon(0, QIcon::fromTheme(QStringLiteral("folder")));
            item->setData(0, kIdRole, id);
        }
        parent = item;
    }
    // The folder belongs to the last id alone: a parent made on the way has none, and a click on
    // it empties the list.
    m_categories.insert(ids.last(), folder);
    // The system templates show as chosen; nothing is listed yet.
    if (idPath == u"ID_SYSTEM_OBJECT_TEMPLATE") m_tree->setCurrentItem(parent);
    return true;
}

void CResourceObjectTemplateFrame::ClickCategory(QTreeWidgetItem* item) {
    m_tree->setCurrentItem(item);
    if (!item) return;
    const int32_t id = item->data(0, kIdRole).toInt();
    // m_shown starts at -1, which no category has because AddCategory takes only ids above 0, so
    // the first click gets through.
    if (id == m_shown) return;
    m_shown = id;
    ShowCategory(id);
}

void CResourceObjectTemplateFrame::ShowCategory(int32_t id) {
    const QString folder = m_categories.value(id);
    if (!m_list) return;
    // An unbound id gives an empty folder, which is passed on just to clear a filled list.
    if (!folder.isEmpty() || m_list->GetItemCount() > 0) m_list->ShowFolder(folder);
}

void CResourceObjectTemplateFrame::RefreshCaptions() {
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QString text;
        if (LoadCommandString(&text, nullptr, (*it)->data(0, kIdRole).toInt())) (*it)->setText(0, text);
    }
}

QString CResourceObjectTemplateFrame::GetCurrentFolder() const { return m_list ? m_list->GetCurrentFolder() : QString(); }

bool CResourceObjectTemplateFrame::ShowFolder(const QString& path) {
    if (!m_list) return false;
    // The category of that folder shows as chosen (a click on it then loads nothing new).
    const QString wanted = QDir::cleanPath(path);
    // Cleaned paths match with or without a closing slash, but letter case counts. When categories
    // share a folder the lowest id wins, as QMap runs in key order.
    for (auto it = m_categories.cbegin(); it != m_categories.cend(); ++it)
        if (!it.value().isEmpty() && QDir::cleanPath(it.value()) == wanted)
            if (QTreeWidgetItem* item = findCategory(it.key())) {
                m_tree->setCurrentItem(item);
                m_shown = it.key();
                break;
            }
    // The folder is listed even when no category is bound to it; the tree's mark then stays where
    // it was.
    return m_list->ShowFolder(path);
}

} // namespace kp::frame
