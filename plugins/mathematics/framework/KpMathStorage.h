// The steps of the maths items' storage that do not depend on the item
// class: the legacy "artobject" archive, the typed attribute texts with
// their defaults, and the conversion of items from old multi-subject
// documents, whose art part carried the item's placement.
#pragma once

#include "art/ArtInnerObj.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTransform>

#include <cstdint>

namespace kp::numerion {

// The longest "artobject" text read (characters).
constexpr qsizetype kMaxArtObjectText = 1024 * 1024;

// The bytes of an "artobject" text: standard Base64 (line breaks and spaces
// between groups allowed). False with a log line for a text over the limit
// or one that is not Base64; `item` (when given) names the item in it.
bool DecodeArtObject(const QString& text, QByteArray& bytes, const QString& item = {});
// Reads the art part's placement and the kind's own archive of it from the
// bytes. An archive that ends early or is malformed leaves the art part as it
// was before (a log line, naming `item` when given) and answers false.
bool ReadArtArchive(CArtInnerObj& art, const QByteArray& bytes, const QString& item = {});

// An integer attribute's text: the default when it is missing or empty; the
// decimal integer at its start otherwise. A text that does not begin with an
// integer gives the default and a log line; one with more after the integer
// gives the integer and a log line.
int32_t ReadIntText(const char* text, int32_t defaultValue, const char* name);
// A real attribute's text likewise; a number that is not finite in 32 bits
// ("NaN", "1e400") gives the default and a log line.
float ReadRealText(const char* text, float defaultValue, const char* name);
// Whether a real attribute counts as missing for the conversion check:
// absent, empty or "NaN".
bool RealTextMissing(const char* text);

// The item matrix that takes over the placement of an old multi-subject
// item's art part (rotation, zoom, flips, offset and centre point). A zoom
// that is not a positive finite number counts as 1 (a log line).
QTransform MultiSubjectMatrix(const CArtInnerObj& art, int32_t zoomMode);
// The bound points of the minimum rectangle (l, t, r, b) moved by (dx, dy)
// and grown by 6 on each side, as corners (right, bottom), (right, top),
// (left, top), (left, bottom). False (points untouched, a log line) for a
// rectangle without extent.
bool BoundPointsOf(const KpArtRect& rect, float dx, float dy, QList<QPointF>& points);

} // namespace kp::numerion
