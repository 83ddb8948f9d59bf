// Tag texts of slides and presentations ("name|$|value|$|..."): any text
// reads; the tags read write to a text that reads back as the same tags
// (names and values with the separator or escapes in them included); tags
// made from any names and values survive writing and reading.
#include "canvas/document/KpSlide.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 14)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const std::map<QString, QString> tags = CKpSlide::ParseTags(text);
    KP_FUZZ_CHECK(CKpSlide::ParseTags(CKpSlide::FormatTags(tags)) == tags);

    // The same text cut into names and values at zero bytes.
    std::map<QString, QString> made;
    const QStringList parts = text.split(QChar(0));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        made[parts[i]] = parts[i + 1];
    KP_FUZZ_CHECK(CKpSlide::ParseTags(CKpSlide::FormatTags(made)) == made);
    return 0;
}
