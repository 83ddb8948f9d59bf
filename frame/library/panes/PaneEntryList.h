// CPaneEntryList: what the action pane and the effects pane share: a toolbar
// with a combo box and the list buttons above a grid whose rows are one
// category row (empty caption, made only for a non-empty list) and one row
// per entry, captioned with its position ("1.", "2.", ...) and valued with
// its text. Grid row k+1 holds entry k; the selected row is a grid row.
#pragma once

#include "platform/com/KpUnknown.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
struct IKpPresentation;

namespace kp::panes {

// The commands of both panes' toolbars.
enum PaneCommand : int32_t {
    kPaneCombo = 37472,
    kPaneAdd = 37473,
    kPaneDelete = 37474,
    kPaneUp = 37475,
    kPaneDown = 37476,
    kPaneSingleStep = 37478,
    kPaneLoop = 37479,
};

// Data roles of a grid row (column 0).
inline constexpr int kRoleRowId = Qt::UserRole + 1;   // the category row's item id
inline constexpr int kRoleEntry = Qt::UserRole + 2;   // an entry row's index counted from 0

// What the panes ask of the frame that holds them.
struct PaneHost {
    // The current presentation (null: none).
    std::function<IKpPresentation*()> presentation;
    // The user-interface language id the texts are asked in.
    std::function<uint16_t()> language;
    // Tracks a pop-up menu at the cursor; the chosen entry's data (0: none).
    std::function<int(QMenu*)> trackMenu;
};

class CPaneEntryList : public QWidget {
    Q_OBJECT
public:
    CPaneEntryList(int32_t toolbarId, int32_t categoryId, QWidget* parent);

    QToolBar* toolBar() const { return m_toolbar; }
    QComboBox* combo() const { return m_combo; }
    QTreeWidget* grid() const { return m_grid; }
    QAction* command(int32_t id) const { return m_commands.value(id); }
    bool busy() const { return m_busy; }
    void setHost(PaneHost host) { m_host = std::move(host); }
    const PaneHost& host() const { return m_host; }

    // The grid's rows in order (category row first) and the selected one (-1: none).
    int rowCount() const;
    int selectedRow() const;
    void selectRow(int row);
    // The caption and value of a grid row.
    QString rowCaption(int row) const;
    QString rowValue(int row) const;
    // The entry a grid row holds (-1: the category row or none).
    int entryOfRow(int row) const { return row > 0 ? row - 1 : -1; }

    // A pane asks for no more room than a narrow side pane: its bar's buttons
    // that do not fit go behind the bar's extension.
    QSize sizeHint() const override { return {220, 400}; }
    QSize minimumSizeHint() const override { return {120, 120}; }

    // Runs a toolbar command; false when the pane has no such command.
    virtual bool OnCommand(int32_t id) = 0;
    // Enables and checks the toolbar's commands as their update rules say.
    virtual void updateCommands() = 0;

protected:
    // Rebuilds the rows from the texts (an empty text of an entry that did
    // not come back: no row, as the list asks).
    void fillRows(const QList<std::optional<QString>>& texts);
    void clearRows();
    QAction* addCommand(int32_t id, const QString& text);
    // Add, Delete, Up and Down, the buttons both panes have.
    void addListCommands();
    uint16_t languageId() const { return m_host.language ? m_host.language() : uint16_t(0x0409); }
    IKpPresentation* presentation() const { return m_host.presentation ? m_host.presentation() : nullptr; }
    int trackMenu(QMenu* menu);
    // The expand button of the selected row was pressed.
    virtual void onExpandButton(int row) { (void)row; }
    // Insert adds and Delete deletes from the grid; a pane shown takes the keyboard into its grid.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    struct Busy {
        explicit Busy(CPaneEntryList& pane) : m_pane(pane) { m_pane.m_busy = true; }
        ~Busy() { m_pane.m_busy = false; }
        CPaneEntryList& m_pane;
    };

private:
    void placeExpandButton();

    QToolBar* m_toolbar = nullptr;
    QComboBox* m_combo = nullptr;
    QTreeWidget* m_grid = nullptr;
    QToolButton* m_expand = nullptr;
    QHash<int32_t, QAction*> m_commands;
    int32_t m_categoryId = 0;
    bool m_busy = false;
    PaneHost m_host;
};

} // namespace kp::panes
