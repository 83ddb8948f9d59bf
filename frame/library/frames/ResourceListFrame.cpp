/*
 * Puts a thumbnail view between a search bar above and a bar of popups and paging buttons below,
 * and lends its icon-size, labelling and list-command helpers out as free functions. Buttons, menu
 * entries and the search box send an id to OnCommand, which changes the view or starts a search.
 * Checked and enabled states are read back from the view instead of being stored here. The
 * toolbars are disposable: CreateToolBars deletes and rebuilds them, while the view and the
 * remembered folder survive.
 */
#include "frame/library/frames/ResourceListFrame.h"

#include "frame/LanguageManager.h"
#include "frame/commands/FrameUIState.h"
#include "frame/library/frames/ResourceLibFrame.h"
#include "frame/library/frames/SearchHistory.h"
#include "frame/library/thumbnails/LocalResourceView.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kp::frame {

namespace {
const QString kNotFound = QStringLiteral("The corresponding resources are not found");
const QString kSearchHint = QStringLiteral("Key words are case-insensitive ");
constexpr int kSearchTextLimit = 50;

// The list's size entries give the strip's sizes, in the same order.
QSize insertSizeOf(int id) { return ResourceLibInsertSize(id - ID_ITEM_SIZE_ORIGINAL + ID_RESOURCE_SIZE_ORIGINAL); }
} // namespace

// A board type that asks for small buttons wins over largeIcons. The large pair is returned only
// when both allow it.
LibraryIconSizes LibraryIconSizesFor(const QString& configurePath, int screenWidth, bool largeIcons) {
    if (boardTypeToolbarSize(configurePath, screenWidth) == ToolbarButtonSize::Small) return {24, 32};
    return largeIcons ? LibraryIconSizes{48, 64} : LibraryIconSizes{24, 32};
}

// When no string is found for the id, the action keeps the text it was created with, so callers
// give it an English one first. The icon is set either way.
void LabelLibraryCommand(QAction* action, int id, int iconSize) {
    QString text, tip;
    if (LoadCommandString(&text, &tip, id)) {
        action->setText(text);
        action->setToolTip(tip.isEmpty() ? text : tip);
    }
    action->setIcon(commandIcon(id, iconSize));
}

// The old bar is deleted at once, so the caller must drop its pointer to it. The new bar is owned
// by the owner widget but is not in its layout yet; placing it is left to the caller.
QToolBar* ReplaceTopBar(QWidget* owner, QToolBar* old) {
    if (old) {
        if (QLayout* layout = owner->layout()) layout->removeWidget(old);
        delete old;
    }
    auto* bar = new QToolBar(QStringLiteral("TopBar"), owner);
    bar->setObjectName(QStringLiteral("TopBar"));
    return bar;
}

// The view has to exist before CreateToolBars, which ends in UpdateCommands and so asks the view
// for its page. Public settings such as searchOption or configurePath are assigned after
// construction and reach the bars only when these are built again.
CResourceListFrame::CResourceListFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ResourceListFrame"));
    setMinimumSize(100, 50);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new CLocalResourceView(this);
    m_view->setObjectName(QStringLiteral("ResourceListView"));
    layout->addWidget(m_view, 1);
    CreateToolBars();
}

