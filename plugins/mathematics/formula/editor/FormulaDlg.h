// The formula editor dialog: the formula control, sixteen palette buttons
// whose entries wrap the selection in a new construct, undo and redo over
// whole-formula snapshots, the settings dialog and the picture output.
// The caller fills `tree` before running it and reads it after OK.
#pragma once

#include "plugins/mathematics/formula/model/BinTree.h"

#include <QDialog>

#include <vector>

class QToolButton;

namespace kp::formula {

class CBinTreeFormat;
class CFormulaCtrl;
class CToolBarBtn;

class CFormulaDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFormulaDlg(QWidget* parent = nullptr);
    ~CFormulaDlg() override;

    CBinTree tree;

    CFormulaCtrl* control() const { return m_control; }
    CToolBarBtn* paletteButton(int id) const;
    QToolButton* undoButton() const { return m_undo; }
    QToolButton* redoButton() const { return m_redo; }

    // Message 1074 from a palette button: the entry inserted at the selection.
    void OnPaletteEntry(int entry, int buttonId);
    void OnUndo();
    void OnRedo();
    void OnConfiguration();
    // Writes the formula as a picture; true when a file was written.
    bool OnOutput();
    void updateUndoButtons();

protected:
    // The steps that ask the user, so that tests can answer them.
    virtual bool askMatrixSize(int* rows, int* columns);
    virtual bool runSettings(CBinTreeFormat& format);
    virtual QString askOutputPath();

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectFirstPlace();
    void initialise();

    CFormulaCtrl* m_control = nullptr;
    std::vector<CToolBarBtn*> m_palette;
    QToolButton* m_undo = nullptr;
    QToolButton* m_redo = nullptr;
    bool m_initialised = false;
};

} // namespace kp::formula
