/*
 * Picks the backend in use on each hidBackend() call, an installed one before hidapi, and builds
 * and splits the interface paths that name a device.
 */
#include "platform/hid/KpHid.h"

#include <atomic>
#include <cstdio>

namespace kp::hid {

namespace {

std::atomic<IHidBackend*> g_installed{nullptr};

IHidBackend& realBackend() {
    // Built on the first call that finds no installed backend; hidapi is not started before.
    static std::unique_ptr<IHidBackend> real = makeHidapiBackend();
    return *real;
}

} // namespace

IHidBackend& hidBackend() {
    IHidBackend* b = g_installed.load();
    return b ? *b : realBackend();
}

void setHidBackend(IHidBackend* backend) {
    g_installed.store(backend);
}

std::string interfacePath(uint16_t vendor, uint16_t product, int interfaceNumber, const std::string& node) {
    char head[64];
    // Outside 0 to 99 the mi_ part is left out.
    if (interfaceNumber >= 0 && interfaceNumber < 100)
        std::snprintf(head, sizeof head, "hid#vid_%04x&pid_%04x&mi_%02d#", vendor, product, interfaceNumber);
    else
        std::snprintf(head, sizeof head, "hid#vid_%04x&pid_%04x#", vendor, product);
    return head + node;
}

std::string nodeOfPath(const std::string& path) {
    const auto hash = path.rfind('#');
    return hash == std::string::npos ? path : path.substr(hash + 1);
}

} // namespace kp::hid
