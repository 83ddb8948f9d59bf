// Reports of an IR multi-touch board in its signal test mode, as the board
// sends them: one receiver's values for a run of its senders.
#pragma once

#include <cstdint>
#include <vector>

namespace irsim {

// A test data report of a receiver: sender ids first..first+n-1 with values.
inline std::vector<uint8_t> TestDataReport(int receiver, int first, const std::vector<int>& values) {
    std::vector<uint8_t> b(64, 0);
    b[0] = 5;
    b[1] = 4;
    b[2] = 1;
    b[3] = 1;
    b[4] = uint8_t(receiver);
    b[5] = uint8_t(first);
    b[7] = uint8_t(first + int(values.size()) - 1);
    for (size_t i = 0; i < values.size() && 10 + 2 * i < b.size(); ++i) {
        b[9 + 2 * i] = uint8_t(values[i] & 0xff);
        b[10 + 2 * i] = uint8_t(values[i] >> 8);
    }
    return b;
}

} // namespace irsim
