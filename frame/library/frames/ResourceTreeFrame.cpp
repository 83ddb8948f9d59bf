/*
 * Lets the user pick a folder from a directory tree, the toolbar or a menu of favourites, and
 * lists it below the tree. Commands meet in OnCommand, which sets the tree's root through
 * PopulateTree and the list through ShowFolder; these are separate steps, and neither causes the
 * other. A tree click goes through OpenFolder, which also writes the folder to the search history
 * file. Favourites live in the current user's record, and the menu is built from a copy in
 * m_items, so a change to the record has to be followed by InstallFavouritesMenu.
 */
#include "frame/library/frames/ResourceTreeFrame.h"

#include "frame/KpConfigUser.h"
#include "frame/library/frames/ResourceListFrame.h"
#include "frame/library/frames/SearchHistory.h"
#include "frame/library/thumbnails/LocalResourceView.h"
#include "frame/young/dialogs/EditListDlg.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(searchHistoryLog)

namespace kp::frame {

namespace {
const QString kAskAddFavourite = QStringLiteral("Do you want to save?");
const QString kEditFavouritesTitle = QStringLiteral("Customize the resource path");

// A path ending in a slash, such as "/", has no file name, so the whole path is returned;
// "/t/Pics" gives "Pics".
QString lastComponent(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}
} // namespace

// --- favourites ----------------------------------------------------------------

bool CFavoriteResourceControl::LoadItems() {
    m_items.clear();
    m_current = -1;
    KpConfigUser* user = m_owner->currentUser();
    if (!user) return false;
    // Index 0 is taken so that favourites start at 1 and a command id is ID_FAVORITE_FIRST plus
    // the index.
    m_items << QString();  // the control's own entry, never shown
    m_items << user->favoriteResource;
    return m_items.size() > 1;
}

// The former menu is deleted, so the new one has to be given to the button again. LoadItems must
// run first, since the entries come from m_items.
QMenu* CFavoriteResourceControl::CreateItemsMenu(QWidget* parent) {
    delete m_menu;
    m_menu = new QMenu(parent);
    m_menu->setObjectName(QStringLiteral("FavouritesMenu"));
    QAction* edit = m_menu->addAction(QStringLiteral("Edit"));
    edit->setData(int(ID_EDIT_TOOLS));
    edit->setEnabled(m_owner->IsCommandEnabled(ID_EDIT_TOOLS));
    if (m_items.size() > 1) {
        m_menu->addSeparator();
        for (int i = 1; i < m_items.size(); ++i) {
            // Two favourites get ID_FAVORITE_FIRST + 1 and + 2. An entry past ID_FAVORITE_LAST is
            // still shown, but IsCommandEnabled turns it off.
            const int id = ID_FAVORITE_FIRST + i;
            QAction* entry = m_menu->addAction(lastComponent(m_items.at(i)));
            entry->setData(id);
            entry->setToolTip(m_items.at(i));
            entry->setCheckable(true);
            entry->setEnabled(m_owner->IsCommandEnabled(id));
        }
    }
    // Ticks follow the folder listed at the moment of opening; Edit is not checkable and is
    // skipped.
    QObject::connect(m_menu, &QMenu::aboutToShow, m_menu, [this] {
        for (QAction* a : m_menu->actions())
            if (a->isCheckable()) a->setChecked(m_owner->IsCommandChecked(a->data().toInt()));
    });
    QObject::connect(m_menu, &QMenu::triggered, m_owner, [this](QAction* a) { m_owner->OnCommand(a->data().toInt()); });
    return m_menu;
}

bool CFavoriteResourceControl::OnExpandMenuItem(int id) {
    const int index = id - ID_FAVORITE_FIRST;
    if (index <= 0 || index >= m_items.size()) return false;
    m_current = index;
    return true;
}

// The favourite becomes the tree's root. ShowFolder is used and not OpenFolder, so the recent path
// in the history file does not change.
void CFavoriteResourceControl::OpenCurrentItem() {
    const QString path = GetCurItemPathName();
    if (path.isEmpty() || !m_owner) return;
    m_owner->PopulateTree(path);
    m_owner->ShowFolder(path);
}

// --- the frame -------------------------------------------------------------------

CResourceTreeFrame::CResourceTreeFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LocalResoucre"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new QToolBar(QStringLiteral("TopBar"), this);
    m_bar->setObjectName(QStringLiteral("TopBar"));
    layout->addWidget(m_bar);
    auto* split = new QSplitter(Qt::Vertical, this);
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // Read-only keeps renaming and dropping in the tree from changing the disk.
    m_model->setReadOnly(true);
    m_tree = new QTreeView(split);
    m_tree->setObjectName(QStringLiteral("ResourceShellTree"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    for (int c = 1; c < m_model->columnCount(); ++c) m_tree->hideColumn(c);
    // A click on a folder's name or icon opens it; a key or the expand arrow does not.
    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        const QString path = m_model->filePath(index);
        if (!path.isEmpty()) OpenFolder(path);
    });
    m_list = new CResourceListFrame(split);
    split->addWidget(m_tree);
    split->addWidget(m_list);
    split->setSizes({200, 400});
    layout->addWidget(split, 1);
    askYesNo = [](QWidget* owner, const QString& text) {
        return QMessageBox::question(owner, QCoreApplication::applicationName(), text) == QMessageBox::Yes;
    };
    desktopFolder = [] {
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        return QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
    };
    // Runs last, because the bar's icon size is read from m_list.
    CreateToolBars();
}

