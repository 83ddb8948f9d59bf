// USB transports without the HID interface.
//
// USBDevice: IR boards on USB exchange 8-byte interrupt transfers through
// the maker's library Intrel, loaded at run time from the program folder, and
// offers the four commands of the IR USB handshake on top of them. Each
// object loads the library for itself (dlopen counts the loads, so one
// object's unload never pulls the library from under another).
//
// LIBUSBDevice: IR multi-touch boards deliver their raw signals on a bulk
// endpoint, read through a bulk backend (real: libusb-1.0; tests install
// their own).
#pragma once

#include "service/device/DeviceTypes.h"

#include <cstdint>
#include <string>

class USBDevice {
public:
    // The library's exports, by their decorated names.
    static const char* const kOpenSymbol;
    static const char* const kReadSymbol;
    static const char* const kWriteSymbol;
    static const char* const kCloseSymbol;

    USBDevice();
    ~USBDevice();
    USBDevice(const USBDevice&) = delete;
    USBDevice& operator=(const USBDevice&) = delete;

    // 1 opened; 0 a function missing or the library's open failed; -1 the
    // library cannot be loaded. The name is not used.
    int OpenUSB(const char* name);
    // Closes and unloads (500 ms after the library's close); 1.
    int CloseUSB();
    int ReadUSB(uint8_t* buffer, int length);
    int WriteUSB(uint8_t* buffer, int length);

    // 0 when the good answer came within 1000 ms, 1 otherwise.
    int CMD_Stop();
    int CMD_GetVer(CONNECTINFO* record);
    int CMD_Detect();
    int CMD_Start();
    // Writes a 4-byte command; true when it went out.
    bool SendCmd(const char* tag, const uint8_t command[4]);

    bool IsOpen() const { return m_opened == 1; }

private:
    using OpenFn = int (*)();
    using TransferFn = int (*)(char*, int);
    using CloseFn = int (*)();
    void unload();
    // Sends the command and reads answers until `good` accepts one.
    template <class Good>
    int command(const char* tag, const uint8_t bytes[4], int level, Good&& good);

    void* m_library = nullptr; // dlopen handle
    int m_opened = 0;
    OpenFn m_open = nullptr;
    TransferFn m_read = nullptr;
    TransferFn m_write = nullptr;
    CloseFn m_close = nullptr;
};

// The bulk transfers of one device, as LIBUSBDevice needs them.
class UsbBulkBackend {
public:
    virtual ~UsbBulkBackend() = default;
    // Opens the first device with the ids: a handle, or null with *result
    // -3 (cannot be opened) or -6 (no such device) and *error.
    virtual void* Open(uint16_t vendor, uint16_t product, int* result, std::string* error) = 0;
    // libusb's results: 0 or above success, negative errors.
    virtual int SetConfiguration(void* handle, int configuration) = 0;
    virtual int ClaimInterface(void* handle, int interface) = 0;
    virtual int ReleaseInterface(void* handle, int interface) = 0;
    virtual void Close(void* handle) = 0;
    // Bytes read or a negative error.
    virtual int BulkRead(void* handle, uint8_t endpoint, uint8_t* buffer, int length, int timeoutMs) = 0;
    virtual std::string ErrorText(int code) = 0;
};

// The backend in use (libusb-1.0 unless one was installed; null restores it).
UsbBulkBackend& usbBulkBackend();
void setUsbBulkBackend(UsbBulkBackend* backend);

class LIBUSBDevice {
public:
    static constexpr uint16_t kVendor = 0x4623;
    static constexpr uint16_t kProduct = 0x011A;
    static constexpr int kConfiguration = 1;
    static constexpr int kInterface = 2;
    static constexpr uint8_t kBulkIn = 0x83;
    static constexpr int kBulkTimeoutMs = 1000;

    LIBUSBDevice() = default;
    ~LIBUSBDevice() = default; // does not close
    LIBUSBDevice(const LIBUSBDevice&) = delete;
    LIBUSBDevice& operator=(const LIBUSBDevice&) = delete;

    // 1 opened, configured and interface claimed; -3 open failed, -4
    // configuration refused, -5 interface not claimed, -6 no such device.
    int Open();
    // Bytes read or a negative error; -1 without a handle or for a length of
    // 0 or less.
    int BulkRead(uint8_t* buffer, int length);
    void Close();
    bool HasHandle() const { return m_handle != nullptr; }

private:
    void* m_handle = nullptr;
};
