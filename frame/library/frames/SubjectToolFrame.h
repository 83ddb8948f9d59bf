// The "Subject tools" tab of the subject pane: the subject plug-ins' tools
// sorted into a category tree above an icon list. A plug-in's AddSubjectTools
// text ("cat\sub\tool1;tool2", keys answered by its proxy) grows the tree and
// the category's tool list; a click on a category lists its tools, a click on
// a tool runs it, a tool dragged onto the slide runs it there. The frame only
// grows: nothing removes a category or a tool.
#pragma once

#include "frame/library/thumbnails/LocalResourceView.h"
#include "platform/com/KpUnknown.h"

#include <QHash>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

struct IKpUIElmentProxy;
class QTreeWidget;
class QTreeWidgetItem;
class QToolBar;

namespace kp::frame {

class CSubjectToolFrame;

// The icon list of one category: the tools' pictures (<program>/Image/
// Interface/Neutrality/32_32/<tool id>.png) with their captions.
class CSubjectToolListView : public CLocalResourceView {
    Q_OBJECT
public:
    explicit CSubjectToolListView(CSubjectToolFrame* owner, QWidget* parent = nullptr);
    // A ";"-separated list of command names; false (list unchanged) for none.
    bool ShowFolder(const QString& tools) override;
    void OnItemClicked() override;
    void OnItemDropped() override;
    // The command name of the selected entry (empty for none).
    QString selectedCommand() const;

private:
    CSubjectToolFrame* m_owner;
};

class CSubjectToolFrame : public QWidget {
    Q_OBJECT
public:
    explicit CSubjectToolFrame(QWidget* parent = nullptr);
    ~CSubjectToolFrame() override;

    // Where the tool pictures are ("<program folder>Image/Interface/Neutrality/32_32").
    QString iconFolder;
    // Where the list's pictures are kept: a shipped picture is copied there,
    // and a tool without one gets the plug-in's own picture (empty: the
    // shipped folder is listed as it is).
    QString pictureFolder;
    // The folder the list shows its pictures from.
    QString listFolder() const { return pictureFolder.isEmpty() ? iconFolder : pictureFolder; }
    // A tool clicked: run its plug-in command.
    std::function<void(const QString& commandName)> runTool;
    // A tool dropped at a screen point: the command, then for all but the
    // instruments a click at that point.
    std::function<void(const QString& commandName, int32_t commandId, QPoint screen)> dropTool;

    bool CreateToolBars();
    bool AddSubjectTools(IKpUIElmentProxy* proxy, const QString& text);
    // Selects, expands and lists the category of a command name; false when the tree has none.
    bool SelectCommand(const QString& commandName);
    void ShowCategory(int32_t categoryId);
    // Captions asked again (a language change).
    void RefreshCaptions();
    // The caption the registry's proxy gives a command name (empty without one).
    QString captionOf(const QString& commandName) const;
    QString toolsOf(int32_t categoryId) const { return m_categories.value(categoryId); }

    QTreeWidget* tree() const { return m_tree; }
    CSubjectToolListView* list() const { return m_list; }
    QToolBar* toolBar() const { return m_bar; }
    QTreeWidgetItem* findCategory(int32_t id) const;
    int32_t shownCategory() const { return m_shown; }
    void UpdateCommands();

private:
    void refreshItem(QTreeWidgetItem* item);
    void storePicture(IKpUIElmentProxy* proxy, const QString& tool);

    QMap<int32_t, QString> m_categories;
    QHash<QString, kp::ComPtr<IKpUIElmentProxy>> m_registry;
    QTreeWidget* m_tree = nullptr;
    CSubjectToolListView* m_list = nullptr;
    QToolBar* m_bar = nullptr;
    int32_t m_shown = -1;
};

} // namespace kp::frame
