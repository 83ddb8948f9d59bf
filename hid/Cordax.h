// The HID device library: one class that opens a USB HID device chosen by
// vendor id, product id, version number and ordinal, reads its input reports
// on a thread of its own into a ring of 200 reports, hands them out one at a
// time within a read time-out, and writes output reports; a ready-made
// instance g_UsbHid; an optional debug log "debug_hid.txt" in the current
// folder, shared by all instances.
#pragma once

#include <cstdint>

#define CORDAX_API __attribute__((visibility("default")))

class CORDAX_API Cordax {
public:
    Cordax();
    ~Cordax();
    // Takes over the other's ids, device path, read time-out and ring; the
    // copy owns no handles and no reader (it is closed).
    Cordax& operator=(const Cordax& other);

    // 1 when the index-th matching device (1-based) was opened, else 0.
    int Open(int vid, int pid, int pvn, int index, int readTimeoutMs);
    // The length (1 to 64) when a report was handed out, 0 otherwise.
    int Read(unsigned char* buffer, int length);
    // The bytes written (0 without a write handle or data).
    int Write(unsigned char* report, int length);
    // Sends the closing report to a known device and closes it; 1.
    int Close();
    // 1 when both handles are valid and the device is open.
    int IsOpen();
    void OpenDebug();
    void CloseDebug();

    int nVID = 0;
    int nPID = 0;
    int nPVN = 0;
    int hReadHandle = 0;
    int hWriteHandle = 0;
    char sDeviceName[260] = {};
    uint8_t m_bOpen = 0;
    int m_nReadTimeout = 20;
    unsigned char cBuffer[200][64] = {};
    int startPos = 0;
    int endPos = 0;
    uint32_t m_dwLastReadLen = 0;
    int m_nReportLen = 0;
    uint32_t dwReadThreadID = 0;
    void* hReadThreadHandle = nullptr;

protected:
    bool FindHidDevice(int vid, int pid, int pvn, int index);
    static unsigned ReadThread(Cordax* self);

private:
    struct Reader;
    void closeDevice(bool fromReader);
    Reader* m_reader;
};

extern CORDAX_API Cordax g_UsbHid;