// The menu is a child of this frame and its handlers use m_favourites; deleted here, it goes
// before that member does.
CResourceTreeFrame::~CResourceTreeFrame() { delete m_favourites.GetItemsMenu(); }

void CResourceTreeFrame::setFolders(const QString& imageLibFolder, const QString& configFolder) {
    m_imageLib = imageLibFolder;
    m_configFolder = configFolder;
    // Passed on before the list's bars are rebuilt, so that the rebuild already knows the folder.
    m_list->setConfigFolder(configFolder);
    m_list->CreateToolBars();
}

CLocalResourceView* CResourceTreeFrame::view() const { return m_list->view(); }

bool CResourceTreeFrame::CreateToolBars() {
    m_bar->clear();
    // Clearing the bar takes its buttons away, so the old pointer is dropped at once.
    m_favouriteButton = nullptr;
    auto add = [this](int id, const QString& text) {
        QAction* a = m_bar->addAction(text);
        a->setData(id);
        a->setObjectName(QStringLiteral("ResourceCommand%1").arg(id));
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        return a;
    };
    add(ID_RESOURCE_DEFAULT, QStringLiteral("Default"));
    QAction* select = add(IDR_RESOURCE_FAVORITE, QStringLiteral("Select"));
    add(ID_RESOURCE_SYSTEM, QStringLiteral("System"));
    // Without a screen the width goes in as 0, which counts as narrower than 1440 pixels.
    const LibraryIconSizes icons =
        LibraryIconSizesFor(m_list->configurePath, screen() ? screen()->geometry().width() : 0, m_list->largeIcons);
    m_bar->setIconSize(QSize(icons.icon, icons.icon));
    m_bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    for (QAction* a : m_bar->actions()) LabelLibraryCommand(a, a->data().toInt(), icons.icon);
    // The button's face runs the add command; the arrow beside it opens the favourites menu.
    m_favouriteButton = qobject_cast<QToolButton*>(m_bar->widgetForAction(select));
    if (m_favouriteButton) {
        m_favouriteButton->setObjectName(QStringLiteral("FavouriteButton"));
        m_favouriteButton->setPopupMode(QToolButton::MenuButtonPopup);
    }
    InstallFavouritesMenu();
    return m_favouriteButton != nullptr;
}

// Reload, rebuild, attach, in this order: the menu is built from the reloaded entries, and the
// button needs the new menu because the old one is gone.
void CResourceTreeFrame::InstallFavouritesMenu() {
    m_favourites.LoadItems();
    QMenu* menu = m_favourites.CreateItemsMenu(this);
    if (m_favouriteButton) m_favouriteButton->setMenu(menu);
}

bool CResourceTreeFrame::ShowFolder(const QString& path) { return m_list->ShowFolder(path); }

QString CResourceTreeFrame::GetCurrentFolder() const { return m_list->GetCurrentFolder(); }

void CResourceTreeFrame::OpenFolder(const QString& path) {
    // The file is loaded first so that the search texts it also holds survive the save. Without a
    // configuration folder nothing is recorded, but the folder is still listed.
    if (!m_configFolder.isEmpty()) {
        const QString file = SearchHistory::fileIn(m_configFolder);
        SearchHistory history;
        history.Load(file);
        history.recentPath = path;
        history.Save(file);
    }
    ShowFolder(path);
}

void CResourceTreeFrame::PopulateTree(const QString& root, const QString& select) {
    m_root = root.isEmpty() ? QDir::homePath() : root;
    m_tree->setRootIndex(m_model->setRootPath(m_root));
    // Selecting from code sends no clicked signal, so the folder is marked but not listed. With
    // nothing to select the current index is cleared, which ID_RESOURCE_TOGGLE_ROOT reads as no
    // selection.
    if (!select.isEmpty()) {
        const QModelIndex index = m_model->index(select);
        m_tree->setCurrentIndex(index);
        m_tree->scrollTo(index);
    } else {
        m_tree->setCurrentIndex(QModelIndex());
    }
}

