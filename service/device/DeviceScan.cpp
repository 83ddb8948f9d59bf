/*
 * Searches for boards in repeated passes on one thread: a pass tries the last known connection
 * first, then the enabled transports in a fixed order, and stops probing once the board pool is
 * full. The probes put boards into the pool themselves; the code here asks the host by connection
 * number whether a board is there, both to skip served ports and to confirm a find before
 * recording it for the next pass. g_scanState steers the thread: DeviceScan_Start moves it from 0
 * to 1, DeviceScan_Stop from 1 to 2, and the thread sets it back to 0 as it leaves. The port list
 * made by COM_GetValidWBCom stays in place between passes, for COMDEV_Scan and for the notice
 * about unserved ports.
 */
#include "service/device/DeviceScan.h"

#include "service/device/COM.h"
#include "service/device/DeviceHost.h"
#include "service/device/DeviceLog.h"
#include "service/device/DeviceThreads.h"
#include "service/device/EMCOM.h"
#include "service/device/ExtraPorts.h"
#include "service/device/HIDScan.h"
#include "service/device/HLEMCOM.h"
#include "service/device/IRCOM.h"
#include "service/device/LANDEV.h"
#include "service/device/PortCatalogue.h"
#include "service/device/TevWireless.h"
#include "service/pen/ServiceLog.h"
#include "service/pen/VOS.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

using namespace kp::device;

namespace kp::device {

namespace {

std::mutex g_listerLock;
SerialPortLister g_lister;

std::mutex g_lastLock;
LastConnection g_last;

ScanSettings g_scan;

} // namespace

void setSerialPortLister(SerialPortLister lister) {
    std::lock_guard<std::mutex> lock(g_listerLock);
    g_lister = std::move(lister);
}

std::vector<SerialPortEntry> listSerialPorts() {
    SerialPortLister l;
    {
        std::lock_guard<std::mutex> lock(g_listerLock);
        // The lister is copied under the lock and called after its release, so a slow listing does
        // not hold up setSerialPortLister.
        l = g_lister;
    }
    return l ? l() : udevSerialPorts();
}

bool isBoardBridgeDriver(const std::string& driver, int manufacture) {
    if (driver == "cp210x" || driver == "pl2303" || driver == "ch341" || driver == "ch341-uart")
        return true;
    // The ftdi_sio driver counts as a board bridge only when manufacture is 10; the four names
    // above count for every value.
    return manufacture == 10 && driver == "ftdi_sio";
}

LastConnection lastConnection() {
    std::lock_guard<std::mutex> lock(g_lastLock);
    return g_last;
}

void setLastConnection(const LastConnection& record) {
    std::lock_guard<std::mutex> lock(g_lastLock);
    g_last = record;
}

ScanSettings& scanSettings() {
    return g_scan;
}

} // namespace kp::device

