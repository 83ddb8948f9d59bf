// The serial port of one board: opens a serial device node, configures it,
// writes commands byte by byte and reads the board's byte stream into a
// 3000-byte buffer from which the board protocols cut their packets.
//
// Two reading styles share the class. The direct style (ReadCom, GetData,
// GetIRData, GetOnePack1, GetOnePack) reads in the caller's thread into a
// linear buffer that is compacted from time to time. The HL style
// (OpenHLCom, ReadHLCom) runs a port reader thread that pours the port's bytes
// into the same 3000 bytes used as a ring, from which ReadHLCom cuts records.
//
// The port is driven through termios and poll() rather than QSerialPort: the
// protocols need the count of bytes already waiting, reads with an interval
// and a total time-out, and use from plain worker threads that run no Qt
// event loop, none of which QSerialPort offers there.
#pragma once

#include "service/device/DeviceTypes.h"

#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class COMDevice {
public:
    static constexpr int kBufferSize = 3000;
    // Longest EM frame that GetOnePack1 delivers (length byte below 18).
    static constexpr int kMaxFrame = 19;
    // Read time-outs of the port: between two bytes and for a whole read.
    static constexpr int kReadIntervalMs = 50;
    static constexpr int kReadTotalMs = 300;

    COMDevice();
    ~COMDevice();
    COMDevice(const COMDevice&) = delete;
    COMDevice& operator=(const COMDevice&) = delete;

    // Opens a device node at the baud rate with 8 data bits, one stop bit and
    // no parity whatever the last three say; 1 or -1.
    int OpenCom(const char* name, int baudRate, int dataBits, char stopBits, char parity);
    // Opens like OpenCom and starts the port reader thread of the HL style.
    int OpenHLCom(const char* name, int baudRate, int dataBits, char stopBits, char parity);
    // Stops the port reader thread, closes the port and restores the defaults; 1.
    int CloseCom();

    // 1 when every byte went out, 0 at the first refused byte, for no data,
    // a count of 0 or less or a closed port. WriteCom pauses 1 ms per byte.
    int WriteCom(const uint8_t* data, int count);
    int WriteHLCom(const uint8_t* data, int count);

    // Exactly `length` bytes or -1 (the buffer must hold `length` bytes).
    int ReadCom(uint8_t* buffer, int length);
    // `length` bytes synchronised on 0x7E with heartbeats skipped, or -1
    // after `timeout` seconds.
    int GetData(uint8_t* buffer, int length, int timeout);
    // `length` bytes or -1 after `timeout` milliseconds.
    int GetIRData(uint8_t* buffer, int length, int timeout);
    // One whole 7E..CE packet (at most kMaxFrame bytes) and the number of
    // unread bytes behind it; -1 when no whole packet is buffered.
    int GetOnePack1(uint8_t* buffer, int* remaining);
    // The next whole packet, none ever dropped; speedFlag 3 when more than
    // 50 bytes wait behind it (the reader is behind), else 0; -1 when none.
    int GetOnePack(uint8_t* buffer, int* speedFlag);
    // One 5- or 6-byte HL record (the buffer must hold 6 bytes), or -1 when
    // none arrived within 20 ms.
    int ReadHLCom(uint8_t* buffer, int length);
    // Buffers what the port delivers until `count` bytes are unread or the
    // time-out passes, so that a handshake's answer that is still on the wire
    // is there for the following ReadCom; the number of unread bytes.
    int WaitForBytes(int count, int timeoutMs);

    // Takes what the port delivers into the buffer for `ms` milliseconds,
    // looking at the port at least every `lookEveryMs` and noting when each
    // read found its bytes, and hands nothing on: a reader that must let a
    // board settle before it reads still knows afterwards when the frames
    // that came meanwhile arrived. The number of unread bytes.
    int BufferFor(int ms, int lookEveryMs);

    // False when GetOnePack would find nothing: no whole packet is buffered,
    // the last read took everything the port had and no wait on the port
    // (WaitReadable) has found more since. A reader then waits on the port
    // at once, without another read that would find it empty (that read is
    // a look at the port no later than the one the read before made).
    bool MayHavePack() const;

    // Sleeps until the port has bytes to read, hangs up, or timeoutMs pass:
    // above 0 when readable, 0 on time-out, -1 for a closed or lost port.
    // Readers wait here between packets instead of polling; a wait that
    // timed out counts as a look at the port for FrameEarliest.
    int WaitReadable(int timeoutMs);

    // Cuts one whole 7E..CE packet from data[*start, end) into out (which
    // holds kMaxFrame bytes): its length, *start moved past it; or -1 with
    // *start at the first byte that may still begin a packet.
    static int CutFrame(const uint8_t* data, int* start, int end, uint8_t* out);

    bool IsOpen() const { return m_fd >= 0; }
    // True once the port hung up or failed; reads then answer -1 at once.
    bool PortLost() const { return m_lost.load(); }
    const std::string& PortName() const { return m_name; }

    // When the last packet that GetOnePack delivered came from the board,
    // on the service clock: after `earliest` (the last look at the port that
    // did not find it; kUnknownTime when that is not known) and no later than
    // `latest` (the read that found it).
    static constexpr int32_t kUnknownTime = INT32_MIN;
    int32_t FrameEarliest() const { return m_frameEarliest; }
    int32_t FrameLatest() const { return m_frameLatest; }

    // Positions of the unread bytes, for tests and log lines.
    int StartPos() const { return m_nStartPos; }
    int EndPos() const { return m_nEndPos; }
    int HLUnread() const;

