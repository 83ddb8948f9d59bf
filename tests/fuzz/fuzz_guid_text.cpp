// GUID texts from the registry, item XML and command records: a text that
// parses formats back to the same text (upper case, braces) and parses again
// to the same GUID; any 16 bytes format to a text that parses to them.
#include "platform/com/KpGuid.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    const QByteArray raw(reinterpret_cast<const char*>(data), int(size));
    for (const QString& text : {QString::fromUtf8(raw), QString::fromLatin1(raw)}) {
        const std::optional<GUID> g = kp::parseGuid(text);
        if (!g)
            continue;
        const QString formatted = kp::formatGuid(*g);
        KP_FUZZ_CHECK(formatted.size() == 38);
        const std::optional<GUID> again = kp::parseGuid(formatted);
        KP_FUZZ_CHECK(again && *again == *g);
        QString bare = text.trimmed();
        if (!bare.startsWith(u'{'))
            bare = QLatin1Char('{') + bare + QLatin1Char('}');
        KP_FUZZ_CHECK(bare.toUpper() == formatted);
    }
    if (size >= sizeof(GUID)) {
        GUID g;
        std::memcpy(&g, data, sizeof g);
        const std::optional<GUID> back = kp::parseGuid(kp::formatGuid(g));
        KP_FUZZ_CHECK(back && *back == g);
    }
    return 0;
}