// Can be called repeatedly. Deleting the bars also removes them from the layout and destroys their
// actions, menus and the search box, so text typed there is lost. The search pointers are cleared
// because the search bar may not be made again.
bool CResourceListFrame::CreateToolBars() {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    delete m_bar;
    delete m_searchBar;
    m_searchBar = nullptr;
    m_searchBox = nullptr;
    m_bar = new QToolBar(QStringLiteral("TopBar"), this);
    m_bar->setObjectName(QStringLiteral("TopBar"));
    // The id kept in the action's data is what the labelling pass below and UpdateCommands use to
    // recognise it.
    auto action = [this](QWidget* owner, int id, const QString& text, bool checkable = false) {
        auto* a = new QAction(text, owner);
        a->setData(id);
        a->setCheckable(checkable);
        a->setObjectName(QStringLiteral("ResourceCommand%1").arg(id));
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        return a;
    };
    // The popup's own button carries no id, so it reads as 0 and keeps the text given here, while
    // its entries are relabelled.
    auto popup = [this, &action](const QString& text, std::initializer_list<std::pair<int, QString>> entries, int separatorAfter) {
        auto* menu = new QMenu(m_bar);
        for (const auto& [id, label] : entries) {
            menu->addAction(action(menu, id, label, true));
            if (id == separatorAfter) menu->addSeparator();
        }
        // Clicking a checkable entry toggles its mark by itself, so the marks are set from the
        // view each time the menu opens. That leaves one entry marked per matching size, not per
        // click.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            for (QAction* a : menu->actions())
                if (a->isCheckable()) a->setChecked(IsCommandChecked(a->data().toInt()));
        });
        QAction* button = m_bar->addAction(text);
        button->setMenu(menu);
        if (auto* tool = qobject_cast<QToolButton*>(m_bar->widgetForAction(button))) tool->setPopupMode(QToolButton::InstantPopup);
        return menu;
    };
    popup(QStringLiteral("View"), {{ID_VIEW_LARGE_ICON, QStringLiteral("Large icon")}, {ID_VIEW_SMALL_ICON, QStringLiteral("Small icon")}}, 0);
    popup(QStringLiteral("Output Size"),
          {{ID_ITEM_SIZE_ORIGINAL, QStringLiteral("Original size")}, {ID_ITEM_SIZE_SMALL, QStringLiteral("Small size")},
           {ID_ITEM_SIZE_MIDDLE, QStringLiteral("Medium size")}, {ID_ITEM_SIZE_LARGE, QStringLiteral("Large size")}},
          ID_ITEM_SIZE_ORIGINAL);
    m_bar->addSeparator();
    m_bar->addAction(action(m_bar, ID_VIEW_FIRST, QStringLiteral("First")));
    m_bar->addAction(action(m_bar, ID_VIEW_PRE, QStringLiteral("Pre")));
    m_bar->addAction(action(m_bar, ID_VIEW_NEXT, QStringLiteral("Next")));
    m_bar->addAction(action(m_bar, ID_VIEW_LAST, QStringLiteral("Last")));
    layout->addWidget(m_bar);

    const std::optional<QString> option = searchOption ? searchOption() : std::nullopt;
    // Only an option that is present and equal to "0" hides the search bar. A missing option or
    // any other value shows it.
    if (!(option && option->compare(QStringLiteral("0"), Qt::CaseInsensitive) == 0)) {
        m_searchBar = new QToolBar(QStringLiteral("BottomSearchBar"), this);
        m_searchBar->setObjectName(QStringLiteral("BottomSearchBar"));
        m_searchBox = new QComboBox(m_searchBar);
        m_searchBox->setObjectName(QStringLiteral("ResourceSearchBox"));
        m_searchBox->setEditable(true);
        // Search rebuilds the rows through SearchHistory, so the box must not add typed text on
        // its own.
        m_searchBox->setInsertPolicy(QComboBox::NoInsert);
        m_searchBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_searchBox->lineEdit()->setPlaceholderText(kSearchHint);
        m_searchBox->lineEdit()->setMaxLength(kSearchTextLimit);
        SearchHistory history;
        if (!m_configFolder.isEmpty()) history.Load(SearchHistory::fileIn(m_configFolder));
        m_searchBox->addItems(history.rows);
        // Filling an empty combo box selects its first row. Deselecting and clearing leaves the
        // box blank, so the hint shows.
        m_searchBox->setCurrentIndex(-1);
        m_searchBox->clearEditText();
        connect(m_searchBox->lineEdit(), &QLineEdit::returnPressed, this, [this] { OnCommand(ID_SEARCH_TEXT_CONTROL); });
        connect(m_searchBox, &QComboBox::activated, this, [this] { OnCommand(ID_SEARCH_TEXT_CONTROL); });
        m_searchBar->addWidget(m_searchBox);
        m_searchBar->addAction(action(m_searchBar, IDR_BEGIN_SEARCH, QStringLiteral("Search")));
        m_searchBar->addAction(action(m_searchBar, IDR_CANCEL_SEARCH, QStringLiteral("Reset")));
        // Index 0 puts the search bar above the view, whatever its object name says; the other bar
        // was appended below it.
        layout->insertWidget(0, m_searchBar);
    }
    const QScreen* shown = screen();
    const LibraryIconSizes icons = LibraryIconSizesFor(configurePath, shown ? shown->geometry().width() : 0, largeIcons);
    m_bar->setIconSize(QSize(icons.icon, icons.icon));
    if (m_searchBar) m_searchBar->setIconSize(QSize(icons.icon, icons.icon));
    // Separators and the search box's own action have no id, read as 0 and are skipped.
    for (QToolBar* bar : {m_bar, m_searchBar}) {
        if (!bar) continue;
        for (QAction* a : bar->actions()) {
            if (const int id = a->data().toInt()) LabelLibraryCommand(a, id, icons.icon);
            if (QMenu* menu = a->menu())
                for (QAction* entry : menu->actions())
                    if (const int id = entry->data().toInt()) LabelLibraryCommand(entry, id, icons.icon);
        }
    }
    UpdateCommands();
    return true;
}

void CResourceListFrame::RecreateToolBars(int) { CreateToolBars(); }

// The folder is remembered even when nothing could be listed, because the reset command lists it
// again.
bool CResourceListFrame::ShowFolder(const QString& path) {
    if (m_searchBox) m_searchBox->clearEditText();
    m_folder = path;
    const bool any = m_view->ShowFolder(path);
    UpdateCommands();
    return any;
}

