// The pixel-eraser strokes as stored beside the items they cut: an "Items"
// element with one element per stroke, named by its type, written with its
// base information. Lessons ("PixelDeleteItems" of their "DataManager") and
// item templates keep them so that the erased parts stay erased when the
// strokes are read again.
#pragma once

#include "interfaces/IKpPixelDelete.h"
#include "interfaces/IKpStorage.h"
#include "platform/com/KpObject.h"

#include <QString>

#include <cstdint>
#include <set>
#include <vector>

class CKpPresentation;

namespace kp::canvas {

// The text of the erasers that one of the items holds (`held`), or that
// none of them holds (`!held`); each stroke once, in the given order.
QString PixelEraserText(const std::vector<kp::ComPtr<IUnknown>>& erasers,
                        const std::vector<kp::ComPtr<IKpPixelDelete>>& items, bool held);

// The strokes of such a text, made by the presentation and read with the
// options; a stroke without a NetID or with one in `known` is left out, the
// others join `known`. Nothing for a text that is no XML (logged).
std::vector<kp::ComPtr<IUnknown>> ReadPixelEraserText(CKpPresentation* presentation, const QString& text,
                                                      LoadFileOption options, std::set<uint64_t>& known);

} // namespace kp::canvas
