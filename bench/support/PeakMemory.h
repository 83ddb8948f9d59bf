// The process's resident memory as the kernel reports it, for benchmarks
// that show how much a piece of work holds at its peak.
#pragma once

#include <malloc.h>

#include <fstream>
#include <string>

namespace kpbench {

// A "Vm...:" line of /proc/self/status in MB; 0 where it is missing.
inline double statusMegabytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ':';
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

// The resident high-water mark since the last reset, and the resident size now.
inline double peakMegabytes() { return statusMegabytes("VmHWM"); }
inline double residentMegabytes() { return statusMegabytes("VmRSS"); }

// Starts a new high-water mark. `trimHeap` first hands the heap pages that
// earlier work left free back to the system, so that the mark counts only
// what the following work holds.
inline void resetPeak(bool trimHeap) {
    if (trimHeap) malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace kpbench