namespace {

constexpr int kValidPorts = 8;
std::atomic<int> g_passIntervalMs{8000};
constexpr int kStopWaitMs = 8000;

// Entry i here and entry i of g_validNames describe the same port, and -1 marks an unused entry.
// COM_GetValidWBCom fills both from index 0 without gaps, so the count it returns bounds the
// indices in use.
std::atomic<int> g_validCom[kValidPorts] = {-1, -1, -1, -1, -1, -1, -1, -1};
std::mutex g_validNamesLock;
std::string g_validNames[kValidPorts];

// 0 is idle, 1 is running, 2 is stop requested. Other code that waits or probes only has to
// compare with 2.
std::atomic<int> g_scanState{0};
std::atomic<int> g_passes{0};
std::atomic<VOS_THREADID> g_scanThread{0};

bool poolFull() {
    return boardHost().ConnectedCount() >= deviceConfig().totalConnect;
}

bool pooled(int comNo) {
    return boardHost().GetSeq(comNo) >= 0;
}

bool stopOrFull() {
    return g_scanState.load() == 2 || poolFull();
}

// Ports the user has been told about: a board there is not served because
// the pool holds COMMON/totalconnect boards already. Each port is named once.
std::mutex g_unservedLock;
// Nothing removes an entry, so a port that is served later and then left out again is not named a
// second time.
std::vector<std::string> g_unservedNamed;

bool servedPort(const std::string& node) {
    IBoardHost& host = boardHost();
    for (int seq = 0; seq < 8; ++seq) {
        const CONNECTINFO* c = host.SlotConnectInfo(seq);
        // The number in the record must lead back to this very slot, so a record whose connection
        // is no longer pooled there does not make the port look served.
        if (c && c->comNo > 0 && host.GetSeq(c->comNo) == seq &&
            std::strncmp(c->sDeviceName, node.c_str(), sizeof c->sDeviceName) == 0)
            return true;
    }
    return false;
}

// Says once, for each serial port of the last listing (bridge ports and the
// usable nodes of SCANSET/extraports) that holds no served board, that its
// board is not served and why.
void noticeUnservedPorts() {
    // The names are copied first, so that the host is asked and the notice written without holding
    // the list's lock.
    std::vector<std::string> ports;
    {
        std::lock_guard<std::mutex> lock(g_validNamesLock);
        for (int i = 0; i < kValidPorts; ++i)
            if (g_validCom[i].load() >= 1 && !g_validNames[i].empty())
                ports.push_back(g_validNames[i]);
    }
    const int allowed = deviceConfig().totalConnect;
    for (const std::string& node : ports) {
        if (servedPort(node))
            continue;
        {
            std::lock_guard<std::mutex> lock(g_unservedLock);
            if (std::find(g_unservedNamed.begin(), g_unservedNamed.end(), node) != g_unservedNamed.end())
                continue;
            g_unservedNamed.push_back(node);
        }
        ServiceNotice("DeviceScan", "board on %s not served: totalconnect is %d", node.c_str(), allowed);
    }
}

// Records a successful scan in the last connection record; a board type of
// -2 keeps the one recorded before.
void recordConnection(int boardType, int connType, int port, int baud) {
    LastConnection r = lastConnection();
    if (boardType != -2)
        r.boardType = boardType;
    r.connType = connType;
    r.port = port;
    r.baud = baud;
    setLastConnection(r);
}

// Sleeps up to ms, waking early when a stop is requested.
void sleepUnlessStopped(int ms) {
    // A wait of 120 ms is slept as 50, 50 and 20, with the state tested before each piece, so a
    // stop request is noticed after about 50 ms at most.
    for (int waited = 0; waited < ms && g_scanState.load() != 2; waited += 50)
        VOS_Sleep(std::min(50, ms - waited));
}

void deviceScanThread() {
    KP_DEVLOG_AS("DeviceScan", 6, "DeviceScan Thread Begin");
    while (g_scanState.load() != 2) {
        DeviceScan_RunPass();
        if (g_scanState.load() == 2)
            break;
        sleepUnlessStopped(g_passIntervalMs.load());
        if (g_scanState.load() == 2)
            break;
        KP_DEVLOG_AS("DeviceScan", 3, "DeviceScan Again");
    }
    // This is what lets DeviceScan_Start succeed again; until the thread gets here, a new start is
    // refused.
    g_scanState.store(0);
    KP_DEVLOG_AS("DeviceScan", 6, "DeviceScan Exit");
}

} // namespace

