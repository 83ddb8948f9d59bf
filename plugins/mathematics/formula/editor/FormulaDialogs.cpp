/*
 * Holds the formula editor's message box and number check, a font list, and the dialogs for
 * formula settings and matrix size. The settings dialog works on its own copy of the format:
 * load() fills the controls from it, and each change passes through changed(), which checks the
 * controls, writes them to the copy and redraws a sample formula. Two flags keep changed() quiet
 * while controls are being filled or a message is open. Both dialogs read their numbers through
 * the same check and stay open when it fails.
 */
#include "plugins/mathematics/formula/editor/FormulaDialogs.h"

#include "plugins/mathematics/formula/editor/FormulaCtrl.h"
#include "plugins/mathematics/formula/editor/FormulaInsert.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kp::formula {

namespace {

// Created on first use and empty until SetFormulaMessageHook stores something in it.
FormulaMessageHook& messageHook() {
    static FormulaMessageHook hook;
    return hook;
}

// Red sits in the lowest byte: 0xFF8000 means red 0, green 128 and blue 255. Bits above the 24th
// are ignored.
QColor toQColor(Colour c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
// The exact reverse of toQColor; any transparency of the colour is dropped.
Colour fromQColor(const QColor& c) { return Colour(c.red()) | (Colour(c.green()) << 8) | (Colour(c.blue()) << 16); }

void paintSwatch(QPushButton* button, Colour c) {
    QPixmap swatch(24, 12);
    swatch.fill(toQColor(c));
    button->setIcon(QIcon(swatch));
}

CNode* bare(CBinTree& t, const char* kind) { return NewBareNode(t, QLatin1String(kind)); }

CNode* leaf(CBinTree& t, const char* kind, const QString& text) {
    CNode* n = bare(t, kind);
    n->SetDisplayText(text);
    return n;
}

// Joins two finished subtrees under a new node, so a formula is written from the leaves upwards.
CNode* pair(CBinTree& t, const char* kind, CNode* l, CNode* r) {
    CNode* n = bare(t, kind);
    n->SetLeft(l);
    n->SetRight(r);
    return n;
}

} // namespace

// Setting an empty hook brings the message box back.
void SetFormulaMessageHook(FormulaMessageHook hook) { messageHook() = std::move(hook); }

QString FormulaMessageCaption() { return QStringLiteral("Formula editor"); }

void ShowFormulaMessage(QWidget* parent, const QString& text, QMessageBox::Icon icon) {
    // A hook replaces the box entirely: it gets the text and icon, and no modal window opens.
    if (messageHook()) {
        messageHook()(text, icon);
        return;
    }
    QMessageBox box(icon, FormulaMessageCaption(), text, QMessageBox::Ok, parent);
    box.exec();
}

// Reads an integer with both bounds included. For 0 to 20, " 7 " gives 7, while 21, "2.5", an
// empty text or a number too large for int brings the message. In these cases *value keeps its old
// content, and the faulty text is selected so that it can be typed over.
bool ReadWholeNumber(QWidget* parent, QLineEdit* edit, int low, int high, int* value) {
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok || v < low || v > high) {
        ShowFormulaMessage(parent, QStringLiteral("Please enter an integer between %1 and %2.").arg(low).arg(high),
                           QMessageBox::Warning);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    *value = v;
    return true;
}

// --- font combo ---------------------------------------------------------------------------

CFontCombo::CFontCombo(QWidget* parent) : QComboBox(parent) {
    // The list is filled once the event loop runs, unless FillNow was called earlier. A second
    // filling would drop a face that load() added because it is not installed. With this as
    // context, the call lapses if the combo is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!m_filled) FillNow();
    });
}

void CFontCombo::FillNow() {
    // clear() also loses the current choice, so its text is kept and looked up again after
    // filling. Both steps change the current index and send signals, which is why load() calls
    // this with m_loading set.
    const QString keep = currentText();
    clear();
    QPixmap mark(15, 15);
    mark.fill(Qt::transparent);
    {
        QPainter p(&mark);
        p.setPen(QColor(0x80, 0x80, 0x80));
        QFont f = p.font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.drawText(mark.rect(), Qt::AlignCenter, QStringLiteral("T"));
    }
    for (const QString& family : QFontDatabase::families()) {
        const bool trueType = QFontDatabase::isSmoothlyScalable(family);
        if (trueType) addItem(QIcon(mark), family, true);
        else addItem(family, false);
    }
    m_filled = true;
    if (!keep.isEmpty()) setCurrentText(keep);
}

