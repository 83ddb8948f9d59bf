// Packets from another process at the window-message socket, and the service
// window's handling of the WM_COPYDATA blocks they carry. Whatever arrives:
// every well-formed request gets exactly one answer with its number and a
// malformed packet none; a posted message never carries an address into a
// window (no posted WM_COPYDATA, no address-carrying system message at
// all); a sent WM_COPYDATA reaches the window as exactly the packet's block.
#include "platform/win/KpWindowMessages.h"
#include "service/pen/LinkTestSupport.h"
#include "support/KpRawWindowPacket.h"
#include "FuzzCheck.h"


#include <poll.h>

using kptest::RawWire;

namespace {

HWND g_checker = nullptr;
HWND g_service = nullptr;
// What the checking window expects of the packet now being handled.
QByteArray g_expectedBlock;
uint64_t g_expectedDw = 0;
int g_copyDataSeen = 0;

bool isAddressCode(UINT m) {
    switch (m) {
    case 0x0001: case 0x000C: case 0x000D: case 0x001A: case 0x0024: case 0x002B: case 0x002C:
    case 0x002D: case 0x0039: case 0x0046: case 0x0047: case 0x004E: case 0x0053: case 0x007C:
    case 0x007D: case 0x0081: case 0x0083:
        return true;
    default:
        return false;
    }
}

LRESULT checkerProc(HWND, UINT msg, WPARAM, LPARAM lp) {
    KP_FUZZ_CHECK(!isAddressCode(msg));
    if (msg != WM_COPYDATA)
        return 1;
    KP_FUZZ_CHECK(kp::win::InSendMessage()); // never posted
    const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    KP_FUZZ_CHECK(cds != nullptr);
    KP_FUZZ_CHECK(cds->cbData <= kp::win::kMaxCopyDataBytes);
    KP_FUZZ_CHECK((cds->cbData == 0) == (cds->lpData == nullptr));
    const QByteArray block(static_cast<const char*>(cds->lpData), int(cds->cbData));
    KP_FUZZ_CHECK(block == g_expectedBlock);
    KP_FUZZ_CHECK(cds->dwData == g_expectedDw);
    ++g_copyDataSeen;
    return 2;
}

linktest::LinkRig* g_rig = nullptr;

void pump() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kpfuzz::temporaryDataRoot();
    g_rig = new linktest::LinkRig;
    g_service = g_rig->link.app.CreateServiceWindow();
    g_checker = kp::win::CreateMessageWindow(QStringLiteral("KpFuzzChecker"), QStringLiteral("Checker"), checkerProc);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    const int fd = kptest::rawConnect();
    KP_FUZZ_CHECK(fd >= 0);
    pump(); // the connection is accepted
    kpfuzz::Input in(data, size);
    for (int p = 0; p < 8 && in.left() > 0; ++p) {
        const uint8_t shape = in.u8();
        const std::string headerBytes = in.bytes(sizeof(RawWire));
        RawWire w;
        std::memcpy(&w, headerBytes.data(), headerBytes.size());
        const std::string body = in.bytes(in.u16() % 512);
        if (shape & 1) { // mostly well-formed, so the handling is reached
            w.magic = 0x4D57504Bu;
            w.dataLen = uint32_t(body.size());
            w.kind = uint8_t(1 + w.kind % 6);
            w.text1 = uint16_t(w.text1 % (body.size() + 1));
        }
        switch ((shape >> 1) & 3) {
        case 0: w.hwnd = reinterpret_cast<uintptr_t>(g_checker); break;
        case 1:
            w.hwnd = reinterpret_cast<uintptr_t>(g_service);
            w.msg = WM_COPYDATA; // only its block handling is of interest here
            break;
        default: break; // any handle
        }
        if (shape & 8)
            w.msg = WM_COPYDATA;
        w.seq = uint32_t(1000 + p);
        QByteArray pkt(reinterpret_cast<const char*>(&w), sizeof w);
        pkt.append(body.data(), int(body.size()));
        if (shape & 16)
            pkt.truncate(int(headerBytes.size() + body.size())); // a short header stays short

        const size_t n = size_t(pkt.size());
        const bool wellFormed = n >= sizeof(RawWire) && w.magic == 0x4D57504Bu && w.kind >= 1 && w.kind <= 6 &&
                                w.kind != 3 && w.dataLen == n - sizeof(RawWire) && w.text1 <= w.dataLen &&
                                w.dataLen <= kp::win::kMaxCopyDataBytes + 1024;
        const bool request = wellFormed && w.kind != 2;
        const bool copyToChecker = wellFormed && w.kind == 1 && w.msg == WM_COPYDATA &&
                                   w.hwnd == reinterpret_cast<uintptr_t>(g_checker);
        g_expectedBlock = QByteArray(body.data(), int(body.size()));
        g_expectedDw = w.extra;
        g_copyDataSeen = 0;
        if (::send(fd, pkt.constData(), n, MSG_NOSIGNAL | MSG_DONTWAIT) != ssize_t(n))
            continue;
        pump();
        KP_FUZZ_CHECK(g_copyDataSeen == (copyToChecker ? 1 : 0));

        int answers = 0;
        for (;;) {
            RawWire reply{};
            char buf[sizeof(RawWire) + 4096];
            const ssize_t r = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (r <= 0)
                break;
            KP_FUZZ_CHECK(size_t(r) >= sizeof reply);
            std::memcpy(&reply, buf, sizeof reply);
            KP_FUZZ_CHECK(reply.kind == 3 && reply.seq == w.seq);
            KP_FUZZ_CHECK(reply.dataLen == size_t(r) - sizeof reply);
            if (copyToChecker)
                KP_FUZZ_CHECK(reply.flags == 1 && reply.lParam == 2);
            ++answers;
        }
        KP_FUZZ_CHECK(answers == (request ? 1 : 0));
    }
    ::close(fd);
    pump();
    return 0;
}