private:
    int openPort(const char* name, int baudRate, const char* tag);
    void closePort();
    // Reads what is waiting at the port (at most maxBytes) into dst without
    // waiting; the number of bytes, 0 when none, -1 when the port is lost.
    int readWaiting(uint8_t* dst, int maxBytes);
    // Reads up to count bytes, waiting within the port's read time-outs.
    int readTimed(uint8_t* dst, int count);
    // Room at the end of the buffer, compacting first when less than `want`
    // bytes are left there.
    int roomAtEnd(int want);
    void deliver(uint8_t* buffer, int n);
    // Reads what waits at the port (as much as fits) and notes its arrival,
    // or notes the look that found nothing; the bytes read, -1 for a lost port.
    int takeWaiting();
    void compactIfPast800();
    // A read of n bytes at readAt appended at the end of the buffer.
    void noteArrival(int n, int32_t readAt, bool filledRoom);
    // When the frame between two stream offsets came (its first and last byte).
    void frameArrival(int64_t first, int64_t last, int32_t* earliest, int32_t* latest);
    void markLost(const char* tag);
    bool writeByte(uint8_t b);
    void hlReaderLoop();

    int m_fd = -1;
    std::string m_name;
    std::thread m_hlThread;
    std::atomic<bool> m_hlRun{false};
    mutable std::mutex m_ringMutex;
    std::condition_variable m_ringData;
    int m_hlUnread = 0;
    std::atomic<bool> m_lost{false};

    int m_nBaudRate = 57600;
    int m_nDataBits = 8;
    char m_cStopBits = '1';
    char m_cParity = 'N';
    uint8_t m_buffer[kBufferSize];
    int m_nStartPos = 0;
    int m_nEndPos = 0;

    // Arrival of the direct reads' bytes: each read's end as an offset in
    // the stream of bytes read since the open, the time of the look at the
    // port before it and its own time.
    struct Arrival {
        int64_t end;
        int32_t lookedBefore;
        int32_t readAt;
    };
    static constexpr int kArrivalSlots = 64;
    Arrival m_arrivals[kArrivalSlots];
    int m_arrivalCount = 0;
    int64_t m_baseOffset = 0; // stream offset of m_buffer[0]
    int32_t m_lookedAt = 0;
    bool m_lookKnown = false;
    // The last read of the port took all it had, and no wait found more since.
    bool m_drained = false;
    int32_t m_frameEarliest = kUnknownTime;
    int32_t m_frameLatest = 0;
};

// Milliseconds between `start` and now on the service clock, as an absolute
// difference; 0 when `start` is negative.
int32_t GetElapsedTime(int32_t start);

// "%02X " text of at most 65 bytes, for log lines; empty for no bytes.
std::string FormatHexBytes(const uint8_t* bytes, int count);

// Applies the configured hotkey override (HOTKEYSET/hotkeyflag) to a record.
void ApplyHotkeySetting(HOTKEYINFO* hotkey);

// The screen extent of an IR board's calibration for its rover positions:
// the width and height that the calibrated screen corners span in board
// units. 0 done; -1 for a missing output, an unknown connection or a board
// that is not calibrated.
int COM_IRGetRealScreenXY(int comNo, int* width, int* height);

// The single-precision value at the pointer, 0 for none.
float GetFloatValue(const float* value);

// Integer part of scale * value / range; 0 when range is 0.
int ScaleValue(float value, float range, int scale);

// Maps a composite board's EM coordinates onto its IR coordinates with the
// configured position rates.
void MapEMToIR(int x, int y, int out[2]);