// An index outside the list has no data and gives false.
bool CFontCombo::isTrueType(int index) const { return itemData(index).toBool(); }

// --- settings -----------------------------------------------------------------------------

void BuildSettingsPreview(CBinTree& t) {
    // Emptied first, so the sample can be built again in the same tree.
    t.DeleteContents();
    CNode* w = leaf(t, "NT_CONSTANT", QStringLiteral("W"));
    FormulaFont symbol = w->GetFont();
    symbol.faceName = QStringLiteral("Symbol");
    w->SetFont(symbol);

    CNode* sum = t.CreateNode(QStringLiteral("NT_SUM"));
    // CreateNode supplies a sum with children of its own. They are detached and deleted to make
    // room for the sample's parts; deleting null is harmless if a side is empty.
    delete sum->DetachRight();
    if (CNode* range = sum->GetLeft()) {
        delete range->DetachLeft();
        delete range->DetachRight();
        range->SetLeft(bare(t, "NT_INFINITY"));
        CNode* zero = leaf(t, "NT_NUMBER", QStringLiteral("0"));
        range->SetRight(pair(t, "NT_EQUATION", leaf(t, "NT_VARIABLE", QStringLiteral("i")), zero));
    }
    CNode* m = leaf(t, "NT_VARIABLE", QStringLiteral("m"));
    CNode* index = bare(t, "NT_INDEX");
    index->SetRight(leaf(t, "NT_VARIABLE", QStringLiteral("i, j")));
    m->SetRight(index);
    sum->SetRight(m);

    CNode* numerator = pair(t, "NT_TIMES", sum, leaf(t, "NT_VARIABLE", QStringLiteral("k")));
    CNode* power = pair(t, "NT_POWERTO", leaf(t, "NT_CONSTANT", QStringLiteral("r")),
                        leaf(t, "NT_NUMBER", QStringLiteral("2")));
    CNode* brace = bare(t, "NT_BRACE");
    brace->SetVariant(0);
    brace->SetLeft(power);
    CNode* sin = bare(t, "NT_FUNC");
    sin->SetVariant(0);
    sin->SetRight(brace);
    CNode* division = pair(t, "NT_DIVISION", numerator, sin);
    division->SetVariant(0);
    // The sample contains variables, constants, numbers and a function, as well as raised and
    // lowered parts, so the rows and sizes of the dialog have something to act on.
    CNode* root = pair(t, "NT_EQUATION", leaf(t, "NT_VARIABLE", QStringLiteral("F")), pair(t, "NT_TIMES", w, division));
    t.SetRoot(root);
}

CFormulaSettingsDlg::CFormulaSettingsDlg(const CBinTreeFormat& set, QWidget* parent) : QDialog(parent), format(set) {
    setObjectName(QStringLiteral("103"));
    setWindowTitle(QStringLiteral("Formula font, size, color setting"));
    // build() creates the controls and the preview window that the next lines use, so it has to
    // come first. The format member is a copy, and the caller's set is not changed.
    build();
    BuildSettingsPreview(m_preview);
    m_previewCtrl->SetTree(&m_preview);
    load();
    // Set last, this also requests the repaint that shows the format load() has just applied.
    m_previewCtrl->SetReadOnly(true);
}

// m_preview is a member and is destroyed before the child widgets are, so the preview window must
// let go of it here.
CFormulaSettingsDlg::~CFormulaSettingsDlg() { m_previewCtrl->SetTree(nullptr); }