// Runs one pass and returns how many steps were probed, whatever they found. Disabled steps and
// those cut off by a full pool are not counted, so a pass that starts with a full pool returns 0.
int DeviceScan_RunPass() {
    g_passes.fetch_add(1);
    // This one copy decides which steps run; DevicePreConnScan and SpecialCOMDEV_Scan read the
    // settings again for themselves.
    const ScanSettings s = scanSettings();
    // Bit 2 selects serial ports, bit 1 USB and bit 0 HID: a scanType of 5 gives scanCom 1,
    // scanUsb 0 and scanHid 1.
    const int scanCom = (s.scanType >> 2) & 1, scanUsb = (s.scanType >> 1) & 1, scanHid = s.scanType & 1;
    KP_DEVLOG_AS("DeviceScan", 6, "scan specialCOM(%d), COM12(%d), COM(%d), USB(%d), HID(%d), portable(%d)",
                 s.specialCom, s.com12, scanCom, scanUsb, scanHid, s.portable);
    // Before each step the pass ends when the pool holds the allowed number
    // of boards.
    int steps = 0;
    bool ended = false;
    const auto step = [&](bool enabled, auto&& probe) {
        if (ended || !enabled)
            return;
        if (poolFull()) {
            // Once set, this skips the remaining steps even if a slot becomes free meanwhile, and
            // keeps the notice below to one call in a pass.
            ended = true;
            // No new listing is made here: the ports named are those of the last one, and before
            // the first listing there are none.
            if (scanCom && s.portable == 0)
                noticeUnservedPorts();
            return;
        }
        ++steps;
        probe();
    };
    // The last known connection goes first, so that board gets a slot before the general scans can
    // fill the pool.
    step(true, [] { DevicePreConnScan(); });
    step(std::atomic_ref<int32_t>(g_stLanParam.enableLan).load() != 0, [] { LANDEV_Scan(); });
    step(s.specialCom >= 0 && s.portable == 0, [] { SpecialCOMDEV_Scan(); });
    step(scanCom && s.portable == 0, [] { COMDEV_Scan(); });
    step(s.com12 == 1 && s.portable == 0, [] { COM12DEV_Scan(); });
    step(scanUsb && s.portable == 0, [] { USBDEV_Scan(); });
    step(scanHid != 0, [] { HIDDEV_Scan(); });
    return steps;
}

void InitDeviceLists() {
    std::lock_guard<std::mutex> lock(g_validNamesLock);
    for (int i = 0; i < kValidPorts; ++i) {
        g_validCom[i].store(-1);
        g_validNames[i].clear();
    }
}

// Rebuilds the port list from the current listing and returns the number of entries filled.
// Numbers from an earlier call may then belong to other ports, so callers have to go by the new
// list.
int COM_GetValidWBCom() {
    // The listing is made before the lock is taken, so readers of the old list do not wait for it.
    const std::vector<SerialPortEntry> ports = listSerialPorts();
    std::lock_guard<std::mutex> lock(g_validNamesLock);
    for (int i = 0; i < kValidPorts; ++i) {
        g_validCom[i].store(-1);
        g_validNames[i].clear();
    }
    int n = 0;
    for (const SerialPortEntry& p : ports) {
        const std::string friendly = p.friendly.empty() ? friendlyPortName(p.driver, "", p.com) : p.friendly;
        KP_DEVLOG(7, "get com dev name[%s] node[%s]", friendly.c_str(), p.node.c_str());
        const int number = friendlyNamePort(friendly, deviceConfig().manufacture);
        // A number of 0 means the port is not a candidate and is passed over without a log line.
        // The limit of 255 leaves room for the terminator in the 256-byte name buffers that the
        // scans use.
        if (number == 0 || p.node.empty() || p.node.size() > 255)
            continue;
        if (number < 0) {
            KP_DEVLOG(6, "no port number in [%s], skipped", friendly.c_str());
            continue;
        }
        if (n >= kValidPorts) {
            KP_DEVLOG(6, "more than %d ports, [%s] not probed", kValidPorts, p.node.c_str());
            // The loop goes on instead of ending, so each further candidate port gets its own log
            // line.
            continue;
        }
        g_validNames[n] = p.node;
        g_validCom[n].store(number);
        KP_DEVLOG(6, "get com port index[%d][%d]", n, number);
        ++n;
    }
    // The extra device nodes of the setting follow the bridge ports.
    const std::vector<std::string> extra = extraSerialPorts();
    for (size_t k = 0; k < extra.size(); ++k) {
        const std::string& node = extra[k];
        bool listed = false;
        // The n entries so far include extra ports already accepted, so a node written twice in
        // the setting is taken once.
        for (int i = 0; i < n; ++i)
            listed = listed || g_validNames[i] == node;
        if (listed) {
            KP_DEVLOG(6, "extra port [%s] is a bridge port already", node.c_str());
            continue;
        }
        if (n >= kValidPorts) {
            KP_DEVLOG(6, "more than %d ports, [%s] not probed", kValidPorts, node.c_str());
            continue;
        }
        if (!extraPortUsable(node))
            continue;
        g_validNames[n] = node;
        // The number follows the node's place in the setting, not its place in the list: the
        // second extra node gets kExtraPortFirstCom + 1 even when the first was skipped. Skipping
        // one node therefore does not renumber the others.
        g_validCom[n].store(kExtraPortFirstCom + int(k));
        KP_DEVLOG(6, "get com port index[%d][%d] (%s)", n, kExtraPortFirstCom + int(k), node.c_str());
        ++n;
    }
    return n;
}

