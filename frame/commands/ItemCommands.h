// Item commands on the selection (clipboard, grouping, locking, visibility,
// cloning, order, flipping, mirroring, replay, property browser, editing,
// rotation centre, alignment, recognition, saving a picture, pronouncing),
// their update-UI handler, the paste toolbar, the recycle bin and undo/redo.
#pragma once

#include "frame/commands/CommandFrame.h"

#include <QRectF>

struct IKpPrimitiveItemRange;

namespace kp::frame {

// The union of the boxes of the range's items; (0, 0, 0, 0) without items.
QRectF RangeUnionBox(IKpPrimitiveItemRange* range);

// 36803 .. 36903 (except 36834 and 36835).
void OnItemCommand(CommandFrame& frame, int32_t id);
// The stroke types handwriting recognition reads (the item menu offers
// "Recognition" only for them, the command reads only them).
bool IsRecognizableStroke(const QString& type);

struct ItemCommandUI {
    bool enabled = true;
    bool checked = false;
};
// The state of one item command; `state` comes in as the control has it.
void OnUpdateItemCommand(CommandFrame& frame, int32_t id, ItemCommandUI& state);

void OnItemPasteTool(CommandFrame& frame);  // 36834
void OnItemPasteClear(CommandFrame& frame); // 36835
void OnRecycleBin(CommandFrame& frame);     // 35543
void OnUndoRedo(CommandFrame& frame, int32_t id); // 35516 .. 35518

// The picture file a chosen save name becomes and the image format written:
// unknown extensions become ".bmp".
QString PictureSavePath(const QString& chosen, QByteArray* format);

} // namespace kp::frame
