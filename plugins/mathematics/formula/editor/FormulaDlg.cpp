/*
 * Runs one editing session on the dialog's own tree. The constructor lays out the controls, and
 * the first show or palette click puts the tree under the formula control and takes the starting
 * undo snapshot. A palette click then goes through InsertPaletteEntry, moves the caret, redraws
 * and records a checkpoint, in that order. Undo and redo put another state back and hand the tree
 * to the control again. The steps that need an answer from the user are virtual, and cancelling
 * one leaves the formula as it was.
 */
#include "plugins/mathematics/formula/editor/FormulaDlg.h"

#include "plugins/mathematics/formula/editor/FormulaCtrl.h"
#include "plugins/mathematics/formula/editor/FormulaDialogs.h"
#include "plugins/mathematics/formula/editor/FormulaInsert.h"
#include "plugins/mathematics/formula/editor/FormulaPalette.h"
#include "plugins/mathematics/formula/model/FormulaFormat.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kp::formula {

namespace {

// The undo and redo arrows, drawn (up, down, focused and disabled looks come
// from the tool button's style).
QIcon arrowIcon(bool redo) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(0x20, 0x40, 0x90), 2.2);
    p.setPen(pen);
    QPainterPath path;
    if (redo) {
        path.moveTo(4, 14);
        path.cubicTo(4, 6, 12, 4, 15, 9);
    } else {
        path.moveTo(16, 14);
        path.cubicTo(16, 6, 8, 4, 5, 9);
    }
    p.drawPath(path);
    p.setBrush(pen.color());
    const QPointF tip = redo ? QPointF(16, 11) : QPointF(4, 11);
    // The arrows mirror each other about x = 10: the redo head has corners (16, 11), (11, 10) and
    // (15, 5), the undo head (4, 11), (9, 10) and (5, 5).
    const double s = redo ? -1 : 1;
    p.drawPolygon(QPolygonF{tip, tip + QPointF(s * 5, -1), tip + QPointF(s * 1, -6)});
    return QIcon(pm);
}

} // namespace

CFormulaDlg::CFormulaDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("18034"));
    setWindowTitle(QStringLiteral("Formula editor"));
    auto* palette = new QGridLayout;
    palette->setSpacing(2);
    int index = 0;
    for (const PaletteButton& b : PaletteButtons()) {
        auto* button = new CToolBarBtn(b, this);
        m_palette.push_back(button);
        // Eight buttons to a row in table order: index 9 lands in row 1, column 1.
        palette->addWidget(button, index / 8, index % 8);
        connect(button, &CToolBarBtn::entryChosen, this, &CFormulaDlg::OnPaletteEntry);
        ++index;
    }
    m_undo = new QToolButton(this);
    m_undo->setObjectName(QStringLiteral("1004"));
    m_undo->setIcon(arrowIcon(false));
    m_undo->setToolTip(QStringLiteral("Undo"));
    m_redo = new QToolButton(this);
    m_redo->setObjectName(QStringLiteral("1007"));
    m_redo->setIcon(arrowIcon(true));
    m_redo->setToolTip(QStringLiteral("Redo"));
    connect(m_undo, &QToolButton::clicked, this, &CFormulaDlg::OnUndo);
    connect(m_redo, &QToolButton::clicked, this, &CFormulaDlg::OnRedo);

    m_control = new CFormulaCtrl(this);
    m_control->setMinimumSize(520, 220);

    auto* configuration = new QPushButton(QStringLiteral("Configuration"), this);
    configuration->setObjectName(QStringLiteral("1005"));
    auto* output = new QPushButton(QStringLiteral("Output"), this);
    output->setObjectName(QStringLiteral("2010"));
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(false);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could press one
    // of them. It is switched off on all four.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setAutoDefault(false);
    configuration->setAutoDefault(false);
    output->setAutoDefault(false);
    connect(configuration, &QPushButton::clicked, this, &CFormulaDlg::OnConfiguration);
    connect(output, &QPushButton::clicked, this, [this] { OnOutput(); });
    connect(ok, &QPushButton::clicked, this, &CFormulaDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CFormulaDlg::reject);

    auto* top = new QHBoxLayout;
    top->addLayout(palette);
    top->addStretch(1);
    top->addWidget(m_undo);
    top->addWidget(m_redo);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(configuration);
    bottom->addWidget(output);
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_control, 1);
    layout->addLayout(bottom);

    // The pictures are drawn once per button from what its entries insert.
    for (CToolBarBtn* button : m_palette) {
        const PaletteButton* b = FindPaletteButton(button->buttonId());
        button->SetImages(b->columns, PalettePictures(*b), QSize(b->cellWidth, 20));
    }
    // The filter sits on the application because a filter on the dialog alone would not see the
    // events sent to its child widgets.
    qApp->installEventFilter(this);
}

CFormulaDlg::~CFormulaDlg() {
    // The QWidget base deletes the children after the member tree is already gone, so the control
    // must let go of the tree here, while both still exist.
    qApp->removeEventFilter(this);
    m_control->SetTree(nullptr);
}

CToolBarBtn* CFormulaDlg::paletteButton(int id) const {
    for (CToolBarBtn* b : m_palette)
        if (b->buttonId() == id) return b;
    return nullptr;
}

