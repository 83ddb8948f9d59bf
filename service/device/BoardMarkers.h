// The fixed identification bytes by which the maker's boards and this service
// recognise each other's handshakes. They identify the device family, they are
// not secret; they are kept in this one place and never written to the log.
#pragma once

#include <cstdint>

namespace kp::device::markers {

// Four-byte marker of the old EM subtype query and of the Zelk handshake.
extern const uint8_t kOldQuery[4];
// Five-byte marker of the new EM subtype query and of the LAN handshake.
extern const uint8_t kNewQuery[5];
// Five-character identification text that an HL board answers to "ATRFH".
extern const char kHLIdentification[5];

} // namespace kp::device::markers
