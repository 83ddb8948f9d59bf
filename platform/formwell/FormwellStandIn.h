// The stand-in engine's reading rules, for its tests.
#pragma once

#include <QPointF>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace kp::formwell {

// The strokes of a point array (pairs up to -1, 0 per stroke, -1, -1 at the end).
std::vector<std::vector<QPointF>> DecodePointArray(const std::vector<int32_t>& array);
// Consecutive strokes that overlap horizontally form one symbol: index
// ranges, both ends inclusive.
std::vector<std::pair<int, int>> SplitSymbols(const std::vector<std::vector<QPointF>>& strokes);
// The best candidate of a reading as formula text: 十 +, 一 -, 二 =, 丨 1,
// full-width characters as ASCII.
QString ReadSymbolText(const std::string& candidates);

} // namespace kp::formwell
