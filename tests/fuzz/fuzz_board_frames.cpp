// Bytes from a serial pen board: the stream is cut into 7E..CE frames and
// each frame goes through the EM decoder; the same bytes also go through the
// Zelk (five-byte) and HL (six-byte) record decoders. A cut frame is a whole
// frame copied from the stream (marker, length, end byte) and the cut never
// goes backwards; decoders answer only their documented results and report
// pen events for the board they were given, with a pen number of a pen.
#include "service/device/COMDevice.h"
#include "service/device/DeviceHost.h"
#include "service/device/EMCOM.h"
#include "service/device/HLEMCOM.h"
#include "FuzzCheck.h"


#include <set>

namespace {

constexpr int kCom = 3;

class CheckingHost final : public kp::device::IBoardHost {
public:
    int BoardConnected(const CONNECTINFO& c, const HOTKEYINFO&, const FREQINFO&) override {
        con = c;
        return 0;
    }
    void BoardDisconnected(int) override {}
    void ProcessCursorData(int comNo, int penId, int, int, int, int, int, int, int) override {
        KP_FUZZ_CHECK(comNo == kCom);
        KP_FUZZ_CHECK(penId >= 0 && penId <= 64);
    }
    void ProcessPentrayData(int comNo, int, int) override { KP_FUZZ_CHECK(comNo == kCom); }
    void ProcessButtonData(int comNo, int) override { KP_FUZZ_CHECK(comNo == kCom); }
    void PenLeftBoard(int comNo, int, int, int) override { KP_FUZZ_CHECK(comNo == kCom); }
    void SetMouseRate(int) override {}
    int ConnectedCount() override { return 1; }
    int GetSeq(int comNo) override { return comNo == kCom ? 0 : -1; }
    CONNECTINFO* SlotConnectInfo(int seq) override { return seq == 0 ? &con : nullptr; }
    FREQINFO* SlotFreqInfo(int seq) override { return seq == 0 ? &freq : nullptr; }
    CONNECTINFO con{};
    FREQINFO freq{};
};

CheckingHost* g_host = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kpfuzz::temporaryDataRoot();
    g_host = new CheckingHost;
    g_host->con.comNo = kCom;
    kp::device::setBoardHost(g_host);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    kpfuzz::Input in(data, size);
    const int boardType = in.u8() % 24;
    const uint8_t mode = in.u8();
    kp::device::g_nEMIRDoubleMode = mode & 1;
    EMCOM_ResetDecoderState();
    FREQINFO windows{};
    CONNECTINFO con{};
    con.firmwareType[1] = (mode & 2) ? 17 : 0;
    EMCOM_SetFREQInfo(&con, &windows);
    const std::string stream = in.rest();
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
    const int end = int(stream.size());

    static const std::set<int> emResults{-1, 0, PEN_LEFTDOWN, PEN_LEFTUP, PEN_RIGHTDOWN, PEN_RESERVED,
                                         PEN_ERASER, kEMCompactPosition, PEN_ROVER, kEMHeartbeat,
                                         PEN_BRUSHDOWN, PEN_BRUSHUP};
    int start = 0;
    for (;;) {
        uint8_t frame[COMDevice::kMaxFrame];
        const int before = start;
        const int n = COMDevice::CutFrame(bytes, &start, end, frame);
        KP_FUZZ_CHECK(start >= before && start <= end);
        if (n < 0)
            break;
        KP_FUZZ_CHECK(n >= 3 && n <= COMDevice::kMaxFrame);
        KP_FUZZ_CHECK(frame[0] == 0x7E && frame[1] == n - 2 && frame[n - 1] == 0xCE);
        KP_FUZZ_CHECK(std::memcmp(frame, bytes + start - n, size_t(n)) == 0);
        const int r = EMCOM_PressXYPos(kCom, frame, n, &windows, boardType);
        KP_FUZZ_CHECK(emResults.count(r));
    }

    for (int i = 0; i + 5 <= end; i += 5) {
        const int r = EMCOM_ZelkPressXYPos(kCom, bytes + i);
        KP_FUZZ_CHECK(r == -1 || r == 0 || r == 1 || r == 3 || r == 4 || r == 5);
    }
    for (int i = 0; i + 6 <= end; i += 6) {
        const int r = HLEMCOM_PressXYPos(kCom, bytes + i, &windows);
        KP_FUZZ_CHECK(r == 0 || r == 1 || r == 3 || r == 4 || r == 10);
    }
    return 0;
}
