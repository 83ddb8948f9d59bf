// Description tables of EM boards: hotkey layout by subtype, pen frequency
// windows and frequency base by firmware version, serial-number text.
#include "service/device/COMDevice.h"
#include "service/device/DeviceLog.h"
#include "service/device/EMCOM.h"

#include <cstdio>
#include <cstring>

namespace {

struct HotkeyRow {
    int subType;
    int boardType; // 0: any board type
    int expressKey, checkKey, keyType, keyNum; // keyNum -1: not written
    int left, right, bottom, height, width, interval;
};

// Rows with a board type come before the row of the same subtype for any type.
const HotkeyRow kHotkeyRows[] = {
    {0x13, 0, 9, 1, 0, 13, 0, 0, 13, 100, 100, 10},
    {0x112, 0, 1, 1, 0, -1, 12, 0, 0, 100, 100, 10},
    {0x115, 0, 6, 1, 0, 15, 15, 0, 0, 100, 100, 10},
    {0x116, 0, 8, 1, 0, 16, 16, 0, 0, 100, 100, 10},
    {0x125, 0, 3, 1, 0, 25, 25, 0, 0, 100, 100, 10},
    {0x215, 0, 6, 1, 0, 15, 0, 15, 0, 100, 100, 10},
    {0x216, 0, 8, 1, 0, 16, 0, 16, 0, 100, 100, 10},
    {0x312, 2, 104, 1, 0, 12, 13, 13, 11, 100, 120, 10},
    {0x312, 0, 2, 1, 0, 12, 12, 12, 0, 100, 120, 10},
    {0x315, 0, 6, 1, 0, 15, 15, 15, 0, 100, 100, 10},
    {0x323, 2, 4, 1, 0, 23, 23, 23, 0, 160, 180, 35},
    {0x323, 0, 4, 1, 0, 23, 23, 23, 0, 100, 100, 10},
    {0x325, 2, 3, 1, 0, 25, 25, 25, 0, 160, 180, 35},
    {0x325, 0, 3, 1, 0, 25, 25, 25, 0, 160, 200, 35},
};

struct Window {
    int min, max;
};

// One column of the frequency table: 12 windows (pen-up, pen-down, right,
// reserved, eraser, low brush, high brush, brush-up, pen-up 2, pen-down 2,
// right 2, reserved 2; {0, 0} where the field is not written) and the base.
struct FreqColumn {
    Window w[12];
    int base;
};

constexpr Window kNone{0, 0};

const FreqColumn kFreqV3{{{7229, 7705}, {6404, 7224}, {7936, 8547}, {8580, 10101}, {5500, 6299},
                          kNone, kNone, kNone, kNone, kNone, kNone, kNone}, 1111111};
const FreqColumn kFreqV17{{{12296, 13106}, {10893, 12288}, {13500, 14538}, {14594, 17181}, {9355, 10716},
                           {11117, 12193}, {5906, 6562}, {12272, 12945},
                           {6875, 7105}, {6096, 6872}, {7159, 7382}, {7440, 7682}}, 1890000};
const FreqColumn kFreqV33{{{21556, 21176}, {25352, 21569}, {26865, 27272}, {28571, 29508}, {17820, 20411},
                           kNone, kNone, kNone, kNone, kNone, kNone, kNone}, 3600000};
const FreqColumn kFreqV35{{{23422, 24965}, {20749, 23407}, {25714, 27692}, {27799, 32727}, {17820, 20411},
                           kNone, kNone, kNone, kNone, kNone, kNone, kNone}, 3600000};
const FreqColumn kFreqV37{{{23422, 24965}, {20749, 23407}, {25714, 27692}, {27799, 32727}, {17820, 20411},
                           {21176, 23225}, {11250, 12500}, {23376, 24657},
                           {13095, 13533}, {11612, 13090}, {13636, 14062}, {14173, 14634}}, 3600000};
const FreqColumn kFreqV40{{{23422, 24965}, {20749, 23407}, {25714, 27692}, {27799, 32727}, {17820, 20411},
                           kNone, kNone, kNone,
                           {23422, 24965}, {20749, 23407}, {25714, 27692}, {27799, 32727}}, 3600000};

const FreqColumn* freqColumn(int v) {
    switch (v) {
    case 3: case 4: return &kFreqV3;
    case 17: return &kFreqV17;
    case 33: return &kFreqV33;
    case 35: case 36: case 38: return &kFreqV35;
    case 37: case 39: case 41: return &kFreqV37;
    case 40: return &kFreqV40;
    default: return nullptr;
    }
}

} // namespace

int EMCOM_SetHotkeyInfo(CONNECTINFO* record, HOTKEYINFO* hot) {
    if (!record || !hot)
        return 0;
    std::memset(hot->keyTable, 0, 15 * sizeof hot->keyTable[0]);
    const HotkeyRow* row = nullptr;
    for (const HotkeyRow& r : kHotkeyRows)
        if (r.subType == record->subType && (r.boardType == 0 || r.boardType == record->boardType)) {
            row = &r;
            break;
        }
    if (row) {
        hot->expressKey = row->expressKey;
        hot->CheckKey = row->checkKey;
        hot->nKeyType = row->keyType;
        if (row->keyNum >= 0)
            hot->nKeyNum = row->keyNum;
        hot->nHasLeftKey = row->left;
        hot->nHasRightKey = row->right;
        hot->nHasLevelKey = row->bottom;
        hot->nHeight = row->height;
        hot->nWidth = row->width;
        hot->nInterval = row->interval;
    } else {
        hot->expressKey = hot->CheckKey = hot->nKeyType = hot->nKeyNum = 0;
        hot->nHasLeftKey = hot->nHasRightKey = hot->nHasLevelKey = 0;
        hot->nHeight = hot->nWidth = hot->nInterval = 0;
    }
    ApplyHotkeySetting(hot);
    return 0;
}

int EMCOM_SetFREQInfo(CONNECTINFO* record, FREQINFO* windows) {
    if (!record || !windows)
        return 0;
    const FreqColumn* col = freqColumn(record->firmwareType[1]);
    if (!col)
        return 1;
    static_assert(sizeof(FREQINFO) == 24 * sizeof(int32_t), "FREQINFO is 24 packed fields");
    int32_t* fields = &windows->nFREQ_PENUP_MIN; // the 24 fields in record order
    for (int i = 0; i < 12; ++i) {
        if (col->w[i].min == 0 && col->w[i].max == 0)
            continue; // not written
        fields[2 * i] = col->w[i].min;
        fields[2 * i + 1] = col->w[i].max;
    }
    record->nFreqBase = col->base;
    return 1;
}

void EMCOM_SetSnInfo(CONNECTINFO* record) {
    if (!record)
        return;
    const char* prefix = record->boardType == 1 ? "RZA-" : record->boardType == 2 ? "RZB-" : nullptr;
    if (!prefix)
        return;
    const int series = record->subType >> 8;
    const char* part = series == 1 ? "K240A-" : series == 2 ? "K240C-" : series == 0 ? "K240D-"
                     : series == 3 ? "K240F-" : "";
    char text[64];
    std::snprintf(text, sizeof text, "%s%sV%x", prefix, part, unsigned(record->subType));
    text[kSerialNumberChars] = 0;
    std::memset(record->SN, 0, kSerialNumberChars);
    std::memcpy(record->SN, text, std::strlen(text));
    KP_DEVLOG(6, "set sn[%s]", text);
}
