/*
 * Drives IR boards over USB in two separate ways. USBDevice loads a vendor library at run time,
 * resolves four functions from it and builds a write-then-poll command exchange on them: OpenUSB()
 * has to succeed before SendCmd() lets a command out, and command() then reads until an answer
 * matches or time runs out. LIBUSBDevice opens, configures and claims a bulk device through
 * whichever UsbBulkBackend is installed, by default one on libusb-1.0. The installed backend and
 * the libusb context are shared by the whole process, while handles and library pointers belong to
 * single objects.
 */
#include "service/device/USBDevice.h"

#include "platform/win/KpModuleLoader.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/pen/ServiceLog.h"

#include <libusb-1.0/libusb.h>

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <mutex>

using namespace kp::device;

// Mangled C++ names: the suffix v stands for no parameters, Pci for (char*, int). The return type
// is not part of such a name, so dlsym() finding a symbol does not prove that OpenFn, TransferFn
// and CloseFn match it.
const char* const USBDevice::kOpenSymbol = "_Z8usb_openv";
const char* const USBDevice::kReadSymbol = "_Z18usb_interrupt_readPci";
const char* const USBDevice::kWriteSymbol = "_Z19usb_interrupt_writePci";
const char* const USBDevice::kCloseSymbol = "_Z9usb_closev";

namespace {

constexpr int kCommandWaitMs = 1000;
constexpr int kUnloadPauseMs = 500;

// Accepts a command code plain, with bit 7 set, or with bits 7 and 6 set: for 0x15 these are 0x15,
// 0x95 and 0xD5.
bool oneOf(uint8_t b, uint8_t code) {
    return b == code || b == uint8_t(code | 0x80) || b == uint8_t(code | 0xC0);
}

} // namespace

USBDevice::USBDevice() = default;

USBDevice::~USBDevice() {
    CloseUSB();
}

// Puts the object back to its unloaded state and may be called at any time, also twice. The
// library's close has to run before dlclose(), because its code may be unmapped afterwards.
void USBDevice::unload() {
    if (m_open) {
        // Tested on its own because OpenUSB() can leave a partly resolved library behind, with
        // m_open found and m_close missing.
        if (m_close)
            m_close();
        deviceClock().sleepMs(kUnloadPauseMs);
    }
    // Every object holds a load of its own, undone by its own unload.
    if (m_library)
        ::dlclose(m_library);
    // The function pointers lead into the library just released. Cleared, they make ReadUSB() and
    // WriteUSB() refuse instead of jumping there.
    m_library = nullptr;
    m_opened = 0;
    m_open = nullptr;
    m_read = nullptr;
    m_write = nullptr;
    m_close = nullptr;
}

int USBDevice::OpenUSB(const char* name) {
    (void)name;
    // Reopening starts from nothing: an earlier library is closed and released first, which costs
    // the unload pause if it had been resolved.
    unload();
    const QString path = kp::win::mapLibraryName(ServiceAppDir() + QStringLiteral("/Intrel.dll"));
    const QByteArray shown = path.toUtf8();
    // RTLD_NOW resolves the library's own dependencies here, so a missing function shows up as a
    // load failure and not in the middle of a transfer. RTLD_LOCAL keeps its exports out of the
    // symbol lookup of other libraries.
    m_library = ::dlopen(shown.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        // Fetched before anything else, since dlerror() reports the latest dl failure and clears
        // it.
        const char* why = ::dlerror();
        KP_DEVLOG_AS("USBDevice::OpenUSB", 3, "load (%s) failed", shown.constData());
        KP_DEVLOG_AS("USBDevice::OpenUSB", 6, "%s", why ? why : "");
        return -1;
    }
    KP_DEVLOG_AS("USBDevice::OpenUSB", 6, "load (%s) success", shown.constData());
    m_open = reinterpret_cast<OpenFn>(::dlsym(m_library, kOpenSymbol));
    m_read = reinterpret_cast<TransferFn>(::dlsym(m_library, kReadSymbol));
    m_write = reinterpret_cast<TransferFn>(::dlsym(m_library, kWriteSymbol));
    m_close = reinterpret_cast<CloseFn>(::dlsym(m_library, kCloseSymbol));
    if (!m_open || !m_read || !m_write || !m_close) {
        KP_DEVLOG_AS("USBDevice::OpenUSB", 3, "(%s) lacks a function: open %d, read %d, write %d, close %d",
                     shown.constData(), m_open != nullptr, m_read != nullptr, m_write != nullptr,
                     m_close != nullptr);
        return 0;
    }
    // The library's open answers 0 for success, the reverse of this method's own result. m_opened
    // is set after that answer alone, and it is what SendCmd() checks.
    const int r = m_open();
    KP_DEVLOG_AS("USBDevice::OpenUSB", 6, "open 04d8 return (%d)", r);
    if (r != 0)
        return 0;
    m_opened = 1;
    return 1;
}