void CFormulaSettingsDlg::build() {
    auto* grid = new QGridLayout;
    const std::array<const char*, 4> names = {"Variable", "Constant", "Number", "Function"};
    // The ids do not follow the row order: row 2 (Number) has 1023 and row 3 (Function) has 1022.
    // The row index itself is shared by these arrays, the control arrays and kKinds.
    const std::array<int, 4> faceIds = {1020, 1021, 1023, 1022};
    grid->addWidget(new QLabel(QStringLiteral("Face")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Color")), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Bold")), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Italic")), 0, 4);
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(new QLabel(QLatin1String(names[size_t(row)])), row + 1, 0);
        auto* face = new CFontCombo(this);
        face->setObjectName(QString::number(faceIds[size_t(row)]));
        face->setMinimumWidth(180);
        m_faces[size_t(row)] = face;
        grid->addWidget(face, row + 1, 1);
        auto* colour = new QPushButton(this);
        // The other ids are the row added to a base, so row 2 has colour 1032, bold 1012 and
        // italic 1016.
        colour->setObjectName(QString::number(1030 + row));
        m_colours[size_t(row)] = colour;
        grid->addWidget(colour, row + 1, 2);
        auto* bold = new QCheckBox(this);
        bold->setObjectName(QString::number(1010 + row));
        m_bold[size_t(row)] = bold;
        grid->addWidget(bold, row + 1, 3);
        auto* italic = new QCheckBox(this);
        italic->setObjectName(QString::number(1014 + row));
        m_italic[size_t(row)] = italic;
        grid->addWidget(italic, row + 1, 4);
        connect(face, &QComboBox::currentIndexChanged, this, [this] { changed(); });
        connect(bold, &QCheckBox::toggled, this, [this] { changed(); });
        connect(italic, &QCheckBox::toggled, this, [this] { changed(); });
        // The row is captured by value, because the loop variable is gone when the button is
        // clicked.
        connect(colour, &QPushButton::clicked, this, [this, row] { pickColour(row); });
    }
    // SetColour reports through this signal, so a colour set from code takes the same path as one
    // picked by the user.
    connect(this, &CFormulaSettingsDlg::colourChosen, this, [this] { changed(); });

    auto* sizes = new QGridLayout;
    const std::array<const char*, 5> sizeNames = {"General content", "Superscript and subscript",
                                                  "Higher level superscript and subscript", "Symbol",
                                                  "Subscript of symbol"};
    for (int i = 0; i < 5; ++i) {
        sizes->addWidget(new QLabel(QLatin1String(sizeNames[size_t(i)])), i, 0);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(1040 + i));
        edit->setMaximumWidth(60);
        m_sizes[size_t(i)] = edit;
        sizes->addWidget(edit, i, 1);
        // editingFinished is used so that a half-typed number is not checked at each key.
        connect(edit, &QLineEdit::editingFinished, this, [this] { changed(); });
    }
    m_previewCtrl = new CFormulaCtrl(this);
    m_previewCtrl->setObjectName(QStringLiteral("1003"));
    m_previewCtrl->setMinimumSize(360, 140);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CFormulaSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFormulaSettingsDlg::reject);

    auto* top = new QHBoxLayout;
    top->addLayout(grid);
    top->addLayout(sizes);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_previewCtrl, 1);
    layout->addWidget(buttons);
}

void CFormulaSettingsDlg::load() {
    // Each setter below fires a change signal. Without the flag, changed() would read controls
    // that are only partly filled and write them over the format.
    m_loading = true;
    for (int row = 0; row < 4; ++row) {
        const int index = format.EntryIndexOf(QLatin1String(kKinds[size_t(row)]));
        if (index < 0) continue;
        const CFormatInfoOb& e = format.Entry(index);
        m_faces[size_t(row)]->FillNow();
        // A face that is not installed is added to the list. Otherwise setCurrentText would not
        // find it, and ReadControls would store another face in its place.
        if (m_faces[size_t(row)]->findText(e.faceName) < 0) m_faces[size_t(row)]->addItem(e.faceName, false);
        m_faces[size_t(row)]->setCurrentText(e.faceName);
        m_colourValues[size_t(row)] = e.colour;
        paintSwatch(m_colours[size_t(row)], e.colour);
        m_bold[size_t(row)]->setChecked(e.bold != 0);
        m_italic[size_t(row)]->setChecked(e.italic != 0);
    }
    for (int i = 0; i < 5; ++i) m_sizes[size_t(i)]->setText(QString::number(format.GetLevelSize(i)));
    m_loading = false;
    m_preview.ApplyFormat(&format);
}