// Returns the port number of a list entry, or -1 for an unused entry, a bad index or no buffer.
// The buffer must hold 256 bytes. An unused entry leaves an empty name, which COMDEV_Scan rejects
// by its length; a bad index leaves the buffer untouched.
int COM_GetValidComName(int index, char* name) {
    if (index < 0 || index >= kValidPorts || !name)
        return -1;
    std::lock_guard<std::mutex> lock(g_validNamesLock);
    const int number = g_validCom[index].load();
    name[0] = 0;
    if (number >= 1)
        std::snprintf(name, 256, "%s", g_validNames[index].c_str());
    return number;
}

// Retries the recorded connection alone, with the probe chosen from its connection type and board
// type. It does nothing when that connection is already pooled, and a find is not recorded again,
// as the record already describes it.
void DevicePreConnScan() {
    const ScanSettings s = scanSettings();
    const LastConnection last = lastConnection();
    // An enabled transport lets the retry go on only if the record is of its own type: a scanType
    // of 4 goes on with connType 0 and ends here with 1 or 2.
    if (((s.scanType >> 2) & 1) && last.connType != 0)
        return;
    if (((s.scanType >> 1) & 1) && last.connType != 1)
        return;
    if ((s.scanType & 1) && last.connType != 2)
        return;
    if (last.connType == CONNECT_HID) {
        // The connection number tells the transport: HID ports count from 601, USB from 301, the
        // /dev/ttyS nodes from 202 and listed serial ports from their number plus 1.
        if (pooled(601 + last.port))
            return;
        const int n = HID_ScanDevToList();
        if (n == 0) {
            KP_DEVLOG(6, "find no hid dev");
            HID_Scan(last.port);
        } else if (n > 1) {
            KP_DEVLOG(6, "only one hid in preconnect");
            HID_Scan(0);
        } else {
            HID_Scan(last.port);
        }
        return;
    }
    char name[256] = {};
    // Board type 0 is retried with the IR probes, types 1 and 2 with the EM probe below; another
    // type ends the retry.
    if (last.boardType == 0) {
        if (last.connType == 1 && !pooled(301 + last.port)) {
            IRUSB_Scan(last.port);
        } else if (last.connType == 0 && !pooled(last.port + 1) && COM_GetComName(last.port, name) == 0 &&
                   std::strlen(name) >= 3) {
            IRCOM_Scan(last.port, name, CONNECT_SERIAL, 0, -1);
        }
        return;
    }
    if (last.boardType != 1 && last.boardType != 2)
        return;
    if (last.connType == 0) {
        if (pooled(last.port + 1) || COM_GetComName(last.port, name) != 0 || std::strlen(name) < 3)
            return;
        EMCOM_Scan(last.port, name, CONNECT_SERIAL, 0);
    } else if (last.connType == 5 && last.port >= 0 && last.port <= 3) {
        if (pooled(202 + last.port))
            return;
        // The node name is built from the port number, which the range test above keeps to 0 to 3,
        // the same four nodes that COM12DEV_Scan visits.
        std::snprintf(name, sizeof name, "/dev/ttyS%d", last.port);
        EMCOM_Scan(last.port, name, CONNECT_DEVICE_NODE, 201);
    }
}

// Probes the one port set as specialCom. The result is 1 when the port has no usable name, -1 when
// a stop or a full pool prevents the probe, and 0 otherwise, also when no board was found.
int SpecialCOMDEV_Scan() {
    const int port = scanSettings().specialCom;
    char name[256] = {};
    if (COM_GetComName(port, name) != 0) {
        KP_DEVLOG(3, "get COM name failed");
        return 1;
    }
    if (std::strlen(name) < 3)
        return 1;
    // The offset 205 passed to the probes below goes with the number port + 206, as 0 goes with
    // com + 1 and 201 with 202 + k. Port 3 is looked up as 209, so it does not clash with the same
    // port found by the general scan, which would be 4. Offset and lookup have to change together.
    if (pooled(port + 206))
        return 0;
    if (stopOrFull())
        return -1;
    // A probe that returns 0 is not enough: the board must also be in the pool. Otherwise the IR
    // probe still gets its turn, and nothing is recorded unless that one succeeds.
    if (EMCOM_Scan(port, name, CONNECT_SERIAL, 205) == 0 && pooled(port + 206))
        recordConnection(1, 0, port, 115200);
    else if (IRCOM_Scan(port, name, CONNECT_SERIAL, 205, -1) == 0 && pooled(port + 206))
        recordConnection(0, 0, port, 57600);
    return 0;
}

