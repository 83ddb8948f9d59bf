// What the canvas does with the pens' selections: the editing keys (copy,
// cut, paste, delete, select all, arrow moves), selection by a right click
// and the cursor over a selection's handles.
#pragma once

#include "platform/com/KpObject.h"

#include <QCursor>
#include <QPointF>
#include <QRectF>

class CKpPresentation;
class CKpModules;
class CKpSelection;
class QKeyEvent;
struct IKpPrimitiveItem;
struct IKpPrimitiveItemRange;

namespace kp::canvas {

// The cursors the canvas shows over a selection's handles.
constexpr intptr_t kMoveHandleCursor = 276;
constexpr intptr_t kRotateHandleCursor = 277;
constexpr intptr_t kScaleHandleCursor = 278;
// The picture tool's pen cursor (Stowery's picture module): a picture waits
// to be placed at the next click.
constexpr intptr_t kPlacePictureCursor = 203;

// The cursor for a pen record's cursor handle: a cursor id of this system,
// a system cursor id, or the address of a picture a tool keeps as its cursor
// (any handle above 0xFFFF). Unknown ids show the arrow.
QCursor CursorFor(intptr_t handle);

// The first pen, in pen order, whose selection gives an item range; null
// when no pen has one.
CKpSelection* FirstSelectionRange(CKpModules* modules, kp::ComPtr<IKpPrimitiveItemRange>* range);

// The first pen holding the item in its selection lets it go; true when none
// holds it or that pen let it go.
bool RemoveFromOtherSelections(CKpModules* modules, IKpPrimitiveItem* item);

// Right click with the selection tool: the topmost item under the point
// that is not in the pen's selection yet becomes its only item. True when
// the selection tool was current and the selection operations were offered.
bool SelectByRightClick(CKpPresentation* presentation, QPointF point);

// Double click with the selection tool while the lesson is edited: the
// topmost item under the point that has an editor of its own (a formula, a
// text box) becomes the only selected item and its editor opens once the
// click's events are through. True when an editor was asked for.
bool EditByDoubleClick(CKpPresentation* presentation, QPointF point);

// The editing keys of the canvas; S_FALSE for keys it does not take. The
// window rectangle gives the paste point (around its centre).
HRESULT EditingKey(CKpPresentation* presentation, const QKeyEvent& key, const QRectF& window);

// Moves the first selection's items by (dx, dy) through the undoable
// translate command and answers the area to repaint (old and new frame);
// empty when nothing moved.
QRectF MoveSelection(CKpPresentation* presentation, float dx, float dy);

// The hover cursor over the current pen's selection: the handle kind at the
// point (1 scale, 2 rotate, 4 move, 0 none) is shown through the pen's cursor.
// The kind shown is kept for every canvas of the process.
int UpdateHoverCursor(CKpPresentation* presentation, QPointF point);
int HoverCursorKind();

} // namespace kp::canvas
