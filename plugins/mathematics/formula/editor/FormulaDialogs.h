// The small dialogs of the formula editor: the formula settings dialog
// (faces, colours, bold, italic and sizes of the format set, with a live
// read-only preview), its face-name combo boxes, and the matrix size dialog.
// Each control's object name is its id.
#pragma once

#include "plugins/mathematics/formula/model/BinTree.h"
#include "plugins/mathematics/formula/model/FormulaFormat.h"

#include <QComboBox>
#include <QDialog>
#include <QMessageBox>

#include <array>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace kp::formula {

class CFormulaCtrl;

// Every message box of the formula editor goes through here, with the
// plug-in's caption given per box; tests put a recorder in its place.
using FormulaMessageHook = std::function<void(const QString& text, QMessageBox::Icon icon)>;
void SetFormulaMessageHook(FormulaMessageHook hook);
void ShowFormulaMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon);
// The caption of the editor's message boxes.
QString FormulaMessageCaption();

// A whole number from the edit within [low, high]; otherwise the standard
// validation message is shown and false answered.
bool ReadWholeNumber(QWidget* parent, QLineEdit* edit, int low, int high, int* value);

// The installed font families, TrueType faces (smoothly scalable) marked.
class CFontCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CFontCombo(QWidget* parent = nullptr);
    // Fills the list at once (a new combo fills itself once after creation).
    void FillNow();
    bool isTrueType(int index) const;
    bool filled() const { return m_filled; }

private:
    bool m_filled = false;
};

class CFormulaSettingsDlg : public QDialog {
    Q_OBJECT
public:
    // The entries the dialog edits, in the order of its rows.
    static constexpr std::array<const char*, 4> kKinds = {"NT_VARIABLE", "NT_CONSTANT", "NT_NUMBER", "NT_FUNC"};

    explicit CFormulaSettingsDlg(const CBinTreeFormat& format, QWidget* parent = nullptr);
    ~CFormulaSettingsDlg() override;

    // After OK, the edited copy.
    CBinTreeFormat format;
    CBinTree& previewTree() { return m_preview; }
    CFormulaCtrl* preview() const { return m_previewCtrl; }

    // What picking a colour for row `row` does (the picker's 2028 notice).
    void SetColour(int row, Colour colour);
    // Reads and validates every control into `format`; false (with the
    // validation message) when a value is out of range.
    bool ReadControls();

public slots:
    void accept() override;

signals:
    void colourChosen(int row); // 2028

private:
    void build();
    void load();
    void changed();
    void pickColour(int row);

    CBinTree m_preview;
    CFormulaCtrl* m_previewCtrl = nullptr;
    std::array<CFontCombo*, 4> m_faces{};
    std::array<QPushButton*, 4> m_colours{};
    std::array<QCheckBox*, 4> m_bold{};
    std::array<QCheckBox*, 4> m_italic{};
    std::array<QLineEdit*, 5> m_sizes{};
    std::array<Colour, 4> m_colourValues{};
    bool m_loading = false;
    bool m_validating = false;
};

class CMatrixDlg : public QDialog {
    Q_OBJECT
public:
    explicit CMatrixDlg(QWidget* parent = nullptr);
    // Set before showing; -1 fixes that value at 1 and disables its edit.
    int rows = 1;
    int columns = 1;
    QLineEdit* rowsEdit() const { return m_rows; }
    QLineEdit* columnsEdit() const { return m_columns; }

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* m_rows;
    QLineEdit* m_columns;
};

// Builds the settings dialog's sample formula into the tree.
void BuildSettingsPreview(CBinTree& tree);

} // namespace kp::formula
