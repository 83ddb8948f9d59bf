/*
 * Keeps the plug-ins' tools in a category tree above a paged picture list. AddSubjectTools turns a
 * plug-in's text into tree items, appends the tools to the string m_categories holds for the last
 * category, records a proxy for each name in m_registry and stores the pictures. A click in the
 * tree, or SelectCommand, sets m_shown and lets ShowCategory pass that string to the list, which
 * asks captionOf for the captions. The list entries carry the command names as keys, so a click or
 * a drop hands the name back through runTool or dropTool.
 */
#include "frame/library/frames/SubjectToolFrame.h"

#include "frame/KpCommandNames.h"
#include "frame/LanguageManager.h"
#include "frame/commands/SubjectTools.h"
#include "frame/library/frames/ResourceListFrame.h"
#include "frame/library/thumbnails/ThumbnailWnd.h"
#include "interfaces/IKpUIElmentProxy.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSaveFile>
#include <QLoggingCategory>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(subjectToolsLog, "kp.frame.library.subjecttools")

namespace kp::frame {

namespace {
constexpr int kIdRole = Qt::UserRole;

// The picture file of a tool: its id after the last full stop, when that is
// a plain name (a plug-in's text never reaches a path otherwise).
QString pictureFileOf(const QString& tool) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,100}$"));
    const QString id = SubjectToolName(tool);
    // An empty result means no usable file name: ShowFolder then lists the tool with "-" and
    // storePicture stores nothing.
    return plain.match(id).hasMatch() ? id + QStringLiteral(".png") : QString();
}

// The id of a tool or category command: the frame's own id of its name, else
// the plug-in command's id (a new one from the counter when `assign`).
int32_t toolCommandId(const QString& text, bool assign) {
    const int32_t own = GetCommandIdByName(SubjectToolName(text));
    if (own > 0) return own;
    const int32_t known = GetCommandIdByName(text);
    // Without `assign` an unknown name gives zero or less, which the callers test as id <= 0.
    if (known > 0 || !assign) return known;
    return GetOrAssignCommandId(text);
}
} // namespace

// --- the list ---------------------------------------------------------------------

CSubjectToolListView::CSubjectToolListView(CSubjectToolFrame* owner, QWidget* parent)
    : CLocalResourceView(parent), m_owner(owner) {
    setObjectName(QStringLiteral("SubjectToolList"));
    SetCellSize(36, 36);
    grid()->showNames = false;
    grid()->previewOnDoubleClick = false;
    grid()->cachePictures = false;
}

bool CSubjectToolListView::ShowFolder(const QString& tools) {
    const QStringList names = tools.split(u';', Qt::SkipEmptyParts);
    if (names.isEmpty()) return false;
    if (grid()->geometry() != rect()) grid()->setGeometry(rect());
    grid()->ClearItems();
    for (const QString& name : names) {
        const QString file = pictureFileOf(name);
        // A tool without a file name still gets an entry, because its key is what makes it
        // selectable and runnable.
        grid()->AddItem(file.isEmpty() ? QStringLiteral("-") : file, name, m_owner->captionOf(name));
    }
    grid()->ShowItems(QStringLiteral("file://") + m_owner->listFolder());
    grid()->captionInPageBar = false;
    return true;
}

QString CSubjectToolListView::selectedCommand() const {
    const int index = grid()->selectedIndex();
    // The selected index can be negative or lie beyond the filled slots; both count as no
    // selection, so no key is read from an unfilled slot.
    if (index < 0 || index >= grid()->filledSlots()) return {};
    return grid()->slot(index).key;
}

void CSubjectToolListView::OnItemClicked() {
    grid()->EndDrag();
    const QString name = selectedCommand();
    if (name.isEmpty() || !m_owner->runTool) return;
    m_owner->runTool(name);
}

void CSubjectToolListView::OnItemDropped() {
    // The drag is ended before the early returns below, so it also ends when nothing is dropped.
    grid()->EndDrag();
    const QString name = selectedCommand();
    if (name.isEmpty()) return;
    QSize size = GetInsertSize();
    if (size.width() == 0 && size.height() == 0) size = grid()->SelectedSlotSize();
    // The corner is where the picture's top left lies, and half the size is added below to pass
    // its centre. A drop at (500, 300) grabbed at (10, 10) with size 36 x 36 has its corner at
    // (490, 290) and passes (508, 308).
    const QPoint corner = grid()->dropPoint() - grid()->grabOffset();
    const int32_t id = toolCommandId(name, false);
    if (id <= 0) {
        qCInfo(subjectToolsLog).noquote() << "tool" << name << "has no command: not dropped";
        return;
    }
    if (m_owner->dropTool) m_owner->dropTool(name, id, corner + QPoint(size.width() / 2, size.height() / 2));
}

