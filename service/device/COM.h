// Serial port numbers. The device layer names serial ports by COM number
// (connection number = COM number + 1). On Linux every serial device node of a
// USB serial bridge has a fixed COM number derived from its node name, so a
// board keeps its number (and its saved last connection) for as long as it
// appears under the same node:
//   /dev/ttyUSB<k>  ->  COM (1 + k),   k = 0 .. 39   (COM 1 .. 40)
//   /dev/ttyACM<k>  ->  COM (41 + k),  k = 0 .. 39   (COM 41 .. 80)
// The on-board serial ports /dev/ttyS0 to /dev/ttyS3 are the separate
// "serial device nodes" (connection numbers 202 to 205) and have no COM number.
// The extra serial device nodes of SCANSET/extraports take COM 81 to 88
// (ExtraPorts.h).
#pragma once

// The COM number of a device node, 0 when the node has none.
int COM_NumberForDeviceNode(const char* path);

// Writes the device node of COM `number` into `name` (256 characters; empty
// for a number without a node) and answers 0; -1 for a negative number or a
// missing buffer.
int COM_GetComName(int number, char* name);
