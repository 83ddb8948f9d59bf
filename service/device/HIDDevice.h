// HID transport of the board device layer: the HID path list and the HID
// device table that discovery and the transport share, the transport class
// Cordax (interface open by path, a reader thread filling a ring of 800
// reports, report reads within a time budget, synchronous report writes) and
// the thin HIDDevice wrapper through which the board protocols use it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// --- HID path list and HID device table ------------------------------------

constexpr int kHidTableEntries = 8;

// Enumerates the HID interfaces and stores their paths, without duplicates
// and in ascending character order; the number of paths.
int HID_FindAllDevice();
// Replaces the path list (discovery's list of board interfaces), without
// duplicates and in ascending character order.
void HID_SetPathList(std::vector<std::string> paths);
// The path list of the last enumeration.
std::vector<std::string> HID_PathList();
// Position of the path in the path list, -1 when it is not there.
int HID_GetDevIndex(const char* path);
// State of a device table entry: -1 never used, 0 closed, 1 a reader runs.
int HID_TableState(int index);
// Path of a table entry (empty when free).
std::string HID_TablePath(int index);
// Stores a path in a table entry (the board selected for the information page).
void HID_SetTablePath(int index, const std::string& path);
// Clears the path list and the table (state -1, paths empty).
void HID_ResetDeviceTable();

// --- transport ---------------------------------------------------------------

// Report length of an interface path: 64 for the three 64-byte interfaces,
// 32 for every other path.
int HID_ReportLengthOfPath(const char* path);

class Cordax {
public:
    static constexpr int kSlots = 800;
    static constexpr int kSlotBytes = 64;

    Cordax();
    ~Cordax();
    Cordax(const Cordax&) = delete;
    Cordax& operator=(const Cordax&) = delete;

    // The report length (32 or 64) when opened for reading and writing, 0
    // when only the read side opened, -1 for a missing path or a failed open.
    int Open(const char* path);
    // Copies the next report's first `length` (1 to 64) bytes; `length`, or
    // -1 when nothing arrived within the read budget or the call is invalid.
    int Read(uint8_t* buffer, int length);
    // One output report; the bytes accepted (0 when none), -1 when invalid.
    int Write(const uint8_t* data, int length);
    // Ends the reader and closes the interface; 1.
    int Close();
    // The reader thread's function.
    static void ReadThread(Cordax* device);

    int deviceIndex() const { return m_devIndex; }
    const char* path() const { return m_path; }
    int reportLength() const { return m_reportLength; }
    bool isOpen() const { return m_open.load(); }
    // Reports stored and not yet handed out.
    int unreadCount() const {
        std::lock_guard<std::mutex> lock(m_ringLock);
        return m_unread;
    }

private:
    bool readerShouldRun() const;
    // Ends the reader thread, then closes both handles.
    void stopReaderAndCloseHandles();

    int m_readHandle = 0;
    int m_writeHandle = 0;
    int m_devIndex = -1;
    char m_path[256] = {};
    std::atomic<bool> m_open{false};
    uint8_t m_ring[kSlots][kSlotBytes] = {};
    int m_readPos = 0;
    int m_writePos = 0;
    int m_reportLength = 32;
    std::thread m_thread;
    int m_unread = 0;
    std::atomic<bool> m_stop{false};
    // Guards the ring, its positions and the unread count: a report is
    // stored and handed out whole.
    mutable std::mutex m_ringLock;
    // Told by the reader thread of every report it stores: Read sleeps on it
    // until a report comes or its budget is spent, so a board reader wakes
    // once a report instead of looking at the ring every millisecond.
    std::condition_variable m_ringData;
};

class HIDDevice {
public:
    int OpenHID(const char* path);
    int ReadHID(uint8_t* buffer, int length);
    int WriteHID(const uint8_t* data, int length);
    int CloseHID();
    Cordax& transport() { return m_cordax; }

private:
    Cordax m_cordax;
};
