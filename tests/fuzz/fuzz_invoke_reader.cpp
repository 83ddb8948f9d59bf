// Invoke texts as movies' callers write them: any text is read by both
// readers without a fault; what the raw reader accepts has a name, and an
// argument that lies inside the text, whose pen pieces lie inside it and
// read as pens with a kind and a sane width; a call built from a parsed name and
// argument reads back to them.
#include "platform/flash/KpFlashInvoke.h"
#include "platform/flash/panels/KpPenTubePanel.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<kp::flash::KpRawInvoke> raw = kp::flash::ReadRawInvoke(text);
    if (raw) {
        KP_FUZZ_CHECK(!raw->name.isEmpty());
        KP_FUZZ_CHECK(raw->argument.size() < text.size());
        KP_FUZZ_CHECK(text.contains(raw->argument));
        // The pen tube reads its arguments as pen lists and pen texts.
        for (const QString& piece : kp::flash::SplitPenList(raw->argument)) {
            KP_FUZZ_CHECK(!piece.isEmpty() && raw->argument.contains(piece));
            if (const auto pen = kp::flash::ParsePenText(piece)) {
                KP_FUZZ_CHECK(!pen->kind.isEmpty());
                KP_FUZZ_CHECK(pen->width > 0 && pen->width <= 1000);
            }
        }
    }
    const std::optional<kp::flash::KpInvoke> parsed = kp::flash::ParseInvoke(text);
    if (parsed) {
        KP_FUZZ_CHECK(!parsed->name.isEmpty());
        const QString argument = parsed->arguments.isEmpty() ? QString() : parsed->arguments.first();
        if (!parsed->name.contains(u'"') && !parsed->name.contains(u'>')) {
            const std::optional<kp::flash::KpRawInvoke> again =
                kp::flash::ReadRawInvoke(kp::flash::FormatInvoke(parsed->name, argument));
            KP_FUZZ_CHECK(again && again->name == parsed->name && again->argument == argument);
        }
    }
    (void)kp::flash::StripAnswer(text);
    return 0;
}
