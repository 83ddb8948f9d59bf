// The slide template library of the slide pane's "Slide template" tab (38452):
// a tree of two roots - the system slide templates and the current user's -
// above a thumbnail list of the chosen folder's templates (".kst" files with
// their ".png" thumbnails). The teacher saves the active slide as a user
// template, chooses whether a dropped template applies to the current page
// or to every page, drags a template onto the slide, and deletes templates of
// his own folder.
#pragma once

#include "frame/library/thumbnails/LocalResourceView.h"

#include <QString>
#include <QTreeWidget>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QToolBar;

namespace kp::frame {

enum SlideTemplateCommand : int {
    ID_ADDSLIDE_TEMPLATE = 43108,
    IDR_APPLYSLIDE_TEMPLATE = 12284,
    ID_APPLYCURSLIDE = 35593,
    ID_APPLYALLSLIDE = 35594,
    ID_VIEW_DELETE_TEMPLATE = 35559,
    ID_SLIDE_TEMPLATE_TAB = 38452,
};
enum SlideTemplateString : int {
    kStrSystemSlideTemplate = 14812,
    kStrUserSlideTemplate = 14814,
    kStrDeleteTemplateQuestion = 36856,
};
// The library's texts in a language (English for a language without its own).
QString SlideTemplateText(int id, uint16_t languageId);

// What the library asks of the frame that holds it.
struct SlideTemplateHost {
    std::function<QString()> systemFolder;   // the system slide templates
    std::function<QString()> userFolder;     // the current user's slide templates
    std::function<uint16_t()> language;
    // Saves the active slide as a template into the folder (S_OK when written).
    std::function<long(const QString& folder)> addSlideTemplate;
    // Writes the thumbnail beside a template; false when it cannot be rendered.
    std::function<bool(const QString& templateFile)> renderThumbnail;
    std::function<int(const QString& path, const QString& itemType, float x, float y, float w, float h)> insertResourceItem;
    std::function<void()> switchPensToSelect;
    // The frame's slide-template apply flag (true: the current page only).
    std::function<void(bool currentOnly)> setApplyCurrentOnly;
    // Asks before a template is deleted (true: delete).
    std::function<bool(QWidget* owner, const QString& question)> confirm;
};

// The two roots of the library's tree.
class CResourceTreeCtrl_Slide : public QTreeWidget {
    Q_OBJECT
public:
    CResourceTreeCtrl_Slide(SlideTemplateHost* host, QWidget* parent);
    // The system root, then the user root, each only when its folder exists
    // or can be made; false when a folder can be neither found nor made.
    bool BuildRoots(const QString& systemCaption, const QString& userCaption);
    // The roots in the language's captions; the root last clicked keeps its old text.
    void RelabelRoots(uint16_t languageId);
    // A click on a root: its text becomes the root last clicked and its folder opens.
    void ClickRoot(QTreeWidgetItem* item);
    QString lastClicked() const { return m_lastClicked; }
    QString systemFolder() const { return m_systemFolder; }
    QString userFolder() const { return m_userFolder; }
    // The language of the roots' captions.
    uint16_t language() const { return m_language; }
    std::function<void(const QString& folder)> openFolder;

private:
    bool insertRoot(const QString& caption, const QString& folder);
    SlideTemplateHost* m_host;
    QString m_systemFolder, m_userFolder, m_lastClicked;
    uint16_t m_language = 0x0409;
};

class CResourceSlideListView : public CLocalResourceView {
    Q_OBJECT
public:
    CResourceSlideListView(SlideTemplateHost* host, QWidget* parent);
    // Renders the missing thumbnails of the folder's templates, then lists it.
    bool ShowFolder(const QString& folder) override;
    void OnItemClicked() override;
    // The dropped template goes to the slide (or every slide) as a slide template.
    void OnItemDropped() override;
    // The template of the selected thumbnail (empty: none).
    QString selectedTemplate() const;

private:
    SlideTemplateHost* m_host;
};

// The template list with its bar: paging and "Delete template".
class CResourceSlideListFrame : public QWidget {
    Q_OBJECT
public:
    CResourceSlideListFrame(SlideTemplateHost* host, QWidget* parent);
    bool CreateToolBars();
    void RecreateToolBars(int languageId) { (void)languageId; CreateToolBars(); }
    bool ShowFolder(const QString& folder);
    QString GetCurrentFolder() const { return m_folder; }
    CResourceSlideListView* view() const { return m_view; }
    QToolBar* toolBar() const { return m_bar; }
    bool OnCommand(int id);
    // Delete is enabled for a selected template of the current user's own folder only.
    bool IsCommandEnabled(int id) const;
    void UpdateCommands();

private:
    SlideTemplateHost* m_host;
    CResourceSlideListView* m_view = nullptr;
    QToolBar* m_bar = nullptr;
    QString m_folder;
};

class CResourceSlideTemplateFrame : public QWidget {
    Q_OBJECT
public:
    // Null when the tree cannot be made (a template folder can be neither found nor made).
    static CResourceSlideTemplateFrame* Create(const SlideTemplateHost& host, QWidget* parent = nullptr);
    ~CResourceSlideTemplateFrame() override;

    bool CreateToolBars();
    QString GetCurrentFolder() const { return m_list->GetCurrentFolder(); }
    bool ShowFolder(const QString& path) { return m_list->ShowFolder(path); }
    void OnLanguageChanged(uint16_t languageId);

    bool OnCommand(int id);
    bool IsCommandEnabled(int id) const;
    bool IsCommandChecked(int id) const;
    void UpdateCommands();

    CResourceTreeCtrl_Slide* tree() const { return m_tree; }
    CResourceSlideListFrame* list() const { return m_list; }
    QToolBar* toolBar() const { return m_bar; }
    QAction* command(int id) const;
    int applyRange() const { return m_applyRange; }
    bool applyCurrentOnly() const { return m_applyCurrent; }

protected:
    // The close command keeps the frame: it is hidden far off-screen.
    void closeEvent(QCloseEvent* event) override;

private:
    explicit CResourceSlideTemplateFrame(const SlideTemplateHost& host, QWidget* parent);
    bool CreatePanes();
    uint16_t language() const;

    SlideTemplateHost m_host;
    QToolBar* m_bar = nullptr;
    QMenu* m_rangeMenu = nullptr;
    CResourceTreeCtrl_Slide* m_tree = nullptr;
    CResourceSlideListFrame* m_list = nullptr;
    int m_applyRange = ID_APPLYCURSLIDE;
    bool m_applyCurrent = true;
};

} // namespace kp::frame