namespace {

// The board behind the wireless receiver: an EM board, else an IR board.
void wirelessHandShake(int com, const char* name, int node) {
    KP_DEVLOG_AS("Dongle_HandShake", 6, "Begin");
    if (EMCOM_Scan(com, name, CONNECT_WIRELESS_SERIAL, 0) != 0)
        IRCOM_Scan(com, name, CONNECT_WIRELESS_SERIAL, 0, node);
}

// The receiver's part of the serial port scan: true when the port is the
// receiver's and its bound board was probed through it.
bool probeThroughReceiver(int com, const char* name) {
    TevWireless& rf = TevWireless::Instance();
    int rfCom = -1, node = -1;
    const int present = rf.IfDongleExist(&rfCom, &node);
    KP_DEVLOG_AS("COMDEV_Scan", 6, "IfDongleExist return[%d], comno[%d], innerid[%d]", present, rfCom, node);
    // Only the receiver's own port is probed through it.
    if (present == 1 && rfCom == com && node >= 0) {
        DongleDataPkgTest_SetPortName(name);
        wirelessHandShake(com, name, node);
        return true;
    }
    // A receiver known on another port leaves this one to the direct probes. A port is asked
    // whether it is a receiver when none is known yet, or when the known one is here but has no
    // node.
    if ((present == 1 && rfCom != com) || rf.CheckIfSupportRF(com) != 1)
        return false;
    DongleDataPkgTest_SetPortName(name);
    // Asked a second time because the check above may have changed the answer; port and node are
    // read afresh.
    if (rf.IfDongleExist(&rfCom, &node) != 1 || node < 0)
        return false;
    wirelessHandShake(com, name, node);
    // True means that the port was handled, not that a board was found: COMDEV_Scan then skips its
    // direct probes on it.
    return true;
}

} // namespace

int COMDEV_Scan() {
    const int n = COM_GetValidWBCom();
    if (n == 0) {
        // An empty port list leaves no port for the receiver either, so one still reported as
        // present is cleared.
        if (TevWireless::Instance().IfDongleExist(nullptr, nullptr) == 1)
            TevWireless::Instance().ClearDongle();
        return -1;
    }
    const DeviceConfig& cfg = deviceConfig();
    for (int i = 0; i < n; ++i) {
        char name[256] = {};
        const int com = COM_GetValidComName(i, name);
        // The port number is com, its connection number com + 1: a board on port 3 is looked up as
        // 4.
        if (std::strlen(name) < 3 || pooled(com + 1))
            continue;
        if (cfg.oemBoard == 1) {
            HLEMCOM_Scan(com, name, 0, 57600);
            HLEMCOM_Scan(com, name, 0, 19200);
            // A board found by the HL probes holds the port now: the other
            // families' probes would open it a second time.
            if (pooled(com + 1))
                continue;
        }
        // Tested for each port, since a board found on the one before may have filled the pool.
        // The ports left over wait for a later pass.
        if (stopOrFull())
            return -1;
        if (cfg.supportZelk == 1 && EMCOM_ZelkScan(com, name, 0) == 0) {
            recordConnection(-2, 0, com, 19200);
            continue;
        }
        if (probeThroughReceiver(com, name))
            continue;
        // An EM find keeps the recorded board type, while an IR find sets it to 0, the value that
        // sends the next DevicePreConnScan to the IR probes.
        if (EMCOM_Scan(com, name, CONNECT_SERIAL, 0) == 0 && pooled(com + 1))
            recordConnection(-2, 0, com, 115200);
        else if (IRCOM_Scan(com, name, CONNECT_SERIAL, 0, -1) == 0 && pooled(com + 1))
            recordConnection(0, 0, com, 57600);
    }
    return 0;
}

