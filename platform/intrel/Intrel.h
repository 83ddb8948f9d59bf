// The interrupt transfers of an IR board on USB, as the board service loads
// them at run time from "Intrel.so" in its program folder. The functions keep
// C++ linkage: the service resolves them by their decorated names.
#pragma once

#define INTREL_EXPORT __attribute__((visibility("default")))

// Opens the board's USB device; 0 on success.
INTREL_EXPORT int usb_open();
// Reads one interrupt transfer of at most length bytes; the bytes read, or
// -1 when nothing came within the read's wait.
INTREL_EXPORT int usb_interrupt_read(char* buffer, int length);
// Writes length bytes; the bytes written, 0 on failure.
INTREL_EXPORT int usb_interrupt_write(char* buffer, int length);
// Closes the device; 0.
INTREL_EXPORT int usb_close();