int USBDevice::CloseUSB() {
    unload();
    return 1;
}

int USBDevice::ReadUSB(uint8_t* buffer, int length) {
    if (!m_read || !buffer || length <= 0)
        return -1;
    return m_read(reinterpret_cast<char*>(buffer), length);
}

// Refuses with 0, where ReadUSB() uses -1, because SendCmd() takes 0 as a failed write.
int USBDevice::WriteUSB(uint8_t* buffer, int length) {
    if (!m_write || !buffer || length <= 0)
        return 0;
    return m_write(reinterpret_cast<char*>(buffer), length);
}

bool USBDevice::SendCmd(const char* tag, const uint8_t command[4]) {
    if (m_opened != 1) {
        KP_DEVLOG_AS("USBDevice::SendCmd", 3, "[USBDevice::SendCmd]IsOpenUSB failed");
        (void)tag;
        return false;
    }
    // The library takes a non-const char*, so the constant command bytes are copied into a local
    // buffer; 4 of its 32 bytes are sent.
    uint8_t buffer[32] = {};
    std::memcpy(buffer, command, 4);
    const int r = WriteUSB(buffer, 4);
    KP_DEVLOG_AS("USBDevice::SendCmd", 6, "[USBDevice::SendCmd]write %d bytes(%02x,%02x,%02x,%02x) to device", r,
                 buffer[0], buffer[1], buffer[2], buffer[3]);
    if (r == 0) {
        KP_DEVLOG_AS("USBDevice::SendCmd", 6, "[USBDevice::SendCmd]write failed, get (%d)", r);
        return false;
    }
    KP_DEVLOG_AS("USBDevice::SendCmd", 6, "[USBDevice::SendCmd]write OK, return (%d)", r);
    return true;
}

// Sends the command once, then keeps reading. Answers that `good` rejects are dropped, so a late
// reply to an earlier command does not end the wait. `good` may also store data from the answer it
// accepts.
template <class Good>
int USBDevice::command(const char* tag, const uint8_t bytes[4], int level, Good&& good) {
    KP_DEVLOG_AS(tag, level, "[%s]Begin", tag);
    if (!SendCmd(tag, bytes)) {
        KP_DEVLOG_AS(tag, 3, "[%s]send cmd failed.", tag);
        return 1;
    }
    IDeviceClock& clock = deviceClock();
    const int32_t begin = clock.nowMs();
    // The time is checked before a read, not during it: a read started 1000 ms after begin still
    // runs to its end, one due at 1001 ms is not started.
    while (elapsedBetween(begin, clock.nowMs()) <= kCommandWaitMs) {
        // Zeroed on each pass, so bytes of a rejected answer cannot complete a shorter one that
        // follows.
        uint8_t a[8] = {};
        const int n = ReadUSB(a, 8);
        KP_DEVLOG_AS(tag, level, "[%s]from device read(%02x,%02x,%02x,%02x,%02x,%02x,%02x,%02x) %d bytes", tag, a[0],
                     a[1], a[2], a[3], a[4], a[5], a[6], a[7], n);
        // Only bytes the library delivered count as an answer.
        if (n >= 3 && good(a))
            return 0;
    }
    KP_DEVLOG_AS(tag, 3, "[%s]waiting too long, give in to it.", tag);
    return 1;
}

