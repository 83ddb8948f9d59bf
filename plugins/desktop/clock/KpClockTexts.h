// The desktop clock's texts, by number, in English (shipped for every text).
#pragma once

#include <QString>

#include <cstdint>

namespace kp::tramble {

inline constexpr uint32_t kCountdownRangeText = 101;
inline constexpr uint32_t kCurrentTimeText = 103;
inline constexpr uint32_t kClockTitle = 104;
inline constexpr uint32_t kCustomCountdownTitle = 105;
inline constexpr uint32_t kHoursLabel = 106;
inline constexpr uint32_t kMinutesLabel = 107;
inline constexpr uint32_t kSecondsLabel = 108;
inline constexpr uint32_t kCountdownMenu = 109;
inline constexpr uint32_t kSizeMenu = 110;
inline constexpr uint32_t kTransparencyMenu = 111;

// The text of a number or of a menu command id; empty when unknown.
QString ClockText(uint32_t id);

} // namespace kp::tramble
