// The thumbnail list of the local resources: one folder paged through, the
// cells enlarged or shrunk, the size a dropped picture is placed in, and a
// keyword search over the folder with the last five search texts kept in the
// search history file (the folder tree's recent path stays in it).
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QMenu;
class QToolBar;

namespace kp::frame {

class CLocalResourceView;

// The icon sizes of the library toolbars (square toolbar and popup icons,
// large icons): on board type 2 (the "BoardType" of Configure.xml's
// "TypeVision") with a screen narrower than 1440 pixels the compact 24/32
// pair even with the large-icon option; otherwise the frame's pair, 24/32 or
// 48/64 with the large-icon option.
struct LibraryIconSizes {
    int icon = 24;
    int large = 32;
};
LibraryIconSizes LibraryIconSizesFor(const QString& configurePath, int screenWidth, bool largeIcons);

// A toolbar command of the library frames: its text and tooltip from the
// string table (the current language) and its picture; an id without a
// string keeps the text it has.
void LabelLibraryCommand(QAction* action, int id, int iconSize);
// A new empty "TopBar" in place of `old` (deleted) in the owner's box layout.
QToolBar* ReplaceTopBar(QWidget* owner, QToolBar* old);
// The list bars' view commands on a view: the large and small cells
// (35551, 35552) and the four paging commands (35555..35558, only while
// enabled). False for another id or a paging command that is disabled.
bool RunListViewCommand(CLocalResourceView& view, int id);
// Whether a paging command can page the view (true for any other id).
bool ListViewCommandEnabled(const CLocalResourceView& view, int id);

enum ResourceListCommand : int {
    ID_VIEW_LARGE_ICON = 35551,
    ID_VIEW_SMALL_ICON = 35552,
    ID_VIEW_FIRST = 35555,
    ID_VIEW_PRE = 35556,
    ID_VIEW_NEXT = 35557,
    ID_VIEW_LAST = 35558,
    IDR_BEGIN_SEARCH = 35567,
    IDR_CANCEL_SEARCH = 35568,
    ID_SEARCH_TEXT_CONTROL = 35569,
    ID_ITEM_SIZE_FIRST = 35572,
    ID_ITEM_SIZE_ORIGINAL = 35573,
    ID_ITEM_SIZE_SMALL = 35574,
    ID_ITEM_SIZE_MIDDLE = 35575,
    ID_ITEM_SIZE_LARGE = 35576,
    ID_ITEM_SIZE_LAST = 35581,
};

class CResourceListFrame : public QWidget {
    Q_OBJECT
public:
    explicit CResourceListFrame(QWidget* parent = nullptr);

    void setConfigFolder(const QString& folder) { m_configFolder = folder; }
    // The application's "BO_Shellward_ResourceSearch" option (none: absent).
    std::function<std::optional<QString>()> searchOption;
    // Where the board type is read and whether the frame shows large icons.
    QString configurePath;
    bool largeIcons = false;

    bool CreateToolBars();
    void RecreateToolBars(int languageId);
    bool ShowFolder(const QString& path);
    QString GetCurrentFolder() const { return m_folder; }
    int GetItemCount() const;
    bool OnCommand(int id);
    bool IsCommandEnabled(int id) const;
    bool IsCommandChecked(int id) const;

    CLocalResourceView* view() const { return m_view; }
    QToolBar* toolBar() const { return m_bar; }
    QToolBar* searchBar() const { return m_searchBar; }
    QComboBox* searchBox() const { return m_searchBox; }

private:
    void Search();
    void UpdateCommands();

    QString m_folder;
    QString m_configFolder;
    CLocalResourceView* m_view = nullptr;
    QToolBar* m_bar = nullptr;
    QToolBar* m_searchBar = nullptr;
    QComboBox* m_searchBox = nullptr;
};

} // namespace kp::frame