void CFormulaDlg::initialise() {
    // Reached from each show and from OnPaletteEntry, which may run on a dialog that was never
    // shown; the flag keeps a second call from clearing the undo history.
    if (m_initialised) return;
    m_initialised = true;
    if (!tree.GetRoot()) tree.NewTree(QStringLiteral("NT_BEGIN"));
    tree.ApplyFormat(nullptr);
    m_control->SetTree(&tree);
    // Clearing first and then taking a checkpoint makes the loaded formula the state where the
    // undo history begins.
    tree.ClearUndo();
    tree.CheckPoint();
    selectFirstPlace();
    m_control->redrawNow();
    updateUndoButtons();
    m_control->setFocus();
}

// An existing selection is kept, so the calls after undo and redo pick a node only when the
// restored tree has none selected.
void CFormulaDlg::selectFirstPlace() {
    // Typing goes to the formula from the start: its first empty place (or
    // the first node of a formula without one) is selected.
    if (tree.GetSelectedNode()) return;
    CNode* place = FirstPlaceholder(tree.GetRoot());
    if (!place && tree.GetRoot()) place = tree.GetRoot()->GetLeft() ? tree.GetRoot()->GetLeft() : tree.GetRoot();
    if (place) tree.SetSelection(place, 1);
}

void CFormulaDlg::showEvent(QShowEvent* e) {
    initialise();
    QDialog::showEvent(e);
}

// Undo and redo follow every event the dialog and its controls get.
bool CFormulaDlg::eventFilter(QObject* watched, QEvent* event) {
    if (auto* w = qobject_cast<QWidget*>(watched); w && (w == this || isAncestorOf(w))) {
        switch (event->type()) {
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::Drop:
        // The filter runs before the widget handles the event, so the update is queued with a zero
        // timer and reads the undo state after the key, click or drop has taken effect.
        case QEvent::FocusIn: QTimer::singleShot(0, this, &CFormulaDlg::updateUndoButtons); break;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CFormulaDlg::updateUndoButtons() {
    m_undo->setEnabled(tree.CanUndo());
    m_redo->setEnabled(tree.CanRedo());
}

bool CFormulaDlg::askMatrixSize(int* rows, int* columns) {
    CMatrixDlg dialog(this);
    dialog.rows = *rows;
    dialog.columns = *columns;
    if (dialog.exec() != QDialog::Accepted) return false;
    *rows = dialog.rows;
    *columns = dialog.columns;
    return true;
}

void CFormulaDlg::OnPaletteEntry(int entry, int buttonId) {
    if (entry < 0) return;
    initialise();
    // Read before the insertion, because PlaceCaretAfterInsert finds the new construct from the
    // node that was selected.
    CNode* selectedBefore = tree.GetSelectedNode();
    const bool changed =
        InsertPaletteEntry(tree, buttonId, entry, [this](int* rows, int* columns) { return askMatrixSize(rows, columns); });
    // The caret moves into the template, and the keys go back to the formula.
    if (changed) PlaceCaretAfterInsert(tree, buttonId, selectedBefore);
    m_control->redrawNow();
    // The snapshot comes after the caret has moved and only for a real change, so a refused entry
    // adds no undo step.
    if (changed) tree.CheckPoint();
    updateUndoButtons();
    m_control->setFocus(Qt::OtherFocusReason);
}

void CFormulaDlg::OnUndo() {
    if (tree.Undo()) {
        // The tree object is the same, but its contents were put back from a snapshot, so the
        // control is attached anew before the selection is looked at.
        m_control->SetTree(&tree);
        selectFirstPlace();
    }
    updateUndoButtons();
    m_control->setFocus(Qt::OtherFocusReason);
}

void CFormulaDlg::OnRedo() {
    if (tree.Redo()) {
        m_control->SetTree(&tree);
        selectFirstPlace();
    }
    updateUndoButtons();
    m_control->setFocus(Qt::OtherFocusReason);
}

bool CFormulaDlg::runSettings(CBinTreeFormat& format) {
    CFormulaSettingsDlg dialog(format, this);
    if (dialog.exec() != QDialog::Accepted) return false;
    format.CopyFrom(dialog.format);
    return true;
}

void CFormulaDlg::OnConfiguration() {
    // The settings are edited on a copy, so Cancel leaves the shared default format alone; after
    // OK it is overwritten and the open formula is formatted again.
    CBinTreeFormat copy(DefaultFormulaFormat());
    if (!runSettings(copy)) return;
    DefaultFormulaFormat().CopyFrom(copy);
    tree.ApplyFormat(nullptr);
    m_control->redrawNow();
}

QString CFormulaDlg::askOutputPath() {
    QFileDialog dialog(this, QStringLiteral("Output"), QString(), QStringLiteral("bmp(*.bmp);;wmf(*.wmf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    dialog.selectFile(QStringLiteral("*.bmp"));
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

bool CFormulaDlg::OnOutput() {
    const QString path = askOutputPath();
    // An empty path means the user cancelled, which ends quietly without the failure message.
    if (path.isEmpty()) return false;
    // Lower-casing lets X.BMP match. A suffix other than wmf or bmp writes nothing, leaves written
    // false and ends in the failure message.
    const QString suffix = QFileInfo(path).suffix().toLower();
    bool written = false;
    if (suffix == QLatin1String("wmf")) written = tree.WriteMetafile(path, true);
    else if (suffix == QLatin1String("bmp")) written = tree.WriteBitmapFile(path);
    if (written) ShowFormulaMessage(this, QStringLiteral("Finished to output image file"), QMessageBox::Information);
    else ShowFormulaMessage(this, QStringLiteral("Failed to output image file"), QMessageBox::Critical);
    return written;
}

} // namespace kp::formula