int CResourceListFrame::GetItemCount() const { return m_view->GetItemCount(); }

// Empty text leaves the list and the history alone. The text is remembered before the search runs,
// so words without a match enter the history too.
void CResourceListFrame::Search() {
    if (!m_searchBox) return;
    const QString text = m_searchBox->currentText();
    if (text.isEmpty()) return;
    QStringList rows;
    for (int i = 0; i < m_searchBox->count(); ++i) rows << m_searchBox->itemText(i);
    SearchHistory history;
    if (!m_configFolder.isEmpty()) history.Load(SearchHistory::fileIn(m_configFolder));
    // The rows in the box replace those loaded from the file, so what the user sees is the base
    // for the saved history.
    history.rows = rows;
    history.Remember(text);
    if (!m_configFolder.isEmpty()) history.Save(SearchHistory::fileIn(m_configFolder));
    // Clearing the box also empties its edit line, which is why the text was copied earlier and is
    // put back afterwards.
    m_searchBox->clear();
    m_searchBox->addItems(history.rows);
    m_searchBox->setEditText(text);
    if (!m_view->SearchFiles(text)) m_searchBox->setEditText(kNotFound);
    UpdateCommands();
}

// The 80 and 57 pixel cells are compared again in IsCommandChecked, so change both places
// together.
bool RunListViewCommand(CLocalResourceView& view, int id) {
    switch (id) {
    case ID_VIEW_LARGE_ICON: view.SetCellSize(80, 80); return true;
    case ID_VIEW_SMALL_ICON: view.SetCellSize(57, 57); return true;
    case ID_VIEW_FIRST: case ID_VIEW_PRE: case ID_VIEW_NEXT: case ID_VIEW_LAST:
        if (!ListViewCommandEnabled(view, id)) return false;
        // ID_VIEW_FIRST becomes 1 and the other ids follow by their distance from it, so their
        // order must match PageCommand's numbering.
        view.PageCommand(id - ID_VIEW_FIRST + 1);
        return true;
    default: return false;
    }
}

// Pages count from 0. With 3 pages, page 2 gives 3 < 3, so Next and Last are off; page 0 turns
// First and Pre off. Ids other than paging are enabled.
bool ListViewCommandEnabled(const CLocalResourceView& view, int id) {
    const int page = view.GetCurrentPage();
    if (id == ID_VIEW_FIRST || id == ID_VIEW_PRE) return page > 0;
    if (id == ID_VIEW_NEXT || id == ID_VIEW_LAST) return page + 1 < view.GetPageCount();
    return true;
}

bool CResourceListFrame::OnCommand(int id) {
    switch (id) {
    case ID_VIEW_LARGE_ICON: case ID_VIEW_SMALL_ICON: case ID_VIEW_FIRST: case ID_VIEW_PRE: case ID_VIEW_NEXT:
    case ID_VIEW_LAST: {
        const bool done = RunListViewCommand(*m_view, id);
        UpdateCommands();
        return done;
    }
    case IDR_BEGIN_SEARCH: case ID_SEARCH_TEXT_CONTROL: Search(); return true;
    case IDR_CANCEL_SEARCH:
        if (m_searchBox) m_searchBox->clearEditText();
        m_view->ShowFolder(m_folder);
        UpdateCommands();
        return true;
    default:
        // The id's distance from ID_ITEM_SIZE_ORIGINAL is carried over to the strip's ids: two
        // above it gives 37206, the strip's middle size.
        if (id >= ID_ITEM_SIZE_FIRST && id <= ID_ITEM_SIZE_LAST) {
            const QSize size = insertSizeOf(id);
            m_view->SetInsertSize(size.width(), size.height());
            return true;
        }
        return false;
    }
}

bool CResourceListFrame::IsCommandEnabled(int id) const { return ListViewCommandEnabled(*m_view, id); }

bool CResourceListFrame::IsCommandChecked(int id) const {
    if (id == ID_VIEW_LARGE_ICON) return m_view->GetCellSize() == QSize(80, 80);
    if (id == ID_VIEW_SMALL_ICON) return m_view->GetCellSize() == QSize(57, 57);
    if (id >= ID_ITEM_SIZE_FIRST && id <= ID_ITEM_SIZE_LAST) return m_view->GetInsertSize() == insertSizeOf(id);
    return false;
}

// Needed after each change of page or listing, since paging buttons do not refresh themselves.
// Popup buttons read as id 0 and are left alone.
void CResourceListFrame::UpdateCommands() {
    for (QAction* a : m_bar->actions()) {
        const int id = a->data().toInt();
        if (id >= ID_VIEW_FIRST && id <= ID_VIEW_LAST) a->setEnabled(IsCommandEnabled(id));
    }
}

} // namespace kp::frame
