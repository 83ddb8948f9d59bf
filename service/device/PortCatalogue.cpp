#include "service/device/PortCatalogue.h"

#include "service/device/COM.h"
#include "service/device/DeviceLog.h"
#include "service/device/DeviceScan.h"

#include <libudev.h>

#include <algorithm>
#include <memory>

namespace kp::device {

std::string friendlyPortName(const std::string& driver, const std::string& model, int com) {
    if (com <= 0)
        return {};
    std::string base;
    if (driver == "cp210x")
        base = "Silicon Labs CP210x USB to UART Bridge";
    else if (driver == "pl2303")
        base = "Prolific USB-to-Serial Comm Port";
    else if (driver == "ch341" || driver == "ch341-uart")
        base = "USB-SERIAL CH341";
    else if (driver == "ftdi_sio")
        base = "USB Serial Port";
    else
        base = model.empty() ? (driver.empty() ? std::string("Serial Port") : driver) : model;
    return base + " (COM" + std::to_string(com) + ")";
}

int friendlyNamePort(const std::string& friendly, int manufacture) {
    const size_t com = friendly.find("COM");
    if (com == std::string::npos)
        return 0;
    const bool bridge = friendly.find("CP210") != std::string::npos || friendly.find("Proli") != std::string::npos ||
                        friendly.find("CH341") != std::string::npos ||
                        (manufacture == 10 && friendly.find("USB Serial Port") != std::string::npos);
    if (!bridge)
        return 0;
    long number = 0;
    int digits = 0;
    for (size_t i = com + 3; i < friendly.size() && friendly[i] != ')'; ++i) {
        if (friendly[i] < '0' || friendly[i] > '9')
            continue;
        if (number > 100000)
            return -1; // no port has a number this long
        number = number * 10 + (friendly[i] - '0');
        ++digits;
    }
    return digits == 0 || number <= 0 ? -1 : int(number);
}

namespace {

struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};

std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

} // namespace

std::vector<SerialPortEntry> udevSerialPorts() {
    std::vector<SerialPortEntry> out;
    std::unique_ptr<udev, UdevDeleter> u(udev_new());
    if (!u) {
        KP_DEVLOG(3, "udev_new failed");
        return out;
    }
    std::unique_ptr<udev_enumerate, UdevDeleter> e(udev_enumerate_new(u.get()));
    if (!e || udev_enumerate_add_match_subsystem(e.get(), "tty") < 0 || udev_enumerate_scan_devices(e.get()) < 0) {
        KP_DEVLOG(3, "tty enumeration failed");
        return out;
    }
    for (udev_list_entry* it = udev_enumerate_get_list_entry(e.get()); it; it = udev_list_entry_get_next(it)) {
        std::unique_ptr<udev_device, UdevDeleter> d(udev_device_new_from_syspath(u.get(), udev_list_entry_get_name(it)));
        if (!d)
            continue;
        const std::string node = text(udev_device_get_devnode(d.get()));
        const int com = COM_NumberForDeviceNode(node.c_str());
        if (node.empty() || com <= 0)
            continue;
        // The bridge's driver: the usb-serial port (ttyUSB) or the USB
        // interface (ttyACM) above the tty device.
        std::string driver;
        for (udev_device* p = udev_device_get_parent(d.get()); p && driver.empty(); p = udev_device_get_parent(p))
            driver = text(udev_device_get_driver(p));
        std::string model = text(udev_device_get_property_value(d.get(), "ID_MODEL_FROM_DATABASE"));
        if (model.empty())
            model = text(udev_device_get_property_value(d.get(), "ID_MODEL"));
        out.push_back({com, node, driver, friendlyPortName(driver, model, com)});
    }
    std::sort(out.begin(), out.end(), [](const SerialPortEntry& a, const SerialPortEntry& b) { return a.com < b.com; });
    return out;
}

} // namespace kp::device
