// The dialog in which the user picks one command of the frame out of named
// categories (the function-key editor uses it to choose what a key runs).
// Each category is a list of controls, usually filled from one of the
// frame's toolbars; only visible controls are listed, and only a command
// clicked with the pointer counts as chosen.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QListWidget;
class QListWidgetItem;

namespace kp::frame {

// One command of a category.
struct CustomizeControl {
    int32_t id = 0;
    QString caption;
    QIcon icon;
    bool visible = true;
};
using CustomizeControls = QList<CustomizeControl>;

// The buttons of a toolbar of the frame by its id (0 for separators); none
// when the frame has no such toolbar.
std::optional<QList<int32_t>> toolbarButtons(int32_t toolbarId);

class CCustomizeCommandsDlg : public QDialog {
public:
    explicit CCustomizeCommandsDlg(QWidget* parent = nullptr);
    ~CCustomizeCommandsDlg() override;

    // The controls of the category of exactly this name, made at the
    // position (0..count, -1 the end) when there is none yet.
    CustomizeControls* AddCategory(const QString& name, int position = -1);
    // The category with the toolbar's commands appended; none (the
    // category stays) when the frame has no such toolbar.
    CustomizeControls* AddToolbarCategory(const QString& name, int32_t toolbarId);
    // The controls of the category of exactly this name, or none.
    CustomizeControls* GetControls(const QString& name);

    // The command the user clicked (kept by OK, cleared by Cancel).
    const CustomizeControl* chosenControl() const { return m_chosen ? &*m_chosen : nullptr; }
    // Fills the lists as the dialog shows them (also run when it is shown).
    void initialise();
    QListWidget* commandsList() const { return m_commands; }
    QListWidget* categoriesList() const { return m_categories; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillCommands();
    struct Category {
        QString name;
        CustomizeControls controls;
    };
    std::vector<std::unique_ptr<Category>> m_list;
    QListWidget* m_commands = nullptr;
    QListWidget* m_categories = nullptr;
    std::optional<CustomizeControl> m_chosen;
    bool m_initialised = false;
};

} // namespace kp::frame