// Probes /dev/ttyS0 to /dev/ttyS3 as connections 202 to 205. Finds are recorded with connection
// type 5, which tells them apart from the listed serial ports, recorded with 0.
int COM12DEV_Scan() {
    for (int k = 0; k < 4; ++k) {
        if (pooled(202 + k))
            continue;
        char name[32];
        std::snprintf(name, sizeof name, "/dev/ttyS%d", k);
        if (stopOrFull())
            return -1;
        if (EMCOM_Scan(k, name, CONNECT_DEVICE_NODE, 201) == 0 && pooled(202 + k))
            recordConnection(1, 5, k, 115200);
        else if (IRCOM_Scan(k, name, CONNECT_SERIAL, 201, -1) == 0 && pooled(202 + k))
            recordConnection(0, 5, k, 57600);
    }
    return 0;
}

// Only USB port 0 is probed, which is connection 301. Its record carries -1 as baud rate, since
// none applies.
int USBDEV_Scan() {
    if (pooled(301))
        return 0;
    if (stopOrFull())
        return -1;
    if (IRUSB_Scan(0) == 0 && pooled(301))
        recordConnection(0, 1, 0, -1);
    return 0;
}

int DeviceScan_Start() {
    KP_DEVLOG(6, "Begin.");
    int expected = 0;
    // The exchange lets one caller through when several start at once. It also fails while an
    // earlier thread is still stopping, so 0 can mean "already running" as well as "not created".
    if (!g_scanState.compare_exchange_strong(expected, 1))
        return 0;
    VOS_THREADID id = 0;
    if (VOS_CreateThread(&id, [] { deviceScanThread(); }) != 0 || id == 0) {
        // The state was set to 1 before the thread existed; without this reset every later start
        // would be refused.
        g_scanState.store(0);
        KP_DEVLOG(3, "Create_Thread Error");
        return 0;
    }
    g_scanThread.store(id);
    KP_DEVLOG(6, "Create_Thread OK");
    return 1;
}

int DeviceScan_Stop() {
    KP_DEVLOG(3, "DeviceScan_Stoping .....");
    int expected = 1;
    // Only a running scan is moved to 2. Setting 2 while idle would leave no thread to clear it
    // and would block DeviceScan_Start.
    g_scanState.compare_exchange_strong(expected, 2);
    // Taking the id out by exchange means that a second stop finds 0 and does not join the same
    // thread again.
    const VOS_THREADID id = g_scanThread.exchange(0);
    if (id != 0)
        VOS_JoinThread(id, kStopWaitMs);
    KP_DEVLOG(3, "DeviceScan_Stoped!!!");
    return 0;
}

void DeviceScan_SetPassInterval(int ms) {
    // A value of 0 or less brings back 8000 ms. A pause already under way keeps its old length,
    // because the interval is read once before each pause.
    g_passIntervalMs.store(ms > 0 ? ms : 8000);
}

bool DeviceScan_StopRequested() {
    return g_scanState.load() == 2;
}

int DeviceScan_State() {
    return g_scanState.load();
}

int DeviceScan_Passes() {
    return g_passes.load();
}

void Threads_Stop() {
    IBoardHost& host = boardHost();
    VOS_THREADID readers[8] = {};
    int n = 0;
    if (host.ConnectedCount() > 0) {
        for (int seq = 0; seq < 8; ++seq) {
            CONNECTINFO* slot = host.SlotConnectInfo(seq);
            if (!slot)
                continue;
            // The id is copied before the run state changes, because the slot's record is only
            // good while the board is in the pool and the join comes later.
            readers[n++] = VOS_THREADID(std::atomic_ref<uint64_t>(slot->hThread).load());
            setRunState(slot, 1);
        }
    }
    // Joining starts only after every slot has had its run state set, so the readers can wind down
    // side by side instead of one after another.
    for (int i = 0; i < n; ++i)
        if (readers[i] != 0)
            VOS_JoinThread(readers[i], 3000);
    KP_DEVLOG(3, "close all connect.");
}
