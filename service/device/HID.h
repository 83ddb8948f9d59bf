// Operations shared by the HID board families and the EM serial boards.
#pragma once

#include "service/device/DeviceTypes.h"

// Sets the record's subType from a board's subtype index.
void HID_SetSubTypeByKind(CONNECTINFO* record, int index);
