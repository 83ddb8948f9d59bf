// How a line or arc drawn with an instrument reaches the lesson and the
// host: the target slide (the application's presentation, or the frame's aid
// presentation when the instrument lies over another window), the segment,
// arc, sector, circle or angle item on its item list in canvas pixels, and
// the event message with the 40-byte shape record to the window named by
// SetEventHandle.
#pragma once

#include "interfaces/IKpPresentation.h"
#include "interfaces/IKpPrimitiveItems.h"
#include "interfaces/IKpSlide.h"
#include "plugins/tools/instruments/KpInstrumentModel.h"

#include <QPointF>
#include <QRect>
#include <QTransform>

#include <cstdint>
#include <functional>
#include <optional>

namespace kp::gizmark {

#pragma pack(push, 1)
struct KpToolsShapeRecord {
    int32_t kind = 0; // 0 a line, else the arc's SHAPEENUM
    float beginX = 0, beginY = 0, endX = 0, endY = 0;
    float centreX = 0, centreY = 0, radius = 0, beginAngle = 0, sweepAngle = 0;
};
#pragma pack(pop)
static_assert(sizeof(KpToolsShapeRecord) == 40, "the record travels as 40 bytes");

struct TargetSlide {
    kp::ComPtr<IKpPresentation> presentation;
    kp::ComPtr<IKpSlide> slide;
    kp::ComPtr<IKpPrimitiveItems> items;
    QRect canvas;          // the canvas window's screen rectangle
    QTransform toPage;     // canvas pixels to the page's own (the canvas's zoom and scrolling)
    uint32_t colour = 0;   // the slide colour
};

// The slide an instrument over the parent window draws on; none when a step
// finds nothing (no application, presentation, frame, aid presentation,
// slide list, active slide, canvas window or item list).
std::optional<TargetSlide> FindTargetSlide(LONG parentWindow);

// Adds the segment from start to end (screen pixels, taken to canvas pixels
// and through the canvas's view to the page's) to the target slide;
// false when there is none or the item list refuses it. On a black slide the
// segment gets a white render property of width 1.
bool AddInstrumentLine(LONG parentWindow, QPointF start, QPointF end);

// Adds the arc (screen pixels) to the target slide: an angle through its
// arms' ends (AddCorner), a whole circle at the arc's circle index
// (AddCircle), else an arc (AddArc, angles as the arc item keeps them:
// clockwise on the screen), made a sector without fill for SHAPE_SECTOR. On
// a black slide it gets the white property of width 1, except a circle that
// takes none. False when nothing was added.
bool AddInstrumentArc(LONG parentWindow, const InstrumentArc& arc);

// Sends the record to the event window (a window of this process by its
// number) with the message number; nothing for window 0. False when nothing
// was sent.
bool SendShapeRecord(UINT message, int32_t window, const KpToolsShapeRecord& record);

} // namespace kp::gizmark
