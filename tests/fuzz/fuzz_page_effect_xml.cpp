// Page-effect tag texts as a document may carry them: any text reads (the
// defaults when it is no page effect); what reads writes to a text that
// reads back as the same record, and that text no longer changes.
#include "plugins/effects/education/KpPageEffect.h"
#include "FuzzCheck.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const KpPageEffectParam first = ReadPageEffectXml(text);
    KP_FUZZ_CHECK(std::isfinite(first.speed));
    const QString written = first.ToXml();
    const KpPageEffectParam second = ReadPageEffectXml(written);
    // Texts keep every character XML allows; the others cannot come out of a reader.
    KP_FUZZ_CHECK(second.type == first.type && second.sound == first.sound && second.pageImage == first.pageImage);
    KP_FUZZ_CHECK(second.pageId == first.pageId && second.speed == first.speed);
    KP_FUZZ_CHECK(second.ToXml() == written);
    KP_FUZZ_CHECK(second.Plays() == first.Plays());
    return 0;
}
