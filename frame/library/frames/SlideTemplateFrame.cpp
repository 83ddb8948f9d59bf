/*
 * Builds the slide template library: a toolbar, a tree with a system and a user root, and a
 * thumbnail list with its own command bar. A click on a root reaches the frame through the tree's
 * openFolder callback, and the frame shows that folder in the list and refreshes the commands. All
 * outside work goes through the callbacks of one SlideTemplateHost, held by the frame and pointed
 * to by tree and lists; each callback may be unset and is tested before use. Templates are ".kst"
 * files, each paired with a ".png" of the same base name that stands for it in the list.
 */
#include "frame/library/frames/SlideTemplateFrame.h"

#include "frame/LanguageManager.h"
#include "frame/library/frames/ResourceListFrame.h"
#include "frame/library/thumbnails/ThumbnailWnd.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(slideTemplateLog, "kp.frame.slidetemplates")

namespace kp::frame {

namespace {

constexpr uint16_t kSimplifiedChinese = 2052;

// A folder path with one final "/".
QString asFolder(const QString& path) {
    QString folder = QDir::fromNativeSeparators(path);
    // "/a/b" becomes "/a/b/" and "/a/b/" stays as it is. An empty path stays empty, so that
    // ensureFolder refuses it instead of taking it for the root "/".
    if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
    return folder;
}

// The folder exists or is made with its missing parents.
bool ensureFolder(const QString& folder) {
    if (folder.isEmpty()) return false;
    // A plain file of that name is no folder; it falls through to mkpath, which fails, and the
    // result is false.
    if (QFileInfo(folder).isDir()) return true;
    if (QDir().mkpath(folder)) return true;
    qCWarning(slideTemplateLog).noquote() << "the slide template folder" << folder << "can be neither found nor made";
    return false;
}

// The template of a thumbnail: the same path up to its last "." followed by ".kst".
QString templateOf(const QString& thumbnail) {
    const int dot = thumbnail.lastIndexOf(u'.');
    const int slash = thumbnail.lastIndexOf(u'/');
    // A dot counts only after the last slash: "/t/a.b.png" gives "/t/a.b.kst", while "/t.x/abc"
    // has no extension and gives "/t.x/abc.kst".
    return (dot > slash ? thumbnail.left(dot) : thumbnail) + QStringLiteral(".kst");
}

// Whether the path lies inside the folder, both taken canonically (links resolved).
bool insideFolder(const QString& path, const QString& folder) {
    const QString base = QFileInfo(folder).canonicalFilePath();
    const QString own = QFileInfo(path).canonicalFilePath();
    // A path that does not exist has an empty canonical form and counts as outside. The added "/"
    // keeps a sibling out: "/u/tpl2" does not lie inside "/u/tpl".
    return !base.isEmpty() && !own.isEmpty() && (own == base || own.startsWith(base + u'/'));
}

void labelCommand(QAction* action, int id, uint16_t language) {
    QString text, tip;
    // The loaded command strings serve only language 0x0409. Any other language, or an id without
    // a loaded string, takes its text from the table in SlideTemplateText.
    if (LoadCommandString(&text, &tip, id) && language == 0x0409) {
        action->setText(text);
        action->setToolTip(tip.isEmpty() ? text : tip);
    } else {
        action->setText(SlideTemplateText(id, language));
        action->setToolTip(action->text());
    }
    // The library's own commands take the desktop theme's picture where the icon set has none.
    static const QHash<int, const char*> themed = {{ID_ADDSLIDE_TEMPLATE, "list-add"},
                                                   {IDR_APPLYSLIDE_TEMPLATE, "edit-select-all"},
                                                   {ID_VIEW_DELETE_TEMPLATE, "edit-delete"}};
    // For these three ids the theme is asked first; commandIcon at size 24 steps in when the theme
    // gives a null icon, and serves the other ids directly.
    const QIcon theme = themed.contains(id) ? QIcon::fromTheme(QLatin1String(themed.value(id))) : QIcon();
    action->setIcon(theme.isNull() ? commandIcon(id, 24) : theme);
}

} // namespace

// These texts are more than labels: the tree and the frame recognise a root by comparing its
// caption with them. Within one language the system and user captions must therefore stay
// different.
QString SlideTemplateText(int id, uint16_t languageId) {
    static const QHash<int, const char16_t*> english = {
        {kStrSystemSlideTemplate, u"System slide template"},
        {kStrUserSlideTemplate, u"User slide template"},
        {kStrDeleteTemplateQuestion, u"Delete the selected template?"},
        {ID_ADDSLIDE_TEMPLATE, u"Add slide template"},
        {IDR_APPLYSLIDE_TEMPLATE, u"Apply template range"},
        {ID_APPLYCURSLIDE, u"Apply to the current page"},
        {ID_APPLYALLSLIDE, u"Apply to all pages"},
        {ID_VIEW_DELETE_TEMPLATE, u"Delete template"},
        {ID_SLIDE_TEMPLATE_TAB, u"Slide template"},
        {ID_VIEW_FIRST, u"First page"},
        {ID_VIEW_PRE, u"Previous page"},
        {ID_VIEW_NEXT, u"Next page"},
        {ID_VIEW_LAST, u"Last page"},
    };
    static const QHash<int, const char16_t*> chinese = {
        {kStrSystemSlideTemplate, u"系统幻灯片模板"},
        {kStrUserSlideTemplate, u"用户幻灯片模板"},
        {kStrDeleteTemplateQuestion, u"删除选中的模板吗？"},
        {ID_ADDSLIDE_TEMPLATE, u"添加幻灯片模板"},
        {IDR_APPLYSLIDE_TEMPLATE, u"模板应用范围"},
        {ID_APPLYCURSLIDE, u"应用于当前页"},
        {ID_APPLYALLSLIDE, u"应用于所有页"},
        {ID_VIEW_DELETE_TEMPLATE, u"删除模板"},
        {ID_SLIDE_TEMPLATE_TAB, u"幻灯片模板"},
        {ID_VIEW_FIRST, u"第一页"},
        {ID_VIEW_PRE, u"上一页"},
        {ID_VIEW_NEXT, u"下一页"},
        {ID_VIEW_LAST, u"最后一页"},
    };
    const auto& table = languageId == kSimplifiedChinese ? chinese : english;
    // Every language but 2052 uses the English table. An id absent from the Chinese table falls
    // back to English, and one absent from both gives an empty string.
    const char16_t* text = table.value(id, english.value(id, nullptr));
    return text ? QString::fromUtf16(text) : QString();
}

// ------------------------------------------------------------ the tree

CResourceTreeCtrl_Slide::CResourceTreeCtrl_Slide(SlideTemplateHost* host, QWidget* parent)
    : QTreeWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("SlideTemplateTree"));
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIconSize(QSize(16, 16));
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ClickRoot(item); });
    // Return on a root opens it as a click does.
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { ClickRoot(item); });
}

