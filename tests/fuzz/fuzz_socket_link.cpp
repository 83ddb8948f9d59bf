// Frames of the application's socket link (0xF3, length, command, payload,
// 0xF4) as the service reads them from the client: any bytes are taken, and
// however the stream is split into reads, the service does the same — the
// same language changes in the same order and the same switches at the end
// as when the whole stream arrives at once.
#include "service/pen/LinkTestSupport.h"
#include "FuzzCheck.h"


#include <vector>

namespace {

struct Outcome {
    std::vector<int> languages;
    int stored = 0, pressHoldRight = 0, doubleClick = 0, rover = 0, roverByService = 0;
    bool operator==(const Outcome&) const = default;
};

// A service with a board on COM 3 (so every request has its answer) fed the
// stream in reads of the given sizes (the rest in one read).
Outcome run(const std::string& stream, const std::vector<int>& reads) {
    linktest::LinkRig rig;
    rig.link.app.settings().useSocket = 1;
    rig.connect(3, 2, 7);
    Outcome o;
    WinAppHooks hooks;
    hooks.applyLanguage = [&o](int language) { o.languages.push_back(language); };
    rig.link.app.setHooks(hooks);
    const auto* b = reinterpret_cast<const uint8_t*>(stream.data());
    const int n = int(stream.size());
    int at = 0;
    for (int r : reads) {
        if (at >= n)
            break;
        const int take = std::min(r, n - at);
        rig.link.socket.ProcessReceivedData(b + at, take);
        at += take;
    }
    if (at < n)
        rig.link.socket.ProcessReceivedData(b + at, n - at);
    o.stored = rig.link.app.storedSwitch();
    o.pressHoldRight = rig.pub.settings().pressHoldRight;
    o.doubleClick = rig.pub.settings().serviceDoubleClick;
    o.rover = rig.pub.settings().rover;
    o.roverByService = rig.pub.settings().roverByService;
    return o;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kpfuzz::temporaryDataRoot();
    linktest::app();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2048)
        return 0;
    kpfuzz::Input in(data, size);
    // The first bytes give the sizes of the reads (1..16 bytes each).
    const int count = in.u8() % 16;
    std::vector<int> reads;
    for (int i = 0; i < count; ++i)
        reads.push_back(1 + in.u8() % 16);
    const std::string stream = in.rest();
    const Outcome whole = run(stream, {});
    const Outcome split = run(stream, reads);
    KP_FUZZ_CHECK(split == whole);
    return 0;
}