int USBDevice::CMD_Stop() {
    // The fourth byte is the low byte of the sum of the first three: 0x15 + 0xFF + 0xFF = 0x213,
    // so 0x13. The other three commands add up the same way.
    static const uint8_t c[4] = {0x15, 0xFF, 0xFF, 0x13};
    return command("USBDevice::CMD_Stop", c, 6,
                   [](const uint8_t* a) { return a[0] == 0xFF && oneOf(a[1], 0x15) && a[2] == 0x20; });
}

// The record is written when an answer is accepted; after a timeout or failed send it keeps its
// old contents.
int USBDevice::CMD_GetVer(CONNECTINFO* record) {
    if (!record) {
        KP_DEVLOG_AS("USBDevice::CMD_GetVer", 3, "[USBDevice::CMD_GetVer]invalid parameter.");
        return 1;
    }
    static const uint8_t c[4] = {0x17, 0xFF, 0xFF, 0x15};
    return command("USBDevice::CMD_GetVer", c, 0, [record](const uint8_t* a) {
        if (a[0] != 0xFF || !oneOf(a[1], 0x17))
            return false;
        // High byte first: 0x01, 0x02 gives 258. The same two bytes are also the first two of the
        // six copied to firmwareVersion.
        record->subType = a[2] * 256 + a[3];
        std::memcpy(record->firmwareVersion, a + 2, 6);
        return true;
    });
}

int USBDevice::CMD_Detect() {
    static const uint8_t c[4] = {0x10, 0xFF, 0xFF, 0x0E};
    return command("USBDevice::CMD_Detect", c, 6, [](const uint8_t* a) {
        if (!((a[0] == 0xFF && a[1] == 0x10) || a[2] == 0x20))
            return false;
        // Both counts go to the log and nowhere else, high byte first: 0x01, 0x2C prints 300.
        KP_DEVLOG_AS("USBDevice::CMD_Detect", 6,
                     "[USBDevice::CMD_Detect]g_nIRUSBReadXCount[%d], g_nIRUSBReadYCount[%d].", a[3] * 256 + a[4],
                     a[5] * 256 + a[6]);
        return true;
    });
}

int USBDevice::CMD_Start() {
    static const uint8_t c[4] = {0x16, 0xFF, 0xFF, 0x14};
    return command("USBDevice::CMD_Start", c, 6,
                   [](const uint8_t* a) { return a[0] == 0xFF && oneOf(a[1], 0x16) && a[2] == 0x20; });
}

// ---- bulk transport ---------------------------------------------------------

namespace {

// libusb-1.0 with one context for the process.
class LibusbBackend final : public UsbBulkBackend {
public:
    // Tries the first device with matching ids and no further one, even if it cannot be opened.
    // *result has a meaning only when the returned handle is null.
    void* Open(uint16_t vendor, uint16_t product, int* result, std::string* error) override {
        if (!context(error)) {
            *result = -6;
            return nullptr;
        }
        libusb_device** list = nullptr;
        const ssize_t n = libusb_get_device_list(m_context, &list);
        if (n < 0) {
            *error = libusb_strerror(int(n));
            *result = -6;
            return nullptr;
        }
        libusb_device_handle* handle = nullptr;
        *result = -6;
        for (ssize_t i = 0; i < n; ++i) {
            libusb_device_descriptor d{};
            if (libusb_get_device_descriptor(list[i], &d) != 0 || d.idVendor != vendor || d.idProduct != product)
                continue;
            const int r = libusb_open(list[i], &handle);
            if (r != 0) {
                *error = libusb_strerror(r);
                *result = -3;
                handle = nullptr;
            }
            break;
        }
        // Drops the list's references to the devices. An opened handle holds a reference of its
        // own, so it outlives the list.
        libusb_free_device_list(list, 1);
        // Lets libusb detach a kernel driver when the interface is claimed and attach it again on
        // release.
        if (handle)
            libusb_set_auto_detach_kernel_driver(handle, 1);
        return handle;
    }
    int SetConfiguration(void* h, int configuration) override {
        return libusb_set_configuration(static_cast<libusb_device_handle*>(h), configuration);
    }
    int ClaimInterface(void* h, int interface) override {
        return libusb_claim_interface(static_cast<libusb_device_handle*>(h), interface);
    }
    int ReleaseInterface(void* h, int interface) override {
        return libusb_release_interface(static_cast<libusb_device_handle*>(h), interface);
    }
    void Close(void* h) override { libusb_close(static_cast<libusb_device_handle*>(h)); }
    int BulkRead(void* h, uint8_t endpoint, uint8_t* buffer, int length, int timeoutMs) override {
        int transferred = 0;
        const int r = libusb_bulk_transfer(static_cast<libusb_device_handle*>(h), endpoint, buffer, length,
                                           &transferred, unsigned(timeoutMs));
        // A timeout that still moved data counts as a short read: 512 bytes before the timeout
        // return 512, none return the negative error.
        return r == 0 || (r == LIBUSB_ERROR_TIMEOUT && transferred > 0) ? transferred : r;
    }
    std::string ErrorText(int code) override { return libusb_strerror(code); }

private:
    // Starts libusb on first use, under the lock so that two threads opening at once create one
    // context. A failed start leaves m_context null, so the next Open() tries again.
    bool context(std::string* error) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_context)
            return true;
        const int r = libusb_init(&m_context);
        if (r != 0) {
            *error = libusb_strerror(r);
            m_context = nullptr;
            return false;
        }
        return true;
    }
    std::mutex m_lock;
    libusb_context* m_context = nullptr;
};

