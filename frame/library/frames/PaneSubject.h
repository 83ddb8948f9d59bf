// The subject pane (pane 12044) and the resource pane: tab panes of the
// resource library. The subject pane holds "Subject tools" (38454),
// "Material" (38453, the resource pane) and "Subject templates" (38455, the
// item template library); the resource pane holds "Local resources" (38446). A page whose command the interface hides is not made.
// The tab texts are the command strings' texts, read again on a language
// change. (The network resources tab has no library to host: it is never made.)
#pragma once

#include <QPointer>
#include <QTabWidget>

#include <functional>

namespace kp::frame {

class CResourceObjectTemplateFrame;
class CResourceTreeFrame;
class CSubjectToolFrame;

enum PaneTabCommand : int {
    ID_PANE_LOCAL_RESOURCES = 38446,
    ID_PANE_MATERIAL = 38453,
    ID_PANE_SUBJECT_TOOLS = 38454,
    ID_PANE_SUBJECT_TEMPLATES = 38455,
};

// Selects the tab whose id is `id`; false when the tabs have none.
bool SelectPaneTab(QTabWidget* tabs, int id);
// The tab of an id (-1 for none).
int FindPaneTab(const QTabWidget* tabs, int id);

class CPaneResource : public QTabWidget {
    Q_OBJECT
public:
    explicit CPaneResource(const std::function<bool(int)>& hidden, QWidget* parent = nullptr);
    CResourceTreeFrame* localResources() const;
    void OnLanguageChanged(int languageId);

private:
    QWidget* m_local = nullptr; // a child page, deleted with the pane
};

class CPaneSubject : public QTabWidget {
    Q_OBJECT
public:
    // `hidden` answers whether the interface hides a command (a page it hides is not made).
    explicit CPaneSubject(const std::function<bool(int)>& hidden, QWidget* parent = nullptr);
    CSubjectToolFrame* subjectTools() const;
    CPaneResource* material() const { return m_material; }
    CResourceObjectTemplateFrame* templates() const;
    // The template tab's four categories: the system templates with their
    // physics and chemistry folders, and the user's own (each folder made
    // when missing). False without the tab.
    bool AddTemplateCategories(const QString& systemFolder, const QString& userFolder);
    void OnLanguageChanged(int languageId);

private:
    QWidget* m_tools = nullptr; // a child page, deleted with the pane
    QPointer<CPaneResource> m_material;
    QWidget* m_templates = nullptr; // a child page, deleted with the pane
};

// Adds a page with its id and a caption (empty: the text of its command); its index.
int AddPaneTab(QTabWidget* tabs, QWidget* page, int id, const QString& caption = {});
// The tab texts from the current language's command strings.
void RelabelPaneTabs(QTabWidget* tabs);
// Keeps every tab in sight however narrow the pane (texts shortened, no scrolling).
void FitPaneTabs(QTabWidget* tabs);

} // namespace kp::frame
