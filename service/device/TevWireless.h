// The wireless receiver: a radio receiver on a serial port that passes the
// EM frames of the board bound to it through, and talks to the radio modules
// of the boards (its nodes). TevWireless finds out whether a port carries a
// receiver (new or old radio module), lists the bound ("active") and unbound
// ("inactive") nodes, binds and unbinds nodes, and measures the radio signal;
// the packet-loss test counts numbered test frames sent through it.
//
// Receiver frames: 0x7E, length L (bytes after this one, end byte included),
// byte 2, command, payload, 0xCE.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class COMDevice;

struct RFNodeInfo {
    int32_t nodeId; // the receiver's id of an active node, 0 for an inactive one
    int32_t reserved;
    uint8_t address[8];
    uint8_t link;   // sent back unchanged when the node is bound
    char description[16];
};

// What the receiver tells the rest of the service: the tray menu is to be
// rebuilt, and the pen processing starts afresh after the setting mode.
struct WirelessHooks {
    std::function<void()> refreshMenu;
    std::function<void()> reinitPen;
};

class TevWireless {
public:
    static constexpr int kActNodes = 5;
    static constexpr int kUnactNodes = 10;
    static constexpr int kSendSize = 200;
    static constexpr int kRecvSize = 2000;

    static TevWireless& Instance();
    TevWireless();
    ~TevWireless();

    void SetHooks(WirelessHooks hooks);

    int IfDongleExist(int* comNumber, int* innerId);
    int CheckIfSupportRF(int port);
    // The pen layer lost the board of a connection: when that is the
    // receiver's own port, the receiver is probed again (the menu is rebuilt
    // when it is gone). 1 when the receiver is still there, 0 when it is gone,
    // -1 when the connection is not the receiver's.
    int RecheckAfterDisconnect(int comNo);
    void ClearDongle();
    void StartSet();
    void QuitSet();
    void RefreshAllNodes(int which);
    int GetActNode(int i, RFNodeInfo* record);
    int GetUnactNode(int i, RFNodeInfo* record);
    int BindNode(int table, int i, const char* description);
    int UnbindNode(int i);
    int DongleSignalDetech_Start();
    int DongleSignalDetech_Stop();

    int OpenCom(int port);
    int CloseCom();
    void SetComState(int baud, int bits, char parity, char stopBits);
    void SendAndRecv(int timeout);
    void ProcessRetMsg();
    void AddActNode(const uint8_t* report);
    void AddUnactNode(const uint8_t* report);

    int IsRFSupported() const { return m_nIsRFSupported.load(); }
    int Protocol() const { return m_nProtocol; }
    int ComNumber() const { return m_nCom; }
    int TotalActNodes() const { return m_nTotalActNodes; }
    int TotalUnactNodes() const { return m_nTotalUnactNodes; }
    // Sets the bytes of the next exchange (tests of the parser).
    void SetReceived(const uint8_t* bytes, int count);

private:
    void signalThread();
    void send(const uint8_t* frame, int length, int wanted, int timeout);
    void refreshMenu();
    bool received(int count, uint8_t b0, uint8_t b3, int endAt) const;

    std::recursive_mutex m_lock; // one whole exchange at a time
    WirelessHooks m_hooks;
    std::atomic<int> m_nIsRFSupported{0};
    int m_savedTotalConnect = 0;
    int m_nCom = 0;
    int m_nProtocol = 0;
    std::unique_ptr<COMDevice> m_port;
    uint8_t m_ownAddress[8] = {};
    int m_nTotalActNodes = 0;
    int m_nTotalUnactNodes = 0;
    RFNodeInfo m_act[kActNodes] = {};
    RFNodeInfo m_unact[kUnactNodes] = {};
    uint8_t m_send[kSendSize] = {};
    int m_sendLength = 0;
    uint8_t m_recv[kRecvSize] = {};
    int m_recvCount = 0;
    std::atomic<bool> m_signalStop{false};
};

// Signal levels of the last report: byte 0 the receiver's, bytes 1 to 16
// the nodes' (the signal test window draws them).
extern std::atomic<uint8_t> g_DongleSignalLevels[20];
// Even while no reading is being written; each reading moves it on by two.
extern std::atomic<uint32_t> g_DongleSignalSeq;
// One whole reading (channel and 16 values), never half of two: copies
// bytes 0 to 16 and answers the reading's sequence number.
uint32_t ReadDongleSignal(uint8_t out[17]);

// The packet-loss test over the receiver's port (its own serial port object).
// Start refuses counts of 0 or less and above 255 (the frames carry the count
// in one byte).
int DongleDataPkgTest_Start(int n);
int DongleDataPkgTest_Status(int* received, int* expected);
void DongleDataPkgTest_Stop();
int DongleDataPkgTst_ThreadFn();
// The port name the packet-loss test opens (discovery copies the name of the
// port on which it found the receiver).
void DongleDataPkgTest_SetPortName(const char* name);
