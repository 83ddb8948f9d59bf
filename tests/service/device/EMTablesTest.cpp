// The EM board description tables: hotkey layouts by subtype, frequency
// windows by firmware version, serial-number texts and subtype indexes.
#include "DeviceTestSupport.h"

#include "service/device/EMCOM.h"
#include "service/device/HID.h"

using namespace devtest;

namespace {

// Hand-built CONNECTINFO records go into the EM table functions, and the whole result is compared
// with literal rows. The records start zeroed or preset to a marker, so a field the function
// leaves alone can be told from one it wrote. The hotkey and subtype-index functions also take
// input from the shared deviceConfig(), which two of the tests set before calling. The closing
// calls of the tests pass null pointers, which the functions must accept.
class EMTablesTest : public DeviceFixture {};

// The order here is the column order of the expected rows, with height ahead of width. The row
// {104, 1, 0, 12, 13, 13, 11, 100, 120, 10} thus means expressKey 104, 12 keys, left 13, right 13,
// level 11, height 100, width 120 and interval 10.
std::vector<int> leading10(const HOTKEYINFO& h) {
    return {h.expressKey, h.CheckKey, h.nKeyType, h.nKeyNum, h.nHasLeftKey,
            h.nHasRightKey, h.nHasLevelKey, h.nHeight, h.nWidth, h.nInterval};
}

} // namespace

TEST_F(EMTablesTest, HotkeyLayoutBySubtypeAndBoardType) {
    // The subtype alone does not choose the layout: 0x312 gives expressKey 2 on board type 1, but
    // 104 and a level key of 11 on type 2. For 0x212 and 0xE6 even CheckKey is expected to be 0,
    // while the other rows have 1.
    const struct {
        int subType, boardType;
        std::vector<int> fields;
    } cases[] = {
        {0x13, 1, {9, 1, 0, 13, 0, 0, 13, 100, 100, 10}},
        {0x112, 1, {1, 1, 0, 0, 12, 0, 0, 100, 100, 10}},
        {0x115, 1, {6, 1, 0, 15, 15, 0, 0, 100, 100, 10}},
        {0x116, 1, {8, 1, 0, 16, 16, 0, 0, 100, 100, 10}},
        {0x125, 1, {3, 1, 0, 25, 25, 0, 0, 100, 100, 10}},
        {0x215, 1, {6, 1, 0, 15, 0, 15, 0, 100, 100, 10}},
        {0x216, 1, {8, 1, 0, 16, 0, 16, 0, 100, 100, 10}},
        {0x312, 1, {2, 1, 0, 12, 12, 12, 0, 100, 120, 10}},
        {0x312, 2, {104, 1, 0, 12, 13, 13, 11, 100, 120, 10}},
        {0x315, 1, {6, 1, 0, 15, 15, 15, 0, 100, 100, 10}},
        {0x323, 1, {4, 1, 0, 23, 23, 23, 0, 100, 100, 10}},
        {0x323, 2, {4, 1, 0, 23, 23, 23, 0, 160, 180, 35}},
        {0x325, 1, {3, 1, 0, 25, 25, 25, 0, 160, 200, 35}},
        {0x325, 2, {3, 1, 0, 25, 25, 25, 0, 160, 180, 35}},
        {0x212, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0xE6, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subType);
        CONNECTINFO con{};
        con.subType = c.subType;
        con.boardType = c.boardType;
        // A fresh zeroed record per row matters for 0x112, whose expected key count of 0 is simply
        // the value it started with.
        HOTKEYINFO hot{};
        // The marker 55 tells entries the function cleared from entries it did not touch.
        for (int& k : hot.keyTable)
            k = 55;
        // The result is 0 for all rows, the all-zero ones included, so it does not tell whether a
        // layout was found.
        EXPECT_EQ(EMCOM_SetHotkeyInfo(&con, &hot), 0);
        EXPECT_EQ(leading10(hot), c.fields);
        // Entries 0 to 14 are cleared and 15 to 23 keep the marker, also for the subtypes whose
        // fields come back as zeros.
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ(hot.keyTable[i], i < 15 ? 0 : 55) << i;
    }
    // The row of 0x112 leaves the key count as it was.
    CONNECTINFO con{};
    con.subType = 0x112;
    HOTKEYINFO hot{};
    hot.nKeyNum = 5;
    EMCOM_SetHotkeyInfo(&con, &hot);
    EXPECT_EQ(hot.nKeyNum, 5);
    EXPECT_EQ(EMCOM_SetHotkeyInfo(nullptr, &hot), 0);
    EXPECT_EQ(EMCOM_SetHotkeyInfo(&con, nullptr), 0);
}