bool CResourceTreeCtrl_Slide::insertRoot(const QString& caption, const QString& folder) {
    const QIcon icon = QFileIconProvider().icon(QFileInfo(folder));
    // The tree is the item's parent, so the item is appended as a top-level root and is deleted by
    // clear().
    auto* root = new QTreeWidgetItem(this, QStringList{caption});
    root->setIcon(0, icon.isNull() ? QFileIconProvider().icon(QAbstractFileIconProvider::Folder) : icon);
    // The folder is kept with the item, but ClickRoot chooses by caption and uses the tree's own
    // folder members.
    root->setData(0, Qt::UserRole, folder);
    root->setToolTip(0, QDir::toNativeSeparators(folder));
    return true;
}

bool CResourceTreeCtrl_Slide::BuildRoots(const QString& systemCaption, const QString& userCaption) {
    m_systemFolder = asFolder(m_host->systemFolder ? m_host->systemFolder() : QString());
    // Stopping here leaves no root at all, and stopping at the user folder leaves one. CreatePanes
    // counts the roots to detect either case.
    if (!ensureFolder(m_systemFolder)) return false;
    insertRoot(systemCaption, m_systemFolder);
    m_userFolder = asFolder(m_host->userFolder ? m_host->userFolder() : QString());
    if (!ensureFolder(m_userFolder)) return false;
    insertRoot(userCaption, m_userFolder);
    return true;
}

void CResourceTreeCtrl_Slide::RelabelRoots(uint16_t languageId) {
    // Set together with the captions, because ClickRoot and the frame's Add rule compare captions
    // in this language.
    m_language = languageId;
    // BuildRoots only appends, so without clearing, a second call would leave four roots instead
    // of two.
    clear();
    BuildRoots(SlideTemplateText(kStrSystemSlideTemplate, languageId), SlideTemplateText(kStrUserSlideTemplate, languageId));
}

