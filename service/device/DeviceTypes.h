// Records that the board device layer fills for every connected board and that
// the connection pool of the pen-processing layer keeps per slot, plus the pen
// event codes the board protocols produce.
#pragma once

#include <cstdint>

// Pen types of a pen event (the third value handed to the pen dispatcher).
enum PenType : int32_t {
    PEN_LEFTDOWN = 1,    // pen touching (writing)
    PEN_LEFTUP = 3,      // pen in range, not touching
    PEN_RIGHTDOWN = 4,   // pen side button
    PEN_RESERVED = 5,    // reserved frequency window
    PEN_ERASER = 6,      // eraser end
    PEN_ROVER = 8,       // cursor moves without pressing (palm, large contact)
    PEN_HEARTBEAT = 10,  // board heartbeat; the pen tray's test reports carry it too.
                         // The dispatcher numbers it as pen 1, like eraser and rover
    PEN_BRUSHDOWN = 11,  // two-coil brush touching
    PEN_BRUSHUP = 13,    // brush lifted
    PEN_ROVER_TEST = 15, // an AR board's rover report as the test page shows it
    PEN_EM_ARRIVED = 17, // the EM pen of a composite board came down (told to the application)
};

// Board families (the record's boardType), as the handshakes report them.
enum BoardFamily : int32_t {
    BOARD_IR = 0,         // infrared frame
    BOARD_EM = 1,         // electromagnetic
    BOARD_AR = 2,         // acoustic/IR with contact size
    BOARD_CCD = 3,        // camera corners
    BOARD_WB = 4,         // whiteboard (EM decoder)
    BOARD_IRSCR = 5,      // IR screen (EM decoder)
    BOARD_EMSCR = 6,      // EM screen
    BOARD_EMIR = 7,       // composite EM and IR board
    BOARD_IRMULT = 8,     // IR multi-touch
    BOARD_LXCCD = 9,      // camera board, second kind
    BOARD_EM2 = 10,       // EM board that reconnects after a calibration write
    BOARD_NEWEMIR = 11,   // composite EM and IR board, second generation
    BOARD_NEWEMIR_EM = 12, // second-generation composite board driven by its EM side
    BOARD_IRMULT2 = 13,   // IR multi-touch, second kind
};

// Composite boards carry an EM and an IR side that report through one record.
constexpr bool isCompositeFamily(int32_t family) {
    return family == BOARD_EMIR || family == BOARD_NEWEMIR;
}

// Connection types of a connection record.
enum ConnectType : int32_t {
    CONNECT_SERIAL = 0,
    CONNECT_USB = 1,
    CONNECT_HID = 2,
    CONNECT_WIRELESS_SERIAL = 3,
    CONNECT_WIRELESS_HID = 4,
    CONNECT_DEVICE_NODE = 5,
    CONNECT_LAN = 7,
};

// The connection record of one board. The reader thread's run state nStatus
// (2 running, below 2 a stop request, 0 ended) is read and written from
// several threads; access it through std::atomic_ref.
struct CONNECTINFO {
    int32_t comNo;
    int32_t baudrate;
    int32_t boardType;
    int32_t connectType;
    int32_t subType;
    int32_t calibrateFlag;
    int32_t comStatus;
    uint8_t firmwareType[4];    // the second byte is the firmware version major
    uint8_t firmwareVersion[8];
    uint32_t hotkeyCapability;  // 1024 for EM serial and LAN boards
    char SN[48];                // serial number (30) followed by the BOM number
    int32_t CalibratePoints;
    int32_t CalibrateOffset;
    int32_t CalibrateJump;
    int32_t ActScreenX;
    int32_t ActScreenY;
    int32_t ActScreenStartX;
    int32_t ActScreenStartY;
    int32_t mapType;
    alignas(8) uint64_t hThread; // the reader thread's id in the low half
    int32_t hDevice;
    alignas(4) int32_t nStatus;
    char sDeviceName[256];
    int32_t nPara1;
    int32_t nPara2;
    int32_t nPara3;
    int32_t nPara4;
    int32_t FlashUsedTimes;
    int32_t calibrateWriteRequest;
    int32_t calibrateSaved;
    uint8_t bulkCapability;     // 0xAA: the board offers bulk transport
    uint32_t firmwareDate;
    int32_t needSaveAndSet;
    int32_t nFreqBase;
};

// Number of serial-number characters the device layer writes into SN.
constexpr int kSerialNumberChars = 30;

// The hotkey strip of one board.
struct HOTKEYINFO {
    int32_t expressKey;
    int32_t CheckKey;
    int32_t nKeyType;
    int32_t nKeyNum;
    int32_t nHasLeftKey;
    int32_t nHasRightKey;
    int32_t nHasLevelKey;
    int32_t nHeight;
    int32_t nWidth;
    int32_t nInterval;
    int32_t keyTable[24];       // areas and key sizes computed by the pool
};

// Pen frequency windows of an EM board, min/max pairs; a window holds F when
// min <= F <= max.
struct FREQINFO {
    int32_t nFREQ_PENUP_MIN, nFREQ_PENUP_MAX;
    int32_t nFREQ_PENDOWN_MIN, nFREQ_PENDOWN_MAX;
    int32_t nFREQ_PENRIGHT_MIN, nFREQ_PENRIGHT_MAX;
    int32_t nFREQ_RESERVED_MIN, nFREQ_RESERVED_MAX;
    int32_t nFREQ_ERASER_MIN, nFREQ_ERASER_MAX;
    int32_t nFREQ_PAIBIL_MIN, nFREQ_PAIBIL_MAX;
    int32_t nFREQ_PAIBIH_MIN, nFREQ_PAIBIH_MAX;
    int32_t nFREQ_PAIBIUP_MIN, nFREQ_PAIBIUP_MAX;
    int32_t nFREQ_PENUP_MIN2, nFREQ_PENUP_MAX2;
    int32_t nFREQ_PENDOWN_MIN2, nFREQ_PENDOWN_MAX2;
    int32_t nFREQ_PENRIGHT_MIN2, nFREQ_PENRIGHT_MAX2;
    int32_t nFREQ_RESERVED_MIN2, nFREQ_RESERVED_MAX2;
};
