// HID interfaces as the board layers use them: a list of device interface
// paths, an open by path, report-sized reads with a time limit, synchronous
// report writes and a close.
//
// Interface paths have the form "hid#vid_VVVV&pid_PPPP&mi_II#<node>" (four
// lower-case hexadecimal digits each, two decimal digits for the interface),
// so that the board layers can tell a board's interface from its path; <node>
// is what the backend opens (the hidraw node for the real backend).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kp::hid {

// The ids a HID device reports of itself.
struct HidAttributes {
    uint16_t vendor = 0;
    uint16_t product = 0;
    uint16_t version = 0; // release number
};

class IHidBackend {
public:
    virtual ~IHidBackend() = default;
    // Interface paths of the HID devices present now.
    virtual std::vector<std::string> enumerate() = 0;
    // The ids of the device at a path; false when there is no such device.
    virtual bool attributes(const std::string& path, HidAttributes* out) = 0;
    // Opens the interface of a path; a handle above 0, or -1.
    virtual int open(const std::string& path) = 0;
    // Waits at most timeoutMs for one input report: its length (at most
    // capacity bytes are stored), 0 when none came, -1 when the device is gone
    // or the handle is not open.
    virtual int read(int handle, uint8_t* buffer, int capacity, int timeoutMs) = 0;
    // Writes one output report (first byte: the report number); the bytes
    // accepted, or -1.
    virtual int write(int handle, const uint8_t* data, int length) = 0;
    virtual void close(int handle) = 0;
};

// The backend in use: the hidapi backend unless one was installed.
IHidBackend& hidBackend();
// Installs a backend (null restores the hidapi one). The caller keeps it alive.
void setHidBackend(IHidBackend* backend);

// The real backend over hidapi (hidraw).
std::unique_ptr<IHidBackend> makeHidapiBackend();

// The interface path of a device from its ids and node.
std::string interfacePath(uint16_t vendor, uint16_t product, int interfaceNumber, const std::string& node);
// The node part of an interface path (the path itself when it has no '#').
std::string nodeOfPath(const std::string& path);

} // namespace kp::hid
