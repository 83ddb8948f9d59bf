// A test build of the IR USB transfer library: it plays a recorded board.
// Beside the library file lie "intrel-script.txt" (first line "open <result>",
// then one line per interrupt read: eight hex bytes, "-" for a read that
// brings nothing, or "wait <ms>" for one that brings nothing after a wait) and, written by it, "intrel-writes.txt" (one line per write)
// and "intrel-script.pos" (the next line to play, kept across loads).
// A read past the script's end waits 1 ms and brings nothing.
#include "platform/intrel/Intrel.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex g_lock;

std::string folder() {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&folder), &info);
    std::string path = info.dli_fname ? info.dli_fname : "";
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::vector<std::string> scriptLines() {
    std::ifstream in(folder() + "/intrel-script.txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

size_t position() {
    std::ifstream in(folder() + "/intrel-script.pos");
    size_t p = 1;
    in >> p;
    return p < 1 ? 1 : p;
}

void setPosition(size_t p) {
    std::ofstream(folder() + "/intrel-script.pos") << p;
}

} // namespace

int usb_open() {
    std::lock_guard<std::mutex> lock(g_lock);
    const std::vector<std::string> lines = scriptLines();
    int result = -1;
    if (!lines.empty())
        std::sscanf(lines[0].c_str(), "open %d", &result);
    return result;
}

int usb_interrupt_read(char* buffer, int length) {
    std::unique_lock<std::mutex> lock(g_lock);
    const std::vector<std::string> lines = scriptLines();
    const size_t p = position();
    if (p >= lines.size()) {
        lock.unlock();
        // A board with nothing more to say: the read waits a moment, as a real one does.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return -1;
    }
    setPosition(p + 1);
    if (lines[p] == "-")
        return -1;
    int waitMs = 0;
    if (std::sscanf(lines[p].c_str(), "wait %d", &waitMs) == 1) {
        lock.unlock();
        // The script's silence of the board: the pause is what is played.
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        return -1;
    }
    std::istringstream in(lines[p]);
    int n = 0;
    for (unsigned v = 0; n < length && (in >> std::hex >> v); ++n)
        buffer[n] = char(v);
    return n;
}

int usb_interrupt_write(char* buffer, int length) {
    std::lock_guard<std::mutex> lock(g_lock);
    std::ofstream out(folder() + "/intrel-writes.txt", std::ios::app);
    for (int i = 0; i < length; ++i) {
        char t[4];
        std::snprintf(t, sizeof t, "%02x", unsigned(uint8_t(buffer[i])));
        out << (i ? " " : "") << t;
    }
    out << "\n";
    return length;
}

#ifndef INTREL_WITHOUT_CLOSE
int usb_close() {
    return 0;
}
#endif
