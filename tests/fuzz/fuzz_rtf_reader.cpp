// The RTF of text boxes, from lessons and peers: any bytes read to runs
// without a crash, and what the writer makes of those runs is ASCII that
// reads back to the same runs, with nothing left to repair; the code pages
// lose no character.
#include "FuzzCheck.h"
#include "resources/text/KpRtfCodec.h"

using namespace kp::stowery::rtf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 18) return 0;
    RtfReadNotes notes;
    RtfContent content = ReadRtf(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), &notes);
    KP_FUZZ_CHECK(!content.empty());
    for (const RtfParagraph& p : content)
        for (const RtfRun& r : p.runs) {
            KP_FUZZ_CHECK(!r.text.isEmpty());
            KP_FUZZ_CHECK(r.twips > 0 && r.twips <= kMaxTwips);
            KP_FUZZ_CHECK(r.face.size() <= kMaxFaceLength);
        }
    const QByteArray written = WriteRtf(content);
    for (char c : written) KP_FUZZ_CHECK(uchar(c) < 0x80);
    RtfReadNotes again;
    KP_FUZZ_CHECK(ReadRtf(written, &again) == content);
    KP_FUZZ_CHECK(!again.unbalanced && !again.truncated && !again.deepNesting && !again.notRtf);
    // The code-page reader gives every character, the last one too: after any
    // bytes, a closing letter of a single-byte code page (a stateful one
    // among them) comes out as itself.
    QByteArray closed(reinterpret_cast<const char*>(data), qsizetype(size));
    closed.append('a');
    for (int codePage : {1252, 1258}) KP_FUZZ_CHECK(DecodeCodePage(closed, codePage).endsWith(QLatin1Char('a')));
    return 0;
}
