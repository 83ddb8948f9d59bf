/*
 * Plays HID devices in memory: reports are queued for open handles and writes are recorded for
 * later inspection. Devices are kept by path and handles by number, and a handle finds its device
 * through the path at each read and write. Reports reach the queues through push or as a
 * responder's answers to a write, and read takes them out. One mutex guards all of this, and a
 * condition variable wakes waiting readers when a report, a removal or a close may concern them.
 */
#include "platform/hid/KpFakeHid.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace kp::hid {

// Replaces the whole entry, so the limits, the write record and the open count start afresh;
// limits have to be set after this call. Handles already open on the path are kept and work with
// the new device.
void FakeHidBackend::addDevice(const std::string& path, Responder responder) {
    std::lock_guard<std::mutex> lock(m_lock);
    Device& d = m_devices[path];
    d = Device{};
    d.responder = std::move(responder);
}

// The device is marked absent instead of erased, so what was written to it can still be asked for.
// Waiting readers are woken to find it gone.
void FakeHidBackend::removeDevice(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_devices.find(path);
    if (it != m_devices.end())
        it->second.present = false;
    m_arrived.notify_all();
}

void FakeHidBackend::push(const std::string& path, const Bytes& report) {
    std::lock_guard<std::mutex> lock(m_lock);
    deliverLocked(path, report);
}

// The caller must hold m_lock. Each handle open on the path gets its own copy; with none open the
// report is lost.
void FakeHidBackend::deliverLocked(const std::string& path, const Bytes& report) {
    for (auto& [h, handle] : m_handles)
        if (handle.path == path)
            handle.queue.push_back(report);
    m_arrived.notify_all();
}

void FakeHidBackend::setOpenLimit(const std::string& path, int opens) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_devices[path].openLimit = opens;
}

void FakeHidBackend::setWriteLimit(const std::string& path, int bytes) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_devices[path].writeLimit = bytes;
}

void FakeHidBackend::setAttributes(const std::string& path, const HidAttributes& ids) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_devices[path].ids = ids;
}

bool FakeHidBackend::attributes(const std::string& path, HidAttributes* out) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_devices.find(path);
    if (it == m_devices.end() || !it->second.present || !out)
        return false;
    *out = it->second.ids;
    return true;
}

// The count includes the write that triggers it: with 3, the third write is still recorded and
// then the device is gone. Zero or less never triggers.
void FakeHidBackend::vanishAfterWrites(const std::string& path, int writes) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_devices[path].vanishAfter = writes;
}

std::vector<FakeHidBackend::Bytes> FakeHidBackend::written(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_devices.find(path);
    return it == m_devices.end() ? std::vector<Bytes>{} : it->second.written;
}

void FakeHidBackend::clearWritten(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_devices.find(path);
    if (it != m_devices.end())
        it->second.written.clear();
}

int FakeHidBackend::openHandles(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_lock);
    return int(std::count_if(m_handles.begin(), m_handles.end(),
                             [&](const auto& h) { return h.second.path == path; }));
}

std::vector<std::string> FakeHidBackend::enumerate() {
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::string> out;
    for (const auto& [path, d] : m_devices)
        if (d.present)
            out.push_back(path);
    return out;
}

int FakeHidBackend::open(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_devices.find(path);
    if (it == m_devices.end() || !it->second.present)
        return -1;
    Device& d = it->second;
    // The limit counts opens since the device was added, not handles open now: with a limit of 2
    // the third open fails even if both others were closed. A negative limit means none.
    if (d.openLimit >= 0 && d.opens >= d.openLimit)
        return -1;
    ++d.opens;
    // Numbers are not given out again after a close, so an old handle cannot reach a newer one's
    // queue.
    const int h = m_next++;
    m_handles[h].path = path;
    return h;
}

// Returns the bytes copied, 0 on timeout and -1 when the handle or device is gone or the buffer is
// unusable. The deadline is fixed once, so wake-ups meant for other handles do not lengthen the
// wait.
int FakeHidBackend::read(int handle, uint8_t* buffer, int capacity, int timeoutMs) {
    std::unique_lock<std::mutex> lock(m_lock);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
    for (;;) {
        // Both lookups are repeated each round: the wait gives up the lock, and a close meanwhile
        // would leave an old iterator dangling. The device is checked before the queue, so nothing
        // queued is delivered after a removal.
        auto it = m_handles.find(handle);
        if (it == m_handles.end() || !buffer || capacity <= 0)
            return -1;
        auto dev = m_devices.find(it->second.path);
        if (dev == m_devices.end() || !dev->second.present)
            return -1;
        if (!it->second.queue.empty()) {
            Bytes r = std::move(it->second.queue.front());
            it->second.queue.pop_front();
            // One read consumes one report: 64 bytes read into a buffer of 16 give 16, and the
            // rest is dropped.
            const int n = std::min<int>(capacity, int(r.size()));
            if (n > 0)
                std::memcpy(buffer, r.data(), size_t(n));
            return n;
        }
        // A report may arrive just as the time runs out, so the queue is looked at once more; if
        // it holds something, the next round returns it.
        if (m_arrived.wait_until(lock, until) == std::cv_status::timeout) {
            auto again = m_handles.find(handle);
            if (again == m_handles.end() || again->second.queue.empty())
                return 0;
        }
    }
}

int FakeHidBackend::write(int handle, const uint8_t* data, int length) {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_handles.find(handle);
    if (it == m_handles.end() || !data || length <= 0)
        return -1;
    const std::string path = it->second.path;
    auto dev = m_devices.find(path);
    if (dev == m_devices.end() || !dev->second.present)
        return -1;
    Device& d = dev->second;
    // With a limit of 10, a write of 64 bytes returns 10, yet all 64 are recorded.
    const int n = d.writeLimit >= 0 ? std::min(length, d.writeLimit) : length;
    Bytes report(data, data + length);
    d.written.push_back(report);
    // The write that makes the device vanish returns its count as usual but gets no answer from
    // the responder.
    if (d.vanishAfter > 0 && --d.vanishAfter == 0) {
        d.present = false;
        m_arrived.notify_all();
        return n;
    }
    // A short write is not answered. The responder runs with m_lock held, so it must return its
    // answers and not call back into this object, which would deadlock.
    if (n == length && d.responder)
        for (const Bytes& answer : d.responder(report))
            deliverLocked(path, answer);
    return n;
}

// Wakes the readers so that one waiting on this handle finds it missing and returns -1. Closing an
// unknown handle does nothing.
void FakeHidBackend::close(int handle) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_handles.erase(handle);
    m_arrived.notify_all();
}

} // namespace kp::hid