bool CFormulaSettingsDlg::ReadControls() {
    // The upper limits in the order of the size rows. A size of 22 passes for the fourth row
    // (Symbol) and is refused in the others.
    static const std::array<int, 5> highs = {20, 20, 20, 25, 20};
    std::array<int, 5> values{};
    // The message moves the focus to the faulty edit; the edit left then
    // must not start a second check.
    m_validating = true;
    for (int i = 0; i < 5; ++i)
        if (!ReadWholeNumber(this, m_sizes[size_t(i)], 0, highs[size_t(i)], &values[size_t(i)])) {
            m_validating = false;
            return false;
        }
    m_validating = false;
    // Writing starts only after all five sizes have passed, so a refused number leaves the whole
    // format as it was.
    for (int i = 0; i < 5; ++i) format.SetLevelSize(i, values[size_t(i)]);
    for (int row = 0; row < 4; ++row) {
        const int index = format.EntryIndexOf(QLatin1String(kKinds[size_t(row)]));
        // A kind without an entry in the format is skipped, as in load().
        if (index < 0) continue;
        CFormatInfoOb& e = format.Entry(index);
        e.faceName = m_faces[size_t(row)]->currentText();
        e.colour = m_colourValues[size_t(row)];
        e.bold = m_bold[size_t(row)]->isChecked() ? 1 : 0;
        e.italic = m_italic[size_t(row)]->isChecked() ? 1 : 0;
    }
    return true;
}

void CFormulaSettingsDlg::changed() {
    if (m_loading || m_validating) return;
    // After a refused number the preview keeps showing the last valid format.
    if (!ReadControls()) return;
    // The sample's nodes must get the new format before the redraw measures them.
    m_preview.ApplyFormat(&format);
    m_previewCtrl->redrawNow();
}

void CFormulaSettingsDlg::SetColour(int row, Colour colour) {
    // Rows outside 0 to 3 are ignored without a signal.
    if (row < 0 || row > 3) return;
    m_colourValues[size_t(row)] = colour;
    paintSwatch(m_colours[size_t(row)], colour);
    // The value has to be stored before this, since changed() runs inside the emit and reads
    // m_colourValues.
    emit colourChosen(row);
}

void CFormulaSettingsDlg::pickColour(int row) {
    const QColor picked = QColorDialog::getColor(toQColor(m_colourValues[size_t(row)]), this);
    // A cancelled colour dialog returns an invalid colour, and the row keeps its old one.
    if (picked.isValid()) SetColour(row, fromQColor(picked));
}

void CFormulaSettingsDlg::accept() {
    // Checked again here, as the last text may have been refused before. The format member follows
    // the controls while the dialog is open, even if it is then cancelled, so callers have to go
    // by the dialog's result.
    if (!ReadControls()) return; // stays open
    QDialog::accept();
}

// --- matrix -------------------------------------------------------------------------------

CMatrixDlg::CMatrixDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("102"));
    setWindowTitle(QStringLiteral("Matrix"));
    m_rows = new QLineEdit(this);
    m_rows->setObjectName(QStringLiteral("1046"));
    m_columns = new QLineEdit(this);
    m_columns->setObjectName(QStringLiteral("1047"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Lines")), 0, 0);
    grid->addWidget(m_rows, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Columns")), 1, 0);
    grid->addWidget(m_columns, 1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CMatrixDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMatrixDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void CMatrixDlg::showEvent(QShowEvent* e) {
    // A count of -1 set before showing means that the number is fixed: it becomes 1 and its edit
    // is disabled. The same holds for the columns.
    if (rows == -1) {
        rows = 1;
        m_rows->setEnabled(false);
    }
    if (columns == -1) {
        columns = 1;
        m_columns->setEnabled(false);
    }
    // Filled at show time and not in the constructor, so the caller can set rows and columns after
    // creating the dialog.
    m_rows->setText(QString::number(rows));
    m_columns->setText(QString::number(columns));
    QDialog::showEvent(e);
}

void CMatrixDlg::accept() {
    int r = 0, c = 0;
    // The columns are read only if the rows are valid, so at most one message appears. With 3 and
    // 11 the second check fails, and neither rows nor columns is changed, because both numbers
    // first go to local variables. A disabled edit holds 1 and passes.
    if (!ReadWholeNumber(this, m_rows, 1, 10, &r) || !ReadWholeNumber(this, m_columns, 1, 10, &c)) return;
    rows = r;
    columns = c;
    QDialog::accept();
}

} // namespace kp::formula
