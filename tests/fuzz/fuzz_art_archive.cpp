// The art archive as figures and value classes read it from item data: any
// bytes give zeros past the end (never a read beyond them); every class that
// loads without an error stores bytes that load and store to the same bytes
// again; a font's face name stays terminated in its field; strings read
// write back to the same string.
#include "art/ArtInnerObj.h"
#include "art/ArtValues.h"
#include "art/KpArchive.h"
#include "FuzzCheck.h"

#include <memory>

namespace {

template <typename T> QByteArray stored(T& object) {
    QByteArray bytes;
    KpArchive out(&bytes);
    object.serialize(out);
    return bytes;
}

// Loads a T from the bytes; when that worked, the stored form is stable.
template <typename T> void loadAndStore(const QByteArray& bytes, void (*check)(const T&) = nullptr) {
    T first;
    KpArchive in(bytes);
    first.serialize(in);
    KP_FUZZ_CHECK(in.position() <= bytes.size());
    if (check)
        check(first);
    if (!in.ok())
        return;
    const QByteArray once = stored(first);
    T second;
    KpArchive again(once);
    second.serialize(again);
    KP_FUZZ_CHECK(again.ok());
    KP_FUZZ_CHECK(again.remaining() == 0);
    if (check)
        check(second);
    KP_FUZZ_CHECK(stored(second) == once);
}

void checkFont(const IFont1& font) {
    KP_FUZZ_CHECK(font.logFont().lfFaceName[31] == 0);
    KP_FUZZ_CHECK(font.getfn().size() <= 31);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    // Reads of every kind, in an order the input picks.
    {
        KpArchive in(bytes);
        for (int i = 0; i < 64 && in.remaining() > 0; ++i) {
            const bool wasOk = in.ok();
            switch (in.readU8() % 6) {
            case 0: {
                const uint16_t v = in.readU16();
                if (!in.ok()) KP_FUZZ_CHECK(v == 0);
                break;
            }
            case 1: {
                const int32_t v = in.readI32();
                if (!in.ok()) KP_FUZZ_CHECK(v == 0);
                break;
            }
            case 2: in.readU32(); break;
            case 3: {
                const double v = in.readDouble();
                if (!in.ok()) KP_FUZZ_CHECK(v == 0);
                break;
            }
            default: {
                const qsizetype before = in.position();
                const QString s = in.readString();
                if (!in.ok()) {
                    KP_FUZZ_CHECK(s.isEmpty());
                    break;
                }
                // A string read writes back to a form that reads as itself.
                QByteArray again;
                KpArchive out(&again);
                out.writeString(s);
                KpArchive back(again);
                KP_FUZZ_CHECK(back.readString() == s && back.ok() && back.remaining() == 0);
                KP_FUZZ_CHECK(in.position() > before);
                break;
            }
            }
            if (!wasOk)
                KP_FUZZ_CHECK(!in.ok()); // an error stays
            KP_FUZZ_CHECK(in.position() <= bytes.size());
        }
    }

    loadAndStore<IColor>(bytes);
    loadAndStore<IPoint>(bytes);
    loadAndStore<ISize>(bytes);
    loadAndStore<IFont1>(bytes, checkFont);
    loadAndStore<CArtInnerObj>(bytes);
    return 0;
}
