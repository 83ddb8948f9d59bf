// What an IR multi-touch board sends: bulk transfers of any length and
// content, packets of any kind, mode changes, synthesised scans with fingers
// anywhere, receiver answers of the layout read and signal-test reports. The
// engine of a configured frame takes them all; every touch it reports has an
// id 1 to 29, a known type and a position in the logical range, and the ring
// never claims more packets than it holds.
#include "FuzzCheck.h"

#include "service/device/ir/IRBoardTests.h"
#include "service/device/ir/IRTubeGeometry.h"
#include "tests/service/ir/IRFrameSynth.h"

#include <memory>

namespace {

struct Checker final : irtouch::IRTouchOutput {
    void ProcessCursorData(int, int id, int type, int x, int y) override {
        KP_FUZZ_CHECK(id >= 1 && id <= 29);
        KP_FUZZ_CHECK(type == 1 || type == 3 || type == 8 || type == 9);
        KP_FUZZ_CHECK(x >= -1 && x <= irtouch::kLogical && y >= -1 && y <= irtouch::kLogical);
    }
    void PenLeftBoard(int) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    kpfuzz::Input in(bytes, size);
    static const irsynth::Frame frame;
    static const auto quiet = frame.Scan({});
    auto engine = std::make_unique<irtouch::IRTouchEngine>();
    Checker out;
    engine->SetOutput(&out);
    frame.Configure(*engine);
    engine->bulk.ClearSwitchPending();
    const int learn = in.u8() % 40;
    for (int i = 0; i < learn; ++i) {
        engine->bulk.PutOneBulkData(int(quiet.size()), quiet.data());
        engine->Drain();
    }
    for (int step = 0; step < 64 && in.left() > 0; ++step) {
        switch (in.u8() % 6) {
        case 0: { // a raw transfer, its patterns set or not
            const size_t n = in.u16() % (irtouch::kMaxTransferPackets * 64 + 128);
            std::string t = in.bytes(n);
            if (t.size() >= 64 && (t[0] & 1)) {
                std::memcpy(t.data(), irtouch::kFullStartPattern, 6);
                std::memcpy(t.data() + t.size() - 64, irtouch::kFullEndPattern, 6);
            }
            engine->bulk.PutOneBulkData(int(t.size()), reinterpret_cast<const uint8_t*>(t.data()));
            break;
        }
        case 1: { // a scan with up to eight fingers anywhere
            std::vector<irsynth::Finger> fingers(in.u8() % 9);
            for (auto& f : fingers)
                f = {double(in.u16() % 1100) - 50, double(in.u16() % 700) - 50, 1.0 + in.u8() % 60};
            const auto t = frame.Scan(fingers);
            engine->bulk.PutOneBulkData(int(t.size()), t.data());
            break;
        }
        case 2: { // one packet of any kind
            irtouch::BulkPacket p;
            p.kind = int32_t(in.u8() % 12);
            const std::string d = in.bytes(64);
            std::memcpy(p.data, d.data(), d.size());
            engine->bulk.PushPack(p);
            break;
        }
        case 3:
            engine->bulk.SetStatus(in.u8() % 3);
            if (in.u8() & 1)
                engine->bulk.ClearSwitchPending();
            break;
        case 4: { // a receiver answer of the layout read
            std::string a = in.bytes(64);
            a.resize(64, '\0');
            IRRcvTableEntry table[kIRRcvTableEntries];
            const int last = HID_TakeIRRcverAnswer(reinterpret_cast<const uint8_t*>(a.data()), table);
            KP_FUZZ_CHECK(last >= -1 && last <= 255);
            break;
        }
        default: { // a signal-test report
            std::string r = in.bytes(64);
            r.resize(64, '\0');
            IRMultTestState st;
            const int k = IRMult_TakeTestReport(reinterpret_cast<const uint8_t*>(r.data()), &st);
            KP_FUZZ_CHECK(k >= -1 && k <= 3);
            KP_FUZZ_CHECK(st.counter >= 0 && st.counter <= 100);
            break;
        }
        }
        KP_FUZZ_CHECK(engine->bulk.Waiting() >= 0 && engine->bulk.Waiting() < irtouch::kRingPackets);
        engine->Drain();
        KP_FUZZ_CHECK(engine->bulk.Waiting() == 0);
        KP_FUZZ_CHECK(engine->points.trackedCount() <= 29);
    }
    return 0;
}
