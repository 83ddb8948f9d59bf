// The board information record of a HID board's flash as the
// board-information page prepares and lists it, and the two tables of
// defaults the page offers: the subtype defaults of each board family and the
// hotkey layouts. Both tables come from Config/boardsubtypes.dat below the
// program folder (docs/boardsubtypes.md describes the file).
#pragma once

#include "service/device/HIDBoardInfo.h"

#include <QString>

// The page's record is the device layer's record: the flash layout decides
// the field widths (the bill-of-materials number has 16 bytes there).
using BOARDFLASHINFO = BOARDINFO;

constexpr int kBoardFamilies = 8;
constexpr int kFamilyRecords = 100;
constexpr int kHotkeyLayouts = 50;
constexpr int kEdgeKeys = 50; // keys of one edge in the key table (0-49 left, 50-99 right, 100-149 bottom)

// The family of a board type: 0 (type 0), 1 (types 1, 10, 12), 2 (type 2),
// 3 (type 3), 4 (type 7), 5 (type 8), 6 (type 11), 7 (type 13); -1 none.
int BoardFamilyOf(int boardType);
// The section prefix of a family in boardsubtypes.dat ("type0" .. "type13").
const char* BoardFamilySection(int family);

struct BoardSubtypeTables {
    BOARDFLASHINFO records[kBoardFamilies][kFamilyRecords];
    int count[kBoardFamilies];
    KEYINFO layouts[kHotkeyLayouts];
    int layoutCount;
    // Why the tables are empty or were cut (empty when all is well).
    QString problem;
};
extern BoardSubtypeTables g_stSubtypeTables;

// Config/boardsubtypes.dat of the program folder.
QString BoardSubtypesPath();
// Empties the tables and reads them from the file; answers the number of
// subtype records read. Every count is bounded by the tables' sizes; a
// number that is not one is logged and read as 0; names longer than their
// field are cut at a character boundary.
int ReadBoardSubtypes(const QString& path);