TEST_F(EMTablesTest, TheConfiguredHotkeyModeHasTheLastWord) {
    // This is a reference to the shared configuration, so the assignments below take effect at the
    // next call without any reload.
    kp::device::DeviceConfig& cfg = kp::device::deviceConfig();
    // With flag 3 the seven configured numbers replace those of the table, while CheckKey,
    // nKeyType and nKeyNum stay: 25 still comes from the 0x325 row. The seven numbers differ from
    // one another, so two swapped fields would show.
    cfg.hotkeyFlag = 3;
    cfg.hotkeyExpressKey = 5;
    cfg.hotkeyLeftKey = 1;
    cfg.hotkeyRightKey = 2;
    cfg.hotkeyLevelKey = 3;
    cfg.hotkeyHeight = 4;
    cfg.hotkeyWidth = 6;
    cfg.hotkeyInterval = 7;
    CONNECTINFO con{};
    con.subType = 0x325;
    HOTKEYINFO hot{};
    EMCOM_SetHotkeyInfo(&con, &hot);
    EXPECT_EQ(leading10(hot), (std::vector<int>{5, 1, 0, 25, 1, 2, 3, 4, 6, 7}));
    // Flag 0 does not bring the table values back. It writes zeros into the same seven fields,
    // although the configuration still holds 5, 1, 2 and so on.
    cfg.hotkeyFlag = 0;
    EMCOM_SetHotkeyInfo(&con, &hot);
    EXPECT_EQ(leading10(hot), (std::vector<int>{0, 1, 0, 25, 0, 0, 0, 0, 0, 0}));
}