void CResourceTreeCtrl_Slide::ClickRoot(QTreeWidgetItem* item) {
    if (!item) return;
    // Both folders must be there (they may have been removed meanwhile).
    if (!ensureFolder(m_systemFolder) || !ensureFolder(m_userFolder)) return;
    // Recorded before openFolder runs, because that callback refreshes the commands and the Add
    // command's state depends on the last clicked caption.
    m_lastClicked = item->text(0);
    if (m_lastClicked == SlideTemplateText(kStrSystemSlideTemplate, m_language)) {
        if (openFolder) openFolder(m_systemFolder);
    } else if (m_lastClicked == SlideTemplateText(kStrUserSlideTemplate, m_language)) {
        // The current user's folder, asked again: the user may have changed.
        m_userFolder = asFolder(m_host->userFolder ? m_host->userFolder() : m_userFolder);
        // The folder may be a different one from that checked above, so it is checked, and made if
        // need be, once more before it is opened.
        if (ensureFolder(m_userFolder) && openFolder) openFolder(m_userFolder);
    }
}

// ------------------------------------------------------------ the list

CResourceSlideListView::CResourceSlideListView(SlideTemplateHost* host, QWidget* parent)
    : CLocalResourceView(parent), m_host(host) {
    setObjectName(QStringLiteral("SlideTemplateList"));
    SetCellSize(80, 80);
}

bool CResourceSlideListView::ShowFolder(const QString& folder) {
    const QString path = asFolder(WithoutFilePrefix(folder));
    // Only files directly in the folder are visited; subfolders are not searched.
    QDirIterator it(path, {QStringLiteral("*.kst")}, QDir::Files);
    while (it.hasNext()) {
        const QString file = it.next();
        // The name filter guarantees a four-character suffix, so cutting 4 is enough: "a.kst" is
        // paired with "a.png".
        const QString thumbnail = file.left(file.size() - 4) + QStringLiteral(".png");
        // An existing thumbnail is kept as it is, even when the template is newer; only missing
        // ones are rendered.
        if (QFileInfo::exists(thumbnail)) continue;
        // A template whose thumbnail cannot be made (no zip, no picture in it) is not listed.
        if (!m_host->renderThumbnail || !m_host->renderThumbnail(file) || !QFileInfo::exists(thumbnail))
            qCInfo(slideTemplateLog).noquote() << "the slide template" << file << "has no thumbnail; it is not listed";
    }
    // The listing comes after the loop, so thumbnails rendered just now are already on disk.
    return CLocalResourceView::ShowFolder(path);
}

QString CResourceSlideListView::selectedTemplate() const {
    QString path;
    grid()->GetSelectedItemPath(path);
    // The empty test must come first: templateOf would turn an empty path into ".kst", and callers
    // take an empty result to mean that nothing is selected.
    return path.isEmpty() ? QString() : templateOf(path);
}

// A plain click only ends the drag; applying a template is left to OnItemDropped.
void CResourceSlideListView::OnItemClicked() { grid()->EndDrag(); }

void CResourceSlideListView::OnItemDropped() {
    grid()->EndDrag();
    const QString path = selectedTemplate();
    if (path.isEmpty()) return;
    // Subtracting the grab offset turns the pointer position into the dragged picture's top left
    // corner: a drop at (300, 200) grabbed at (20, 30) gives (280, 170).
    const QPoint corner = grid()->dropPoint() - grid()->grabOffset();
    if (m_host->insertResourceItem &&
        !m_host->insertResourceItem(path, QStringLiteral("KpSlideTemplates"), float(corner.x()), float(corner.y()), 0, 0))
        qCInfo(slideTemplateLog).noquote() << "the slide template" << path << "was not applied";
    // This runs even when the host refused the template, but not when nothing was selected.
    if (m_host->switchPensToSelect) m_host->switchPensToSelect();
}

