// Interrupt transfers over libusb-1.0. The board is the first device of the
// IR boards' vendor whose first interface has an interrupt IN and OUT
// endpoint; the kernel's driver is detached while the service holds it.
#include "platform/intrel/Intrel.h"

#include <libusb.h>

#include <mutex>

namespace {

constexpr uint16_t kVendor = 0x04D8;
constexpr int kInterface = 0;
// The transfers run with g_lock held, so this wait also bounds how long an idle read keeps a write
// or close waiting.
constexpr unsigned kReadWaitMs = 10;
constexpr unsigned kWriteWaitMs = 500;

std::mutex g_lock;
// Created by the first usb_open and kept across closes, so later opens use it again.
libusb_context* g_context = nullptr;
libusb_device_handle* g_handle = nullptr;
// Set together with g_handle and used only while it is not null.
uint8_t g_in = 0, g_out = 0;

// The interrupt endpoints of the device's first interface.
bool findEndpoints(libusb_device* device, uint8_t* in, uint8_t* out) {
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != 0 || !config)
        return false;
    *in = *out = 0;
    if (config->bNumInterfaces > kInterface && config->interface[kInterface].num_altsetting > 0) {
        const libusb_interface_descriptor& alt = config->interface[kInterface].altsetting[0];
        for (int i = 0; i < alt.bNumEndpoints; ++i) {
            const libusb_endpoint_descriptor& e = alt.endpoint[i];
            if ((e.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_INTERRUPT)
                continue;
            // The top bit of the address gives the direction: 0x81 is IN, 0x01 is OUT. The first
            // endpoint found each way is kept.
            if (e.bEndpointAddress & LIBUSB_ENDPOINT_IN)
                *in = *in ? *in : e.bEndpointAddress;
            else
                *out = *out ? *out : e.bEndpointAddress;
        }
    }
    libusb_free_config_descriptor(config);
    return *in != 0 && *out != 0;
}

// The caller holds g_lock. usb_open calls this and not usb_close, which would lock the same mutex
// again.
void closeLocked() {
    if (g_handle) {
        libusb_release_interface(g_handle, kInterface);
        libusb_close(g_handle);
        g_handle = nullptr;
    }
}

} // namespace

int usb_open() {
    std::lock_guard<std::mutex> lock(g_lock);
    // An open while a device is held lets go of it first and searches again.
    closeLocked();
    if (!g_context && libusb_init(&g_context) != 0) {
        g_context = nullptr;
        return -1;
    }
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(g_context, &list);
    if (n < 0)
        return -1;
    for (ssize_t i = 0; i < n && !g_handle; ++i) {
        libusb_device_descriptor d{};
        uint8_t in = 0, out = 0;
        if (libusb_get_device_descriptor(list[i], &d) != 0 || d.idVendor != kVendor ||
            !findEndpoints(list[i], &in, &out))
            continue;
        libusb_device_handle* h = nullptr;
        // A device that cannot be opened or claimed is passed over, and the search goes on with
        // the next.
        if (libusb_open(list[i], &h) != 0)
            continue;
        // Has to precede the claim, since libusb detaches the kernel's driver while claiming;
        // releasing the interface attaches it again.
        libusb_set_auto_detach_kernel_driver(h, 1);
        if (libusb_claim_interface(h, kInterface) != 0) {
            libusb_close(h);
            continue;
        }
        g_handle = h;
        g_in = in;
        g_out = out;
    }
    // Drops the list's references to the devices; the open handle keeps its own.
    libusb_free_device_list(list, 1);
    return g_handle ? 0 : -1;
}

int usb_interrupt_read(char* buffer, int length) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_handle || !buffer || length <= 0)
        return -1;
    int got = 0;
    const int r = libusb_interrupt_transfer(g_handle, g_in, reinterpret_cast<unsigned char*>(buffer), length, &got,
                                            kReadWaitMs);
    // A timeout may still have delivered bytes: 5 received before it answer 5. An empty transfer
    // answers -1, like no transfer.
    return (r == 0 || r == LIBUSB_ERROR_TIMEOUT) && got > 0 ? got : -1;
}

int usb_interrupt_write(char* buffer, int length) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_handle || !buffer || length <= 0)
        return 0;
    int sent = 0;
    const int r = libusb_interrupt_transfer(g_handle, g_out, reinterpret_cast<unsigned char*>(buffer), length, &sent,
                                            kWriteWaitMs);
    // Unlike a read, a write that times out answers 0 even if part of it was sent.
    return r == 0 ? sent : 0;
}

int usb_close() {
    std::lock_guard<std::mutex> lock(g_lock);
    closeLocked();
    return 0;
}