// --- the frame --------------------------------------------------------------------

CSubjectToolFrame::CSubjectToolFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SubjectToolFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* split = new QSplitter(Qt::Vertical, this);
    m_tree = new QTreeWidget(split);
    m_tree->setObjectName(QStringLiteral("SubjectToolTree"));
    m_tree->setHeaderHidden(true);
    m_list = new CSubjectToolListView(this, split);
    split->addWidget(m_tree);
    split->addWidget(m_list);
    split->setSizes({200, 400});
    layout->addWidget(split, 1);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const int32_t id = item->data(0, kIdRole).toInt();
        // A second click on the shown category leaves the list as it is. m_shown starts at -1,
        // which no category id equals, so the first click gets through.
        if (id == m_shown) return;
        m_shown = id;
        ShowCategory(id);
    });
    connect(m_list->grid(), &CThumbnailWnd::pageDrawn, this, [this] { UpdateCommands(); });
    // Runs last because it needs the layout, and its UpdateCommands call reads m_list.
    CreateToolBars();
}

CSubjectToolFrame::~CSubjectToolFrame() = default;

bool CSubjectToolFrame::CreateToolBars() {
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    m_bar = ReplaceTopBar(this, m_bar);
    m_bar->setIconSize(QSize(24, 24));
    // Only the four paging buttons, under the list.
    for (int id : {ID_VIEW_FIRST, ID_VIEW_PRE, ID_VIEW_NEXT, ID_VIEW_LAST}) {
        auto* a = new QAction(m_bar);
        a->setData(id);
        a->setObjectName(QStringLiteral("SubjectToolCommand%1").arg(id));
        LabelLibraryCommand(a, id, 24);
        connect(a, &QAction::triggered, this, [this, id] {
            // The page command is counted from ID_VIEW_FIRST, which gives 1.
            m_list->PageCommand(id - ID_VIEW_FIRST + 1);
            UpdateCommands();
        });
        m_bar->addAction(a);
    }
    layout->addWidget(m_bar);
    UpdateCommands();
    return true;
}

void CSubjectToolFrame::UpdateCommands() {
    // The grid's pageDrawn signal is connected before the bar is made, so this can be reached
    // without one.
    if (!m_bar) return;
    const int page = m_list->GetCurrentPage(), pages = m_list->GetPageCount();
    for (QAction* a : m_bar->actions()) {
        const int id = a->data().toInt();
        // Pages count from 0: on page 0 of 3 the first two buttons are off and the other two on,
        // since 1 < 3. With a single page all four are off.
        a->setEnabled(id == ID_VIEW_FIRST || id == ID_VIEW_PRE ? page > 0 : page + 1 < pages);
    }
}

QString CSubjectToolFrame::captionOf(const QString& name) const {
    const kp::ComPtr<IKpUIElmentProxy> proxy = m_registry.value(name);
    return proxy ? SubjectToolText(proxy.get(), u"Caption", name) : QString();
}

QTreeWidgetItem* CSubjectToolFrame::findCategory(int32_t id) const {
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, kIdRole).toInt() == id) return *it;
    return nullptr;
}

