/*
 * Builds the fixed key under which a page effect is stored and the XML text that goes with it. The
 * texts pass through the escaper on their way into one growing string; the page id alone goes in
 * unescaped.
 */
#include "helpers/KpPageEffectTag.h"

#include "helpers/KpHelperString.h"

namespace {

QString attributeText(const QString& value) { return KpHelperString::EscapeXmlAttribute(value); }

} // namespace

const QString& PageEffectTagKey() {
    static const QString key = [] {
        static const char text[] = "PAGE_EFFECT_PARAM_KEY";  // 21 characters and the closing zero: 22 bytes
        static_assert(sizeof(text) == 22);
        QString k;
        // Pairs become units low byte first: "PA" (0x50, 0x41) gives 0x4150, and the last pair,
        // "Y" with the closing zero, gives 0x0059.
        for (size_t i = 0; i < sizeof(text); i += 2)
            k += QChar(char16_t(uint8_t(text[i]) | uint16_t(uint8_t(text[i + 1])) << 8));
        return k;
    }();
    return key;
}

QString PageEffectTagXml(const QString& pageImage, const QString& type, int64_t pageId, const QString& speed,
                         const QString& sound) {
    QString xml;
    xml.reserve(160 + pageImage.size() + type.size() + sound.size());
    xml += QLatin1StringView("<pageEffect><pageImage value= \"") + attributeText(pageImage);
    xml += QLatin1StringView("\"/>  <type value= \"") + attributeText(type);
    xml += QLatin1StringView("\"/>  <pageId value= \"") + QString::number(qint64(pageId));
    xml += QLatin1StringView("\"/>  <speed value= \"") + attributeText(speed);
    xml += QLatin1StringView("\"/>  <sound value= \"") + attributeText(sound);
    xml += QLatin1StringView("\" /> </pageEffect>");
    return xml;
}
