// Interaction texts of slides and paste descriptions: any text reads or is
// refused as a whole; what reads writes to a text that reads back, and
// after one more round the text no longer changes; a paste remap of any
// text against any description gives a text that reads.
#include "plugins/effects/education/KpGeneralEduManager.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16)
        return 0;
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const qsizetype cut = input.indexOf(QChar(0));
    const QString text = cut < 0 ? input : input.left(cut);
    const QString description = cut < 0 ? QString() : input.mid(cut + 1);

    QList<KpInteractiveItem> first;
    if (ReadInteractiveXml(text, first) != 0) {
        KP_FUZZ_CHECK(first.isEmpty());
    } else {
        const QString w1 = WriteInteractiveXml(first);
        QList<KpInteractiveItem> second, third;
        KP_FUZZ_CHECK(ReadInteractiveXml(w1, second) == 0);
        KP_FUZZ_CHECK(second.size() == first.size());
        const QString w2 = WriteInteractiveXml(second);
        KP_FUZZ_CHECK(ReadInteractiveXml(w2, third) == 0);
        KP_FUZZ_CHECK(WriteInteractiveXml(third) == w2);
    }
    QString remapped;
    if (CKpGeneralEduManager::RemapPastedText(text, description, remapped, nullptr) ==
        CKpGeneralEduManager::PasteRemap::Done) {
        QList<KpInteractiveItem> back;
        KP_FUZZ_CHECK(ReadInteractiveXml(remapped, back) == 0);
        KP_FUZZ_CHECK(back.size() == first.size());
    }
    return 0;
}