std::atomic<UsbBulkBackend*> g_backend{nullptr};

} // namespace

UsbBulkBackend& usbBulkBackend() {
    static LibusbBackend real;
    UsbBulkBackend* b = g_backend.load();
    return b ? *b : real;
}

// The pointer is stored, not owned, so the backend must outlive its use. Swap it while no
// LIBUSBDevice is open: BulkRead() and Close() look the backend up anew and would pass it a handle
// made by another.
void setUsbBulkBackend(UsbBulkBackend* backend) {
    g_backend.store(backend);
}

int LIBUSBDevice::Open() {
    UsbBulkBackend& usb = usbBulkBackend();
    int result = -6;
    std::string error;
    void* handle = usb.Open(kVendor, kProduct, &result, &error);
    if (!handle) {
        m_handle = nullptr;
        if (result == -3) {
            KP_DEVLOG_AS("LIBUSBDevice::Open", 3, "open usb failed(%s)", error.c_str());
            return -3;
        }
        KP_DEVLOG_AS("LIBUSBDevice::Open", 3, "get usb busses failed");
        return -6;
    }
    // The configuration comes before the claim, since libusb refuses to change it while an
    // interface is claimed.
    int r = usb.SetConfiguration(handle, kConfiguration);
    if (r < 0) {
        KP_DEVLOG_AS("LIBUSBDevice::Open", 3, "set usb config failed(%s)", usb.ErrorText(r).c_str());
        usb.Close(handle);
        m_handle = nullptr;
        return -4;
    }
    r = usb.ClaimInterface(handle, kInterface);
    if (r < 0) {
        usb.Close(handle);
        m_handle = nullptr;
        KP_DEVLOG_AS("LIBUSBDevice::Open", 3, "claim usb interface failed(%s)", usb.ErrorText(r).c_str());
        return -5;
    }
    // Stored after all three steps have succeeded; the failure paths close the handle themselves,
    // so HasHandle() means ready to read.
    m_handle = handle;
    KP_DEVLOG_AS("LIBUSBDevice::Open", 6, "open usb success");
    return 1;
}

int LIBUSBDevice::BulkRead(uint8_t* buffer, int length) {
    if (!m_handle || !buffer || length <= 0)
        return -1;
    return usbBulkBackend().BulkRead(m_handle, kBulkIn, buffer, length, kBulkTimeoutMs);
}

// Releases the interface before closing, and forgets the handle so that a second call does
// nothing.
void LIBUSBDevice::Close() {
    if (!m_handle)
        return;
    UsbBulkBackend& usb = usbBulkBackend();
    usb.ReleaseInterface(m_handle, kInterface);
    usb.Close(m_handle);
    m_handle = nullptr;
}
