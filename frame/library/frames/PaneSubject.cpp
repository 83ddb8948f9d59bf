/*
 * Builds the tab panes of the library and keeps an id on each page, so that a tab is found by its
 * command id and not by its position. AddPaneTab stores the id, FindPaneTab searches for it and
 * RelabelPaneTabs reads it to fetch the text in the current language. The subject pane holds the
 * resource pane as one of its pages and passes language changes on to it. Pages the interface
 * hides are not made, so the page accessors can give null and callers check them.
 */
#include "frame/library/frames/PaneSubject.h"

#include "frame/LanguageManager.h"
#include "frame/library/frames/ResourceListFrame.h"
#include "frame/library/frames/ResourceObjectTemplateFrame.h"
#include "frame/library/frames/ResourceTreeFrame.h"
#include "frame/library/frames/SubjectToolFrame.h"

#include <QDir>
#include <QTabBar>

namespace kp::frame {

namespace {
// The name of the page property that holds the tab id.
constexpr const char* kTabId = "kpTabId";
} // namespace

// Positions shift when a hidden page is not made, so the pages are searched for the id.
int FindPaneTab(const QTabWidget* tabs, int id) {
    if (!tabs) return -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->property(kTabId).toInt() == id) return i;
    return -1;
}

// An unknown id leaves the current tab as it is.
bool SelectPaneTab(QTabWidget* tabs, int id) {
    const int index = FindPaneTab(tabs, id);
    if (index < 0) return false;
    tabs->setCurrentIndex(index);
    return true;
}

void FitPaneTabs(QTabWidget* tabs) {
    // Every tab stays in sight in a narrow pane: the texts are shortened instead of scrolled.
    tabs->setElideMode(Qt::ElideRight);
    tabs->setUsesScrollButtons(false);
}

// The id is kept on the page, so it stays with the page if the tab order changes. A caption given
// here lasts only until RelabelPaneTabs finds a text for the id.
int AddPaneTab(QTabWidget* tabs, QWidget* page, int id, const QString& caption) {
    QString text = caption;
    if (text.isEmpty()) LoadCommandString(&text, nullptr, id);
    page->setProperty(kTabId, id);
    const int index = tabs->addTab(page, text);
    tabs->setTabToolTip(index, text); // the whole text of a shortened tab
    return index;
}

void RelabelPaneTabs(QTabWidget* tabs) {
    for (int i = 0; i < tabs->count(); ++i) {
        QString text;
        // A tab whose id has no text keeps the one it has.
        if (LoadCommandString(&text, nullptr, tabs->widget(i)->property(kTabId).toInt())) {
            tabs->setTabText(i, text);
            tabs->setTabToolTip(i, text);
        }
    }
}

CPaneResource::CPaneResource(const std::function<bool(int)>& hidden, QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("Resoucres"));
    FitPaneTabs(this);
    setTabPosition(QTabWidget::South);
    setMinimumSize(200, 150);
    // An empty function counts as hiding nothing.
    if (!(hidden && hidden(ID_PANE_LOCAL_RESOURCES))) {
        m_local = new CResourceTreeFrame(this);
        AddPaneTab(this, m_local, ID_PANE_LOCAL_RESOURCES);
        // The page can be deleted before the pane; the pointer then becomes null, and
        // localResources gives none instead of a dead page.
        connect(m_local, &QObject::destroyed, this, [this] { m_local = nullptr; });
    }
}

void CPaneResource::OnLanguageChanged(int languageId) {
    RelabelPaneTabs(this);
    if (CResourceTreeFrame* local = localResources()) {
        local->CreateToolBars();
        local->listFrame()->RecreateToolBars(languageId);
    }
}

// The cast holds because the constructor stores nothing but a CResourceTreeFrame in m_local.
CResourceTreeFrame* CPaneResource::localResources() const { return static_cast<CResourceTreeFrame*>(m_local); }

CPaneSubject::CPaneSubject(const std::function<bool(int)>& hidden, QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("Subject"));
    FitPaneTabs(this);
    setTabPosition(QTabWidget::South);
    // The pane keeps the width the frame gives it; its pages fit into it.
    setMinimumSize(200, 150);
    if (!(hidden && hidden(ID_PANE_SUBJECT_TOOLS))) {
        m_tools = new CSubjectToolFrame(this);
        AddPaneTab(this, m_tools, ID_PANE_SUBJECT_TOOLS);
        connect(m_tools, &QObject::destroyed, this, [this] { m_tools = nullptr; });
    }
    if (!(hidden && hidden(ID_PANE_MATERIAL))) {
        // The same function goes to the inner pane, so Material can be shown while its local
        // resources page is hidden.
        m_material = new CPaneResource(hidden, this);
        AddPaneTab(this, m_material, ID_PANE_MATERIAL);
    }
    if (!(hidden && hidden(ID_PANE_SUBJECT_TEMPLATES))) {
        m_templates = new CResourceObjectTemplateFrame(this);
        AddPaneTab(this, m_templates, ID_PANE_SUBJECT_TEMPLATES);
        connect(m_templates, &QObject::destroyed, this, [this] { m_templates = nullptr; });
    }
}

CResourceObjectTemplateFrame* CPaneSubject::templates() const {
    return static_cast<CResourceObjectTemplateFrame*>(m_templates);
}

// Adds the system category before the two below it, whose names continue its own after a
// backslash. With an empty system folder the categories are still added, with no path.
bool CPaneSubject::AddTemplateCategories(const QString& systemFolder, const QString& userFolder) {
    CResourceObjectTemplateFrame* frame = templates();
    if (!frame) return false;
    // The path is handed on even when the folder could not be made.
    const auto folderOf = [](const QString& folder) {
        if (!folder.isEmpty()) QDir().mkpath(folder);
        return folder;
    };
    // The slash is needed for the subfolders: D:/lib becomes D:/lib/ and then D:/lib/Physics, not
    // D:/libPhysics.
    const QString system = systemFolder.isEmpty() || systemFolder.endsWith(u'/') ? systemFolder : systemFolder + u'/';
    frame->AddCategory(QStringLiteral("ID_SYSTEM_OBJECT_TEMPLATE"), folderOf(system));
    frame->AddCategory(QStringLiteral("ID_SYSTEM_OBJECT_TEMPLATE\\IDR_SUBJECT_PHYS"),
                       system.isEmpty() ? QString() : folderOf(system + QStringLiteral("Physics")));
    frame->AddCategory(QStringLiteral("ID_SYSTEM_OBJECT_TEMPLATE\\IDR_SUBJECT_CHEM"),
                       system.isEmpty() ? QString() : folderOf(system + QStringLiteral("Chemistry")));
    frame->AddCategory(QStringLiteral("ID_USER_OBJECT_TEMPLATE"), folderOf(userFolder));
    return true;
}

CSubjectToolFrame* CPaneSubject::subjectTools() const { return static_cast<CSubjectToolFrame*>(m_tools); }

// Sets this pane's own tab texts first, then lets each page that exists renew its bars and
// captions. The resource pane does its own tabs.
void CPaneSubject::OnLanguageChanged(int languageId) {
    RelabelPaneTabs(this);
    if (CSubjectToolFrame* tools = subjectTools()) {
        tools->CreateToolBars();
        tools->RefreshCaptions();
    }
    if (m_material) m_material->OnLanguageChanged(languageId);
    if (CResourceObjectTemplateFrame* frame = templates()) {
        frame->RefreshCaptions();
        frame->listFrame()->RecreateToolBars(languageId);
    }
}

} // namespace kp::frame
