// The editor's palette: the sixteen buttons (id, caption, tooltip, cell width,
// grid columns, entry count) and what each entry does to the selected node.
// The insertions are a table of constructs run by one function, so that the
// palette pictures and the tests use the same code as the editor.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace kp::formula {

class CBinTree;
class CNode;

struct PaletteButton {
    int id;
    const char* caption;
    int tooltipId;
    const char* tooltip;
    int bitmapId;
    int cellWidth;
    int columns;
    int entries;
};

// The buttons in the dialog's order.
const std::vector<PaletteButton>& PaletteButtons();
const PaletteButton* FindPaletteButton(int id);

// Asks the matrix size; a value of -1 on the way in is fixed at 1 and not
// asked. False when the user cancels.
using MatrixSizeAsk = std::function<bool(int* rows, int* columns)>;

// A node of the kind without the children it is made with.
CNode* NewBareNode(CBinTree& tree, const QString& kind);

// The entry of the button applied to the tree's selection. True when the
// formula changed (the editor then takes an undo checkpoint); false when the
// entry does not apply to the selection or the matrix size was cancelled.
bool InsertPaletteEntry(CBinTree& tree, int buttonId, int entry, const MatrixSizeAsk& askMatrix = {});

// The first empty place (placeholder) below the node, the left side first as
// the formula reads; null when there is none.
CNode* FirstPlaceholder(CNode* from);

// Where typing goes after a palette entry was put in: the new template's
// first empty place (else the first of the whole formula), selected; the
// selection stays when the entry changed the selected node itself.
void PlaceCaretAfterInsert(CBinTree& tree, int buttonId, CNode* selectedBefore);

} // namespace kp::formula
