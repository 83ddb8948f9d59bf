// The "Subject templates" tab of the subject pane: saved groups of slide
// items (item templates, "kit" files) by category. A category tree above a
// thumbnail list: every template shows by the PNG of the same name beside
// it (rendered first when missing); a thumbnail dragged onto the slide
// applies its template there. Templates of the current user's own folder can
// be deleted from the list; the system folders and other users' stay as
// they are.
#pragma once

#include "frame/library/thumbnails/LocalResourceView.h"

#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>

class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kp::frame {

enum ObjectTemplateCommand : int {
    ID_SYSTEM_OBJECT_TEMPLATE = 14813,
    ID_USER_OBJECT_TEMPLATE = 14815,
    ID_VIEW_DELETE = 35559,
};

// Whether `folder` lies in `userFolder` (the same folder or below it): both
// taken as canonical paths (symbolic links and ".." resolved), compared
// without regard to letter case. False when either is empty.
bool IsInUserTemplateFolder(const QString& folder, const QString& userFolder);
// The template beside a thumbnail: the path up to its last "." followed by
// ".kit" (empty when the file name has no ".").
QString TemplateOfThumbnail(const QString& thumbnail);

class CResourceObjectListView : public CLocalResourceView {
    Q_OBJECT
public:
    explicit CResourceObjectListView(QWidget* parent = nullptr);

    // Renders the missing thumbnails of the folder's templates, then lists its pictures.
    bool ShowFolder(const QString& path) override;
    void OnItemClicked() override;
    void OnItemDropped() override;

    // Makes the PNG beside a template; false when nothing could be rendered.
    std::function<bool(const QString& kit)> renderThumbnail;
    // The current user's item template folder (delete is allowed only in it).
    std::function<QString()> userFolder;

    // True while the folder shown is not the current user's (delete is off).
    bool outsideUserTemplates() const { return m_outside; }
    QString selectedPath() const;

signals:
    // A click or a drag chose another thumbnail.
    void selectionChanged();

private:
    void CreateTemplateThumbnails(const QString& folder);
    bool m_outside = true;
};

class CResourceObjectListFrame : public QWidget {
    Q_OBJECT
public:
    explicit CResourceObjectListFrame(QWidget* parent = nullptr);

    bool CreateToolBars();
    void RecreateToolBars(int languageId);
    bool ShowFolder(const QString& path);
    QString GetCurrentFolder() const { return m_folder; }
    int GetItemCount() const;
    bool OnCommand(int id);
    bool IsCommandEnabled(int id) const;
    void UpdateCommands();
    // Asks the teacher; the thumbnail and its template are deleted on true.
    std::function<bool()> confirmDelete;
    bool DeleteSelectedTemplate();

    CResourceObjectListView* view() const { return m_view; }
    QToolBar* toolBar() const { return m_bar; }

private:
    QString m_folder;
    CResourceObjectListView* m_view = nullptr;
    QToolBar* m_bar = nullptr;
};

class CResourceObjectTemplateFrame : public QWidget {
    Q_OBJECT
public:
    explicit CResourceObjectTemplateFrame(QWidget* parent = nullptr);

    // A category by its path of command names ("ID_SYSTEM_OBJECT_TEMPLATE\
    // IDR_SUBJECT_PHYS"), made where missing, bound to a folder (a known
    // path only takes the new folder). False for an empty path or a name
    // the command table does not know (nothing is added then).
    bool AddCategory(const QString& idPath, const QString& folder);
    // Lists the folder bound to a category (an unbound one empties the list).
    void ShowCategory(int32_t id);
    // The tree's captions from the current language's strings.
    void RefreshCaptions();
    QString GetCurrentFolder() const;
    bool ShowFolder(const QString& path);

    QString folderOf(int32_t id) const { return m_categories.value(id); }
    QTreeWidget* tree() const { return m_tree; }
    CResourceObjectListFrame* listFrame() const { return m_list; }
    QTreeWidgetItem* findCategory(int32_t id) const;
    int32_t shownCategory() const { return m_shown; }
    // Clicks a category as the teacher does (the same one again loads nothing).
    void ClickCategory(QTreeWidgetItem* item);

private:
    QMap<int32_t, QString> m_categories;
    QTreeWidget* m_tree = nullptr;
    CResourceObjectListFrame* m_list = nullptr;
    int32_t m_shown = -1;
};

} // namespace kp::frame
