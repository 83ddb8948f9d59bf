/*
 * Converts serial device nodes to COM numbers and back. Both directions ask the extra ports first
 * and then walk the same family table, so a change to that table reaches both.
 */
#include "service/device/COM.h"

#include "service/device/ExtraPorts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct NodeFamily {
    const char* prefix;
    int firstCom;
};

const NodeFamily kFamilies[] = {{"/dev/ttyUSB", 1}, {"/dev/ttyACM", 41}};
constexpr int kNodesPerFamily = 40;

} // namespace

int COM_NumberForDeviceNode(const char* path) {
    if (!path)
        return 0;
    if (const int extra = kp::device::extraPortNumber(path))
        return extra;
    for (const NodeFamily& f : kFamilies) {
        const size_t n = std::strlen(f.prefix);
        if (std::strncmp(path, f.prefix, n) != 0)
            continue;
        const char* digits = path + n;
        // Two digits at most, so strtol cannot overflow here; "ttyUSB40" passes this test and is
        // refused by the limit below.
        if (*digits < '0' || *digits > '9' || std::strlen(digits) > 2)
            return 0;
        if (digits[0] == '0' && digits[1] != 0)
            return 0; // "ttyUSB01" is no node name
        char* end = nullptr;
        long k = std::strtol(digits, &end, 10);
        if (*end != 0 || k < 0 || k >= kNodesPerFamily)
            return 0;
        // /dev/ttyACM3 gives 41 + 3 = 44.
        return f.firstCom + int(k);
    }
    return 0;
}

int COM_GetComName(int number, char* name) {
    if (number < 0 || !name)
        return -1;
    name[0] = 0;
    if (kp::device::extraPortName(number, name))
        return 0;
    for (const NodeFamily& f : kFamilies)
        if (number >= f.firstCom && number < f.firstCom + kNodesPerFamily) {
            // COM 44 lies in the second family, and 44 - 41 gives /dev/ttyACM3.
            std::snprintf(name, 256, "%s%d", f.prefix, number - f.firstCom);
            break;
        }
    return 0;
}
