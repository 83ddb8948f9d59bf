// EM boards on the LAN behind a serial-to-Ethernet module: the module search
// (UDP), the port query, the EM handshake over TCP, the scan that registers
// the board as connection 101 and its reader thread.
//
// Search answers are taken only when their datagram has the answer's size,
// the right marks and checksum, and comes from the address it names; a port
// answer only from the module's own address. The board is then reached at
// that address.
#pragma once

#include "service/device/DeviceTypes.h"
#include "service/shell/ServerConfig.h"

#include <cstdint>

class QTcpClientSocket;
class QUdpBroadcast;

constexpr int kLanComNo = 101;
constexpr int kLanMaxModules = 8;
constexpr int kLanSearchAnswerSize = 94;
constexpr int kLanPortAnswerSize = 255;

struct LanModuleInfo {
    int32_t port;
    char IP[20];
    uint8_t mac[6];
};

// The module table of the last search (count 0 to 8).
int LAN_ModuleCount();
LanModuleInfo LAN_Module(int index);

void LAN_SearchModules();
void LAN_SearchS2E21Module(QUdpBroadcast* socket);
void LAN_GetModulePort(QUdpBroadcast* socket);
// 0 found (port, and IP or MAC, filled in), 1 not found, -1 mode 0.
int LAN_FindModule(LANPARAMINFO* parameters);
// 0 success, 1 failure, -1 missing argument.
int LAN_HandShake(QTcpClientSocket* socket, CONNECTINFO* record);
// 0 registered or already served, 1 otherwise.
int LANDEV_Scan();
int EMLAN_ThreadFn(CONNECTINFO* record);
// -1 for a missing record, a size of 0 or less or mode 0; 1 when the
// module was not found; 0 after the connection test.
int LanDeviceDetect_Start(const LANPARAMINFO* parameters, int size);
// 0 reachable, 1 not, -1 invalid arguments.
int LAN_DeviceDetect(const LANPARAMINFO* parameters, int timeout);

// The search datagram and the port query of a MAC (9 bytes).
void LAN_BuildPortQuery(const uint8_t mac[6], uint8_t out[9]);
