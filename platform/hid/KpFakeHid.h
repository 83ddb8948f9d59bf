// An in-process HID backend for tests: devices are added by path, answer the
// reports written to them through a script, and can be made to refuse opens,
// accept short writes or vanish. Every open handle of a device receives every
// input report of that device, as separate handles of one interface do.
#pragma once

#include "platform/hid/KpHid.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace kp::hid {

class FakeHidBackend final : public IHidBackend {
public:
    using Bytes = std::vector<uint8_t>;
    // The device's answer to one written report: the input reports it sends.
    // It runs under the backend's lock and must not call the backend.
    using Responder = std::function<std::vector<Bytes>(const Bytes& written)>;

    void addDevice(const std::string& path, Responder responder = {});
    // The device is unplugged: its handles read and write -1 from now on.
    void removeDevice(const std::string& path);
    // An input report arrives from the device.
    void push(const std::string& path, const Bytes& report);
    // Opens after the first `opens` of the path fail (-1: no limit).
    void setOpenLimit(const std::string& path, int opens);
    // Writes to the path accept at most `bytes` bytes (-1: all).
    void setWriteLimit(const std::string& path, int bytes);
    // The ids the device reports (all 0 unless set).
    void setAttributes(const std::string& path, const HidAttributes& ids);
    // The device vanishes right after the next `writes` writes (answers of
    // the last one are not delivered).
    void vanishAfterWrites(const std::string& path, int writes);
    // Reports written to the path so far, in order.
    std::vector<Bytes> written(const std::string& path) const;
    void clearWritten(const std::string& path);
    int openHandles(const std::string& path) const;

    std::vector<std::string> enumerate() override;
    bool attributes(const std::string& path, HidAttributes* out) override;
    int open(const std::string& path) override;
    int read(int handle, uint8_t* buffer, int capacity, int timeoutMs) override;
    int write(int handle, const uint8_t* data, int length) override;
    void close(int handle) override;

private:
    struct Device {
        Responder responder;
        bool present = true;
        int openLimit = -1;
        int opens = 0;
        int writeLimit = -1;
        int vanishAfter = -1;
        HidAttributes ids;
        std::vector<Bytes> written;
    };
    struct Handle {
        std::string path;
        std::deque<Bytes> queue;
    };
    void deliverLocked(const std::string& path, const Bytes& report);

    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::map<std::string, Device> m_devices;
    std::map<int, Handle> m_handles;
    int m_next = 1;
};

} // namespace kp::hid