CResourceSlideListFrame::CResourceSlideListFrame(SlideTemplateHost* host, QWidget* parent)
    : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("SlideTemplateListFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The view must exist before CreateToolBars, which ends in UpdateCommands and so asks the view
    // for its selected template.
    m_view = new CResourceSlideListView(host, this);
    layout->addWidget(m_view, 1);
    CreateToolBars();
    // Whether Delete is enabled depends on the selection, so the commands are evaluated again
    // whenever the grid reports a drawn page.
    connect(m_view->grid(), &CThumbnailWnd::pageDrawn, this, [this] { UpdateCommands(); });
}

bool CResourceSlideListFrame::CreateToolBars() {
    m_bar = ReplaceTopBar(this, m_bar);
    if (auto* layout = qobject_cast<QVBoxLayout*>(this->layout())) {
        layout->removeWidget(m_bar);
        layout->addWidget(m_bar); // the list bar stands below the list
    }
    const uint16_t language = m_host->language ? m_host->language() : uint16_t(0x0409);
    for (int id : {int(ID_VIEW_FIRST), int(ID_VIEW_PRE), int(ID_VIEW_NEXT), int(ID_VIEW_LAST), int(ID_VIEW_DELETE_TEMPLATE)}) {
        QAction* action = m_bar->addAction(QString());
        action->setObjectName(QString::number(id));
        // The id travels as the action's data; UpdateCommands reads it back to find the rule for
        // each action.
        action->setData(id);
        labelCommand(action, id, language);
        // The id is captured by value, because the loop variable is gone when the action fires.
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    UpdateCommands();
    return true;
}

bool CResourceSlideListFrame::ShowFolder(const QString& folder) {
    // The folder is remembered for the Delete rule and for listing it again after a deletion.
    m_folder = asFolder(folder);
    const bool any = m_view->ShowFolder(m_folder);
    UpdateCommands();
    return any;
}

bool CResourceSlideListFrame::IsCommandEnabled(int id) const {
    // Paging is always allowed, even on the first or last page.
    if (id != ID_VIEW_DELETE_TEMPLATE) return true;
    // Only the current user's own templates: the folder shown lies inside his template folder.
    const QString own = m_host->userFolder ? m_host->userFolder() : QString();
    return !m_view->selectedTemplate().isEmpty() && insideFolder(m_folder, own);
}

void CResourceSlideListFrame::UpdateCommands() {
    if (!m_bar) return;
    // Actions without data are left alone; their id would otherwise read as 0.
    for (QAction* action : m_bar->actions())
        if (action->data().isValid()) action->setEnabled(IsCommandEnabled(action->data().toInt()));
}

bool CResourceSlideListFrame::OnCommand(int id) {
    switch (id) {
    case ID_VIEW_FIRST: m_view->PageCommand(1); break;
    case ID_VIEW_PRE: m_view->PageCommand(2); break;
    case ID_VIEW_NEXT: m_view->PageCommand(3); break;
    case ID_VIEW_LAST: m_view->PageCommand(4); break;
    case ID_VIEW_DELETE_TEMPLATE: {
        // Checked again here because OnCommand can be called without going through the action. A
        // refused deletion still counts as handled and returns true.
        if (!IsCommandEnabled(id)) break;
        // Both paths are fixed before the question is asked, so the answer applies to the template
        // that was selected at that moment.
        const QString kst = m_view->selectedTemplate();
        const QString thumbnail = kst.left(kst.size() - 4) + QStringLiteral(".png");
        const uint16_t language = m_host->language ? m_host->language() : uint16_t(0x0409);
        // An unset confirm counts as yes; a "no" leaves both files in place.
        if (m_host->confirm && !m_host->confirm(this, SlideTemplateText(kStrDeleteTemplateQuestion, language))) break;
        // A missing template file is no error; the thumbnail goes in any case.
        QFile::remove(thumbnail);
        if (QFileInfo::exists(kst) && !QFile::remove(kst))
            qCWarning(slideTemplateLog).noquote() << "the slide template" << kst << "could not be deleted";
        // Listing again drops the deleted entry. A template that could not be removed is still
        // found here, and its thumbnail is rendered anew if the host can do so.
        ShowFolder(m_folder);
        break;
    }
    // False tells the caller that the id is not served by this list.
    default: return false;
    }
    UpdateCommands();
    return true;
}

// ------------------------------------------------------------ the frame

CResourceSlideTemplateFrame* CResourceSlideTemplateFrame::Create(const SlideTemplateHost& host, QWidget* parent) {
    auto* frame = new CResourceSlideTemplateFrame(host, parent);
    // The order matters: the toolbar comes first and the panes are added below it. Failure of a
    // step, such as a template folder that cannot be made, gives a null result that the caller
    // must expect.
    if (!frame->CreateToolBars() || !frame->CreatePanes()) {
        qCWarning(slideTemplateLog) << "the slide template library cannot be made; the slide pane has no template tab";
        // Deleting the frame also deletes the child widgets made so far.
        delete frame;
        return nullptr;
    }
    return frame;
}

// Only the empty layout is made here. Create has to run CreateToolBars and CreatePanes before the
// frame can be used.
CResourceSlideTemplateFrame::CResourceSlideTemplateFrame(const SlideTemplateHost& host, QWidget* parent)
    : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("SlideTemplate"));
    setAutoFillBackground(true); // nothing of the tab shown before stays on the screen
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

