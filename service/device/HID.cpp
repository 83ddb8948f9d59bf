/*
 * Translates a board's subtype index into the code kept in its connection record, depending on the
 * configured manufacture.
 */
#include "service/device/HID.h"

#include "service/device/DeviceHost.h"

void HID_SetSubTypeByKind(CONNECTINFO* record, int index) {
    if (!record)
        return;
    const int manufacture = kp::device::deviceConfig().manufacture;
    int sub = 0;
    switch (index) {
    case 0: sub = manufacture == 5 ? 0x323 : manufacture == 10 ? 0x013 : 0x115; break;
    // Manufacture 5 is tested first: with board type 2 it still gives 0x323, not 0x215.
    case 1: sub = manufacture == 5 ? 0x323 : record->boardType == 2 ? 0x215 : 0x125; break;
    case 2: sub = 0; break;
    case 3: sub = manufacture == 5 ? 0x323 : 0x312; break;
    case 4: sub = 0x315; break;
    case 5: sub = 0x116; break;
    case 6: sub = 0x216; break;
    case 7: sub = 0x325; break;
    default: sub = 0; break;
    }
    record->subType = sub;
}
