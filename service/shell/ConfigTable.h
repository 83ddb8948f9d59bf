// The service's configuration keys in one table: for each key of
// serverconfig.dat its group, name, the field in memory it is read into, the
// value an absent key takes, its kind, the value a fresh default file gets
// and where the key takes part (written into a fresh default file, read from
// the user's file, also read from the default file, saved back, logged).
//
// WriteDefaultCfgFile, ReadCfgValue and ReadDefaultCfgValue, SaveConfigToFile
// and PutConfigInfoToLog walk the table; the in-memory settings and the
// device layer's configuration take their start values from it
// (ConfigDefault). Keys with a shape of their own (the version, the mail
// password, the scan set, the last connection, the LAN address, the position
// rates, the calibration records, the language list) are handled beside it.
//
// This header depends on nothing of the service, so every layer can include it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

enum class ConfigKind : uint8_t {
    Number, // an integer
    Text,   // a text held in a fixed field of the settings
};

// Where a key takes part (bits of ConfigKey::uses).
enum : unsigned {
    CFG_DEFAULT_FILE = 1u << 0,  // written into a fresh default file (fileDefault; empty for texts)
    CFG_READ = 1u << 1,          // read from the user's file at start (ReadCfgValue)
    CFG_READ_DEFAULTS = 1u << 2, // read from the default file as well (ReadDefaultCfgValue)
    CFG_SAVE = 1u << 3,          // written back by SaveConfigToFile
    CFG_LOG = 1u << 4,           // listed by PutConfigInfoToLog
    CFG_FILE_CURRENT = 1u << 5,  // the default file gets the value in memory, not fileDefault
    CFG_ALL = CFG_DEFAULT_FILE | CFG_READ | CFG_READ_DEFAULTS | CFG_SAVE | CFG_LOG,
};

struct ConfigKey {
    const char* group;
    const char* key;
    // The field in memory: one of an integer, an atomic integer or a text
    // field of textSize bytes; none for keys that are only written.
    int32_t* number;
    std::atomic<int>* atomicNumber;
    char* text;
    size_t textSize;
    int def;         // the value of an absent key (numbers)
    ConfigKind kind;
    int fileDefault; // the value a fresh default file gets (numbers)
    unsigned uses;
};

// Every key of the table, in the order the log lists them.
std::span<const ConfigKey> ConfigKeys();

// The entry of "GROUP/key", or null.
const ConfigKey* FindConfigKey(const char* groupKey);

// The value an absent "GROUP/key" takes; 0 for a key not in the table.
int ConfigDefault(const char* groupKey);

// The socket link's port when COMMON/socketport is absent.
constexpr int KP_CFG_SOCKET_PORT_DEFAULT = 9000;