CResourceSlideTemplateFrame::~CResourceSlideTemplateFrame() = default;

uint16_t CResourceSlideTemplateFrame::language() const {
    return m_host.language ? m_host.language() : uint16_t(0x0409);
}

QAction* CResourceSlideTemplateFrame::command(int id) const {
    // The bar is searched before the range menu. The result is null while neither holds the id,
    // which UpdateCommands allows for.
    if (m_bar)
        for (QAction* a : m_bar->actions())
            if (a->data().toInt() == id) return a;
    if (m_rangeMenu)
        for (QAction* a : m_rangeMenu->actions())
            if (a->data().toInt() == id) return a;
    return nullptr;
}

bool CResourceSlideTemplateFrame::CreateToolBars() {
    m_bar = ReplaceTopBar(this, m_bar);
    if (!m_bar) return false;
    if (auto* layout = qobject_cast<QVBoxLayout*>(this->layout())) {
        layout->removeWidget(m_bar);
        // When the bar is rebuilt, the panes are already in the layout; index 0 puts the new bar
        // back above them.
        layout->insertWidget(0, m_bar);
    }
    // Pictures with their texts as tips: both commands fit the narrow slide
    // pane, none goes behind the bar's extension.
    m_bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const uint16_t lang = language();
    QAction* add = m_bar->addAction(QString());
    add->setObjectName(QString::number(ID_ADDSLIDE_TEMPLATE));
    add->setData(int(ID_ADDSLIDE_TEMPLATE));
    labelCommand(add, ID_ADDSLIDE_TEMPLATE, lang);
    connect(add, &QAction::triggered, this, [this] { OnCommand(ID_ADDSLIDE_TEMPLATE); });
    // The apply range: a popup button with the two ranges.
    delete m_rangeMenu;
    // The menu belongs to the frame and not to the bar, so replacing the bar does not remove it;
    // that is why the former one is deleted explicitly.
    m_rangeMenu = new QMenu(this);
    m_rangeMenu->setObjectName(QString::number(IDR_APPLYSLIDE_TEMPLATE));
    for (int id : {int(ID_APPLYCURSLIDE), int(ID_APPLYALLSLIDE)}) {
        QAction* range = m_rangeMenu->addAction(QString());
        range->setObjectName(QString::number(id));
        range->setData(id);
        // UpdateCommands sets a check mark only on checkable actions, which on this frame are the
        // two ranges.
        range->setCheckable(true);
        labelCommand(range, id, lang);
        range->setIcon(QIcon()); // the menu shows the range's check mark in the picture's place
        connect(range, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    QAction* popup = m_bar->addAction(QString());
    popup->setObjectName(QString::number(IDR_APPLYSLIDE_TEMPLATE));
    popup->setData(int(IDR_APPLYSLIDE_TEMPLATE));
    labelCommand(popup, IDR_APPLYSLIDE_TEMPLATE, lang);
    popup->setMenu(m_rangeMenu);
    // With InstantPopup a press opens the menu at once, so the button's own action needs no
    // handler.
    if (auto* button = qobject_cast<QToolButton*>(m_bar->widgetForAction(popup)))
        button->setPopupMode(QToolButton::InstantPopup);
    UpdateCommands();
    return true;
}

bool CResourceSlideTemplateFrame::CreatePanes() {
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("SlideTemplatePanes"));
    // Tree and list receive the address of the frame's own copy of the host, not of the object
    // passed to Create, which may be gone by then.
    m_tree = new CResourceTreeCtrl_Slide(&m_host, split);
    m_list = new CResourceSlideListFrame(&m_host, split);
    split->addWidget(m_tree);
    split->addWidget(m_list);
    split->setSizes({120, 400});
    layout()->addWidget(split);
    // The commands are refreshed after the folder is shown, since the clicked root decides whether
    // Add is enabled.
    m_tree->openFolder = [this](const QString& folder) {
        ShowFolder(folder);
        UpdateCommands();
    };
    const uint16_t lang = language();
    m_tree->RelabelRoots(lang);
    // Two roots mean that both template folders exist or could be made; with fewer, Create gives
    // up the frame.
    return m_tree->topLevelItemCount() == 2;
}

void CResourceSlideTemplateFrame::OnLanguageChanged(uint16_t languageId) {
    // This bar takes its language from the host, while list and tree use languageId, so the host
    // must already report the new language when this is called. The panes must exist too.
    CreateToolBars();
    m_list->RecreateToolBars(languageId);
    m_tree->RelabelRoots(languageId);
    UpdateCommands();
}

bool CResourceSlideTemplateFrame::IsCommandEnabled(int id) const {
    if (id == ID_ADDSLIDE_TEMPLATE) {
        // The root last clicked in the captions of the roots' language: after a
        // change of language the old caption matches neither until clicked again.
        const uint16_t lang = m_tree ? m_tree->language() : language();
        // After a click on "User slide template" and a change to Chinese, the stored English text
        // no longer equals "用户幻灯片模板", and Add is disabled. The second comparison refuses the
        // command should both captions ever be the same.
        return m_tree && m_tree->lastClicked() == SlideTemplateText(kStrUserSlideTemplate, lang) &&
               m_tree->lastClicked() != SlideTemplateText(kStrSystemSlideTemplate, lang);
    }
    return true;
}

bool CResourceSlideTemplateFrame::IsCommandChecked(int id) const { return id == m_applyRange; }

void CResourceSlideTemplateFrame::UpdateCommands() {
    for (int id : {int(ID_ADDSLIDE_TEMPLATE), int(IDR_APPLYSLIDE_TEMPLATE), int(ID_APPLYCURSLIDE), int(ID_APPLYALLSLIDE)})
        if (QAction* a = command(id)) {
            a->setEnabled(IsCommandEnabled(id));
            if (a->isCheckable()) a->setChecked(IsCommandChecked(id));
        }
    // The list is still null during the first CreateToolBars, because CreatePanes runs later.
    if (m_list) m_list->UpdateCommands();
}

bool CResourceSlideTemplateFrame::OnCommand(int id) {
    if (id == ID_ADDSLIDE_TEMPLATE) {
        // A disabled Add is handled without effect, so the caller gets true and not "unknown
        // command".
        if (!IsCommandEnabled(id)) return true;
        const QString folder = m_tree->userFolder();
        // Only 0 means success; an unset callback yields -1 and is logged like a failure.
        const long hr = m_host.addSlideTemplate ? m_host.addSlideTemplate(folder) : -1;
        if (hr != 0) qCInfo(slideTemplateLog) << "the active slide was not saved as a template:" << Qt::hex << hr;
        // The user folder is listed after a failure as well; on success this gives the new
        // template its thumbnail.
        ShowFolder(folder);
    } else if (id >= 35592 && id <= 35601) {
        if (id == m_applyRange) return true;
        if (id == ID_APPLYCURSLIDE || id == ID_APPLYALLSLIDE) {
            m_applyRange = id;
            // The flag is derived from the range id and must change together with it; the host is
            // told only when the range really changes.
            m_applyCurrent = id == ID_APPLYCURSLIDE;
            if (m_host.setApplyCurrentOnly) m_host.setApplyCurrentOnly(m_applyCurrent);
        }
    } else if (id != IDR_APPLYSLIDE_TEMPLATE) {
        // The id of the popup button itself only refreshes the commands; all remaining ids are
        // reported as not served.
        return false;
    }
    UpdateCommands();
    return true;
}

void CResourceSlideTemplateFrame::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the frame alive, so closing merely hides it and its state remains
    // for the next showing.
    event->ignore();
    hide();
    // The position far outside the usual screen area means that whoever shows the frame again must
    // also place it.
    move(99999, 99999);
}

} // namespace kp::frame
