/*
 * Keeps the list of extra serial nodes and translates between a node's path and its COM number,
 * which follows from its index in that list. Text from the setting goes through parseExtraPortList
 * into setExtraSerialPorts, which filters it and replaces both shared lists under one mutex; the
 * lookups take the same mutex and hand out copies or numbers. Whether a node can be used is
 * checked apart from the list, by extraPortUsable, which touches no shared state.
 */
#include "service/device/ExtraPorts.h"

#include "service/device/DeviceLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kp::device {

namespace {

std::mutex g_lock;
std::vector<std::string> g_ports;
std::vector<std::string> g_leftOut; // listed past the eighth

// True when a terminal driver of the kernel owns the device number: the
// node can be opened as a serial port without touching another kind of
// device (opening some devices has effects of its own, a watchdog arms).
bool terminalDriverOwns(dev_t rdev) {
    std::FILE* f = std::fopen("/proc/tty/drivers", "r");
    if (!f)
        return false;
    const unsigned maj = major(rdev), min = minor(rdev);
    char line[256];
    bool owned = false;
    while (!owned && std::fgets(line, sizeof line, f)) {
        char name[64], node[64], range[64];
        unsigned m = 0;
        if (std::sscanf(line, "%63s %63s %u %63s", name, node, &m, range) != 4 || m != maj)
            continue;
        unsigned lo = 0, hi = 0;
        // The range column is a pair such as "64-67" or a single minor such as "0"; with one
        // number read, hi takes lo's value. Minor 65 falls within 64-67, while minor 70 does not
        // and the next line is tried.
        const int n = std::sscanf(range, "%u-%u", &lo, &hi);
        if (n == 1)
            hi = lo;
        owned = n >= 1 && min >= lo && min <= hi;
    }
    std::fclose(f);
    return owned;
}

} // namespace

std::vector<std::string> parseExtraPortList(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : text) {
        if (ch == ',' || ch == ';' || ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') {
            if (!cur.empty())
                out.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(ch);
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

int setExtraSerialPorts(const std::vector<std::string>& paths) {
    std::vector<std::string> kept, leftOut;
    for (const std::string& p : paths) {
        if (p.empty() || p[0] != '/' || p.size() > 255) {
            KP_DEVLOG(3, "extra port [%.255s] is no device node path, skipped", p.c_str());
            continue;
        }
        bool repeated = false;
        // Repeats are looked for before the limit is checked, so a second mention of a kept path
        // never lands in leftOut.
        for (const std::string& k : kept)
            repeated = repeated || k == p;
        if (repeated) {
            KP_DEVLOG(3, "extra port [%s] listed twice, skipped", p.c_str());
            continue;
        }
        if (int(kept.size()) >= kExtraPortMax) {
            KP_DEVLOG(3, "extra port [%s] past the %d allowed, skipped", p.c_str(), kExtraPortMax);
            leftOut.push_back(p);
            continue;
        }
        // The number comes from the count kept so far, so a skipped path uses none up: with a bad
        // second entry, the third path gets COM 82.
        KP_DEVLOG(6, "extra port COM%d is [%s]", kExtraPortFirstCom + int(kept.size()), p.c_str());
        kept.push_back(p);
    }
    std::lock_guard<std::mutex> lock(g_lock);
    g_ports = kept;
    g_leftOut = leftOut;
    return int(kept.size());
}

std::vector<std::string> extraSerialPorts() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_ports;
}

std::vector<std::string> extraSerialPortsLeftOut() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_leftOut;
}

bool extraPortName(int com, char* name) {
    const int k = com - kExtraPortFirstCom;
    if (!name || k < 0 || k >= kExtraPortMax)
        return false;
    std::lock_guard<std::mutex> lock(g_lock);
    if (k >= int(g_ports.size()))
        return false;
    // A kept path has at most 255 characters, so with its terminator it fits the 256 bytes.
    std::snprintf(name, 256, "%s", g_ports[size_t(k)].c_str());
    return true;
}

int extraPortNumber(const char* path) {
    if (!path || !*path)
        return 0;
    std::lock_guard<std::mutex> lock(g_lock);
    // Compares the text exactly; a link and its target count as different paths.
    for (size_t k = 0; k < g_ports.size(); ++k)
        if (g_ports[k] == path)
            return kExtraPortFirstCom + int(k);
    return 0;
}

bool extraPortUsable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        KP_DEVLOG(5, "extra port [%s] not present (%s), skipped", path.c_str(), std::strerror(errno));
        return false;
    }
    if (!S_ISCHR(st.st_mode)) {
        KP_DEVLOG(3, "extra port [%s] is no character device, skipped", path.c_str());
        return false;
    }
    if (!terminalDriverOwns(st.st_rdev)) {
        KP_DEVLOG(3, "extra port [%s] is no terminal, skipped", path.c_str());
        return false;
    }
    // Opened last, once the checks above have ruled out other kinds of device. O_NOCTTY keeps the
    // port from becoming the process's controlling terminal, and O_NONBLOCK keeps the open from
    // waiting for a carrier signal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        KP_DEVLOG(3, "extra port [%s] cannot be opened (%s), skipped", path.c_str(),
                     std::strerror(errno));
        return false;
    }
    const bool tty = ::isatty(fd) == 1;
    ::close(fd);
    if (!tty)
        KP_DEVLOG(3, "extra port [%s] is no terminal, skipped", path.c_str());
    return tty;
}

} // namespace kp::device