TEST_F(EMTablesTest, FrequencyWindowsAndBaseByFirmwareVersion) {
    // Versions 38, 40 and 41 share their first ten values and differ in the last fourteen: 38 has
    // zeros there, 40 has six zeros and then its first eight values again, and 41 has numbers of
    // its own.
    const struct {
        int version;
        std::vector<int> fields; // 24 values
        int base;
    } cases[] = {
        {3, {7229, 7705, 6404, 7224, 7936, 8547, 8580, 10101, 5500, 6299, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         1111111},
        {17, {12296, 13106, 10893, 12288, 13500, 14538, 14594, 17181, 9355, 10716, 11117, 12193,
              5906, 6562, 12272, 12945, 6875, 7105, 6096, 6872, 7159, 7382, 7440, 7682}, 1890000},
        {33, {21556, 21176, 25352, 21569, 26865, 27272, 28571, 29508, 17820, 20411, 0, 0, 0, 0, 0, 0,
              0, 0, 0, 0, 0, 0, 0, 0}, 3600000},
        {38, {23422, 24965, 20749, 23407, 25714, 27692, 27799, 32727, 17820, 20411, 0, 0, 0, 0, 0, 0,
              0, 0, 0, 0, 0, 0, 0, 0}, 3600000},
        {41, {23422, 24965, 20749, 23407, 25714, 27692, 27799, 32727, 17820, 20411, 21176, 23225,
              11250, 12500, 23376, 24657, 13095, 13533, 11612, 13090, 13636, 14062, 14173, 14634}, 3600000},
        {40, {23422, 24965, 20749, 23407, 25714, 27692, 27799, 32727, 17820, 20411, 0, 0, 0, 0, 0, 0,
              23422, 24965, 20749, 23407, 25714, 27692, 27799, 32727}, 3600000},
        {42, std::vector<int>(24, 0), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        CONNECTINFO con{};
        con.firmwareType[1] = uint8_t(c.version);
        FREQINFO w{};
        // Version 42 also returns 1 with all windows zero, so 1 does not mean that the version was
        // known.
        EXPECT_EQ(EMCOM_SetFREQInfo(&con, &w), 1);
        std::vector<int> got(24);
        // The record is compared as 24 plain ints in memory order. FREQINFO must not grow beyond
        // that, or the copy would run past the vector.
        std::memcpy(got.data(), &w, sizeof w);
        EXPECT_EQ(got, c.fields);
        EXPECT_EQ(con.nFreqBase, c.base);
    }
    // An unknown version keeps a base that was already there.
    CONNECTINFO con{};
    con.firmwareType[1] = 42;
    // In the loop the base of version 42 was 0 before the call as well; 77 shows that it is kept
    // and not cleared.
    con.nFreqBase = 77;
    FREQINFO w{};
    EMCOM_SetFREQInfo(&con, &w);
    EXPECT_EQ(con.nFreqBase, 77);
    EXPECT_EQ(EMCOM_SetFREQInfo(nullptr, &w), 0);
    EXPECT_EQ(EMCOM_SetFREQInfo(&con, nullptr), 0);
}

TEST_F(EMTablesTest, SerialNumberTextFromBoardTypeAndSubtype) {
    // Board type 1 gives the prefix RZA and 2 gives RZB. The subtype ends the text in lowercase
    // hex without padding, so 0x13 becomes V13 and 0x5E6 becomes V5e6, the latter without a K240
    // part.
    const struct {
        int boardType, subType;
        const char* sn;
    } cases[] = {
        {1, 0x312, "RZA-K240F-V312"}, {2, 0x115, "RZB-K240A-V115"}, {1, 0x216, "RZA-K240C-V216"},
        {1, 0x13, "RZA-K240D-V13"},   {2, 0x5E6, "RZB-V5e6"},       {0, 0x312, "untouched"},
        {3, 0x312, "untouched"},
    };
    for (const auto& c : cases) {
        CONNECTINFO con{};
        std::strcpy(con.SN, "untouched");
        con.boardType = c.boardType;
        con.subType = c.subType;
        EMCOM_SetSnInfo(&con);
        EXPECT_STREQ(con.SN, c.sn);
    }
    EMCOM_SetSnInfo(nullptr);
}

TEST_F(EMTablesTest, SubtypeIndexByManufacturer) {
    const struct {
        int index, manufacture, boardType, subType;
    } cases[] = {
        {0, 1, 1, 0x115}, {0, 5, 1, 0x323}, {0, 10, 1, 0x013}, {1, 1, 1, 0x125}, {1, 1, 2, 0x215},
        {1, 5, 2, 0x323}, {2, 1, 1, 0},     {3, 1, 1, 0x312},  {3, 5, 1, 0x323}, {4, 1, 1, 0x315},
        {5, 1, 1, 0x116}, {6, 1, 1, 0x216}, {7, 1, 1, 0x325},  {8, 1, 1, 0},     {-1, 1, 1, 0},
    };
    for (const auto& c : cases) {
        // The manufacturer is not part of the connection record, so it has to be set in the
        // configuration before the call. Index 0 gives 0x115, 0x323 or 0x013 for manufacturers 1,
        // 5 and 10.
        kp::device::deviceConfig().manufacture = c.manufacture;
        CONNECTINFO con{};
        // Starting from 0x999 shows that indexes 2, 8 and -1 store a 0 and do not just leave the
        // field alone.
        con.subType = 0x999;
        con.boardType = c.boardType;
        HID_SetSubTypeByKind(&con, c.index);
        EXPECT_EQ(con.subType, c.subType) << c.index << "/" << c.manufacture;
    }
    HID_SetSubTypeByKind(nullptr, 0);
}
