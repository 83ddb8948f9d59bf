// The "Local resources" frame of the resource library: a toolbar ("Default",
// the favourites split button, "System"), the folder tree above the thumbnail
// view. "Default" roots the tree at the picture library and lists it,
// "System" roots it at the home folder with the desktop folder selected and
// listed. Only a click on a folder's name or icon opens it (never a key or an
// expand arrow); the folder opened is also kept as the search history's
// recent path. The favourites are the current user's list of folders.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QDialog;
class QFileSystemModel;
class QToolBar;
class QToolButton;
class QTreeView;

namespace kp::frame {

class CLocalResourceView;
class CResourceListFrame;
class KpConfigUser;
class CResourceTreeFrame;

enum ResourceTreeCommand : int {
    ID_RESOURCE_DEFAULT = 35583,
    IDR_RESOURCE_FAVORITE = 12282,
    ID_RESOURCE_SYSTEM = 35584,
    ID_RESOURCE_ADD_FAVORITE = 35585,
    ID_RESOURCE_TOGGLE_ROOT = 35587,
    ID_EDIT_TOOLS = 37927,
    ID_FAVORITE_FIRST = 37957,
    ID_FAVORITE_LAST = 38056,
};

// The favourites of the current user as a menu: "Edit" first, then one entry
// per folder (its last path component) with id 37957 + its number from 1.
// Entries past 38056 are shown greyed: no command serves them.
class CFavoriteResourceControl {
public:
    explicit CFavoriteResourceControl(CResourceTreeFrame* owner) : m_owner(owner) {}

    // Entry 0 is the control's own and never shown; false without a user or favourites.
    bool LoadItems();
    QMenu* CreateItemsMenu(QWidget* parent);
    // Makes the entry of a menu id current; false for ids outside the list.
    bool OnExpandMenuItem(int id);
    void OpenCurrentItem();
    QString GetCurItemPathName() const { return GetItemPathName(m_current); }
    QString GetItemPathName(int index) const { return index > 0 && index < m_items.size() ? m_items.at(index) : QString(); }
    int itemCount() const { return m_items.size(); }
    QMenu* GetItemsMenu() const { return m_menu; }

private:
    CResourceTreeFrame* m_owner;
    QStringList m_items;
    int m_current = -1;
    QPointer<QMenu> m_menu;
};

class CResourceTreeFrame : public QWidget {
    Q_OBJECT
public:
    explicit CResourceTreeFrame(QWidget* parent = nullptr);
    ~CResourceTreeFrame() override;

    // Where the picture library and the search history live (the UI builder's
    // picture library and Config folders).
    void setFolders(const QString& imageLibFolder, const QString& configFolder);
    // The user whose favourites are shown; null: no favourites, adding and editing do nothing.
    void setCurrentUser(std::function<KpConfigUser*()> currentUser) { m_currentUser = std::move(currentUser); }
    // The yes/no question before a favourite is added (default: a message box
    // with the product's name as caption).
    std::function<bool(QWidget* owner, const QString& text)> askYesNo;
    // The folder shown as "System": the desktop folder below home.
    std::function<QString()> desktopFolder;
    // Handed to the favourites' list editor when it opens (tests drive it from there).
    std::function<void(QDialog*)> editListOpened;

    bool CreateToolBars();
    bool ShowFolder(const QString& path);
    QString GetCurrentFolder() const;
    // The folder tree's click: lists the folder and records it as recent path.
    void OpenFolder(const QString& path);
    // Roots the tree at `root` (empty: the home folder) and selects `select`.
    void PopulateTree(const QString& root, const QString& select = QString());
    bool OnCommand(int id);
    // Whether a command is served now and, for the favourites, checked.
    bool IsCommandEnabled(int id) const;
    bool IsCommandChecked(int id) const;

    KpConfigUser* currentUser() const { return m_currentUser ? m_currentUser() : nullptr; }
    CLocalResourceView* view() const;
    CResourceListFrame* listFrame() const { return m_list; }
    QTreeView* tree() const { return m_tree; }
    QToolBar* toolBar() const { return m_bar; }
    QString treeRoot() const { return m_root; }
    CFavoriteResourceControl& favourites() { return m_favourites; }
    QString imageLibFolder() const { return m_imageLib; }

private:
    void AddFavourite();
    void EditFavourites();
    void InstallFavouritesMenu();

    QString m_imageLib;
    QString m_configFolder;
    QString m_root;
    std::function<KpConfigUser*()> m_currentUser;
    QToolBar* m_bar = nullptr;
    QToolButton* m_favouriteButton = nullptr;
    QTreeView* m_tree = nullptr;
    QFileSystemModel* m_model = nullptr;
    CResourceListFrame* m_list = nullptr;
    CFavoriteResourceControl m_favourites{this};
};

} // namespace kp::frame
