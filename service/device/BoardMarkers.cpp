/*
 * Defines the marker bytes in a single place, shared by code including the header.
 */
#include "service/device/BoardMarkers.h"

namespace kp::device::markers {

const uint8_t kOldQuery[4] = {0x4B, 0x50, 0x57, 0x42};
const uint8_t kNewQuery[5] = {0x54, 0x45, 0x56, 0x42, 0x44};
const char kHLIdentification[5] = {'H', 'L', 'E', 'M', '1'};

} // namespace kp::device::markers