// Categories are walked from the outermost inwards, each new item going under the one before. For
// categories A and B with tools t1 and t2, B is made under A, and B's string gains "t1;t2;" while
// A's stays unchanged.
bool CSubjectToolFrame::AddSubjectTools(IKpUIElmentProxy* proxy, const QString& text) {
    const std::optional<SubjectToolList> list = ReadSubjectTools(proxy, text);
    if (!list) {
        qCInfo(subjectToolsLog).noquote() << "subject tools" << text << "refused";
        return false;
    }
    QTreeWidgetItem* parent = nullptr;
    for (const QString& category : list->categories) {
        const int32_t id = toolCommandId(category, true);
        if (id <= 0) return false;
        // The whole tree is searched by id, so a category that a previous call added is reused
        // with its caption and place, and plug-ins can share it.
        QTreeWidgetItem* item = findCategory(id);
        if (!item) {
            item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
            item->setText(0, SubjectToolText(proxy, u"Caption", category));
            item->setData(0, kIdRole, id);
            item->setData(0, Qt::UserRole + 1, category);
        }
        parent = item;
    }
    if (!parent) return false;
    // The first proxy registered for a name stays, and later captions are asked from that one.
    // This runs after the loop above, so a category without an id leaves the registry untouched.
    for (const QString& category : list->categories)
        if (!m_registry.contains(category)) m_registry.insert(category, kp::ComPtr<IKpUIElmentProxy>(proxy));
    const int32_t leaf = parent->data(0, kIdRole).toInt();
    QString& tools = m_categories[leaf];
    for (const QString& tool : list->tools) {
        tools += tool + u';';
        // The result is not needed here; the call gives the tool an id, which OnItemDropped later
        // looks up without assigning one.
        toolCommandId(tool, true);
        if (!m_registry.contains(tool)) m_registry.insert(tool, kp::ComPtr<IKpUIElmentProxy>(proxy));
        storePicture(proxy, tool);
    }
    // The list was filled from the older string, so the shown category has to be listed again for
    // the new tools to appear.
    if (leaf == m_shown) ShowCategory(leaf);
    return true;
}

// Tries the shipped picture, then the plug-in's large one, then its small one. A picture already
// in the folder is kept and never replaced.
void CSubjectToolFrame::storePicture(IKpUIElmentProxy* proxy, const QString& tool) {
    const QString file = pictureFileOf(tool);
    if (pictureFolder.isEmpty() || file.isEmpty()) return;
    const QString target = QDir(pictureFolder).filePath(file);
    if (QFileInfo::exists(target) || !QDir().mkpath(pictureFolder)) return;
    const QString shipped = QDir(iconFolder).filePath(file);
    QImage picture;
    if (!iconFolder.isEmpty() && QFileInfo(shipped).isFile()) picture.load(shipped);
    if (picture.isNull()) picture = SubjectToolImage(proxy, u"Image_Large", tool);
    if (picture.isNull()) picture = SubjectToolImage(proxy, u"Image_Small", tool);
    if (picture.isNull()) return; // the cell stays empty
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves no partial picture that the exists check above would later accept.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || !picture.save(&out, "PNG") || !out.commit())
        qCInfo(subjectToolsLog).noquote() << "the picture of" << tool << "cannot be kept in" << pictureFolder;
}

// Does not set m_shown; callers do that first. An empty string is handled apart because the list's
// ShowFolder refuses it and would leave the previous category's tools on view.
void CSubjectToolFrame::ShowCategory(int32_t id) {
    const QString tools = m_categories.value(id);
    if (!tools.isEmpty()) {
        m_list->ShowFolder(tools);
    } else if (m_list->GetItemCount() > 0) {
        // A category without tools of its own empties the list.
        m_list->grid()->ClearItems();
        m_list->grid()->ShowItems(QStringLiteral("file://") + listFolder());
    }
    UpdateCommands();
}

bool CSubjectToolFrame::SelectCommand(const QString& name) {
    const int32_t id = toolCommandId(name, false);
    if (id <= 0) return false;
    QTreeWidgetItem* item = findCategory(id);
    if (!item) return false;
    m_tree->setCurrentItem(item);
    item->setExpanded(true);
    // Setting the current item does not emit itemClicked, so the list has to be switched here.
    if (id != m_shown) {
        m_shown = id;
        ShowCategory(id);
    }
    return true;
}

// The item's command name, stored beside its id, is the registry key. An item without a proxy or
// with an empty new caption keeps its old text, and its children are still visited.
void CSubjectToolFrame::refreshItem(QTreeWidgetItem* item) {
    const QString command = item->data(0, Qt::UserRole + 1).toString();
    const kp::ComPtr<IKpUIElmentProxy> proxy = m_registry.value(command);
    if (proxy) {
        const QString caption = SubjectToolText(proxy.get(), u"Caption", command);
        if (!caption.isEmpty()) item->setText(0, caption);
    }
    for (int i = 0; i < item->childCount(); ++i) refreshItem(item->child(i));
}

void CSubjectToolFrame::RefreshCaptions() {
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) refreshItem(m_tree->topLevelItem(i));
    // The list entries hold captions fetched when they were added, so the shown category is filled
    // again to ask for new ones.
    if (m_shown > 0) ShowCategory(m_shown);
}

} // namespace kp::frame
