// The strokes server's string table: the stroke display names and the
// captions of the stroke properties, looked up in the user-interface
// language of the running thread.
#pragma once

#include <QString>

namespace kp::ink {

// String ids of the table.
constexpr int kStringProjectName = 100;
constexpr int kStringBrush = 37008;
constexpr int kStringSmoothPen = 37028;
constexpr int kStringLaserPen = 37048;
constexpr int kStringHighlightPen = 37068;
constexpr int kStringTexturePen = 37088;
constexpr int kStringBambooPen = 37108;

// The text for the id in the thread's language (English where the table has
// no text in that language); empty for an id the table does not hold.
QString LoadInkString(int id);

} // namespace kp::ink