bool CResourceTreeFrame::OnCommand(int id) {
    switch (id) {
    case ID_RESOURCE_DEFAULT:
        // With the library missing the tree falls back to the home folder, the list is still given
        // the library path, and the command counts as handled.
        if (m_imageLib.isEmpty() || !QFileInfo(m_imageLib).isDir()) {
            qCWarning(searchHistoryLog) << "the picture library" << m_imageLib << "is missing; nothing is listed";
            PopulateTree(QDir::homePath());
            m_list->ShowFolder(m_imageLib);
            return true;
        }
        PopulateTree(m_imageLib);
        ShowFolder(m_imageLib);
        return true;
    case ID_RESOURCE_SYSTEM: {
        const QString desktop = desktopFolder ? desktopFolder() : QDir::homePath();
        PopulateTree(QDir::homePath(), desktop);
        ShowFolder(desktop);
        return true;
    }
    case ID_RESOURCE_TOGGLE_ROOT: {
        // Rooted at "/home/t" with "/home/t/Pics" selected, the first call makes Pics the root and
        // clears the selection; the next finds none and a root other than home, and returns to
        // home with the listed folder marked. At home with nothing selected, the listed folder
        // becomes the root.
        const QModelIndex selected = m_tree->currentIndex();
        const bool homeRoot = m_root == QDir::homePath();
        const QString selectedPath = selected.isValid() ? m_model->filePath(selected) : QString();
        if (selected.isValid() && (homeRoot || selectedPath != m_root))
            PopulateTree(selectedPath);
        else if (!selected.isValid() && homeRoot && !GetCurrentFolder().isEmpty())
            PopulateTree(GetCurrentFolder());
        else
            PopulateTree(QDir::homePath(), GetCurrentFolder());
        return true;
    }
    case IDR_RESOURCE_FAVORITE:
    case ID_RESOURCE_ADD_FAVORITE:
        AddFavourite();
        return true;
    case ID_EDIT_TOOLS:
        EditFavourites();
        return true;
    default:
        // OnExpandMenuItem turns down ids past the last entry: with two favourites,
        // ID_FAVORITE_FIRST + 3 gives false.
        if (id > ID_FAVORITE_FIRST && id <= ID_FAVORITE_LAST && m_favourites.OnExpandMenuItem(id)) {
            m_favourites.OpenCurrentItem();
            return true;
        }
        return false;
    }
}

bool CResourceTreeFrame::IsCommandEnabled(int id) const {
    // These three concern the user's own list and need a user; they are answered before the range
    // test, wherever their numbers lie.
    if (id == IDR_RESOURCE_FAVORITE || id == ID_RESOURCE_ADD_FAVORITE || id == ID_EDIT_TOOLS) return currentUser() != nullptr;
    if (id > ID_FAVORITE_LAST) return false;
    return true;
}

bool CResourceTreeFrame::IsCommandChecked(int id) const {
    if (id <= ID_FAVORITE_FIRST || id > ID_FAVORITE_LAST) return false;
    const QString path = const_cast<CResourceTreeFrame*>(this)->m_favourites.GetItemPathName(id - ID_FAVORITE_FIRST);
    // Compared as plain strings, so a favourite saved with a closing slash is not ticked for the
    // same folder without one.
    return !path.isEmpty() && path == GetCurrentFolder();
}

void CResourceTreeFrame::AddFavourite() {
    KpConfigUser* user = currentUser();
    if (!user) return;
    const QString folder = GetCurrentFolder();
    // No question is asked when there is nothing to add: no folder listed, one that no longer
    // exists, or one already saved in the same spelling.
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || user->favoriteResource.contains(folder)) return;
    if (!askYesNo || !askYesNo(this, kAskAddFavourite + folder + QLatin1Char('?'))) return;
    user->favoriteResource << folder;
    user->SaveFavoriteResource();
    InstallFavouritesMenu();
}

void CResourceTreeFrame::EditFavourites() {
    KpConfigUser* user = currentUser();
    if (!user) return;
    CEditListDlg dialog(user->favoriteResource, kEditFavouritesTitle, QStringLiteral("*.*|*.*||"), 1, this);
    dialog.opened = editListOpened;
    // The user's list changes only after an accepted dialog, whose entries then replace it as a
    // whole.
    if (dialog.DoModal() != QDialog::Accepted) return;
    user->favoriteResource = dialog.entries();
    user->SaveFavoriteResource();
    InstallFavouritesMenu();
}

} // namespace kp::frame
