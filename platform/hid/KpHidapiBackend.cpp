// The hidapi backend (hidraw): handles are small numbers mapped to hidapi
// devices under one lock; reads and writes run outside the lock.
#include "platform/hid/KpHid.h"

#include <hidapi/hidapi.h>

#include <map>
#include <mutex>

namespace kp::hid {

namespace {

class HidapiBackend final : public IHidBackend {
public:
    // When hid_init fails, m_ok stays false: enumerate answers an empty list, attributes false and
    // open -1, and the destructor skips hid_exit.
    HidapiBackend() { m_ok = hid_init() == 0; }
    ~HidapiBackend() override {
        std::lock_guard<std::mutex> lock(m_lock);
        // The devices have to be closed before hid_exit, which frees the library's own state.
        for (auto& [h, d] : m_devices)
            hid_close(d);
        m_devices.clear();
        if (m_ok)
            hid_exit();
    }

    std::vector<std::string> enumerate() override {
        std::vector<std::string> out;
        if (!m_ok)
            return out;
        hid_device_info* list = hid_enumerate(0, 0);
        // hidapi's own path becomes the node at the end of the interface path, which attributes
        // and open cut out again with nodeOfPath.
        for (hid_device_info* d = list; d; d = d->next)
            if (d->path)
                out.push_back(interfacePath(d->vendor_id, d->product_id, d->interface_number, d->path));
        hid_free_enumeration(list);
        return out;
    }

    bool attributes(const std::string& path, HidAttributes* out) override {
        if (!m_ok || !out)
            return false;
        const std::string node = nodeOfPath(path);
        bool found = false;
        hid_device_info* list = hid_enumerate(0, 0);
        // Only the node is compared; the ids written in the path play no part, and the device is
        // not opened.
        for (hid_device_info* d = list; d && !found; d = d->next)
            if (d->path && node == d->path) {
                *out = HidAttributes{d->vendor_id, d->product_id, d->release_number};
                found = true;
            }
        hid_free_enumeration(list);
        return found;
    }

    int open(const std::string& path) override {
        if (!m_ok)
            return -1;
        hid_device* d = hid_open_path(nodeOfPath(path).c_str());
        if (!d)
            return -1;
        // Taken only after the device is open, so a slow open does not hold up calls on other
        // handles.
        std::lock_guard<std::mutex> lock(m_lock);
        // Numbers count up from 1 and are not handed out again, so a closed handle is not mistaken
        // for a newer device.
        const int h = m_next++;
        m_devices[h] = d;
        return h;
    }

    int read(int handle, uint8_t* buffer, int capacity, int timeoutMs) override {
        hid_device* d = find(handle);
        if (!d || !buffer || capacity <= 0)
            return -1;
        return hid_read_timeout(d, buffer, size_t(capacity), timeoutMs);
    }

    int write(int handle, const uint8_t* data, int length) override {
        hid_device* d = find(handle);
        if (!d || !data || length <= 0)
            return -1;
        return hid_write(d, data, size_t(length));
    }

    void close(int handle) override {
        hid_device* d = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            auto it = m_devices.find(handle);
            if (it == m_devices.end())
                return;
            // The entry leaves the map under the lock, so of two closes of one handle only the
            // first reaches hid_close.
            d = it->second;
            m_devices.erase(it);
        }
        hid_close(d);
    }

private:
    hid_device* find(int handle) {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_devices.find(handle);
        return it == m_devices.end() ? nullptr : it->second;
    }

    bool m_ok = false;
    std::mutex m_lock;
    std::map<int, hid_device*> m_devices;
    int m_next = 1;
};

} // namespace

std::unique_ptr<IHidBackend> makeHidapiBackend() {
    return std::make_unique<HidapiBackend>();
}

} // namespace kp::hid
